/*
 * Turns values, amplitudes and phases from one unit into another and keeps the configured
 * frequency and speed units. Conversions look up both table rows, derive a factor and offset, and
 * find how many time integrations separate the two quantities. Plain values accept only order 0,
 * while ConvertAmplitudePhase also carries out the integration, which needs a frequency. The
 * no-value marker passes through the scaling steps unchanged. The configured-unit getters at the
 * end read an id through an installed reader and share caches that are refilled when that id
 * changes.
 */
#include <stdexcept>

#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/units/Unit.h"

namespace m7100 {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kDetectorRms = 3;

int QuantityOf(std::uint32_t id) { return GetUnitTableEntry(id).quantity; }

// A relation (d/dt or integral id) leads to quantity q; a missing relation (id 0) never does.
bool LeadsTo(std::uint32_t relation, int q) { return relation != kUnitNone && QuantityOf(relation) == q; }

// How often a value in unit a must be integrated (positive) or differentiated (negative)
// to reach quantity q through the table's relations; 0 when no chain reaches it.
int RelationOrder(const Unit& a, int q) {
  // Single steps are tried before double ones, and chains longer than two are not searched. An
  // acceleration row whose integral is a velocity, whose own integral is a length, gives 2 for
  // length; the way back gives -2.
  const UnitTableEntry& row = GetUnitTableEntry(a.id);
  if (LeadsTo(row.integral, q)) return 1;
  if (LeadsTo(row.derivative, q)) return -1;
  if (row.integral != kUnitNone && LeadsTo(GetUnitTableEntry(row.integral).integral, q)) return 2;
  if (row.derivative != kUnitNone && LeadsTo(GetUnitTableEntry(row.derivative).derivative, q)) return -2;
  return 0;
}

// Compares the raw name bytes and ignores the code page, unlike Unit::operator==, which decodes
// names from different code pages. Callers that test the units for equality first therefore accept
// such pairs before they get here.
bool SameUserName(const Unit& a, const Unit& b) { return a.UserName() == b.UserName(); }

// The scale and offset between two table units, from their table factors and prefixes.
void TableConversion(const Unit& from, const Unit& to, double& factor, double& offset) {
  const UnitTableEntry& a = GetUnitTableEntry(from.id);
  const UnitTableEntry& b = GetUnitTableEntry(to.id);
  const double pA = GetPrefixMultiplier(from.prefix);
  const double pB = GetPrefixMultiplier(to.prefix);
  // A shown value x stands for x * pA in the bare unit, so the base value is (x * pA - a.offset) /
  // a.factor. Putting that into the target row and dividing by pB gives both lines. For rows with
  // factor 1, offset 0 and factor 1.8, offset 32, without prefixes, 20 becomes 1.8 * 20 + 32 = 68.
  factor = (b.factor / a.factor) * (pA / pB);
  offset = b.offset / pB - factor * a.offset / pA;
}

// A conversion without integration.
bool PlainConversion(const Unit& from, const Unit& to, double& factor, double& offset) {
  // When the units are related only through integration the result is false, although factor and
  // offset have already been overwritten. Use them only after true.
  int order = 0;
  return GetUnitConversion(from, to, factor, offset, order) && order == 0;
}

double Scale(double value, double factor) { return ApplyUnitConversion(value, factor, 0.0); }

void SetAllUndefined(double& a, double& b, double& c) {
  SetUndefined(a);
  SetUndefined(b);
  SetUndefined(c);
}

}  // namespace

double ApplyUnitConversion(double value, double factor, double offset) {
  // Must come before the arithmetic: scaling the marker would yield an ordinary-looking number
  // that later checks no longer recognise as missing.
  if (IsUndefined(value)) return UndefinedValue();
  const double result = factor * value + offset;
  return IsUndefined(result) ? UndefinedValue() : result;
}

