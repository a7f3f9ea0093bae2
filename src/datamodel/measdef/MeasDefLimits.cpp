/*
 * Decides which settings a measurement of a given type may have, and checks or corrects single
 * settings against those limits. Sets of numeric type codes drive everything: small predicates
 * group the codes, the getters turn a group into a limit, a list or nothing, and the checks
 * compare a value with what the getters return. A null limit or an empty list means that the type
 * has no such restriction. A failed check either puts in a replacement, when the options ask for
 * correction, or reports a violation naming the setting. Unit checks also depend on the units of
 * the inputs carried in the options, and the default unit is chosen by trying candidates through
 * that same check.
 */
#include "datamodel/measdef/MeasDefLimits.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "datamodel/measdef/SettingChecks.h"

// Shared instance that IsAmplitudeUnitAllowed at the end reads, so changing its fields changes the
// answers for all users of that function. Static objects in other translation units should not
// count on it during their own construction, because C++ does not fix the order of dynamic
// initialisation between units.
MeasDefLimits g_MeasDefLimits;

namespace {

bool IsOneOf(MeasType type, std::initializer_list<MeasType> codes) {
  return std::find(codes.begin(), codes.end(), type) != codes.end();
}

// Both ends are included: InRange(type, 1, 4) accepts 1, 2, 3 and 4. The ranges used below rely on
// the numeric order of the type codes, so renumbering a type moves it into or out of groups.
bool InRange(MeasType type, MeasType first, MeasType last) { return type >= first && type <= last; }

// Decides three getters together: minimum, maximum and special list of the low frequency. Adding a
// type here therefore gives it all three at once.
bool HasBandLowLimits(MeasType type) { return InRange(type, 1, 4) || IsOneOf(type, {17, 22, 33}); }
bool IsKlox(MeasType type) { return type == 7 || type == 8; }
bool IsEnvelope(MeasType type) { return InRange(type, 12, 14); }

// Returns the address of its argument, not a copy. The getters pass fields of the limits object,
// so the pointer stays valid as long as that object and shows later changes to the field. A
// temporary must not be passed, as the pointer would dangle once the calling expression ends.
template <class T>
const T* If(bool applies, const T& value) {
  return applies ? &value : nullptr;
}

template <class T, class V>
bool Contains(std::span<const T> list, V value) {
  // The value is converted to the element type before comparing, which lets the quantity of a unit
  // be looked up in a list of 32-bit integers. For floats the match is exact, with no tolerance.
  return std::find(list.begin(), list.end(), static_cast<T>(value)) != list.end();
}

// A value of a list of whole numbers; kind 1 otherwise.
bool CheckInIntList(int setting, std::int32_t* value, const std::int32_t* fallback, std::span<const std::int32_t> list,
                    const ValidationOptions& options) {
  // A null value means that the caller has no such setting to check, which counts as passing. Many
  // checks below keep the same convention, so callers can hand over optional settings without
  // testing them first.
  if (value == nullptr || Contains(list, *value)) return true;
  return SettleFailedCheck(*value, fallback, options, SettingViolation(kViolationNotAllowed, setting));
}

bool CheckFloatList(int setting, float* value, const float* fallback, std::span<const float> list,
                    const ValidationOptions& options) {
  return CheckInList(setting, value, fallback, list.data(), list.size(), options);
}

// A value of at most `last` (a code of a small table); kind 1 otherwise.
bool CheckCode(int setting, std::uint32_t* value, const std::uint32_t* fallback, std::uint32_t last,
               const ValidationOptions& options) {
  // The value is unsigned, so zero is the natural lower end and one comparison is enough. With
  // `last` = 7 the codes 0 to 7 pass and 8 fails.
  if (value == nullptr || *value <= last) return true;
  return SettleFailedCheck(*value, fallback, options, SettingViolation(kViolationNotAllowed, setting));
}

// Both flags are off, so a unit that reaches voltage only through integration or derivation does
// not count. They stand in the same positions as the integration and derivation permissions in
// UnitFitsInput.
bool IsVoltage(const m7100::Unit& unit) {
  return m7100::AreUnitsCompatible(&unit, &m7100::kUnitMillivolt, false, false);
}

}  // namespace

// ---- Type predicates

