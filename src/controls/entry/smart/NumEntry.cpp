/*
 * Reads a typed number, runs the entry's checkers on it and stores value and text together only
 * when both steps succeed.
 */
#include "controls/entry/smart/NumEntry.h"

#include <cmath>

#include "calculator/TextNumbers.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"

namespace smart {

namespace {

// The unused pointer picks the overload for T, since a return type alone cannot.
int ReadTyped(CString& text, int*) {
  const int value = TextToInt(text);
  text = IntToText(value);
  return value;
}

double ReadTyped(CString& text, double*) { return TextToDouble(text); }

}  // namespace

template <class T>
T NumEntry<T>::CheckValue(T value) {
  try {
    checkers_.check(value);
  } catch (const ValueCheckerException& refusal) {
    ShowNamedMessage(GetTitle(), refusal.GetMessage());
    throw;
  }
  return value;
}

template <class T>
bool NumEntry<T>::EditNumber() {
  CTextEditDlg dialog(GetTitle(), GetText(), 32, CString(), true, CString());
  if (dialog.DoModal() != MyDialog::kOk) return false;
  CString text = dialog.GetText();
  T value{};
  try {
    value = ReadTyped(text, static_cast<T*>(nullptr));
    CheckValue(value);
  } catch (...) {
    // Catches a failed read as well as a refusal: CheckValue has already shown its message, and
    // the old value and text stay untouched.
    return false;
  }
  SetValue(value);
  SetText(text, true);
  return true;
}

template class NumEntry<int>;
template class NumEntry<double>;

}  // namespace smart
