/*
 * Builds and labels the ISO 10816 zones, leaving the grading and the limit lines to the base
 * class. The constructor first tries the limits kept in the entry through the inherited Load; an
 * exception on that way leads to LoadFromTable, which takes the limits from a machine class. Both
 * ways fill limits_ and zones_, with one zone more than limits, and end in Describe. An exception
 * on the second way leaves the constructor.
 */
#include "controls/LimitsCheckerIso.h"

#include <json/json.h>

#include <algorithm>
#include <cfloat>
#include <stdexcept>

#include "analysis/limits/IsoZoneLimits.h"
#include "controls/AlarmPens.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "settings/params/AlarmLevels.h"
#include "settings/params/LimitParams.h"
#include "settings/params/ParamJson.h"
#include "settings/texts/TextsDialogs.h"
#include "texts/EnumTexts.h"

LimitsCheckerIso::LimitsCheckerIso(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                                   const IsoMachineClass* machineClass, AlarmPens& pens) {
  try {
    // Limits kept in the entry, with the entry's own group and foundation.
    Load(entry, alarms, measurement, pens);
    // Read inside the try block too, so an entry with usable limits still goes to the table when
    // reading its group or foundation throws.
    const unsigned group = m7100::Ex::ParamMachineGroup::Read(entry);
    const unsigned foundation = m7100::Ex::ParamMachineFoundation::ReadIndex(entry);
    Describe(group, foundation);
    return;
  } catch (...) {
  }
  LoadFromTable(entry, alarms, measurement, machineClass, pens);
}

void LimitsCheckerIso::LoadFromTable(const Json::Value& entry, const Json::Value& alarms,
                                     const MeasDef& measurement, const IsoMachineClass* machineClass,
                                     AlarmPens& pens) {
  // The first attempt may have filled both lists before it failed, and the loop below appends to
  // zones_.
  limits_.clear();
  zones_.clear();
  // Declared outside the if because machineClass may point to it until the end of the method.
  IsoMachineClass entryClass;
  // A class from the caller takes precedence over the entry's own group and foundation. A group
  // read from the entry is capped at 255 to fit its byte; 257 would otherwise wrap to 1.
  if (machineClass == nullptr) {
    // A reading error here ends the construction.
    entryClass.group = static_cast<std::uint8_t>(std::min(m7100::Ex::ParamMachineGroup::Read(entry), 255u));
    entryClass.flexible = static_cast<std::uint8_t>(m7100::Ex::ParamMachineFoundation::ReadIndex(entry));
    machineClass = &entryClass;
  }
  IsoZoneLimits iso;
  iso.Set(&measurement, machineClass);
  limits_ = iso.GetThresholds();
  if (limits_.empty()) throw std::runtime_error("");
  const m7100::Ex::ParamAlarm alarm(alarms);
  const std::vector<Json::Value>& levels = alarm.GetLevels();
  if (levels.empty()) throw std::runtime_error("");

  const std::size_t n = limits_.size();
  // Limits 2, 4 and 7 give four zones: below 2, 2 to 4, 4 to 7, and above 7.
  for (std::size_t e = 0; e <= n; ++e) {
    // When there are fewer levels than zones, the last level serves the rest: with three levels,
    // four zones use indexes 0, 1, 2 and 2.
    const Json::Value& level = levels[std::min(e, levels.size() - 1)];
    const double lower = e == 0 ? -DBL_MAX : limits_[e - 1];
    const double upper = e == n ? DBL_MAX : limits_[e];
    zones_.emplace_back(AlarmPenOf(GetJsonMember(level, "id"), alarms, pens), lower, upper, CString(), L' ');
  }
  Describe(machineClass->group, machineClass->flexible == 1 ? 1 : 0);
}

void LimitsCheckerIso::Describe(unsigned group, unsigned foundation) {
  const BYTE support = static_cast<BYTE>(foundation);
  CString text;
  text.Format(L"ISO 10816: %s%d, %s", g_TextsIsoSettingsDlg.Group, group, FormatMachineSupport(&support));
  // The zones are created with an empty description and a blank letter, so this has to run after
  // the list is complete. The letter follows the position; the fourth zone gets D.
  for (std::size_t i = 0; i < zones_.size(); ++i) {
    zones_[i].description = text;
    zones_[i].letter = static_cast<wchar_t>(L'A' + i);
  }
}