bool GetUnitConversion(const Unit& from, const Unit& to, double& factor, double& offset, int& order) {
  // The outputs start as the identity, so they are valid for two user units of the same name and
  // also hold 1, 0 and 0 whenever the function returns false.
  factor = 1.0;
  offset = 0.0;
  order = 0;
  const int qA = from.GetQuantity();
  const int qB = to.GetQuantity();
  if (qA == QuantityUndefined || qB == QuantityUndefined) return false;
  if (qA == QuantityUser || qA != qB) {
    if (qA == qB) return SameUserName(from, to);
    // For different quantities the factor covers only the table scales and prefixes. The
    // dependence on frequency is left to the caller, who must look at order before using the
    // factor.
    order = RelationOrder(from, qB);
    if (order == 0) return false;
  }
  TableConversion(from, to, factor, offset);
  return true;
}

bool GetLinearUnitConversion(const Unit& from, const Unit& to, double& factor, double& offset) {
  factor = 1.0;
  offset = 0.0;
  const int qA = from.GetQuantity();
  const int qB = to.GetQuantity();
  // Unlike GetUnitConversion this never follows the derivative and integral relations, so a true
  // result always means a conversion within one quantity.
  if (qA == QuantityUndefined || qA != qB) return false;
  if (qA == QuantityUser) return SameUserName(from, to);
  TableConversion(from, to, factor, offset);
  return true;
}

bool GetUnitFactor(const Unit& from, const Unit& to, double& factor) {
  factor = 1.0;
  const int qA = from.GetQuantity();
  if (qA == QuantityUndefined || qA != to.GetQuantity()) return false;
  if (qA == QuantityUser) return SameUserName(from, to);
  // The row offsets are left out, which suits differences and amplitudes but not absolute readings
  // in units with a shifted zero.
  factor = (GetPrefixMultiplier(from.prefix) / GetPrefixMultiplier(to.prefix)) *
           (GetUnitTableEntry(to.id).factor / GetUnitTableEntry(from.id).factor);
  return true;
}

int GetUnitIntegrationOrder(const Unit* from, const Unit* to) {
  if (!from || !to) return 0;
  const int qB = to->GetQuantity();
  // The result 0 is ambiguous: it stands for equal quantities, a missing or undefined unit, and
  // quantities no chain connects. Use AreUnitsCompatible to tell these apart.
  if (qB == from->GetQuantity() || qB == QuantityUndefined) return 0;
  return RelationOrder(*from, qB);
}

bool AreUnitsCompatible(const Unit* a, const Unit* b, bool allowIntegration, bool allowDifferentiation) {
  if (!a || !b) return false;
  const int qA = a->GetQuantity();
  const int qB = b->GetQuantity();
  if (qA == QuantityUndefined || qB == QuantityUndefined) return false;
  if (qA == QuantityUser && qB == QuantityUser) return SameUserName(*a, *b);
  if (qA == qB) return true;
  // The sign chooses which permission counts: going from acceleration to velocity needs
  // allowIntegration, and the reverse needs allowDifferentiation. Order 0 fails both tests.
  const int order = RelationOrder(*a, qB);
  return (order > 0 && allowIntegration) || (order < 0 && allowDifferentiation);
}

double RecalculateValue(double value, const Unit* from, const Unit* to) {
  if (!from || !to) throw std::runtime_error("Error while recalculating value.");
  // A missing value is returned before the units are compared, so it does not throw even for
  // incompatible units. The equality test below likewise lets two undefined units through, which
  // PlainConversion would refuse.
  if (IsUndefined(value)) return UndefinedValue();
  if (*from == *to) return value;
  double factor = 1.0;
  double offset = 0.0;
  if (!PlainConversion(*from, *to, factor, offset)) throw std::runtime_error("Error while recalculating value.");
  return ApplyUnitConversion(value, factor, offset);
}

