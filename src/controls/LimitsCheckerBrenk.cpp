/*
 * Grades a value into three zones, split at a speed-dependent limit and at twice that limit. The
 * constructor settles what does not depend on the speed: the coefficient, the curve that suits the
 * unit, the conversion into the measurement's unit and detection type, and the three pens.
 * Evaluate computes the limit anew from the speed of each call, so no limit is stored.
 */
#include "controls/LimitsCheckerBrenk.h"

#include <json/json.h>

#include <cfloat>
#include <stdexcept>

#include "analysis/limits/SpeedLimit.h"
#include "controls/AlarmPens.h"
#include "core/io/JsonLayer.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "settings/params/AlarmLevels.h"
#include "settings/params/ParamJson.h"

LimitsCheckerBrenk::LimitsCheckerBrenk(const Json::Value& entry, const Json::Value& alarms,
                                       const MeasDef& measurement, AlarmPens& pens) {
  const Json::Value& coef = GetJsonMember(entry, "coef");
  // Without a numeric "coef" the coefficient stays 1.0.
  if (coef.isNumeric()) JsonGetDouble(coef, coef_);
  if (!measurement.IsIsoSeverityStat()) throw std::runtime_error("");

  const m7100::Unit unit = measurement.GetUnitOrDefault();
  // Velocity is tried before acceleration. The conversion that succeeds also fills factor_ and
  // offset_, so the curve and the conversion belong together.
  if (m7100::GetLinearUnitConversion(m7100::kUnitMmPerS, unit, factor_, offset_)) {
    curve_ = kSpeedLimitVelocityCurve;
  } else if (m7100::GetLinearUnitConversion(m7100::kUnitGAcc, unit, factor_, offset_)) {
    curve_ = kSpeedLimitAccelerationCurve;
  } else {
    throw std::runtime_error("");
  }
  // The curves give RMS values.
  const std::uint32_t* detection = measurement.GetDetectionTypePtrConst();
  // Multiplied onto the unit factor, so this must follow the conversion above. A measurement
  // without a detection type counts as RMS.
  factor_ *= DetectionTypeFactor(kDetectionRms, detection != nullptr ? static_cast<int>(*detection) : kDetectionRms);

  const Json::Value& alarmIds = GetJsonMember(entry, "alarm_ids");
  // Ids after the third are ignored; with fewer than three, the pens come from the alarm levels
  // instead.
  if (alarmIds.isArray() && alarmIds.size() >= 3) {
    pen1_ = AlarmPenOf(alarmIds[0], alarms, pens);
    pen2_ = AlarmPenOf(alarmIds[1], alarms, pens);
    pen3_ = AlarmPenOf(alarmIds[2], alarms, pens);
    return;
  }
  // The least, the middle and the most severe level.
  const m7100::Ex::ParamAlarm alarm(alarms);
  const std::vector<Json::Value>& levels = alarm.GetLevels();
  if (levels.empty()) throw std::runtime_error("");
  const std::size_t n = levels.size();
  pen1_ = AlarmPenOf(GetJsonMember(levels[0], "id"), alarms, pens);
  // The division rounds down: four levels use indexes 0, 1 and 3, two levels use 0, 0 and 1, and a
  // single level gives all three pens.
  pen2_ = AlarmPenOf(GetJsonMember(levels[(n - 1) / 2], "id"), alarms, pens);
  pen3_ = AlarmPenOf(GetJsonMember(levels[n - 1], "id"), alarms, pens);
}

LimitZone LimitsCheckerBrenk::Evaluate(double value, double speed) const {
  // The curve is asked in revolutions per minute, while the speed comes in Hz: 25 Hz becomes 1500.
  const double limit = BrenkLimitAtSpeed(speed * 60.0, curve_, coef_) * factor_ + offset_;
  // A limit of 3 gives the zones below 3, from 3 to below 6, and from 6 up.
  if (value < limit) return LimitZone(pen1_, -DBL_MAX, limit, CString(), L' ');
  if (value < 2.0 * limit) return LimitZone(pen2_, limit, 2.0 * limit, CString(), L' ');
  return LimitZone(pen3_, 2.0 * limit, DBL_MAX, CString(), L' ');
}
