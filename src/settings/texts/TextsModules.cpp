/*
 * Fills the interface texts of the analyser, the module pages, the cameras, ZEP, the animation and
 * the calculators, with one global object for each section. Each BindTexts hands the members of
 * its class to TextSection::Add, along with a wide key, the English text and, for some, a fourth
 * string that explains the text or gives a symbol. Keys such as Settings recur in several
 * sections, and the section name set by the constructor tells them apart. The members are read
 * straight from the globals, so a section has to be bound before its texts are shown. Texts with
 * %s or %d are kept as patterns, which the displaying code has to fill in.
 */
#include "settings/texts/TextsModules.h"

#include <cstddef>

// The object is ready from static initialisation on, because its constructor is constexpr, but its
// strings are merely default-constructed until BindTexts runs.
TextsAnalyzer g_TextsAnalyzer;

// A new text needs three things kept in step: a CString member in the class, an Add call here and
// a key spelled like the member. A member declared without an Add call still compiles, but nothing
// in this function gives it a text.
void TextsAnalyzer::BindTexts() {
  TextSection::Add(Actual, L"Actual", L"Actual");
  // Key and text are independent strings: the key is TrendHistory while the text reads
  // "Trend/History". The text can be reworded without touching the key, whereas a new key gives
  // the entry another identity.
  TextSection::Add(TrendHistory, L"TrendHistory", L"Trend/History");
  TextSection::Add(RouteList, L"RouteList", L"Route List");
  TextSection::Add(MachineList, L"MachineList", L"Machine List");
  TextSection::Add(PointList, L"PointList", L"Point List");
  TextSection::Add(MeasList, L"MeasList", L"Meas List");
  // The text uses the short form "L1 List", although member and key spell out the level.
  TextSection::Add(Level1List, L"Level1List", L"L1 List");
  TextSection::Add(SetList, L"SetList", L"Set List");
  TextSection::Add(TrendList, L"TrendList", L"Trend List");
  TextSection::Add(Graph, L"Graph", L"Graph");
  TextSection::Add(NoMeasurement, L"NoMeasurement", L"No Measurements");
  TextSection::Add(Maximalized, L"Maximalized", L"maximalized");
  TextSection::Add(RecordList, L"RecordList", L"Record List");
}

TextsAnalyzerExport g_TextsAnalyzerExport;

// Three of the four texts are patterns with one %s for the project's name: for a project called
// Pump1, CannotSave becomes "Cannot save Pump1". ProjectIsStructured has no placeholder and is
// shown as it stands.
void TextsAnalyzerExport::BindTexts() {
  // The note says what %s stands for, which the bare text does not reveal to a translator. A
  // translation has to keep exactly one %s: without it the name is lost, and a second one would
  // make printf-style formatting read an argument that was not passed.
  TextSection::Add(CannotOpen, L"CannotOpen", L"Cannot open %s", L"%s will be replaced with name of project");
  TextSection::Add(CannotExport, L"CannotExport", L"Cannot export %s", L"%s will be replaced with name of project");
  TextSection::Add(ProjectIsStructured, L"ProjectIsStructured", L"Project is structured");
  TextSection::Add(CannotSave, L"CannotSave", L"Cannot save %s", L"%s will be replaced with name of project");
}

TextsRecorder g_TextsRecorder;

// NoBoard is bound first although the class declares RecPreviewLoading before it. Every call names
// its member, so the order of the calls does not decide which text a member gets.
void TextsRecorder::BindTexts() {
  TextSection::Add(NoBoard, L"NoBoard", L"Signal board is not connected. Nothing is recorded without it.");
  TextSection::Add(RecPreviewLoading, L"RecPreviewLoading", L"Loading preview");
  // The user reads "Copying" here, not a word for saving, so search for the key and not the text
  // when tracing this message.
  TextSection::Add(RecSavingSelection, L"RecSavingSelection", L"Copying");
  TextSection::Add(ExportToWav, L"ExportToWav", L"Export to wav");
  TextSection::Add(ExportToWavSettings, L"ExportToWavSettings", L"Export to wav Settings");
  TextSection::Add(Range, L"Range", L"Range");
  // The lower-case "auto" and "max" are values that go with the Range caption above.
  TextSection::Add(RangeAuto, L"RangeAuto", L"auto");
  TextSection::Add(RangeMax, L"RangeMax", L"max");
  TextSection::Add(Mixer, L"Mixer", L"Mixer");
  TextSection::Add(WavOverload, L"WavOverload", L"Wav overload");
}

TextsStethoscope g_TextsStethoscope;

