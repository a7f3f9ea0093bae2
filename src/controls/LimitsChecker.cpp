/*
 * Creates the checker that fits an entry and supplies the one that grades nothing. The three
 * creation functions form a chain: the first takes "limits" from the root, the second picks the
 * entry by id together with the alarm levels, and the third chooses the class by the entry's
 * "type". The chain ends in a checker object even for an unusable entry, so the caller need not
 * test for null.
 */
#include "controls/LimitsChecker.h"

#include <json/json.h>

#include <string>

#include "controls/AlarmPens.h"
#include "controls/LimitsCheckerBrenk.h"
#include "controls/LimitsCheckerIso.h"
#include "controls/LimitsCheckerUser.h"
#include "core/io/JsonLayer.h"
#include "settings/params/ParamJson.h"

LimitZone LimitsCheckerNone::Evaluate(double /*value*/, double /*speed*/) const { return LimitZone(); }

std::unique_ptr<LimitsChecker> CreateLimitsChecker(const Json::Value* root, int id, const MeasDef& measurement,
                                                   const IsoMachineClass* machineClass, AlarmPens& pens) {
  if (root == nullptr) return std::make_unique<LimitsCheckerNone>();
  return CreateLimitsCheckerByType(GetJsonMember(*root, "limits"), id, measurement, machineClass, pens);
}

std::unique_ptr<LimitsChecker> CreateLimitsCheckerByType(const Json::Value& limitsObject, int id,
                                                         const MeasDef& measurement,
                                                         const IsoMachineClass* machineClass, AlarmPens& pens) {
  // The levels lie under "alarms" in the same object as the entries, so all ids share them.
  return CreateLimitsCheckerForEntry(GetJsonMemberByInt(limitsObject, id), GetJsonMember(limitsObject, "alarms"),
                                     measurement, machineClass, pens);
}

std::unique_ptr<LimitsChecker> CreateLimitsCheckerForEntry(const Json::Value& entry, const Json::Value& alarms,
                                                           const MeasDef& measurement,
                                                           const IsoMachineClass* machineClass, AlarmPens& pens) {
  std::string type;
  // If no string is read, the type stays empty, matches none of the names below and leads to the
  // none kind. The comparison is exact, so "ISO10816" ends there too.
  JsonGetString(GetJsonMember(entry, "type"), type);
  // The checker constructors throw to refuse an entry, so a new kind has to be created inside this
  // block as well.
  try {
    if (type == "brenk") return std::make_unique<LimitsCheckerBrenk>(entry, alarms, measurement, pens);
    if (type == "iso10816") return std::make_unique<LimitsCheckerIso>(entry, alarms, measurement, machineClass, pens);
    if (type == "user") return std::make_unique<LimitsCheckerUser>(entry, alarms, measurement, pens);
  } catch (...) {
    // Whatever the entry lacks, the user sees no zone and no limit line.
  }
  return std::make_unique<LimitsCheckerNone>();
}

const PenBrush* AlarmPenOf(const Json::Value& idValue, const Json::Value& alarms, AlarmPens& pens) {
  std::int32_t id = 0;
  // A negative id must be refused before the cast: -1 would turn into 4294967295 and be looked up
  // as a level.
  if (!JsonGetInt(idValue, id) || id < 0) return nullptr;
  return pens.Get(static_cast<std::uint32_t>(id), alarms);
}
