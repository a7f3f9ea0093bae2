/*
 * Declares the text sections as classes derived from TextSection, together with the one global
 * object of each that other code reads. A constructor passes the section name to the base, and the
 * overridden BindTexts later connects the public CString members with their keys. Users include
 * this header, take a string such as g_TextsMeasDlg.Duration and show it; they do not look up keys
 * themselves. The members are plain writable data without locking, so binding should be finished
 * before other threads read them.
 */
#pragma once
// Sections of the text catalogue:
// the measurement, trigger and graph settings, speed detection and run-up globals.
// Each member holds its text in the loaded language once the catalogue has bound it.

#include "settings/TextSection.h"

// The public members form a flat list, so code reads a text directly by name and a misspelt name
// is caught at compile time. A misspelt key in BindTexts is not, which is why the two should be
// edited together.
class TextsMeasDlg : public TextSection {
 public:
  // The constructor is constexpr and gets a literal, so the global object can be set up before
  // ordinary run-time initialisers start. It does not bind texts. The literal lives as long as the
  // program, so the section name stays valid however long the base uses it.
  constexpr TextsMeasDlg() : TextSection(L"MeasDlg") {}
  // The override keyword makes the build fail if the base function's signature changes, instead of
  // leaving a function that is never reached through a TextSection.
  void BindTexts() override;

  CString EditMeasurement;
  CString DataType;
  CString Duration;
  CString Interval;
  CString octave;
  CString decade;
  CString BandsPerInterval;
  CString BandsPerOctave;
  CString BandsPerDecade;
  CString DataSubtype;
  CString DataTypeWideband;
  CString DataTypeDemodWideband;
  CString DataTypeTime;
  CString DataTypeDemodTime;
  CString DataTypeOrbit;
  CString DataTypeSmax;
  CString DataTypeComplexSmax;
  CString DataTypeSpec;
  CString DataTypeCepstrum;
  CString DataTypeDemodSpec;
  CString DataTypeSpeed;
  CString DataTypeKlox;
  CString DataTypeOrda;
  CString DataTypeOrderSpectrum;
  CString DataTypeFilteredOrbit;
  CString DataTypeAps;
  CString DataTypeFresp;
  CString DataTypeDc;
  CString DataTypeCenterLine;
  CString DataTypeBinaryInput;
  CString DataTypeOctaveSpectrum;
  CString DataTypeSoundLevel;
  CString DataTypeEqSoundLevel;
  CString DataTypeKovan;
  CString DataTypeMcsa;
  CString DataTypePhaseShift;
  CString DataTypeRecord;
  CString DataTypeUltrasound;
  CString DataTypeIRCamera;
  CString DataTypeImage;
  CString DataTypeDensity;
  CString DataTypeMinMax;
  CString ManualEntry;
  CString FullSpectrum;
  CString Detect;
  CString DetectRMS;
  CString Detect0P;
  CString DetectPP;
  CString DetectScaled0P;
  CString DetectScaledPP;
  CString DetectTrue0P;
  CString DetectTruePP;
  CString DetectCrest;
  CString DetectKurtosis;
  CString DetectAvg;
  CString Channel;
  CString Channel1;
  CString Channel2;
  CString DcChannel1;
  CString DcChannel2;
  CString AllChannels;
  CString AllChannelsYes;
  CString AllChannelsNo;
  CString ZoomSpec;
  // Holds a pattern with a %s for the frequency unit, so format it before display; shown directly,
  // the user would see the %s itself.
  CString CenterFreq;
  CString Fmin;
  CString FminNone;
  CString Fmax;
  CString SamplingFreq;
  CString byfmax;
  CString oversampling;
  CString Range;
  CString DemodFmin;
  CString DemodFmax;
  CString TriggerControled;
  CString Triggers;
  CString Samples;
  CString Avg;
  CString Unit;
  CString Lines;
  CString Overlap;
  CString KloxFs;
  CString Order;
  CString nearestpossible;
  CString Orders;
  CString FrespInput;
  CString FrespOutput;
  CString FrespResultType;
  CString FrespResultTypeH1;
  CString FrespResultTypeH2;
  CString FrespResultTypeH3;
  CString FrespResultTypePAS;
  CString AvgType;
  CString AvgTypeLinear;
  CString AvgTypePeakHold;
  CString AvgTypeTimeSynchro;
  CString AvgTypeExponential;
  CString AvgTypeMaximum;
  CString AvgTypeMinimum;
  CString AvgTypeMedian;
  CString Win;
  CString WinRectangular;
  CString WinHanning;
  CString WinTransient;
  CString WinExponential;
  CString WinFlatTop;
  CString WinShift;
  CString WinLength;
  CString Resolution;
  CString OctResolution;
  CString OctFreqRange;
  CString OctFreqRangeHigh;
  CString OctFreqRangeLow;
  CString OctFrequencyWeighting;
  CString OctFrequencyWeightingNone;
  CString EqLevelTime;
  CString Frequency;
  CString OK;
  CString USER;
  CString UNDEF;
};
// Only a declaration: the object is defined once in the source file, so everyone who includes this
// header shares the same strings.
extern TextsMeasDlg g_TextsMeasDlg;

