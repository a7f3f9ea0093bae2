#pragma once
// A number with its unit: the number entry showing the value, the unit entry holding the unit
// chosen, and the digits the value is shown with.

#include <functional>

#include "controls/entry/smart/NumEntry.h"
#include "controls/entry/smart/UnitEntry.h"

namespace smart {

template <class T>
struct ValueEntry {
  NumEntry<T> number;
  UnitEntry unit;
  int digits = 4;
  std::function<void(ValueEntry&)> onUnitChange;

  // Shows a value given in valueUnit, converted into the unit chosen in the unit entry; the
  // no-value marker shows an empty text.
  static void SetValue(ValueEntry& entry, T value, const m7100::Unit& valueUnit);
};

template <>
void ValueEntry<double>::SetValue(ValueEntry<double>& entry, double value, const m7100::Unit& valueUnit);

}  // namespace smart
