/*
 * Supplies the English wording of the measurement, trigger, graph, speed detection and run-up
 * texts, and ties each wording to the string member that display code reads. Every section is one
 * global object, and its BindTexts hands TextSection::Add a member, a lookup key, the English text
 * and sometimes a note for the translator. Constructing the globals only names the sections; the
 * strings get their content when BindTexts runs, so that call has to come before a text is shown.
 * The sections share no members and do not call one another, so nothing here makes one wait for
 * another.
 */
#include "settings/texts/TextsMeasurement.h"

#include <cstddef>

// Not const, because BindTexts writes into its members at run time. Until then they are
// default-constructed CStrings, which are empty, so a caption read too early comes out blank.
TextsMeasDlg g_TextsMeasDlg;

// A new text needs both a CString in the class and a line here; a member without a line is not
// filled by this function. The key is a separate literal that the compiler does not compare with
// the member name, so pairing Fmin with the key Fmax would still build. Qualifying the calls with
// TextSection:: means that a member named Add in this class could not hide the base function.
void TextsMeasDlg::BindTexts() {
  TextSection::Add(EditMeasurement, L"EditMeasurement", L"Edit Measurement");
  TextSection::Add(DataType, L"DataType", L"Type");
  TextSection::Add(Duration, L"Duration", L"Duration");
  TextSection::Add(Interval, L"Interval", L"Interval");
  // The two interval names have their own lower-case entries, while Bands per Octave and Bands per
  // Decade are complete phrases further down. Nothing is glued together from parts, so a language
  // that inflects its nouns can word each phrase freely.
  TextSection::Add(octave, L"octave", L"octave");
  TextSection::Add(decade, L"decade", L"decade");
  TextSection::Add(BandsPerInterval, L"BandsPerInterval", L"Bands per Interval");
  TextSection::Add(BandsPerOctave, L"BandsPerOctave", L"Bands per Octave");
  TextSection::Add(BandsPerDecade, L"BandsPerDecade", L"Bands per Decade");
  TextSection::Add(DataSubtype, L"DataSubtype", L"Subtype");
  // The names starting with DataType go with the Type label, and several read quite differently on
  // screen: DataTypeWideband is overall, DataTypeOrda is orders, DataTypeAps is amp+phase and
  // DataTypeFresp is frf. Search for the wording in this list first when tracing a caption back to
  // its member.
  TextSection::Add(DataTypeWideband, L"DataTypeWideband", L"overall");
  TextSection::Add(DataTypeDemodWideband, L"DataTypeDemodWideband", L"g-demod overall");
  TextSection::Add(DataTypeTime, L"DataTypeTime", L"time");
  TextSection::Add(DataTypeDemodTime, L"DataTypeDemodTime", L"g-demod time");
  TextSection::Add(DataTypeOrbit, L"DataTypeOrbit", L"orbit");
  TextSection::Add(DataTypeSmax, L"DataTypeSmax", L"Smax");
  TextSection::Add(DataTypeComplexSmax, L"DataTypeComplexSmax", L"complex Smax");
  TextSection::Add(DataTypeSpec, L"DataTypeSpec", L"spectrum");
  TextSection::Add(DataTypeCepstrum, L"DataTypeCepstrum", L"cepstrum");
  TextSection::Add(DataTypeDemodSpec, L"DataTypeDemodSpec", L"g-demod spectrum");
  TextSection::Add(DataTypeSpeed, L"DataTypeSpeed", L"speed");
  TextSection::Add(DataTypeKlox, L"DataTypeKlox", L"KLOX");
  TextSection::Add(DataTypeOrda, L"DataTypeOrda", L"orders");
  TextSection::Add(DataTypeOrderSpectrum, L"DataTypeOrderSpectrum", L"order spectrum");
  TextSection::Add(DataTypeFilteredOrbit, L"DataTypeFilteredOrbit", L"filtered orbit");
  TextSection::Add(DataTypeAps, L"DataTypeAps", L"amp+phase");
  TextSection::Add(DataTypeFresp, L"DataTypeFresp", L"frf");
  TextSection::Add(DataTypeDc, L"DataTypeDc", L"dc");
  TextSection::Add(DataTypeCenterLine, L"DataTypeCenterLine", L"center line");
  TextSection::Add(DataTypeBinaryInput, L"DataTypeBinaryInput", L"binary input");
  TextSection::Add(DataTypeOctaveSpectrum, L"DataTypeOctaveSpectrum", L"octave spectrum");
  TextSection::Add(DataTypeSoundLevel, L"DataTypeSoundLevel", L"sound level");
  TextSection::Add(DataTypeEqSoundLevel, L"DataTypeEqSoundLevel", L"equivalent sound level");
  TextSection::Add(DataTypeKovan, L"DataTypeKovan", L"kovan");
  TextSection::Add(DataTypeMcsa, L"DataTypeMcsa", L"mcsa");
  TextSection::Add(DataTypePhaseShift, L"DataTypePhaseShift", L"phase shift");
  TextSection::Add(DataTypeRecord, L"DataTypeRecord", L"record");
  TextSection::Add(DataTypeUltrasound, L"DataTypeUltrasound", L"ultrasound");
  TextSection::Add(DataTypeIRCamera, L"DataTypeIRCamera", L"IR camera");
  TextSection::Add(DataTypeImage, L"DataTypeImage", L"image");
  TextSection::Add(DataTypeDensity, L"DataTypeDensity", L"density");
  // The third argument is the wording and the fourth only explains it, so the examples in the note
  // do not belong in the translated caption.
  TextSection::Add(DataTypeMinMax, L"DataTypeMinMax", L"min/max", L"min/max spectrum, min/max orders etc.");
  TextSection::Add(ManualEntry, L"ManualEntry", L"Manual Entry");
  TextSection::Add(FullSpectrum, L"FullSpectrum", L"Full Spectrum");
  TextSection::Add(Detect, L"Detect", L"Detect Type");
  TextSection::Add(DetectRMS, L"DetectRMS", L"RMS");
  TextSection::Add(Detect0P, L"Detect0P", L"0-P");
  TextSection::Add(DetectPP, L"DetectPP", L"P-P");
  // In vibration practice a scaled peak is computed from the RMS value and a true peak is read
  // from the waveform. For an RMS of 10 the scaled 0-P is about 14.1 and the scaled P-P about
  // 28.3. Scaled and True must therefore survive translation, since a plain 0-P and P-P exist
  // beside them.
  TextSection::Add(DetectScaled0P, L"DetectScaled0P", L"Scaled 0-P");
  TextSection::Add(DetectScaledPP, L"DetectScaledPP", L"Scaled P-P");
  TextSection::Add(DetectTrue0P, L"DetectTrue0P", L"True 0-P");
  TextSection::Add(DetectTruePP, L"DetectTruePP", L"True P-P");
  TextSection::Add(DetectCrest, L"DetectCrest", L"Crest");
  TextSection::Add(DetectKurtosis, L"DetectKurtosis", L"Kurtosis");
  TextSection::Add(DetectAvg, L"DetectAvg", L"AVG");
  TextSection::Add(Channel, L"Channel", L"Channel");
  // The members count channels 1 and 2 but the user sees A and B, so 1 pairs with A and 2 with B.
  // The DC entries follow the same pairing; swapping one text would point the user to the wrong
  // input.
  TextSection::Add(Channel1, L"Channel1", L"A channel number");
  TextSection::Add(Channel2, L"Channel2", L"B channel number");
  TextSection::Add(DcChannel1, L"DcChannel1", L"DC A channel number");
  TextSection::Add(DcChannel2, L"DcChannel2", L"DC B channel number");
  TextSection::Add(AllChannels, L"AllChannels", L"All Channels");
  // Yes and no are bound as answers to All Channels, not as a general pair, so changing them here
  // affects just this setting's wording.
  TextSection::Add(AllChannelsYes, L"AllChannelsYes", L"yes");
  TextSection::Add(AllChannelsNo, L"AllChannelsNo", L"no");
  TextSection::Add(ZoomSpec, L"ZoomSpec", L"Zoom Spectrum");
  // The %s is a slot for the unit: with Hz put in, the caption becomes Center Freq[Hz]. A
  // translation has to keep one %s, or the unit has no place to go.
  TextSection::Add(CenterFreq, L"CenterFreq", L"Center Freq[%s]", L"%s will be replaced with frequency unit");
  TextSection::Add(Fmin, L"Fmin", L"Band fmin[%s]", L"%s will be replace with frequency unit");
  // Takes the place of a number when there is no lower limit to show. It has its own key although
  // the frequency weighting also has a none, so the two can differ in languages where the word
  // must agree with its noun.
  TextSection::Add(FminNone, L"FminNone", L"none");
  TextSection::Add(Fmax, L"Fmax", L"Band fmax[%s]", L"%s will be replace with frequency unit");
  // This text has a unit slot like the captions around it, though no note says so; the same rule
  // of keeping the %s applies.
  TextSection::Add(SamplingFreq, L"SamplingFreq", L"Sampling Freq[%s]");
  TextSection::Add(byfmax, L"byfmax", L"by fmax");
  TextSection::Add(oversampling, L"oversampling", L"oversampling");
  TextSection::Add(Range, L"Range", L"Range[%s]", L"%s will be replace with frequency unit");
  TextSection::Add(DemodFmin, L"DemodFmin", L"DEMOD fmin[%s]", L"%s will be replace with frequency unit");
  TextSection::Add(DemodFmax, L"DemodFmax", L"DEMOD fmax[%s]", L"%s will be replace with frequency unit");
  TextSection::Add(TriggerControled, L"TriggerControled", L"Trigger Control");
  TextSection::Add(Triggers, L"Triggers", L"Number of Triggers");
  TextSection::Add(Samples, L"Samples", L"Samples");
  TextSection::Add(Avg, L"Avg", L"Avg");
  TextSection::Add(Unit, L"Unit", L"Unit");
  TextSection::Add(Lines, L"Lines", L"Lines");
  TextSection::Add(Overlap, L"Overlap", L"Overlap");
  TextSection::Add(KloxFs, L"KloxFs", L"KLOX FS[%s]", L"%s will be replace with frequency unit");
  TextSection::Add(Order, L"Order", L"Order");
  // The compiler joins the two adjacent literals into one, so this is still a call with four
  // arguments. The space after Then at the end of the first piece is what keeps the joined words
  // apart.
  TextSection::Add(nearestpossible,
                   L"nearestpossible",
                   L"nearest possible",
                   L"Sometimes the user enters an order value which is not availiable for current settings. Then "
                   L"this note appears with the nearest possible value of order parameter");
  // Singular and plural are separate texts, because adding an s to Order would only work in
  // English.
  TextSection::Add(Orders, L"Orders", L"Orders");
  TextSection::Add(FrespInput, L"FrespInput", L"Input");
  TextSection::Add(FrespOutput, L"FrespOutput", L"Output");
  TextSection::Add(FrespResultType, L"FrespResultType", L"Result Type");
  TextSection::Add(FrespResultTypeH1, L"FrespResultTypeH1", L"H1");
  TextSection::Add(FrespResultTypeH2, L"FrespResultTypeH2", L"H2");
  TextSection::Add(FrespResultTypeH3, L"FrespResultTypeH3", L"H3");
  // The screen shows just the abbreviation; the note carries the full name so that a translator
  // can judge whether to keep it.
  TextSection::Add(FrespResultTypePAS, L"FrespResultTypePAS", L"PAS", L"Phase Assigned Spectrum");
  TextSection::Add(AvgType, L"AvgType", L"Averaging");
  TextSection::Add(AvgTypeLinear, L"AvgTypeLinear", L"linear");
  TextSection::Add(AvgTypePeakHold, L"AvgTypePeakHold", L"peak hold");
  TextSection::Add(AvgTypeTimeSynchro, L"AvgTypeTimeSynchro", L"time synchro");
  TextSection::Add(AvgTypeExponential, L"AvgTypeExponential", L"exponential");
  TextSection::Add(AvgTypeMaximum, L"AvgTypeMaximum", L"maximum");
  TextSection::Add(AvgTypeMinimum, L"AvgTypeMinimum", L"minimum");
  TextSection::Add(AvgTypeMedian, L"AvgTypeMedian", L"median");
  TextSection::Add(Win, L"Win", L"Window");
  TextSection::Add(WinRectangular, L"WinRectangular", L"rectangular");
  TextSection::Add(WinHanning, L"WinHanning", L"hanning");
  TextSection::Add(WinTransient, L"WinTransient", L"transient");
  // Reads the same as AvgTypeExponential but names a window, not an averaging method. The separate
  // keys let a translation use different words or endings for the two.
  TextSection::Add(WinExponential, L"WinExponential", L"exponential");
  TextSection::Add(WinFlatTop, L"WinFlatTop", L"flat top");
  TextSection::Add(WinShift, L"WinShift", L"Shift");
  TextSection::Add(WinLength, L"WinLength", L"Length");
  TextSection::Add(Resolution, L"Resolution", L"Resolution");
  // Same English text as the entry before it, under its own key. Code that shows octave settings
  // should read this member, since a translation may word the two differently.
  TextSection::Add(OctResolution, L"OctResolution", L"Resolution");
  TextSection::Add(OctFreqRange, L"OctFreqRange", L"Frequency Range");
  TextSection::Add(OctFreqRangeHigh, L"OctFreqRangeHigh", L"high");
  TextSection::Add(OctFreqRangeLow, L"OctFreqRangeLow", L"low");
  TextSection::Add(OctFrequencyWeighting, L"OctFrequencyWeighting", L"Frequency Weighting");
  TextSection::Add(OctFrequencyWeightingNone, L"OctFrequencyWeightingNone", L"none");
  // The bracket holds the fixed unit s, with no percent sign, so unlike the frequency captions
  // this text is complete as it stands.
  TextSection::Add(EqLevelTime, L"EqLevelTime", L"Time[s]");
  TextSection::Add(Frequency, L"Frequency", L"Frequency");
  TextSection::Add(OK, L"OK", L"OK");
  TextSection::Add(USER, L"USER", L"user");
  // Key and text differ in letter case here: the key is UNDEF and the user sees undef. The run-up
  // section has a separate undef of its own for a length, so changing this one leaves that one
  // alone.
  TextSection::Add(UNDEF, L"UNDEF", L"undef");
}