class TextsSubtypes : public TextSection {
 public:
  constexpr TextsSubtypes() : TextSection(L"Subtypes") {}
  void BindTexts() override;

  CString SelectRequiredMeasurement;
  // These all-capital names look like macros. A macro with the same name, defined before this
  // header is included, would rewrite the declaration, so mind the include order if one of these
  // lines suddenly fails to compile.
  CString GENERAL;
  CString SPEED;
  CString ISO_RMS;
  CString BEARING_RMS;
  CString LBEARING_RMS;
  CString OVERALL_RMS;
  CString ISO_0P;
  CString BEARING_0P;
  CString LBEARING_0P;
  CString OVERALL_0P;
  CString ISO_TIME;
  CString BEARING_TIME;
  CString LBEARING_TIME;
  CString OVERALL_TIME;
  CString ISO_SPEC;
  CString OVERALL_SPEC;
};
extern TextsSubtypes g_TextsSubtypes;

// Holds the wording for both ordinary and run-up triggers; the Runup prefix tells the two groups
// apart. The trend and memory texts for run-ups are in TextsRunupGlobals instead.
class TextsTrigDlg : public TextSection {
 public:
  constexpr TextsTrigDlg() : TextSection(L"TrigDlg") {}
  void BindTexts() override;

  CString TriggerMode;
  CString AnalyzerTriggerMode;
  CString TrigmodeSingle;
  CString TrigmodeRetrig;
  CString Trigger;
  CString TriggerFreerun;
  CString TriggerExternal;
  CString TriggerTacho;
  CString TriggerAmplitude;
  CString TriggerManual;
  CString TriggerManualSequential;
  CString Pretrig;
  CString RunupTriggerMode;
  CString RunupModeAsap;
  CString RunupModeSpeed;
  CString RunupModeTime;
  CString RunupModeTimeOrSpeed;
  CString RunupModeManual;
  CString RunupModeAsapAll;
  // A pattern with a %s for the speed unit, unlike RunupTime, whose unit is already in the text.
  CString RunupSpeed;
  CString RunupTime;
  CString RunupMinimumSpeed;
  CString RunupMaximumSpeed;
  CString TresholdLevel;
  CString TresholdChannel;
  CString UseAmplTacho;
  CString AmplTachoHysteresis;
  CString NegativeAveraging;
};
extern TextsTrigDlg g_TextsTrigDlg;

class TextsSynchTable : public TextSection {
 public:
  // The graph properties section has a text with the key SynchTable as well. Here the word names a
  // whole section, there a single caption.
  constexpr TextsSynchTable() : TextSection(L"SynchTable") {}
  void BindTexts() override;

  CString SubSynch;
  CString Synch;
  CString NonSynch;
  CString Elect;
};
extern TextsSynchTable g_TextsSynchTable;

// The members are complete titles, prompts and error messages, not fragments, so a caller chooses
// the one that fits the case and shows it unchanged.
class TextsSpeedDetection : public TextSection {
 public:
  constexpr TextsSpeedDetection() : TextSection(L"SpeedDetection") {}
  void BindTexts() override;

  CString SpeedDetection;
  CString LineFreqDetection;
  CString LineFreqAndSpeedDetection;
  CString EnterSpeed;
  CString EnterLineFreq;
  CString EnterSpeedWarning;
  CString SpeedEntryRequired;
  CString LineFreqEntryRequired;
  CString SpeedCouldNotBeDetected;
  CString SpeedCouldNotBeMeasured;
  CString LineFreqCouldNotBeDetected;
  CString SpeedAndLineFreqCouldNotBeDetected;
  CString ImproperSensor;
  CString VibrationNotFound;
};
extern TextsSpeedDetection g_TextsSpeedDetection;

class TextsGraph : public TextSection {
 public:
  constexpr TextsGraph() : TextSection(L"Graph") {}
  void BindTexts() override;

  CString Zoom;
  CString Record;
  CString Control;
  // Contains a line break, so the place where it is drawn must allow two lines.
  CString SpectralWindow;
  CString Channel;
  CString Select;
  CString SelectChannel;
  CString Position;
  CString Trend;
  CString ZoomX;
  CString ZoomY;
  CString ZoomZ;
  CString MoveX;
  CString MoveY;
  CString MoveZ;
  CString Shift1;
  CString Length1;
  CString Shift2;
  CString Length2;
  CString Shift12;
  CString Length12;
  CString Cursor;
  CString DeltaX;
  CString Length;
  CString Of;
};
extern TextsGraph g_TextsGraph;

