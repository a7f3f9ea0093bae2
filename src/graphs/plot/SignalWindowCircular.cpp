/*
 * Draws polar data on a ring: a value becomes a pixel distance from the centre through the
 * ordinate, and an angle gives the direction. SetPlotRect has to run before any drawing, because
 * it derives the centre and the three radii that the other methods read and gives the ordinate its
 * pixel span. Methods that select pens or brushes put the previous ones back before returning.
 */
#include "graphs/plot/SignalWindowCircular.h"

#include <algorithm>
#include <cmath>

#include "analysis/PixelRounding.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "platform/ui/Dc.h"

SignalWindowCircular::SignalWindowCircular() {
  zoomBoth_ = true;
  // The ring is short: its labels may touch, and both ends are shown when no step fits.
  ordinate_.GetLabels().SetStrictFit(false);
  ordinate_.GetLabels().SetFallbackEnds(true);
}

// Sine is subtracted because pixel rows grow downwards: centre (200, 150), r 60 and a quarter turn
// give (200, 90). On false the pixel is left unset, so callers must test the result.
bool SignalWindowCircular::MapPoint(double radius, double angle, POINT& pixel) const {
  const double r = ordinate_.GetDataToPixel()->Apply(radius);
  if (!m7100::IsDefined(r) || !std::isfinite(r) || !std::isfinite(angle) || !m7100::IsDefined(angle)) return false;
  pixel.x = centreX_ + RoundToPixel(std::cos(angle) * r);
  pixel.y = centreY_ - RoundToPixel(std::sin(angle) * r);
  return true;
}

void SignalWindowCircular::SetPlotRect(const RECT& rect, int textLines, bool withAxes) {
  Layout(rect, textLines, withAxes);
  plotRect_.top += GraphMetrics[7];
  plotRect_.right -= GraphMetrics[7];
  centreX_ = (plotRect_.left + plotRect_.right) / 2;
  centreY_ = (plotRect_.top + plotRect_.bottom) / 2;
  // A sixth of the shorter side makes the outer diameter fit: 300 by 240 gives radii 40, 80 and
  // 120. Tripling the rounded value keeps the ratios exact.
  innerRadius_ = std::min(plotRect_.right - plotRect_.left, plotRect_.bottom - plotRect_.top) / 6;
  if (innerRadius_ < 0) innerRadius_ = 0;
  outerRadius_ = 3 * innerRadius_;
  zeroRadius_ = 2 * innerRadius_;
  ordinate_.SetPixelSpan(innerRadius_, outerRadius_);
}

void SignalWindowCircular::DrawGrid(CDC* dc) {
  Theme& theme = GetTheme();
  CPen* pen = dc->SelectObject(&theme.graphPens[6]);
  CGdiObject* brush = dc->SelectStockObject(HOLLOW_BRUSH);
  dc->MoveTo(centreX_, plotRect_.top);
  dc->LineTo(centreX_, plotRect_.bottom);
  dc->MoveTo(plotRect_.left, centreY_);
  dc->LineTo(plotRect_.right, centreY_);
  auto circle = [&](int r) { dc->Ellipse(centreX_ - r, centreY_ - r, centreX_ + r, centreY_ + r); };
  circle(innerRadius_);
  circle(outerRadius_);
  // The returned pen is dropped here on purpose; `pen` already holds the one to restore.
  dc->SelectObject(&theme.graphPens[5]);
  circle(zeroRadius_);
  dc->SelectObject(brush);
  dc->SelectObject(pen);
}

void SignalWindowCircular::DrawPolyline(CDC* dc, CPen* pen, std::span<const double> radii,
                                        std::span<const double> angles, int first, int last) {
  SignalWindow2D::DrawPolyline(dc, pen, radii, angles, first, last);
}

void SignalWindowCircular::DrawRadius(CDC* dc, CPen* pen, double value, double angle) {
  POINT p;
  if (!MapPoint(value, angle, p)) return;
  CPen* old = dc->SelectObject(pen);
  dc->MoveTo(centreX_, centreY_);
  dc->LineTo(p);
  dc->SelectObject(old);
}

void SignalWindowCircular::DrawFlagTicks(CDC* dc, CPen* pen, std::span<const BYTE> flags,
                                         std::span<const double> angles, int first, int last) {
  // The shorter series bounds the range, since both are read at the same index.
  if (!ClampRange(std::min(flags.size(), angles.size()), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  const int inner = outerRadius_ - GraphMetrics[7];
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double a = angles[k];
    // Only bit 0 counts: 3 draws a tick, 2 does not.
    if ((flags[k] & 1) == 0 || !std::isfinite(a) || !m7100::IsDefined(a)) continue;
    dc->MoveTo(centreX_ + RoundToPixel(std::cos(a) * outerRadius_), centreY_ - RoundToPixel(std::sin(a) * outerRadius_));
    dc->LineTo(centreX_ + RoundToPixel(std::cos(a) * inner), centreY_ - RoundToPixel(std::sin(a) * inner));
  }
  dc->SelectObject(old);
}
