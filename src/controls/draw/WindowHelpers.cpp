/*
 * Reads window geometry and text, searches child windows and moves the focus. Pointers pass
 * through Live before the window is used, so a null or destroyed one leads to an empty result or
 * no action. The normal rectangle from GetWindowRectOf feeds the edge getters, the placement copy
 * and the column movement. The public focus functions are thin wrappers around two workers, where
 * the sign of the step sets the direction.
 */
#include "controls/draw/WindowHelpers.h"

#include <algorithm>
#include <cwchar>

#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

namespace {

// Recursive: a child is compared before its own children, and these before its next sibling.
CWnd* FindBelow(CWnd* parent, const CString& text) {
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (GetWindowTextOf(child) == text) return child;
    if (CWnd* found = FindBelow(child, text)) return found;
  }
  return nullptr;
}

// The handle is read from the object, so the CWnd itself must still exist even if its window is
// gone.
bool Live(const CWnd* wnd) { return wnd && IsWindow(wnd->GetSafeHwnd()); }

int IndexOf(const std::vector<CWnd*>& windows, const CWnd* wnd) {
  const auto it = std::find(windows.begin(), windows.end(), wnd);
  return it == windows.end() ? -1 : static_cast<int>(it - windows.begin());
}

// Tries the windows in the given direction, at most once each, until one takes the focus.
CWnd* FocusCyclic(const std::vector<CWnd*>& windows, int step) {
  CWnd* focus = CWnd::GetFocus();
  if (!focus) return nullptr;
  const int n = static_cast<int>(windows.size());
  const int pos = IndexOf(windows, focus);
  // With the focus outside the list, the start lies just beyond an end: the first try is index 0
  // going forward and n - 1 going backward.
  const int start = pos >= 0 ? pos : (step > 0 ? -1 : n);
  for (int k = 1; k <= n; ++k) {
    // Adding n keeps the index from going negative: with n = 4, start 0 and step -1, -1 % 4 is -1,
    // which becomes 3.
    const int i = ((start + step * k) % n + n) % n;
    // Back at the window that had the focus: the circle is complete and no other one took it.
    if (i == pos) break;
    CWnd* candidate = windows[static_cast<std::size_t>(i)];
    if (!Live(candidate)) continue;
    candidate->SetFocus();
    // SetFocus can fail, for example on a disabled window, so the result is read back before the
    // search ends.
    if (CWnd::GetFocus() == candidate) break;
  }
  return CWnd::GetFocus();
}

// The first window after (step 1) or before (step -1) the focused one with its left edge
// and a top further in that direction.
void FocusInColumn(const std::vector<CWnd*>& windows, int step) {
  CWnd* focus = CWnd::GetFocus();
  const int pos = IndexOf(windows, focus);
  if (!focus || pos < 0) return;
  const CRect here = GetWindowRectOf(focus);
  const int n = static_cast<int>(windows.size());
  // No wrapping here: at the end of the list the focus stays where it is.
  for (int i = pos + step; i >= 0 && i < n; i += step) {
    CWnd* w = windows[static_cast<std::size_t>(i)];
    if (!Live(w)) continue;
    const CRect r = GetWindowRectOf(w);
    // The left edges must be equal to the pixel, and both rectangles are relative to their
    // parents, so this suits fields of one parent.
    if (r.left == here.left && (step > 0 ? r.top > here.top : r.top < here.top)) {
      w->SetFocus();
      return;
    }
  }
}

}  // namespace

CWnd* FindChildWindow(CWnd* parent, const CString& text) { return Live(parent) ? FindBelow(parent, text) : nullptr; }

std::vector<CWnd*> ListChildWindows(CWnd* parent, const wchar_t* className, const wchar_t* text, bool visibleOnly) {
  std::vector<CWnd*> out;
  if (!Live(parent)) return out;
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (className) {
      wchar_t name[256] = {};
      GetClassName(child->GetSafeHwnd(), name, 256);
      if (std::wcscmp(name, className) != 0) continue;
    }
    if (text && GetWindowTextOf(child) != text) continue;
    if (visibleOnly && !child->IsWindowVisible()) continue;
    out.push_back(child);
  }
  return out;
}

