/*
 * Builds the dialog rows for one limits entry and edits its limits together with the alarm levels
 * of the zones between them. Construction brings a "user" entry into the measurement's unit;
 * GetParams then adjusts the working copy to the current type and binds rows to it. With n limits
 * there are n + 1 zones, and zone i + 1 lies directly above limit i, so AddLimit and DeleteLimit
 * have to change both arrays in step. Limit rows keep the index and bounds they were built with,
 * so rows must be fetched again after a change.
 */
#include "settings/params/LimitsSetup.h"

#include <json/json.h>

#include <algorithm>
#include <cfloat>
#include <locale>
#include <set>
#include <sstream>
#include <string>

#include "core/io/JsonLayer.h"
#include "settings/params/LimitParams.h"
#include "settings/params/ParamJson.h"
#include "settings/params/ParamTextMap.h"

namespace m7100::Ex {

namespace {

// The units a limit may be given in, in the order the unit row offers them.
const m7100::Unit kLimitUnits[] = {
    m7100::kUnitRpm,         m7100::kUnitHz,          m7100::kUnitCpm,       m7100::kUnitCps,
    m7100::kUnitGAcc,        m7100::kUnitMPerS2,      m7100::kUnitMmPerS,    m7100::kUnitMPerS,
    m7100::kUnitInPerS,      m7100::kUnitMicrometer,  m7100::kUnitMillimeter, m7100::kUnitMil,
    m7100::kUnitCelsius,     m7100::kUnitFahrenheit,  m7100::kUnitKelvin,    m7100::kUnitNewton,
    m7100::kUnitPascal,      m7100::kUnitWatt,        m7100::kUnitMilliampere, m7100::kUnitAmpere,
    m7100::kUnitMillivolt,   m7100::kUnitVolt,
};

// FLT_MIN: a limit must be positive, and 0 is no limit.
constexpr float kLowestLimit = 1.1754944e-38F;
constexpr float kHighestLimit = FLT_MAX;

// The isNumeric test keeps out null and the texts of non-finite values, which the JSON layer would
// also read as numbers.
bool IsNumber(const Json::Value& value, double& out) { return value.isNumeric() && JsonGetDouble(value, out); }

// The member as an array for editing: a missing one is created, one of another kind is
// replaced.
Json::Value& ArrayMember(Json::Value& settings, const char* key) {
  Json::Value& member = WritableJsonMember(settings, key);
  if (!member.isArray()) member = Json::Value(Json::arrayValue);
  return member;
}

void RemoveMember(Json::Value& settings, const char* key) {
  // removeMember may be called for an absent key, but not on a value that is neither object nor
  // null, hence the test.
  if (settings.isObject()) settings.removeMember(key);
}

// The existing array member; null when it is missing or of another kind.
Json::Value* FindArray(Json::Value& settings, const char* key) {
  // Membership is tested first because operator[] on a writable object would create the missing
  // key as null.
  if (!settings.isObject() || !settings.isMember(key)) return nullptr;
  Json::Value& member = settings[key];
  return member.isArray() ? &member : nullptr;
}

Json::Value UnitJson(const m7100::Unit& unit) {
  Json::Value value(Json::objectValue);
  unit.WriteJson(value);
  return value;
}

Json::Value FloatJson(float x) {
  Json::Value value;
  JsonSetFloat(value, x);
  return value;
}

// The bound of the neighbour of a limit: the element read as float, or the fallback when
// there is no such element or it is no number.
float NeighbourBound(const Json::Value& limits, long index, float fallback) {
  double number = 0.0;
  // The index is signed so that the position before the first limit, -1, lands in the fallback.
  if (index < 0 || index >= static_cast<long>(limits.size())) return fallback;
  return IsNumber(limits[static_cast<Json::ArrayIndex>(index)], number) ? static_cast<float>(number) : fallback;
}

}  // namespace

// The entry and the measurement are copied, but the machine class is kept as a pointer and must
// outlive the setup. The unit has to be copied before the conversion, which uses it as its target.
LimitsSetup::LimitsSetup(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                         const IsoMachineClass* machineClass)
    : settings_(entry.isObject() ? entry : Json::Value(Json::objectValue)),
      alarm_(std::make_shared<ParamAlarm>(alarms)),
      measurement_(measurement),
      unit_(m7100::kUnitUndefined),
      machineClass_(machineClass) {
  measurement_.CopyUnitTo(unit_);
  if (ParamLimitsType().ReadText(settings_) == "user") ConvertUserLimits();
}

void LimitsSetup::ConvertUserLimits() {
  if (unit_.IsNone()) return;
  m7100::Unit from = m7100::kUnitUndefined;
  from.ReadJson(GetJsonMember(settings_, "lim_unit"));
  double factor = 1.0;
  double offset = 0.0;
  Json::Value* limits = FindArray(settings_, "lim_vals");
  // A value becomes v * factor + offset: with factor 1.8 and offset 32, a limit of 100 becomes
  // 212. Elements that are no numbers stay in place, so the positions still match alarm_ids.
  if (limits != nullptr && m7100::GetLinearUnitConversion(from, unit_, factor, offset)) {
    for (Json::Value& element : *limits) {
      double v = 0.0;
      if (IsNumber(element, v)) element = FloatJson(static_cast<float>(v * factor + offset));
    }
  }
  // Stored last, because the old unit is needed for the conversion above. Afterwards the numbers
  // and lim_unit agree, so building another setup from this entry does not scale them again.
  ParamLimUnit({}).SetValue(settings_, UnitJson(unit_));
}

std::vector<std::shared_ptr<Param>> LimitsSetup::GetParams(bool noAdd) {
  std::string current = ParamLimitsType().ReadText(settings_);
  // Leaving "user" drops the limits and zone levels, so choosing it again starts without limits.
  // Other members, such as "coef" and "lim_unit", stay.
  if (current != "user") {
    RemoveMember(settings_, "lim_vals");
    RemoveMember(settings_, "alarm_ids");
  }
  auto typeRow = std::make_shared<ParamLimitsType>();
  std::set<std::string> accepted = {"none", "user"};
  if (measurement_.IsIsoVelocityStat()) accepted.insert("iso10816");
  if (measurement_.IsIsoSeverityStat()) accepted.insert("brenk");
  typeRow->SetErrorSet(std::make_shared<ValidValues<std::string>>(accepted), ParamTextMap::GetText("invalid_value"));
  if (machineClass_ != nullptr && machineClass_->group == 0) {
    // A warning set works the other way round from an error set: a value it accepts triggers the
    // warning. Choosing "iso10816" is therefore stored first and then reported.
    typeRow->SetWarningSet(std::make_shared<ValidValues<std::string>>(std::set<std::string>{"iso10816"}),
                           ParamTextMap::GetText("MsgIsoSelGrpWrn"));
  }
  // A stored type that does not fit this measurement falls back to "none" before the rows are
  // chosen. Storing "none" passes the error set just installed and is not in the warning set, so
  // no exception leaves here.
  if (accepted.count(current) == 0) {
    current = "none";
    typeRow->SetValue(settings_, Json::Value(current));
  }

  std::vector<std::shared_ptr<Param>> rows = {typeRow};
  if (current == "brenk") {
    rows.push_back(std::make_shared<ParamBrenkLimitsCoef>());
  } else if (current == "iso10816") {
    AddIsoRows(rows);
  } else if (current == "user") {
    AddUserRows(rows, noAdd);
  }
  return rows;
}

void LimitsSetup::AddIsoRows(std::vector<std::shared_ptr<Param>>& rows) {
  // Both keys are needed to count as stored. With a machine class and only one key present, no ISO
  // rows appear; without a class, the missing key is filled with its default, group 1 or "rigid".
  const bool stored = settings_.isMember("mach_grp") && settings_.isMember("mach_fnd");
  if (!stored && machineClass_ != nullptr) return;  // the channel's class is used
  auto group = std::make_shared<ParamMachineGroup>();
  auto foundation = std::make_shared<ParamMachineFoundation>();
  if (!settings_.isMember("mach_grp")) group->SetValue(settings_, group->GetDefault());
  if (!settings_.isMember("mach_fnd")) foundation->SetValue(settings_, foundation->GetDefault());
  rows.push_back(group);
  rows.push_back(foundation);
}

void LimitsSetup::AddUserRows(std::vector<std::shared_ptr<Param>>& rows, bool noAdd) {
  // Members of another kind cannot be edited element by element: they start empty.
  if (settings_.isMember("lim_vals")) ArrayMember(settings_, "lim_vals");
  // Even without limits there is one zone, so alarm_ids needs a first element for the row added
  // below.
  if (ArrayMember(settings_, "alarm_ids").empty()) ParamInArray(alarm_, 0).SetValue(settings_, alarm_->GetDefault());
  const Json::Value& limits = GetJsonMember(settings_, "lim_vals");

  if (!unit_.IsNone()) rows.push_back(MakeUnitRow());
  rows.push_back(std::make_shared<ParamInArray>(alarm_, 0));
  const unsigned count = limits.size();
  // Limits and zones alternate upwards: limits 2.8 and 7.1 give the rows level 0, 2.8, level 1,
  // 7.1, level 2.
  for (unsigned i = 0; i < count; ++i) {
    rows.push_back(MakeLimitRow(i, count));
    rows.push_back(std::make_shared<ParamInArray>(alarm_, i + 1));
  }
  if (noAdd) return;
  auto add = std::make_shared<ActionOnUserEntry>("add_limit", [this](Json::Value& settings, const std::wstring& text) {
    std::wistringstream stream(text);
    // The classic locale fixes the point as decimal separator whatever the user's locale is. Only
    // the leading number is read, so "7.1 mm" gives 7.1.
    stream.imbue(std::locale::classic());
    float value = 0.0F;
    stream >> value;
    // A text that is no number would otherwise add the limit 0.
    if (stream.fail()) throw Error(ParamTextMap::GetText("invalid_value"));
    AddLimit(settings, value);
  });
  add->textEntry = true;
  rows.push_back(add);
}

std::shared_ptr<Param> LimitsSetup::MakeUnitRow() {
  std::vector<m7100::Unit> allowed;
  for (const m7100::Unit& candidate : kLimitUnits) {
    if (m7100::AreUnitsCompatible(&candidate, &unit_, false, false)) allowed.push_back(candidate);
  }
  // A unit that matches no candidate is offered by itself, so the row always has a choice.
  if (allowed.empty()) allowed.push_back(unit_);
  auto row = std::make_shared<ParamLimUnit>(allowed);
  m7100::Unit stored = m7100::kUnitUndefined;
  stored.ReadJson(GetJsonMember(settings_, "lim_unit"));
  // A stored unit of another kind would not be among the choices and is replaced by the
  // measurement's unit.
  if (!m7100::AreUnitsCompatible(&stored, &unit_, false, false)) {
    row->SetValue(settings_, UnitJson(unit_));
  }
  return row;
}

std::shared_ptr<Param> LimitsSetup::MakeLimitRow(unsigned index, unsigned count) {
  const Json::Value& limits = GetJsonMember(settings_, "lim_vals");
  // Converting before subtracting makes the first limit's neighbour -1; in unsigned arithmetic it
  // would wrap to a huge index. With limits 2.8, 4.5 and 7.1, the middle row accepts values
  // strictly between 2.8 and 7.1.
  const float lower = NeighbourBound(limits, static_cast<long>(index) - 1, kLowestLimit);
  const float upper = index + 1 < count ? NeighbourBound(limits, index + 1, kHighestLimit) : kHighestLimit;
  auto value = std::make_shared<ParamLimVal>();
  value->SetErrorSet(std::make_shared<ValidIntervalOpenedOpened<float>>(lower, upper),
                     ParamTextMap::GetText("MsgNotSortLimits"));
  auto row = std::make_shared<ParamInArray>(value, index);
  row->textEntry = true;
  row->textEntryCaption = ParamTextMap::GetText("edit_limit");
  row->actions.push_back(
      {ParamTextMap::GetText("delete_limit"), [this, index](Json::Value& settings) { DeleteLimit(settings, index); }});
  return row;
}

void LimitsSetup::AddLimit(Json::Value& settings, float value) const {
  const Json::Value& current = GetJsonMember(settings, "lim_vals");
  const unsigned count = current.isArray() ? current.size() : 0;
  unsigned at = count;
  float lower = kLowestLimit;
  // Finds the first limit above the new value and remembers the last one not above it. Adding 4.5
  // to 2.8 and 7.1 stops at 7.1 with at = 1, lower 2.8 and upper 7.1. Both bounds are exclusive,
  // so a repeated 2.8 is rejected.
  for (unsigned i = 0; i < count; ++i) {
    double number = 0.0;
    if (!IsNumber(current[i], number)) continue;
    if (number > value) {
      at = i;
      break;
    }
    lower = static_cast<float>(number);
  }
  const float upper = at < count ? NeighbourBound(current, at, kHighestLimit) : kHighestLimit;
  // This check has to stay ahead of ArrayMember, which may already create or replace a member.
  if (!ValidIntervalOpenedOpened<float>(lower, upper).Accepts(value)) {
    throw Error(ParamTextMap::GetText("MsgNotSortLimits"));
  }

  Json::Value& limits = ArrayMember(settings, "lim_vals");
  if (!limits.insert(at, FloatJson(value))) return;
  Json::Value& alarmIds = ArrayMember(settings, "alarm_ids");
  Json::Value id;
  JsonSetUInt(id, NextAlarmId(alarmIds, at));
  // Zone at is the one being split: it keeps its level as the lower part, and the upper part goes
  // in behind it. Levels a, b, c with at = 1 become a, b, next of b, c. The minimum appends when
  // the list is too short, since insert refuses a position past the end.
  alarmIds.insert(std::min<Json::ArrayIndex>(at + 1, alarmIds.size()), id);
}

// Takes the level that follows the zone's own in the allowed list: with 10, 20, 30 allowed, a zone
// at 20 gives 30. The last level has no successor and gives itself, as does a missing or unknown
// one.
std::uint32_t LimitsSetup::NextAlarmId(const Json::Value& alarmIds, unsigned zone) const {
  const std::vector<std::uint32_t>& ids = alarm_->GetAllowed();
  if (ids.empty()) return 0;
  if (alarmIds.empty()) return ids.front();
  std::int32_t current = 0;
  const bool known = zone < alarmIds.size() && JsonGetInt(alarmIds[zone], current);
  for (std::size_t j = 0; known && j + 1 < ids.size(); ++j) {
    // Compared in 64 bits so that a negative stored id cannot match a large unsigned one.
    if (static_cast<std::int64_t>(ids[j]) == current) return ids[j + 1];
  }
  return ids.back();
}

// Removing limit i also removes level i + 1, so the zone below grows upwards: deleting index 1
// turns levels a, b, c, d into a, b, d. Level 0 is never removed. The arrays are checked
// separately, so a short one does not block the other.
void LimitsSetup::DeleteLimit(Json::Value& settings, unsigned index) const {
  Json::Value* limits = FindArray(settings, "lim_vals");
  if (limits != nullptr && index < limits->size()) limits->removeIndex(index, nullptr);
  Json::Value* alarmIds = FindArray(settings, "alarm_ids");
  if (alarmIds != nullptr && index + 1 < alarmIds->size()) alarmIds->removeIndex(index + 1, nullptr);
}

}  // namespace m7100::Ex
