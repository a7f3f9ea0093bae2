/*
 * Enumerates the calling thread's top-level windows with a callback; a Search on the stack carries
 * the criteria in and the found handle back out.
 */
#include "platform/ui/WindowFind.h"

#include <cwchar>

#include "platform/base/CWinThread.h"

namespace {

struct Search {
  const wchar_t* className;
  const wchar_t* windowName;
  HWND found;
};

BOOL Matches(HWND h, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (search->className) {
    wchar_t name[256];
    GetClassName(h, name, 256);
    // Exact, case-sensitive comparison. TRUE continues with the next window, while the FALSE below
    // ends the enumeration at the first match.
    if (std::wcscmp(name, search->className) != 0) return TRUE;
  }
  if (search->windowName) {
    CWnd* wnd = CWnd::FromHandle(h);
    CString text;
    if (wnd) wnd->GetWindowText(text);
    if (!wnd || std::wcscmp(text.GetString(), search->windowName) != 0) return TRUE;
  }
  search->found = h;
  return FALSE;
}

}  // namespace

HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
  Search search{className, windowName, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), Matches, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