// Mute and Unmute are two texts, so the code that shows them has to pick the one that names the
// action on offer.
void TextsStethoscope::BindTexts() {
  TextSection::Add(PeakLevel, L"PeakLevel", L"Peak Level");
  TextSection::Add(Buffering, L"Buffering", L"Buffering");
  TextSection::Add(Volume, L"Volume", L"Volume");
  TextSection::Add(PlaybackSettings, L"PlaybackSettings", L"Playback Settings");
  TextSection::Add(Mute, L"Mute", L"Mute");
  TextSection::Add(Unmute, L"Unmute", L"Unmute");
  // Kept apart from NoSoundOutput because the failures differ: here the speaker cannot be
  // switched, while there the signal cannot be heard at all.
  TextSection::Add(NoSoundMixer, L"NoSoundMixer",
                   L"No sound mixer answers: the speaker cannot be muted or unmuted.");
  TextSection::Add(NoSoundOutput, L"NoSoundOutput", L"No sound device plays: the signal cannot be heard.");
  // Left and Right carry a note because the bare words are ambiguous: "Right" could otherwise be
  // translated as "correct" instead of as a channel.
  TextSection::Add(Left, L"Left", L"Left", L"means Left channel");
  TextSection::Add(Right, L"Right", L"Right", L"means Right channel");
}

TextsStethoscopeDialog g_TextsStethoscopeDialog;

// TextsZEP has a PlaybackSpeed of its own, written "Playback Speed". The two are separate members
// in separate sections, so rewording one leaves the other as it is.
void TextsStethoscopeDialog::BindTexts() {
  TextSection::Add(PlaybackSpeed, L"PlaybackSpeed", L"Playback speed");
  TextSection::Add(Stereo, L"Stereo", L"Stereo");
}

TextsKovan g_TextsKovan;

// The condition texts grade the machine in three steps, from Ok through Warning to Danger, and the
// texts after them name what was found. Each finding is a full sentence, so several can be listed
// together without joining words.
void TextsKovan::BindTexts() {
  TextSection::Add(Settings, L"Settings", L"KOVAN Settings");
  // The percent sign is a literal character, not a placeholder. Show this text as it is: used as a
  // printf-style format, "% D" would be parsed as the start of a conversion.
  TextSection::Add(PercentDistribution, L"PercentDistribution", L"% Distribution");
  // Adjacent literals are joined with nothing between them, so the space at the end of the first
  // piece is needed. Without it the text would read "unlimitedperiod.". The other texts split over
  // lines depend on the same rule.
  TextSection::Add(ConditionOk,
                   L"ConditionOk",
                   L"Machine is in good condition, no defect is found. Machine can be operated for unlimited "
                   L"period.");
  TextSection::Add(ConditionWarning,
                   L"ConditionWarning",
                   L"The beginning of defect is found on the machine. Machine is not acceptable for a long period "
                   L"operation, it could be operated till the repair time only.");
  TextSection::Add(ConditionDanger,
                   L"ConditionDanger",
                   L"There is a dangerous defect found on the machine, which can cause a damage of the machine. "
                   L"Machine shouldn\u2019t be in operation.");
  TextSection::Add(Unbalance, L"Unbalance", L"Unbalance found.");
  TextSection::Add(Misalignment, L"Misalignment", L"Misalignment found.");
  TextSection::Add(Looseness, L"Looseness", L"Looseness found.");
  // The parentheses repeat the three causes that have their own texts above. If another vibration
  // cause gets its own member, this list has to grow with it, or the two messages will overlap.
  TextSection::Add(Other,
                   L"Other",
                   L"Other vibration problem sources found (not the unbalance, misalignment, looseness).");
  TextSection::Add(BearingFailure, L"BearingFailure", L"Bearing failure found.");
}

TextsKovanDlg g_TextsKovanDlg;

// The answers yes and no are bound for the tacho question alone, so a language can word them to
// fit it. The Vel and Acc entries mirror each other: each side has an fmin caption and a limits
// multiplier caption.
void TextsKovanDlg::BindTexts() {
  TextSection::Add(Channel, L"Channel", L"Channel");
  TextSection::Add(UseTacho, L"UseTacho", L"Use tacho");
  TextSection::Add(UseTachoYes, L"UseTachoYes", L"yes");
  TextSection::Add(UseTachoNo, L"UseTachoNo", L"no");
  TextSection::Add(Velfmin, L"Velfmin", L"Vel fmin");
  TextSection::Add(VelLimitsMultiplier, L"VelLimitsMultiplier", L"Vel Limits Multiplier");
  TextSection::Add(Accfmin, L"Accfmin", L"Acc fmin");
  TextSection::Add(AccLimitsMultiplier, L"AccLimitsMultiplier", L"Acc Limits Multiplier");
}

