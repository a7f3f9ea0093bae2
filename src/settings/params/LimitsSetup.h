#pragma once
// The editor of one item's limits entry: the rows of the parameter dialog for the
// entry's type. The rows read and write the setup's working copy of the entry, which the
// caller takes back after the dialog; they must not outlive the setup.
//
// A limits entry (all keys case-sensitive): "type" ("none", "brenk", "iso10816",
// "user"), "coef" (brenk), "mach_grp" and "mach_fnd" (iso10816), and for "user"
// "lim_vals" (strictly ascending, the first above the smallest positive normal float),
// "alarm_ids" (one level id per zone, one more than the limits) and "lim_unit".

#include <json/value.h>

#include <memory>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/units/Unit.h"
#include "settings/params/AlarmLevels.h"

namespace m7100::Ex {

class Setup {
 public:
  virtual ~Setup() = default;
  virtual std::vector<std::shared_ptr<Param>> GetParams(bool noAdd) = 0;
  // The value object the parameters read and write.
  virtual Json::Value& GetSettings() = 0;
};

class LimitsSetup : public Setup {
 public:
  // A "user" entry's limits are converted into the measurement's unit here, so they are
  // always edited in it. An entry that is no JSON object starts empty.
  LimitsSetup(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
              const IsoMachineClass* machineClass);
  // The rows are bound to this setup.
  LimitsSetup(const LimitsSetup&) = delete;
  LimitsSetup& operator=(const LimitsSetup&) = delete;

  // The rows in display order; called at every filling of the dialog, so they follow the
  // current settings.
  std::vector<std::shared_ptr<Param>> GetParams(bool noAdd) override;

  // Inserts a limit in order and splits the zone it falls into: the part above gets the
  // next more severe level. Error "invalid value" for a value that is no number, and the
  // "MsgNotSortLimits" text for one not strictly between its neighbours; the settings are
  // then unchanged.
  void AddLimit(Json::Value& settings, float value) const;
  // Removes the limit and the zone above it; indexes out of range remove nothing.
  void DeleteLimit(Json::Value& settings, unsigned index) const;

  Json::Value& GetSettings() override { return settings_; }
  const Json::Value& GetSettings() const { return settings_; }

 private:
  void ConvertUserLimits();
  void AddIsoRows(std::vector<std::shared_ptr<Param>>& rows);
  void AddUserRows(std::vector<std::shared_ptr<Param>>& rows, bool noAdd);
  std::shared_ptr<Param> MakeUnitRow();
  std::shared_ptr<Param> MakeLimitRow(unsigned index, unsigned count);
  std::uint32_t NextAlarmId(const Json::Value& alarmIds, unsigned zone) const;

  Json::Value settings_;
  std::shared_ptr<ParamAlarm> alarm_;
  MeasDef measurement_;
  m7100::Unit unit_;
  const IsoMachineClass* machineClass_;
};

}  // namespace m7100::Ex
