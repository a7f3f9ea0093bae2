#include "controls/dialogs/ModalGuards.h"

#include <algorithm>
#include <iterator>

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
// The windows of the runs, innermost last.
std::vector<HWND> g_modalWindows;
}  // namespace

bool IsModalRunning() { return g_modalRuns > 0; }

void EndModalRuns() {
  const std::vector<HWND> windows = g_modalWindows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (CWnd* window = CWnd::FromHandle(*it); window != nullptr && window->ContinueModal()) {
      // As a window closed from outside: no answer of its own.
      window->CWnd::EndModalLoop(-1);
    }
  }
}

CloseGreyer::CloseGreyer(CWnd* window) : window_(window ? window->GetSafeHwnd() : nullptr) {
  ++g_modalRuns;
  if (window_) g_modalWindows.push_back(window_);
  CWnd* main = AfxGetMainWnd();
  menu_ = main ? main->GetSystemMenu(FALSE) : nullptr;
  if (menu_) previous_ = menu_->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

CloseGreyer::~CloseGreyer() {
  if (window_) {
    auto it = std::find(g_modalWindows.rbegin(), g_modalWindows.rend(), window_);
    if (it != g_modalWindows.rend()) g_modalWindows.erase(std::next(it).base());
  }
  if (menu_ && previous_ != static_cast<unsigned>(-1)) menu_->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | previous_);
  // The page may have changed state under the window (a measurement that ended): once the
  // last modal window is gone, and the page's own keys are back, it sets them again if so.
  if (--g_modalRuns == 0) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(SoftKeyBar::kRefreshKeysMessage, SoftKeyBar::kAfterModalRun);
  }
}