int ConvertAmplitude(double value, double& out, const Unit* from, const Unit* to, const int* fromDetector,
                     const int* toDetector) {
  if (!from || !to) {
    out = value;
    return 0;
  }
  if (IsUndefined(value)) {
    out = UndefinedValue();
    return 1;
  }
  double converted = value;
  if (*from != *to) {
    double factor = 1.0;
    double offset = 0.0;
    if (!PlainConversion(*from, *to, factor, offset)) {
      out = UndefinedValue();
      return 0;
    }
    // The offset is applied here, whereas ConvertAmplitudePhase drops it, so the two can differ
    // for units with a shifted zero.
    converted = ApplyUnitConversion(value, factor, offset);
  }
  if (fromDetector && toDetector) converted = Scale(converted, AmplitudeModeFactor(*fromDetector, *toDetector));
  out = converted;
  return 1;
}

bool ConvertValueToUnit(double& value, const Unit* from, const Unit* to, const int* fromDetector,
                        const int* toDetector) {
  if (!from || !to) return false;
  if (IsUndefined(value)) return true;
  bool converted = true;
  if (*from != *to) {
    double factor = 1.0;
    double offset = 0.0;
    converted = PlainConversion(*from, *to, factor, offset);
    if (converted) value = ApplyUnitConversion(value, factor, offset);
  }
  // The detector step does not depend on the unit step. It also runs when no plain conversion
  // exists, so a false return can come with a changed value.
  if (fromDetector && toDetector) value = Scale(value, AmplitudeModeFactor(*fromDetector, *toDetector));
  return converted;
}

bool ApplyDetectorConversion(double& value, const int* fromDetector, const int* toDetector) {
  // Tested before the pointers, so a missing value counts as success even without detectors.
  if (IsUndefined(value)) return true;
  if (!fromDetector || !toDetector) return false;
  value = Scale(value, AmplitudeModeFactor(*fromDetector, *toDetector));
  return true;
}

bool ConvertAmplitudePhase(double amplitude, double phase, double frequency, double& outAmplitude,
                           double& outPhase, double& outFrequency, const Unit* from, const Unit* to,
                           const Unit* fromFrequencyUnit, const Unit* toFrequencyUnit, const int* fromDetector,
                           const int* toDetector, bool phaseConvention) {
  if (!from || !to || !fromFrequencyUnit || !toFrequencyUnit || !fromDetector || !toDetector) {
    outAmplitude = amplitude;
    outPhase = phase;
    outFrequency = frequency;
    return false;
  }
  // From here on a failure clears all three outputs, while the missing-argument case above copies
  // the inputs through. Both return false. The inputs are passed by value, so the outputs may
  // refer to the caller's input variables.
  auto fail = [&] {
    SetAllUndefined(outAmplitude, outPhase, outFrequency);
    return false;
  };
  if (*from == *to && *fromFrequencyUnit == *toFrequencyUnit && *fromDetector == *toDetector) {
    outAmplitude = amplitude;
    outPhase = phase;
    outFrequency = frequency;
    return true;
  }

  // Only the reported frequency. The integration below starts again from the original frequency
  // and converts it to Hz, whatever the target frequency unit is.
  double convertedFrequency = frequency;
  if (!IsUndefined(frequency) && *fromFrequencyUnit != *toFrequencyUnit) {
    double factor = 1.0;
    double offset = 0.0;
    if (!PlainConversion(*fromFrequencyUnit, *toFrequencyUnit, factor, offset)) return fail();
    convertedFrequency = ApplyUnitConversion(frequency, factor, offset);
  }
  const double modeFactor = AmplitudeModeFactor(*fromDetector, *toDetector);
  // Equal units skip the table lookup, so undefined units are accepted here too and need no
  // positive frequency; only the detector and the frequency unit change.
  if (*from == *to) {
    outAmplitude = Scale(amplitude, modeFactor);
    outPhase = phase;
    outFrequency = convertedFrequency;
    return true;
  }

  double factor = 1.0;
  double offset = 0.0;
  int order = 0;
  if (!GetUnitConversion(*from, *to, factor, offset, order)) return fail();
  // Amplitudes scale only: an offset (temperatures) has no meaning for them.
  double newAmplitude = Scale(Scale(amplitude, factor), modeFactor);
  double newPhase = phase;
  if (order != 0) {
    // Integration and differentiation depend on the angular frequency, so zero or negative values
    // are refused. The negated comparison also catches NaN.
    if (IsUndefined(frequency) || !(frequency > 0.0)) return fail();
    double hz = frequency;
    if (!fromFrequencyUnit->Is(kUnitHz.id, kNoPrefix)) {
      double toHz = 1.0;
      double toHzOffset = 0.0;
      if (!PlainConversion(*fromFrequencyUnit, kUnitHz, toHz, toHzOffset)) return fail();
      hz = ApplyUnitConversion(frequency, toHz, toHzOffset);
    }
    // Takes the angular frequency in radians per second: 3000 rpm is 50 Hz, hence about 314.16. A
    // positive order integrates and a negative one differentiates, changing amplitude and phase in
    // place.
    if (!IntegrateAmplPhase(newAmplitude, newPhase, kTwoPi * hz, order, phaseConvention)) return fail();
  }
  outAmplitude = newAmplitude;
  outPhase = newPhase;
  outFrequency = convertedFrequency;
  return true;
}

