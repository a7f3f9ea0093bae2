/*
 * Declares a TextSection subclass and an extern global for each group of interface texts. The
 * classes share one shape: a constexpr constructor passes the section name to the base, BindTexts
 * overrides the base's function, and public CString members receive the texts. Code that shows a
 * text reads it from the global, for example g_TextsCamera.Capture, and gets a useful string only
 * after that section's BindTexts has run. Section name and key together identify a text, so both
 * matter when an entry is renamed or moved.
 */
#pragma once
// Sections of the text catalogue:
// the analyser, the module pages, the cameras, ZEP, the animation and the calculator.
// Each member holds its text in the loaded language once the catalogue has bound it.

#include "settings/TextSection.h"

class TextsAnalyzer : public TextSection {
 public:
  // Being constexpr, the constructor lets the global be initialised before any dynamic initialiser
  // runs, so other static objects cannot meet it unconstructed. The section name is a string
  // literal, whose storage lasts for the whole program.
  constexpr TextsAnalyzer() : TextSection(L"Analyzer") {}
  // An override of the base's virtual function, so a section can be bound through a TextSection
  // pointer or reference without its concrete type being known.
  void BindTexts() override;

  // The members are public and not const, so displaying code could overwrite a text by mistake.
  // Treat them as read-only outside BindTexts.
  CString Actual;
  CString TrendHistory;
  CString RouteList;
  CString MachineList;
  CString PointList;
  CString MeasList;
  CString Level1List;
  CString SetList;
  CString TrendList;
  CString Graph;
  CString NoMeasurement;
  CString Maximalized;
  CString RecordList;
};
// The single definition stands in TextsModules.cpp. With extern, all translation units share that
// object, and a text bound once is seen everywhere.
extern TextsAnalyzer g_TextsAnalyzer;

class TextsAnalyzerExport : public TextSection {
 public:
  constexpr TextsAnalyzerExport() : TextSection(L"AnalyzerExport") {}
  void BindTexts() override;

  // A pattern and not a finished message, like CannotExport and CannotSave: format it with the
  // project's name before showing it.
  CString CannotOpen;
  CString CannotExport;
  CString ProjectIsStructured;
  CString CannotSave;
};
extern TextsAnalyzerExport g_TextsAnalyzerExport;

// Serves the recorder and its export to wav. The order of the members here differs from the order
// in BindTexts, which is harmless because each Add call names its member.
class TextsRecorder : public TextSection {
 public:
  constexpr TextsRecorder() : TextSection(L"Recorder") {}
  void BindTexts() override;

  CString RecPreviewLoading;
  CString NoBoard;
  CString RecSavingSelection;
  CString ExportToWav;
  CString ExportToWavSettings;
  CString Range;
  CString RangeAuto;
  CString RangeMax;
  CString Mixer;
  CString WavOverload;
};
extern TextsRecorder g_TextsRecorder;

class TextsStethoscope : public TextSection {
 public:
  constexpr TextsStethoscope() : TextSection(L"Stethoscope") {}
  void BindTexts() override;

  CString PeakLevel;
  CString Buffering;
  CString Volume;
  CString PlaybackSettings;
  CString Mute;
  CString Unmute;
  // NoSoundMixer and NoSoundOutput are full sentences for the user, while the other members of
  // this class are short captions.
  CString NoSoundMixer;
  CString NoSoundOutput;
  CString Left;
  CString Right;
};
extern TextsStethoscope g_TextsStethoscope;

// Separate from TextsStethoscope, with its own section name, so the dialog's captions can be bound
// and changed without touching the page's texts.
class TextsStethoscopeDialog : public TextSection {
 public:
  constexpr TextsStethoscopeDialog() : TextSection(L"StethoscopeDialog") {}
  void BindTexts() override;

  CString PlaybackSpeed;
  CString Stereo;
};
extern TextsStethoscopeDialog g_TextsStethoscopeDialog;

class TextsKovan : public TextSection {
 public:
  constexpr TextsKovan() : TextSection(L"Kovan") {}
  void BindTexts() override;

