// The renderers of indexed series (time waveforms, spectra): lines, envelopes, stems,
// bars and minimum-maximum bands. Series of many more points than pixel columns are
// folded per column so that no peak is lost and the drawing follows the plot width.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "controls/Theme.h"
#include "controls/draw/ColumnBarDrawer.h"
#include "controls/draw/PolylineReducer.h"
#include "core/values/ValueFunctions.h"
#include "analysis/transforms/Transform.h"
#include "graphs/axes/Axe.h"
#include "graphs/plot/Pt2Cursor.h"
#include "graphs/plot/SignalWindow.h"
#include "platform/ui/Dc.h"

// A single point makes no line and is dropped. The list is emptied either way, so the next run
// never connects to this one.
void SignalWindow::FlushRun(CDC* dc) {
  if (points_.size() >= 2) dc->Polyline(points_.data(), static_cast<int>(points_.size()));
  points_.clear();
}

// The start is copied first because FlushRun empties the list. A run of one point draws no line
// but still gets its circle.
void SignalWindow::FlushRunMarked(CDC* dc, int radius) {
  if (radius > 0 && !points_.empty()) {
    const POINT start = points_.front();
    FlushRun(dc);
    dc->Ellipse(start.x - radius, start.y - radius, start.x + radius, start.y + radius);
  } else {
    FlushRun(dc);
  }
}

// Converts the whole range to pixels in bulk, then lets DrawFoldedPolyline fetch points by index
// through the lambda, which also registers each valid point with the locator. Folding is requested
// above four indexes per pixel: a 500 pixel wide plot folds once last - first exceeds 2000.
void SignalWindow::DrawLine(CDC* dc, CPen* pen, std::span<const double> values, int first, int last) {
  UseLocator<Pt2Cursor1D>();
  SetBarFlag(0);
  ClearLocated();
  points_.clear();
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  MapIndexedPoints(*ax, *ay, values, first, last);
  DrawFoldedPolyline(dc, first, last, last - first > 4 * PlotWidth(), [&](int i, POINT& p) {
    // The pixel buffers start at `first`, not at 0: with first 100, index 120 is in slot 20.
    const auto k = static_cast<std::size_t>(i - first);
    if (xPixels_[k] == Transform::kNoPixel || yPixels_[k] == Transform::kNoPixel) return false;
    p = POINT{xPixels_[k], yPixels_[k]};
    AddLocated(p.x, p.y, i);
    return true;
  });
  dc->SelectObject(old);
}

// Expects a range already clamped to the values, as the copy reads count elements from `first`
// without a check.
void SignalWindow::MapIndexedPoints(const Axe& ax, const Axe& ay, std::span<const double> values, int first,
                                    int last) {
  const auto count = static_cast<std::size_t>(last - first + 1);
  mapped_.resize(count);
  xPixels_.resize(count);
  yPixels_.resize(count);
  for (std::size_t k = 0; k < count; ++k) mapped_[k] = static_cast<double>(first + static_cast<int>(k));
  ax.GetDataToPixel()->MapToPixels(mapped_, xPixels_.data());
  // The same buffer held the indexes until now, so the x conversion must be finished before the
  // values overwrite it.
  std::copy_n(values.begin() + first, count, mapped_.begin());
  ay.GetDataToPixel()->MapToPixels(mapped_, yPixels_.data());
}

// Joins the tops of the pixel columns. A run opens with its first real point; after that a column
// adds its top only when the next column begins or the run ends. For x pixels 10, 10, 11 the list
// gets the first point, the top of column 10, then the top of column 11.
void SignalWindow::DrawMaxEnvelope(CDC* dc, CPen* pen, std::span<const double> values, int first, int last) {
  UseLocator<Pt2Cursor1D>();
  SetBarFlag(0);
  ClearLocated();
  points_.clear();
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  FoldColumn column;
  // The open column has to be appended before the flush, or the last top of the run would be
  // missing. An undefined value ends the run here, so the envelope shows a gap instead of bridging
  // it.
  auto endRun = [&] {
    if (column.open) AppendMoved(column.x, column.top);
    column.open = false;
    FlushRun(dc);
  };
  for (int i = first; i <= last; ++i) {
    int px = 0, py = 0;
    if (!MapOn(*ax, i, px) || !MapOn(*ay, values[static_cast<std::size_t>(i)], py)) {
      endRun();
      continue;
    }
    AddLocated(px, py, i);
    if (!column.open) {
      points_.push_back(POINT{px, py});
      column.Start(px, py);
    } else if (px == column.x) {
      column.Add(py);
    } else {
      AppendMoved(column.x, column.top);
      column.Start(px, py);
    }
  }
  endRun();
  dc->SelectObject(old);
}

