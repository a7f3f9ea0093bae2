#include "controls/entry/smart/ValueEntry.h"

#include "core/values/ValueFunctions.h"
#include "texts/NumberTexts.h"

namespace smart {

template <>
void ValueEntry<double>::SetValue(ValueEntry<double>& entry, double value, const m7100::Unit& valueUnit) {
  if (!valueUnit.IsNone()) value = m7100::RecalculateValue(value, &valueUnit, &entry.unit.GetValue());
  const CString text =
      m7100::IsUndefined(value) ? CString() : FormatNumber(value, entry.digits, false, false, false, false);
  entry.number.SetText(text, true);
}

}  // namespace smart
