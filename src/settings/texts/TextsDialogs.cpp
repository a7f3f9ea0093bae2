/*
 * Ties the texts of the settings and editing dialogs to their catalogue entries. Each BindTexts
 * passes the member, a key and an English default to TextSection::Add, in some calls followed by a
 * remark about the text. A key is meaningful only together with its section, since a key such as
 * Group occurs in more than one. The global objects defined here have to be bound before dialogs
 * read their members. A new text needs both a member in the class and an Add call here; without
 * the call the code still compiles and the member stays empty.
 */
#include "settings/texts/TextsDialogs.h"

#include <cstddef>

#include "datamodel/sensors/SensorsList.h"

TextsGlobalDlg g_TextsGlobalDlg;

// Keys such as RecPlaySpeedFast and RecPlaySpeedRealTime extend the key of their setting,
// RecPlaySpeed, and hold its choices.
void TextsGlobalDlg::BindTexts() {
  TextSection::Add(RecPlaySpeed, L"RecPlaySpeed", L"Record Analysis Speed");
  TextSection::Add(RecPlaySpeedFast, L"RecPlaySpeedFast", L"fast");
  TextSection::Add(RecPlaySpeedRealTime, L"RecPlaySpeedRealTime", L"real time");
  TextSection::Add(RecAnalysisStart, L"RecAnalysisStart", L"Record Analysis Start");
  TextSection::Add(RecAnalysisStartContinue, L"RecAnalysisStartContinue", L"continue");
  TextSection::Add(RecAnalysisStartBegin, L"RecAnalysisStartBegin", L"begin");
  TextSection::Add(RecAnalysisStartAgain, L"RecAnalysisStartAgain", L"again");
  TextSection::Add(RecAnalysisStartAsk, L"RecAnalysisStartAsk", L"ask");
  TextSection::Add(WavEncoding, L"WavEncoding", L"Wav Encoding");
  TextSection::Add(PCM16b, L"PCM16b", L"PCM, 16 bit");
  TextSection::Add(PCM24b, L"PCM24b", L"PCM, 24 bit");
  TextSection::Add(CursorType, L"CursorType", L"Cursor Type");
  TextSection::Add(CursorTypeLinear, L"CursorTypeLinear", L"linear");
  TextSection::Add(CursorTypeMaxs, L"CursorTypeMaxs", L"maxs");
  TextSection::Add(ColorScheme, L"ColorScheme", L"Background Color");
  TextSection::Add(ColorSchemeBlack, L"ColorSchemeBlack", L"black");
  TextSection::Add(ColorSchemeWhite, L"ColorSchemeWhite", L"white");
  TextSection::Add(ColorSchemeCreate, L"ColorSchemeCreate", L"create");
  TextSection::Add(ButtonTextColor, L"ButtonTextColor", L"Button Text Color");
  // Black and white have their own keys here although the defaults match the ColorScheme ones, so
  // a language can use another word form for a text color than for a background.
  TextSection::Add(ButtonTextColorBlack, L"ButtonTextColorBlack", L"black");
  TextSection::Add(ButtonTextColorWhite, L"ButtonTextColorWhite", L"white");
  TextSection::Add(Grid, L"Grid", L"Graph Grid");
  TextSection::Add(AlignGraphs, L"AlignGraphs", L"Align Graphs");
  TextSection::Add(PeakList, L"PeakList", L"Peaks List");
  TextSection::Add(FreqUnit, L"FreqUnit", L"Frequency Unit");
  TextSection::Add(SpeedUnit, L"SpeedUnit", L"Speed Unit");
  TextSection::Add(PowerFrequency, L"PowerFrequency", L"Power/Line Frequency");
  TextSection::Add(PowerFrequencyUndef, L"PowerFrequencyUndef", L"undef");
  TextSection::Add(PhaseRange, L"PhaseRange", L"Phase Range");
  TextSection::Add(DateFormat, L"DateFormat", L"Date Format");
  TextSection::Add(DisplayRouteValues, L"DisplayRouteValues", L"Display Route Values");
  TextSection::Add(RouteAutosave, L"RouteAutosave", L"Route Auto Save");
  TextSection::Add(RouteAutoforward, L"RouteAutoforward", L"Route Auto Forward");
  TextSection::Add(RouteSTARTButton, L"RouteSTARTButton", L"Route START Button");
  TextSection::Add(RouteSTARTButtonStart, L"RouteSTARTButtonStart", L"start");
  TextSection::Add(RouteSTARTButtonStartNext, L"RouteSTARTButtonStartNext", L"start next");
  TextSection::Add(CheckRouteSensors, L"CheckRouteSensors", L"Check Route Sensors");
  TextSection::Add(DisplaySmallValues, L"DisplaySmallValues", L"Display Small Values");
  // The unit is part of the label, so the value shown with it has to be in seconds.
  TextSection::Add(IcpDelay, L"IcpDelay", L"ICP Initialisation Delay[s]");
  TextSection::Add(StopIfIcpError, L"StopIfIcpError", L"Stop if ICP Error");
  TextSection::Add(Units, L"Units", L"Units");
  TextSection::Add(UnitsMetric, L"UnitsMetric", L"metric");
  TextSection::Add(UnitsImperial, L"UnitsImperial", L"imperial");
  TextSection::Add(UnitsBoth, L"UnitsBoth", L"both");
  TextSection::Add(SpectraInCascade, L"SpectraInCascade", L"Displayed Spectra in Cascade");
  TextSection::Add(Language, L"Language", L"Language");
  TextSection::Add(EnableTouchscreen, L"EnableTouchscreen", L"Enable Touchscreen");
  TextSection::Add(KeyboardBacklight, L"KeyboardBacklight", L"Keyboard Backlight");
  TextSection::Add(InterfaceStyle, L"InterfaceStyle", L"Interface Style");
  TextSection::Add(InterfaceStyleOld, L"InterfaceStyleOld", L"Old");
  TextSection::Add(InterfaceStyleNew, L"InterfaceStyleNew", L"New");
  TextSection::Add(UseRightButtons, L"UseRightButtons", L"Use Right Buttons");
  TextSection::Add(AnglesCouting, L"AnglesCouting", L"Angles Counting");
  TextSection::Add(withrotation, L"withrotation", L"with rotation");
  TextSection::Add(againstrotation, L"againstrotation", L"against rotation");
  TextSection::Add(AnglesWithRotation, L"AnglesWithRotation", L"Angles with rotation");
  TextSection::Add(AnglesAgainstRotation, L"AnglesAgainstRotation", L"Angles against rotation");
  // The two %s placeholders form a menu path, so formatting takes two strings, the menu first and
  // then the item. With Settings and Global the second line begins: Change the value in menu
  // Settings / Global. The compiler joins the adjacent literals, so the space that ends the first
  // piece is what keeps the words in and menu apart.
  TextSection::Add(AnglesCountingError,
                   L"AnglesCountingError",
                   L"Angles counting in project is different from settings in instrument.\nChange the value in "
                   L"menu %s / %s or create new project.");
}

