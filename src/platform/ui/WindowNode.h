#pragma once
// The state of a live window, owned by its CWnd while the window exists. Internal to the
// user-interface stand-in.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/UpdateRegion.h"

class CWnd;
class CMenu;
class CFont;
class CDC;

namespace pm {

class MessageQueue;
class Surface;

struct WindowNode {
  WindowNode();
  ~WindowNode();

  // The state of a window object; null when it has no window. (CWnd keeps it private.)
  static WindowNode* Of(const CWnd* wnd);

  CWnd* wnd = nullptr;
  HWND hwnd = nullptr;
  WindowNode* parent = nullptr;         // null for a top-level window
  CWnd* owner = nullptr;                // a top-level window's owner
  std::vector<WindowNode*> children;    // bottom to top: the painting order
  CRect rect;                           // parent's client coordinates (top-level: screen)
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  CString text;
  CString className;                    // as given to Create / CreateEx
  std::unique_ptr<CMenu> systemMenu;    // made on first GetSystemMenu
  HFONT font = nullptr;                 // by handle: the caller may delete its CFont
  UpdateRegion update;                  // client coordinates; empty = nothing to paint
  bool erase = false;
  bool waiting = false;                 // in its top-level window's waitingForPaint
  // Top-level: the windows of the tree that were given something to paint (entries whose
  // update was validated since are dropped when met).
  std::vector<WindowNode*> waitingForPaint;
  bool frameDirty = false;
  bool redraw = true;
  bool destroying = false;
  bool* detached = nullptr;             // set by the base OnNcDestroy
  std::shared_ptr<MessageQueue> queue;
  std::unique_ptr<Surface> surface;     // top-level windows only
  UpdateRegion dirty;                   // top-level: surface pixels changed since presented
  std::vector<std::unique_ptr<CDC>> dcs;  // handed out by GetDC / GetWindowDC
  WindowScrollBar bars[2];              // SB_HORZ, SB_VERT; shown by WS_HSCROLL / WS_VSCROLL
  std::vector<std::pair<CString, HANDLE>> properties;  // SetProp, by name; gone with the window

  int Border() const;
  // The bar's rectangle in window coordinates; empty when the window does not show it.
  CRect ScrollBarRect(int bar) const;
  bool HasFrame() const;                // a border or a scroll bar drawn outside the client area
  void PaintFrame();
  // After the frame was drawn: its strips shown again, the windows above them repainted.
  void FrameDrawn();
  CRect ClientRectInWindow() const;     // window coordinates
  WindowNode* TopLevel();
  bool Visible() const;                 // this and every ancestor
  bool Enabled() const;                 // this and every ancestor
  // Surface coordinates of the client area's (or window's) top-left corner.
  CPoint SurfaceOrigin(bool wholeWindow) const;
  // The part of the client area (or the window) inside every ancestor's client area and the
  // surface, in surface coordinates; false when hidden or empty.
  bool SurfaceArea(bool wholeWindow, CRect* out) const;
  // Enters the window into its top-level window's list of windows waiting for paint.
  void NeedsPaint();
  void StopWaiting();
};

// Marks the windows drawn from start on (start itself when includeStart) that overlap the
// surface area for painting. Only start's subtree, its higher siblings and those of its
// ancestors are looked at, and a subtree outside the area is skipped whole.
void InvalidateFrom(WindowNode* start, const CRect& surfaceArea, bool erase, bool includeStart);
// The first window, in painting order, of those waiting in the top-level window's list (only
// within's subtree when given) that is shown and may be drawn; null when none.
WindowNode* FirstToPaint(WindowNode* top, const WindowNode* within = nullptr);
// The queue of the thread that owns a live window (any thread); null for an invalid handle.
std::shared_ptr<MessageQueue> QueueOfWindow(HWND hwnd);
// GetKeyState's byte of a key: 0x80 down, 0x01 toggled.
std::uint8_t SyncKeyState(int virtualKey);
// Logs an exception that escaped a message handler.
void LogDispatchException(UINT message, const char* what = "unknown exception");
// Sends WM_PAINT to a window and validates what the handler left.
void PaintNode(WindowNode* node);

}  // namespace pm