TextsSubtypes g_TextsSubtypes;

// The keys are built from a prefix and a suffix joined by an underscore, and the text puts a space
// there: ISO_RMS gives ISO RMS. The texts are in capitals, unlike the lower-case choices of the
// measurement section.
void TextsSubtypes::BindTexts() {
  TextSection::Add(SelectRequiredMeasurement, L"SelectRequiredMeasurement", L"Select required measurement");
  TextSection::Add(GENERAL, L"GENERAL", L"GENERAL");
  TextSection::Add(SPEED, L"SPEED", L"SPEED");
  TextSection::Add(ISO_RMS, L"ISO_RMS", L"ISO RMS");
  TextSection::Add(BEARING_RMS, L"BEARING_RMS", L"BEARING RMS");
  TextSection::Add(LBEARING_RMS, L"LBEARING_RMS", L"LBEARING RMS");
  TextSection::Add(OVERALL_RMS, L"OVERALL_RMS", L"OVERALL RMS");
  // A C++ name cannot contain a hyphen, so the member and key say 0P while the text says 0-P. The
  // same holds for the three entries that follow.
  TextSection::Add(ISO_0P, L"ISO_0P", L"ISO 0-P");
  TextSection::Add(BEARING_0P, L"BEARING_0P", L"BEARING 0-P");
  TextSection::Add(LBEARING_0P, L"LBEARING_0P", L"LBEARING 0-P");
  TextSection::Add(OVERALL_0P, L"OVERALL_0P", L"OVERALL 0-P");
  TextSection::Add(ISO_TIME, L"ISO_TIME", L"ISO TIME");
  TextSection::Add(BEARING_TIME, L"BEARING_TIME", L"BEARING TIME");
  TextSection::Add(LBEARING_TIME, L"LBEARING_TIME", L"LBEARING TIME");
  TextSection::Add(OVERALL_TIME, L"OVERALL_TIME", L"OVERALL TIME");
  // The suffix SPEC is written out as SPECTRUM in the text. Spectra come in two variants, ISO and
  // OVERALL, while RMS, 0-P and TIME have four each.
  TextSection::Add(ISO_SPEC, L"ISO_SPEC", L"ISO SPECTRUM");
  TextSection::Add(OVERALL_SPEC, L"OVERALL_SPEC", L"OVERALL SPECTRUM");
}

