#pragma once
// The parameters of one limits entry of a route item: its type, the coefficient of the
// speed-dependent limit, the ISO machine group and foundation, a limit value and the
// unit of the limit values.

#include <cstdint>

#include "settings/params/ParamTemplate.h"

namespace m7100::Ex {

// "none", "brenk", "iso10816" or "user".
class ParamLimitsType : public ParamEnum {
 public:
  ParamLimitsType() : ParamEnum("type", "none", {"none", "brenk", "iso10816", "user"}) {}
};

class ParamBrenkLimitsCoef : public ParamTemplate<float> {
 public:
  ParamBrenkLimitsCoef() : ParamTemplate<float>("coef", 1.0F, {}) { textEntry = true; }
};

class ParamMachineGroup : public ParamTemplate<unsigned> {
 public:
  ParamMachineGroup() : ParamTemplate<unsigned>("mach_grp", 1, {1, 2, 3, 4}) {}

  // settings["mach_grp"]; Error with the "null_value" text when it is missing or null,
  // with the "invalid_value" text when it is no unsigned number.
  static unsigned Read(const Json::Value& settings);
};

class ParamMachineFoundation : public ParamEnum {
 public:
  ParamMachineFoundation() : ParamEnum("mach_fnd", "rigid", {"rigid", "flexible"}) {}

  // 0 for "rigid", 1 for "flexible"; Error ("invalid_value") for anything else, also for
  // a missing value.
  static unsigned ReadIndex(const Json::Value& settings);
};

class ParamLimVal : public ParamTemplate<float> {
 public:
  ParamLimVal() : ParamTemplate<float>("lim_vals", 0.0F, {}) {}
};

class ParamLimUnit : public ParamTemplate<m7100::Unit> {
 public:
  explicit ParamLimUnit(std::vector<m7100::Unit> allowed)
      : ParamTemplate<m7100::Unit>("lim_unit", m7100::kUnitUndefined, std::move(allowed)) {}
};

}  // namespace m7100::Ex