bool MeasTypeIsAcSignal(MeasType type) { return !IsOneOf(type, {6, 15, 16, 18, 26}); }
bool MeasTypeIsBinary(MeasType type) { return type == 18; }
bool MeasTypeIsDc(MeasType type) { return type == 15 || type == 16; }
bool MeasTypeIsSpeed(MeasType type) { return type == 6; }
bool MeasTypeIsIrTemperature(MeasType type) { return type == 26; }
// Membership has two effects: units reached by integrating the input become acceptable for the
// type, and ClampLowFrequencyForIntegration starts to act on its low frequency.
bool MeasTypeAllowsIntegration(MeasType type) {
  return InRange(type, 1, 5) || InRange(type, 9, 11) || InRange(type, 19, 22) || IsOneOf(type, {17, 28, 29, 33});
}
// These types may use units reached by derivation, through the derivation permission. Types 9, 10,
// 28 and 29 are also in the integration group, so they get both directions.
bool MeasTypeIsOrderBased(MeasType type) { return IsOneOf(type, {9, 10, 28, 29}); }
// This group selects the types with a continuous range for the high frequency, and those for which
// CheckHighFrequency can accept a high frequency of zero.
bool MeasTypeIsTimeDomain(MeasType type) { return IsOneOf(type, {1, 2, 3, 17, 33}); }
bool MeasTypeIsDensityInner(MeasType type) { return IsOneOf(type, {1, 6, 12, 15, 17, 20, 21, 26}); }
bool MeasTypeIsMinMaxInner(MeasType type) { return IsOneOf(type, {4, 9, 13, 29}); }
bool MeasTypeHasOrderOption(MeasType type) { return IsOneOf(type, {4, 9, 10, 28, 29}); }
bool IsNotOne(MeasType type) { return type != 1; }
// Negative zero passes because it compares equal to zero; NaN fails because a comparison with it
// is false.
bool IsNonNegative(float value) { return value >= 0.0f; }

// ---- Units

UnitPermissions GetUnitPermissions(MeasType type, bool dcSpeedUnits) {
  UnitPermissions permissions;
  // Permissions follow from the type alone, except for rpm, which also needs the caller's flag.
  // Type 15 with dcSpeedUnits set gets millivolts and rpm, while type 6 gets none of the four and
  // must match its input directly.
  permissions.integration = MeasTypeAllowsIntegration(type);
  permissions.derivation = MeasTypeIsOrderBased(type);
  permissions.millivolts = !IsOneOf(type, {6, 18, 26});
  permissions.rpm = dcSpeedUnits && MeasTypeIsDc(type);
  return permissions;
}

// One of three routes is enough. The first compares the unit with the input, with integration or
// derivation if permitted; the other two look only at the unit itself, so a permitted voltage or
// rpm fits whatever the input delivers.
bool UnitFitsInput(const m7100::Unit& unit, const m7100::Unit* input, const UnitPermissions& permissions) {
  return m7100::AreUnitsCompatible(input, &unit, permissions.integration, permissions.derivation) ||
         (permissions.millivolts && IsVoltage(unit)) ||
         (permissions.rpm && m7100::AreUnitsCompatible(&unit, &m7100::kUnitRpm, false, false));
}

// The unit has to fit all inputs, not just one. With an empty list the result is true, so without
// known inputs only the other tests of IsUnitAllowed restrict the unit.
bool UnitFitsInputs(const m7100::Unit& unit, const std::vector<const m7100::Unit*>& inputs,
                    const UnitPermissions& permissions) {
  return std::all_of(inputs.begin(), inputs.end(),
                     [&](const m7100::Unit* input) { return UnitFitsInput(unit, input, permissions); });
}

// ---- Limits by type

const std::uint8_t* MeasDefLimits::GetChannelCount(MeasType type) const {
  // Null tells the channel checks that there is no count to compare with; they still refuse equal
  // channels. The order below matters: types 15, 16 and 18 must be picked out before the final
  // return, which treats what is left as AC. Type 15 thus gets the DC count, type 18 the binary
  // count and type 4 the AC count.
  if (!InRange(type, 1, 33) || IsOneOf(type, {6, 19, 20, 21, 25, 26, 27, 30, 31})) return nullptr;
  if (MeasTypeIsDc(type)) return &dcChannelCount;
  if (MeasTypeIsBinary(type)) return &binaryInputCount;
  return &acChannelCount;
}

