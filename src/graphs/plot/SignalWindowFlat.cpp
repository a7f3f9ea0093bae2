/*
 * Paints traces as rows of coloured cells and a matching dB strip at the window's left.
 * DrawColourMap turns the dynamic range into one linear dB-to-index mapping, then has
 * DrawColourRows paint the rows and DrawColourScale the strip, both through FillCell, so that a
 * colour reads the same in both. The strip's width is stored by GetLeftMargin, which therefore has
 * to run before drawing. The rows come first because the strip drops the clip region.
 */
#include "graphs/plot/SignalWindowFlat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "core/values/AngleMath.h"
#include "core/values/ValueFunctions.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "graphs/base/ColourMap.h"
#include "graphs/plot/Pt2Cursor.h"
#include "platform/ui/Dc.h"

namespace {

// Values failing this test neither colour a cell nor count towards the maximum of a folded column.
bool IsLevel(double v) { return m7100::IsDefined(v) && !std::isnan(v); }

}  // namespace

SignalWindowFlat::SignalWindowFlat() {
  abscissa_.SetRangeMode(2);
  ordinate_.SetRangeMode(2);
  colourAxis_.SetRangeMode(2);
}

// Not a mere query: it stores the strip's width, which DrawColourScale reads. A window 900 pixels
// wide gives a strip of 60, and the two metrics are added around it.
int SignalWindowFlat::GetLeftMargin() {
  colourScaleWidth_ = (outerRect_.right - outerRect_.left) / 15;
  return colourScaleWidth_ + GraphMetrics[6] + GraphMetrics[3];
}

void SignalWindowFlat::SetTraceLocator(const PlotTraceList* traces, int first, int last) {
  SetPairLocator(new Pt2Cursor2Flat(this, traces, first, last));
}

// With a range of 80 dB the slope is 3.2 and the offset 256, so a tenth of the reference, at -20
// dB, gets index 192. The first test also catches NaN. The limits at 1e9 keep the cast defined, as
// converting a double outside the int range is not; FillCell clamps the result to the map.
int SignalWindowFlat::ColourIndexOf(double value, double slope, double offset, double reference) {
  if (!(value > 0.0)) return 0;
  const double index = slope * 20.0 * std::log10(value / reference) + offset;
  if (!(index > -1e9)) return 0;
  return index > 1e9 ? 1000000000 : static_cast<int>(index);
}