bool ConvertAmplitudePhaseArgs(const AmplitudePhaseConversion& args) {
  // The outputs are dereferenced into references in the call below, so they must be checked here;
  // null inputs are left to ConvertAmplitudePhase.
  if (!args.outAmplitude || !args.outPhase || !args.outFrequency) return false;
  return ConvertAmplitudePhase(args.amplitude, args.phase, args.frequency, *args.outAmplitude, *args.outPhase,
                               *args.outFrequency, args.from, args.to, args.fromFrequencyUnit, args.toFrequencyUnit,
                               args.fromDetector, args.toDetector, args.phaseConvention);
}

double RecalculateAmplitude(double amplitude, double frequencyHz, const Unit* from, const Unit* to) {
  double outAmplitude = 0.0;
  double outPhase = 0.0;
  double outFrequency = 0.0;
  // Equal detectors and equal frequency units leave just the unit change. The phase starts at 0
  // and its result is dropped. The frequency matters only if the units differ by an integration,
  // and a null unit ends in the exception.
  if (!ConvertAmplitudePhase(amplitude, 0.0, frequencyHz, outAmplitude, outPhase, outFrequency, from, to, &kUnitHz,
                             &kUnitHz, &kDetectorRms, &kDetectorRms, false))
    throw std::runtime_error("Error while recalculating amplitude.");
  return outAmplitude;
}

// ---- User decibel references and the configured frequency and speed units

std::map<std::wstring, double>& UserDbReferenceMap() {
  // Created on the first call and shared by all callers, so changes made through the reference
  // affect later decibel lookups.
  static std::map<std::wstring, double> map;
  return map;
}

namespace {

Unit g_bufferSpeedUnit{kUnitRpm};
Unit g_definitionSpeedUnit{kUnitRpm};

std::uint32_t HzId() { return kUnitHz.id; }

UnitIdReader g_frequencyIdReader = HzId;
UnitIdReader g_speedIdReader = HzId;

// What the configured-unit getters hand out for one setting, refreshed when the
// configured id changes.
struct ConfiguredUnitCache {
  std::uint32_t lastId = 0;
  double factor = 1.0;
  // Borrowed from the unit table row, not owned by the cache.
  const wchar_t* text = L"";
  Unit unit;
};

ConfiguredUnitCache g_frequencyCache;
ConfiguredUnitCache g_speedCache;

// The row of a configured id: anything but a frequency unit reads as Hz.
std::uint32_t FrequencyRowId(std::uint32_t id) { return QuantityOf(id) == QuantityFrequency ? id : kUnitHz.id; }

// True when the configured id changed and the cache was filled anew.
bool Refresh(ConfiguredUnitCache& cache, UnitIdReader reader) {
  const std::uint32_t id = reader();
  // The raw configured id is compared, not the row it maps to, so an id that falls back to Hz is
  // not looked up again on each call. With the default reader the first call finds 13 against 0
  // and fills the cache.
  if (id == cache.lastId) return false;
  cache.lastId = id;
  const std::uint32_t rowId = FrequencyRowId(id);
  const UnitTableEntry& row = GetUnitTableEntry(rowId);
  cache.factor = row.factor;
  cache.text = row.display;
  // The unit of the row whose factor and text are handed out, so that the three agree.
  cache.unit = Unit(rowId, kNoPrefix);
  return true;
}

void RefreshSpeed() {
  // The two default speed units follow only when a speed getter runs. DefaultBufferSpeedUnit and
  // DefaultDefinitionSpeedUnit do not refresh anything themselves, and references they returned
  // earlier show the new unit.
  if (!Refresh(g_speedCache, g_speedIdReader)) return;
  g_bufferSpeedUnit = g_speedCache.unit;
  g_definitionSpeedUnit = g_speedCache.unit;
}

}  // namespace