TextsTrigDlg g_TextsTrigDlg;

// Run-up triggering is bound here together with ordinary triggering, although the run-up globals
// have a section of their own. A label is followed by its choices, and a choice starts with a
// prefix close to that of its label.
void TextsTrigDlg::BindTexts() {
  TextSection::Add(TriggerMode, L"TriggerMode", L"Trigger Mode");
  TextSection::Add(AnalyzerTriggerMode, L"AnalyzerTriggerMode", L"Analyzer Trigger Mode");
  TextSection::Add(TrigmodeSingle, L"TrigmodeSingle", L"single");
  TextSection::Add(TrigmodeRetrig, L"TrigmodeRetrig", L"retrig");
  // The caption is Trigger Source, while Trigger Mode is a different setting with the choices
  // single and retrig. Go by the text when deciding which of the two a control should show.
  TextSection::Add(Trigger, L"Trigger", L"Trigger Source");
  TextSection::Add(TriggerFreerun, L"TriggerFreerun", L"freerun");
  TextSection::Add(TriggerExternal, L"TriggerExternal", L"external");
  TextSection::Add(TriggerTacho, L"TriggerTacho", L"tacho");
  TextSection::Add(TriggerAmplitude, L"TriggerAmplitude", L"amplitude");
  TextSection::Add(TriggerManual, L"TriggerManual", L"manual");
  TextSection::Add(TriggerManualSequential, L"TriggerManualSequential", L"manual sequential");
  // The percent sign here is the unit itself, followed directly by the closing bracket, and not a
  // %s slot. No text has to be inserted before display.
  TextSection::Add(Pretrig, L"Pretrig", L"Pretrig[%]");
  TextSection::Add(RunupTriggerMode, L"RunupTriggerMode", L"Runup Trigger Mode");
  TextSection::Add(RunupModeAsap, L"RunupModeAsap", L"asap");
  TextSection::Add(RunupModeSpeed, L"RunupModeSpeed", L"speed");
  TextSection::Add(RunupModeTime, L"RunupModeTime", L"time");
  TextSection::Add(RunupModeTimeOrSpeed, L"RunupModeTimeOrSpeed", L"time or speed");
  TextSection::Add(RunupModeManual, L"RunupModeManual", L"manual");
  // Differs from RunupModeAsap by one word only, so a translation must keep the word for all or
  // the two modes become indistinguishable in a list.
  TextSection::Add(RunupModeAsapAll, L"RunupModeAsapAll", L"asap all");
  // The speed unit is a slot while the time unit in the next entry is fixed: with RPM inserted
  // this reads Speed Change[RPM], whereas the other is always in seconds.
  TextSection::Add(RunupSpeed, L"RunupSpeed", L"Speed Change[%s]");
  TextSection::Add(RunupTime, L"RunupTime", L"Time Change[s]");
  TextSection::Add(RunupMinimumSpeed, L"RunupMinimumSpeed", L"Runup Minimum Speed");
  TextSection::Add(RunupMaximumSpeed, L"RunupMaximumSpeed", L"Runup Maximum Speed");
  TextSection::Add(TresholdLevel, L"TresholdLevel", L"Ampl Trig Level");
  TextSection::Add(TresholdChannel, L"TresholdChannel", L"Ampl Trig Channel");
  TextSection::Add(UseAmplTacho, L"UseAmplTacho", L"Use Ampl Tacho");
  TextSection::Add(AmplTachoHysteresis, L"AmplTachoHysteresis", L"Ampl Tacho Hysteresis");
  // The note explains the term by its effect: one spectrum is taken away from another. If a line
  // has amplitude 5 in the first and 3 in the second, 2 remains.
  TextSection::Add(NegativeAveraging,
                   L"NegativeAveraging",
                   L"Negative Averaging",
                   L"Negative Averaging, i.e. substracting one spectrum from another");
}