// A strict order, so it can serve as a sort predicate: equal corners give false both ways. Tops
// are compared exactly, so a window at top 100 precedes one at 101 whatever their left edges. A
// window that is not live counts as an empty rectangle.
bool WindowPosLess(CWnd* a, CWnd* b) {
  CRect ra, rb;
  if (Live(a)) a->GetWindowRect(&ra);
  if (Live(b)) b->GetWindowRect(&rb);
  return ra.top < rb.top || (ra.top == rb.top && ra.left < rb.left);
}

void ForceFocus(CWnd* wnd) {
  if (!Live(wnd) || CWnd::GetFocus() == wnd) return;
  wnd->SetFocus();
  if (CWnd::GetFocus() == wnd) return;
  CWnd* parent = wnd->GetParent();
  // A child of a disabled parent cannot take the focus. The parent is disabled again right after,
  // so its state is unchanged for the user; ancestors further up are not looked at.
  if (parent && !parent->IsWindowEnabled()) {
    parent->EnableWindow(TRUE);
    wnd->SetFocus();
    parent->EnableWindow(FALSE);
  }
}

void ResetWindowPos(CWnd* wnd) {
  if (Live(wnd)) wnd->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool IsEditWindow(HWND hwnd) {
  // A longer class name is cut to nine characters, which still cannot equal "Edit".
  wchar_t name[10] = {};
  GetClassName(hwnd, name, 10);
  return std::wcscmp(name, L"Edit") == 0;
}

CRect GetWindowRectOf(CWnd* wnd) {
  WINDOWPLACEMENT placement;
  if (!Live(wnd) || !wnd->GetWindowPlacement(&placement)) return CRect();
  // The restored rectangle, even while the window is minimized or maximized.
  return CRect(placement.rcNormalPosition);
}

CPoint GetWindowTopLeft(CWnd* wnd) { return GetWindowRectOf(wnd).TopLeft(); }
int GetWindowNormalTop(CWnd* wnd) {
  // Just a null pointer gives -1; an object whose window is gone gives the empty rectangle's top.
  if (wnd == nullptr) return -1;
  return GetWindowRectOf(wnd).top;
}
int GetWindowBottom(CWnd* wnd) { return GetWindowRectOf(wnd).bottom; }
int GetWindowRight(CWnd* wnd) { return GetWindowRectOf(wnd).right; }
int GetWindowLeft(CWnd* wnd) { return GetWindowRectOf(wnd).left; }
int GetWindowTop(CWnd* wnd) { return GetWindowRectOf(wnd).top; }

void CopyWindowPlacementRect(CWnd* source, CWnd* target) {
  if (!Live(source) || !Live(target)) return;
  const CRect r = GetWindowRectOf(source);
  // The rectangle is in the coordinates of the source's parent but is applied in those of the
  // target's, so the two match when both are siblings.
  target->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
}

CRect GetClientRectOf(CWnd* wnd) {
  CRect r;
  if (Live(wnd)) wnd->GetClientRect(&r);
  return r;
}

int GetClientWidth(CWnd* wnd) { return GetClientRectOf(wnd).Width(); }
int GetClientHeight(CWnd* wnd) { return GetClientRectOf(wnd).Height(); }

CRect GetClientRectScreen(CWnd* wnd) {
  CRect r = GetClientRectOf(wnd);
  if (Live(wnd)) wnd->ClientToScreen(&r);
  return r;
}

CString GetWindowTextOf(CWnd* wnd) {
  CString text;
  if (Live(wnd)) wnd->GetWindowText(text);
  return text;
}

CSize GetWindowTextSize(CWnd* wnd) {
  const CString text = GetWindowTextOf(wnd);
  // Null and destroyed windows have an empty text as well, so GetFont below is reached with a live
  // window.
  if (text.IsEmpty()) return CSize(0, 0);
  if (CFont* font = wnd->GetFont()) return GetTextSizeInFont(font, text);
  // A window that was given no font draws in the system's default one.
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  return GetTextSizeInDC(&screen, text);
}

int GetWindowTextWidth(CWnd* wnd, int margin) { return GetWindowTextSize(wnd).cx + margin; }

CWnd* FocusNextCyclic(const std::vector<CWnd*>& windows) { return FocusCyclic(windows, 1); }
CWnd* FocusPrevCyclic(const std::vector<CWnd*>& windows) { return FocusCyclic(windows, -1); }
void FocusNextBelow(const std::vector<CWnd*>& windows) { FocusInColumn(windows, 1); }
void FocusPrevAbove(const std::vector<CWnd*>& windows) { FocusInColumn(windows, -1); }