// Both corners belong to the cell and may come in either order. FillRect leaves out the right and
// bottom edges, hence the + 1; a cell one pixel wide or high goes to the pen, and a single point
// to SetPixel.
void SignalWindowFlat::FillCell(CDC* dc, int x1, int x2, int y1, int y2, int colourIndex) {
  const int index = std::clamp(colourIndex, 0, kColourMapSize - 1);
  if (x1 != x2 && y1 != y2) {
    const RECT cell{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    dc->FillRect(&cell, &ColourMapBrush(index));
  } else if (x1 != x2 || y1 != y2) {
    // A line of one pixel's width, both ends included.
    CPen* old = dc->SelectObject(&ColourMapPen(index));
    if (y1 == y2) {
      dc->MoveTo(std::min(x1, x2), y1);
      dc->LineTo(std::max(x1, x2) + 1, y1);
    } else {
      dc->MoveTo(x1, std::min(y1, y2));
      dc->LineTo(x1, std::max(y1, y2) + 1);
    }
    dc->SelectObject(old);
  } else {
    dc->SetPixel(x1, y1, ColourMapColour(index));
  }
}

void SignalWindowFlat::DrawColourMap(CDC* dc, const PlotTraceList& traces, std::span<const double> traceValues,
                                     double reference, double dynamicRange, int first, int last) {
  // Without a positive reference and range no value has a colour.
  if (!(reference > 0.0) || !(dynamicRange > 0.0) || !std::isfinite(reference) || !std::isfinite(dynamicRange) ||
      m7100::IsUndefined(reference) || m7100::IsUndefined(dynamicRange))
    return;
  InitColourMapGdi();
  CPen* pen = dc->GetCurrentPen();
  CBrush* brush = dc->GetCurrentBrush();
  double slope = 0.0, offset = 0.0;
  // Maps -dynamicRange dB to 0 and 0 dB to 256, the same ends DrawColourScale gives its strip and
  // axis.
  LinearCoefficients(-dynamicRange, 0.0, 0.0, 256.0, slope, offset);
  DrawColourRows(dc, traces, traceValues, slope, offset, reference, first < 1 ? 1 : first, last);
  DrawColourScale(dc, dynamicRange);
  dc->SelectObject(brush);
  dc->SelectObject(pen);
}

void SignalWindowFlat::DrawColourRows(CDC* dc, const PlotTraceList& traces, std::span<const double> traceValues,
                                      double slope, double offset, double reference, int first, int last) {
  const std::size_t count = std::min(traces.size(), traceValues.size());
  if (count == 0 || first > last) return;
  // The pixel column of every index, once for all rows.
  std::vector<int>& columns = columns_;
  columns.resize(static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    int px = 0;
    // INT32_MIN marks an index that has no place on the abscissa; the row loop skips it.
    columns[static_cast<std::size_t>(i - first)] = MapOn(abscissa_, i, px) ? px : INT32_MIN;
  }
  // With more indexes than pixels, those sharing a column are folded into one cell showing their
  // highest level, so that narrow peaks stay visible.
  const bool fold = last - first > PlotWidth();
  // Equal first and last trace values give the ordinate no extent. The first row then takes the
  // whole plot height and the later ones are skipped, having no pixel left.
  const bool flat = traceValues.front() == traceValues[count - 1];
  int previousEdge = plotRect_.bottom + 1;
  for (std::size_t k = 0; k < count; ++k) {
    int top = plotRect_.top;
    if (!flat && !MapOn(ordinate_, traceValues[k], top)) continue;
    // Rows are stacked upwards, each from its own pixel down to the row before. With the plot's
    // bottom at 200 and traces at 190 and 180, the rows cover 190 to 200 and 180 to 189. A trace
    // that does not rise above the previous edge is left out.
    if (top >= previousEdge) continue;
    const int bottom = previousEdge - 1;
    previousEdge = top;
    if (top > plotRect_.bottom || bottom < plotRect_.top) continue;
    const std::span<const double> values = traces[k].values;
    const int end = std::min(last, static_cast<int>(values.size()) - 1);
    int cellLeft = plotRect_.left;
    int column = INT32_MIN;
    double level = -HUGE_VAL;
    bool any = false;
    auto fillColumn = [&] {
      if (column == INT32_MIN) return;
      // A cell reaches from the end of the previous one to its own column: with the plot's left at
      // 100 and columns 104 and 109, the cells are 100 to 104 and 105 to 109. Without a level it
      // stays unpainted, but its space is still used up.
      if (any) FillCell(dc, cellLeft, std::max(cellLeft, column), top, bottom, ColourIndexOf(level, slope, offset, reference));
      cellLeft = std::max(cellLeft, column) + 1;
      level = -HUGE_VAL;
      any = false;
    };
    for (int i = first; i <= end; ++i) {
      const int px = columns[static_cast<std::size_t>(i - first)];
      if (px == INT32_MIN) continue;
      if (!fold || px != column) fillColumn();
      column = px;
      const double v = values[static_cast<std::size_t>(i)];
      if (IsLevel(v) && (!any || v > level)) {
        level = v;
        any = true;
      }
    }
    // The loop closes a cell when the next one begins, so the last is still open here.
    fillColumn();
  }
}

void SignalWindowFlat::DrawColourScale(CDC* dc, double dynamicRange) {
  const MainLayout& layout = GetMainLayout();
  const int plotHeight = plotRect_.bottom - plotRect_.top;
  const int h = std::min((layout.height - GetPageHeaderBottom()) / 2, plotHeight - 10);
  if (h <= 0) return;
  const int left = outerRect_.left + GraphMetrics[6];
  const int right = left + colourScaleWidth_;
  const int top = plotRect_.top + (plotHeight - h) / 2;
  const int bottom = top + h;
  // The strip lies left of the plot, where a clip region set for the rows would cut it off.
  dc->SelectClipRgn(nullptr);
  for (int j = 0; j < h; ++j) FillCell(dc, left, right - 1, top + j, top + j, 256 - 256 * j / h);

  // The axis runs over the strip's own pixels, lowest line to highest, so the ticks match the
  // colours beside them.
  colourAxis_.SetPixelSpan(bottom - 1, top);
  colourAxis_.SetFixedRange(-dynamicRange, 0.0);
  colourAxis_.SetTickStyle(4);
  Theme& theme = GetTheme();
  CFont* font = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  colourAxis_.Draw(DcTextMeasure(dc));
  DrawYAxisTicks(dc, colourAxis_, left);
  const COLORREF colour = dc->SetTextColor(theme.Colour(15));
  const int mode = dc->SetBkMode(TRANSPARENT);
  const UINT align = dc->SetTextAlign(TA_CENTER | TA_TOP);
  dc->TextOut((left + right) / 2, bottom + 2, L"[dB]");
  dc->SetTextAlign(align);
  dc->SetBkMode(mode);
  dc->SetTextColor(colour);
  // The frame is drawn over the finished strip, so its inside must not be filled.
  CGdiObject* brush = dc->SelectStockObject(HOLLOW_BRUSH);
  CPen* pen = dc->SelectObject(&theme.graphPens[4]);
  dc->Rectangle(left, top, right, bottom);
  dc->SelectObject(pen);
  dc->SelectObject(brush);
  dc->SelectObject(font);
}
