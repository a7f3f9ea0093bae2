/*
 * Checks single settings and pairs of settings against limits, lists and each other. A null value
 * counts as not present and passes. A failed check either puts the fallback in place and succeeds,
 * when correction is on and a fallback is given, or ends in ReportViolation and fails. A corrected
 * pair leaves no entry in the violation list.
 */
#include "datamodel/measdef/SettingChecks.h"

#include <algorithm>

namespace {

// The end of a failed check of two settings: both values take their fallbacks, or the
// pair is reported.
template <class T1, class T2>
bool SettleFailedPair(T1& value, const T1* fallback, T2& value2, const T2* fallback2, const ValidationOptions& options,
                      SettingViolation violation) {
  // The pair is replaced as a whole or not at all, since one default beside the other given value
  // could still break the relation. The fallbacks are not checked again here.
  if (options.correct && fallback != nullptr && fallback2 != nullptr) {
    value = *fallback;
    value2 = *fallback2;
    return true;
  }
  return ReportViolation(options, std::move(violation));
}

}  // namespace

// The constant false lets a check return this call directly; without a list the failure shows only
// in that result.
bool ReportViolation(const ValidationOptions& options, SettingViolation violation) {
  if (options.violations != nullptr) options.violations->push_back(std::move(violation));
  return false;
}

bool CheckPositive(int setting, float* value, const float* fallback, const ValidationOptions& options) {
  if (value == nullptr || *value > 0.0f) return true;
  // A fallback that is itself not positive cannot repair the value, so the violation is reported
  // instead.
  if (options.correct && fallback != nullptr && *fallback > 0.0f) {
    *value = *fallback;
    return true;
  }
  return ReportViolation(options, SettingViolation(kViolationPositive, setting));
}

bool CheckInList(int setting, float* value, const float* fallback, const float* list, std::size_t count,
                 const ValidationOptions& options) {
  if (value == nullptr || list == nullptr) return true;
  // The comparison is exact, so a value that differs from a list entry only by rounding fails.
  if (std::find(list, list + count, *value) != list + count) return true;
  return SettleFailedCheck(*value, fallback, options, SettingViolation(kViolationNotAllowed, setting));
}

bool CheckRangeOrList(int setting, float* value, const float* fallback, const float* minimum, const float* maximum,
                      const float* list, std::size_t count, int valueClass, const ValidationOptions& options) {
  if (value == nullptr) return true;
  if (minimum == nullptr && maximum == nullptr) return CheckInList(setting, value, fallback, list, count, options);
  // The list is tried before the range, so a listed value passes even outside the limits.
  if (list != nullptr && std::find(list, list + count, *value) != list + count) return true;
  return CheckRange(setting, value, fallback, minimum, maximum, valueClass, options);
}

bool CheckOrder(int setting, float* value, const float* fallback, int setting2, float* value2, const float* fallback2,
                const ValidationOptions& options) {
  // A second value of 0 switches the check off; otherwise equal values fail, as does a NaN.
  if (value == nullptr || value2 == nullptr || *value2 == 0.0f || *value < *value2) return true;
  return SettleFailedPair(*value, fallback, *value2, fallback2, options,
                          SettingViolation(kViolationBelowSecond, setting, setting2));
}

bool CheckAtLeastFourTimes(int setting, float* value, const float* fallback, int setting2, std::int32_t* value2,
                           const std::int32_t* fallback2, const ValidationOptions& options) {
  // A first value of 10 passes with a second of 40 and fails with 39.
  if (value == nullptr || value2 == nullptr || *value * 4.0f <= static_cast<float>(*value2)) return true;
  return SettleFailedPair(*value, fallback, *value2, fallback2, options,
                          SettingViolation(kViolationFourTimes, setting, setting2));
}

bool CheckNotBelow(int setting, float* value, const float* fallback, int setting2, float* value2,
                   const float* fallback2, const ValidationOptions& options) {
  if (value == nullptr || value2 == nullptr || *value >= *value2) return true;
  return SettleFailedPair(*value, fallback, *value2, fallback2, options,
                          SettingViolation(kViolationNotBelowSecond, setting, setting2));
}
