/*
 * Groups the general texts of the program into sections: each class derives from TextSection,
 * hands its section name to the base and keeps a CString for each text. BindTexts is virtual, so
 * code that holds only a TextSection can bind a section without knowing its class. The strings are
 * shared through one global object per class, and readers take the members directly from it.
 * Binding therefore has to come before reading, because a member that has not been bound is still
 * an empty string.
 */
#pragma once
// Sections of the text catalogue:
// common words, keypad and keyboard letters, units, error texts and device states.
// Each member holds its text in the loaded language once the catalogue has bound it.

#include <cstddef>

#include "core/text/TranslatedTexts.h"
#include "settings/TextSection.h"

// The constructor is constexpr and gets only a literal, so the global object is
// constant-initialized and exists before dynamic initializers in other source files run. A member
// whose type lacks a constexpr default constructor would break this.
class TextsLocalization : public TextSection {
 public:
  constexpr TextsLocalization() : TextSection(L"Localization") {}
  void BindTexts() override;

  CString Locale;
  CString CodePageNum;
  CString Keyboard;
};
extern TextsLocalization g_TextsLocalization;

class TextsAlphabet : public TextSection {
 public:
  // Sizes Keys and is public, so loops over the keys can use the same bound; valid indices are 0
  // to 9.
  static constexpr std::size_t kKeysCount = 10;

  constexpr TextsAlphabet() : TextSection(L"Alphabet") {}
  void BindTexts() override;

  CString Keys[kKeysCount];
};
extern TextsAlphabet g_TextsAlphabet;

class TextsKeyboard : public TextSection {
 public:
  static constexpr std::size_t kRowsCount = 9;

  constexpr TextsKeyboard() : TextSection(L"Keyboard") {}
  void BindTexts() override;

  CString Enter;
  CString Esc;
  CString Back;
  CString Shift;
  CString Caps;
  CString Symbols;
  CString Left;
  CString Right;
  CString Delete;
  CString Rows[kRowsCount];
};
extern TextsKeyboard g_TextsKeyboard;

class TextsCommon : public TextSection {
 public:
  constexpr TextsCommon() : TextSection(L"Common") {}
  void BindTexts() override;

  CString Amplitude;
  CString Phase;
  CString Speed;
  CString Mass;
  CString Default;
  CString On;
  CString Off;
  CString Yes;
  CString No;
  CString Empty;
  CString Invalid;
  CString Over;
  CString DeleteQuestion;
  CString Exists;
  CString HourShortcut;
  CString MinuteShortcut;
  CString SecondShortcut;
  CString UnitChanged;
  CString IcpChanged;
  CString SenssitivityChaged;
  CString ManualEntry;
  CString UsedSensor;
  CString UsedSensors;
  CString PrepositionOn_OnChannel;
  CString OFFLINE;
  CString revs;
  // The trailing underscore is needed because or is an operator token in C++ and cannot name a
  // member.
  CString or_;
  CString NewInterfaceInfo;
  CString RestartNow;
  CString Min;
  CString Max;
  CString Ref;
  CString Wait;
  CString Insert;
  CString Enter;
  CString Acceleration;
  CString Velocity;
  CString Displacement;
  CString DisplacementLength;
  CString Angle;
  CString Area;
  CString Current;
  CString Energy;
  CString Force;
  CString Power;
  CString Pressure;
  CString Temperature;
  CString Time;
  CString Torque;
  CString Voltage;
  CString Volume;
  CString VolumetricFlow;
  // The long names of the unit table's rows and of the SI prefixes (the entries that
  // follow the section's own ones); rows 0, 1, 16, 17 and prefix 4 stay empty.
  CString UnitNames[kTranslatedUnitNameCount];
  // The size is a shared constant, as for UnitNames, so neither array has a count of its own to
  // keep in step. A reader that indexes by prefix must accept the empty string at index 4.
  CString PrefixNames[kTranslatedPrefixNameCount];
};
extern TextsCommon g_TextsCommon;

