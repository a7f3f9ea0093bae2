#pragma once
// The common message boxes: each builds a box, runs it modally and destroys it. top 0
// centres the box in the page area.

#include <functional>
#include <vector>

#include "platform/base/CString.h"

// OK only.
void ShowMessage(const CString& caption, const CString& text, int top = 0);
// OK only, standing while the reason holds (MyDialog::SetStandsWhile).
void ShowMessageWhile(const CString& caption, const CString& text, std::function<bool()> reason);
void ShowMessageLines(const CString& caption, const std::vector<CString>& lines, int top = 0);
void ShowLinesMessage(const CString& caption, const std::vector<CString>& lines, int top = 0);
// Yes (8) or No (4); 2 when the box could not be made.
int ShowYesNoMessage(const CString& caption, const CString& text, int top = 0);
// Yes (8), Cancel (1) or No (0x80000, on F4); 2 when the box could not be made.
int ShowQuestionMessage(const CString& caption, const CString& text, int top = 0);
// "Delete <name>?"; true for Yes.
bool AskConfirm(const CString& name);
// The text of the calling thread's last system error.
void ShowLastErrorMessage(const CString& caption);
// "Error" with "<name>: invalid value" and the like; the value is not shown.
// The caption "Error" with the text alone, or "name: text".
void ShowNamedMessage(const CString& name, const CString& text);
void ShowInvalidValue(const CString& name, const CString& value);
void ShowMustBeGreaterThan(const CString& name, const CString& value, const CString& limit);
void ShowMustBeGreaterOrEqual(const CString& name, const CString& value, const CString& limit);
void ShowMustBeLessThan(const CString& name, const CString& value, const CString& limit);
void ShowMustBeLessOrEqual(const CString& name, const CString& value, const CString& limit);
