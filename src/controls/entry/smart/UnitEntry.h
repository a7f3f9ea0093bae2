#pragma once
// The entry of a unit: shows the unit's short name and lists the owner's units by their
// labels ("quantity [unit]").

#include "controls/entry/smart/SelectEntry.h"
#include "datamodel/units/Unit.h"

namespace smart {

class UnitEntry : public SelectEntry<m7100::Unit> {
 public:
  UnitEntry();
  // Takes the unit and shows its name.
  void SetUnit(const m7100::Unit& unit);
};

}  // namespace smart
