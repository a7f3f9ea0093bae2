#pragma once
// Range checks of single settings and of pairs of settings. Every check returns true
// when the setting is acceptable afterwards (it was valid, or it was put right) and false
// when it is not. A null value pointer is an absent setting, which is accepted.
//
// A failed check ends the same way everywhere: with ValidationOptions::correct set the
// value (both values for a pair) takes its fallback, nothing is reported and the check
// passes; otherwise a SettingViolation is appended when the options carry a list, and
// the check fails. A missing fallback cannot put anything right: the failure is then
// reported. A value that is not a number fails every range test.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "datamodel/measdef/SettingViolation.h"

// Appends the violation when the options carry a list; always false.
bool ReportViolation(const ValidationOptions& options, SettingViolation violation);

// The end of a failed check of one value.
template <class T>
bool SettleFailedCheck(T& value, const T* fallback, const ValidationOptions& options, SettingViolation violation) {
  if (options.correct && fallback != nullptr) {
    value = *fallback;
    return true;
  }
  return ReportViolation(options, std::move(violation));
}

// value > 0, else kind 8. Correcting takes the fallback only when it is itself above 0.
bool CheckPositive(int setting, float* value, const float* fallback, const ValidationOptions& options);

// minimum <= value <= maximum, either bound optional: below gives kind 5 with the
// minimum as bound, above kind 4 with the maximum (a LimitValueTempl<T> of valueClass).
// A NaN is invalid (kind 1, no bound).
template <class T>
bool CheckRange(int setting, T* value, const T* fallback, const T* minimum, const T* maximum, int valueClass,
                const ValidationOptions& options) {
  if (value == nullptr) return true;
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(*value)) return SettleFailedCheck(*value, fallback, options, SettingViolation(kViolationNotAllowed, setting));
  }
  if (minimum != nullptr && *value < *minimum)
    return SettleFailedCheck(*value, fallback, options,
                             SettingViolation(kViolationAtLeast, setting,
                                              std::make_shared<m7100::LimitValueTempl<T>>(valueClass, *minimum)));
  if (maximum != nullptr && *value > *maximum)
    return SettleFailedCheck(*value, fallback, options,
                             SettingViolation(kViolationAtMost, setting,
                                              std::make_shared<m7100::LimitValueTempl<T>>(valueClass, *maximum)));
  return true;
}

// The value equals one of the count entries of list (exactly), else kind 1. An empty
// list accepts nothing; a null list accepts everything.
bool CheckInList(int setting, float* value, const float* fallback, const float* list, std::size_t count,
                 const ValidationOptions& options);

// Without bounds: accepted without a list or when in it, else kind 1. With a bound and
// no list: CheckRange. With a bound and a list: a listed value passes whatever the
// bounds; other values are range-checked (kind 5 or 4).
bool CheckRangeOrList(int setting, float* value, const float* fallback, const float* minimum, const float* maximum,
                      const float* list, std::size_t count, int valueClass, const ValidationOptions& options);

// The second value 0 (unset), or value < second value; else kind 6 for both settings.
bool CheckOrder(int setting, float* value, const float* fallback, int setting2, float* value2, const float* fallback2,
                const ValidationOptions& options);

// value x 4 <= second value (compared as floats); else kind 12 for both settings.
bool CheckAtLeastFourTimes(int setting, float* value, const float* fallback, int setting2, std::int32_t* value2,
                           const std::int32_t* fallback2, const ValidationOptions& options);

// value >= second value; else kind 11 for both settings.
bool CheckNotBelow(int setting, float* value, const float* fallback, int setting2, float* value2,
                   const float* fallback2, const ValidationOptions& options);