TextsMCA g_TextsMCA;

// Rotor, stator, eccentricity and power quality each have a caption, a warning and a danger text,
// for example Rotor, RotorWarning and RotorDanger. MotorOk is the one text for a motor without a
// defect. A further fault would need the same set of three.
void TextsMCA::BindTexts() {
  TextSection::Add(Rotor, L"Rotor", L"Rotor");
  TextSection::Add(Stator, L"Stator", L"Stator");
  TextSection::Add(Eccentricity, L"Eccentricity", L"Eccentricity");
  // A second, shorter caption for the same fault as Eccentricity. The note marks it as an
  // abbreviation, so a translation should shorten its own word for eccentricity and not copy these
  // letters.
  TextSection::Add(Ecc, L"Ecc", L"Ecc.", L"Shortcut for eccentricity");
  TextSection::Add(PowerQuality, L"PowerQuality", L"Power Quality");
  TextSection::Add(MotorOk, L"MotorOk", L"Motor is in good condition, no defect is found.");
  // The wording carries the severity: the warning speaks of a probable change and bars that could
  // be broken, while RotorDanger states the break as a fact. A translation has to keep that
  // difference.
  TextSection::Add(RotorWarning,
                   L"RotorWarning",
                   L"Warning! There is probably a resistance change in the rotor winding. Rotor bars or rings "
                   L"could be broken.");
  TextSection::Add(RotorDanger, L"RotorDanger", L"Danger! Rotor bars are broken.");
  TextSection::Add(StatorWarning,
                   L"StatorWarning",
                   L"Warning! A stator winding has probably current imbalance. This fault could be caused by "
                   L"change of winding resistance.");
  TextSection::Add(StatorDanger,
                   L"StatorDanger",
                   L"Danger! In the stator winding are probably shorted turns. Another short circuit is possible.");
  TextSection::Add(EccentricityWarning,
                   L"EccentricityWarning",
                   L"Warning! A motor air gap could be variable. It is caused by eccentric rotor.");
  TextSection::Add(EccentricityDanger,
                   L"EccentricityDanger",
                   L"Danger! A motor air gap is variable. It is caused by eccentric rotor.");
  TextSection::Add(PowerQualityWarning,
                   L"PowerQualityWarning",
                   L"Warning! Phase currents include harmonics. They are probably caused by drive influencing or "
                   L"electromagnetic unbalance in motor.");
  // Apart from the first word this equals PowerQualityWarning, so a change to the explanation has
  // to be made in both texts.
  TextSection::Add(PowerQualityDanger,
                   L"PowerQualityDanger",
                   L"Danger! Phase currents include harmonics. They are probably caused by drive influencing or "
                   L"electromagnetic unbalance in motor.");
  // An instruction to the user and not a finding about the motor, unlike the messages before it.
  TextSection::Add(SetSensorUnit, L"SetSensorUnit", L"Set the unit of the current sensors to A (Sensors).");
}

TextsMCADlg g_TextsMCADlg;

void TextsMCADlg::BindTexts() {
  // A C++ identifier cannot start with a digit, hence the underscore. The key repeats it, while
  // the text shown to the user does not.
  TextSection::Add(_3Phases, L"_3Phases", L"3 Phases");
  TextSection::Add(Phase, L"Phase", L"Phase");
  TextSection::Add(Poles, L"Poles", L"Poles");
  TextSection::Add(RotorBars, L"RotorBars", L"Rotor Bars");
  TextSection::Add(LineFreq, L"LineFreq", L"Line Frequency");
  TextSection::Add(SpeedFreq, L"SpeedFreq", L"Speed Frequency");
  // The names detect, tacho and from are lower-case as members, as keys and as texts. C++ names
  // are case-sensitive, so code has to use this spelling.
  TextSection::Add(detect, L"detect", L"detect");
  TextSection::Add(tacho, L"tacho", L"tacho");
  // One preposition gives a translator too little to go on, so the note supplies the phrase it
  // belongs to. AC1 is not part of the text: the displaying code has to put it after the word.
  TextSection::Add(from, L"from", L"from", L"meaning: detect from AC1");
}

TextsGliss g_TextsGliss;

