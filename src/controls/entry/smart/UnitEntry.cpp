/*
 * Gives the choice list its two texts for a unit, the name shown in the entry and the label shown
 * in the list, both empty for the no-unit marker.
 */
#include "controls/entry/smart/UnitEntry.h"

#include "texts/UnitTexts.h"

namespace smart {

namespace {
CString UnitName(const m7100::Unit& unit) { return unit.IsNone() ? CString() : FormatUnit(&unit); }
CString UnitLabel(const m7100::Unit& unit) { return unit.IsNone() ? CString() : FormatUnitLabel(&unit); }
}  // namespace

UnitEntry::UnitEntry() : SelectEntry<m7100::Unit>(false, true, UnitName, UnitLabel) {}

void UnitEntry::SetUnit(const m7100::Unit& unit) {
  SetValue(unit);
  SetText(UnitName(unit), true);
}

}  // namespace smart
