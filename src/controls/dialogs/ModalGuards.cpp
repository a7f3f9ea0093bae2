#include "controls/dialogs/ModalGuards.h"

#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

TabOrderDisabler::TabOrderDisabler(CWnd* owner, CWnd* window) {
  if (!owner) return;
  CWnd* previous = window;
  for (CWnd* w = owner->GetNextDlgTabItem(window); w && w != window && w != previous; w = owner->GetNextDlgTabItem(w)) {
    w->EnableWindow(FALSE);
    disabled_.push_back(w);
    previous = w;
  }
}

TabOrderDisabler::~TabOrderDisabler() {
  for (CWnd* w : disabled_) {
    if (IsWindow(w->GetSafeHwnd())) w->EnableWindow(TRUE);
  }
}

CloseGreyer::CloseGreyer() {
  CWnd* main = AfxGetMainWnd();
  menu_ = main ? main->GetSystemMenu(FALSE) : nullptr;
  if (menu_) previous_ = menu_->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

CloseGreyer::~CloseGreyer() {
  if (menu_ && previous_ != static_cast<unsigned>(-1)) menu_->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | previous_);
}