void TextsGliss::BindTexts() {
  TextSection::Add(Settings, L"Settings", L"Gliss Settings");
  TextSection::Add(Grease, L"Grease", L"Grease");
  TextSection::Add(Greased, L"Greased", L"Greased");
  // Holds just the joining word, without spaces. Whatever stands on either side of it, and the
  // gaps between, must come from the displaying code.
  TextSection::Add(Of, L"Of", L"of");
}

TextsGlissDlg g_TextsGlissDlg;

// Channel is bound in four dialog sections: here and for Kovan, the bump test and the calibration.
// Each has its own member, so rewording this caption leaves the other three unchanged.
void TextsGlissDlg::BindTexts() {
  TextSection::Add(Channel, L"Channel", L"Channel");
}

TextsBumpTest g_TextsBumpTest;

// MakeHits and NoHit belong to the trigger setting, which the user ends with Stop. The two
// PressStart texts differ in that one invites a first measurement and the other a repetition.
void TextsBumpTest::BindTexts() {
  TextSection::Add(Settings, L"Settings", L"Settings");
  TextSection::Add(PressStartForMeasuring, L"PressStartForMeasuring", L"Press Start for measuring");
  TextSection::Add(PressStartForMeasurementRepeating,
                   L"PressStartForMeasurementRepeating",
                   L"Press Start for measurement repeating");
  TextSection::Add(MakeHits, L"MakeHits", L"Make several hits for trigger setting, then press Stop");
  // For 3 hits this gives "Make 3 hits". The caller has to test for the number 1 and take Mesg3One
  // instead, or the user would read "Make 1 hits".
  TextSection::Add(Mesg3, L"Mesg3", L"Make %d hits", L"%d will be replaced by number of hits");
  // Keeps %d although it is meant for a single hit, giving "Make 1 hit". Both patterns therefore
  // take the same one integer, and the caller can switch between them without changing the
  // arguments.
  TextSection::Add(Mesg3One, L"Mesg3One", L"Make %d hit", L"the same for one hit");
  TextSection::Add(NoHit, L"NoHit",
                   L"No hit was found: hit the machine while the trigger setting measures, then press Stop.");
}

TextsBumpTestDlg g_TextsBumpTestDlg;

void TextsBumpTestDlg::BindTexts() {
  TextSection::Add(Channel, L"Channel", L"Channel");
  TextSection::Add(Hits, L"Hits", L"Hits");
  // The bracketed percent sign, here and in the next caption, is the unit of the value. Neither
  // text is a pattern: printf-style formatting would take "%]" for the start of a conversion.
  TextSection::Add(PretrigPercent, L"PretrigPercent", L"Pretrig [%]");
  TextSection::Add(AmplTrigLevelPewrcent, L"AmplTrigLevelPewrcent", L"Ampl Trig Level [%]");
}

TextsCalib g_TextsCalib;

void TextsCalib::BindTexts() {
  // The \n splits this caption over two lines. The bump test uses the same key for the single word
  // "Settings", which is why a key has to be read together with its section.
  TextSection::Add(Settings, L"Settings", L"Calibration\nSettings");
  TextSection::Add(ExportToCsv, L"ExportToCsv", L"Export to csv");
  TextSection::Add(CannotOpenCsvFile, L"CannotOpenCsvFile", L"Cannot open csv file");
  TextSection::Add(InitializingTrig, L"InitializingTrig", L"Initializing Trigger");
  TextSection::Add(SettlingSignal, L"SettlingSignal", L"Settling Signal");
  TextSection::Add(Connect, L"Connect", L"Connect");
  TextSection::Add(Connected, L"Connected", L"Connected");
  TextSection::Add(ConnectionError, L"ConnectionError", L"Connection Error");
  // Command failures have three texts, for a damaged command, an unknown one and one in an unknown
  // format. None has a placeholder, so the offending command does not appear in the message.
  TextSection::Add(CorruptedCommand, L"CorruptedCommand", L"Corrupted command");
  TextSection::Add(UnknownCommand, L"UnknownCommand", L"Unknown command");
  TextSection::Add(UnknownCommandFormat, L"UnknownCommandFormat", L"Unknown command format");
}

TextsCalibDlg g_TextsCalibDlg;

