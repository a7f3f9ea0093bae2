/*
 * Draws lines, arcs, circles and rounded boxes through GDI+ on a GDI device context, and reads or
 * fills with plain GDI at the end. The shape helpers share one pattern: return on a null DC, build
 * a SmoothGraphics on it, convert colour and rectangle with MakeArgb and RectToGdiplusRect, then
 * draw. The GDI+ objects are locals, so they are released when the helper returns.
 */
#include "controls/draw/GdiplusDrawing.h"

#include <algorithm>

#include "platform/ui/Dc.h"

using namespace Gdiplus;

namespace {

Color ColourOf(COLORREF colour, BYTE alpha) { return Color(MakeArgb(colour, alpha)); }

// A graphics object on the DC with the smoothing every helper draws with.
class SmoothGraphics : public Graphics {
 public:
  explicit SmoothGraphics(CDC* dc) : Graphics(dc->GetSafeHdc()) { SetSmoothingMode(SmoothingModeHighQuality); }
};

void SetArrowCaps(Pen& pen, const AdjustableArrowCap& end, const AdjustableArrowCap& start, int endSize,
                  int startSize) {
  // A cap of size 0 is not attached, which leaves that end of the line plain. The end cap belongs
  // to the point where drawing finishes: `to` for a line, the end of the sweep for an arc.
  if (endSize > 0) pen.SetCustomEndCap(&end);
  if (startSize > 0) pen.SetCustomStartCap(&start);
}

// Lengths count in pen widths, so a pen 2 wide gives dashes and gaps of 8 units.
const REAL kDashPattern[2] = {4.0f, 4.0f};

}  // namespace

// The byte orders differ: COLORREF has red in its lowest byte, ARGB has blue there. RGB(0x11,
// 0x22, 0x33) with alpha 0xFF becomes 0xFF112233, so a COLORREF must not be passed on as an ARGB.
ARGB MakeArgb(COLORREF colour, BYTE alpha) {
  return Color::MakeARGB(alpha, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The third and fourth values are sizes, not the far corner: {10, 20, 110, 70} becomes (10, 20,
// 100, 50).
Gdiplus::Rect RectToGdiplusRect(const RECT& rect) {
  return Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void DrawArcGdiplus(CDC* dc, COLORREF colour, float width, const RECT& box, float startAngle, float sweepAngle) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, 255), width);
  g.DrawArc(&pen, RectToGdiplusRect(box), startAngle, sweepAngle);
}

void DrawArrowArc(CDC* dc, COLORREF colour, float width, const RECT& box, float startAngle, float sweepAngle,
                  int endCapSize, int startCapSize) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, 255), width);
  const AdjustableArrowCap end(static_cast<REAL>(endCapSize), static_cast<REAL>(endCapSize), TRUE);
  const AdjustableArrowCap start(static_cast<REAL>(startCapSize), static_cast<REAL>(startCapSize), TRUE);
  SetArrowCaps(pen, end, start, endCapSize, startCapSize);
  g.DrawArc(&pen, RectToGdiplusRect(box), startAngle, sweepAngle);
}

void DrawArrowLine(CDC* dc, COLORREF colour, float width, POINT from, POINT to, int endCapSize, int startCapSize) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, 255), width);
  const AdjustableArrowCap end(static_cast<REAL>(endCapSize), static_cast<REAL>(endCapSize), TRUE);
  const AdjustableArrowCap start(static_cast<REAL>(startCapSize), static_cast<REAL>(startCapSize), TRUE);
  SetArrowCaps(pen, end, start, endCapSize, startCapSize);
  g.DrawLine(&pen, static_cast<INT>(from.x), static_cast<INT>(from.y), static_cast<INT>(to.x),
             static_cast<INT>(to.y));
}

void DrawLineGdiplus(CDC* dc, COLORREF colour, BYTE alpha, float width, POINT from, POINT to) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, alpha), width);
  g.DrawLine(&pen, static_cast<INT>(from.x), static_cast<INT>(from.y), static_cast<INT>(to.x),
             static_cast<INT>(to.y));
}

void DrawDashedLine(CDC* dc, COLORREF colour, BYTE alpha, float width, POINT from, POINT to) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, alpha), width);
  pen.SetDashPattern(kDashPattern, 2);
  g.DrawLine(&pen, static_cast<INT>(from.x), static_cast<INT>(from.y), static_cast<INT>(to.x),
             static_cast<INT>(to.y));
}

