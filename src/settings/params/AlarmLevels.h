#pragma once
// Alarm levels of a route: objects {"id", "severity", "color", "name"} in the array
// "alarms" of the route's limits, and the parameter that chooses one level for a zone
// of a limit ("alarm_ids"). Levels are ranked by severity; the colour is "#" and six
// hexadecimal digits read as one Windows colour value (blue, green, red).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/params/ParamTemplate.h"

namespace m7100::Ex {

class ParamId : public ParamTemplate<unsigned> {
 public:
  ParamId() : ParamTemplate<unsigned>("id", 0, {}) {}
};

class ParamSeverity : public ParamTemplate<unsigned> {
 public:
  ParamSeverity() : ParamTemplate<unsigned>("severity", 1, {}) {}
};

class ParamColor : public ParamTemplate<std::string> {
 public:
  ParamColor() : ParamTemplate<std::string>("color", "#000000", {}) {}
};

class ParamName : public ParamTemplate<std::string> {
 public:
  ParamName() : ParamTemplate<std::string>("name", "", {}) {}
};

// The level chosen for one zone of a limit, an element of "alarm_ids": allowed values
// are the ids of the levels in ascending severity, the default the first of them.
class ParamAlarm : public ParamTemplate<unsigned> {
 public:
  explicit ParamAlarm(const Json::Value& levels);

  // The name of the level with that id as its bound text; "???" when the value names
  // no level or the level has no name.
  CString ToText(const Json::Value& value) const override;

  // A copy of the level with that id; a null value when there is none.
  Json::Value GetLevel(std::uint32_t id) const;
  // The levels ordered by ascending severity (missing severity 0; equal severities in
  // no fixed order).
  const std::vector<Json::Value>& GetLevels() const { return levels_; }

 private:
  std::vector<Json::Value> levels_;
  std::map<std::uint32_t, Json::Value> byId_;
};

// A level object filled through the four parameters, in the order id, severity, colour,
// name.
Json::Value MakeAlarmLevel(std::uint32_t id, std::uint32_t severity, const std::string& color,
                           const std::string& name);
// Ok, Warning, Alert and Danger: ids and severities 1 to 4.
Json::Value MakeDefaultAlarmLevels();
// Id to level for every element with an unsigned "id"; of two levels with one id the
// later in the array wins. A value that is no array gives an empty map.
std::map<std::uint32_t, Json::Value> ParseAlarmLevels(const Json::Value& levels);
// The first unsigned "id" in list order; 0 when there is none.
std::uint32_t FirstAlarmLevelId(const std::vector<Json::Value>& sortedLevels);

}  // namespace m7100::Ex