TextsSynchTable g_TextsSynchTable;

// These four texts are very short and their notes ask that they stay so. The notes carry the
// meaning that the captions leave out, so keep both in step when an entry changes.
void TextsSynchTable::BindTexts() {
  TextSection::Add(SubSynch,
                   L"SubSynch",
                   L"SubSynch",
                   L"sum energy bellow speed frequency (text should be as short as possible)");
  TextSection::Add(Synch, L"Synch", L"Synch", L"sum energy on speed frequencies (text should be as short as possible)");
  // Defined as a remainder and not as a sum of its own: by the formula in the note, a total of 10
  // with 6 in synch and 1 in subsynch leaves 3.
  TextSection::Add(NonSynch,
                   L"NonSynch",
                   L"NonSynch",
                   L"total - synch - subsynch (text should be as short as possible)");
  // The remainder formula above does not subtract this value, so by the notes energy on power
  // frequencies is not taken out of NonSynch.
  TextSection::Add(Elect, L"Elect", L"Elect", L"sum energy on power frequencies (text should be as short as possible)");
}

TextsSpeedDetection g_TextsSpeedDetection;

// The titles, prompts and messages come in versions for speed, for line frequency and in some
// cases for both. The combined ones are whole sentences with their own keys, so callers pick one
// instead of joining two translated halves.
void TextsSpeedDetection::BindTexts() {
  TextSection::Add(SpeedDetection, L"SpeedDetection", L"Speed Detection");
  TextSection::Add(LineFreqDetection, L"LineFreqDetection", L"Line Frequency Detection");
  TextSection::Add(LineFreqAndSpeedDetection, L"LineFreqAndSpeedDetection", L"Line Frequency and Speed Detection");
  TextSection::Add(EnterSpeed, L"EnterSpeed", L"Enter the speed");
  TextSection::Add(EnterLineFreq, L"EnterLineFreq", L"Enter the line frequency");
  // Tells the user that a typed value can be overruled: after entering 1500 with a tacho reporting
  // 1480, it is 1480 that counts. The wording has to agree with the code that chooses the speed.
  TextSection::Add(EnterSpeedWarning,
                   L"EnterSpeedWarning",
                   L"Warning! If tacho sensor is used then tacho speed has priority.");
  TextSection::Add(SpeedEntryRequired, L"SpeedEntryRequired", L"Speed entry required");
  TextSection::Add(LineFreqEntryRequired, L"LineFreqEntryRequired", L"Line frequency entry required");
  TextSection::Add(SpeedCouldNotBeDetected, L"SpeedCouldNotBeDetected", L"Speed could not be detected");
  // Nearly the same as the message before it, but detected and measured are two different
  // outcomes. A translation should keep them apart so that a user's report still tells which one
  // occurred.
  TextSection::Add(SpeedCouldNotBeMeasured, L"SpeedCouldNotBeMeasured", L"Speed could not be measured");
  TextSection::Add(LineFreqCouldNotBeDetected, L"LineFreqCouldNotBeDetected", L"Line frequency could not be detected");
  TextSection::Add(SpeedAndLineFreqCouldNotBeDetected,
                   L"SpeedAndLineFreqCouldNotBeDetected",
                   L"Speed and line frequency could not be detected");
  TextSection::Add(ImproperSensor, L"ImproperSensor", L"Improper sensor");
  TextSection::Add(VibrationNotFound, L"VibrationNotFound", L"Vibration sensor not found!");
}

