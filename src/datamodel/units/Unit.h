#pragma once
// Physical units: the unit value, the fixed table of 112 units with their symbols,
// quantities, factors and time-derivative relations, the SI prefixes, conversions
// between units (with integration or differentiation for vibration quantities),
// amplitude-detector factors, decibel references, the unit's chunk and JSON forms, and
// the frequency and speed units chosen in the global options.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace Json {
class Value;
}

namespace m7100 {

class Stream;

inline constexpr std::uint32_t kUnitNone = 0;
inline constexpr std::uint32_t kUnitUser = 1;
inline constexpr std::uint32_t kMaxUnitId = 112;  // any id above reads as 0
inline constexpr std::uint32_t kNoPrefix = 4;
inline constexpr std::uint32_t kPrefixCount = 13;  // any index above 12 acts as "?" with multiplier 1
inline constexpr std::size_t kUnitNameSize = 20;

// Quantity codes of the table (18 belongs to no unit).
enum UnitQuantity : int {
  QuantityUndefined = 0,
  QuantityUser = 1,
  QuantityLength = 2,
  QuantityVelocity = 3,
  QuantityAcceleration = 4,
  QuantityTemperature = 5,
  QuantityVoltage = 6,
  QuantityFrequency = 7,
  QuantityMass = 8,
  QuantityTime = 9,
  QuantityPressure = 10,
  QuantityForce = 11,
  QuantityPower = 12,
  QuantityCurrent = 13,
  QuantityAngle = 14,
  QuantityRatio = 15,
  QuantityArea = 16,
  QuantityVolume = 17,
  QuantityTorque = 19,
  QuantityEnergy = 20,
  QuantityOrdersPerTime = 21,
  QuantityUnbalance = 22,
};

// Unit systems: a unit or a request of system 2 fits every system.
enum UnitSystem : int { SystemMetric = 0, SystemImperial = 1, SystemBoth = 2 };

// One row of the unit table. A value v in this unit relates to b in the quantity's
// base unit by v = b * factor + offset.
struct UnitTableEntry {
  const char* symbol;      // narrow text (code page 1252 for the degree sign)
  const wchar_t* display;  // wide text shown on screen
  int quantity;
  int system;
  double factor;
  double offset;
  std::uint32_t derivative;  // id of the unit of the time derivative; 0 for none
  std::uint32_t integral;    // id of the unit of the time integral; 0 for none
  double dbReference;        // decibel reference without prefix
  const char* prefixes;      // narrow prefix characters offered in lists, in order; ' ' is
                             // the bare unit; null offers the bare unit only
  std::uint32_t oldCode;     // the unit code of older data formats; 0 for none
};

// A unit as a plain value: id 0 undefined, 1 user-defined (with its own name), 2 to 112
// table units; the prefix index 0 to 12, 4 for none.
struct Unit {
  std::uint32_t id = kUnitNone;
  std::uint32_t prefix = kNoPrefix;
  char name[kUnitNameSize] = {};  // user units only; ends at the first zero or the 20th byte
  UINT codePage = 0;              // of the name; 0 is the ANSI code page

  constexpr Unit() = default;
  constexpr Unit(std::uint32_t unitId, std::uint32_t prefixIndex) : id(unitId), prefix(prefixIndex) {}

  // A table unit with an empty name (note the argument order).
  void Init(std::uint32_t prefixIndex, std::uint32_t unitId);
  // A user unit (id 1, prefix 4) named by the text in the ANSI code page, at most 19 bytes.
  void SetUserName(const wchar_t* text);
  // A user unit named by at most 19 bytes of the text in that code page; null changes nothing.
  void SetUserName(const char* text, UINT textCodePage);

  // User units by the text of their names (bytes within one code page, decoded texts
  // across code pages); table units by id and prefix.
  bool operator==(const Unit& other) const;
  bool operator!=(const Unit& other) const { return !(*this == other); }
  // Ids above 112 count as 0 here as everywhere.
  bool Is(std::uint32_t unitId, std::uint32_t prefixIndex) const;
  bool IsNone() const;
  bool IsUser() const { return id == kUnitUser; }

  // The name's bytes up to the terminator (at most 20).
  std::string UserName() const;

  int GetQuantity() const;
  bool IsLengthOrVoltage() const;
  bool IsInSystem(int system) const;

  // Narrow text (ANSI bytes): user name, or prefix character and symbol.
  CStringA ToString() const;
  // Wide text: user name decoded, or prefix text and display text ("µm", "mm/s", "dag").
  CString ToWString() const;

  double GetDbReference() const;

