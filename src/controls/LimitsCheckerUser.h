#pragma once
// User limits: an ascending list of limit values with one alarm level per zone.

#include "controls/LimitsChecker.h"

class LimitsCheckerUser : public LimitsChecker {
 public:
  // Throws without limits and when "alarm_ids" has not one element more than them.
  LimitsCheckerUser(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                    AlarmPens& pens);

  // The zone below the first limit greater than the value (the last for none, also for
  // NaN): a value equal to a limit belongs to the zone above it.
  LimitZone Evaluate(double value, double speed) const override;
  // Each limit with the pen of the zone that begins at it.
  std::vector<LimitLine> GetZones() const override;

 protected:
  LimitsCheckerUser() = default;
  // Limits from "lim_vals" (0 for an element that is no number) converted from "lim_unit"
  // into the measurement's unit (an unknown pair unchanged), and one zone per interval.
  void Load(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement, AlarmPens& pens);

  std::vector<double> limits_;
  std::vector<LimitZone> zones_;
};
