#pragma once
// The scroll bars a window gets with WS_VSCROLL / WS_HSCROLL: a bar of kScrollBarSize pixels
// along the right (vertical) or bottom (horizontal) edge, outside the client area, with an
// arrow at each end and a thumb between. The bar only reports what the mouse does to it
// (WM_VSCROLL / WM_HSCROLL; a held arrow or track repeats its code after 200 ms every 50 ms
// while the mouse stays on it); moving the position is the window's business.

#include "platform/base/WinTypes.h"

class CDC;

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

namespace pm {

inline constexpr int kScrollBarSize = 17;

struct WindowScrollBar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;

  // The highest position the thumb can take: the last page ends at max.
  int MaxPos() const;
  // Takes the fields the mask names; page and position are kept within the range.
  void Set(const SCROLLINFO& info);
  void Get(SCROLLINFO* info) const;

  // Geometry within the bar's rectangle (window coordinates), along its length.
  struct Parts {
    CRect lowArrow, highArrow, thumb, track;
  };
  Parts Layout(const CRect& bar, bool vertical) const;
  // The scroll code a press at the point starts (SB_LINEUP, SB_PAGEDOWN, SB_THUMBTRACK, ...);
  // -1 when the point is not on the bar or the bar has nothing to scroll.
  int HitCode(const CRect& bar, bool vertical, CPoint point) const;
  // The position whose thumb starts at the given offset along the track.
  int PosForThumbStart(const CRect& bar, bool vertical, int thumbStart) const;
  bool Scrollable() const { return max > min && static_cast<long long>(page) <= static_cast<long long>(max) - min; }
  void Paint(CDC* dc, const CRect& bar, bool vertical) const;
};

// What a mouse event does to the scroll bars of the window under it (or of the bar being
// dragged): true when the bars took it, and the window gets no mouse message.
bool ScrollBarMouse(UINT message, POINT screenPoint);

}  // namespace pm