void TextsCalibDlg::BindTexts() {
  TextSection::Add(Channel, L"Channel", L"Channel");
  // The unit is put in at display time: "Hz" gives "Sampling Frequency[Hz]". Highpass and Lowpass
  // further down have [Hz] written into the text, so those two captions would not follow a change
  // of unit.
  TextSection::Add(Fs, L"Fs", L"Sampling Frequency[%s]", L"%s will be replace with frequency unit");
  TextSection::Add(NumberOfMeasurements, L"NumberOfMeasurements", L"Number of Measurements");
  TextSection::Add(PeriodsDisplayed, L"PeriodsDisplayed", L"Periods displayed");
  // The same words are bound in TextsCalib under the same key. They are two members of two
  // objects, so a new wording has to be entered in both places to stay uniform.
  TextSection::Add(ExportToCsv, L"ExportToCsv", L"Export to csv");
  TextSection::Add(CsvPath, L"CsvPath", L"Csv path");
  TextSection::Add(Trigger, L"Trigger", L"Trigger");
  TextSection::Add(TriggerAuto, L"TriggerAuto", L"auto");
  TextSection::Add(TriggerUser, L"TriggerUser", L"user");
  TextSection::Add(TriggerValue, L"TriggerValue", L"Trigger Value");
  TextSection::Add(WaitForSettling, L"WaitForSettling", L"Wait for Settling");
  TextSection::Add(Tolerance, L"Tolerance", L"Tolerance");
  TextSection::Add(SettlingNS, L"SettlingNS", L"Settling NS");
  TextSection::Add(MeasNS, L"MeasNS", L"Meas NS");
  TextSection::Add(UseDcCanceler, L"UseDcCanceler", L"Use Dc Canceller");
  TextSection::Add(UseFIR, L"UseFIR", L"Use FIR");
  // This question comes before a deletion, while the next text reports one that failed. The report
  // has no placeholder, so it cannot say which data remained.
  TextSection::Add(DeleteOldDataQuestion, L"DeleteOldDataQuestion", L"Delete old data?");
  TextSection::Add(DataCouldNotBeDeleted, L"DataCouldNotBeDeleted", L"Data could not be deleted");
  TextSection::Add(Highpass, L"Highpass", L"Highpass[Hz]");
  TextSection::Add(Lowpass, L"Lowpass", L"Lowpass[Hz]");
  TextSection::Add(Integrations, L"Integrations", L"Integrations");
  TextSection::Add(Envelope, L"Envelope", L"Envelope");
}

TextsUltrasound g_TextsUltrasound;

void TextsUltrasound::BindTexts() {
  // Like the AutoScaleBtn text, this caption contains \n and needs room for two lines.
  TextSection::Add(UltrasoundSettings, L"UltrasoundSettings", L"Ultrasound\nSettings");
  TextSection::Add(ScaleMin, L"ScaleMin", L"Scale - minimum");
  TextSection::Add(ScaleMax, L"ScaleMax", L"Scale - maximum");
  TextSection::Add(Level, L"Level", L"Level");
  TextSection::Add(ShockFactor, L"ShockFactor", L"Shock Factor");
  // The delay of about 1 second is plain text and not a placeholder. If the real delay of the
  // signal changes, this sentence has to be edited by hand.
  TextSection::Add(Warning, L"Warning", L"Warning! Signal in headphones is about 1 second delayed.");
  TextSection::Add(AutoScaleBtn, L"AutoScaleBtn", L"Auto\nScale");
}

TextsCamera g_TextsCamera;

// Starting and stopping have separate error texts for the preview and for the record, so the
// message alone tells which of the four operations failed. No text here has a placeholder, and a
// caller that wants to show an error code has to add it itself.
void TextsCamera::BindTexts() {
  TextSection::Add(Capture, L"Capture", L"Capture");
  TextSection::Add(CameraNotConnected, L"CameraNotConnected", L"Camera is not connected");
  TextSection::Add(ErrorWhileConnecting, L"ErrorWhileConnecting", L"Error while connecting camera device");
  TextSection::Add(ErrorWhileInitializing, L"ErrorWhileInitializing", L"Error while initializing camera device");
  TextSection::Add(ErrorWhileProcessing, L"ErrorWhileProcessing", L"Error while processing");
  TextSection::Add(ErrorWhileStartingPreview, L"ErrorWhileStartingPreview", L"Error while starting preview");
  TextSection::Add(ErrorWhileStoppingPreview, L"ErrorWhileStoppingPreview", L"Error while stopping preview");
  TextSection::Add(ErrorWhileStartingRecord, L"ErrorWhileStartingRecord", L"Error while starting record");
  TextSection::Add(ErrorWhileStoppingRecord, L"ErrorWhileStoppingRecord", L"Error while stopping record");
  TextSection::Add(ErrorWhileTakingPhoto, L"ErrorWhileTakingPhoto", L"Error while taking photo");
}

TextsIRCamera g_TextsIRCamera;