const float* MeasDefLimits::GetMinBandLowFrequency(MeasType type) const {
  return If(HasBandLowLimits(type), minBandLowFrequency);
}
// Wider than the matching minimum getter: types 7 and 8 share this maximum but take their minimum
// from GetMinKloxLowFrequency. CheckKloxLowFrequency combines the two.
const float* MeasDefLimits::GetMaxBandLowFrequency(MeasType type) const {
  return If(HasBandLowLimits(type) || IsKlox(type), maxBandLowFrequency);
}
const float* MeasDefLimits::GetMinKloxLowFrequency(MeasType type) const { return If(IsKlox(type), minKloxLowFrequency); }
const float* MeasDefLimits::GetMinBandHighFrequency(MeasType type) const {
  return If(MeasTypeIsTimeDomain(type), minBandHighFrequency);
}
const float* MeasDefLimits::GetMaxBandHighFrequency(MeasType type) const {
  return If(MeasTypeIsTimeDomain(type), maxBandHighFrequency);
}
const float* MeasDefLimits::GetMinDemodLowFrequency(MeasType type) const {
  return If(IsEnvelope(type), minDemodLowFrequency);
}
const float* MeasDefLimits::GetMaxDemodLowFrequency(MeasType type) const {
  return If(IsEnvelope(type), maxDemodLowFrequency);
}
const float* MeasDefLimits::GetMinDemodHighFrequency(MeasType type) const {
  return If(IsEnvelope(type), minDemodHighFrequency);
}
const float* MeasDefLimits::GetMaxDemodHighFrequency(MeasType type) const {
  return If(IsEnvelope(type), maxDemodHighFrequency);
}
const float* MeasDefLimits::GetMinEnvelopedLowFrequency(MeasType type) const {
  return If(IsEnvelope(type), minEnvelopedLowFrequency);
}
const float* MeasDefLimits::GetMaxEnvelopedLowFrequency(MeasType type) const {
  return If(IsEnvelope(type), maxEnvelopedLowFrequency);
}
const std::uint8_t* MeasDefLimits::GetMaxOverlap(MeasType type) const {
  return If(IsOneOf(type, {4, 5, 11, 22}), maxOverlap);
}

// Some types have a list only, others a list plus the range from the band-high getters. Type 4 has
// just the list, whereas type 2 has both, and CheckHighFrequency passes on whatever exists. The
// returned span refers to storage in this object and must not outlive it.
std::span<const float> MeasDefLimits::GetHighFrequencyList(MeasType type) const {
  if (InRange(type, 1, 4) || IsOneOf(type, {11, 17, 22, 33})) return highFrequencies;
  if (type == 5) return highFrequencies5;
  if (type == 29) return highFrequencies29;
  return {};
}

// An empty span means that the type has no restriction on lines, and CheckLines then accepts
// whatever it is given.
std::span<const std::int32_t> MeasDefLimits::GetLineCountList(MeasType type) const {
  if (IsOneOf(type, {4, 5, 11, 13, 22})) return lineCounts;
  if (type == 29) return lineCounts29;
  return {};
}

// Here an empty span does not switch the check off: CheckSamples then still asks for a count above
// zero.
std::span<const std::int32_t> MeasDefLimits::GetSampleCountList(MeasType type) const {
  if (IsOneOf(type, {2, 3, 7, 8, 14, 17, 33})) return sampleCounts;
  return {};
}

std::span<const float> MeasDefLimits::GetKloxSamplingList(MeasType type) const {
  if (IsKlox(type)) return kloxSamplingFrequencies;
  return {};
}

std::span<const float> MeasDefLimits::GetSpecialLowFrequencyList(MeasType type) const {
  if (HasBandLowLimits(type)) return specialLowFrequencies;
  return {};
}

// Restricts the physical quantity of a unit before its relation to the inputs is considered. An
// empty span leaves the quantity open. For types with a list even millivolts must have a listed
// quantity, since IsUnitAllowed looks here first.
std::span<const std::int32_t> MeasDefLimits::GetUnitQuantityList(MeasType type) const {
  if (IsEnvelope(type)) return envelopeUnitQuantities;
  if (type == 20 || type == 21) return soundUnitQuantities;
  return {};
}

// ---- Checks of single settings

bool MeasDefLimits::CheckDuration(std::uint32_t* value, const std::uint32_t* fallback,
                                  const ValidationOptions& options) const {
  return CheckRange(kMeasParamDuration, value, fallback, &minDuration, &maxDuration, kBoundWhole, options);
}

// The codes 0 to 7 are accepted, the same for all types.
bool MeasDefLimits::CheckDetection(std::uint32_t* value, const std::uint32_t* fallback,
                                   const ValidationOptions& options) const {
  return CheckCode(kMeasParamDetection, value, fallback, 7, options);
}