TextsSensorDlg g_TextsSensorDlg;

void TextsSensorDlg::BindTexts() {
  TextSection::Add(Name, L"Name", L"Name");
  TextSection::Add(DcGapChannel, L"DcGapChannel", L"DC gap channel");
  TextSection::Add(DcGapChannelUndef, L"DcGapChannelUndef", L"undef");
  // The degree sign is written as an escape, so the string does not depend on the encoding in
  // which the source file is saved.
  TextSection::Add(Position, L"Position", L"Position [\u00B0]");
  TextSection::Add(PositionUndef, L"PositionUndef", L"undef");
  TextSection::Add(Icp, L"Icp", L"ICP");
  TextSection::Add(Sensitivity, L"Sensitivity", L"Sensitivity");
  TextSection::Add(Unit, L"Unit", L"Unit");
  TextSection::Add(Offset, L"Offset", L"Offset");
  TextSection::Add(linearized, L"linearized", L"linearized");
  // The text takes one string, the name of the sensor, and puts it in quotation marks: for ACC1 it
  // reads Sensor "ACC1" has been already defined.
  TextSection::Add(SensorAlreadyDefined,
                   L"SensorAlreadyDefined",
                   L"Sensor \"%s\" has been already defined.",
                   L"%%s will be replaced by name of the sensor");
  // The word its refers to the sensor named by SensorAlreadyDefined, so the question makes sense
  // only together with that message.
  TextSection::Add(LoadParametersQuestion, L"LoadParametersQuestion", L"Load its parameters?");
  TextSection::Add(RewriteParametersQuestion, L"RewriteParametersQuestion", L"Rewrite its parameters?");
  // Key and default come from kSensorsListTexts, so the wording of the sensors list errors is not
  // repeated here. Both fields must be taken with the same index; a mix would bind the key to the
  // default of another message.
  TextSection::Add(ErrReadingSensorsList,
                   kSensorsListTexts[kTextErrReadingSensorsList].key,
                   kSensorsListTexts[kTextErrReadingSensorsList].defaultText);
  TextSection::Add(ErrWritingSensorsList,
                   kSensorsListTexts[kTextErrWritingSensorsList].key,
                   kSensorsListTexts[kTextErrWritingSensorsList].defaultText);
}