  CString Settings;
  CString PercentDistribution;
  // Exactly one of the three condition texts fits a given result, because they contradict each
  // other. The findings from Unbalance on may apply together.
  CString ConditionOk;
  CString ConditionWarning;
  CString ConditionDanger;
  CString Unbalance;
  CString Misalignment;
  CString Looseness;
  CString Other;
  CString BearingFailure;
};
extern TextsKovan g_TextsKovan;

// The section name is the class name without its Texts prefix, here KovanDlg. The other classes
// follow the same rule, which makes a section easy to find from either side.
class TextsKovanDlg : public TextSection {
 public:
  constexpr TextsKovanDlg() : TextSection(L"KovanDlg") {}
  void BindTexts() override;

  CString Channel;
  CString UseTacho;
  CString UseTachoYes;
  CString UseTachoNo;
  CString Velfmin;
  CString VelLimitsMultiplier;
  CString Accfmin;
  CString AccLimitsMultiplier;
};
extern TextsKovanDlg g_TextsKovanDlg;

class TextsMCA : public TextSection {
 public:
  constexpr TextsMCA() : TextSection(L"MCA") {}
  void BindTexts() override;

  CString Rotor;
  CString Stator;
  CString Eccentricity;
  // Abbreviated form of the Eccentricity caption, for use where the full word would be too long.
  CString Ecc;
  CString PowerQuality;
  CString MotorOk;
  CString RotorWarning;
  CString RotorDanger;
  CString StatorWarning;
  CString StatorDanger;
  CString EccentricityWarning;
  CString EccentricityDanger;
  CString PowerQualityWarning;
  CString PowerQualityDanger;
  CString SetSensorUnit;
};
extern TextsMCA g_TextsMCA;

class TextsMCADlg : public TextSection {
 public:
  constexpr TextsMCADlg() : TextSection(L"MCADlg") {}
  void BindTexts() override;

  // The leading underscore is there because a name cannot begin with a digit.
  CString _3Phases;
  CString Phase;
  CString Poles;
  CString RotorBars;
  CString LineFreq;
  CString SpeedFreq;
  CString detect;
  CString tacho;
  CString from;
};
extern TextsMCADlg g_TextsMCADlg;

class TextsGliss : public TextSection {
 public:
  constexpr TextsGliss() : TextSection(L"Gliss") {}
  void BindTexts() override;

  CString Settings;
  CString Grease;
  CString Greased;
  // A joining word to be placed between two values by the displaying code.
  CString Of;
};
extern TextsGliss g_TextsGliss;

class TextsGlissDlg : public TextSection {
 public:
  constexpr TextsGlissDlg() : TextSection(L"GlissDlg") {}
  void BindTexts() override;

  CString Channel;
};
extern TextsGlissDlg g_TextsGlissDlg;

class TextsBumpTest : public TextSection {
 public:
  constexpr TextsBumpTest() : TextSection(L"BumpTest") {}
  void BindTexts() override;

  CString Settings;
  CString PressStartForMeasuring;
  CString PressStartForMeasurementRepeating;
  CString MakeHits;
  // Mesg3 is the plural pattern and Mesg3One the singular one. Both expect one integer.
  CString Mesg3;
  CString Mesg3One;
  CString NoHit;
};
extern TextsBumpTest g_TextsBumpTest;

class TextsBumpTestDlg : public TextSection {
 public:
  constexpr TextsBumpTestDlg() : TextSection(L"BumpTestDlg") {}
  void BindTexts() override;

  CString Channel;
  CString Hits;
  CString PretrigPercent;
  // The key in BindTexts repeats this exact spelling, so renaming the member alone would break the
  // match between the two.
  CString AmplTrigLevelPewrcent;
};
extern TextsBumpTestDlg g_TextsBumpTestDlg;

class TextsCalib : public TextSection {
 public:
  constexpr TextsCalib() : TextSection(L"Calib") {}
  void BindTexts() override;

  CString Settings;
  CString ExportToCsv;
  CString CannotOpenCsvFile;
  CString InitializingTrig;
  CString SettlingSignal;
  CString Connect;
  CString Connected;
  CString ConnectionError;
  CString CorruptedCommand;
  CString UnknownCommand;
  CString UnknownCommandFormat;
};
extern TextsCalib g_TextsCalib;