// Colour, width, dashes and caps are those of the caller's pen, which is only read here.
void DrawLineWithPen(CDC* dc, const Pen& pen, POINT from, POINT to) {
  if (!dc) return;
  SmoothGraphics g(dc);
  g.DrawLine(&pen, static_cast<INT>(from.x), static_cast<INT>(from.y), static_cast<INT>(to.x),
             static_cast<INT>(to.y));
}

void DrawCircleOutline(CDC* dc, COLORREF colour, float width, POINT centre, int radius, bool dashed) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, 255), width);
  if (dashed) pen.SetDashPattern(kDashPattern, 2);
  // Centre (50, 50) with radius 20 gives the box (30, 30, 40, 40).
  g.DrawEllipse(&pen, Gdiplus::Rect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
}

void DrawCircleGdiplus(CDC* dc, COLORREF colour, const RECT& box) {
  if (!dc) return;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, 255), 1.0f);
  g.DrawEllipse(&pen, RectToGdiplusRect(box));
}

void FillCircleGdiplus(CDC* dc, COLORREF colour, BYTE alpha, const RECT& box) {
  if (!dc) return;
  SmoothGraphics g(dc);
  SolidBrush brush(ColourOf(colour, alpha));
  g.FillEllipse(&brush, RectToGdiplusRect(box));
}

void DrawCheckMark(CDC* dc, const RECT& rect) {
  if (!dc) return;
  const int cx = (rect.left + rect.right) / 2;
  const int w = rect.right - rect.left;
  // The tip lies a quarter of the width below the middle, and both arms rise at 45 degrees. For
  // the rectangle 0, 0, 20, 20 the tip is (10, 15) and the arms end at (0, 5) and (20, 5). Only
  // the width sets the size, so a low, wide rectangle gets a mark that reaches outside it.
  const int tipY = (rect.top + rect.bottom) / 2 + w / 4;
  const int arm = w / 2;
  SmoothGraphics g(dc);
  Pen pen(ColourOf(dc->GetTextColor(), 255), 1.0f);
  g.DrawLine(&pen, cx, tipY, cx - arm, tipY - arm);
  g.DrawLine(&pen, cx, tipY, cx + arm, tipY - arm);
}

void DrawRoundRect(CDC* dc, const RECT& rect, COLORREF colour, int radius, int width) {
  if (!dc) return;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // The outer max keeps the upper bound from going negative for an inverted rectangle, as
  // std::clamp needs its bounds in order. A 100 x 40 box asked for radius 30 gets 20, and its left
  // and right edges shrink to nothing.
  const int maxRadius = std::max(0, std::min(r - l, b - t) / 2);
  const int rad = std::clamp(radius, 0, maxRadius);
  SmoothGraphics g(dc);
  Pen pen(ColourOf(colour, 255), static_cast<REAL>(width));
  // Radius 0 would give the corner arcs a box without extent, so the plain rectangle is drawn
  // instead.
  if (rad == 0) {
    g.DrawRectangle(&pen, RectToGdiplusRect(rect));
    return;
  }
  // Each straight edge runs from one corner arc's end to the next arc's start, so a box
  // less than three radii long on a side gets no edge drawn back over a rounded corner.
  const int d = 2 * rad;
  // The pieces are added clockwise from the top edge, because the path joins each one to the end
  // of the one before; another order would draw connecting lines across the box.
  GraphicsPath path;
  path.AddLine(l + rad, t, r - rad, t);
  path.AddArc(r - d, t, d, d, 270.0f, 90.0f);
  path.AddLine(r, t + rad, r, b - rad);
  path.AddArc(r - d, b - d, d, d, 0.0f, 90.0f);
  path.AddLine(r - rad, b, l + rad, b);
  path.AddArc(l, b - d, d, d, 90.0f, 90.0f);
  path.AddLine(l, b - rad, l, t + rad);
  path.AddArc(l, t, d, d, 180.0f, 90.0f);
  path.CloseFigure();
  g.DrawPath(&pen, &path);
}

// 0 stands for a missing pen or a failed query, but it is also the value of black, so a caller
// can't tell these apart.
COLORREF GetPenColorOf(CPen* pen) {
  LOGPEN log{};
  if (!pen || !pen->GetLogPen(&log)) return 0;
  return log.lopnColor;
}

COLORREF GetPenColor(CDC* dc) { return dc ? GetPenColorOf(dc->GetCurrentPen()) : 0; }

void FillClipBox(CDC* dc, CBrush* brush) {
  if (!dc || !brush) return;
  RECT box{};
  dc->GetClipBox(&box);
  CBrush* old = dc->SelectObject(brush);
  // PATCOPY paints with the brush selected into the DC, hence the selection before and the
  // restoring after.
  dc->PatBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
  dc->SelectObject(old);
}