TextsGraph g_TextsGraph;

void TextsGraph::BindTexts() {
  TextSection::Add(Zoom, L"Zoom", L"Zoom");
  TextSection::Add(Record, L"Record", L"Record");
  TextSection::Add(Control, L"Control", L"Control");
  // The \n is a real line break in the string, so the caption takes two lines. A translation
  // chooses its own break point, and a control that shows a single line is not suited to this
  // text.
  TextSection::Add(SpectralWindow, L"SpectralWindow", L"Spectral\nWindow");
  // The key Channel is also used by the measurement section. The section name given to the
  // constructor is what differs, so the two entries can be translated independently.
  TextSection::Add(Channel, L"Channel", L"Channel");
  TextSection::Add(Select, L"Select", L"Select");
  // The note asks for an abbreviation, because the full word Channel is already available in the
  // entry above for places with more room.
  TextSection::Add(SelectChannel, L"SelectChannel", L"Select Ch.", L"Ch. must be shortcut");
  TextSection::Add(Position, L"Position", L"Position");
  TextSection::Add(Trend, L"Trend", L"Trend");
  TextSection::Add(ZoomX, L"ZoomX", L"Zoom X");
  TextSection::Add(ZoomY, L"ZoomY", L"Zoom Y");
  TextSection::Add(ZoomZ, L"ZoomZ", L"Zoom Z");
  TextSection::Add(MoveX, L"MoveX", L"Move X");
  TextSection::Add(MoveY, L"MoveY", L"Move Y");
  TextSection::Add(MoveZ, L"MoveZ", L"Move Z");
  TextSection::Add(Shift1, L"Shift1", L"Shift1");
  TextSection::Add(Length1, L"Length1", L"Length1");
  TextSection::Add(Shift2, L"Shift2", L"Shift2");
  TextSection::Add(Length2, L"Length2", L"Length2");
  // The digits are part of the text. This is an entry of its own, not something assembled from
  // Shift1 and Shift2, and the same goes for Length12.
  TextSection::Add(Shift12, L"Shift12", L"Shift12");
  TextSection::Add(Length12, L"Length12", L"Length12");
  TextSection::Add(Cursor, L"Cursor", L"Cursor");
  TextSection::Add(DeltaX, L"DeltaX", L"Delta X");
  TextSection::Add(Length, L"Length", L"Length");
  TextSection::Add(Of, L"Of", L"of");
}

