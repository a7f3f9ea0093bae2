#pragma once
// What a range check of a record's settings reports, and how the caller wants a wrong
// value treated: put right with the setting's fallback, or reported in a list.

#include <memory>
#include <utility>
#include <vector>

namespace m7100 {

// The bound a value crossed, attached to a violation so that its message can name it.
class LimitValue {
 public:
  virtual ~LimitValue() = default;

  int valueClass = 1;  // 1 whole numbers, 2 other decimal settings, 3 frequencies
};

template <class T>
class LimitValueTempl : public LimitValue {
 public:
  LimitValueTempl() = default;
  LimitValueTempl(int boundClass, T bound) : value(bound) { valueClass = boundClass; }

  T value{};
};

}  // namespace m7100

// Violation kinds.
inline constexpr int kViolationNotAllowed = 1;   // not one of the allowed values
inline constexpr int kViolationAtMost = 4;       // must be less than or equal to the bound
inline constexpr int kViolationNotNegative = 9;  // must be greater than or equal to 0
inline constexpr int kViolationNotZero = 10;     // must not be 0

// One reported problem of a setting.
struct SettingViolation {
  int kind = 0;
  int setting = 0;   // the id of the setting concerned
  int setting2 = 0;  // the second setting of kinds that relate two, else 0
  std::shared_ptr<m7100::LimitValue> bound;

  SettingViolation() = default;
  SettingViolation(int violationKind, int settingId) : kind(violationKind), setting(settingId) {}
  SettingViolation(int violationKind, int settingId, std::shared_ptr<m7100::LimitValue> crossed)
      : kind(violationKind), setting(settingId), bound(std::move(crossed)) {}
};

// How a check treats a wrong value: with correct set it is replaced by its fallback
// (when the fallback passes the same check) and nothing is reported; otherwise a
// violation is appended to the list when there is one, and the check fails.
struct ValidationOptions {
  std::vector<SettingViolation>* violations = nullptr;
  bool correct = false;
};