// Choices for different graph types sit side by side and are told apart by prefix, such as
// SpecView, OrbitView and FrespView. Take the member with the prefix of the graph at hand, even
// where another reads the same in English.
class TextsGraphPropertiesDlg : public TextSection {
 public:
  constexpr TextsGraphPropertiesDlg() : TextSection(L"GraphPropertiesDlg") {}
  void BindTexts() override;

  CString StatisticsTable;
  CString CursorPosition;
  CString CursorType;
  CString CursorTypeSingle;
  CString CursorTypeHarm;
  CString CursorTypeSideband;
  CString CursorTypeDelta;
  CString CursorTypePeriodic;
  CString PrimaryCursor;
  CString PrimaryCursorAmpl;
  CString PrimaryCursorPhase;
  CString PrimaryCursorCoh;
  CString PrimaryCursorReal;
  CString PrimaryCursorImag;
  CString PrimaryCursorA;
  CString PrimaryCursorB;
  CString PrimaryCursorX;
  CString PrimaryCursorY;
  CString AxeZ;
  CString AxeZTime;
  CString AxeZSpeed;
  CString AxeZRegular;
  CString OrderZ;
  CString OrderZFirstInFront;
  CString OrderZLastInFront;
  CString View;
  CString TimeViewLinear;
  CString TimeViewCircular;
  CString SpecViewAmplitude;
  CString SpecViewWaterfall;
  CString SpecViewFlat;
  CString SpecViewPhase;
  CString SpecViewTime;
  CString OrbitViewOrbit;
  CString CenterLineViewCenterline;
  CString OrbitViewAB;
  CString OrbitViewXY;
  CString ApsViewSingle;
  CString ApsViewAps_t;
  CString ApsViewAp_s;
  CString ApsViewAd_s;
  CString ApsViewPolar;
  CString ApsView3D;
  CString PhaseShiftViewLinear;
  CString PhaseShiftViewPolar;
  CString GraphLines;
  CString GraphLinesContinuous;
  CString GraphLinesDiscrete;
  CString GraphLinesBoth;
  CString OrdaTable;
  CString RangeDb;
  CString FrespViewAmplPhase;
  CString FrespViewRealImag;
  CString FrespViewNyquist;
  CString FrespViewAmpl;
  CString FrespViewPhase;
  CString FrespViewCoh;
  CString FrespViewTime;
  CString FrespViewAmplitudes;
  CString Display;
  CString DisplayValue;
  CString DisplayTrend;
  CString AxeX;
  CString AxeY;
  CString AxeLinear;
  CString AxeLogaritmic;
  CString AxeDb;
  CString Scale;
  CString XScaleMinimum;
  CString XScaleMaximum;
  CString ScaleMax;
  CString ScaleAuto;
  CString ScaleFix;
  CString SpeedPeriod;
  CString FTFPeriod;
  CString BSF2Period;
  CString BPFOPeriod;
  CString BPFIPeriod;
  CString SynchTable;
  CString FftOutput;
  CString AmplitudeSpectrum;
  CString PowerSpectrum;
  CString AmplitudeSpectralDensity;
  CString PowerSpectralDensity;
  CString EnergySpectralDensity;
  CString Order;
  CString GraphUnit;
  CString sameAsMeas;
  CString FrfFormat;
  // Written with an underscore because default is a C++ keyword; the lookup key has none.
  CString default_;
  CString accelerance;
  CString mobility;
  CString compliance;
  CString dynamicmass;
  CString mechanicalimpedance;
  CString dynamicstiffness;
  CString TimeAxeUnit;
  CString timeunit;
  CString degrees;
};
extern TextsGraphPropertiesDlg g_TextsGraphPropertiesDlg;

class TextsRunupGlobals : public TextSection {
 public:
  constexpr TextsRunupGlobals() : TextSection(L"RunupGlobals") {}
  void BindTexts() override;

  CString MaxMemorySizeMB;
  CString TimeUnit;
  // TextsGraph has a Length too. The members belong to different objects and are bound separately,
  // so a change to one does not reach the other.
  CString Length;
  CString LengthUndef;
  CString TrendTimeAxe;
  CString TrendTimeAxeRelative;
  CString TrendTimeAxeRealTime;
  CString TrendLengthMinutes;
  CString TrendLengthMinutesAuto;
};
extern TextsRunupGlobals g_TextsRunupGlobals;

class TextsRunupGlobalsTimeUnits : public TextSection {
 public:
  // This section name begins with the full name of the RunupGlobals section, so section names have
  // to be compared whole and not by their beginning.
  constexpr TextsRunupGlobalsTimeUnits() : TextSection(L"RunupGlobalsTimeUnits") {}
  void BindTexts() override;

  CString Days;
  CString Hours;
  CString Minutes;
};
extern TextsRunupGlobalsTimeUnits g_TextsRunupGlobalsTimeUnits;
