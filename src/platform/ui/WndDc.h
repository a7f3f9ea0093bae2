#pragma once
// The device contexts of a window, drawing straight into the surface of its top-level window:
// CPaintDC for a paint handler (begins and ends painting: clipped to the window's update
// region, which it validates, after WM_ERASEBKGND when the area was invalidated with erasing;
// rcPaint is the region's bounding box), CClientDC over the
// client area and CWindowDC over the whole window (frame included) for drawing outside
// WM_PAINT. Windows drawn after this one in painting order (children, higher siblings) that
// overlap what a client or window DC could touch are repainted afterwards.

#include <cstdint>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // the background still needs erasing (the erase message left it)
  RECT rcPaint{};       // the update area, client coordinates
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps;
  HWND m_hWnd = nullptr;

 private:
  std::vector<RECT> drawn_;  // surface pixels this DC could touch
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

  HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

  HWND m_hWnd = nullptr;
};

// The window of a paint, client or window device context; null for any other DC.
HWND WindowFromDC(HDC dc);

namespace pm {
// What the paint DCs of the process have painted: how many there were and the pixels of their
// update regions (for tests and benchmarks of repaint work).
struct PaintStats {
  std::uint64_t paints = 0;
  std::uint64_t pixels = 0;
};
PaintStats GetPaintStats();

// Binds a DC to a window: the client area (or the whole window) of wnd, clipped by its ancestors
// and by clip (client coordinates; null = no further clip). False without a visible window, the
// DC then draws nowhere.
bool AttachWindowDc(CDC& dc, CWnd& wnd, bool wholeWindow, const RECT* clip);
// After drawing through a client or window DC: repaints what was drawn over.
void DrawnOutsidePaint(CWnd& wnd, bool wholeWindow);
}  // namespace pm