// Looks at two channels as a pair, and either pointer may be null. Channel numbers start at zero,
// so with a count of 4 the numbers 0 to 3 pass and 4 is outside.
bool MeasDefLimits::CheckChannels(MeasType type, std::uint8_t* a, std::uint8_t* b, const std::uint8_t* fallbackA,
                                  const std::uint8_t* fallbackB, const ValidationOptions& options) const {
  const std::uint8_t* count = GetChannelCount(type);
  const auto outside = [count](const std::uint8_t* channel) { return count && channel && *channel >= *count; };
  SettingViolation problem;
  // Later tests overwrite earlier ones, so one problem at most is reported and equality wins. With
  // a count of 4 and both channels at 4, the result is the violation for equal settings, not the
  // one for a channel outside the range.
  if (outside(a)) problem = SettingViolation(kViolationNotAllowed, kMeasParamChannel);
  if (outside(b)) problem = SettingViolation(kViolationNotAllowed, kMeasParamSecondChannel);
  if (a && b && *a == *b) problem = SettingViolation(kViolationSameSettings, kMeasParamChannel, kMeasParamSecondChannel);
  // The violation still has its initial kind, so none of the tests above applied.
  if (problem.kind == kViolationUnchecked) return true;
  // Correction needs a fallback for each channel that is present; if one is missing, neither
  // channel is touched and the problem is reported even in correcting mode. Both are replaced
  // together, because changing only the bad one could make it equal to the other.
  if (options.correct && (a == nullptr || fallbackA) && (b == nullptr || fallbackB)) {
    if (a) *a = *fallbackA;
    if (b) *b = *fallbackB;
    return true;
  }
  return ReportViolation(options, std::move(problem));
}

// Works like the check of two channels but takes no fallbacks. The last matching test decides what
// is reported: when all three channels are equal, the first and third are named.
bool MeasDefLimits::CheckThreeChannels(MeasType type, std::uint8_t* a, std::uint8_t* b, std::uint8_t* c,
                                       const ValidationOptions& options) const {
  const std::uint8_t* count = GetChannelCount(type);
  const auto outside = [count](const std::uint8_t* channel) { return count && channel && *channel >= *count; };
  const auto same = [](const std::uint8_t* x, const std::uint8_t* y) { return x && y && *x == *y; };
  SettingViolation problem;
  if (outside(a)) problem = SettingViolation(kViolationNotAllowed, kMeasParamChannel);
  if (outside(b)) problem = SettingViolation(kViolationNotAllowed, kMeasParamSecondChannel);
  if (outside(c)) problem = SettingViolation(kViolationNotAllowed, kMeasParamThirdChannel);
  if (same(a, b)) problem = SettingViolation(kViolationSameSettings, kMeasParamChannel, kMeasParamSecondChannel);
  if (same(b, c)) problem = SettingViolation(kViolationSameSettings, kMeasParamSecondChannel, kMeasParamThirdChannel);
  if (same(a, c)) problem = SettingViolation(kViolationSameSettings, kMeasParamChannel, kMeasParamThirdChannel);
  if (problem.kind == kViolationUnchecked) return true;
  // All present channels are rewritten, including those that were fine, because fixed distinct
  // numbers cannot collide with one another. Channels 2, 2 and 5 become 0, 1 and 2.
  if (options.correct) {
    if (a) *a = 0;
    if (b) *b = 1;
    if (c) *c = 2;
    return true;
  }
  return ReportViolation(options, std::move(problem));
}

// Types with band limits may match either the range or the special list. For types 7 and 8 only
// the maximum is available here; their minimum is applied by CheckKloxLowFrequency.
bool MeasDefLimits::CheckLowFrequency(MeasType type, float* value, const float* fallback,
                                      const ValidationOptions& options) const {
  const std::span<const float> list = GetSpecialLowFrequencyList(type);
  return CheckRangeOrList(kMeasParamLowFrequency, value, fallback, GetMinBandLowFrequency(type),
                          GetMaxBandLowFrequency(type), list.empty() ? nullptr : list.data(), list.size(),
                          kBoundFrequency, options);
}

bool MeasDefLimits::CheckKloxLowFrequency(MeasType type, float* value, const float* fallback,
                                          const ValidationOptions& options) const {
  if (!IsKlox(type)) return true;
  return CheckRangeOrList(kMeasParamKloxLowFrequency, value, fallback, GetMinKloxLowFrequency(type),
                          GetMaxBandLowFrequency(type), nullptr, 0, kBoundFrequency, options);
}

bool MeasDefLimits::CheckDemodLowFrequency(MeasType type, float* value, const float* fallback,
                                           const ValidationOptions& options) const {
  return CheckRange(kMeasParamEnvelopeLowFrequency, value, fallback, GetMinDemodLowFrequency(type),
                    GetMaxDemodLowFrequency(type), kBoundFrequency, options);
}

bool MeasDefLimits::CheckEnvelopedLowFrequency(MeasType type, float* value, const float* fallback,
                                               const ValidationOptions& options) const {
  return CheckRange(kMeasParamEnvelopedLowFrequency, value, fallback, GetMinEnvelopedLowFrequency(type),
                    GetMaxEnvelopedLowFrequency(type), kBoundFrequency, options);
}

