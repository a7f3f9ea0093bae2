/*
 * Draws series of paired x and y values as lines, marks and arrows on a plot with two axes. Values
 * become pixels through MapPoint, or through its two MapOn calls made separately, and WalkPairs
 * splits a series into runs at the pairs without a pixel. The renderers that serve the cursor
 * first choose the Pt2Cursor2D locator, empty its list and fill it again with mapped pixels and
 * their indices while they draw. Pens and brushes selected on the way are put back before a method
 * returns.
 */
#include "graphs/plot/SignalWindow2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/LimitsChecker.h"
#include "controls/PenBrush.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "graphs/plot/Pt2Cursor.h"
#include "platform/ui/Dc.h"

namespace {

void Circle(CDC* dc, POINT p, int radius) { dc->Ellipse(p.x - radius, p.y - radius, p.x + radius, p.y + radius); }

// The pen and the brush of a fill style, restored on leaving.
class StyleSelection {
 public:
  StyleSelection(CDC* dc, CPen* pen, CBrush* brush) : dc_(dc) {
    pen_ = dc->SelectObject(pen);
    brush_ = dc->SelectObject(brush);
  }
  ~StyleSelection() {
    dc_->SelectObject(brush_);
    dc_->SelectObject(pen_);
  }
  // A copy would put the old pen and brush back a second time, perhaps in the middle of a later
  // drawing.
  StyleSelection(const StyleSelection&) = delete;
  StyleSelection& operator=(const StyleSelection&) = delete;

 private:
  CDC* dc_;
  CPen* pen_;
  CBrush* brush_;
};

// The point at a distance from p in the direction of a mathematical angle. The sine is subtracted
// because pixel rows grow downwards: a quarter turn with length 10 ends 10 rows higher. A negative
// length goes the opposite way, which DrawKeyMarks uses.
POINT Offset(POINT p, double angle, int length) {
  return POINT{p.x + static_cast<int>(std::cos(angle) * length), p.y - static_cast<int>(std::sin(angle) * length)};
}

}  // namespace

SignalWindow2D::SignalWindow2D() {
  abscissa_.SetRangeMode(2);
  ordinate_.SetRangeMode(1);
}

// The ordinate is not mapped once the abscissa fails, so pixel is usable only after a true result.
bool SignalWindow2D::MapPoint(double a, double b, POINT& pixel) const {
  return MapOn(abscissa_, a, pixel.x) && MapOn(ordinate_, b, pixel.y);
}

void SignalWindow2D::DrawPolyline(CDC* dc, CPen* pen, std::span<const double> x, std::span<const double> y,
                                  int first, int last) {
  UseLocator<Pt2Cursor2D>();
  CPen* old = dc->SelectObject(pen);
  // Points still in the shared buffer would join the first run.
  PointBuffer().clear();
  // A point without a pixel breaks the line: no stray segment across the plot.
  WalkPairs(
      x, y, first, last, [&](int, POINT p) { AppendMoved(p.x, p.y); }, [&](int) { FlushRun(dc); });
  // The last run has no gap after it that would flush it.
  FlushRun(dc);
  dc->SelectObject(old);
}

void SignalWindow2D::DrawPolylineWithMarkers(CDC* dc, ThemeColourSet& style, std::span<const double> x,
                                             std::span<const double> y, int first, int last, bool markers) {
  UseLocator<Pt2Cursor2D>();
  StyleSelection selection(dc, &style.pen, &style.brush);
  const int span = std::abs(abscissa_.GetPixelEnd() - abscissa_.GetPixelStart());
  // Markers are dropped when they would crowd: on an abscissa of 400 pixels a difference of 199
  // between the indices still shows them, 200 does not. The difference is that of the caller's
  // indices, as WalkPairs clamps its own copies.
  const bool withMarkers = markers && (last - first) < span / 2;
  bool inRun = false;
  WalkPairs(
      x, y, first, last,
      [&](int, POINT p) {
        if (!inRun) {
          dc->MoveTo(p);
          // The first point of a run gets its circle even without markers, since a run of one
          // point has no line to show it.
          Circle(dc, p, 3);
          inRun = true;
          return;
        }
        dc->LineTo(p);
        if (withMarkers) Circle(dc, p, 3);
      },
      [&](int) { inRun = false; });
}

// Joins only the flagged points, but puts every point with both pixels into the locator, so the
// cursor also finds the unflagged ones. With the flags 1, 0, 1 one line runs from the first point
// straight to the third.
void SignalWindow2D::DrawFlaggedPolyline(CDC* dc, CBrush* brush, CPen* pen, std::span<const double> x,
                                         std::span<const double> y, std::span<const BYTE> flags, int first,
                                         int last) {
  UseLocator<Pt2Cursor2D>();
  // Emptied before the range is checked, so that an empty range leaves no points of an earlier
  // drawing to be found.
  ClearLocated();
  const std::size_t size = std::min({x.size(), y.size(), flags.size()});
  if (!ClampRange(size, first, last)) return;
  StyleSelection selection(dc, pen, brush);
  POINT current{plotRect_.left, plotRect_.bottom};
  bool started = false;
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const bool hasX = MapOn(abscissa_, x[k], current.x);
    const bool hasY = MapOn(ordinate_, y[k], current.y);
    if (hasX && hasY) AddLocated(current.x, current.y, i);
    if (flags[k] == 0) continue;
    if (!started) {
      dc->MoveTo(current);
      started = true;
    } else {
      dc->LineTo(current);
    }
    Circle(dc, current, 5);
  }
}

