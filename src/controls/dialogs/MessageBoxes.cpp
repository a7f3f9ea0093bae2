/*
 * Wraps CMsgDlg in one-call functions that build a box, run it modally and return once it is
 * closed. Most go through Run; those that need a setting beyond the constructor's arguments build
 * the box themselves and apply it before DoModal. The functions for invalid values and limits only
 * format their sentence and pass it to ShowMessage under the common error caption.
 */
#include "controls/dialogs/MessageBoxes.h"

#include "controls/dialogs/CMsgDlg.h"
#include "core/text/ErrorTexts.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ValidationMessages.h"

namespace {
int Run(const CString& caption, int answers, int top, const CString& text) {
  CMsgDlg box(caption, answers, top, text);
  return MyDialog::DoModal(box);
}

CString JoinLines(const std::vector<CString>& lines) {
  CString joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line feed goes between lines only: no lines give an empty text, and one line stays as it
    // is.
    if (i > 0) joined += L"\n";
    joined += lines[i];
  }
  return joined;
}
}  // namespace

void ShowMessage(const CString& caption, const CString& text, int top) { Run(caption, CMsgDlg::kOk, top, text); }

void ShowMessageWhile(const CString& caption, const CString& text, std::function<bool()> reason) {
  CMsgDlg box(caption, CMsgDlg::kOk, 0, text);
  // Must be set before DoModal, which does not return until the box is gone.
  box.SetStandsWhile(std::move(reason));
  MyDialog::DoModal(box);
}

void ShowMessageLines(const CString& caption, const std::vector<CString>& lines, int top) {
  Run(caption, CMsgDlg::kOk, top, JoinLines(lines));
}

void ShowLinesMessage(const CString& caption, const std::vector<CString>& lines, int top) {
  CMsgDlg box(caption, CMsgDlg::kOk, top, CString());
  box.SetTextLines(lines);
  MyDialog::DoModal(box);
}

// The result is an answer bit, not a truth value: No gives 4 and a box that could not be made
// gives 2, both nonzero, so compare with kYes.
int ShowYesNoMessage(const CString& caption, const CString& text, int top) {
  return Run(caption, CMsgDlg::kYes | CMsgDlg::kNo, top, text);
}

int ShowQuestionMessage(const CString& caption, const CString& text, int top) {
  CMsgDlg box(caption, CMsgDlg::kYes | CMsgDlg::kCancel | CMsgDlg::kExtraB, top, text);
  // The second answer reads No but is kExtraB, so callers must test for that bit; kNo is never
  // among this box's answers.
  box.SetExtraLabelB(&g_TextsButtons.No);
  return MyDialog::DoModal(box);
}

bool AskConfirm(const CString& name) {
  CString caption;
  // The catalogue text is itself the format, so each translation must keep exactly one string
  // placeholder for the name.
  caption.Format(g_TextsCommon.DeleteQuestion.GetString(), name);
  // Only an explicit Yes confirms; No and a box that could not be made both count as refusal.
  return Run(caption, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString()) == CMsgDlg::kYes;
}

// The error text is fetched before the box is built, so nothing done to show the box can change
// it.
void ShowLastErrorMessage(const CString& caption) { ShowMessage(caption, GetLastErrorText(), 0); }

void ShowInvalidValue(const CString& name, const CString& value) {
  ShowMessage(g_TextsMessages.Error, FormatInvalidValue(name, value), 0);
}

void ShowNamedMessage(const CString& name, const CString& text) {
  // Without a name the text stands alone rather than after a stray colon.
  if (name.IsEmpty()) {
    ShowMessage(g_TextsMessages.Error, text);
    return;
  }
  CString full;
  full.Format(L"%s: %s", name, text);
  ShowMessage(g_TextsMessages.Error, full);
}

void ShowMustBeGreaterThan(const CString& name, const CString& value, const CString& limit) {
  ShowMessage(g_TextsMessages.Error, FormatMustBeGreaterThan(name, value, limit), 0);
}

void ShowMustBeGreaterOrEqual(const CString& name, const CString& value, const CString& limit) {
  ShowMessage(g_TextsMessages.Error, FormatMustBeGreaterOrEqual(name, value, limit), 0);
}

void ShowMustBeLessThan(const CString& name, const CString& value, const CString& limit) {
  ShowMessage(g_TextsMessages.Error, FormatMustBeLessThan(name, value, limit), 0);
}

void ShowMustBeLessOrEqual(const CString& name, const CString& value, const CString& limit) {
  ShowMessage(g_TextsMessages.Error, FormatMustBeLessOrEqual(name, value, limit), 0);
}