TextsGraphPropertiesDlg g_TextsGraphPropertiesDlg;

// Settings are laid out as a label followed by its choices, with the label starting in a capital
// and the choices mostly in lower case. Many choices share a word, such as time or amplitude, yet
// each has its own key because it belongs to a different setting.
void TextsGraphPropertiesDlg::BindTexts() {
  TextSection::Add(StatisticsTable, L"StatisticsTable", L"Statistics Table");
  TextSection::Add(CursorPosition, L"CursorPosition", L"Cursor Position");
  TextSection::Add(CursorType, L"CursorType", L"Cursor");
  TextSection::Add(CursorTypeSingle, L"CursorTypeSingle", L"single");
  TextSection::Add(CursorTypeHarm, L"CursorTypeHarm", L"harmonic");
  TextSection::Add(CursorTypeSideband, L"CursorTypeSideband", L"sideband");
  TextSection::Add(CursorTypeDelta, L"CursorTypeDelta", L"delta");
  TextSection::Add(CursorTypePeriodic, L"CursorTypePeriodic", L"periodic");
  TextSection::Add(PrimaryCursor, L"PrimaryCursor", L"Primary Cursor");
  TextSection::Add(PrimaryCursorAmpl, L"PrimaryCursorAmpl", L"amplitude");
  TextSection::Add(PrimaryCursorPhase, L"PrimaryCursorPhase", L"phase");
  TextSection::Add(PrimaryCursorCoh, L"PrimaryCursorCoh", L"coherence");
  TextSection::Add(PrimaryCursorReal, L"PrimaryCursorReal", L"real");
  TextSection::Add(PrimaryCursorImag, L"PrimaryCursorImag", L"imag");
  TextSection::Add(PrimaryCursorA, L"PrimaryCursorA", L"A");
  TextSection::Add(PrimaryCursorB, L"PrimaryCursorB", L"B");
  TextSection::Add(PrimaryCursorX, L"PrimaryCursorX", L"X");
  TextSection::Add(PrimaryCursorY, L"PrimaryCursorY", L"Y");
  TextSection::Add(AxeZ, L"AxeZ", L"Axe Z");
  TextSection::Add(AxeZTime, L"AxeZTime", L"time");
  TextSection::Add(AxeZSpeed, L"AxeZSpeed", L"speed");
  TextSection::Add(AxeZRegular, L"AxeZRegular", L"regular");
  TextSection::Add(OrderZ, L"OrderZ", L"Order Z");
  TextSection::Add(OrderZFirstInFront, L"OrderZFirstInFront", L"first in front");
  TextSection::Add(OrderZLastInFront, L"OrderZLastInFront", L"last in front");
  TextSection::Add(View, L"View", L"View");
  TextSection::Add(TimeViewLinear, L"TimeViewLinear", L"linear");
  TextSection::Add(TimeViewCircular, L"TimeViewCircular", L"circular");
  TextSection::Add(SpecViewAmplitude, L"SpecViewAmplitude", L"amplitude");
  // The member says Waterfall but the user reads cascade, and the Flat view after it reads
  // spectrograph. Keep this in mind when matching a user's description to the code.
  TextSection::Add(SpecViewWaterfall, L"SpecViewWaterfall", L"cascade");
  TextSection::Add(SpecViewFlat, L"SpecViewFlat", L"spectrograph");
  TextSection::Add(SpecViewPhase, L"SpecViewPhase", L"phase");
  TextSection::Add(SpecViewTime, L"SpecViewTime", L"time");
  TextSection::Add(OrbitViewOrbit, L"OrbitViewOrbit", L"orbit");
  TextSection::Add(CenterLineViewCenterline, L"CenterLineViewCenterline", L"center line");
  TextSection::Add(OrbitViewAB, L"OrbitViewAB", L"AB");
  TextSection::Add(OrbitViewXY, L"OrbitViewXY", L"XY");
  TextSection::Add(ApsViewSingle, L"ApsViewSingle", L"single");
  // These view names use an underscore inside the visible text, so it is meant to be shown and is
  // not just a trait of the key. The 3D view follows the same style with trend3D_t.
  TextSection::Add(ApsViewAps_t, L"ApsViewAps_t", L"aps_t");
  TextSection::Add(ApsViewAp_s, L"ApsViewAp_s", L"ap_s");
  TextSection::Add(ApsViewAd_s, L"ApsViewAd_s", L"ad_s");
  TextSection::Add(ApsViewPolar, L"ApsViewPolar", L"polar");
  TextSection::Add(ApsView3D, L"ApsView3D", L"trend3D_t");
  TextSection::Add(PhaseShiftViewLinear, L"PhaseShiftViewLinear", L"linear");
  TextSection::Add(PhaseShiftViewPolar, L"PhaseShiftViewPolar", L"polar");
  TextSection::Add(GraphLines, L"GraphLines", L"Graph Lines");
  TextSection::Add(GraphLinesContinuous, L"GraphLinesContinuous", L"continuous");
  TextSection::Add(GraphLinesDiscrete, L"GraphLinesDiscrete", L"discrete");
  TextSection::Add(GraphLinesBoth, L"GraphLinesBoth", L"both");
  TextSection::Add(OrdaTable, L"OrdaTable", L"Orders Table");
  TextSection::Add(RangeDb, L"RangeDb", L"Range [dB]");
  TextSection::Add(FrespViewAmplPhase, L"FrespViewAmplPhase", L"ampl,phase");
  TextSection::Add(FrespViewRealImag, L"FrespViewRealImag", L"real,imag");
  TextSection::Add(FrespViewNyquist, L"FrespViewNyquist", L"nyquist");
  TextSection::Add(FrespViewAmpl, L"FrespViewAmpl", L"amplitude");
  TextSection::Add(FrespViewPhase, L"FrespViewPhase", L"phase");
  TextSection::Add(FrespViewCoh, L"FrespViewCoh", L"coherence");
  TextSection::Add(FrespViewTime, L"FrespViewTime", L"time");
  // One letter separates this text from the amplitude entry above, so the plural ending carries
  // the whole difference between the two views.
  TextSection::Add(FrespViewAmplitudes, L"FrespViewAmplitudes", L"amplitudes");
  // Forms a phrase with one of the next two entries, giving Display value or Display trend. As the
  // note says, it is a verb; translating it as a noun would break both phrases.
  TextSection::Add(Display, L"Display", L"Display", L"verb, used in menu as Display value or Display trend");
  TextSection::Add(DisplayValue, L"DisplayValue", L"value");
  TextSection::Add(DisplayTrend, L"DisplayTrend", L"trend");
  TextSection::Add(AxeX, L"AxeX", L"Axe X");
  TextSection::Add(AxeY, L"AxeY", L"Axe Y");
  TextSection::Add(AxeLinear, L"AxeLinear", L"lin");
  TextSection::Add(AxeLogaritmic, L"AxeLogaritmic", L"log");
  TextSection::Add(AxeDb, L"AxeDb", L"dB", L"dB shorcut for decibels");
  TextSection::Add(Scale, L"Scale", L"Scale");
  TextSection::Add(XScaleMinimum, L"XScaleMinimum", L"X Scale - minimum");
  TextSection::Add(XScaleMaximum, L"XScaleMaximum", L"X Scale - maximum");
  TextSection::Add(ScaleMax, L"ScaleMax", L"max");
  TextSection::Add(ScaleAuto, L"ScaleAuto", L"auto");
  // The member name says Fix while the user sees user, as opposed to auto and max.
  TextSection::Add(ScaleFix, L"ScaleFix", L"user");
  TextSection::Add(SpeedPeriod, L"SpeedPeriod", L"Speed Period");
  TextSection::Add(FTFPeriod, L"FTFPeriod", L"FTF Period");
  TextSection::Add(BSF2Period, L"BSF2Period", L"BSF2 Period");
  TextSection::Add(BPFOPeriod, L"BPFOPeriod", L"BPFO Period");
  TextSection::Add(BPFIPeriod, L"BPFIPeriod", L"BPFI Period");
  TextSection::Add(SynchTable, L"SynchTable", L"Synch Table");
  TextSection::Add(FftOutput, L"FftOutput", L"FFT Output");
  TextSection::Add(AmplitudeSpectrum, L"AmplitudeSpectrum", L"amplitude spectrum");
  TextSection::Add(PowerSpectrum, L"PowerSpectrum", L"power spectrum");
  // A density is scaled by bandwidth and a plain spectrum is not, so the word density must not be
  // lost. An amplitude spectral density is the square root of the power one: 9 in power density
  // corresponds to 3 here.
  TextSection::Add(AmplitudeSpectralDensity, L"AmplitudeSpectralDensity", L"amplitude spectral density");
  TextSection::Add(PowerSpectralDensity, L"PowerSpectralDensity", L"power spectral density");
  TextSection::Add(EnergySpectralDensity, L"EnergySpectralDensity", L"energy spectral density");
  TextSection::Add(Order, L"Order", L"Order");
  TextSection::Add(GraphUnit, L"GraphUnit", L"Graph Unit");
  TextSection::Add(sameAsMeas, L"sameAsMeas", L"same as meas");
  TextSection::Add(FrfFormat, L"FrfFormat", L"Frf Format");
  // The key is default without the underscore. The member needs the underscore because default is
  // a reserved word in C++, so this is an entry whose key and member name differ on purpose.
  TextSection::Add(default_, L"default", L"default");
  // The first three formats give motion per force, using acceleration, velocity and displacement
  // in turn. The next three are their inverses in the same order, so an accelerance of 4 goes with
  // a dynamic mass of 0.25.
  TextSection::Add(accelerance, L"accelerance", L"accelerance");
  TextSection::Add(mobility, L"mobility", L"mobility");
  TextSection::Add(compliance, L"compliance", L"compliance");
  TextSection::Add(dynamicmass, L"dynamicmass", L"dynamic mass");
  TextSection::Add(mechanicalimpedance, L"mechanicalimpedance", L"mechanical impedance");
  TextSection::Add(dynamicstiffness, L"dynamicstiffness", L"dynamic stiffness");
  TextSection::Add(TimeAxeUnit, L"TimeAxeUnit", L"Time Axe Unit");
  // Both choices carry the same note, since a translator who sees only one of them could not tell
  // what the alternative is.
  TextSection::Add(timeunit, L"timeunit", L"time unit", L"time axe unit can be time unit or degrees");
  TextSection::Add(degrees, L"degrees", L"degrees", L"time axe unit can be time unit or degrees");
}