TextsTachoSensorDlg g_TextsTachoSensorDlg;

void TextsTachoSensorDlg::BindTexts() {
  TextSection::Add(TrigLevel, L"TrigLevel", L"Trig Level [V]");
  TextSection::Add(TrigEdge, L"TrigEdge", L"Trig Edge");
  TextSection::Add(TrigEdgeRising, L"TrigEdgeRising", L"rising");
  TextSection::Add(TrigEdgeFalling, L"TrigEdgeFalling", L"falling");
  TextSection::Add(TachoPulsesPerRotation, L"TachoPulsesPerRotation", L"Pulses per Rotation");
  // Unlike Trig Level [V], this label names no unit, so it stays valid whichever speed unit is
  // shown.
  TextSection::Add(MinSpeed, L"MinSpeed", L"Min Speed");
}

TextsDateTimeDlg g_TextsDateTimeDlg;

void TextsDateTimeDlg::BindTexts() {
  TextSection::Add(Year, L"Year", L"Year");
  TextSection::Add(Month, L"Month", L"Month");
  TextSection::Add(Day, L"Day", L"Day");
  TextSection::Add(Hour, L"Hour", L"Hour");
  TextSection::Add(Minute, L"Minute", L"Minute");
  TextSection::Add(Second, L"Second", L"Second");
}

TextsAboutDlg g_TextsAboutDlg;

// The colon is part of each text, so code that puts a value after the label must not add another
// one.
void TextsAboutDlg::BindTexts() {
  TextSection::Add(UptimeHours, L"UptimeHours", L"Hours:");
  TextSection::Add(Capacity, L"Capacity", L"Disc Capacity:");
  TextSection::Add(UsedSpace, L"UsedSpace", L"Used Space:");
  TextSection::Add(FreeSpace, L"FreeSpace", L"Free Space:");
  TextSection::Add(FlashCapacity, L"FlashCapacity", L"KT9_DISC Capacity:");
  TextSection::Add(FlashUsedSpace, L"FlashUsedSpace", L"KT9_DISC Used Space:");
  TextSection::Add(FlashFreeSpace, L"FlashFreeSpace", L"KT9_DISC Free Space:");
  TextSection::Add(Built, L"Built", L"Built:");
  TextSection::Add(Version, L"Version", L"Version:");
  TextSection::Add(Install, L"Install", L"Installed:");
  TextSection::Add(CalibrationDate, L"CalibrationDate", L"Calibration Date:");
  // The fourth argument explains the abbreviation used in the default; it is a remark about the
  // text, not part of the label.
  TextSection::Add(CalibrationExp, L"CalibrationExp", L"Calibration Exp.:", L"Exp. = expiration");
  TextSection::Add(Battery, L"Battery", L"Battery:");
}

