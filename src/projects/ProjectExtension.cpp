// The route extension ("scriptex"): item limits, the project's alarm levels and the
// border files of items. Every read goes through constant JSON values, so that a member
// of a wrong type in a damaged file reads as missing instead of throwing; every change
// sets the extension-changed flag.

#include <set>

#include "core/fs/Paths.h"
#include "core/io/JsonLayer.h"
#include "core/log/Logger.h"
#include "files/ItemNames.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"
#include "settings/params/AlarmLevels.h"

namespace m7100 {

namespace {

const Json::Value& NullValue() {
  static const Json::Value null;
  return null;
}

// The member of an object; null for a missing member or a value that is no object.
const Json::Value& MemberOf(const Json::Value& object, const char* key) {
  return object.isObject() ? object[key] : NullValue();
}

}  // namespace

const Json::Value& ProjectAnalyser::GetScriptexMember(const char* key) const { return MemberOf(extension_, key); }

void ProjectAnalyser::SetScriptexMember(const char* key, const Json::Value& value) {
  if (!extension_.isObject()) extension_ = Json::Value(Json::objectValue);
  extension_[key] = value;
  extensionChanged_ = true;
}

const Json::Value& ProjectAnalyser::GetAlarmLevels() const { return MemberOf(GetScriptexMember("limits"), "alarms"); }

void ProjectAnalyser::SetAlarmLevels(const Json::Value& levels) {
  if (!GetScriptexMember("limits").isObject()) SetScriptexMember("limits", Json::Value(Json::objectValue));
  extension_["limits"]["alarms"] = levels;
  extensionChanged_ = true;
}

bool ProjectAnalyser::HasAlarmLevels() const {
  const Json::Value& levels = GetAlarmLevels();
  return levels.isArray() && !levels.empty();
}

const Json::Value& ProjectAnalyser::GetItemLimits(std::uint32_t id) const {
  if (!HasItem(id)) return NullValue();
  return JsonMemberByNumber(GetScriptexMember("limits"), static_cast<int>(id));
}

void ProjectAnalyser::SetItemLimits(std::uint32_t id, const Json::Value& limits, const Json::Value& levels) {
  if (!HasItem(id) || limits == JsonMemberByNumber(GetScriptexMember("limits"), static_cast<int>(id))) return;
  if (!HasAlarmLevels()) SetAlarmLevels(levels.isArray() ? levels : Json::Value(Json::arrayValue));
  const Ex::ParamAlarm known(GetAlarmLevels());
  const Ex::ParamAlarm given(levels);
  std::set<std::uint32_t> added;  // an id listed twice adds its level once
  const Json::Value& ids = MemberOf(limits, "alarm_ids");
  if (ids.isArray()) {
    for (const Json::Value& element : ids) {
      std::uint32_t levelId = 0;
      if (!JsonGetUInt(element, levelId) || !known.GetLevel(levelId).isNull() || added.count(levelId) != 0) continue;
      const Json::Value level = given.GetLevel(levelId);
      if (level.isNull()) continue;
      extension_["limits"]["alarms"].append(level);
      added.insert(levelId);
    }
  }
  JsonMemberByNumber(extension_["limits"], static_cast<int>(id)) = limits;
  extensionChanged_ = true;
}

void ProjectAnalyser::EvaluateLimits(std::uint32_t id, const Json::Value& entry, Json::Value& alarms) {
  SetItemLimits(id, entry, alarms);
}

std::vector<std::wstring> ProjectAnalyser::GetItemBorderFiles(std::uint32_t id) const {
  std::vector<std::wstring> files;
  if (!HasItem(id)) return files;
  const Json::Value& names = MemberOf(JsonMemberByNumber(GetScriptexMember("borders"), static_cast<int>(id)), "names");
  if (!names.isArray()) return files;
  const std::wstring folder = MakeBordersFolderPath(GetPath());
  for (const Json::Value& element : names) {
    std::string text;
    if (!JsonGetString(element, text)) continue;
    const std::wstring fileName = pm::Utf8ToWide(text);
    // A name that could reach outside the borders folder is not a border file.
    if (!IsValidFileName(fileName)) {
      MainLog.WriteLog(0, L"Route project %s: border file name \"%s\" of item %u is not a plain name, left out",
                       GetPath(), fileName, id);
      continue;
    }
    files.push_back(JoinPath(folder, fileName));
  }
  return files;
}

}  // namespace m7100