class TextsCalibDlg : public TextSection {
 public:
  constexpr TextsCalibDlg() : TextSection(L"CalibDlg") {}
  void BindTexts() override;

  CString Channel;
  // Contains a %s for the frequency unit, so it has to be formatted before it is used as a
  // caption.
  CString Fs;
  CString NumberOfMeasurements;
  CString PeriodsDisplayed;
  // TextsCalib has a member of the same name. The objects are independent, and code has to read
  // the one that belongs to its own page or dialog.
  CString ExportToCsv;
  CString CsvPath;
  CString Trigger;
  CString TriggerAuto;
  CString TriggerUser;
  CString TriggerValue;
  CString WaitForSettling;
  CString Tolerance;
  CString SettlingNS;
  CString MeasNS;
  CString UseDcCanceler;
  CString UseFIR;
  CString DeleteOldDataQuestion;
  CString DataCouldNotBeDeleted;
  CString Highpass;
  CString Lowpass;
  CString Integrations;
  CString Envelope;
};
extern TextsCalibDlg g_TextsCalibDlg;

class TextsUltrasound : public TextSection {
 public:
  constexpr TextsUltrasound() : TextSection(L"Ultrasound") {}
  void BindTexts() override;

  CString UltrasoundSettings;
  CString ScaleMin;
  CString ScaleMax;
  CString Level;
  CString ShockFactor;
  // A sentence about the delay in the headphones, not a general heading for warnings.
  CString Warning;
  CString AutoScaleBtn;
};
extern TextsUltrasound g_TextsUltrasound;

// Covers the ordinary camera. The infrared camera has its own class with its own connection and
// error texts, so the two sets can be worded separately.
class TextsCamera : public TextSection {
 public:
  constexpr TextsCamera() : TextSection(L"Camera") {}
  void BindTexts() override;

  CString Capture;
  CString CameraNotConnected;
  CString ErrorWhileConnecting;
  CString ErrorWhileInitializing;
  CString ErrorWhileProcessing;
  CString ErrorWhileStartingPreview;
  CString ErrorWhileStoppingPreview;
  CString ErrorWhileStartingRecord;
  CString ErrorWhileStoppingRecord;
  CString ErrorWhileTakingPhoto;
};
extern TextsCamera g_TextsCamera;

class TextsIRCamera : public TextSection {
 public:
  constexpr TextsIRCamera() : TextSection(L"IRCamera") {}
  void BindTexts() override;

  CString Min;
  CString Max;
  CString Cursor;
  CString Emissivity;
  CString ColorSpectrum;
  CString ColorSpectrumColored;
  CString ColorSpectrumBaW;
  CString Loading;
  CString Run;
  CString Pause;
  CString ExportRAW;
  CString IRCameraNotConnected;
  CString ErrorWhileOpening;
  CString ErrorWhileReadingData;
  CString ErrorWhileReadingImage;
  CString IRCameraNotInstalled;
  CString IRCameraCalibration;
  // The text of IRCorrectionInfo quotes this caption, so the two have to be changed together.
  CString Calibrate;
  CString EnterTemperatureValue;
  CString CalibrationProcedure;
  CString CalibrationInfo;
  CString ResetCalibration;
  CString TemperatrureCalibration;
  CString IRCorrection;
  CString IRCorrectionInfo;
  CString IRCorrectionWarmUpMessage;
  CString CalibrationDone;
  CString ResetCompleted;
};
extern TextsIRCamera g_TextsIRCamera;

class TextsGalery : public TextSection {
 public:
  constexpr TextsGalery() : TextSection(L"Galery") {}
  void BindTexts() override;

  CString Sort;
  // The sort choices start in lower case, so code must write byTimeFromNewest and not
  // ByTimeFromNewest.
  CString byTimeFromNewest;
  CString byTimeFromOldest;
  CString byNameAZ;
  CString byNameZA;
};
extern TextsGalery g_TextsGalery;

