#pragma once
// The record of the program's global options. One instance exists (GetInstrumentGlobals);
// the settings store fills it from the settings file at start-up and writes it back, the
// settings dialogs edit copies of it, and the rest of the program reads its members
// directly, so a changed option takes effect at the next call that reads it.
//
// The record has no lock: it is changed on the user-interface thread while nothing
// measures and read by every thread.

#include <cstdint>
#include <vector>

#include "datamodel/units/GraphPropertiesGlobals.h"
#include "files/BalancerSettings.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct InstrumentGlobals : m7100::GraphPropertiesGlobals {
  // Unkeyed; the analyser page reads and sets the second when it restarts a measurement.
  bool firstFlag = false;
  bool secondFlag = false;
  // [globals] "small num visible": small values of the status and graph texts with an
  // engineering exponent.
  bool smallNumVisible = false;
  // [globals] "units type": 1 imperial, any other value metric.
  std::int32_t unitsType = 0;
  // [globals] "date format": 1 year/month/day, 2 month/day/year with the 12-hour clock,
  // any other value day.month.year.
  std::int32_t dateFormat = 0;
  // [globals] "speed unit", "frequency unit": unit table ids of the configured speed and
  // frequency units (13 is Hz); the unit cache reads them once the readers are installed.
  std::int32_t speedUnit = 13;
  std::int32_t frequencyUnit = 13;
  // [globals] "phase range": 1 shows phases from 0 to 360 degrees, else from -180 to 180.
  std::int32_t phaseRange = 0;
  // [globals] "modul offset": boards counted before the first one of this instrument in
  // channel numbers and board letters. Read as the byte the settings key holds.
  std::int32_t moduleOffset = 0;
  // [globals] "precision graph", "precision status", "precision params": significant
  // digits of displayed values, of status and graph texts, of setting values.
  std::int32_t precisionGraph = 3;
  std::int32_t precisionStatus = 3;
  std::int32_t precisionParams = 3;
  // [globals] "virtual use window": 0 when the program runs as the instrument's own
  // interface.
  bool virtualUseWindow = true;
  // [MULTIPLEXER] "dc and tacho multiplexed": the DC inputs go through the boards'
  // multiplexer, so DC channels count every board.
  bool dcAndTachoMultiplexed = true;
  // [INSTRUMENT] "dc input in mA": DC inputs measure current.
  bool dcInputInMa = false;
  // [INSTRUMENT] "dc input resistor[ohm]": the resistor of the current input.
  double dcInputResistor = 250.0;
  // [MULTIPLEXER] "port", "baud", "set icp": the external multiplexer's serial port
  // (-1 none), its baud rate, and whether the ICP setting is sent to it.
  std::int32_t multiplexerPort = -1;
  std::int32_t multiplexerBaud = 115200;
  bool multiplexerSetIcp = true;
  // [globals] "facelift": the interface style, 0 and 1 the classic look with buttons
  // around the page, 2 and above the new look. The stored value -1 (never set) is read
  // as 2.
  std::int32_t interfaceStyle = 2;
  // [globals] "use right buttons": the new look keeps a column of keys on the right.
  bool useRightButtons = false;
  // [globals] "color scheme": 0 and 1 the built-in graph colour schemes, 2 or more the
  // file "color scheme name" + ".col" of the colours folder.
  std::int32_t colorScheme = 0;
  CString colorSchemeName;
  // The height of the strip a page shows above its views while a record is replayed, in
  // lines of the axis font; 0 shows none. The window layout's "rec preview height" of
  // [globals] sets it at start-up.
  std::int32_t recPreview = 0;
  // [globals] "virtual use standard bmp": the desktop edition shows the instrument's own
  // main picture instead of its desktop picture.
  bool virtualUseStandardBmp = false;
  // The launcher's icon grid: top margin, icon width and height, horizontal and
  // vertical gaps in pixels. The skin's "ICON" keys override them.
  std::int32_t iconTop = 10;
  std::int32_t iconWidth = 140;
  std::int32_t iconHeight = 130;
  std::int32_t iconSpaceX = 10;
  std::int32_t iconSpaceY = 10;

  // The further options of [globals] and [SPEC EVALUATION], named after their keys; the
  // parts that use them give the meanings of their codes.
  CString sourceModeText;                   // "record": "live" or the replayed record
  // The record named on the command line; when set, the signal sources replay it.
  CString commandLineRecord;
  double minimalCoherence = 0.0;            // "minimal coherence"
  bool routeGraphVisibility = true;         // "route graph visibility"
  bool routeSave = true;                    // "route save"
  bool routeForward = false;                // "route forward"
  bool checkRouteSettings = true;           // "check route settings"
  bool checkOffRouteSettings = false;       // "check off route settings"
  bool stopIfIcpError = false;              // "stop if icp error"
  std::int32_t cascadeSpectra = 32;         // "cascade spectra"; a negative count becomes 32
  CString language = L"ENG";                // "language"
  std::int32_t dcHibernateMinutes = 0;      // "dc hibernate timeout [min]"
  double utilityFrequency = 0.0;            // "utility freq"
  bool showCursorValues = false;            // "show cursor values"
  bool alignGraphs = false;                 // "align graphs"
  bool graphGrid = true;                    // "graph grid"
  COLORREF buttonTextColor = RGB(255, 255, 255);  // "button text color"
  std::uint32_t cursorType = 0;             // "cursor type", index 2
  std::uint32_t recPlaySpeed = 1;           // "rec play speed", index 2
  std::uint32_t recPlayStart = 0;           // "rec play start", index 4
  std::uint32_t wavEncoding = 0;            // "wav encoding", index 2
  // "angles counting"; the default is on for the brands that count angles.
  bool anglesCounting = AnglesCountingDefault();
  bool dummy = true;                        // "dummy"
  bool askSaveData = true;                  // "ask save data"
  std::uint32_t bandLines = 3;              // "band lines"
  double bandHz = 2.0;                      // "band hz"
  bool alwaysAllChannels = false;           // "always all channels"
  bool exitButton = true;                   // "exit button"
  double phaseStabilityCoef = 0.866;        // "phase stability coef"
  std::uint32_t minimumStaticHeight = 0;    // "minimum static height"
  std::uint32_t minimumDynamicHeight = 0;   // "minimum dynamic height"
  bool showCursor = false;                  // "show cursor"
  CString updatePath;                       // "update path", read only
  std::uint32_t obsoleteProjectSpace = 50;  // "obsolete project space"
  std::uint32_t obsoleteProjectDays = 30;   // "obsolete project days"
  std::uint32_t maxUpdateFiles = 10;        // "max update files"
  bool useFlash = true;                     // "use flash"
  bool tryExternalFlash = false;            // "try external flash"
  bool exportQuestion = false;              // "export question"
  std::int32_t minimalCountDownGraph = 4;   // "minimal meas count down graph"
  std::int32_t minimalCountDownGlobal = 4;  // "minimal meas count down global"
  double minimalSensorAngleDifference = 0.5;  // "minimal sensor angles difference (sinus)"
  std::uint32_t zeroEnvelopeLines = 3;      // "zero env lines"
  bool remeasuring = true;                  // "remeasuring"
  CString virtualTitle;                     // "virtual title"
  bool fastMultipleChannels = false;        // "fast multiple channels"
  bool enableSpeedCheck = false;            // "enable speed check"
  bool enableChangeSpeed = false;           // "enable change speed"
  bool txtExport = false;                   // "txt export"
  // Unkeyed flags kept with the record (on, then off four times); nothing reads them yet.
  bool furtherFlags[5] = {true, false, false, false, false};
  bool floatingAverage = false;             // "floating avg"
  CString open;                             // "open"
  double pascalReference = 0.00002;         // "pascal ref"
  bool enableTouchscreen = true;            // "enable touchscreen"
  // [globals] "backlight": the keypad's backlight (the keypad is told on every change).
  bool keypadBacklight = false;
  std::uint32_t extUsbDefaultSetup = 2;     // "ext usb def setup"
  // [globals] "lock code" (read only): the text typed to lock or unlock a project.
  CString lockCode = L"727";
  // [globals] "octave unit" (read only; no dialog edits it): 1 selects the second unit of
  // octave measurements and of the measurements made from templates.
  std::int32_t octaveUnit = 0;
  CString csvExtension = L"csv";            // "csv extension"
  bool csvTrendFiles = false;               // "csv trend files"
  bool csvInViewUnit = true;                // "csv in view unit"
  CString dbRefs;                           // "dB refs": "name:value;..." as stored
  // [BALANCER]: the balancing settings new balancing jobs start from; the file keeps their
  // units only.
  BalancerSettings balancerSettings;
  // [SHORTCUTS]: the soft-key shortcut codes (each at most 30).
  std::vector<std::uint32_t> shortcuts = DefaultShortcuts();
  std::uint32_t screenshotOnBattery = 0;    // "screenshot on battery"
  // Read by the board frame decoder: all bits set.
  std::uint32_t decoderMasks[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::int32_t numHwBoards = -1;            // "num hw boards", read only
  // "online disable watchdog" (read only): the on-line unit switches the boards' watchdog
  // off at every stop, whatever the stop request asked.
  bool onlineDisableWatchdog = false;
  bool saveIcpValues = false;               // "save icp values", read only
  // [SPEC EVALUATION]
  std::uint32_t peakSchema = 5;             // "peak schema"
  std::uint32_t numHarmonics = 10;          // "num harms"
  std::uint32_t speedDetectionTolerance = 5;  // "speed detection tolerance [%]"
  double unbalanceMinSpeedToIso = 0.7;      // "unbal min speed to iso coef"
  double unbalanceMaxHarmToSpeed = 0.2;     // "unbal max harm to speed coef"
  double misalignMinSpeedHarmToIso = 0.5;   // "misal min speedharm to iso coef"
  double misalignParallelMinSpeed2ToSpeed = 1.1;  // "misal paralel min speed2 to speed coef"
  double bearingMedianMaskHalfHz = 500.0;   // "bear median mask half size [Hz]"

  static std::vector<std::uint32_t> DefaultShortcuts() { return {26, 0, 0, 0, 0, 0, 0, 16, 0}; }
  // The default of "angles counting" for records built from now on (set with the brand).
  static bool AnglesCountingDefault();
  static void SetAnglesCountingDefault(bool counting);
  // "angles counting", except while module 12 is current, which never counts angles.
  bool GetAnglesCounting() const;
  void SetAnglesCounting(bool counting) { anglesCounting = counting; }

  bool IsInstrumentMode() const { return !virtualUseWindow; }
  bool IsPhase0To360() const override { return phaseRange == 1; }
  // The detector of the spectrum settings.
  std::int32_t GetDetector() const override;
  m7100::Unit GetForceUnit() const override { return m7100::kUnitNewton; }
  m7100::Unit GetAccelerationUnit() const override { return m7100::kUnitGAcc; }
  // in/s and mil in the imperial unit system, else mm/s and um.
  m7100::Unit GetVelocityUnit() const override;
  m7100::Unit GetDisplacementUnit() const override;
  bool LimitLevel1Enabled() const { return true; }
  bool LimitLevel2Enabled() const { return true; }
  // The angle in degrees put into the configured phase range: from 0 to 360 adds 360 to
  // a negative angle, from -180 to 180 takes 360 from an angle above 180. One turn only.
  double NormalizePhase(double degrees) const;

  // A copy of the balancer settings: without an amplitude unit, the default units of the
  // unit system; the angle counting from the option.
  void GetBalancerSettings(BalancerSettings& out) const;
  // Takes back the six units of the settings.
  void SetBalancerSettings(const BalancerSettings& in);
  // Whether the scheme differs from the colour scheme; two schemes 2 compare their names.
  // Throws std::invalid_argument for a null name when both schemes are 2.
  bool ColorSchemeDiffers(std::int32_t scheme, const wchar_t* name) const;
  // Before a batch measurement: replay speed 0, not always all channels, fast multiple
  // channels.
  void ResetBatchMeasFlags();
};

// The one global record, built with the defaults above at its first use.
InstrumentGlobals& GetInstrumentGlobals();

// Lets the unit cache read the configured speed and frequency units from the global
// record (done once at start-up).
void InstallConfiguredUnitReaders();

// Lets the transforms and the order trackers read the sense of all phases from the global record
// (`GetAnglesCounting`; done once at start-up). Without it every phase counts as with the option off.
void InstallAnglesCountingReader();

// The number of the module the program shows now (0 while none is).
std::int32_t GetCurrentModule();
void SetCurrentModule(std::int32_t module);

// The option "dc input in mA" of the global record.
bool IsDcInputInMa();
// mA when the DC inputs measure current, else mV.
m7100::Unit GetDcInputUnit();

// The program version text: "%02d%02d" of the major and minor parts, then "%02d" of the
// third part when the third or the fourth is not 0, then "%02d" of the fourth when it is
// not 0.
CString FormatVersionText(int major, int minor, int third, int fourth);
// Builds the version text of the program's own version, once at start-up.
void BuildVersionText();
const CString& GetVersionText();
