#pragma once
// Limits checkers grade a measured value into the zone of an alarm level by the limits
// entry of its route item (the "limits" object of the route's extension): the maker's
// speed-dependent limit ("brenk"), the ISO 10816 zones ("iso10816") or user limits
// ("user"). Every other type, and every entry a checker cannot be built from, gives a
// checker that never grades.
//
// A checker only reads the entry, the levels, the definition and the class while it is
// built. Its pens stay owned by the AlarmPens cache, which must outlive it.

#include <memory>
#include <vector>

#include "controls/LimitZone.h"

namespace Json {
class Value;
}
class AlarmPens;
class MeasDef;
struct IsoMachineClass;

class LimitsChecker {
 public:
  virtual ~LimitsChecker() = default;
  // The zone of a value measured at a speed in Hz (revolutions per second).
  virtual LimitZone Evaluate(double value, double speed) const = 0;
  // The limit lines to draw across a plot.
  virtual std::vector<LimitLine> GetZones() const = 0;
};

class LimitsCheckerNone : public LimitsChecker {
 public:
  // No pen, empty texts, a blank letter.
  LimitZone Evaluate(double value, double speed) const override;
  std::vector<LimitLine> GetZones() const override { return {}; }
};

// root["limits"] as limitsObject; no root gives the none kind. Reads add nothing to the JSON.
std::unique_ptr<LimitsChecker> CreateLimitsChecker(const Json::Value* root, int id, const MeasDef& measurement,
                                                   const IsoMachineClass* machineClass, AlarmPens& pens);
// The entry of the item id in limitsObject and the levels of limitsObject["alarms"].
std::unique_ptr<LimitsChecker> CreateLimitsCheckerByType(const Json::Value& limitsObject, int id,
                                                         const MeasDef& measurement,
                                                         const IsoMachineClass* machineClass, AlarmPens& pens);
// The same for an entry and its levels held by the caller. Any failure while building
// gives the none kind; nothing is shown or logged.
std::unique_ptr<LimitsChecker> CreateLimitsCheckerForEntry(const Json::Value& entry, const Json::Value& alarms,
                                                           const MeasDef& measurement,
                                                           const IsoMachineClass* machineClass, AlarmPens& pens);

// The pen of the level whose id the value holds as an integer; null for anything else.
const PenBrush* AlarmPenOf(const Json::Value& idValue, const Json::Value& alarms, AlarmPens& pens);