bool MeasDefLimits::CheckHighFrequency(MeasType type, float* value, const float* fallback,
                                       const ValidationOptions& options, bool wideBand,
                                       const float* companion) const {
  if (value == nullptr) return true;
  // For time-domain types zero is let through before the list and range are consulted. The
  // companion blocks this shortcut when it is zero too: type 2 with value 0 and companion 10
  // passes here, but with companion 0 it goes on to the normal check. A null companion does not
  // block it.
  if (MeasTypeIsTimeDomain(type) && *value == 0.0f && (companion == nullptr || *companion != 0.0f)) return true;
  // In wide-band mode the span from 76800 up to the maximum, both ends included, is accepted for
  // all types, even those whose own list lacks the value. Lower values still take the normal
  // check.
  if (wideBand && *value >= 76800.0f && *value <= maxBandHighFrequency) return true;
  const std::span<const float> list = GetHighFrequencyList(type);
  return CheckRangeOrList(kMeasParamHighFrequency, value, fallback, GetMinBandHighFrequency(type),
                          GetMaxBandHighFrequency(type), list.empty() ? nullptr : list.data(), list.size(),
                          kBoundFrequency, options);
}

// Uses its own list, independent of the type, and knows neither the zero shortcut nor the
// wide-band span of CheckHighFrequency.
bool MeasDefLimits::CheckShortHighFrequency(float* value, const float* fallback,
                                            const ValidationOptions& options) const {
  return CheckFloatList(kMeasParamHighFrequency, value, fallback, shortHighFrequencies, options);
}

bool MeasDefLimits::CheckDemodHighFrequency(MeasType type, float* value, const float* fallback,
                                            const ValidationOptions& options) const {
  return CheckRange(kMeasParamEnvelopeHighFrequency, value, fallback, GetMinDemodHighFrequency(type),
                    GetMaxDemodHighFrequency(type), kBoundFrequency, options);
}

bool MeasDefLimits::CheckRange13(MeasType type, float* value, const float* fallback,
                                 const ValidationOptions& options) const {
  // Other types have no such setting, so their value passes unread.
  if (type != 13) return true;
  return CheckFloatList(kMeasParamEnvelopedRange, value, fallback, ranges13, options);
}

bool MeasDefLimits::CheckCentreFrequency(float* value, const float* fallback, const ValidationOptions& options) const {
  return CheckRange(kMeasParamCentreFrequency, value, fallback, &minCentreFrequency, &maxCentreFrequency,
                    kBoundFrequency, options);
}

bool MeasDefLimits::CheckKloxSampling(MeasType type, float* value, const float* fallback,
                                      const ValidationOptions& options) const {
  if (!IsKlox(type)) return true;
  return CheckFloatList(kMeasParamKloxSampling, value, fallback, kloxSamplingFrequencies, options);
}

bool MeasDefLimits::CheckSamples(MeasType type, std::int32_t* value, const std::int32_t* fallback,
                                 const ValidationOptions& options, bool triggerControlled) const {
  if (value == nullptr) return true;
  // Under trigger control the value is judged as a trigger count, with its own range and its own
  // default. The caller's fallback is ignored in this branch and the type plays no part.
  if (triggerControlled)
    return CheckRange(kMeasParamSamples, value, &defaultTriggerCount, &minTriggerCount, &maxTriggerCount, kBoundWhole,
                      options);
  const std::span<const std::int32_t> list = GetSampleCountList(type);
  // With a list, the count has to be one of its entries; without one, a positive count is enough.
  // For type 1, which has no list, 100 passes and 0 fails.
  if (list.empty() ? *value > 0 : Contains(list, *value)) return true;
  return SettleFailedCheck(*value, fallback, options, SettingViolation(kViolationNotAllowed, kMeasParamSamples));
}

bool MeasDefLimits::CheckLines(MeasType type, std::int32_t* value, const std::int32_t* fallback,
                               const ValidationOptions& options) const {
  const std::span<const std::int32_t> list = GetLineCountList(type);
  if (list.empty()) return true;
  return CheckInIntList(kMeasParamLines, value, fallback, list, options);
}

bool MeasDefLimits::CheckOverlap(MeasType type, std::uint8_t* value, const std::uint8_t* fallback,
                                 const ValidationOptions& options) const {
  // Null means that the type has no overlap limit, so the value passes whatever it is. Otherwise
  // the maximum itself is still allowed.
  const std::uint8_t* maximum = GetMaxOverlap(type);
  if (value == nullptr || maximum == nullptr || *value <= *maximum) return true;
  return SettleFailedCheck(*value, fallback, options,
                           SettingViolation(kViolationAtMost, kMeasParamOverlap,
                                            std::make_shared<m7100::LimitValueTempl<int>>(kBoundWhole, *maximum)));
}

