#pragma once
// One value row of the calculator tools: a named number entry with the unit entry beside it
// (optionally offering a list of units), the digits its numbers are shown with, and whom to
// tell when the user picks another unit. The layer creates the two windows and the label.
// A value the row was given is kept in full behind its rounded text, so that reading the
// row back gives what was given, not what the digits show; once the user edits the row, what
// was typed counts, even a text equal to the rounded one.

#include "calculator/ComparedRow.h"
#include "controls/entry/smart/NumEntry.h"
#include "controls/entry/smart/UnitEntry.h"
#include "controls/keys/Ftion.h"

namespace smart {

// Runs a key callback object as an entry's change callback.
class FtionChange : public smart::Entry::Callback {
 public:
  explicit FtionChange(Ftion* callback = nullptr) : callback_(callback) {}
  void Set(Ftion* callback) { callback_ = callback; }
  void OnChange(smart::Entry&) override {
    if (Ftion* callback = callback_.Get()) callback->Invoke();
  }

 private:
  FtionRef callback_;
};

template <class T>
class ValueEntry : public ComparedRow {
 public:
  // The digit count is the settings' count of displayed digits at this moment.
  ValueEntry();
  ValueEntry(const ValueEntry&) = delete;
  ValueEntry& operator=(const ValueEntry&) = delete;

  NumEntry<T>& Value() { return number_; }
  const NumEntry<T>& Value() const { return number_; }
  UnitEntry& UnitBox() { return unit_; }
  const UnitEntry& UnitBox() const { return unit_; }

  void SetName(const CString& name) { name_ = name; }
  const CString& GetName() const { return name_; }
  // Stands in the editor's title in place of the name when not empty.
  void SetTitleText(const CString& text) { titleText_ = text; }
  void SetDigits(int digits) { digits_ = digits; }
  int GetDigits() const { return digits_; }
  // Runs after every accepted value edit (none for null).
  void SetOnChange(Ftion* callback) { valueChanged_.Set(callback); }
  void SetOnUnitChange(Ftion* callback) { onUnitChange_ = callback; }
  // The units the user may choose among (not owned); null: the unit is fixed.
  void SetUnitChoices(const m7100::Unit* units, int count) { unit_.SetValues(units, count); }
  // Wires the entries' callbacks; the layer calls it once the windows exist.
  void Connect();

  // Makes the unit the row's unit and re-titles the value entry "name [unit]".
  void SetUnit(const m7100::Unit& unit);
  const m7100::Unit& GetUnit() const { return unit_.GetValue(); }
  // The unit entry's change: re-title, then the owner's callback. No number is converted.
  void OnUnitChanged();
  // Shows a value given in valueUnit (taken as it is for the no-unit marker) in the row's
  // unit with the row's digits; the no-value marker and a value that is not finite show an
  // empty text. A conversion that is not possible throws.
  void SetValue(double value, const m7100::Unit& valueUnit);
  void Clear();
  void EnableEdit(bool enable) { number_.EnableEdit(enable); }
  // The row's number: the value it was given while its text is still the one shown for it and
  // the user has not edited the row since, else the text read as a number (which throws when
  // it is none).
  double Number() const;
  // The number, checked when asked (a refusal is shown and thrown), converted into the
  // unit unless that is the no-unit marker. A text that is not a number throws.
  double GetValue(const m7100::Unit& unit, bool check);
  const CString& GetText() const { return number_.GetText(); }

  CString GetRowName() const override { return name_; }
  CString GetRowValueText() const override { return number_.GetText(); }
  m7100::Unit GetRowUnit() const override { return unit_.GetValue(); }

 private:
  void Retitle();

  CString name_;
  CString titleText_;
  NumEntry<T> number_;
  UnitEntry unit_;
  FtionRef onUnitChange_;
  int digits_;
  double given_ = 0.0;        // the value behind givenText_
  CString givenText_;         // empty: no value is kept
  unsigned givenAtEdit_ = 0;  // the value entry's edit count when the value was given
  FtionChange valueChanged_;
  FtionVoid<ValueEntry> unitChanged_;
  FtionChange unitChangedCallback_;
};

// The row's number; when its text is not one and ask is set, the row's editor opens once and
// the text is read again. Throws when there is still no number.
int GetEntryValue(ValueEntry<int>& row, bool ask);
double GetEntryValue(ValueEntry<double>& row, bool ask);

extern template class ValueEntry<int>;
extern template class ValueEntry<double>;

}  // namespace smart