TextsNotesDlg g_TextsNotesDlg;

// The calls have to be qualified in this class: its CString member Add hides the inherited
// function of the same name, so a plain Add call would refer to the string and fail to compile.
void TextsNotesDlg::BindTexts() {
  TextSection::Add(Select, L"Select", L"Select");
  // The line break splits the label in two, New above Line. Where the break falls is part of the
  // text, so a translation has to place its own.
  TextSection::Add(NewLine, L"NewLine", L"New\nLine");
  TextSection::Add(Add, L"Add", L"Add");
  TextSection::Add(Edit, L"Edit", L"Edit");
  TextSection::Add(EditText, L"EditText", L"Edit\nText");
  TextSection::Add(NotesList, L"NotesList", L"Notes\nList");
  TextSection::Add(Delete, L"Delete", L"Delete");
  TextSection::Add(EditNote, L"EditNote", L"Edit Note");
  TextSection::Add(UserFactory, L"UserFactory", L"User/\nFactory");
  TextSection::Add(FactoryNotesList, L"FactoryNotesList", L"Factory notes list");
  TextSection::Add(UserNotesList, L"UserNotesList", L"User notes list");
}

TextsPredefNotes g_TextsPredefNotes;

// The number in a key equals the index in Notes, from N0 for Notes[0] to N25 for Notes[25],
// without leading zeros. Inserting a note in the middle would move the later texts to other keys,
// and translations stored under those keys would no longer fit, so a new note belongs at the end.
void TextsPredefNotes::BindTexts() {
  TextSection::Add(Notes[0], L"N0", L"Machine is not running");
  TextSection::Add(Notes[1], L"N1", L"New bearing");
  TextSection::Add(Notes[2], L"N2", L"New motor");
  TextSection::Add(Notes[3], L"N3", L"New coupling");
  TextSection::Add(Notes[4], L"N4", L"New belt");
  TextSection::Add(Notes[5], L"N5", L"Unsteady operation");
  TextSection::Add(Notes[6], L"N6", L"Dirty machine");
  TextSection::Add(Notes[7], L"N7", L"Oil under machine");
  TextSection::Add(Notes[8], L"N8", L"High noise");
  TextSection::Add(Notes[9], L"N9", L"Suspicious noise");
  TextSection::Add(Notes[10], L"N10", L"High temperature");
  TextSection::Add(Notes[11], L"N11", L"Gauge does not work correctly");
  TextSection::Add(Notes[12], L"N12", L"Machine under service");
  TextSection::Add(Notes[13], L"N13", L"Mounting bolt missing");
  TextSection::Add(Notes[14], L"N14", L"Mounting bolt broken");
  TextSection::Add(Notes[15], L"N15", L"Welds broken");
  TextSection::Add(Notes[16], L"N16", L"Structural cracks");
  TextSection::Add(Notes[17], L"N17", L"Floor cracks");
  TextSection::Add(Notes[18], L"N18", L"Foundation crack");
  TextSection::Add(Notes[19], L"N19", L"Corrosion");
  TextSection::Add(Notes[20], L"N20", L"Missing component");
  TextSection::Add(Notes[21], L"N21", L"Dust around machine");
  TextSection::Add(Notes[22], L"N22", L"Soft foot");
  TextSection::Add(Notes[23], L"N23", L"No lubrication");
  TextSection::Add(Notes[24], L"N24", L"Weak lubrication");
  // With kNotesCount at 26 this is the highest valid index. A further note needs a larger count
  // first, or its call would refer to an element past the array.
  TextSection::Add(Notes[25], L"N25", L"Oil/Grease flows from bearing");
}

