#pragma once
// CWnd: a window of the user-interface stand-in. A window is a C++ object with virtual handlers
// (OnPaint, OnKeyDown, OnTimer, ... typed as in the class library) and no message maps:
// WindowProc dispatches each message to its handler, and a handler's base version is the
// default handling (DefWindowProc). Private messages (WM_APP + n) reach WindowProc; override it
// and pass everything else on to CWnd::WindowProc.
//
// Every message reaches a window one way: a handler registered for it with SetMessageHandler
// (the class library's ON_MESSAGE; the program's WM_APP + n messages, WM_SETTEXT and any other),
// else its virtual handler below, else DefWindowProc. An override of WindowProc sees every
// message first and passes on to CWnd::WindowProc what it does not handle.
//
// Windows form a tree: a child belongs to its parent and is destroyed with it. DestroyWindow
// ends the window's state (its handle, children, timers, focus and capture) and never deletes
// the C++ object, so windows that are members of their parent keep working; a window whose
// object is destroyed first destroys its window.
//
// Coordinates: a top-level window's rectangle is in screen coordinates; a child's in its
// parent's client coordinates. There is no non-client area except the one-pixel frame of
// WS_BORDER; captions are the desktop's business (the display's window).
//
// Z-order: a new child goes to the bottom of its siblings, as on Windows (so the first child
// created is the first in tab order); SetWindowPos / BringWindowToTop move it. Painting is
// done bottom to top, parent before children, into the top-level window's surface; windows
// drawn after an invalidated area are repainted over it, so overlapping windows stay right
// without clipping regions. Each window keeps an update region (a few rectangles: areas far
// apart stay apart) and its top-level window a list of windows waiting for paint, so the work
// of a change grows with what changed, not with the number of windows.
//
// All of this is used on the thread that created the window; PostMessage and SendMessage
// work from any thread.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBar.h"

class CDC;
class CMenu;
class CWnd;
class CScrollBar;

namespace pm {
struct WindowNode;
class Surface;
class Display;
}  // namespace pm

// ---- Styles and flags -----------------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// WM_CTLCOLOR kinds.
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

// GetSystemMetrics: the screen is the display's (pm::SetScreenSize; 1024 x 768 without one).
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
int GetSystemMetrics(int index);

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  UINT hMenu = 0;  // the control id of a child
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  const wchar_t* lpszName = nullptr;
  const wchar_t* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;  // SWP_NOMOVE / SWP_NOSIZE tell what did not change
};

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition{};
  POINT ptMaxPosition{};
  RECT rcNormalPosition{};  // a child's: in its parent's client coordinates
};