// The hour, minute and second shortcuts are members of TextsCommon, so code that needs them
// together with the date letters reads two sections.
class TextsDateFormat : public TextSection {
 public:
  constexpr TextsDateFormat() : TextSection(L"DateFormat") {}
  void BindTexts() override;

  CString YearShortcut;
  CString MonthShortcut;
  CString DayShortcut;
};
extern TextsDateFormat g_TextsDateFormat;

class TextsError : public TextSection {
 public:
  constexpr TextsError() : TextSection(L"Error") {}
  void BindTexts() override;

  CString InputBufFull;
  CString NoSpace;
  CString MaxMeas;
  CString MissingDriver;
  CString EndOfRec;
  CString Head;
  CString Connection;
  CString Stream;
  CString HwNotFound;
  CString Icp;
  CString Overload;
  CString NoData;
  CString HiSpeed;
  CString LoSpeed;
  CString NoSpeed;
  CString NoTrig;
  CString UnstableAmplitude;
  CString UnstablePhase;
  CString UnstableSpeed;
  CString UnstableLineFreq;
  CString Memory;
  CString LineFreqError;
  CString SetupError;
  CString BordersCrossed;
  CString MachineNotRunning;
  CString ConditionNotMet;
  CString Unknown;
};
extern TextsError g_TextsError;

class TextsInterfaceError : public TextSection {
 public:
  // Texts is addressed by number, not by name, so the order of its entries carries meaning;
  // indices run from 0 to 33.
  static constexpr std::size_t kTextsCount = 34;

  constexpr TextsInterfaceError() : TextSection(L"InterfaceError") {}
  void BindTexts() override;

  CString Texts[kTextsCount];
};
extern TextsInterfaceError g_TextsInterfaceError;

class TextsBufferError : public TextSection {
 public:
  static constexpr std::size_t kTextsCount = 11;

  constexpr TextsBufferError() : TextSection(L"BufferError") {}
  void BindTexts() override;

  CString Texts[kTextsCount];
};
extern TextsBufferError g_TextsBufferError;

class TextsBearingDatabaseError : public TextSection {
 public:
  // Like the two sections above, this one is read by index, here 0 to 8. A plain array does no
  // range check, so an index from elsewhere has to be compared with kTextsCount first.
  static constexpr std::size_t kTextsCount = 9;

  constexpr TextsBearingDatabaseError() : TextSection(L"BearingDatabaseError") {}
  void BindTexts() override;

  CString Texts[kTextsCount];
};
extern TextsBearingDatabaseError g_TextsBearingDatabaseError;

class TextsDeviceMsg : public TextSection {
 public:
  constexpr TextsDeviceMsg() : TextSection(L"DeviceMsg") {}
  void BindTexts() override;

  CString ReadingFromInput;
  CString MeasNotComplet;
  CString Measuring;
  CString ContinualSaving;
  CString WaitingTrig;
  CString WaitingTachoTrig;
  CString WaitingExternalTrig;
  CString WaitingAmplitudeTrig;
  CString WaitingManualTrig;
  CString WaitingRetrig;
  CString WaitingSpeedRetrig;
  CString WaitingTimeRetrig;
  // The combined condition has a text of its own, so a translation need not be pieced together
  // from the time and speed texts.
  CString WaitingTimeOrSpeedRetrig;
  CString WaitingManualRetrig;
  CString WaitingRunupSpeed;
  CString NegativeAveragingInitialization;
  CString DontHit;
  CString PressEnterForTrig;
  CString PressEnterForRetrig;
  CString Init;
  CString Stopping;
  CString FinishingAveraging;
};
extern TextsDeviceMsg g_TextsDeviceMsg;

class TextsSignalSource : public TextSection {
 public:
  constexpr TextsSignalSource() : TextSection(L"SignalSource") {}
  void BindTexts() override;

  CString SignalSource;
  CString SelectSignalSource;
  CString Live;
  CString Demo;
  CString Record;
};
extern TextsSignalSource g_TextsSignalSource;