TextsRunupGlobals g_TextsRunupGlobals;

void TextsRunupGlobals::BindTexts() {
  // The unit is written into the caption, so the number beside it has to be in megabytes; there is
  // no slot for another unit.
  TextSection::Add(MaxMemorySizeMB, L"MaxMemorySizeMB", L"Max Memory Size [MB]");
  TextSection::Add(TimeUnit, L"TimeUnit", L"Time Unit");
  TextSection::Add(Length, L"Length", L"Length");
  // The note limits the translation to the single word, without repeating that it refers to a
  // length.
  TextSection::Add(LengthUndef, L"LengthUndef", L"undef", L"Translate undef only");
  TextSection::Add(TrendTimeAxe, L"TrendTimeAxe", L"Trend Time Axe");
  TextSection::Add(TrendTimeAxeRelative, L"TrendTimeAxeRelative", L"relative");
  TextSection::Add(TrendTimeAxeRealTime, L"TrendTimeAxeRealTime", L"real time");
  TextSection::Add(TrendLengthMinutes, L"TrendLengthMinutes", L"Trend Length [minutes]");
  TextSection::Add(TrendLengthMinutesAuto, L"TrendLengthMinutesAuto", L"auto");
}

TextsRunupGlobalsTimeUnits g_TextsRunupGlobalsTimeUnits;

// Plural unit names in a section apart from the Time Unit label, which is bound with the run-up
// globals. A control that shows both needs both sections to be bound first.
void TextsRunupGlobalsTimeUnits::BindTexts() {
  TextSection::Add(Days, L"Days", L"days");
  TextSection::Add(Hours, L"Hours", L"hours");
  TextSection::Add(Minutes, L"Minutes", L"minutes");
}