// Three tests in sequence, all of which must pass: the quantity list of the type, the refusal of
// voltage, and the fit with the inputs in the options. GetDefaultUnit calls this for its
// candidates, so a stricter rule here also changes which default is chosen.
bool MeasDefLimits::IsUnitAllowed(MeasType type, const m7100::Unit& unit, const ValidationOptions& options) const {
  const UnitPermissions permissions = GetUnitPermissions(type, options.dcSpeedUnits);
  const std::span<const std::int32_t> quantities = GetUnitQuantityList(type);
  if (!quantities.empty() && !Contains(quantities, unit.GetQuantity())) return false;
  // A type that takes no voltage (speed, binary, IR temperature) refuses it even from
  // an input that delivers volts.
  if (!permissions.millivolts && IsVoltage(unit)) return false;
  return UnitFitsInputs(unit, options.allowedUnits, permissions);
}

// Needs no fallback from the caller: the replacement is derived from the type, the unit system and
// the input units in the same options.
bool MeasDefLimits::CheckUnit(MeasType type, m7100::Unit* unit, const ValidationOptions& options) const {
  if (unit == nullptr || IsUnitAllowed(type, *unit, options)) return true;
  if (options.correct) {
    *unit = GetDefaultUnit(type, options);
    return true;
  }
  return ReportViolation(options, SettingViolation(kViolationNotAllowed, kMeasParamUnit));
}

bool MeasDefLimits::CheckOrders(float* value, const float* fallback, const ValidationOptions& options) const {
  return CheckFloatList(kMeasParamOrders, value, fallback, orderCounts, options);
}

bool MeasDefLimits::CheckOrder(float* value, const float* fallback, const ValidationOptions& options) const {
  if (value == nullptr) return true;
  // NaN needs its own test, because comparing it with the minimum gives false and it would get
  // past the next check.
  if (std::isnan(*value))
    return SettleFailedCheck(*value, fallback, options, SettingViolation(kViolationNotAllowed, kMeasParamOrder));
  // The lower limit is exclusive: a value equal to minOrder fails, hence the "greater than"
  // violation with that limit attached. It is tested apart from the upper limit for this reason.
  if (*value <= minOrder)
    return SettleFailedCheck(*value, fallback, options,
                             SettingViolation(kViolationGreaterThan, kMeasParamOrder,
                                              std::make_shared<m7100::LimitValueTempl<float>>(kBoundDecimal, minOrder)));
  // The lower end is settled above, so only the maximum is passed on. The cast gives the null
  // pointer the float type of the other arguments.
  return CheckRange(kMeasParamOrder, value, fallback, static_cast<const float*>(nullptr), &maxOrder, kBoundDecimal,
                    options);
}

bool MeasDefLimits::CheckResolution(std::uint32_t* value, const std::uint32_t* fallback,
                                    const ValidationOptions& options) const {
  // The bounds are passed by address in the type of the value, so the minimum is first converted
  // into a local of that type.
  const std::uint32_t minimum = static_cast<std::uint32_t>(minResolution);
  return CheckRange(kMeasParamResolution, value, fallback, &minimum, &maxResolution, kBoundWhole, options);
}

bool MeasDefLimits::CheckResultType(std::uint32_t* value, const std::uint32_t* fallback,
                                    const ValidationOptions& options) const {
  return CheckCode(kMeasParamResultType, value, fallback, 3, options);
}

bool MeasDefLimits::CheckWindowLength(const ValidationOptions& options, m7100::WindowSetting& window, int blockLength,
                                      int sampleRate, int lengthSetting) const {
  // The limit is exclusive: a length equal to minWindowTime is not enough. A length that passes
  // leaves the shift unread.
  if (window.length > minWindowTime) return true;
  if (options.correct) {
    // Without a block duration there is no length to put in: the check just fails.
    if (blockLength <= 0 || sampleRate <= 0) return false;
    // The replacement is half the block duration in milliseconds, and the shift is half of that. A
    // block of 2048 samples at 8192 per second lasts 250 ms, giving a length of 125 ms and a shift
    // of 62.5 ms. The casts come before the division, since dividing the integers would drop the
    // fraction and give 0 here.
    window.length = static_cast<float>(blockLength) / static_cast<float>(sampleRate) * 1000.0f * 0.5f;
    window.shift = window.length * 0.5f;
    return true;
  }
  return ReportViolation(options, SettingViolation(kViolationGreaterThan, lengthSetting,
                                                   std::make_shared<m7100::LimitValueTempl<float>>(
                                                       kBoundDecimal, minWindowTime)));
}