TextsRecordDlg g_TextsRecordDlg;

void TextsRecordDlg::BindTexts() {
  TextSection::Add(EditRecord, L"EditRecord", L"Record Settings");
  TextSection::Add(TrigsLost, L"TrigsLost", L"Trigs lost");
  TextSection::Add(NoData, L"NoData", L"No Data");
  TextSection::Add(Length, L"Length", L"Length");
  TextSection::Add(Time, L"Time", L"Time");
  TextSection::Add(Date, L"Date", L"Date");
  // The frequency unit is filled in when the label is formatted, so a translation must keep the
  // %s; with Hz the label becomes Sampling Frequency[Hz].
  TextSection::Add(Fs, L"Fs", L"Sampling Frequency[%s]", L"%s will be replace with frequency unit");
  TextSection::Add(FrequencyRange, L"FrequencyRange", L"Frequency Range");
  // Group is also a key of IsoSettingsDlg, where it belongs to the machine groups; the section
  // keeps the two texts apart.
  TextSection::Add(Group, L"Group", L"Group");
  // Pretrig and RequiredTime are labelled in minutes, while IcpDelay in the global dialog is
  // labelled in seconds, so a value cannot move between them without conversion.
  TextSection::Add(Pretrig, L"Pretrig", L"Pretrig[minutes]");
  TextSection::Add(RecTrigger, L"RecTrigger", L"Start of Rec");
  TextSection::Add(RecTriggerFreerun, L"RecTriggerFreerun", L"freerun");
  TextSection::Add(RecTriggerExternal, L"RecTriggerExternal", L"external");
  TextSection::Add(RecTriggerAmplitude, L"RecTriggerAmplitude", L"amplitude");
  TextSection::Add(TrigChannel, L"TrigChannel", L"TRIG");
  TextSection::Add(RequiredTime, L"RequiredTime", L"Time[minutes]");
  TextSection::Add(RequiredTimeManuallyStopped, L"RequiredTimeManuallyStopped", L"manually stopped");
}

TextsLimits g_TextsLimits;

void TextsLimits::BindTexts() {
  TextSection::Add(Limits, L"Limits", L"Limits");
  TextSection::Add(LimitValue, L"LimitValue", L"Limit Value");
  TextSection::Add(Type, L"Type", L"Type");
  TextSection::Add(TypeBrenk, L"TypeBrenk", L"Brenk");
  TextSection::Add(TypeIso, L"TypeIso", L"ISO 10816");
  TextSection::Add(TypeUser, L"TypeUser", L"user");
  TextSection::Add(TypeNone, L"TypeNone", L"none");
  TextSection::Add(LimitsMultiplier, L"LimitsMultiplier", L"Limits Multiplier");
  TextSection::Add(Alarm, L"Alarm", L"Alarm");
  TextSection::Add(Ok, L"Ok", L"Ok");
  TextSection::Add(Warning, L"Warning", L"Warning");
  TextSection::Add(Alert, L"Alert", L"Alert");
  TextSection::Add(Danger, L"Danger", L"Danger");
  TextSection::Add(AddLimitValue, L"AddLimitValue", L"Add Limit Value");
  TextSection::Add(edit, L"edit", L"edit");
  // The member has a trailing underscore because delete is a C++ keyword; the key is a string and
  // needs none, so member and key differ here.
  TextSection::Add(delete_, L"delete", L"delete");
  // The stated rule is strict on both sides: between limits of 2.8 and 7.1 a value of 4.5 fits,
  // while 2.8 or 7.1 itself does not, since an equal value is neither greater nor lower.
  TextSection::Add(MsgNotSortLimits,
                   L"MsgNotSortLimits",
                   L"Limit value must be greater than previous and lower than following value.");
  TextSection::Add(MsgIsoSelGrpWrn, L"MsgIsoSelGrpWrn", L"The Machine Group is not defined");
}

TextsIsoSettingsDlg g_TextsIsoSettingsDlg;

