/*
 * Binds the general texts: language settings, keyboard layouts, common words, unit and prefix
 * names, date letters, device messages and errors. Many entries are written out with member, key,
 * English default and sometimes a translator's note. Unit names, prefixes, interface errors and
 * bearing database errors are instead taken in loops from tables defined elsewhere, with the
 * member index equal to the table row. Static assertions tie the array lengths to the matching
 * counts, so a length that drifts stops the build. They do not check the order of the rows.
 */
#include "settings/texts/TextsCommon.h"

#include <cstddef>
#include <iterator>

#include "core/instrument/BearingDatabase.h"
#include "core/log/Ret.h"
#include "core/text/TranslatedTexts.h"
#include "datamodel/units/Unit.h"

namespace {

// Rows of the unit table whose long names are not translated (none, user, orders).
bool IsUntranslatedUnitRow(std::size_t row) { return row == 0 || row == 1 || row == 16 || row == 17; }

}  // namespace

// One name slot for each unit id from 0 to kMaxUnitId. Adding an id without raising the translated
// count stops the build here, before the loop in TextsCommon::BindTexts could miss the new row.
static_assert(kTranslatedUnitNameCount == m7100::kMaxUnitId + 1);
// The prefix names follow the same rule: the count includes the slot of kNoPrefix, which the
// binding loop leaves out.
static_assert(kTranslatedPrefixNameCount == m7100::kPrefixCount);

TextsLocalization g_TextsLocalization;

// These entries are settings that accompany a language rather than words to show. They sit in the
// catalogue as text, so a consumer that needs a number has to convert the code page itself.
void TextsLocalization::BindTexts() {
  TextSection::Add(Locale, L"Locale", L"English", L"do not translate");
  TextSection::Add(CodePageNum, L"CodePageNum", L"1252", L"do not translate");
  // Kept as text because the identifier is a fixed-width string: as a number, 00000409 would lose
  // its leading zeros.
  TextSection::Add(Keyboard,
                   L"Keyboard",
                   L"00000409",
                   L"do not translate (keyboard layout identifier from the platform's published list of keyboard "
                   L"layouts)");
}

TextsAlphabet g_TextsAlphabet;

// The index, the catalogue key and the first character of the text are the same digit, as in
// Keys[7] with key 7 and a text starting with 7. Keep all three in step when editing a line.
void TextsAlphabet::BindTexts() {
  TextSection::Add(Keys[0], L"0", L"0@0.,;-+_/?!:<>%@.,;");
  TextSection::Add(Keys[1], L"1", L"1@ 1@space");
  TextSection::Add(Keys[2], L"2", L"2@abc2@abc");
  TextSection::Add(Keys[3], L"3", L"3@def3@def");
  TextSection::Add(Keys[4], L"4", L"4@ghi4@ghi");
  TextSection::Add(Keys[5], L"5", L"5@jkl5@jkl");
  TextSection::Add(Keys[6], L"6", L"6@mno6@mno");
  TextSection::Add(Keys[7], L"7", L"7@pqrs7@pqrs");
  TextSection::Add(Keys[8], L"8", L"8@tuv8@tuv");
  TextSection::Add(Keys[9], L"9", L"9@wxyz9@wxyz");
}

TextsKeyboard g_TextsKeyboard;