// Draws a vertical line from the plot bottom to each value, or one per pixel column when folding.
// An undefined value is skipped without closing the open column, since stems have no line to
// interrupt.
void SignalWindow::DrawStems(CDC* dc, CPen* pen, std::span<const double> values, int first, int last) {
  UseLocator<Pt2Cursor1D>();
  SetBarFlag(0);
  ClearLocated();
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  const int bottom = plotRect_.bottom;
  auto stem = [&](int x, int y) {
    dc->MoveTo(x, bottom);
    dc->LineTo(x, y);
  };
  const bool fold = last - first > 4 * PlotWidth();
  FoldColumn column;
  for (int i = first; i <= last; ++i) {
    int px = 0, py = 0;
    if (!MapOn(*ax, i, px) || !MapOn(*ay, values[static_cast<std::size_t>(i)], py)) continue;
    AddLocated(px, py, i);
    if (!fold) {
      stem(px, py);
    } else if (column.open && px == column.x) {
      column.Add(py);
    } else {
      if (column.open) stem(column.x, column.top);
      column.Start(px, py);
    }
  }
  // Columns are drawn when their successor starts; the last one has none and is drawn here.
  if (column.open) stem(column.x, column.top);
  dc->SelectObject(old);
}

void SignalWindow::DrawBars(CDC* dc, ThemeColourSet& style, std::span<const double> values, int first, int last,
                            std::span<const double> second, std::span<const double> third) {
  UseLocator<Pt2Cursor1D>();
  SetBarFlag(0);
  ClearLocated();
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  Theme& theme = GetTheme();
  CBrush* oldBrush = dc->SelectObject(&style.brush);
  CPen* oldPen = dc->SelectObject(&style.pen);
  // Half the bar width: a plot 800 pixels wide gives 10, so bars are 20 wide.
  const int w = PlotWidth() / 80;
  const int z = PixelOn(*ay, 0.0);
  for (int i = first; i <= last; ++i) {
    int x = 0;
    // Index 0 is placed at 0.5, halfway towards index 1, instead of at its own position.
    if (!MapOn(*ax, i == 0 ? 0.5 : static_cast<double>(i), x)) continue;
    int top = 0;
    if (!MapOn(*ay, values[static_cast<std::size_t>(i)], top)) {
      // A bar without a value: a red cross on the zero line, or just above the bottom.
      const int h = w / 2;
      // With bottom 400, w 10 and the zero line at 398, the cross would reach 403, so its centre
      // moves to 390.
      const int y = z + h <= plotRect_.bottom ? z : plotRect_.bottom - w;
      CPen* pen = dc->SelectObject(&theme.graphPens[14]);
      dc->MoveTo(x - h, y - h);
      dc->LineTo(x + h, y + h);
      dc->MoveTo(x - h, y + h);
      dc->LineTo(x + h, y - h);
      dc->SelectObject(pen);
      continue;
    }
    AddLocated(x, top, i);
    // Sorting the two rows lets negative values hang below the zero line. Rectangle leaves out its
    // bottom row, so the extra 1 keeps a bar whose top equals zero from having no height.
    dc->Rectangle(x - w, std::min(z, top), x + w, std::max(z, top) + 1);
    const auto index = static_cast<std::size_t>(i);
    int c = 0, t = 0;
    // The size test comes first, so a short or empty series just gives no marker. A marker on the
    // same row as the bar's top is left out too.
    const bool markSecond = index < second.size() && MapOn(*ay, second[index], c) && c != top;
    const bool markThird = index < third.size() && MapOn(*ay, third[index], t) && t != top;
    if (!markSecond && !markThird) continue;
    CPen* pen = dc->SelectObject(&theme.colourSets[0].pen);
    if (markSecond) {
      // A marker on the zero line is raised by one row: c 200 covers rows 199 and 200.
      const int row = c == z ? c - 1 : c;
      dc->Rectangle(x - w + 1, row, x + w - 1, row + 2);
    }
    // This marker ends just above its value while the second normally starts on it, so equal
    // values at row 150 fill 148 to 149 and 150 to 151 without overlap.
    if (markThird) dc->Rectangle(x - w + 1, t - 2, x + w - 1, t);
    dc->SelectObject(pen);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// Draws the minimum-maximum band as one polyline that visits both limits at every index or folded
// column. A limit that cannot be mapped breaks the line there.
void SignalWindow::DrawProportionalPlot(CDC* dc, CPen* pen, std::span<const double> minimum,
                                        std::span<const double> maximum, int first, int last) {
  UseLocator<Pt2CursorProporcional>();
  SetBarFlag(0);
  points_.clear();
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || minimum.empty() || maximum.empty()) return;
  if (!ClampRange(std::min(minimum.size(), maximum.size()), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  // The band of one index or column: down to its minimum, then up to its maximum.
  auto band = [&](int x, double lo, double hi) {
    int a = 0, b = 0;
    if (!MapOn(*ay, lo, a) || !MapOn(*ay, hi, b)) {
      FlushRun(dc);
      return;
    }
    AppendMoved(x, a);
    AppendMoved(x, b);
  };
  // Each index adds two points, so this limit corresponds to about four points per pixel column.
  const bool fold = last - first > 2 * PlotWidth();
  const double none = FLT_MAX;
  int columnX = 0;
  bool open = false;
  double lo = none, hi = -none;
  for (int i = first; i <= last; ++i) {
    const auto index = static_cast<std::size_t>(i);
    int x = 0;
    if (!MapOn(*ax, i, x)) continue;
    if (!fold) {
      band(x, minimum[index], maximum[index]);
      continue;
    }
    if (open && x != columnX) {
      band(columnX, lo, hi);
      lo = none;
      hi = -none;
    }
    columnX = x;
    open = true;
    // The two limits are gathered separately, so an undefined entry in one series does not discard
    // the other's.
    if (m7100::IsDefined(minimum[index]) && !std::isnan(minimum[index])) lo = std::min(lo, minimum[index]);
    if (m7100::IsDefined(maximum[index]) && !std::isnan(maximum[index])) hi = std::max(hi, maximum[index]);
  }
  // A column without a defined value keeps its start values, which are no value.
  if (open) band(columnX, lo, hi);
  FlushRun(dc);
  dc->SelectObject(old);
}

// Draws each value as a horizontal piece from its own pixel to the one before the next index. It
// selects no pen, so the caller's current pen is used.
void SignalWindow::DrawStepCurve(CDC* dc, std::span<const double> values, int first, int last) {
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  bool started = false;
  int previousEnd = 0;
  for (int i = first; i <= last; ++i) {
    int x0 = 0, next = 0, y = 0;
    if (!MapOn(*ax, i, x0) || !MapOn(*ax, i + 1, next)) continue;
    // Crowded steps are pushed right rather than overlapped: if indexes 5, 6 and 7 all map to x
    // 10, step 5 takes 10 to 11 and step 6 takes 12 to 13.
    if (started && x0 <= previousEnd) x0 = previousEnd + 1;
    int x1 = next - 1;
    if (x1 <= x0) x1 = x0 + 1;
    previousEnd = x1;
    started = true;
    // Tested after previousEnd is updated, so an undefined value leaves a hole of its own width.
    if (!MapOn(*ay, values[static_cast<std::size_t>(i)], y)) continue;
    dc->MoveTo(x0, y);
    // LineTo does not paint its end pixel, hence the extra 1.
    dc->LineTo(x1 + 1, y);
  }
}

// Feeds mapped points to the reducer and flushes at every undefined value, and once more for the
// final stretch. It registers nothing with the locator, unlike DrawLine.
void SignalWindow::DrawReducedLine(GdiplusTarget& target, Gdiplus::Pen* pen, std::span<const double> values,
                                   int first, int last) {
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  PolylineReducer reducer(target, pen);
  for (int i = first; i <= last; ++i) {
    int px = 0, py = 0;
    if (MapOn(*ax, i, px) && MapOn(*ay, values[static_cast<std::size_t>(i)], py)) {
      reducer.AddPoint(px, py);
    } else {
      reducer.Flush();
    }
  }
  reducer.Flush();
}

void SignalWindow::DrawReducedStems(GdiplusTarget& target, Gdiplus::Pen* pen, std::span<const double> values,
                                    std::span<const DWORD> mask, int first, int last) {
  const Axe* ax = GetAbscissa();
  const Axe* ay = GetOrdinate();
  if (!ax || !ay || !ClampRange(values.size(), first, last)) return;
  ColumnBarDrawer stems(target, pen, plotRect_.bottom);
  for (int i = first; i <= last; ++i) {
    const auto word = static_cast<std::size_t>(i / 32);
    // A set bit hides its index: index 37 is bit 5 of word 1. Indexes beyond the mask are drawn,
    // so an empty mask hides nothing.
    if (word < mask.size() && ((mask[word] >> (i % 32)) & 1u) != 0) continue;
    int px = 0, py = 0;
    if (MapOn(*ax, i, px) && MapOn(*ay, values[static_cast<std::size_t>(i)], py)) stems.Add(px, py);
  }
  stems.Flush();
}
