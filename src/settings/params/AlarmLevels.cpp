/*
 * Builds alarm levels as JSON objects and lets a parameter choose one by id. ParamAlarm keeps the
 * levels twice: sorted by severity for the default and the allowed values, and mapped by id for
 * looking up names and levels. The free functions below supply both forms and the default set.
 */
#include "settings/params/AlarmLevels.h"

#include <json/json.h>

#include "core/io/JsonLayer.h"
#include "files/Project.h"
#include "settings/params/ParamJson.h"
#include "settings/params/ParamTextMap.h"

namespace m7100::Ex {

namespace {

std::vector<Json::Value> SortLevels(const Json::Value& levels) { return SortJsonArrayByUInt(levels, "severity", 0); }

std::vector<std::uint32_t> LevelIds(const std::vector<Json::Value>& sorted) {
  // The sorted levels go back into a JSON array because CollectJsonUInts works on one; their order
  // is kept.
  Json::Value array(Json::arrayValue);
  for (const Json::Value& level : sorted) array.append(level);
  return CollectJsonUInts(array, "id");
}

}  // namespace

ParamAlarm::ParamAlarm(const Json::Value& levels)
    : ParamTemplate<unsigned>("alarm_ids", 0, {}), levels_(SortLevels(levels)), byId_(ParseAlarmLevels(levels)) {
  // Set in the body because the base class is constructed before levels_ exists.
  default_ = FirstAlarmLevelId(levels_);
  allowed_ = LevelIds(levels_);
}

CString ParamAlarm::ToText(const Json::Value& value) const {
  std::uint32_t id = 0;
  std::string name;
  if (!JsonGetUInt(value, id)) return CString(L"???");
  const auto found = byId_.find(id);
  if (found == byId_.end() || !JsonGetString(GetJsonMember(found->second, "name"), name)) return CString(L"???");
  return ParamTextMap::GetText(name);
}

Json::Value ParamAlarm::GetLevel(std::uint32_t id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? Json::Value() : found->second;
}

Json::Value MakeAlarmLevel(std::uint32_t id, std::uint32_t severity, const std::string& color,
                           const std::string& name) {
  Json::Value level(Json::objectValue);
  Json::Value number;
  // Reused for both numbers, so the id must be stored before the severity overwrites it.
  JsonSetUInt(number, id);
  ParamId().SetValue(level, number);
  JsonSetUInt(number, severity);
  ParamSeverity().SetValue(level, number);
  ParamColor().SetValue(level, Json::Value(color));
  ParamName().SetValue(level, Json::Value(name));
  return level;
}

Json::Value MakeDefaultAlarmLevels() {
  Json::Value levels(Json::arrayValue);
  levels.append(MakeAlarmLevel(1, 1, "#009900", "Ok"));
  levels.append(MakeAlarmLevel(2, 2, "#00F0FF", "Warning"));
  levels.append(MakeAlarmLevel(3, 3, "#0099FF", "Alert"));
  // Read as blue, green, red, "#0000FF" is full red, and "#00F0FF" above is yellow.
  levels.append(MakeAlarmLevel(4, 4, "#0000FF", "Danger"));
  return levels;
}

std::map<std::uint32_t, Json::Value> ParseAlarmLevels(const Json::Value& levels) {
  std::map<std::uint32_t, Json::Value> byId;
  if (!levels.isArray()) return byId;
  for (const Json::Value& level : levels) {
    std::uint32_t id = 0;
    // Elements without an unsigned id are left out; a repeated id overwrites the earlier level.
    if (JsonGetUInt(GetJsonMember(level, "id"), id)) byId[id] = level;
  }
  return byId;
}

std::uint32_t FirstAlarmLevelId(const std::vector<Json::Value>& sortedLevels) {
  for (const Json::Value& level : sortedLevels) {
    std::uint32_t id = 0;
    if (JsonGetUInt(GetJsonMember(level, "id"), id)) return id;
  }
  // The same result as for a level whose id is 0.
  return 0;
}

}  // namespace m7100::Ex
