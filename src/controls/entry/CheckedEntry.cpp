#include "controls/entry/CheckedEntry.h"

#include <cmath>
#include <memory>
#include <vector>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/Display3.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ValidationMessages.h"

namespace {

constexpr int kMaxNumberLength = 8;

// Narrows the limits by one bound, the tighter end kept. A bound of another kind than the
// four has no limit to name: it is run after the limits.
template <class T>
void NarrowBy(NumberLimits& limits, const m7100::Extreme<T>& bound) {
  const double b = static_cast<double>(bound.GetBound());
  const bool strongMin = dynamic_cast<const m7100::StrongMin<T>*>(&bound) != nullptr;
  const bool strongMax = dynamic_cast<const m7100::StrongMax<T>*>(&bound) != nullptr;
  if (strongMin || dynamic_cast<const m7100::WeakMin<T>*>(&bound)) {
    if (b > limits.lowest || (b == limits.lowest && strongMin)) {
      limits.lowest = b;
      limits.aboveLowest = strongMin;
    }
  } else if (strongMax || dynamic_cast<const m7100::WeakMax<T>*>(&bound)) {
    if (b < limits.highest || (b == limits.highest && strongMax)) {
      limits.highest = b;
      limits.belowHighest = strongMax;
    }
  }
}

// The limits a list of bounds sets; an end no bound sets is open.
template <class T>
NumberLimits LimitsOfBounds(const std::vector<std::shared_ptr<m7100::Extreme<T>>>& bounds, bool whole) {
  NumberLimits limits{-HUGE_VAL, HUGE_VAL, whole};
  for (const auto& bound : bounds) {
    if (bound) NarrowBy(limits, *bound);
  }
  return limits;
}

// A number within the limits that a bound of another kind refuses: "invalid value".
template <class T>
bool OtherBoundAccepts(const m7100::Extreme<T>& bound, double value, const CString& name) {
  if (bound.Check(static_cast<T>(value)) == 0) return true;
  ShowMessage(g_TextsMessages.Error, FormatInvalidValue(name, nullptr));
  return false;
}

template <class T>
bool OtherBoundsAccept(const std::vector<std::shared_ptr<m7100::Extreme<T>>>& bounds, double value,
                       const CString& name) {
  for (const auto& bound : bounds) {
    if (bound && !OtherBoundAccepts(*bound, value, name)) return false;
  }
  return true;
}

// "<label> <unit>", the label alone for a row without a unit (no blank before the colon of
// "Component: must be ..."), the help text above it when given.
CString EntryPrompt(Display3& entry, const CString& help) {
  CString prompt = entry.GetLabelText(true);
  const CString unit = GetWindowTextOf(&entry.Unit());
  if (!unit.IsEmpty()) prompt += L" " + unit;
  if (help.IsEmpty()) return prompt;
  CString withHelp;
  withHelp.Format(L"%s\n%s", help, prompt);
  return withHelp;
}

// The entry loop of both kinds: the typed text goes through the one reader of typed numbers
// with the limits of the bounds, then through any bound of another kind.
template <class T>
bool EditEntry(Display3& entry, const std::vector<std::shared_ptr<m7100::Extreme<T>>>& bounds, bool whole, int tag,
               const CString& help, const CString& label) {
  const CString prompt = EntryPrompt(entry, help);
  const NumberLimits limits = LimitsOfBounds(bounds, whole);
  CTextEditDlg dialog(prompt, GetWindowTextOf(&entry.Value()), kMaxNumberLength, CString(), true, label);
  while (MyDialog::DoModal(dialog) == MyDialog::kOk) {
    const CString text = dialog.GetText();
    double value = 0.0;
    if (!TakeTypedNumber(prompt, text, limits, value) || !OtherBoundsAccept(bounds, value, prompt)) continue;
    entry.SetTag(tag);
    entry.SetValue(text);
    entry.Value().Invalidate();
    return true;
  }
  return false;
}

template <class T>
bool CheckAndTell(double value, const m7100::Extreme<T>& checker, const CString& fieldName) {
  NumberLimits limits{-HUGE_VAL, HUGE_VAL, false};
  NarrowBy(limits, checker);
  const TypedNumberVerdict verdict = JudgeNumber(value, limits);
  if (verdict == TypedNumberVerdict::kTaken) return OtherBoundAccepts(checker, value, fieldName);
  ShowMessage(g_TextsMessages.Error, TypedNumberRefusal(verdict, fieldName, limits));
  return false;
}

}  // namespace

NumberLimits LimitsOfConstraints(const m7100::ConstraintList& bounds) { return LimitsOfBounds(bounds, false); }

bool CheckValueAndTell(double value, const m7100::Extreme<double>& checker, const CString& fieldName) {
  return CheckAndTell(value, checker, fieldName);
}

bool CheckIntValueAndTell(int value, const m7100::Extreme<int>& checker, const CString& fieldName) {
  return CheckAndTell(static_cast<double>(value), checker, fieldName);
}

bool EditNumberEntry(Display3& entry, const IntConstraintList& checkers, int tag, const CString& help,
                     const CString& label) {
  return EditEntry(entry, checkers, true, tag, help, label);
}

bool EditNumberListEntry(Display3& entry, const m7100::ConstraintList& checkers, int tag, const CString& help,
                         const CString& label) {
  return EditEntry(entry, checkers, false, tag, help, label);
}