void TextsIRCamera::BindTexts() {
  TextSection::Add(Min, L"Min", L"Min");
  TextSection::Add(Max, L"Max", L"Max");
  TextSection::Add(Cursor, L"Cursor", L"Cursor");
  TextSection::Add(Emissivity, L"Emissivity", L"Emissivity");
  TextSection::Add(ColorSpectrum, L"ColorSpectrum", L"Color Spectrum");
  // The two lower-case texts, "colored" and "black and white", are the values for the
  // ColorSpectrum caption above.
  TextSection::Add(ColorSpectrumColored, L"ColorSpectrumColored", L"colored");
  TextSection::Add(ColorSpectrumBaW, L"ColorSpectrumBaW", L"black and white");
  TextSection::Add(Loading, L"Loading", L"Loading");
  TextSection::Add(Run, L"Run", L"Run");
  TextSection::Add(Pause, L"Pause", L"Pause");
  TextSection::Add(ExportRAW, L"ExportRAW", L"Export\nRAW");
  // Says that the camera is not connected, whereas IRCameraNotInstalled below says that it is not
  // installed. The caller has to tell the two cases apart before choosing.
  TextSection::Add(IRCameraNotConnected, L"IRCameraNotConnected", L"IR camera is not connected");
  TextSection::Add(ErrorWhileOpening, L"ErrorWhileOpening", L"Error while opening");
  TextSection::Add(ErrorWhileReadingData, L"ErrorWhileReadingData", L"Error while reading data");
  TextSection::Add(ErrorWhileReadingImage, L"ErrorWhileReadingImage", L"Error while reading image");
  TextSection::Add(IRCameraNotInstalled, L"IRCameraNotInstalled", L"IR camera is not installed");
  TextSection::Add(IRCameraCalibration, L"IRCameraCalibration", L"IR Camera Calibration");
  TextSection::Add(Calibrate, L"Calibrate", L"Calibrate");
  TextSection::Add(EnterTemperatureValue, L"EnterTemperatureValue", L"Enter temperature value at cursor position");
  TextSection::Add(CalibrationProcedure, L"CalibrationProcedure", L"Calibration procedure");
  // Describes the temperature calibration, which rests on two known temperatures. They have to
  // differ, because two captures at the same temperature would give just one reference point.
  TextSection::Add(CalibrationInfo,
                   L"CalibrationInfo",
                   L"Make captures of two objects with different temperatures and enter their temperatures into "
                   L"the device. For calibration you have to know the real temperature of these objects.");
  TextSection::Add(ResetCalibration, L"ResetCalibration", L"Reset Calibration");
  TextSection::Add(TemperatrureCalibration, L"TemperatrureCalibration", L"Temperature Calibration");
  TextSection::Add(IRCorrection, L"IRCorrection", L"IR Image Correction");
  // The quoted word has to match the text of Calibrate in every language, since the user looks for
  // that caption. The backslashes put the quotation marks into the text without ending the
  // literal.
  TextSection::Add(IRCorrectionInfo,
                   L"IRCorrectionInfo",
                   L"Set the IR camera to see uniform temperature scene. Then press \"Calibrate\".");
  // Mentions the function by the text of IRCorrection, "IR Image Correction", so rewording that
  // title means rewording this message too. The 5 minutes are fixed words and are not taken from a
  // setting.
  TextSection::Add(IRCorrectionWarmUpMessage,
                   L"IRCorrectionWarmUpMessage",
                   L"IR image distortion may be caused by insufficient warm-up of the IR camera. After connecting "
                   L"the IR camera, wait at least 5 minutes before running the IR Image Correction.");
  TextSection::Add(CalibrationDone, L"CalibrationDone", L"Calibration done");
  TextSection::Add(ResetCompleted, L"ResetCompleted", L"Reset completed");
}

TextsGalery g_TextsGalery;

// The four choices are two criteria, time and name, each in both directions. The text promises the
// order, so the code that sorts has to agree with it: byNameZA, for instance, has to put Z first.
void TextsGalery::BindTexts() {
  TextSection::Add(Sort, L"Sort", L"Sort");
  TextSection::Add(byTimeFromNewest, L"byTimeFromNewest", L"by time (from newest)");
  TextSection::Add(byTimeFromOldest, L"byTimeFromOldest", L"by time (from oldest)");
  TextSection::Add(byNameAZ, L"byNameAZ", L"by name (A-Z)");
  TextSection::Add(byNameZA, L"byNameZA", L"by name (Z-A)");
}

TextsZEP g_TextsZEP;

