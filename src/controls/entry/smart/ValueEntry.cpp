#include "controls/entry/smart/ValueEntry.h"

#include <cmath>

#include "calculator/TextNumbers.h"
#include "core/values/ValueFunctions.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"

namespace smart {

template <class T>
ValueEntry<T>::ValueEntry()
    : digits_(GetInstrumentGlobals().precisionGraph),
      unitChanged_(this, &ValueEntry::OnUnitChanged, false),
      unitChangedCallback_(&unitChanged_) {}

template <class T>
void ValueEntry<T>::Connect() {
  number_.SetOnChange(&valueChanged_);
  unit_.SetOnChange(&unitChangedCallback_);
}

template <class T>
void ValueEntry<T>::Retitle() {
  CString title = titleText_.IsEmpty() ? name_ : titleText_;
  if (!unit_.GetText().IsEmpty()) title += L" [" + unit_.GetText() + L"]";
  number_.SetTitle(title);
}

template <class T>
void ValueEntry<T>::SetUnit(const m7100::Unit& unit) {
  unit_.SetUnit(unit);
  Retitle();
}

template <class T>
void ValueEntry<T>::OnUnitChanged() {
  Retitle();
  if (onUnitChange_) onUnitChange_->Invoke();
}

template <class T>
void ValueEntry<T>::SetValue(double value, const m7100::Unit& valueUnit) {
  if (!valueUnit.IsNone() && !m7100::IsUndefined(value)) {
    value = m7100::RecalculateValue(value, &valueUnit, &unit_.GetValue());
  }
  const bool shown = !m7100::IsUndefined(value) && std::isfinite(value);
  number_.SetText(shown ? FormatNumber(value, digits_, true, true, true, false) : CString(), true);
}

template <class T>
void ValueEntry<T>::Clear() {
  number_.SetText(CString(), true);
}

template <class T>
double ValueEntry<T>::GetValue(const m7100::Unit& unit, bool check) {
  double value = TextToDouble(number_.GetText());
  if (check) value = static_cast<double>(number_.CheckValue(static_cast<T>(value)));
  if (!unit.IsNone()) value = m7100::RecalculateValue(value, &unit_.GetValue(), &unit);
  return value;
}

int GetEntryValue(NumEntry<int>& entry, bool ask) {
  try {
    return TextToInt(entry.GetText());
  } catch (...) {
    if (!ask) throw;
  }
  entry.Activate();
  return TextToInt(entry.GetText());
}

double GetEntryValue(NumEntry<double>& entry, bool ask) {
  try {
    return TextToDouble(entry.GetText());
  } catch (...) {
    if (!ask) throw;
  }
  entry.Activate();
  return TextToDouble(entry.GetText());
}

template class ValueEntry<int>;
template class ValueEntry<double>;

}  // namespace smart
