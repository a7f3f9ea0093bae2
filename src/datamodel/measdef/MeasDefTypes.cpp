// Type change with per-type defaults, the setters and the type tests of MeasDef.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"

namespace {

// Changes a definition from one measurement type to another while keeping what both types share,
// and answers questions about the current type. SetType copies the old definition and loads the
// defaults of the new type; CarriedSettings then lists what to take over, and CarryOne moves it
// item by item from the copy. Setters and carry share the null handling of Store, so a type that
// lacks a setting is simply skipped. Density and min/max are wrappers whose measured settings
// belong to innerType. Tests on the effective type look through a wrapper, while tests on the
// member type see the wrapper itself.
bool IsWrapper(MeasType type) { return type == kMeasDensity || type == kMeasMinMax; }

bool IsOneOf(MeasType type, std::initializer_list<MeasType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The types a density may wrap with their settings kept. SetType replaces any other by kMeasStat,
// and GetSeverityDefaultsArg answers from the same set.
bool IsDensityInner(MeasType type) {
  return IsOneOf(type, {kMeasStat, kMeasSpeed, kMeasEnvStat, kMeasDc, kMeasSmax, kMeasSoundLevel,
                        kMeasEqSoundLevel, kMeasIrTemperature});
}

// The same for min/max, where SetType falls back to kMeasSpectrum.
bool IsMinMaxInner(MeasType type) {
  return IsOneOf(type, {kMeasSpectrum, kMeasOrda, kMeasEnvSpectrum, kMeasOrderSpectrum});
}

// Needs the severity types to stay next to each other in the enum.
bool IsEvaluation(MeasType type) { return type >= kMeasSeverity1 && type <= kMeasSeverity3; }

template <class T>
bool Store(T* target, const T* value) {
  // Null on either side means that the type has no such setting, or that the caller has no value.
  // The target then keeps what it had, which after a type change is the default.
  if (target == nullptr || value == nullptr) return false;
  *target = *value;
  return true;
}

// The settings the type change carries from the previous definition to the new one.
enum class Carry {
  Detection,
  Averages,
  Channel,
  SecondChannel,
  ThirdChannel,
  LowFrequency,
  HighFrequency,
  SampleCount,  // or a count made from the previous lines
  Unit,
  DefaultUnit,  // not carried: the default unit of the new type
  TriggerControl,
  Option,
  Lines,  // or lines made from the previous sample count
  Overlap,
  Window,
  SecondWindow,
  Averaging,  // averaging mode or spectrum code, converted between the two
  AveragingMode,
  // Carried through the getter and setter of the raw flag, not through GetZoomFlag, which also
  // looks at the full spectrum flag.
  Zoom,
  ZoomCenter,
  FullSpectrum,
  KloxSampleRate,
  FilterFrequency,
  OrderRange,
  Revolutions,
  FixedFrequency,
  Order,
  Estimator,
  EnvelopeLow,
  EnvelopeHigh,
  BandLow,
  Range,
  BandFraction,
  BandRange,
  Weighting,
  LeqInterval,
  Kovan,
  PolePairs,
  SecondCount,
  SupplyFrequency,
  MotorSpeed,
};

using C = Carry;

// What each new type takes over, in the order it is taken (the order matters where a
// flag decides whether a later setting exists: zoom before full spectrum before the
// second channel and window of a spectrum).
std::vector<Carry> CarriedSettings(MeasType type) {
  // A setting missing from a list keeps the default that SetType has just loaded, even if the
  // previous type had one. Adding a setting to a type therefore usually means adding it here as
  // well.
  switch (type) {
    case kMeasStat:
      return {C::Detection, C::Averages, C::Channel, C::LowFrequency, C::HighFrequency, C::SampleCount,
              C::Unit, C::TriggerControl, C::Option};
    case kMeasTime:
      return {C::Averages, C::Channel, C::LowFrequency, C::HighFrequency, C::SampleCount, C::Unit,
              C::TriggerControl};
    case kMeasOrbit:
      // The orbit types end with DefaultUnit: their default is a displacement unit, and the unit
      // of the previous type is not taken over.
      return {C::Averages, C::Channel, C::SecondChannel, C::HighFrequency, C::LowFrequency, C::SampleCount,
              C::TriggerControl, C::DefaultUnit};
    case kMeasSmax:
      return {C::Averages, C::Channel, C::SecondChannel, C::HighFrequency, C::LowFrequency, C::SampleCount,
              C::TriggerControl, C::DefaultUnit, C::Option};
    case kMeasComplexSmax:
      return {C::Averages, C::Channel, C::SecondChannel, C::HighFrequency, C::LowFrequency, C::SampleCount,
              C::TriggerControl, C::DefaultUnit, C::AveragingMode};
    case kMeasSpectrum:
      return {C::Averages, C::Channel, C::LowFrequency, C::HighFrequency, C::Lines, C::Overlap, C::Unit,
              C::Window, C::Averaging, C::Zoom, C::ZoomCenter, C::FullSpectrum, C::SecondChannel,
              C::SecondWindow};
    case kMeasSpectrum2:
      return {C::Averages, C::Channel, C::SecondChannel, C::LowFrequency, C::HighFrequency, C::Lines,
              C::Overlap, C::Unit, C::Window};
    case kMeasCepstrum:
      return {C::Averages, C::Channel, C::LowFrequency, C::HighFrequency, C::Lines, C::Overlap, C::Unit, C::Window};
    case kMeasSpeed: return {C::Averages, C::Option};
    case kMeasDc: return {C::Channel, C::Unit, C::Averages, C::Option};
    case kMeasKlox: return {C::Channel, C::KloxSampleRate, C::FilterFrequency, C::SampleCount, C::Unit};
    case kMeasKlox2:
      return {C::Channel, C::SecondChannel, C::KloxSampleRate, C::FilterFrequency, C::SampleCount, C::Unit};
    case kMeasOrda: return {C::Averages, C::Channel, C::Unit, C::OrderRange, C::Averaging, C::Revolutions};
    case kMeasAps:
      // The fixed frequency goes before the order, because an order can be stored only while the
      // fixed frequency is 0. In the reverse order the default fixed frequency would decide
      // whether the order is taken.
      return {C::Averages, C::Channel, C::Unit, C::AveragingMode, C::FixedFrequency, C::Order, C::Revolutions};
    case kMeasFrf:
      return {C::Averages, C::Channel, C::SecondChannel, C::Lines, C::Overlap, C::HighFrequency, C::Estimator,
              C::Window, C::SecondWindow};
    case kMeasEnvStat:
      return {C::EnvelopeLow, C::EnvelopeHigh, C::Detection, C::Channel, C::SampleCount, C::Averages, C::Option};
    case kMeasEnvSpectrum:
      return {C::EnvelopeLow, C::EnvelopeHigh, C::BandLow, C::Range,    C::Channel,
              C::Lines,       C::Window,       C::Averages, C::Averaging};
    case kMeasEnvTime: return {C::EnvelopeLow, C::EnvelopeHigh, C::Channel, C::SampleCount};
    case kMeasCenterLine: return {C::Channel, C::SecondChannel, C::Averages, C::DefaultUnit};
    case kMeasOctave:
      return {C::Channel, C::BandFraction, C::BandRange, C::Weighting, C::Averaging, C::Averages, C::Unit};
    case kMeasSoundLevel: return {C::Channel, C::Weighting, C::Averaging, C::Averages};
    case kMeasEqSoundLevel: return {C::Channel, C::Weighting, C::Averaging, C::Averages, C::LeqInterval};
    case kMeasKovan: return {C::Channel, C::Kovan};
    case kMeasPhaseShift:
      // The fixed frequency again comes ahead of the order, for the same reason as with kMeasAps.
      return {C::Channel, C::SecondChannel, C::Averages, C::FixedFrequency, C::Order, C::Revolutions};
    case kMeasFilteredOrbit:
      return {C::Averages, C::Channel, C::SecondChannel, C::Unit, C::OrderRange, C::AveragingMode};
    // Averaging, unlike AveragingMode, also converts from a spectrum code, so the choice survives
    // a change from a spectrum.
    case kMeasOrderSpectrum: return {C::Averages, C::Channel, C::Unit, C::Averaging};
    case kMeasMcsa:
      return {C::Channel,   C::SecondChannel,   C::ThirdChannel, C::PolePairs,
              C::SecondCount, C::SupplyFrequency, C::MotorSpeed};
    default: return {};  // the defaults stand
  }
}

}  // namespace

// ---- Default unit

m7100::Unit MeasTypeDefaultUnit(MeasType type, const std::vector<m7100::Unit>& availableUnits, int unitSystem) {
  // Every system other than the imperial one gets the metric units.
  const bool imperial = unitSystem == m7100::SystemImperial;
  m7100::Unit unit;
  switch (type) {
    case kMeasOrbit:
    case kMeasCenterLine:
    case kMeasSmax:
    case kMeasComplexSmax: unit = imperial ? m7100::kUnitMil : m7100::kUnitMicrometer; break;
    case kMeasSpeed: unit = m7100::DefaultDefinitionSpeedUnit(); break;
    case kMeasEnvStat:
    case kMeasEnvSpectrum:
    case kMeasEnvTime: unit = m7100::kUnitGAcc; break;
    case kMeasSoundLevel:
    case kMeasEqSoundLevel: unit = m7100::kUnitPascal; break;
    default: unit = imperial ? m7100::kUnitInPerS : m7100::kUnitMmPerS; break;
  }
  // An empty list sets no restriction. Otherwise the default is used only if it is listed.
  if (availableUnits.empty() || std::find(availableUnits.begin(), availableUnits.end(), unit) != availableUnits.end())
    return unit;
  // The next best choice is the first listed unit of the same quantity: if mm/s is wanted and only
  // in/s is offered for velocity, in/s is taken. Without such a unit the first one in the list is
  // used, so a list that is not empty always supplies the result.
  const int quantity = unit.GetQuantity();
  for (const m7100::Unit& available : availableUnits) {
    if (available.GetQuantity() == quantity) return available;
  }
  return availableUnits.front();
}

// ---- Type change

std::uint32_t MeasDef::AveragingModeFromSpectrum(std::uint32_t code) {
  // Codes 0 and 3 both become mode 0, so the conversion cannot be undone: code 3 turned into a
  // mode and back comes out as 0.
  switch (code) {
    case 0:
    case 3: return 0;
    case 1: return 1;
    case 2: return 2;
    default: return 3;
  }
}

// Modes 0 to 2 keep their number and any higher mode becomes code 4, which
// AveragingModeFromSpectrum turns back into 3.
std::uint32_t MeasDef::SpectrumAveragingFromMode(std::uint32_t mode) { return mode <= 2 ? mode : 4; }

namespace {

// Lines from a previous sample count: the range of its block size (3276800 beyond the
// table). A count that is not positive gives no lines.
bool LinesFromSampleCount(std::int32_t count, std::int32_t& lines) {
  if (count <= 0) return false;
  int range = 0;
  int size = 0;
  // The result is not checked, because a count beyond the table is still meant to give lines.
  // SampleCountFromLines does check it and then gives nothing.
  RoundUpSampleRate(count, range, size);
  lines = range;
  return true;
}

// A sample count from previous lines: the block size they need; none beyond the table.
bool SampleCountFromLines(std::int32_t lines, std::int32_t& count) {
  if (lines <= 0) return false;
  int range = 0;
  int size = 0;
  if (!RoundUpFmax(lines, range, size)) return false;
  count = size;
  return true;
}

// Copies the value as it is when both definitions store the same kind, and converts it only when
// the kinds differ. Trying the same kind first matters: going through the other would turn
// spectrum code 3 into 0. If the previous definition has neither, the default stays.
void CarryAveraging(MeasDef& def, const MeasDef& prev) {
  if (std::uint32_t* code = def.GetSpectrumAveragingPtr()) {
    if (const std::uint32_t* prevCode = prev.GetSpectrumAveragingPtrConst())
      *code = *prevCode;
    else if (const std::uint32_t* prevMode = prev.GetAveragingModePtrConst())
      *code = MeasDef::SpectrumAveragingFromMode(*prevMode);
  } else if (std::uint32_t* mode = def.GetAveragingModePtr()) {
    if (const std::uint32_t* prevMode = prev.GetAveragingModePtrConst())
      *mode = *prevMode;
    else if (const std::uint32_t* prevCode = prev.GetSpectrumAveragingPtrConst())
      *mode = MeasDef::AveragingModeFromSpectrum(*prevCode);
  }
}

// Moves one setting from the copy to the new definition. The getters look at the current type and
// settings of def, so an item carried earlier can decide whether a later one has a place to go.
void CarryOne(MeasDef& def, const MeasDef& prev, Carry what, const std::vector<m7100::Unit>& units, int system) {
  switch (what) {
    case C::Detection: def.SetDetectionType(prev.GetDetectionTypePtrConst()); break;
    case C::Averages: def.SetAverageCount(prev.GetAverageCountPtrConst()); break;
    case C::Channel: def.SetChannel(prev.GetChannelPtrConst()); break;
    case C::SecondChannel: def.SetSecondChannel(prev.GetSecondChannelPtrConst()); break;
    case C::ThirdChannel: def.SetThirdChannel(prev.GetThirdChannelPtrConst()); break;
    case C::LowFrequency: def.SetLowFrequency(prev.GetLowFrequencyPtrConst()); break;
    case C::HighFrequency: def.SetHighFrequency(prev.GetHighFrequencyPtrConst()); break;
    case C::SampleCount: {
      // Skips the conversion from lines when the new type has no sample count to fill.
      if (def.GetSampleCountPtr() == nullptr) break;
      // A stored count is preferred. Lines are converted only when the previous type had no count,
      // as in a change from a spectrum to a time signal.
      if (const std::int32_t* count = prev.GetSampleCountPtrConst()) {
        def.SetSampleCount(count);
      } else if (const std::int32_t* lines = prev.GetLinesPtrConst()) {
        std::int32_t made = 0;
        // If the lines are not positive or lie beyond the table, the default count is kept.
        if (SampleCountFromLines(*lines, made)) def.SetSampleCount(&made);
      }
      break;
    }
    case C::Unit: def.SetUnit(prev.GetUnitConst()); break;
    // Takes nothing from the previous definition; the unit follows from the new type, the
    // available units and the unit system.
    case C::DefaultUnit: def.SetUnitFromList(units, system); break;
    case C::TriggerControl: def.SetTriggerControl(prev.GetTriggerControlPtrConst()); break;
    case C::Option: def.SetStaticOption(prev.GetStaticOptionPtrConst()); break;
    // The mirror image of SampleCount: stored lines are preferred, and a previous sample count is
    // turned into lines when there are none.
    case C::Lines: {
      if (def.GetLinesPtr() == nullptr) break;
      if (const std::int32_t* lines = prev.GetLinesPtrConst()) {
        def.SetLines(lines);
      } else if (const std::int32_t* count = prev.GetSampleCountPtrConst()) {
        std::int32_t made = 0;
        if (LinesFromSampleCount(*count, made)) def.SetLines(&made);
      }
      break;
    }
    case C::Overlap: def.SetOverlap(prev.GetOverlapPtrConst()); break;
    case C::Window: def.SetWindow(prev.GetWindowPtrConst()); break;
    case C::SecondWindow: def.SetSecondWindow(prev.GetSecondWindowPtrConst()); break;
    case C::Averaging: CarryAveraging(def, prev); break;
    case C::AveragingMode: def.SetAveragingMode(prev.GetAveragingModePtrConst()); break;
    // The setter and the getter both use the same raw flag, so its value passes unchanged whatever
    // its sense.
    case C::Zoom: def.SetZoomFlag(prev.GetNonZoomFlagPtrConst()); break;
    case C::ZoomCenter: def.SetZoomCenterFrequency(prev.GetZoomCenterFrequencyPtrConst()); break;
    case C::FullSpectrum: def.SetFullSpectrumFlag(prev.GetFullSpectrumFlagPtrConst()); break;
    case C::KloxSampleRate: def.SetKloxSampleRate(prev.GetKloxSampleRatePtrConst()); break;
    case C::FilterFrequency: def.SetKloxFilterFrequency(prev.GetKloxFilterFrequencyPtrConst()); break;
    case C::OrderRange: def.SetOrderRange(prev.GetOrderRangePtrConst()); break;
    // Stored directly through the pointers, with the same null handling as the setters.
    case C::Revolutions: Store(def.GetRevolutionCountPtr(), prev.GetRevolutionCountPtrConst()); break;
    case C::FixedFrequency: def.SetFixedFrequency(prev.GetFixedFrequencyPtrConst()); break;
    case C::Order: Store(def.GetOrderPtr(), prev.GetOrderPtrConst()); break;
    case C::Estimator: def.SetFrfEstimator(prev.GetFrfEstimatorPtrConst()); break;
    case C::EnvelopeLow: def.SetEnvelopeLowFrequency(prev.GetEnvelopeLowFrequencyPtrConst()); break;
    case C::EnvelopeHigh: def.SetEnvelopeHighFrequency(prev.GetEnvelopeHighFrequencyPtrConst()); break;
    // The lower limit of the spectrum's own band, apart from the envelope filter limits carried by
    // EnvelopeLow and EnvelopeHigh.
    case C::BandLow: def.SetEnvelopeSpectrumLowFrequency(prev.GetEnvelopeSpectrumLowFrequencyPtrConst()); break;
    case C::Range: def.SetEnvelopeSpectrumHighFrequency(prev.GetEnvelopeSpectrumHighFrequencyPtrConst()); break;
    case C::BandFraction: def.SetOctaveFraction(prev.GetOctaveFractionPtrConst()); break;
    case C::BandRange: def.SetOctaveRange(prev.GetOctaveRangePtrConst()); break;
    case C::Weighting: def.SetWeighting(prev.GetWeightingPtrConst()); break;
    case C::LeqInterval: def.SetEqLevelInterval(prev.GetEqLevelIntervalPtrConst()); break;
    // Both frequencies and both values move together, so the new definition does not mix carried
    // ones with defaults when the previous type had all four.
    case C::Kovan:
      def.SetKovanFrequencyA(prev.GetKovanFrequencyAPtrConst());
      def.SetKovanValueA(prev.GetKovanValueAPtrConst());
      def.SetKovanFrequencyB(prev.GetKovanFrequencyBPtrConst());
      def.SetKovanValueB(prev.GetKovanValueBPtrConst());
      break;
    case C::PolePairs: Store(def.GetMcsaPolePairsPtr(), prev.GetMcsaPolePairsPtrConst()); break;
    case C::SecondCount: Store(def.GetMcsaCountBPtr(), prev.GetMcsaCountBPtrConst()); break;
    case C::SupplyFrequency: Store(def.GetMcsaSupplyFrequencyPtr(), prev.GetMcsaSupplyFrequencyPtrConst()); break;
    case C::MotorSpeed: Store(def.GetMcsaSpeedPtr(), prev.GetMcsaSpeedPtrConst()); break;
  }
}

}  // namespace

// With ownType set the definition itself changes its type, otherwise the type inside a wrapper.
// False means the type was refused and nothing changed; true also covers the cases where there was
// nothing to do.
bool MeasDef::SetType(MeasType t, const std::vector<m7100::Unit>& availableUnits, bool ownType, int unitSystem) {
  // A wrapper cannot be put inside another wrapper, so the two wrapper types are refused as inner
  // types.
  if (!IsKnownMeasType(t) || (!ownType && IsWrapper(t))) return false;
  // Asking for the type already in place keeps all settings; they are not reset to defaults.
  if ((ownType ? type : innerType) == t) return true;
  if (!ownType && !IsWrapper(type)) {
    // Only a wrapper reaches its settings through the inner type.
    innerType = t;
    return true;
  }

  // The copy must be made before the type changes, because the getters choose the settings by type
  // and the old ones would no longer be found afterwards.
  const MeasDef prev(*this);
  (ownType ? type : innerType) = t;

  if (IsWrapper(t)) {
    const bool density = t == kMeasDensity;
    // If the previous definition was a wrapper, this is the type it wrapped, so changing a density
    // into a min/max looks at the measurement inside.
    const MeasType prevEffective = prev.GetEffectiveMeasType();
    // The settings can stay as they are if the new wrapper may hold that type. A plain kMeasStat
    // turned into a density keeps its band, channel and unit this way.
    if (density ? IsDensityInner(prevEffective) : IsMinMaxInner(prevEffective)) {
      innerType = prevEffective;  // its settings stay
    } else {
      // A previous wrapper already holds its inner type there.
      if (!IsWrapper(prev.type)) innerType = prev.type;
      // The wrapped type does not fit, so this call changes it as an inner type. The member type
      // is already the wrapper and innerType the old type, so the copy made in the nested call
      // still finds the old settings and carries them. A time signal made into a density thus
      // becomes a kMeasStat with the same channel and band.
      SetType(density ? kMeasStat : kMeasSpectrum, availableUnits, false, unitSystem);
    }
    // Both wrappers have a duration, so it survives a change between them; a plain type has none
    // to offer.
    const bool prevHadDuration = IsWrapper(prev.type);
    if (density) {
      // The parameters start from their defaults, and the old values are then read from prev, not
      // from this object.
      innerParams.density = DensityParams{};
      // The number of bands is taken over only from another density, as a min/max has none.
      if (prev.type == kMeasDensity) innerParams.density.bandsPerInterval = prev.innerParams.density.bandsPerInterval;
      if (prevHadDuration) innerParams.density.duration = prev.GetDensityDuration();
    } else {
      innerParams.minMax = MinMaxParams{};
      if (prevHadDuration) innerParams.minMax.duration = prev.GetDensityDuration();
    }
  } else {
    // Defaults come first, so that whatever the previous type cannot supply has a defined value.
    // Loading them after the carry would wipe out the carried settings.
    LoadDefaultSettings(t);
    for (Carry what : CarriedSettings(t)) CarryOne(*this, prev, what, availableUnits, unitSystem);
  }

  // The sampling frequency appears in none of the carry lists, so it is passed on here. If the new
  // type or the previous one has none, nothing happens.
  SetSamplingFrequency(prev.GetSamplingFrequencyPtrConst());
  return true;
}

// ---- Setters

bool MeasDef::SetAverageCount(const std::uint32_t* value) { return Store(GetAverageCountPtr(), value); }
// Like the setters around it, this returns false and changes nothing if the value is null or the
// current type has no such setting. The value is not checked for range, so a limit has to be
// enforced by the caller.
bool MeasDef::SetChannel(const std::uint8_t* value) { return Store(GetChannelPtr(), value); }
bool MeasDef::SetSecondChannel(const std::uint8_t* value) { return Store(GetSecondChannelPtr(), value); }
bool MeasDef::SetThirdChannel(const std::uint8_t* value) { return Store(GetThirdChannelPtr(), value); }
bool MeasDef::SetLowFrequency(const float* value) { return Store(GetLowFrequencyPtr(), value); }
bool MeasDef::SetHighFrequency(const float* value) { return Store(GetHighFrequencyPtr(), value); }
// Writes the setting alone; bringing it into line with the band is the task of
// FixSamplingFrequency and ClampHighFrequency.
bool MeasDef::SetSamplingFrequency(const float* value) { return Store(GetSamplingFrequencyPtr(), value); }
bool MeasDef::SetLines(const std::int32_t* value) { return Store(GetLinesPtr(), value); }
bool MeasDef::SetSampleCount(const std::int32_t* value) { return Store(GetSampleCountPtr(), value); }
bool MeasDef::SetOverlap(const std::uint8_t* value) { return Store(GetOverlapPtr(), value); }
bool MeasDef::SetTriggerControl(const std::uint8_t* value) { return Store(GetTriggerControlPtr(), value); }
bool MeasDef::SetStaticOption(const std::uint32_t* value) { return Store(GetStaticOptionPtr(), value); }

// Chooses by the effective type, so a wrapper gets the unit of the measurement inside it. An empty
// list allows the plain default.
bool MeasDef::SetUnitFromList(const std::vector<m7100::Unit>& availableUnits, int unitSystem) {
  m7100::Unit* unit = GetUnit();
  if (unit == nullptr) return false;
  *unit = MeasTypeDefaultUnit(GetEffectiveMeasType(), availableUnits, unitSystem);
  return true;
}

bool MeasDef::SetUnit(const m7100::Unit* value) { return Store(GetUnit(), value); }
bool MeasDef::SetWindow(const m7100::WindowSetting* value) { return Store(GetWindowPtr(), value); }
bool MeasDef::SetSecondWindow(const m7100::WindowSetting* value) { return Store(GetSecondWindowPtr(), value); }
bool MeasDef::SetSpectrumAveraging(const std::uint32_t* value) { return Store(GetSpectrumAveragingPtr(), value); }
// A nonzero flag also switches off an existing zoom as far as GetZoomFlag is concerned, without
// clearing the zoom setting.
bool MeasDef::SetFullSpectrumFlag(const std::uint8_t* value) { return Store(GetFullSpectrumFlagPtr(), value); }
// Takes the raw flag as stored, which is why SetType can pass the previous one straight through.
bool MeasDef::SetZoomFlag(const std::uint8_t* value) { return Store(GetNonZoomFlagPtr(), value); }
bool MeasDef::SetZoomCenterFrequency(const float* value) { return Store(GetZoomCenterFrequencyPtr(), value); }
bool MeasDef::SetAveragingMode(const std::uint32_t* value) { return Store(GetAveragingModePtr(), value); }
bool MeasDef::SetDetectionType(const std::uint32_t* value) { return Store(GetDetectionTypePtr(), value); }
bool MeasDef::SetFrfEstimator(const std::uint32_t* value) { return Store(GetFrfEstimatorPtr(), value); }
bool MeasDef::SetEnvelopeLowFrequency(const float* value) { return Store(GetEnvelopeLowFrequencyPtr(), value); }
bool MeasDef::SetEnvelopeHighFrequency(const float* value) { return Store(GetEnvelopeHighFrequencyPtr(), value); }
bool MeasDef::SetEnvelopeSpectrumLowFrequency(const float* value) {
  return Store(GetEnvelopeSpectrumLowFrequencyPtr(), value);
}
bool MeasDef::SetEnvelopeSpectrumHighFrequency(const float* value) {
  return Store(GetEnvelopeSpectrumHighFrequencyPtr(), value);
}
bool MeasDef::SetKloxFilterFrequency(const float* value) { return Store(GetKloxFilterFrequencyPtr(), value); }
bool MeasDef::SetKloxSampleRate(const float* value) { return Store(GetKloxSampleRatePtr(), value); }
bool MeasDef::SetKloxDetector(const std::uint32_t* value) { return Store(GetKloxDetectorPtr(), value); }
bool MeasDef::SetOrderRange(const OrderRange* value) { return Store(GetOrderRangePtr(), value); }
// The value also decides whether an order applies, so set it before the order.
bool MeasDef::SetFixedFrequency(const double* value) { return Store(GetFixedFrequencyPtr(), value); }
bool MeasDef::SetOctaveFraction(const std::uint32_t* value) { return Store(GetOctaveFractionPtr(), value); }
bool MeasDef::SetOctaveRange(const std::uint32_t* value) { return Store(GetOctaveRangePtr(), value); }
bool MeasDef::SetWeighting(const std::uint32_t* value) { return Store(GetWeightingPtr(), value); }
bool MeasDef::SetEqLevelInterval(const std::int32_t* value) { return Store(GetEqLevelIntervalPtr(), value); }
bool MeasDef::SetKovanFrequencyA(const float* value) { return Store(GetKovanFrequencyAPtr(), value); }
bool MeasDef::SetKovanFrequencyB(const float* value) { return Store(GetKovanFrequencyBPtr(), value); }
bool MeasDef::SetKovanValueA(const float* value) { return Store(GetKovanValueAPtr(), value); }
bool MeasDef::SetKovanValueB(const float* value) { return Store(GetKovanValueBPtr(), value); }
bool MeasDef::SetWarningLevel(const double* value) { return Store(GetWarningLevelPtr(), value); }
bool MeasDef::SetDangerLevel(const double* value) { return Store(GetDangerLevelPtr(), value); }
bool MeasDef::SetRef100(const double* value) { return Store(GetRef100Ptr(), value); }
bool MeasDef::SetSourceId(const std::uint32_t* value) { return Store(GetSourceIdPtr(), value); }
// The duration is the one parameter that density and min/max share; SetType carries it between
// them.
bool MeasDef::SetDensityDuration(const std::uint32_t* value) { return Store(GetDensityDurationPtr(), value); }
bool MeasDef::SetDensityInterval(const std::uint32_t* value) { return Store(GetDensityIntervalPtr(), value); }
bool MeasDef::SetDensityBandsPerInterval(const std::uint32_t* value) {
  return Store(GetDensityBandsPerIntervalPtr(), value);
}

// ---- Type tests

bool MeasDef::IsAcSignal() const {
  const MeasType t = GetEffectiveMeasType();
  // Counts any known type as AC unless it is listed here, so a new type becomes AC by default. The
  // AC collector depends on this answer for types other than ultrasound and records.
  return IsKnownMeasType(t) && !IsOneOf(t, {kMeasSpeed, kMeasDc, kMeasCenterLine, kMeasBinary, kMeasIrTemperature});
}
// Centre line is included because it is measured from the DC part of its two channels, and
// CollectDcChannels uses this test to list them.
bool MeasDef::IsDc() const { return IsOneOf(GetEffectiveMeasType(), {kMeasDc, kMeasCenterLine}); }
bool MeasDef::IsSpeed() const { return GetEffectiveMeasType() == kMeasSpeed; }
bool MeasDef::IsBinary() const { return GetEffectiveMeasType() == kMeasBinary; }
bool MeasDef::IsIrTemperature() const { return GetEffectiveMeasType() == kMeasIrTemperature; }
bool MeasDef::IsKovan() const { return GetEffectiveMeasType() == kMeasKovan; }
bool MeasDef::IsCepstrum() const { return GetEffectiveMeasType() == kMeasCepstrum; }
bool MeasDef::IsOrderSpectrum() const { return GetEffectiveMeasType() == kMeasOrderSpectrum; }
bool MeasDef::IsEnvelopeType() const {
  return IsOneOf(GetEffectiveMeasType(), {kMeasEnvStat, kMeasEnvSpectrum, kMeasEnvTime});
}
bool MeasDef::IsSpectrumOrEnvelopeSpectrum() const {
  return IsOneOf(GetEffectiveMeasType(), {kMeasSpectrum, kMeasEnvSpectrum});
}
// Looks at the member type, so a wrapper gives false whatever it holds.
bool MeasDef::IsTimeOrOrbitOrForbit() const { return IsOneOf(type, {kMeasTime, kMeasOrbit, kMeasFilteredOrbit}); }

bool MeasDef::IsFullSpectrum() const {
  const std::uint8_t* full = GetFullSpectrumFlagPtrConst();
  // A type without the flag counts as one-sided.
  return full != nullptr && *full != 0;
}

bool MeasDef::GetZoomFlag() const {
  // The full spectrum flag wins over zoom: with both set, the spectrum is treated as not zoomed.
  // Callers rely on this instead of testing the two flags themselves.
  return GetEffectiveMeasType() == kMeasSpectrum && settings.spectrum.zoom != 0 && settings.spectrum.fullSpectrum == 0;
}

// Not the same as a channel count of 2: kMeasSpectrum2, kMeasFrf and kMeasKlox2 count two channels
// in GetChannelCount but are not listed here. The spectrum types depend on their full spectrum
// flag.
bool MeasDef::HasSecondChannel() const {
  const MeasType t = GetEffectiveMeasType();
  if (IsOneOf(t, {kMeasSpectrum, kMeasOrderSpectrum})) return IsFullSpectrum();
  return IsOneOf(t, {kMeasOrbit, kMeasCenterLine, kMeasSmax, kMeasFilteredOrbit, kMeasComplexSmax});
}

bool MeasDef::IsValueType() const {
  // Tests the member type, and the last condition depends on the order of the enum from
  // kMeasSeverity1 to kMeasOther.
  return IsOneOf(type, {kMeasStat, kMeasSpeed, kMeasAps, kMeasEnvStat, kMeasDc, kMeasCenterLine, kMeasSmax,
                        kMeasSoundLevel, kMeasEqSoundLevel, kMeasPhaseShift, kMeasIrTemperature, kMeasUltrasound,
                        kMeasComplexSmax, kMeasSeverity2, kMeasSeverity3, kMeasBear}) ||
         (type >= kMeasSeverity1 && type <= kMeasOther);
}

// A narrower set than IsValueType: the types with a phase or a second axis, such as kMeasAps and
// kMeasCenterLine, are left out.
bool MeasDef::IsScalarValueType() const {
  return IsOneOf(type, {kMeasStat, kMeasSpeed, kMeasEnvStat, kMeasDc, kMeasSmax, kMeasSoundLevel, kMeasEqSoundLevel});
}

// Both high band tests treat these types as special regardless of any frequency setting.
bool MeasDef::IsDirectInputType() const {
  return IsOneOf(GetEffectiveMeasType(), {kMeasSpeed, kMeasDc, kMeasCenterLine, kMeasBinary, kMeasUltrasound});
}

bool MeasDef::IsNotSpeedOrEnvelope() const {
  return !IsOneOf(GetEffectiveMeasType(), {kMeasSpeed, kMeasEnvStat, kMeasEnvSpectrum, kMeasEnvTime});
}

bool MeasDef::AllowsDerivedUnit() const {
  return IsOneOf(GetEffectiveMeasType(), {kMeasOrda, kMeasAps, kMeasFilteredOrbit, kMeasOrderSpectrum});
}

bool MeasDef::AllowsIntegratedUnit() const {
  const MeasType t = GetEffectiveMeasType();
  // The first part is an enum range, so a type inserted between kMeasStat and kMeasSpectrum2 would
  // be allowed without being named.
  return (t >= kMeasStat && t <= kMeasSpectrum2) ||
         IsOneOf(t, {kMeasOrda, kMeasAps, kMeasFrf, kMeasSmax, kMeasOctave, kMeasSoundLevel, kMeasEqSoundLevel,
                     kMeasCepstrum, kMeasFilteredOrbit, kMeasOrderSpectrum, kMeasComplexSmax});
}

bool MeasDef::HasBandSetting() const {
  return IsOneOf(GetEffectiveMeasType(), {kMeasStat, kMeasTime, kMeasOrbit, kMeasSpectrum, kMeasKlox, kMeasKlox2,
                                          kMeasEnvStat, kMeasEnvSpectrum, kMeasEnvTime, kMeasSmax, kMeasCepstrum,
                                          kMeasComplexSmax});
}

bool MeasDef::HasDecimation() const {
  // The listed types deliver a spectrum or cepstrum from lines; any other type answers true, even
  // an unknown one.
  return !IsOneOf(GetEffectiveMeasType(), {kMeasSpectrum, kMeasSpectrum2, kMeasFrf, kMeasCepstrum, kMeasOrderSpectrum});
}

// True if the lower band limit is 0 or if the type belongs to the group that has no such limit to
// set. The limit is read from whichever setting the type uses: filter frequency, envelope or plain
// low frequency.
bool MeasDef::IsBandUnset() const {
  const MeasType t = GetEffectiveMeasType();
  if (IsOneOf(t, {kMeasOrda, kMeasAps, kMeasFrf, kMeasPhaseShift, kMeasFilteredOrbit, kMeasOrderSpectrum}) ||
      IsEvaluation(t))
    return true;
  const float* low = nullptr;
  if (IsOneOf(t, {kMeasKlox, kMeasKlox2}))
    low = GetKloxFilterFrequencyPtrConst();
  else if (IsEnvelopeType())
    low = GetEnvelopeLowFrequencyPtrConst();
  else if (IsOneOf(t, {kMeasStat, kMeasTime, kMeasOrbit, kMeasSpectrum, kMeasSpectrum2, kMeasSmax, kMeasCepstrum,
                       kMeasComplexSmax}))
    low = GetLowFrequencyPtrConst();  // null for a zoomed spectrum
  // A type with no branch above leaves the pointer null and gives false. So does NaN, which does
  // not equal 0.
  return low != nullptr && *low == 0.0f;
}

// Types listed first need no lower limit and pass at once. For the rest the limit must exist and
// be 0 or more, so a type not named here at all gives false.
bool MeasDef::HasValidLowFrequency() const {
  const MeasType t = GetEffectiveMeasType();
  if (IsOneOf(t, {kMeasOrbit, kMeasOrda, kMeasAps, kMeasFrf, kMeasSmax, kMeasOctave, kMeasSoundLevel,
                  kMeasEqSoundLevel, kMeasPhaseShift, kMeasFilteredOrbit, kMeasOrderSpectrum, kMeasMcsa,
                  kMeasComplexSmax}))
    return true;
  // Must return before the limit is looked up, since a zoomed spectrum has none and would fail the
  // final test.
  if (t == kMeasSpectrum && GetZoomFlag()) return true;
  const float* low = nullptr;
  if (t == kMeasKovan)
    low = GetKovanFrequencyAPtrConst();
  else if (IsOneOf(t, {kMeasStat, kMeasTime, kMeasSpectrum, kMeasSpectrum2, kMeasCepstrum}))
    low = GetLowFrequencyPtrConst();
  // 0 is accepted, although IsBandUnset reports it as unset. NaN fails the comparison.
  return low != nullptr && *low >= 0.0f;
}

bool MeasDef::HasNonZeroHighFrequency() const {
  const float* high = GetHighFrequencyPtrConst();
  // A NaN band counts as nonzero, because it compares unequal to 0.
  return high != nullptr && *high != 0.0f;
}

bool MeasDef::IsHighFrequencyUnset() const {
  // Types other than kMeasStat report the band as unset even when they hold one; a wrapper around
  // a kMeasStat does too.
  if (type != kMeasStat) return true;
  return !HasNonZeroHighFrequency();
}

bool MeasDef::IsDimensionlessDetection() const {
  const std::uint32_t* detection = GetDetectionTypePtrConst();  // null when entered by hand
  // Detection codes 3 and 4 yield a plain number, so the unit of the signal does not apply to the
  // result.
  return detection != nullptr && (*detection == 3 || *detection == 4);
}

namespace {

// RMS, Scaled 0-P, Scaled P-P: the detections of the standard severity values.
bool IsSeverityDetection(std::uint32_t detection) { return detection == 0 || detection == 6 || detection == 7; }

}  // namespace

bool MeasDef::IsIsoVelocityStat() const {
  if (type != kMeasStat) return false;
  const StatSettings& s = settings.stat;
  // The exact comparison works because 10 and 1000 can be represented exactly as floats. A band of
  // 2 to 1000 Hz fails here but passes IsIsoSeverityStat.
  return IsSeverityDetection(s.detection) && s.lowFrequency == 10.0f && s.highFrequency == 1000.0f &&
         s.unit.GetQuantity() == m7100::QuantityVelocity;
}

bool MeasDef::IsIsoSeverityStat() const {
  if (type != kMeasStat) return false;
  const StatSettings& s = settings.stat;
  if (!IsSeverityDetection(s.detection)) return false;
  switch (s.unit.GetQuantity()) {
    // Velocity may start below 10 Hz but must end at exactly 1000 Hz. Acceleration needs a start
    // of at least 500 Hz and an end of at least 16000 Hz. Other quantities do not qualify.
    case m7100::QuantityVelocity: return s.lowFrequency <= 10.0f && s.highFrequency == 1000.0f;
    case m7100::QuantityAcceleration: return s.lowFrequency >= 500.0f && s.highFrequency >= 16000.0f;
    default: return false;
  }
}

bool MeasDef::IsOctaveWeighted() const {
  switch (GetEffectiveMeasType()) {
    // For octaves only range code 0 counts, while both sound level types do so whatever their
    // settings.
    case kMeasOctave: return settings.octave.bandRange == 0;
    case kMeasSoundLevel:
    case kMeasEqSoundLevel: return true;
    default: return false;
  }
}

bool MeasDef::IsTriggerControlled() const {
  const std::uint8_t* trigger = GetTriggerControlPtrConst();
  // A type without the setting counts as running free, so callers need not check for it first.
  return trigger != nullptr && *trigger != 0;
}

bool MeasDef::CanUseTrigger() const {
  // A spectrum qualifies only with time synchronous averaging, and that excludes a zoomed one.
  return IsOneOf(GetEffectiveMeasType(), {kMeasTime, kMeasOrbit}) || IsTimeSynchronous();
}

// The same two conditions under which GetOverlapForMode returns 0; the two must be changed
// together.
bool MeasDef::IsOverlapApplicable(int processingMode) const {
  return !IsTimeSynchronous() && !m7100::IgnoresOverlap(processingMode);
}

bool MeasDef::HasFixedFrequency() const {
  const double* fixed = GetFixedFrequencyPtrConst();
  // False both for a missing setting and for 0, which means following the speed. A negative or NaN
  // value satisfies neither this test nor HasZeroFixedFrequency.
  return fixed != nullptr && *fixed > 0.0;
}

bool MeasDef::HasZeroFixedFrequency() const {
  const double* fixed = GetFixedFrequencyPtrConst();
  return fixed != nullptr && *fixed == 0.0;
}

bool MeasDef::HasZeroTrackingFrequency() const {
  switch (GetEffectiveMeasType()) {
    case kMeasAps:
    // These two types can run at a fixed frequency, so the setting decides: 0 follows the speed,
    // 50 does not.
    case kMeasPhaseShift: return HasZeroFixedFrequency();
    // Orders, filtered orbit and order spectrum have no fixed frequency: they always
    // follow the speed.
    case kMeasOrda:
    case kMeasFilteredOrbit:
    case kMeasOrderSpectrum: return true;
    default: return false;
  }
}

// Adds the speed measurement itself to the types that follow the speed.
bool MeasDef::HasZeroOrderFrequency() const { return IsSpeed() || HasZeroTrackingFrequency(); }

bool MeasDef::IsMcsaSupplyFrequencyAuto() const {
  const float* supply = GetMcsaSupplyFrequencyPtrConst();
  // The negated comparison makes 0, negative values and NaN all mean automatic. A type without the
  // setting gives false, not automatic.
  return supply != nullptr && !(*supply > 0.0f);
}

bool MeasDef::IsMcsaSpeedAuto() const {
  const float* speed = GetMcsaSpeedPtrConst();
  // The same rule as for the supply frequency: anything that is not a positive number means
  // automatic.
  return speed != nullptr && !(*speed > 0.0f);
}

// Answers for the wrapper this definition already is, and innerType plays no part. A density
// accepts kMeasStat but not kMeasSpectrum, a min/max the other way round, and a plain type accepts
// nothing.
bool MeasDef::GetSeverityDefaultsArg(MeasType innerCandidate) const {
  if (type == kMeasDensity) return IsDensityInner(innerCandidate);
  if (type == kMeasMinMax) return IsMinMaxInner(innerCandidate);
  return false;
}