bool MeasDefLimits::CheckWindow(const ValidationOptions& options, m7100::WindowSetting* window, int blockLength,
                                int sampleRate) const {
  if (window == nullptr) return true;
  // Only transient and exponential windows have a time span to judge; the other kinds are accepted
  // without looking at the block.
  if (window->kind != m7100::WindowSetting::kTransient && window->kind != m7100::WindowSetting::kExponential)
    return true;
  // Without a block the window's time span cannot be judged: only the plain kinds pass.
  if (blockLength != 0 &&
      CheckWindowLength(options, *window, blockLength, sampleRate, kMeasParamWindowLength))
    return true;
  // Reached when there is no block or the length check returned false. Switching to Hanning
  // removes the dependence on a time span, so this correction works even where CheckWindowLength
  // had no duration to compute from.
  if (options.correct) {
    window->kind = m7100::WindowSetting::kHanning;
    return true;
  }
  return ReportViolation(options, SettingViolation(kViolationNotAllowed, kMeasParamWindow));
}

bool MeasDefLimits::CheckWindow2(const ValidationOptions& options, m7100::WindowSetting* window, int blockLength,
                                 int sampleRate) const {
  if (window == nullptr) return true;
  // This compares the numeric order of the window kinds, so kinds after kFlatTop are refused for
  // the second window. Adding or reordering kinds changes what passes here.
  if (window->kind > m7100::WindowSetting::kFlatTop) {
    if (options.correct) {
      window->kind = m7100::WindowSetting::kHanning;
      return true;
    }
    return ReportViolation(options, SettingViolation(kViolationNotAllowed, kMeasParamSecondWindow));
  }
  if (window->kind != m7100::WindowSetting::kTransient && window->kind != m7100::WindowSetting::kExponential)
    return true;
  // Unlike in CheckWindow, the result of the length check is final: a transient or exponential
  // window that fails keeps its kind, and a block length of zero is handled inside that call.
  return CheckWindowLength(options, *window, blockLength, sampleRate, kMeasParamSecondWindowLength);
}

bool MeasDefLimits::CheckFrequency(double* value, const double* fallback, const ValidationOptions& options) const {
  // Exactly zero is accepted even when it lies below the minimum; other values have to be within
  // the range.
  if (value != nullptr && *value == 0.0) return true;
  return CheckRange(kMeasParamFrequency, value, fallback, &minFrequency, &maxFrequency, kBoundFrequency, options);
}

bool MeasDefLimits::CheckPoles(std::uint16_t* value, const std::uint16_t* fallback,
                               const ValidationOptions& options) const {
  return CheckRange(kMeasParamPoles, value, fallback, &minPoles, &maxPoles, kBoundWhole, options);
}

bool MeasDefLimits::CheckRotorBars(std::uint16_t* value, const std::uint16_t* fallback,
                                   const ValidationOptions& options) const {
  return CheckRange(kMeasParamRotorBars, value, fallback, &minRotorBars, &maxRotorBars, kBoundWhole, options);
}

// Only an upper limit is given here; the null pointer stands in the place of the lower one.
// CheckSpeedFrequency follows the same pattern.
bool MeasDefLimits::CheckLineFrequency(float* value, const float* fallback, const ValidationOptions& options) const {
  return CheckRange(kMeasParamLineFrequency, value, fallback, static_cast<const float*>(nullptr), &maxLineFrequency,
                    kBoundFrequency, options);
}

bool MeasDefLimits::CheckSpeedFrequency(float* value, const float* fallback, const ValidationOptions& options) const {
  return CheckRange(kMeasParamSpeedFrequency, value, fallback, static_cast<const float*>(nullptr), &maxSpeedFrequency,
                    kBoundFrequency, options);
}

bool MeasDefLimits::CheckVelocityLowFrequency(float* value, const float* fallback,
                                              const ValidationOptions& options) const {
  return CheckRange(kMeasParamVelocityLowFrequency, value, fallback, &minVelocityLowFrequency,
                    &maxVelocityLowFrequency, kBoundFrequency, options);
}

// Uses the same range and special list as CheckLowFrequency does for types with band limits, but
// without asking for a type.
bool MeasDefLimits::CheckAccelerationLowFrequency(float* value, const float* fallback,
                                                  const ValidationOptions& options) const {
  return CheckRangeOrList(kMeasParamAccelerationLowFrequency, value, fallback, &minBandLowFrequency,
                          &maxBandLowFrequency, specialLowFrequencies.data(), specialLowFrequencies.size(),
                          kBoundFrequency, options);
}

bool MeasDefLimits::CheckVelocityMultiplier(float* value, const float* fallback,
                                            const ValidationOptions& options) const {
  return CheckPositive(kMeasParamVelocityMultiplier, value, fallback, options);
}