void TextsIsoSettingsDlg::BindTexts() {
  TextSection::Add(IsoMachineGroup, L"IsoMachineGroup", L"ISO Machine Group");
  TextSection::Add(IsoMachineFoundation, L"IsoMachineFoundation", L"ISO Machine Foundation");
  TextSection::Add(Group, L"Group", L"Group");
  TextSection::Add(GroupUndef, L"GroupUndef", L"undef");
  TextSection::Add(NotUsed, L"NotUsed", L"not used");
  TextSection::Add(Foundation, L"Foundation", L"Foundation");
  TextSection::Add(FoundationRigid, L"FoundationRigid", L"rigid");
  TextSection::Add(FoundationFlexible, L"FoundationFlexible", L"flexible");
  // The keys count from 1 and the array from 0, so Group1 is Groups[0] and Group4 is Groups[3].
  // The plain key Group above is a separate entry.
  TextSection::Add(Groups[0],
                   L"Group1",
                   L"Large machines (rated power above 300kW) with a shaft height greater than 315 mm.");
  // The power ranges meet at 300 kW, and that value belongs here because Group1 starts above it.
  // An electrical machine of 200 kW with a shaft height of 200 mm fits this text as well.
  TextSection::Add(Groups[1],
                   L"Group2",
                   L"Medium-sized machines (rated power from 15 kW to 300 kW) and electrical machines with a shaft "
                   L"height between 160 and 315 mm.");
  TextSection::Add(Groups[2],
                   L"Group3",
                   L"Pumps with multivane impeller and with separate driver with rated power above 15 kW.");
  // Differs from Group3 only in the driver, integrated instead of separate; the power bound of 15
  // kW is the same.
  TextSection::Add(Groups[3],
                   L"Group4",
                   L"Pumps with multivane impeller and with integrated driver with rated power above 15 kW.");
}

TextsBearingSettingsDlg g_TextsBearingSettingsDlg;

void TextsBearingSettingsDlg::BindTexts() {
  TextSection::Add(Bearing, L"Bearing", L"Bearing");
  TextSection::Add(BearingDesignation, L"BearingDesignation", L"Bearing Designation");
  TextSection::Add(Reading, L"Reading", L"Reading Bearing Database");
  TextSection::Add(Import, L"Import", L"Importing Bearing Database");
  TextSection::Add(Error, L"Error", L"Bearing database error");
  TextSection::Add(BearingFaults, L"BearingFaults", L"Bearing Faults");
  TextSection::Add(BearingTypeDatabase, L"BearingTypeDatabase", L"database");
  // The remark guards against reading the label as a speed: the setting tells which race turns,
  // and its choices are the inner and outer texts bound next.
  TextSection::Add(BearingRotationRace,
                   L"BearingRotationRace",
                   L"Rotating Race",
                   L"Rotating Race: It is not speed. It defines, whether inner or outer race rotates. We suppose "
                   L"mechanically, that always one race is fixed and one race rotates.");
  TextSection::Add(RotationRaceIn, L"RotationRaceIn", L"inner");
  TextSection::Add(RotationRaceOut, L"RotationRaceOut", L"outer");
  // For the four geometry texts from here to FI the default spells out the short key. From FTF on,
  // key and default are the same letters, so the default shows only the abbreviation.
  TextSection::Add(NB, L"NB", L"Number of Balls");
  TextSection::Add(BD, L"BD", L"Ball Diameter");
  TextSection::Add(PD, L"PD", L"Bearing Pitch Diameter");
  TextSection::Add(FI, L"FI", L"Contact Angle");
  TextSection::Add(FTF, L"FTF", L"FTF");
  TextSection::Add(BSF, L"BSF", L"BSF");
  TextSection::Add(BSF2, L"BSF2", L"BSF2");
  TextSection::Add(BPFO, L"BPFO", L"BPFO");
  TextSection::Add(BPFI, L"BPFI", L"BPFI");
}