// ---- Window handles -------------------------------------------------------------------------
BOOL IsWindow(HWND hwnd);
// Calls proc for each window until it returns FALSE: the top-level windows of a thread (only the
// calling thread's are reachable here; FALSE for another), bottom to top, or every descendant
// of a window, parents before children, children from the top of the z-order.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// The class name given at creation, truncated to maxCount - 1 characters; its length, 0 for
// an invalid window (ERROR_INVALID_WINDOW_HANDLE) or a buffer of no room.
int GetClassName(HWND hwnd, wchar_t* className, int maxCount);
// Named values kept with a window until it is destroyed (the property list). SetProp replaces
// a value of the same name (names compare exactly); FALSE for an invalid window or a null
// name. GetProp answers null for a name not set; RemoveProp takes the value off and returns it.
BOOL SetProp(HWND hwnd, const wchar_t* name, HANDLE value);
HANDLE GetProp(HWND hwnd, const wchar_t* name);
HANDLE RemoveProp(HWND hwnd, const wchar_t* name);
// The mouse cursor's display count: ShowCursor(TRUE) raises it, FALSE lowers it, and the
// cursor is shown while it is 0 or more. Answers the new count. The SDL display follows it.
int ShowCursor(BOOL show);
namespace pm {
bool IsCursorShown();
}  // namespace pm
// The calling thread's focus window, capture window, and ReleaseCapture.
HWND GetFocus();
HWND GetCapture();
BOOL ReleaseCapture();

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  // Call through a pointer only when it is not null (pm::SafeHwnd does the check).
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT(google-explicit-constructor)
  // The object of a live window handle; null for an unknown or destroyed handle.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

  // The "insert after" marks of SetWindowPos (compared by address, never windows themselves).
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // ---- Creation and destruction ----
  // className is kept for GetClassName (every window behaves as the program's own class, an
  // "Edit" included); null keeps an empty one. A child needs a
  // parent window that exists; WM_CREATE, then WM_SIZE and WM_MOVE are sent before it returns.
  // OnCreate returning -1 destroys the window and Create returns FALSE.
  virtual BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, UINT id, void* param = nullptr);
  // WM_DESTROY goes to the window, then to its children (parent first); the state is removed
  // children first, each window ending with WM_NCDESTROY and PostNcDestroy. FALSE when there
  // is no window.
  virtual BOOL DestroyWindow();

  // ---- Tree ----
  CWnd* GetParent() const;
  CWnd* GetTopLevelParent() const;  // this, for a top-level window
  CWnd* GetWindow(UINT cmd) const;  // GW_CHILD = topmost child; GW_HWNDNEXT = next lower sibling
  CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const { return GetWindow(flag); }
  CWnd* GetTopWindow() const { return GetWindow(GW_CHILD); }
  CWnd* GetDlgItem(int id) const;  // the first child with that control id
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  BOOL IsChild(const CWnd* wnd) const;  // wnd is a descendant of this window
  // The next (or previous) child of this window in tab order (top to bottom of the z-order)
  // after ctl that is visible, enabled and has WS_TABSTOP, wrapping around; ctl itself when no
  // other qualifies; null without children.
  CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;

  // ---- Geometry ----
  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;  // screen coordinates
  BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void BringWindowToTop();
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  void MapWindowPoints(CWnd* to, RECT* rect) const;  // to null = screen
  void MapWindowPoints(CWnd* to, POINT* points, UINT count) const;
  // The visible child whose rectangle holds the point (client coordinates), topmost first;
  // this window when none does; null when the point is outside.
  CWnd* ChildWindowFromPoint(POINT point) const;
  // The deepest visible and enabled window at a screen point, over every top-level window of
  // the calling thread (topmost first).
  static CWnd* WindowFromPoint(POINT point);

  // ---- State ----
  BOOL ShowWindow(int command);  // returns whether it was visible before
  BOOL IsWindowVisible() const;  // this and every ancestor visible
  BOOL EnableWindow(BOOL enable = TRUE);  // returns whether it was disabled before
  BOOL IsWindowEnabled() const;
  CWnd* SetFocus();  // the previous focus window; null when this window cannot take it
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  void SetWindowText(const wchar_t* text);
  void GetWindowText(CString& text) const;
  int GetWindowText(wchar_t* buffer, int maxCount) const;
  int GetWindowTextLength() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  // While redraw is off the window and its children are not painted (WM_SETREDRAW).
  void SetRedraw(BOOL redraw = TRUE);
  BOOL IsIconic() const { return FALSE; }
  // The window's system menu (made with the window, kept with it); revert TRUE makes its
  // items enabled again and returns null. Null without a window.
  CMenu* GetSystemMenu(BOOL revert);

  // ---- Painting ----
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);  // null = whole client area
  void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE);

  // ---- The window's own scroll bars (SB_HORZ, SB_VERT) ----
  // The position stays within [min, max - page + 1]; each setter returns the new position
  // (SetScrollPos: the previous one).
  int SetScrollInfo(int bar, LPCSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, int* minPos, int* maxPos) const;
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  // Shows or hides the bars (SB_BOTH both); the client area shrinks or grows with them.
  void ShowScrollBar(UINT bar, BOOL show = TRUE);
  void ValidateRect(const RECT* rect);
  void ValidateRgn(CRgn* rgn);
  // Sends WM_PAINT now to this window and to its children that need painting.
  void UpdateWindow();
  BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* rgn = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // The update region's bounding box (client coordinates); FALSE when there is nothing to paint.
  BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE) const;
  // The update region itself (the region is created when it has no object); its type.
  int GetUpdateRgn(CRgn* rgn, BOOL erase = FALSE) const;
  // A device context over the client area (GetDC) or the whole window (GetWindowDC); give it
  // back with ReleaseDC. Null without a window.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);

  // ---- Timers ----
  using TimerProc = void (*)(HWND, UINT, UINT_PTR, DWORD);
  // Starts or restarts timer id (intervals below 10 ms become 10 ms); WM_TIMER comes when the
  // queue has nothing else to do. The timers run on pm::Clock. Returns id, or 0 without a window.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TimerProc proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // ---- Messages ----
  // The handler of one message for this window object (kept across re-creation); it comes
  // before the virtual handlers, and Default() in it is the default handling. Registering again
  // replaces it; an empty function removes it.
  using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
  void SetMessageHandler(UINT message, MessageHandler handler);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends the message to every descendant (parents before children).
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
  // The default handling of the message being handled now.
  LRESULT Default();
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called for each message taken out of a message loop before it is dispatched, for the target
  // window and then each of its ancestors (and the main window) until one returns TRUE, which
  // means the message was consumed.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // ---- Modal loops ----
  // Runs a message loop until EndModalLoop; returns its result (-1 when WM_QUIT arrived, which
  // is posted again, or when the window was destroyed meanwhile). Loops nest.
  virtual int RunModalLoop(DWORD flags = 0);
  virtual void EndModalLoop(int result);
  BOOL ContinueModal() const;

 protected:
  // The dispatcher: calls the handler of the message, else DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Calls the On... handler of a system message; FALSE when the message has none.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Called after WM_NCDESTROY; the object may delete itself here.
  virtual void PostNcDestroy() {}

  // Handlers; the base versions do the default handling.
  virtual int OnCreate(LPCREATESTRUCT create);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  // The default sends WM_SIZE and WM_MOVE for what changed.
  virtual void OnWindowPosChanged(WINDOWPOS* pos);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
  virtual void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags);
  virtual void OnChar(UINT ch, UINT repeatCount, UINT flags);
  virtual void OnSysChar(UINT ch, UINT repeatCount, UINT flags);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  // point in screen coordinates; the default passes the wheel on to the parent.
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual void OnSetFocus(CWnd* oldWnd);
  virtual void OnKillFocus(CWnd* newWnd);
  virtual void OnCaptureChanged(CWnd* wnd);
  virtual void OnEnable(BOOL enable);
  // The default destroys the window.
  virtual void OnClose();
  // WM_CTLCOLOR sent by a child control before it paints (ctlColor: CTLCOLOR_STATIC ...). The
  // parent's override runs first and its brush wins; the base version (call it from an override
  // that does not answer) gives the control its reflected CtlColor; null means "the control's
  // default".
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);
  // The control's own answer to its parent's WM_CTLCOLOR (the reflected message); null = none.
  virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  // Scrolling (sbCode SB_..., pos for SB_THUMBPOSITION and SB_THUMBTRACK; the scroll bar control
  // or null for the window's own bars).
  virtual void OnVScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
  virtual void OnHScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
  // WM_COMMAND (LOWORD(wParam) the id, HIWORD the notification, lParam the control) and
  // WM_NOTIFY (lParam an NMHDR*): TRUE when handled; the defaults handle nothing.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The default of SC_CLOSE posts WM_CLOSE.
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  // The session ends: TRUE lets it (the default); then OnEndSession tells whether it does.
  virtual BOOL OnQueryEndSession();
  virtual void OnEndSession(BOOL ending);
  // A power event (PBT_...); the default answers TRUE.
  virtual UINT OnPowerBroadcast(UINT powerEvent, LPARAM eventData);
  // The clipboard changed (for windows that listen to it).
  virtual void OnClipboardUpdate();

 public:
  // Calls WindowProc for a message, catching and logging exceptions (the stand-in's queue and
  // displays use it).
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend struct pm::WindowNode;
  BOOL CreateWindowState(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                         const RECT& rect, CWnd* parent, UINT id, void* param);
  void DestroyState();

  std::unique_ptr<pm::WindowNode> node_;
  // The message being handled now (for Default), per nesting level.
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  CurrentMessage current_{WM_NULL, 0, 0};
  std::vector<std::pair<UINT, MessageHandler>> handlers_;
  // Shared with Dispatch calls in progress, so that they notice the object's deletion.
  std::shared_ptr<bool> alive_;
};

// The scroll bar control: here only what WM_HSCROLL and WM_VSCROLL name as their sender.
class CScrollBar : public CWnd {};

// The program's main window (the class library's m_pMainWnd); the last chance of
// PreTranslateMessage, and the target of SendInput's keys when nothing has the focus.
CWnd* AfxGetMainWnd();
namespace pm {
inline HWND SafeHwnd(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }
void SetMainWindow(CWnd* wnd);
// The screen size GetSystemMetrics reports (the displays set it).
void SetScreenSize(int width, int height);
// The window's system menu has Close greyed (the displays then ignore the close button).
bool IsCloseGreyed(CWnd* wnd);
// Walks PreTranslateMessage from the message's window up to its top-level window, then the main
// window's when that is another; TRUE when one consumed the message.
BOOL PreTranslateThroughTree(MSG* msg);
// What a message loop does with one message it took: PreTranslateThroughTree, else
// TranslateMessage and DispatchMessage. A key, character or tap is handled as one
// handling of input (InputWatch.h).
void RouteMessage(MSG* msg);
}  // namespace pm
