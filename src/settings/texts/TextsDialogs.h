/*
 * Declares the sections that hold the texts of the settings and editing dialogs, from the global
 * settings to the bearing data. Each class names its section in the constructor, keeps its strings
 * as public members and overrides BindTexts, which hands the members to TextSection::Add with a
 * key and a default. Dialog code then reads the strings from the global object of the class.
 * Arrays stand where texts are numbered, and their size constants have to agree with the binding
 * calls.
 */
#pragma once
// Sections of the text catalogue:
// the global, sensor, date, about, notes, record, limit, ISO and bearing dialogs.
// Each member holds its text in the loaded language once the catalogue has bound it.

#include <cstddef>

#include "settings/TextSection.h"

// The members are empty after construction and get their texts only through BindTexts, so a label
// built from them before that call would come out blank.
class TextsGlobalDlg : public TextSection {
 public:
  constexpr TextsGlobalDlg() : TextSection(L"GlobalDlg") {}
  void BindTexts() override;

  CString RecPlaySpeed;
  CString RecPlaySpeedFast;
  CString RecPlaySpeedRealTime;
  CString RecAnalysisStart;
  CString RecAnalysisStartContinue;
  CString RecAnalysisStartBegin;
  CString RecAnalysisStartAgain;
  CString RecAnalysisStartAsk;
  CString WavEncoding;
  CString PCM16b;
  CString PCM24b;
  CString CursorType;
  CString CursorTypeLinear;
  CString CursorTypeMaxs;
  CString ColorScheme;
  CString ColorSchemeBlack;
  CString ColorSchemeWhite;
  CString ColorSchemeCreate;
  CString ButtonTextColor;
  CString ButtonTextColorBlack;
  CString ButtonTextColorWhite;
  CString Grid;
  CString AlignGraphs;
  CString PeakList;
  CString FreqUnit;
  CString SpeedUnit;
  CString PowerFrequency;
  CString PowerFrequencyUndef;
  CString PhaseRange;
  CString DateFormat;
  CString DisplayRouteValues;
  CString RouteAutosave;
  CString RouteAutoforward;
  CString RouteSTARTButton;
  CString RouteSTARTButtonStart;
  CString RouteSTARTButtonStartNext;
  CString CheckRouteSensors;
  CString DisplaySmallValues;
  CString IcpDelay;
  CString StopIfIcpError;
  CString Units;
  CString UnitsMetric;
  CString UnitsImperial;
  CString UnitsBoth;
  CString SpectraInCascade;
  CString Language;
  CString EnableTouchscreen;
  CString KeyboardBacklight;
  CString InterfaceStyle;
  CString InterfaceStyleOld;
  CString InterfaceStyleNew;
  CString UseRightButtons;
  CString AnglesCouting;
  // Together with againstrotation this is the short form; AnglesWithRotation and
  // AnglesAgainstRotation hold the longer phrases that include the word Angles.
  CString withrotation;
  CString againstrotation;
  CString AnglesWithRotation;
  CString AnglesAgainstRotation;
  // Contains two %s placeholders, so it has to be formatted with a menu and an item name before it
  // is shown.
  CString AnglesCountingError;
};
extern TextsGlobalDlg g_TextsGlobalDlg;

class TextsSensorDlg : public TextSection {
 public:
  constexpr TextsSensorDlg() : TextSection(L"SensorDlg") {}
  void BindTexts() override;

  CString Name;
  CString DcGapChannel;
  CString DcGapChannelUndef;
  CString Position;
  CString PositionUndef;
  CString Icp;
  CString Sensitivity;
  CString Unit;
  CString Offset;
  CString linearized;
  // A format with one %s for the sensor name, not a finished message.
  CString SensorAlreadyDefined;
  CString LoadParametersQuestion;
  CString RewriteParametersQuestion;
  // This text and ErrWritingSensorsList take key and default from the table kSensorsListTexts, so
  // their wording is changed there and not in BindTexts.
  CString ErrReadingSensorsList;
  CString ErrWritingSensorsList;
};
extern TextsSensorDlg g_TextsSensorDlg;

class TextsTachoSensorDlg : public TextSection {
 public:
  constexpr TextsTachoSensorDlg() : TextSection(L"TachoSensorDlg") {}
  void BindTexts() override;

  CString TrigLevel;
  CString TrigEdge;
  CString TrigEdgeRising;
  CString TrigEdgeFalling;
  CString TachoPulsesPerRotation;
  CString MinSpeed;
};
extern TextsTachoSensorDlg g_TextsTachoSensorDlg;

class TextsDateTimeDlg : public TextSection {
 public:
  constexpr TextsDateTimeDlg() : TextSection(L"DateTimeDlg") {}
  void BindTexts() override;

  CString Year;
  CString Month;
  CString Day;
  CString Hour;
  CString Minute;
  CString Second;
};
extern TextsDateTimeDlg g_TextsDateTimeDlg;

