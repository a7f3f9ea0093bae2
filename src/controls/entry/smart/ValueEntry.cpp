/*
 * Joins a number entry and a unit entry into one row and keeps the exact value behind the rounded
 * text. SetValue converts into the row's unit and remembers value, text and edit count; Number
 * compares these to decide between the kept value and the text. The unit must be set before a
 * value given in another unit, because the conversion reads it.
 */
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
  // Retitle reads the unit entry's text, so it must follow the unit change.
  Retitle();
}

template <class T>
void ValueEntry<T>::OnUnitChanged() {
  Retitle();
  if (Ftion* callback = onUnitChange_.Get()) callback->Invoke();
}

template <class T>
void ValueEntry<T>::SetValue(double value, const m7100::Unit& valueUnit) {
  if (!valueUnit.IsNone() && !m7100::IsUndefined(value)) {
    value = m7100::RecalculateValue(value, &valueUnit, &unit_.GetValue());
  }
  const bool shown = !m7100::IsUndefined(value) && std::isfinite(value);
  given_ = value;
  // Number takes a later, different count as a sign that the user has typed since.
  givenAtEdit_ = number_.GetEditCount();
  givenText_ = shown ? FormatNumber(value, digits_, true, true, true, false) : CString();
  number_.SetText(givenText_, true);
}

template <class T>
void ValueEntry<T>::Clear() {
  // With no kept text, Number can no longer return the old given_.
  givenText_.Empty();
  number_.SetText(CString(), true);
}

template <class T>
double ValueEntry<T>::Number() const {
  const bool edited = number_.GetEditCount() != givenAtEdit_;
  // If 1.23456 was given and "1.23" is shown, this returns 1.23456; once the user types 1.23 the
  // count differs and the text is read, giving 1.23.
  if (!givenText_.IsEmpty() && !edited && number_.GetText() == givenText_) return given_;
  return TextToDouble(number_.GetText());
}

template <class T>
double ValueEntry<T>::GetValue(const m7100::Unit& unit, bool check) {
  double value = Number();
  if (check) value = static_cast<double>(number_.CheckValue(static_cast<T>(value)));
  if (!unit.IsNone()) value = m7100::RecalculateValue(value, &unit_.GetValue(), &unit);
  return value;
}

int GetEntryValue(ValueEntry<int>& row, bool ask) {
  try {
    return TextToInt(row.GetText());
  } catch (...) {
    if (!ask) throw;
  }
  // Activate runs the edit alone, without the can-edit question or the change callback. Its answer
  // is ignored: after a cancel the second read throws on the unchanged text.
  row.Value().Activate();
  return TextToInt(row.GetText());
}

double GetEntryValue(ValueEntry<double>& row, bool ask) {
  try {
    return row.Number();
  } catch (...) {
    if (!ask) throw;
  }
  row.Value().Activate();
  return row.Number();
}

template class ValueEntry<int>;
template class ValueEntry<double>;

}  // namespace smart