bool MeasDefLimits::CheckAccelerationMultiplier(float* value, const float* fallback,
                                                const ValidationOptions& options) const {
  return CheckPositive(kMeasParamAccelerationMultiplier, value, fallback, options);
}

bool MeasDefLimits::CheckBandsPerInterval(std::uint32_t* value, const std::uint32_t* fallback,
                                          const ValidationOptions& options) const {
  return CheckRange(kMeasParamBandsPerInterval, value, fallback, &minBandsPerInterval, &maxBandsPerInterval,
                    kBoundWhole, options);
}

bool MeasDefLimits::CheckSamplingFrequency(MeasType type, float* value, const float* highFrequency,
                                           const float* fallback, const ValidationOptions& options) const {
  if (value == nullptr) return true;
  // For type 1 a nonzero high frequency and a nonzero sampling frequency exclude each other. The
  // sampling frequency gives way, so zero is offered as the replacement instead of the caller's
  // fallback. If either is zero, or no high frequency is given, the ordinary list decides.
  if (type == 1 && highFrequency != nullptr && *highFrequency != 0.0f && *value != 0.0f) {
    const float none = 0.0f;
    return SettleFailedCheck(*value, &none, options,
                             SettingViolation(kViolationNotAllowed, kMeasParamSamplingFrequency));
  }
  return CheckFloatList(kMeasParamSamplingFrequency, value, fallback, samplingFrequenciesAccepted, options);
}

// ---- Units and frequencies

void MeasDefLimits::ClampLowFrequencyForIntegration(MeasType type, float* lowFrequency, const m7100::Unit* unit,
                                                    const std::vector<const m7100::Unit*>& inputUnits) const {
  // Integration amplifies low frequencies, so the low limit is adjusted only where the chosen unit
  // may require it. A null frequency or unit leaves nothing to do.
  if (!MeasTypeAllowsIntegration(type) || lowFrequency == nullptr || unit == nullptr) return;
  int order = 0;
  // The input needing the most integrations decides. If one input needs one and another needs two,
  // the minimum for two applies. Starting from 0 keeps negative orders from counting, and without
  // inputs the function ends at the next line.
  for (const m7100::Unit* input : inputUnits) order = std::max(order, m7100::GetUnitIntegrationOrder(input, unit));
  if (order != 1 && order != 2) return;
  const float minimum = order == 1 ? lowFrequencyOneIntegration : lowFrequencyTwoIntegrations;
  if (*lowFrequency < minimum) *lowFrequency = minimum;
  // Applied after the minimum, so the maximum has the last word if the two limits should ever
  // conflict.
  if (*lowFrequency > maxIntegratedLowFrequency) *lowFrequency = maxIntegratedLowFrequency;
}

m7100::Unit MeasDefLimits::GetDefaultUnit(MeasType type, const ValidationOptions& options) const {
  // The unit system affects only the velocity and displacement choices; rpm, g and pascal are the
  // same in both. Type 3 gives mil in the imperial system and micrometre otherwise, while type 1
  // gives inches or millimetres per second.
  const bool imperial = options.unitSystem == m7100::SystemImperial;
  m7100::Unit choice = imperial ? m7100::kUnitInPerS : m7100::kUnitMmPerS;
  if (type == 6)
    choice = m7100::kUnitRpm;
  else if (IsEnvelope(type))
    choice = m7100::kUnitGAcc;
  else if (type == 20 || type == 21)
    choice = m7100::kUnitPascal;
  else if (IsOneOf(type, {3, 16, 17, 33}))
    choice = imperial ? m7100::kUnitMil : m7100::kUnitMicrometer;
  // Candidates are tried in order: the standard unit of the type, the unit of the first input,
  // then millivolts. The first that passes IsUnitAllowed is returned, so an input delivering
  // another quantity usually leads to its own unit. If none passes, the standard unit is returned
  // all the same, so the caller always gets a unit.
  if (IsUnitAllowed(type, choice, options)) return choice;
  if (!options.allowedUnits.empty() && options.allowedUnits.front() != nullptr &&
      IsUnitAllowed(type, *options.allowedUnits.front(), options))
    return *options.allowedUnits.front();
  if (IsUnitAllowed(type, m7100::kUnitMillivolt, options)) return m7100::kUnitMillivolt;
  return choice;
}

namespace m7100 {

// Free-function access to the unit check, using the shared limits object. The answer therefore
// follows changes made to that object.
bool IsAmplitudeUnitAllowed(MeasType type, const Unit& unit, const ValidationOptions& options) {
  return g_MeasDefLimits.IsUnitAllowed(type, unit, options);
}

}  // namespace m7100
