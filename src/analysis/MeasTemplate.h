#pragma once
// A named measurement template of the template list: a template of the user's own
// (subtype 0) or one of the built-in kinds (subtypes 1 to 15), whose displayed name is
// the translated name of its kind. The subtype is the definition's second header word,
// so it travels with the definition wherever that is stored.

#include <cstdint>
#include <string>

#include "datamodel/measdef/MeasDef.h"

namespace m7100 {
struct Unit;
}

struct MeasTemplate {
  static constexpr std::uint32_t kGeneral = 0;

  std::uint32_t number = 0;  // not stored
  std::string name;          // UTF-8
  MeasDef def;

  std::uint32_t GetSubtype() const { return def.source; }
  void SetSubtype(std::uint32_t subtype) { def.source = subtype; }
  bool IsGeneral() const { return GetSubtype() == kGeneral; }

  // The definition for a new measurement made from this template: a copy of the
  // template's; for a built-in kind a frequency unit becomes the user's frequency unit
  // and, with imperialVelocity, a velocity unit becomes in/s. A template of the user's
  // own is copied unchanged.
  void MakeSettings(MeasDef& out, const m7100::Unit& frequencyUnit, bool imperialVelocity) const;
};
