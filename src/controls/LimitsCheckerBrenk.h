#pragma once
// The maker's speed-dependent limit L times a coefficient: below L, up to 2 L, above.

#include <cstdint>

#include "controls/LimitsChecker.h"

class LimitsCheckerBrenk : public LimitsChecker {
 public:
  // Throws for a measurement that is no standard severity measurement, a unit neither
  // mm/s nor g converts into, and entries without three alarm ids and without levels.
  LimitsCheckerBrenk(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                     AlarmPens& pens);

  // A value equal to L is in the second zone, one equal to 2 L in the third, NaN too.
  LimitZone Evaluate(double value, double speed) const override;
  std::vector<LimitLine> GetZones() const override { return {}; }

 private:
  double factor_ = 1.0;  // from the curve's base unit and RMS to the measurement's
  double offset_ = 0.0;
  double coef_ = 1.0;
  const PenBrush* pen1_ = nullptr;
  const PenBrush* pen2_ = nullptr;
  const PenBrush* pen3_ = nullptr;
  std::int32_t curve_ = 0;  // 0 velocity (mm/s), 1 acceleration (g)
};