void TextsZEP::BindTexts() {
  TextSection::Add(ButtonView, L"ButtonView", L"View");
  TextSection::Add(ButtonFit, L"ButtonFit", L"Fit");
  TextSection::Add(ButtonSave, L"ButtonSave", L"Save");
  TextSection::Add(ButtonSave180,
                   L"ButtonSave180",
                   L"Save\n180\u00B0",
                   L"180\u00B0 means phase shift 180\u00B0 before save");
  // For 180, Blink and Hide, the On and Off captions name what a press will do, not the present
  // state. The code that picks one therefore has to offer Off while the function is on.
  TextSection::Add(Button180On, L"Button180On", L"180\u00B0\nOn", L"Button turns ON the functionality 180\u00B0");
  TextSection::Add(Button180Off, L"Button180Off", L"180\u00B0\nOff", L"Button turns OFF the functionality 180\u00B0");
  TextSection::Add(ButtonStartAnimation, L"ButtonStartAnimation", L"Start\nAnimation");
  TextSection::Add(ButtonStopAnimation, L"ButtonStopAnimation", L"Stop\nAnimation");
  TextSection::Add(ButtonEnterDirection, L"ButtonEnterDirection", L"Enter\nDirection");
  TextSection::Add(ButtonBlinkOn, L"ButtonBlinkOn", L"Blink\nOn", L"Button turns ON the functionality Blink");
  TextSection::Add(ButtonBlinkOff, L"ButtonBlinkOff", L"Blink\nOff", L"Button turns OFF the functionality Blink");
  TextSection::Add(ButtonHideOn, L"ButtonHideOn", L"Hide\nOn", L"Button turns ON the functionality Hide");
  TextSection::Add(ButtonHideOff, L"ButtonHideOff", L"Hide\nOff", L"Button turns OFF the functionality Hide");
  TextSection::Add(DirectionNumber, L"DirectionNumber", L"Direction number");
  TextSection::Add(Direction, L"Direction", L"Direction");
  TextSection::Add(Point, L"Point", L"Point");
  TextSection::Add(Zoom, L"Zoom", L"Zoom");
  TextSection::Add(Move, L"Move", L"Move");
  TextSection::Add(Rotate, L"Rotate", L"Rotate");
  TextSection::Add(ZEPSettings, L"ZEPSettings", L"ZEP\nSettings");
  TextSection::Add(Reference, L"Reference", L"Reference Direction");
  TextSection::Add(Freq, L"Freq", L"Frequency for Animation");
  TextSection::Add(VibrationScale, L"VibrationScale", L"Vibration Scale");
  TextSection::Add(PlaybackSpeed, L"PlaybackSpeed", L"Playback Speed");
  TextSection::Add(Scale, L"Scale", L"Scale");
  TextSection::Add(Speed, L"Speed", L"Speed");
  // Announces the deletion in the future tense, so it fits only before the measurements are
  // removed.
  TextSection::Add(ParamChanged, L"ParamChanged", L"Parameters was changed. All measurements will be deleted.");
  TextSection::Add(RefDirNtf, L"RefDirNtf", L"Reference direction selected.\nMeasurement is not possible.");
  // %d takes the direction number: 12 gives "The model has no direction 12." on the first line.
  // The \n starts a second line with the consequence for the user.
  TextSection::Add(NoSuchDirection,
                   L"NoSuchDirection",
                   L"The model has no direction %d.\nNothing is measured or stored for it.",
                   L"%d will be replaced by direction number");
  // Here %s is the file name of the model, whereas in ProjectExists below it is the name of a
  // project. Both take one string, so the compiler will not notice if the wrong name is passed.
  TextSection::Add(ModelNotImported,
                   L"ModelNotImported",
                   L"%s was not imported: its name cannot be a project's name. It stays on the disc.",
                   L"%s will be replaced by the model's file name");
  // Hiding concerns the measured directions and blinking the unmeasured ones, so these two
  // messages describe opposite sets.
  TextSection::Add(DirsHidden, L"DirsHidden", L"Measured directions are hidden.");
  TextSection::Add(DirsBlinking, L"DirsBlinking", L"Unmeasured directions are blinking.");
  TextSection::Add(PhaseShift180, L"PhaseShift180", L"Phase shift 180\u00B0");
  TextSection::Add(ProjectExists, L"ProjectExists", L"Project %s exists.", L"%s will be replaced with name of project");
  TextSection::Add(RewriteGeometryQuestion, L"RewriteGeometryQuestion", L"Rewrite the geometry?");
}

TextsWavAnimation g_TextsWavAnimation;

