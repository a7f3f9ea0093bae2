#pragma once
// Finding a top-level window by its class and text. Only the calling thread's top-level
// windows are reachable here (another process's windows are not).

#include "platform/base/WinTypes.h"
#include "platform/ui/Wnd.h"

// The first top-level window of the calling thread whose class name and text equal the
// given ones (null: any), in creation order; null when none.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName);
inline HWND FindWindow(const wchar_t* className, const wchar_t* windowName) {
  return FindWindowW(className, windowName);
}
