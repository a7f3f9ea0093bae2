/*
 * Copies the definition into out first, then adapts the unit through out's own pointer, so the
 * template itself stays as it was.
 */
#include "analysis/MeasTemplate.h"

#include "datamodel/units/Unit.h"

void MeasTemplate::MakeSettings(MeasDef& out, const m7100::Unit& frequencyUnit, bool imperialVelocity) const {
  out = def;
  if (IsGeneral()) return;
  m7100::Unit* unit = out.GetUnit();
  if (!unit) return;
  if (unit->GetQuantity() == m7100::QuantityFrequency)
    *unit = frequencyUnit;
  else if (imperialVelocity && unit->GetQuantity() == m7100::QuantityVelocity)
    *unit = m7100::Unit(6, m7100::kNoPrefix);  // in/s
}