// Draws in layers: the zone lines first, then the connecting line, and the circles last so that
// they lie on top. The locator is filled by the callback of the connecting line, not by the loop
// over the circles.
void SignalWindow2D::DrawStaticValues(CDC* dc, ThemeColourSet& style, std::span<const double> x,
                                      std::span<const double> y, int first, int last, bool allMarkers,
                                      const LimitsChecker* checker, std::span<const double> third) {
  UseLocator<Pt2Cursor2D>();
  ClearLocated();
  if (!ClampRange(std::min(x.size(), y.size()), first, last)) return;
  StyleSelection selection(dc, &style.pen, &style.brush);
  if (checker) {
    for (const LimitLine& zone : checker->GetZones()) {
      if (zone.pen) DrawLevelLinePen(dc, &const_cast<PenBrush*>(zone.pen)->GetPen(), zone.value);
    }
  }
  DrawFoldedPolyline(
      dc, first, last, last - first > PlotWidth(),
      [&](int i, POINT& p) {
        if (!MapPoint(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], p)) return false;
        AddLocated(p.x, p.y, i);
        return true;
      },
      3);
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    POINT p;
    if (!MapPoint(x[k], y[k], p)) continue;
    CBrush* brush = &style.brush;
    if (checker) {
      // A third series shorter than the others gives the checker an undefined speed instead of a
      // read past its end.
      const double speed = k < third.size() ? third[k] : m7100::UndefinedValue();
      const LimitZone zone = checker->Evaluate(y[k], speed);
      // A value in a zone without a pen keeps the brush of the style.
      if (zone.pen) brush = &const_cast<PenBrush*>(zone.pen)->GetBrush();
    }
    CBrush* old = dc->SelectObject(brush);
    Circle(dc, p, 5);
    dc->SelectObject(old);
    // Reached only after a circle was drawn, so without allMarkers the first point that has a
    // pixel is marked, not simply the first index.
    if (!allMarkers) break;
  }
}

// The origin of the data needs a pixel too; without one nothing is drawn.
void SignalWindow2D::DrawVector(CDC* dc, CPen* pen, double x, double y) {
  POINT origin, tip;
  if (!MapPoint(0.0, 0.0, origin) || !MapPoint(x, y, tip)) return;
  CPen* old = dc->SelectObject(pen);
  dc->MoveTo(origin);
  dc->LineTo(tip);
  dc->SelectObject(old);
}

void SignalWindow2D::DrawDot(CDC* dc, double x, double y, int radius, CPen* pen, CBrush* brush) {
  POINT p;
  if (!MapPoint(x, y, p)) return;
  StyleSelection selection(dc, pen, brush);
  Circle(dc, p, radius);
}

void SignalWindow2D::DrawStartArrow(CDC* dc, std::span<const double> x, std::span<const double> y, int count,
                                    double rangeLow, double rangeHigh, int length, CPen* pen) {
  count = std::min({count, static_cast<int>(x.size()), static_cast<int>(y.size())});
  if (count < 2) return;
  const double x0 = x[0], y0 = y[0];
  POINT p;
  if (!MapPoint(x0, y0, p)) return;
  // The direction from the first point to the first one beyond a tenth of the range.
  const double threshold = std::fabs(rangeHigh - rangeLow) / 10.0;
  // If no point lies beyond the threshold, these keep the difference to the last defined point,
  // and the arrow still gets a direction. For a range from 0 to 50 the threshold is 5.
  double dx = 0.0, dy = 0.0;
  for (int i = 1; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!m7100::IsDefined(x[k]) || !m7100::IsDefined(y[k]) || std::isnan(x[k]) || std::isnan(y[k])) continue;
    dx = x[k] - x0;
    dy = y[k] - y0;
    if (std::hypot(dx, dy) > threshold) break;
  }
  // Without a distance from the start there is no direction to draw.
  if ((dx == 0.0 && dy == 0.0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  const double a = std::atan2(dy, dx);
  const POINT tip = Offset(p, a, length);
  // The barbs end at four fifths of the length, 0.2 radians to either side of the shaft: with
  // length 20 they lie 16 pixels from the start.
  const int head = length - length / 5;
  CPen* old = dc->SelectObject(pen);
  dc->MoveTo(p);
  dc->LineTo(tip);
  dc->LineTo(Offset(p, a - 0.2, head));
  dc->MoveTo(tip);
  dc->LineTo(Offset(p, a + 0.2, head));
  dc->SelectObject(old);
}

void SignalWindow2D::DrawKeyMarks(CDC* dc, CPen* pen, std::span<const double> x, std::span<const double> y,
                                  std::span<const BYTE> flags, int first, int last) {
  if (!ClampRange(std::min({x.size(), y.size(), flags.size()}), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  const int length = GraphMetrics[7];
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    POINT p;
    if ((flags[k] & 1) == 0 || !MapPoint(x[k], y[k], p)) continue;
    // The mark points away from the data origin, along the line from (0, 0) through the point.
    const double a = std::atan2(y[k], x[k]);
    POINT end = Offset(p, a, length);
    const RECT& r = plotRect_;
    // A mark that would leave the plot is turned round and points inwards.
    if (end.x < r.left || end.x > r.right || end.y < r.top || end.y > r.bottom) end = Offset(p, a, -length);
    dc->MoveTo(p);
    dc->LineTo(end);
  }
  dc->SelectObject(old);
}