void TextsWavAnimation::BindTexts() {
  TextSection::Add(Control, L"Control", L"Control");
  TextSection::Add(View, L"View", L"View");
  TextSection::Add(Model, L"Model", L"Model");
  // Needs one integer: direction 2 gives "Channel for direction 2".
  TextSection::Add(ChannelForDirection,
                   L"ChannelForDirection",
                   L"Channel for direction %d",
                   L"%d will be replaced by direction number");
  TextSection::Add(ErrLoadingModel, L"ErrLoadingModel", L"Error while loading model");
}

TextsCalculator g_TextsCalculator;

// The capitals in CALCULATOR and VIBRATION CALCULATOR are part of the texts themselves, so they
// show as capitals without any conversion by the displaying code.
void TextsCalculator::BindTexts() {
  TextSection::Add(CALCULATOR, L"CALCULATOR", L"CALCULATOR");
  TextSection::Add(StandardCalculator, L"StandardCalculator", L"Standard Calculator");
  TextSection::Add(ScientificCalculator, L"ScientificCalculator", L"Scientific Calculator");
  TextSection::Add(UnitsConverter, L"UnitsConverter", L"Units Converter");
  TextSection::Add(From, L"From", L"From");
  TextSection::Add(To, L"To", L"To");
  TextSection::Add(VIBRATIONCALCULATOR, L"VIBRATIONCALCULATOR", L"VIBRATION CALCULATOR");
  TextSection::Add(VibrationUnitsConverter, L"VibrationUnitsConverter", L"Vibration Units Converter");
  // A title only. The captions for this calculator's fields are bound in TextsBearingsCalculator,
  // and the belt and gearbox titles below have sections of their own in the same way.
  TextSection::Add(BearingsCalculator, L"BearingsCalculator", L"Bearings Calculator");
  TextSection::Add(BeltFrequencyCalculator, L"BeltFrequencyCalculator", L"Belt Frequency Calculator");
  TextSection::Add(GearboxCalculator, L"GearboxCalculator", L"Gearbox Calculator");
}

TextsBearingsCalculator g_TextsBearingsCalculator;

// From NmbBalls on, the fourth argument gives the symbol of the quantity, such as Nb for the
// number of balls, instead of an explanation.
void TextsBearingsCalculator::BindTexts() {
  TextSection::Add(Designation, L"Designation", L"Designation (if is available)");
  TextSection::Add(NmbBalls, L"NmbBalls", L"Number of balls", L"Nb");
  TextSection::Add(BallDiam, L"BallDiam", L"Ball diameter", L"Bd");
  TextSection::Add(PitchDiam, L"PitchDiam", L"Pitch diameter", L"Pd");
  // The note is the Greek letter phi, written as an escape so that it does not depend on the
  // encoding of the source file.
  TextSection::Add(ContactAngle, L"ContactAngle", L"Contact angle", L"\u03C6");
}

TextsBeltFreqCalculator g_TextsBeltFreqCalculator;

// The driving and driven entries differ by a few letters and come in pairs for speed and diameter.
// A mix-up would compile and swap the labels of input and output, so check both halves of a pair
// after an edit.
void TextsBeltFreqCalculator::BindTexts() {
  TextSection::Add(DrivingSheaveSpeed, L"DrivingSheaveSpeed", L"Driving sheave speed");
  TextSection::Add(DrivenSheaveSpeed, L"DrivenSheaveSpeed", L"Driven sheave speed");
  TextSection::Add(DrivingSheaveDiameter, L"DrivingSheaveDiameter", L"Driving sheave diameter");
  TextSection::Add(DrivenSheaveDiameter, L"DrivenSheaveDiameter", L"Driven sheave diameter");
  TextSection::Add(BeltLength, L"BeltLength", L"Belt length");
  TextSection::Add(SheaveCentersDistance, L"SheaveCentersDistance", L"Sheave centers distance");
  TextSection::Add(BeltFreq, L"BeltFreq", L"Belt frequency");
}

TextsGearboxCalculator g_TextsGearboxCalculator;

// None of these captions contains a unit, so the displaying code has to add one where the user
// needs it.
void TextsGearboxCalculator::BindTexts() {
  TextSection::Add(NmbOfTeeth, L"NmbOfTeeth", L"Number of teeth");
  TextSection::Add(GearmeshFreq, L"GearmeshFreq", L"Gearmesh frequency");
  TextSection::Add(OutputSpeed, L"OutputSpeed", L"Output speed");
  TextSection::Add(Stage, L"Stage", L"Stage");
}
