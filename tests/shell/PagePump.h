#pragma once
// The loop of the tests that drive a page in a real window on an X server: key-downs go to
// the current page as the main window routes them, everything else is dispatched.

#include "common/SdlPump.h"
#include "shell/Screen.h"

namespace pm::test {

inline bool KeyToCurrentPage(const MSG& msg) {
  // F10 comes as a system key, as on the desktop; the main window routes both kinds.
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || CurrentPage == nullptr) return false;
  CurrentPage->OnKey(static_cast<UINT>(msg.wParam), msg.lParam);
  return true;
}

template <class Pred>
bool PumpPageUntil(pm::SdlDisplay& display, Pred done, int ms) {
  return PumpUntil(display, done, ms, KeyToCurrentPage);
}

}  // namespace pm::test
