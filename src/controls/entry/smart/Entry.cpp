/*
 * Turns a press on the display into an edit: an optional veto, the subclass's Edit, then the
 * change callback.
 */
#include "controls/entry/smart/Entry.h"

#include "controls/entry/CTextEditDlg.h"

namespace smart {

Entry::Entry() { SetEntry(this); }

void Entry::EnableEdit(bool enable) { SetEntry(enable ? this : nullptr); }

bool Entry::Execute(Display* display) {
  if (canEdit_ && !canEdit_()) return false;
  if (!Edit(display)) return false;
  // The callback comes before afterEdit_, whose false answer changes the result but does not undo
  // the edit.
  if (onChange_) onChange_->OnChange(*this);
  return afterEdit_ ? afterEdit_() : true;
}

bool TextEntry::Edit(Display*) {
  CTextEditDlg dialog(GetTitle(), CString(), 32, CString(), true, CString());
  if (dialog.DoModal() != MyDialog::kOk) return false;
  SetText(dialog.GetText(), true);
  return true;
}

}  // namespace smart
