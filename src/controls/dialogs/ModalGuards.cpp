#include "controls/dialogs/ModalGuards.h"

#include "controls/keys/SoftKeyBar.h"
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

namespace {
int g_modalRuns = 0;
}  // namespace

bool IsModalRunning() { return g_modalRuns > 0; }

CloseGreyer::CloseGreyer() {
  ++g_modalRuns;
  CWnd* main = AfxGetMainWnd();
  menu_ = main ? main->GetSystemMenu(FALSE) : nullptr;
  if (menu_) previous_ = menu_->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

CloseGreyer::~CloseGreyer() {
  if (menu_ && previous_ != static_cast<unsigned>(-1)) menu_->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | previous_);
  // The page may have changed state under the window (a measurement that ended): once the
  // last modal window is gone, and the page's own keys are back, it sets them again if so.
  if (--g_modalRuns == 0) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(SoftKeyBar::kRefreshKeysMessage, SoftKeyBar::kAfterModalRun);
  }
}
