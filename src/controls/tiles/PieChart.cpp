/*
 * Turns values into angles and paints them as sectors that overlap. Angles and brushes are matched
 * by index, so a share left out for its size still uses up its brush. Without angles only the
 * background circle is drawn.
 */
#include "controls/tiles/PieChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/Theme.h"
#include "platform/ui/Dc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBackgroundBrush = 0;  // graph brush of the background
constexpr int kCursorPen = 0;        // graph pen of the cursor colour, 1 px

}  // namespace

void PieChart::SetRect(const RECT& rect) {
  const CRect r(rect);
  const int side = std::max(0, std::min(r.Width(), r.Height()));
  const int left = r.left + (r.Width() - side) / 2;
  const int top = r.top + (r.Height() - side) / 2;
  square_ = CRect(left, top, left + side, top + side);
  centreX_ = left + side / 2;
  centreY_ = top + side / 2;
}

void PieChart::SetValues(const std::vector<double>& values) {
  angles_.clear();
  double sum = 0.0;
  for (double v : values) sum += v;
  if (sum == 0.0 || !std::isfinite(sum)) return;
  for (double v : values) angles_.push_back(2.0 * kPi * v / sum);
}

// The far point keeps the direction exact in whole pixels: 1.5 degrees are about 262 pixels at
// this radius. Y is subtracted because screen rows count downwards.
POINT PieChart::FarPoint(double angle) const {
  return POINT{centreX_ + static_cast<LONG>(std::lround(kFarRadius * std::cos(angle))),
               centreY_ - static_cast<LONG>(std::lround(kFarRadius * std::sin(angle)))};
}

void PieChart::Draw(CDC* dc) {
  if (dc == nullptr || square_.IsRectEmpty()) return;
  Theme& theme = GetTheme();
  CBrush* previousBrush = dc->SelectObject(&theme.graphBrushes[kBackgroundBrush]);
  CPen* previousPen = dc->SelectObject(&theme.graphPens[kCursorPen]);
  dc->Ellipse(&square_);
  double start = kPi / 2.0;
  const POINT top = FarPoint(kPi / 2.0);
  for (std::size_t i = 0; i < angles_.size() && start < 5.0 * kPi / 2.0; ++i) {
    if (!(angles_[i] >= kSmallestAngle)) continue;
    if (i < brushes_.size() && brushes_[i] != nullptr) dc->SelectObject(brushes_[i]);
    // Each sector runs on to the top and the next one paints over its rest. Values 1, 1, 2 start
    // at 90, 180 and 270 degrees, and the last one drawn also fills the gap of omitted shares.
    dc->Pie(&square_, FarPoint(start), top);
    start += angles_[i];
  }
  dc->SelectObject(previousPen);
  dc->SelectObject(previousBrush);
}

void DrawLeaderLine(CDC* dc, int x1, int y1, int x2, int y2) {
  if (dc == nullptr) return;
  const int dx = x1 - x2;
  // From (0, 0) to (100, 30) the level part is 70 long; a target steeper than 45 degrees gets one
  // straight line.
  const int level = std::max(0, std::abs(dx) - std::abs(y1 - y2));
  dc->MoveTo(x2, y2);
  dc->LineTo(x2 + (dx < 0 ? -level : level), y2);
  dc->LineTo(x1, y1);
}
