/*
 * Reads the ISO machine group and foundation directly from a settings object and throws Error,
 * instead of using a default, when a value cannot be read.
 */
#include "settings/params/LimitParams.h"

#include <json/json.h>

#include "core/io/JsonLayer.h"
#include "settings/params/ParamJson.h"
#include "settings/params/ParamTextMap.h"

namespace m7100::Ex {

unsigned ParamMachineGroup::Read(const Json::Value& settings) {
  const Json::Value& value = GetJsonMember(settings, "mach_grp");
  // Tested first because a missing member also arrives here as null, and null has its own text.
  if (value.isNull()) throw Error(ParamTextMap::GetText("null_value"));
  std::uint32_t group = 0;
  if (!JsonGetUInt(value, group)) throw Error(ParamTextMap::GetText("invalid_value"));
  return group;
}

unsigned ParamMachineFoundation::ReadIndex(const Json::Value& settings) {
  std::string text;
  if (JsonGetString(GetJsonMember(settings, "mach_fnd"), text)) {
    // A temporary parameter supplies the list, so the constructor's order fixes the index.
    const ParamMachineFoundation param;
    const auto& allowed = param.GetAllowed();
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (allowed[i] == text) return static_cast<unsigned>(i);
    }
  }
  throw Error(ParamTextMap::GetText("invalid_value"));
}

}  // namespace m7100::Ex
