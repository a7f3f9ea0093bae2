#pragma once
// What a range check of a record's settings reports, and how the caller wants a wrong
// value treated: put right with the setting's fallback, or reported in a list.

#include <memory>
#include <utility>
#include <vector>

#include "datamodel/measdef/LimitValue.h"

// Violation kinds: what the value must be.
inline constexpr int kViolationUnchecked = 0;        // no limits were given; nothing checked
inline constexpr int kViolationNotAllowed = 1;       // one of the allowed values (or otherwise valid)
inline constexpr int kViolationGreaterThan = 2;      // greater than the bound
inline constexpr int kViolationLessThan = 3;         // less than the bound
inline constexpr int kViolationAtMost = 4;           // less than or equal to the bound
inline constexpr int kViolationAtLeast = 5;          // greater than or equal to the bound
inline constexpr int kViolationBelowSecond = 6;      // the first setting less than the second
inline constexpr int kViolationSameSettings = 7;     // the two settings different
inline constexpr int kViolationPositive = 8;         // greater than 0
inline constexpr int kViolationNotNegative = 9;      // greater than or equal to 0
inline constexpr int kViolationNotZero = 10;         // not 0
inline constexpr int kViolationNotBelowSecond = 11;  // the first setting at least the second
inline constexpr int kViolationFourTimes = 12;       // the second setting at least 4 times the first

// One reported problem of a setting. Assigning another entry releases the bound held.
struct SettingViolation {
  int kind = kViolationUnchecked;
  int setting = 0;   // the id of the setting concerned
  int setting2 = 0;  // the second setting of kinds that relate two, else 0
  std::shared_ptr<m7100::LimitValue> bound;

  SettingViolation() = default;
  explicit SettingViolation(int violationKind) : kind(violationKind) {}
  SettingViolation(int violationKind, int settingId) : kind(violationKind), setting(settingId) {}
  SettingViolation(int violationKind, int settingId, int secondSettingId)
      : kind(violationKind), setting(settingId), setting2(secondSettingId) {}
  SettingViolation(int violationKind, int settingId, std::shared_ptr<m7100::LimitValue> crossed)
      : kind(violationKind), setting(settingId), bound(std::move(crossed)) {}
};

// How a check treats a wrong value: with correct set it is replaced by its fallback and
// nothing is reported (correcting wins over a list); otherwise a violation is appended
// to the list when there is one, and the check fails. The list only grows.
struct ValidationOptions {
  ValidationOptions() = default;
  ValidationOptions(std::vector<SettingViolation>* list, bool correctValues, int system = 0,
                    std::vector<const m7100::Unit*> inputUnits = {}, bool dcSpeed = false)
      : violations(list),
        correct(correctValues),
        unitSystem(system),
        allowedUnits(std::move(inputUnits)),
        dcSpeedUnits(dcSpeed) {}

  std::vector<SettingViolation>* violations = nullptr;
  bool correct = false;
  // 1 selects the imperial default units (in/s, mil), any other value the metric ones.
  int unitSystem = 0;
  // The units of the sensors on the inputs the measurement uses; a measurement unit
  // must be compatible with each.
  std::vector<const m7100::Unit*> allowedUnits;
  // The DC inputs deliver speed: DC measurements may also use units compatible with RPM.
  bool dcSpeedUnits = false;
};