class TextsZEP : public TextSection {
 public:
  constexpr TextsZEP() : TextSection(L"ZEP") {}
  void BindTexts() override;

  CString ButtonView;
  CString ButtonFit;
  CString ButtonSave;
  CString ButtonSave180;
  // The On and Off members are alternatives for one function, and the caller chooses between them
  // according to its state.
  CString Button180On;
  CString Button180Off;
  CString ButtonStartAnimation;
  CString ButtonStopAnimation;
  CString ButtonEnterDirection;
  CString ButtonBlinkOn;
  CString ButtonBlinkOff;
  CString ButtonHideOn;
  CString ButtonHideOff;
  CString DirectionNumber;
  CString Direction;
  CString Point;
  CString Zoom;
  CString Move;
  CString Rotate;
  CString ZEPSettings;
  CString Reference;
  CString Freq;
  CString VibrationScale;
  CString PlaybackSpeed;
  CString Scale;
  CString Speed;
  CString ParamChanged;
  CString RefDirNtf;
  // Expects the direction number as an integer, while ModelNotImported and ProjectExists expect a
  // string. Passing the wrong kind to printf-style formatting is undefined behaviour.
  CString NoSuchDirection;
  CString ModelNotImported;
  CString DirsHidden;
  CString DirsBlinking;
  CString PhaseShift180;
  CString ProjectExists;
  CString RewriteGeometryQuestion;
};
extern TextsZEP g_TextsZEP;

class TextsWavAnimation : public TextSection {
 public:
  constexpr TextsWavAnimation() : TextSection(L"WavAnimation") {}
  void BindTexts() override;

  CString Control;
  CString View;
  CString Model;
  // Expects the direction number as an integer.
  CString ChannelForDirection;
  CString ErrLoadingModel;
};
extern TextsWavAnimation g_TextsWavAnimation;

class TextsCalculator : public TextSection {
 public:
  constexpr TextsCalculator() : TextSection(L"Calculator") {}
  void BindTexts() override;

  CString CALCULATOR;
  CString StandardCalculator;
  CString ScientificCalculator;
  CString UnitsConverter;
  CString From;
  CString To;
  CString VIBRATIONCALCULATOR;
  CString VibrationUnitsConverter;
  // The title of the bearings calculator. The class TextsBearingsCalculator below holds its field
  // captions under a section that has the same name as this key.
  CString BearingsCalculator;
  CString BeltFrequencyCalculator;
  CString GearboxCalculator;
};
extern TextsCalculator g_TextsCalculator;

class TextsBearingsCalculator : public TextSection {
 public:
  constexpr TextsBearingsCalculator() : TextSection(L"BearingsCalculator") {}
  void BindTexts() override;

  CString Designation;
  CString NmbBalls;
  CString BallDiam;
  CString PitchDiam;
  CString ContactAngle;
};
extern TextsBearingsCalculator g_TextsBearingsCalculator;

// Its section is called BeltFreqCalculator, while the matching title in TextsCalculator uses the
// longer key BeltFrequencyCalculator. Searching for one name will not find the other.
class TextsBeltFreqCalculator : public TextSection {
 public:
  constexpr TextsBeltFreqCalculator() : TextSection(L"BeltFreqCalculator") {}
  void BindTexts() override;

  CString DrivingSheaveSpeed;
  CString DrivenSheaveSpeed;
  CString DrivingSheaveDiameter;
  CString DrivenSheaveDiameter;
  CString BeltLength;
  CString SheaveCentersDistance;
  CString BeltFreq;
};
extern TextsBeltFreqCalculator g_TextsBeltFreqCalculator;

// A section added after this one needs the same three parts: the class, the extern line here, and
// the global with its BindTexts in TextsModules.cpp.
class TextsGearboxCalculator : public TextSection {
 public:
  constexpr TextsGearboxCalculator() : TextSection(L"GearboxCalculator") {}
  void BindTexts() override;

  CString NmbOfTeeth;
  CString GearmeshFreq;
  CString OutputSpeed;
  CString Stage;
};
extern TextsGearboxCalculator g_TextsGearboxCalculator;