  static constexpr std::uint32_t GetSize() { return 36; }
  // Length 36, id, prefix, the 20 name bytes, code page. False at the first failing write.
  bool WriteChunk(Stream& stream) const;
  // Starts from the undefined unit; a shorter chunk leaves the rest at its values.
  // False with the stream's code (20 when the data end inside the chunk).
  bool ReadChunk(Stream& stream);

  // {"id", "prefix", "user"}; "user" is UTF-8 (also written, empty, for table units).
  void WriteJson(Json::Value& object) const;
  // Takes "id" and "prefix" when unsigned; "user" into the name (code page 65001).
  // True when "user" held a text.
  bool ReadJson(const Json::Value& object);
};

// Predefined units (prefix 4 unless the name says otherwise).
inline constexpr Unit kUnitUndefined{0, kNoPrefix};
inline constexpr Unit kUnitUserDefined{1, kNoPrefix};
inline constexpr Unit kUnitHz{13, kNoPrefix};
inline constexpr Unit kUnitRpm{14, kNoPrefix};
inline constexpr Unit kUnitCpm{24, kNoPrefix};
inline constexpr Unit kUnitCps{25, kNoPrefix};
inline constexpr Unit kUnitGAcc{8, kNoPrefix};
inline constexpr Unit kUnitSecond{19, kNoPrefix};
inline constexpr Unit kUnitMillisecond{19, 5};
inline constexpr Unit kUnitGram{18, kNoPrefix};
inline constexpr Unit kUnitKilogram{18, 3};
inline constexpr Unit kUnitOunce{26, kNoPrefix};
inline constexpr Unit kUnitPound{47, kNoPrefix};
inline constexpr Unit kUnitMmPerS{5, 5};
inline constexpr Unit kUnitMPerS{5, kNoPrefix};
inline constexpr Unit kUnitInPerS{6, kNoPrefix};
inline constexpr Unit kUnitInPerS2{9, kNoPrefix};
inline constexpr Unit kUnitMicrometer{2, 6};
inline constexpr Unit kUnitMillimeter{2, 5};
inline constexpr Unit kUnitInch{3, kNoPrefix};
inline constexpr Unit kUnitMPerS2{7, kNoPrefix};
inline constexpr Unit kUnitMillivolt{12, 5};
inline constexpr Unit kUnitVolt{12, kNoPrefix};
inline constexpr Unit kUnitMil{4, kNoPrefix};
inline constexpr Unit kUnitCelsius{10, kNoPrefix};
inline constexpr Unit kUnitFahrenheit{27, kNoPrefix};
inline constexpr Unit kUnitKelvin{11, kNoPrefix};
inline constexpr Unit kUnitNewton{21, kNoPrefix};
inline constexpr Unit kUnitPascal{20, kNoPrefix};
inline constexpr Unit kUnitKilopascal{20, 3};
inline constexpr Unit kUnitMegapascal{20, 2};
inline constexpr Unit kUnitBar{28, kNoPrefix};
inline constexpr Unit kUnitAtm{29, kNoPrefix};
inline constexpr Unit kUnitPsi{30, kNoPrefix};
inline constexpr Unit kUnitAmpere{23, kNoPrefix};
inline constexpr Unit kUnitMilliampere{23, 5};
inline constexpr Unit kUnitWatt{22, kNoPrefix};
inline constexpr Unit kUnitKilowatt{22, 3};
inline constexpr Unit kUnitMegawatt{22, 2};
inline constexpr Unit kUnitDegree{31, kNoPrefix};
inline constexpr Unit kUnitPercent{32, kNoPrefix};
inline constexpr Unit kUnitMinute{33, kNoPrefix};
inline constexpr Unit kUnitHour{34, kNoPrefix};
inline constexpr Unit kUnitDay{35, kNoPrefix};
inline constexpr Unit kUnitGramMeter{110, kNoPrefix};
inline constexpr Unit kUnitGramMillimeter{111, kNoPrefix};
inline constexpr Unit kUnitOunceMeter{112, kNoPrefix};

// Table and prefix access.
const UnitTableEntry& GetUnitTableEntry(std::uint32_t id);  // row 0 above 112
char GetPrefixChar(std::uint32_t index);                    // '?' above 12
double GetPrefixMultiplier(std::uint32_t index);            // 1 above 12
const wchar_t* GetPrefixText(std::uint32_t index);          // L"?" above 12; L"da" for 11
// The index of a narrow prefix character; std::out_of_range ("invalid map<K, T> key")
// for a character outside "TGMk mµnpdcDh".
std::uint32_t GetPrefixIndex(char c);

// Appends (never clears) the selectable units of a quantity in the system, in list order.
void ListUnitsOfQuantity(std::vector<Unit>& list, int quantity, int system);

// The first row (in id order) carrying the old unit code, with the given prefix; the
// undefined unit for a code no row carries.
Unit UnitFromOldCode(std::uint32_t oldCode, std::uint32_t prefix);

// factor * value + offset. A value without value stays without value, and a result equal
// to the no-value marker becomes the canonical marker.
double ApplyUnitConversion(double value, double factor, double offset);

// Conversions. A null unit or detector pointer is a missing argument. Values may hold the
// no-value marker (m7100::IsUndefined); a result equal to it is stored as the marker.
// Order: 1 or 2 integrations, -1 or -2 differentiations, 0 none.
bool GetUnitConversion(const Unit& from, const Unit& to, double& factor, double& offset, int& order);
bool GetLinearUnitConversion(const Unit& from, const Unit& to, double& factor, double& offset);
bool GetUnitFactor(const Unit& from, const Unit& to, double& factor);
int GetUnitIntegrationOrder(const Unit* from, const Unit* to);
bool AreUnitsCompatible(const Unit* a, const Unit* b, bool allowIntegration, bool allowDifferentiation);
// Throws std::runtime_error "Error while recalculating value." when no plain conversion exists.
double RecalculateValue(double value, const Unit* from, const Unit* to);
// 1 on success, 0 when a unit is missing (output = input) or no plain conversion exists
// (output no value).
int ConvertAmplitude(double value, double& out, const Unit* from, const Unit* to, const int* fromDetector,
                     const int* toDetector);
bool ConvertValueToUnit(double& value, const Unit* from, const Unit* to, const int* fromDetector,
                        const int* toDetector);
bool ApplyDetectorConversion(double& value, const int* fromDetector, const int* toDetector);

bool ConvertAmplitudePhase(double amplitude, double phase, double frequency, double& outAmplitude,
                           double& outPhase, double& outFrequency, const Unit* from, const Unit* to,
                           const Unit* fromFrequencyUnit, const Unit* toFrequencyUnit, const int* fromDetector,
                           const int* toDetector, bool phaseConvention);

// The arguments of ConvertAmplitudePhase in one record.
struct AmplitudePhaseConversion {
  double amplitude = 0.0;
  double phase = 0.0;
  double frequency = 0.0;
  double* outAmplitude = nullptr;
  double* outPhase = nullptr;
  double* outFrequency = nullptr;
  const Unit* from = nullptr;
  const Unit* to = nullptr;
  const Unit* fromFrequencyUnit = nullptr;
  const Unit* toFrequencyUnit = nullptr;
  const int* fromDetector = nullptr;
  const int* toDetector = nullptr;
  bool phaseConvention = false;
};
// False also when an output pointer is null.
bool ConvertAmplitudePhaseArgs(const AmplitudePhaseConversion& args);

// Throws std::runtime_error "Error while recalculating amplitude." on failure.
double RecalculateAmplitude(double amplitude, double frequencyHz, const Unit* from, const Unit* to);

// The two process-wide default speed units (RPM until the configured speed unit is first
// read) of the data buffers and of the measurement definitions.
const Unit& DefaultBufferSpeedUnit();
const Unit& DefaultDefinitionSpeedUnit();

// The user decibel references: wide unit text to reference value; only entries above 0
// count. Filled by the settings loader.
std::map<std::wstring, double>& UserDbReferenceMap();

// Where the configured frequency and speed unit ids come from (the global options
// install their readers); until then both are 13 (Hz). A null reader restores that.
using UnitIdReader = std::uint32_t (*)();
void SetConfiguredUnitIdReaders(UnitIdReader frequencyUnit, UnitIdReader speedUnit);

// The long names of the units (the calculator's unit converter), one entry per table
// row 0..112 with its key for the text catalogue and the English default text.
struct UnitTextEntry {
  const wchar_t* key;
  const wchar_t* defaultText;
};
extern const UnitTextEntry kUnitNameTexts[kMaxUnitId + 1];
// The long name of a unit id (row 0's for ids above 112) in the loaded language
// (TranslatedUnitNames; rows 0, 1, 16 and 17 always in English).
CString GetUnitName(std::uint32_t id);

}  // namespace m7100

// Detector codes: 1 peak, 2 peak-to-peak, 3 RMS; any other pair gives 1.
double AmplitudeModeFactor(int from, int to);

// The configured frequency unit and speed unit of the global options (quantity other
// than frequency reads as Hz): factor against Hz, display text and unit value.
double GetFrequencyUnitCoef();
CString GetFrequencyUnitText();
m7100::Unit GetFrequencyUnit();
double GetSpeedUnitCoef();
CString GetSpeedUnitText();
m7100::Unit GetSpeedUnit();
// The same lookup for any id, without caching; always true.
bool LookupSpeedUnit(std::uint32_t id, CString& text, double& factor);