const Unit& DefaultBufferSpeedUnit() { return g_bufferSpeedUnit; }
const Unit& DefaultDefinitionSpeedUnit() { return g_definitionSpeedUnit; }

void SetConfiguredUnitIdReaders(UnitIdReader frequencyUnit, UnitIdReader speedUnit) {
  // Substituting HzId keeps the readers non-null, so Refresh can call them unchecked. The caches
  // are not cleared here; the next getter call compares the new reader's id.
  g_frequencyIdReader = frequencyUnit ? frequencyUnit : HzId;
  g_speedIdReader = speedUnit ? speedUnit : HzId;
}

}  // namespace m7100

double AmplitudeModeFactor(int from, int to) {
  constexpr int kPeak = 1;
  constexpr int kPeakToPeak = 2;
  constexpr int kRms = 3;
  // The factors hold for a sine wave: an amplitude of 10 peak is 20 peak-to-peak or about 7.07
  // RMS, and 10 peak-to-peak is about 3.54 RMS. Equal codes fall through to 1.
  if (from == kPeak && to == kPeakToPeak) return 2.0;
  if (from == kPeak && to == kRms) return 0.7071067811865475;
  if (from == kPeakToPeak && to == kPeak) return 0.5;
  if (from == kPeakToPeak && to == kRms) return 0.35355339059327373;
  if (from == kRms && to == kPeak) return 1.4142135623730951;
  if (from == kRms && to == kPeakToPeak) return 2.8284271247461903;
  return 1.0;
}

double GetFrequencyUnitCoef() {
  // Each getter refreshes first, so they can be called in any order and follow a changed setting
  // without notification.
  m7100::Refresh(m7100::g_frequencyCache, m7100::g_frequencyIdReader);
  return m7100::g_frequencyCache.factor;
}

CString GetFrequencyUnitText() {
  m7100::Refresh(m7100::g_frequencyCache, m7100::g_frequencyIdReader);
  return CString(m7100::g_frequencyCache.text);
}

m7100::Unit GetFrequencyUnit() {
  m7100::Refresh(m7100::g_frequencyCache, m7100::g_frequencyIdReader);
  return m7100::g_frequencyCache.unit;
}

double GetSpeedUnitCoef() {
  m7100::RefreshSpeed();
  return m7100::g_speedCache.factor;
}

CString GetSpeedUnitText() {
  m7100::RefreshSpeed();
  return CString(m7100::g_speedCache.text);
}

m7100::Unit GetSpeedUnit() {
  m7100::RefreshSpeed();
  return m7100::g_speedCache.unit;
}

bool LookupSpeedUnit(std::uint32_t id, CString& text, double& factor) {
  // Works on the given id alone and leaves the speed cache and the default speed units untouched.
  // An id of another quantity yields the text and factor of Hz.
  const m7100::UnitTableEntry& row = m7100::GetUnitTableEntry(m7100::FrequencyRowId(id));
  text = row.display;
  factor = row.factor;
  return true;
}
