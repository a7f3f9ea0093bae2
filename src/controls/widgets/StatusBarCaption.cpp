#include "controls/widgets/StatusBarCaption.h"

#include "controls/widgets/CMyStatusBar.h"
#include "settings/InstrumentGlobals.h"

StatusBarCaption::StatusBarCaption(const CString& caption) {
  if (GetInstrumentGlobals().interfaceStyle < 2) {
    if (CurrentStatusBar != nullptr) {
      CurrentStatusBar->SetPaneText(caption, CurrentStatusBar->GetLastPaneIndex(), CMyStatusBar::kMainText);
    }
    return;
  }
  if (CurrentStatusBarNew != nullptr) CurrentStatusBarNew->SetTitle(caption);
}

StatusBarCaption::~StatusBarCaption() {
  if (CurrentStatusBarNew != nullptr && CurrentStatusBarNew->GetSafeHwnd() != nullptr) {
    CurrentStatusBarNew->ShowWindow(SW_HIDE);
  }
}
