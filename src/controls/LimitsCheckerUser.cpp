/*
 * Grades values against a fixed list of limits from the entry. Load fills limits_ and zones_ so
 * that zones_[i] ends at limits_[i] and zones_[i + 1] begins there, and Evaluate and GetZones rely
 * on this pairing. Load stands apart from the public constructor, so a derived class can start
 * empty, call it and handle its exception.
 */
#include "controls/LimitsCheckerUser.h"

#include <json/json.h>

#include <cfloat>
#include <stdexcept>

#include "controls/AlarmPens.h"
#include "core/io/JsonLayer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/UnitConverter.h"
#include "settings/params/ParamJson.h"

LimitsCheckerUser::LimitsCheckerUser(const Json::Value& entry, const Json::Value& alarms,
                                     const MeasDef& measurement, AlarmPens& pens) {
  Load(entry, alarms, measurement, pens);
}

void LimitsCheckerUser::Load(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                             AlarmPens& pens) {
  limits_.clear();
  zones_.clear();
  const Json::Value& values = GetJsonMember(entry, "lim_vals");
  if (values.isArray()) {
    for (const Json::Value& element : values) {
      double limit = 0.0;
      // An element without a number still takes its place as 0; dropping it would shift the later
      // limits against the alarm ids.
      if (!element.isNumeric() || !JsonGetDouble(element, limit)) limit = 0.0;
      limits_.push_back(limit);
    }
  }
  const Json::Value& alarmIds = GetJsonMember(entry, "alarm_ids");
  // Three limits need exactly four ids, one for each interval, the two open ends included.
  if (limits_.empty() || !alarmIds.isArray() || alarmIds.size() != limits_.size() + 1) {
    throw std::runtime_error("");
  }

  m7100::Unit from = m7100::kUnitUndefined;
  from.ReadJson(GetJsonMember(entry, "lim_unit"));
  UnitConverter converter;
  converter.Set(from, measurement.GetUnitOrDefault(), true);
  // The limits are converted before the zones are built, because a zone turns its bounds into text
  // in its constructor and does not follow later changes.
  if (converter.IsConverting()) {
    for (double& limit : limits_) limit = converter.Convert(limit);
  }

  const std::size_t n = limits_.size();
  for (std::size_t i = 0; i <= n; ++i) {
    const double lower = i == 0 ? -DBL_MAX : limits_[i - 1];
    const double upper = i == n ? DBL_MAX : limits_[i];
    zones_.emplace_back(AlarmPenOf(alarmIds[static_cast<Json::ArrayIndex>(i)], alarms, pens), lower, upper,
                        CString(), L' ');
  }
}

LimitZone LimitsCheckerUser::Evaluate(double value, double /*speed*/) const {
  // With limits 2, 4 and 7, the value 4 passes the first two and stops at index 2, the zone from 4
  // to 7. The negated test lets NaN pass every limit. Nothing sorts the list, so the entry has to
  // hold its limits in ascending order.
  std::size_t i = 0;
  while (i < limits_.size() && !(limits_[i] > value)) ++i;
  return zones_.at(i);
}

std::vector<LimitLine> LimitsCheckerUser::GetZones() const {
  std::vector<LimitLine> lines;
  for (std::size_t i = 0; i < limits_.size(); ++i) lines.push_back({limits_[i], zones_.at(i + 1).pen});
  return lines;
}
