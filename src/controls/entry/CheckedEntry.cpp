/*
 * Lets the user edit the number in a Display3 row and stores it only once it parses and meets its
 * bounds. Both public editors run the same loop, which opens the dialog, parses the text, checks
 * the bounds and then writes the row. They differ in the parser and the bound type they pass in.
 * Each refusal is told in a message box and the dialog opens again; leaving it without OK changes
 * nothing in the row.
 */
#include "controls/entry/CheckedEntry.h"

#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/Display3.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/texts/TextsMessages.h"
#include "texts/NumberTexts.h"
#include "texts/ValidationMessages.h"

namespace {

constexpr int kMaxNumberLength = 8;

// The reason of a bound's code in an "Error" box, as a text that is no number is told;
// other codes say only "invalid value".
void TellRefusal(int code, const CString& fieldName, const CString& limit) {
  CString text;
  // A bound of 5 with code 2 tells that the field must be greater than or equal to 5; the limit
  // arrives here already formatted.
  switch (code) {
    case 1: text = FormatMustBeGreaterThan(fieldName, nullptr, limit); break;
    case 2: text = FormatMustBeGreaterOrEqual(fieldName, nullptr, limit); break;
    case 3: text = FormatMustBeLessThan(fieldName, nullptr, limit); break;
    case 4: text = FormatMustBeLessOrEqual(fieldName, nullptr, limit); break;
    default: text = FormatInvalidValue(fieldName, nullptr); break;
  }
  ShowMessage(g_TextsMessages.Error, text);
}

// "<label> <unit>", the label alone for a row without a unit (no blank before the colon of
// "Component: must be ...").
CString EntryPrompt(Display3& entry, const CString& help) {
  CString prompt = entry.GetLabelText(true);
  const CString unit = GetWindowTextOf(&entry.Unit());
  if (!unit.IsEmpty()) prompt += L" " + unit;
  // The help goes on its own line above the prompt.
  if (help.IsEmpty()) return prompt;
  CString withHelp;
  withHelp.Format(L"%s\n%s", help, prompt);
  return withHelp;
}

// The entry loop of both kinds: read parses the typed text, accept runs the bounds.
template <class Value, class Read, class Accept>
bool EditEntry(Display3& entry, int tag, const CString& help, const CString& label, Read read, Accept accept) {
  const CString prompt = EntryPrompt(entry, help);
  // Starts from the text now in the row. The eight characters include sign and point, so
  // "-1234.56" just fits.
  CTextEditDlg dialog(prompt, GetWindowTextOf(&entry.Value()), kMaxNumberLength, CString(), true, label);
  // The same dialog object is used for every round, so a refused text is shown again for
  // correction.
  while (MyDialog::DoModal(dialog) == MyDialog::kOk) {
    // The numeric mode has already cut trailing blanks and turned a comma into a point: "3,5 "
    // arrives as "3.5".
    const CString text = dialog.GetText();
    Value value{};
    if (!read(value, text)) {
      ShowInvalidValue(prompt, text);
      continue;
    }
    // The check has already told the reason, so no second message is needed.
    if (!accept(value, prompt)) continue;
    entry.SetTag(tag);
    // The row gets the text as typed, so "1.50" stays "1.50"; the parsed value serves the checks
    // alone.
    entry.SetValue(text);
    entry.Value().Invalidate();
    return true;
  }
  return false;
}

template <class List, class Check>
bool AllAccept(const List& checkers, Check check) {
  // Stops at the first refusal, so a value that breaks several bounds brings one message. Null
  // entries are skipped, and an empty list accepts any value.
  for (const auto& checker : checkers) {
    if (checker && !check(*checker)) return false;
  }
  return true;
}

}  // namespace

bool CheckValueAndTell(double value, const m7100::Extreme<double>& checker, const CString& fieldName) {
  // Code 0 means the bound is met; other codes select the message.
  const int code = checker.Check(value);
  if (code == 0) return true;
  TellRefusal(code, fieldName, FormatNumber(checker.GetBound(), 3, true, false, false, false));
  return false;
}

bool CheckIntValueAndTell(int value, const m7100::Extreme<int>& checker, const CString& fieldName) {
  const int code = checker.Check(value);
  if (code == 0) return true;
  CString limit;
  limit.Format(L"%d", checker.GetBound());
  TellRefusal(code, fieldName, limit);
  return false;
}

bool EditNumberEntry(Display3& entry, const IntConstraintList& checkers, int tag, const CString& help,
                     const CString& label) {
  // The lambda holds the list by reference, which is enough because EditEntry returns only after
  // the dialog is done.
  return EditEntry<int>(entry, tag, help, label, TryParseInt, [&checkers](int value, const CString& name) {
    return AllAccept(checkers, [&](const m7100::Extreme<int>& c) { return CheckIntValueAndTell(value, c, name); });
  });
}

bool EditNumberListEntry(Display3& entry, const m7100::ConstraintList& checkers, int tag, const CString& help,
                         const CString& label) {
  return EditEntry<double>(entry, tag, help, label, TryParseDouble, [&checkers](double value, const CString& name) {
    return AllAccept(checkers,
                     [&](const m7100::Extreme<double>& c) { return CheckValueAndTell(value, c, name); });
  });
}
