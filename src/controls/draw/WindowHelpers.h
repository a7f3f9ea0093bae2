#pragma once
// Short window accessors, searches among child windows, focus movement between the fields
// of a form. User-interface thread only. A window without
// a live window gives what the platform gives for an invalid one: empty rectangles and texts.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Messages.h"

class CWnd;

// The first window below the parent whose text equals the text, depth-first (a child's own
// children before its next sibling); null when none.
CWnd* FindChildWindow(CWnd* parent, const CString& text);
// The direct children of that class and text (null: any), topmost first; only visible ones
// when asked.
std::vector<CWnd*> ListChildWindows(CWnd* parent, const wchar_t* className, const wchar_t* text, bool visibleOnly);
// Reading order of the windows' screen rectangles: higher first, then further left.
bool WindowPosLess(CWnd* a, CWnd* b);
// Gives the window the focus, enabling a disabled parent for the moment when needed.
void ForceFocus(CWnd* wnd);
// Brings the window to the top of the z-order without moving it.
void ResetWindowPos(CWnd* wnd);
// The child text control of the edit kind ("Edit").
bool IsEditWindow(HWND hwnd);

// The normal-position rectangle (a child's in its parent's client coordinates).
CRect GetWindowRectOf(CWnd* wnd);
CPoint GetWindowTopLeft(CWnd* wnd);
// The top of the normal (restored) rectangle; -1 without a window, so a caller can tell.
int GetWindowNormalTop(CWnd* wnd);
int GetWindowBottom(CWnd* wnd);
int GetWindowRight(CWnd* wnd);
int GetWindowLeft(CWnd* wnd);
int GetWindowTop(CWnd* wnd);
// Moves and sizes the target to the source's normal rectangle, keeping its z-order.
void CopyWindowPlacementRect(CWnd* source, CWnd* target);
CRect GetClientRectOf(CWnd* wnd);
int GetClientWidth(CWnd* wnd);
int GetClientHeight(CWnd* wnd);
CRect GetClientRectScreen(CWnd* wnd);
CString GetWindowTextOf(CWnd* wnd);
// The size of the window's text in its own font; the width plus the margin.
CSize GetWindowTextSize(CWnd* wnd);
int GetWindowTextWidth(CWnd* wnd, int margin);

// Focus movement over a form's fields in tab order. The cyclic ones try each following
// (preceding) window once, wrapping, until one really takes the focus; they return the
// focus window then, null when nothing had the focus.
CWnd* FocusNextCyclic(const std::vector<CWnd*>& windows);
CWnd* FocusPrevCyclic(const std::vector<CWnd*>& windows);
// The next (previous) window with the focused one's left edge and a greater (smaller) top.
void FocusNextBelow(const std::vector<CWnd*>& windows);
void FocusPrevAbove(const std::vector<CWnd*>& windows);