// The special keys come first, then nine rows of symbols. Rows 0 to 2 are lower case, 3 to 5 upper
// case and 6 to 8 symbols; the catalogue keys count from 1 within each group, so Rows[4] is
// upper2.
void TextsKeyboard::BindTexts() {
  // Most labels here are Unicode symbols written as escapes, so they do not depend on the encoding
  // of the source file. The font used for the keys must contain them.
  TextSection::Add(Enter, L"Enter", L"\u23CE");
  TextSection::Add(Esc, L"Esc", L"\u2573");
  TextSection::Add(Back, L"Back", L"\u232B");
  TextSection::Add(Shift, L"Shift", L"\u21E7");
  TextSection::Add(Caps, L"Caps", L"\u21EA");
  TextSection::Add(Symbols, L"Symbols", L"&123");
  TextSection::Add(Left, L"Left", L"\u2190");
  TextSection::Add(Right, L"Right", L"\u2192");
  TextSection::Add(Delete, L"Delete", L"Del");
  // Spaces separate the keys, so this text describes ten keys, q to p. The group starting with e3
  // shows e and offers 3 and the accented forms. The space ending each literal piece is also a
  // separator: without the one after the t group, t and y would merge into one key.
  TextSection::Add(Rows[0],
                   L"lower1",
                   L"q1 w2 e3\u011B\u00E9\u00EB\u00E8\u00EA\u0119 r4\u0159\u0155\u0157 t5\u0165\u0163 "
                   L"y6\u00FD\u00FF u7\u016F\u00FA\u00FC\u00F9\u00FB\u0173 i8\u00ED\u00EF\u00EC\u00EE\u012F\u0131 "
                   L"o9\u00F3\u00F6\u00F2\u00F4 p0",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  // Ten groups again, a to l and a last key that shows an apostrophe and offers the double quote,
  // which is escaped only for the compiler.
  TextSection::Add(Rows[1],
                   L"lower2",
                   L"a\u00E1\u00E5\u00E4\u00E0\u00E2\u0105\u0103 s\u0161\u015B\u00DF\u015F\u00A7 d\u010F\u0111 f "
                   L"g\u0123\u011F h j k\u0137 l\u013E\u013A\u0142\u013C '\"",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  // The last three groups are punctuation keys. The final one shows a question mark and offers
  // seven further symbols, so a long group is still a single key.
  TextSection::Add(Rows[2],
                   L"lower3",
                   L"z\u017E\u017A\u017C x c\u010D\u0107\u00E7\u00A9 v b n\u0148\u00F1\u0144\u0146 m\u00B5 ,; .: "
                   L"?!/)@-_(",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  // The upper case rows have as many groups as the lower case rows, with the letters in the same
  // order. A layout edited in one set needs the same change in the other, or a letter moves when
  // the case changes.
  TextSection::Add(Rows[3],
                   L"upper1",
                   L"Q1 W2 E3\u011A\u00C9\u00CB\u00C8\u00CA\u0118 R4\u0158\u0154\u0156 T5\u0164\u0162 "
                   L"Y6\u00DD\u0178 U7\u016E\u00DA\u00DC\u00D9\u00DB\u0172 I8\u00CD\u00CF\u00CC\u00CE\u012E\u0130 "
                   L"O9\u00D3\u00D6\u00D2\u00D4 P0",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  TextSection::Add(Rows[4],
                   L"upper2",
                   L"A\u00C1\u00C5\u00C4\u1EA6\u00C2\u0104\u0102 S\u0160\u015A\u00DF\u015E\u00A7 D\u010E\u0110 F "
                   L"G\u01F4\u011E H J K\u0136 L\u013D\u0139\u0141\u013B '\"",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  TextSection::Add(Rows[5],
                   L"upper3",
                   L"Z\u017D\u0179\u017B X C\u010C\u0106\u00C7\u00A9 V B N\u0147\u00D1\u0143\u0145 M\u00B5 ,; .: "
                   L"?!/)@-_(",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  // Each of the three symbol rows has seven groups, against ten in the letter rows, so the number
  // of keys in a row follows from its text.
  TextSection::Add(Rows[6],
                   L"symbols1",
                   L"!\u00A1 %\u2030 & [ ] { }",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  TextSection::Add(Rows[7],
                   L"symbols2",
                   L"( ) < > - = +",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
  // The first group is a slash with the backslash as its alternative; the doubled backslash in the
  // source is one character. The escaped double quote stands alone between spaces and is therefore
  // a key of its own.
  TextSection::Add(Rows[8],
                   L"symbols3",
                   L"/\\ ; : \" ' ?\u00BF *",
                   L"Write one or more sybols for each key. First symbol is displayed on keyboard, next symbols "
                   L"are alternatives. Enter space character after each key");
}

TextsCommon g_TextsCommon;

// Adds the fixed words first, then the unit and prefix names from their tables. The names from the
// tables share this section with the words, so their keys must not clash with the keys written out
// here.
void TextsCommon::BindTexts() {
  TextSection::Add(Amplitude, L"Amplitude", L"Amplitude");
  TextSection::Add(Phase, L"Phase", L"Phase");
  TextSection::Add(Speed, L"Speed", L"Speed");
  TextSection::Add(Mass, L"Mass", L"Mass");
  TextSection::Add(Default, L"Default", L"default");
  TextSection::Add(On, L"On", L"on");
  TextSection::Add(Off, L"Off", L"off");
  TextSection::Add(Yes, L"Yes", L"yes");
  TextSection::Add(No, L"No", L"no");
  TextSection::Add(Empty, L"Empty", L"Empty");
  TextSection::Add(Invalid, L"Invalid", L"INVALID");
  TextSection::Add(Over, L"Over", L"over", L"e.g.: value over 2.5mm/s");
  // The item's name replaces %s, so "Route" gives "Delete Route?". The translation decides where
  // the name stands but must keep the placeholder.
  TextSection::Add(DeleteQuestion,
                   L"DeleteQuestion",
                   L"Delete %s?",
                   L"%s will be replaced with name of item which should be deleted");
  TextSection::Add(Exists, L"Exists", L"%s exists", L"%s will be replaced with name of project (or item)");
  TextSection::Add(HourShortcut, L"HourShortcut", L"h", L"shortcut for hour (one letter)");
  TextSection::Add(MinuteShortcut, L"MinuteShortcut", L"m", L"shortcut for minute (one letter)");
  TextSection::Add(SecondShortcut, L"SecondShortcut", L"s", L"shortcut for second (one letter)");
  TextSection::Add(UnitChanged, L"UnitChanged", L"unit changed");
  TextSection::Add(IcpChanged, L"IcpChanged", L"icp changed");
  TextSection::Add(SenssitivityChaged, L"SenssitivityChaged", L"sensitivity changed");
  TextSection::Add(ManualEntry, L"ManualEntry", L"Manual Entry");
  TextSection::Add(UsedSensor, L"UsedSensor", L"Used Sensor");
  TextSection::Add(UsedSensors, L"UsedSensors", L"Used Sensors");
  // Reads the same as On in English but is the preposition before a channel, not a switch state.
  // Separate keys let a language use two different words.
  TextSection::Add(PrepositionOn_OnChannel, L"PrepositionOn_OnChannel", L"on");
  TextSection::Add(OFFLINE, L"OFFLINE", L"OFFLINE", L"panel mirror without hw");
  TextSection::Add(revs, L"revs", L"revs", L"shortcut for revolutions");
  // The member needs the underscore because or is an operator token in C++. The catalogue key has
  // no such limit and stays without it.
  TextSection::Add(or_, L"or", L"or");
  TextSection::Add(NewInterfaceInfo,
                   L"NewInterfaceInfo",
                   L"This version of Panel Mirror program initially runs in new user interface (identical with PX6 "
                   L"Pro vibration analyzer). Whenever you would like to work with an old interface, go to Menu / "
                   L"Appearance and select Interface Style.");
  TextSection::Add(RestartNow, L"RestartNow", L"Changes will take effect after the application restarts. Restart now?");
  TextSection::Add(Min, L"Min", L"Min", L"Shortcut for Minumum value");
  TextSection::Add(Max, L"Max", L"Max", L"Shortcut for Maximum value");
  TextSection::Add(Ref, L"Ref", L"Ref", L"Shortcut for Reference value");
  TextSection::Add(Wait, L"Wait", L"Wait");
  TextSection::Add(Insert, L"Insert", L"Insert");
  // A prompt with a placeholder, unlike the entry Enter in TextsKeyboard, which labels a key. The
  // sections keep the equal keys apart.
  TextSection::Add(Enter, L"Enter", L"Enter %s", L"%s will be replaced by what user should enter");
  TextSection::Add(Acceleration, L"Acceleration", L"Acceleration");
  TextSection::Add(Velocity, L"Velocity", L"Velocity");
  TextSection::Add(Displacement, L"Displacement", L"Displacement");
  TextSection::Add(DisplacementLength, L"DisplacementLength", L"Displacement / Length");
  TextSection::Add(Angle, L"Angle", L"Angle");
  TextSection::Add(Area, L"Area", L"Area");
  TextSection::Add(Current, L"Current", L"Current");
  TextSection::Add(Energy, L"Energy", L"Energy");
  TextSection::Add(Force, L"Force", L"Force");
  TextSection::Add(Power, L"Power", L"Power");
  TextSection::Add(Pressure, L"Pressure", L"Pressure");
  TextSection::Add(Temperature, L"Temperature", L"Temperature");
  TextSection::Add(Time, L"Time", L"Time");
  TextSection::Add(Torque, L"Torque", L"Torque");
  TextSection::Add(Voltage, L"Voltage", L"Voltage");
  TextSection::Add(Volume, L"Volume", L"Volume");
  TextSection::Add(VolumetricFlow, L"VolumetricFlow", L"Volumetric Flow");
  // Runs over the rows by index, since UnitNames and kUnitNameTexts are parallel. Rows 0, 1, 16
  // and 17 are passed over, so those four members receive no text here and must not be expected to
  // hold a name.
  for (std::size_t i = 0; i < kTranslatedUnitNameCount; ++i) {
    if (!IsUntranslatedUnitRow(i)) {
      // The English name is both key and default. Rewording it in the unit table therefore changes
      // the key too, and a translation stored under the old name no longer matches.
      TextSection::Add(UnitNames[i], m7100::kUnitNameTexts[i].defaultText, m7100::kUnitNameTexts[i].defaultText);
    }
  }
  for (std::size_t i = 0; i < kTranslatedPrefixNameCount; ++i) {
    // The entry for no prefix is skipped, as it has nothing to translate. The others use their
    // English text as key and default, like the units.
    if (i != m7100::kNoPrefix) TextSection::Add(PrefixNames[i], kPrefixNameTexts[i], kPrefixNameTexts[i]);
  }
}

TextsDateFormat g_TextsDateFormat;

// Holds the letters for year, month and day. Here mm means the month, whereas the minute is the
// separate one-letter MinuteShortcut in TextsCommon.
void TextsDateFormat::BindTexts() {
  TextSection::Add(YearShortcut, L"YearShortcut", L"yyyy");
  TextSection::Add(MonthShortcut, L"MonthShortcut", L"mm");
  TextSection::Add(DayShortcut, L"DayShortcut", L"dd");
}

TextsError g_TextsError;

// Short messages for failed or doubtful measurements. Speed has four of them, for too high, too
// low, missing and unstable, so the user can tell which condition to correct.
void TextsError::BindTexts() {
  TextSection::Add(InputBufFull, L"InputBufFull", L"Input Buffer Full");
  TextSection::Add(NoSpace, L"NoSpace", L"Not enough space");
  // Takes a number for its %d: with 100 it reads "Too many runup measurements (100)."
  TextSection::Add(MaxMeas, L"MaxMeas", L"Too many runup measurements (%d).");
  TextSection::Add(MissingDriver, L"MissingDriver", L"Missing driver");
  TextSection::Add(EndOfRec, L"EndOfRec", L"End of Record");
  TextSection::Add(Head, L"Head", L"Head error");
  TextSection::Add(Connection, L"Connection", L"Connection error");
  TextSection::Add(Stream, L"Stream", L"Stream error");
  TextSection::Add(HwNotFound, L"HwNotFound", L"HW not found");
  TextSection::Add(Icp, L"Icp", L"ICP error");
  TextSection::Add(Overload, L"Overload", L"overload");
  TextSection::Add(NoData, L"NoData", L"No Data");
  TextSection::Add(HiSpeed, L"HiSpeed", L"High speed");
  TextSection::Add(LoSpeed, L"LoSpeed", L"Low speed");
  TextSection::Add(NoSpeed, L"NoSpeed", L"No speed");
  TextSection::Add(NoTrig, L"NoTrig", L"No trigger");
  TextSection::Add(UnstableAmplitude, L"UnstableAmplitude", L"Unstable amplitude");
  TextSection::Add(UnstablePhase, L"UnstablePhase", L"Unstable phase");
  TextSection::Add(UnstableSpeed, L"UnstableSpeed", L"Unstable speed");
  TextSection::Add(UnstableLineFreq, L"UnstableLineFreq", L"Unstable line frequency");
  TextSection::Add(Memory, L"Memory", L"Memory Error");
  TextSection::Add(LineFreqError, L"LineFreqError", L"Line frequency error");
  TextSection::Add(SetupError, L"SetupError", L"Setup Error");
  TextSection::Add(BordersCrossed, L"BordersCrossed", L"Borders crossed");
  TextSection::Add(MachineNotRunning, L"MachineNotRunning", L"Machine not running");
  TextSection::Add(ConditionNotMet, L"ConditionNotMet", L"Condition not met");
  TextSection::Add(Unknown, L"Unknown", L"Unknown Error");
}

TextsInterfaceError g_TextsInterfaceError;

// Fills Texts from the table of return code texts, so a message is reworded in that table and not
// here.
void TextsInterfaceError::BindTexts() {
  // Comparing the lengths at compile time keeps the loop inside both arrays. After adding a row to
  // kRetTexts, kTextsCount must grow with it.
  static_assert(std::size(m7100::kRetTexts) == kTextsCount);
  for (std::size_t i = 0; i < kTextsCount; ++i) {
    // Key and default text come from the same row, so Texts[i] stays with row i of kRetTexts.
    // Moving rows changes which member holds which message, but not the key that belongs to a
    // message.
    TextSection::Add(Texts[i], m7100::kRetTexts[i].key, m7100::kRetTexts[i].defaultText);
  }
}

TextsBufferError g_TextsBufferError;

// The number in the key is one higher than the index: Texts[0] is E1 and Texts[10] is E11. The
// list is written out, without a length check, so a new entry must continue both sequences.
void TextsBufferError::BindTexts() {
  // Slot 0 holds the text for success, so the real errors start at index 1.
  TextSection::Add(Texts[0], L"E1", L"No Error");
  TextSection::Add(Texts[1], L"E2", L"Unknown Data Type");
  TextSection::Add(Texts[2], L"E3", L"Invalid meas setting");
  TextSection::Add(Texts[3], L"E4", L"Invalid channels setting");
  TextSection::Add(Texts[4], L"E5", L"Invalid sensor setting");
  TextSection::Add(Texts[5], L"E6", L"Invalid sensor position");
  TextSection::Add(Texts[6], L"E7", L"Invalid trigger setting");
  TextSection::Add(Texts[7], L"E8", L"Improper frequency ranges");
  TextSection::Add(Texts[8], L"E9", L"More than one channel used or improper frequency ranges");
  TextSection::Add(Texts[9], L"E10", L"Signal source error");
  TextSection::Add(Texts[10], L"E11", L"Unknown Error");
}

TextsBearingDatabaseError g_TextsBearingDatabaseError;

void TextsBearingDatabaseError::BindTexts() {
  // The same guard as for the interface errors: the table and Texts must have equal length, or the
  // build stops.
  static_assert(std::size(kBearingDatabaseErrorTexts) == kTextsCount);
  for (std::size_t i = 0; i < kTextsCount; ++i) {
    // Each row brings its own key, so the keys do not depend on the position in the table.
    TextSection::Add(Texts[i], kBearingDatabaseErrorTexts[i].key, kBearingDatabaseErrorTexts[i].defaultText);
  }
}

TextsDeviceMsg g_TextsDeviceMsg;

// Progress and waiting messages of the device. Trigger and retrig have separate groups of texts,
// so a translation must keep the two terms distinguishable.
void TextsDeviceMsg::BindTexts() {
  TextSection::Add(ReadingFromInput, L"ReadingFromInput", L"Reading from Input Buffer");
  TextSection::Add(MeasNotComplet, L"MeasNotComplet", L"Measurement is not completed");
  TextSection::Add(Measuring, L"Measuring", L"Measuring");
  TextSection::Add(ContinualSaving, L"ContinualSaving", L"Continual Saving");
  TextSection::Add(WaitingTrig, L"WaitingTrig", L"Waiting for trigger");
  TextSection::Add(WaitingTachoTrig, L"WaitingTachoTrig", L"Waiting for tacho trigger");
  TextSection::Add(WaitingExternalTrig, L"WaitingExternalTrig", L"Waiting for external trigger");
  TextSection::Add(WaitingAmplitudeTrig, L"WaitingAmplitudeTrig", L"Waiting for amplitude trigger");
  TextSection::Add(WaitingManualTrig, L"WaitingManualTrig", L"Waiting for manual trigger");
  TextSection::Add(WaitingRetrig, L"WaitingRetrig", L"Waiting for retrig");
  TextSection::Add(WaitingSpeedRetrig, L"WaitingSpeedRetrig", L"Waiting for speed retrig");
  TextSection::Add(WaitingTimeRetrig, L"WaitingTimeRetrig", L"Waiting for time retrig");
  // A full sentence of its own rather than a combination of the time and speed messages, so no
  // translation has to be assembled from parts.
  TextSection::Add(WaitingTimeOrSpeedRetrig, L"WaitingTimeOrSpeedRetrig", L"Waiting for time or speed retrig");
  TextSection::Add(WaitingManualRetrig, L"WaitingManualRetrig", L"Waiting for manual retrig");
  TextSection::Add(WaitingRunupSpeed, L"WaitingRunupSpeed", L"Waiting for runup speed");
  TextSection::Add(NegativeAveragingInitialization,
                   L"NegativeAveragingInitialization",
                   L"Negative Averaging Initialization");
  TextSection::Add(DontHit, L"DontHit", L"Please don't hit");
  TextSection::Add(PressEnterForTrig, L"PressEnterForTrig", L"Press enter for trigger");
  TextSection::Add(PressEnterForRetrig, L"PressEnterForRetrig", L"Press enter for retrig");
  TextSection::Add(Init, L"Init", L"Device Initialisation");
  TextSection::Add(Stopping, L"Stopping", L"Stopping");
  TextSection::Add(FinishingAveraging, L"FinishingAveraging", L"Finishing Averaging");
}

TextsSignalSource g_TextsSignalSource;

// The title and the prompt come first, followed by the three sources to choose from.
void TextsSignalSource::BindTexts() {
  TextSection::Add(SignalSource, L"SignalSource", L"Signal Source");
  TextSection::Add(SelectSignalSource, L"SelectSignalSource", L"Select signal source");
  TextSection::Add(Live, L"Live", L"Live");
  TextSection::Add(Demo, L"Demo", L"Demo");
  TextSection::Add(Record, L"Record", L"Record");
}