class TextsAboutDlg : public TextSection {
 public:
  constexpr TextsAboutDlg() : TextSection(L"AboutDlg") {}
  void BindTexts() override;

  CString UptimeHours;
  CString Capacity;
  CString UsedSpace;
  CString FreeSpace;
  // The three Flash texts repeat the capacity, used and free labels above for a second storage,
  // whose name is written into the defaults.
  CString FlashCapacity;
  CString FlashUsedSpace;
  CString FlashFreeSpace;
  CString Built;
  CString Version;
  CString Install;
  CString CalibrationDate;
  CString CalibrationExp;
  CString Battery;
};
extern TextsAboutDlg g_TextsAboutDlg;

class TextsNotesDlg : public TextSection {
 public:
  constexpr TextsNotesDlg() : TextSection(L"NotesDlg") {}
  void BindTexts() override;

  CString Select;
  CString NewLine;
  // Hides TextSection::Add inside this class, so BindTexts must call that function by its
  // qualified name.
  CString Add;
  CString Edit;
  CString EditText;
  CString NotesList;
  CString Delete;
  CString EditNote;
  CString UserFactory;
  CString FactoryNotesList;
  CString UserNotesList;
};
extern TextsNotesDlg g_TextsNotesDlg;

class TextsPredefNotes : public TextSection {
 public:
  // Has to cover the highest index that BindTexts uses: Notes[25] is the last one, so 26 is the
  // smallest count that fits.
  static constexpr std::size_t kNotesCount = 26;

  constexpr TextsPredefNotes() : TextSection(L"PredefNotes") {}
  void BindTexts() override;

  CString Notes[kNotesCount];
};
extern TextsPredefNotes g_TextsPredefNotes;

class TextsRecordDlg : public TextSection {
 public:
  constexpr TextsRecordDlg() : TextSection(L"RecordDlg") {}
  void BindTexts() override;

  CString EditRecord;
  CString TrigsLost;
  CString NoData;
  CString Length;
  CString Time;
  CString Date;
  // A format whose %s takes the frequency unit, so it cannot be shown as it stands.
  CString Fs;
  CString FrequencyRange;
  CString Group;
  CString Pretrig;
  CString RecTrigger;
  CString RecTriggerFreerun;
  CString RecTriggerExternal;
  CString RecTriggerAmplitude;
  CString TrigChannel;
  CString RequiredTime;
  CString RequiredTimeManuallyStopped;
};
extern TextsRecordDlg g_TextsRecordDlg;

class TextsLimits : public TextSection {
 public:
  constexpr TextsLimits() : TextSection(L"Limits") {}
  void BindTexts() override;

  CString Limits;
  CString LimitValue;
  CString Type;
  CString TypeBrenk;
  CString TypeIso;
  CString TypeUser;
  CString TypeNone;
  CString LimitsMultiplier;
  CString Alarm;
  CString Ok;
  CString Warning;
  CString Alert;
  CString Danger;
  CString AddLimitValue;
  CString edit;
  // Bound under the key delete, without the underscore, which only the C++ name needs.
  CString delete_;
  CString MsgNotSortLimits;
  CString MsgIsoSelGrpWrn;
};
extern TextsLimits g_TextsLimits;

class TextsIsoSettingsDlg : public TextSection {
 public:
  // One entry for each of the keys Group1 to Group4. The machine group number is one higher than
  // the index, so group 3 is read from Groups[2].
  static constexpr std::size_t kGroupsCount = 4;

  constexpr TextsIsoSettingsDlg() : TextSection(L"IsoSettingsDlg") {}
  void BindTexts() override;

  CString IsoMachineGroup;
  CString IsoMachineFoundation;
  CString Group;
  CString GroupUndef;
  CString NotUsed;
  CString Foundation;
  CString FoundationRigid;
  CString FoundationFlexible;
  CString Groups[kGroupsCount];
};
extern TextsIsoSettingsDlg g_TextsIsoSettingsDlg;

class TextsBearingSettingsDlg : public TextSection {
 public:
  constexpr TextsBearingSettingsDlg() : TextSection(L"BearingSettingsDlg") {}
  void BindTexts() override;

  CString Bearing;
  CString BearingDesignation;
  CString Reading;
  CString Import;
  CString Error;
  CString BearingFaults;
  CString BearingTypeDatabase;
  // Labels the choice between RotationRaceIn and RotationRaceOut, that is, which race turns and
  // not how fast.
  CString BearingRotationRace;
  CString RotationRaceIn;
  CString RotationRaceOut;
  CString NB;
  CString BD;
  CString PD;
  CString FI;
  CString FTF;
  CString BSF;
  CString BSF2;
  CString BPFO;
  CString BPFI;
};
extern TextsBearingSettingsDlg g_TextsBearingSettingsDlg;
