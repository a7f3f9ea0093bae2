/*
 * Turns a pointer position into a data index and, for windows with depth, a layer or trace value.
 * Some cursors search the points the renderer recorded, others map the pointer's x back through
 * the abscissa, and the cascade and flat cursors map their traces to pixels again during the
 * search. The searches share Nearest, which compares squared pixel distances. On failure the
 * methods return false, and an index from the abscissa is not checked against the data range, so
 * callers must do both checks.
 */
#include "graphs/plot/Pt2Cursor.h"

#include <cmath>
#include <cstdint>

#include "core/values/ValueFunctions.h"
#include "graphs/axes/Axe.h"
#include "graphs/plot/SignalWindow2D.h"
#include "graphs/plot/SignalWindow3D.h"

namespace {

std::int64_t SquaredDistance(POINT a, POINT b) {
  // Widened before subtracting and squaring: a distance of 50000 pixels squares to 2.5 billion,
  // too much for 32 bits.
  const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The pointer's x back through the abscissa, as a double; false when it has no value.
bool AbscissaValueAt(const SignalWindow& window, int x, double& value) {
  const Axe* axis = window.GetAbscissa();
  if (!axis) return false;
  value = axis->GetDataToPixel()->ApplyInverse(x);
  // The bound keeps the later rounding and the cast to int from overflowing.
  return m7100::IsDefined(value) && std::isfinite(value) && std::fabs(value) < 2147483647.0;
}

// The nearest so far: a candidate replaces it only when strictly nearer.
struct Nearest {
  std::int64_t distance = INT64_MAX;
  bool found = false;

  bool Offer(POINT candidate, POINT target) {
    const std::int64_t d = SquaredDistance(candidate, target);
    // On equal distance the earlier candidate stays, so the order of the search decides ties.
    if (found && d >= distance) return false;
    distance = d;
    found = true;
    return true;
  }
};

// Both origins of a 3-D window back to layer 0 when the search ends.
class LayerReset {
 public:
  explicit LayerReset(SignalWindow3D* window) : window_(window) {}
  // Runs on each way out of the search, so a depth shift never stays in the axes for later
  // mapping. The window must have both axes.
  ~LayerReset() {
    window_->GetAbscissa()->SetPixelOrigin(0);
    window_->GetOrdinate()->SetPixelOrigin(0);
  }
  LayerReset(const LayerReset&) = delete;
  LayerReset& operator=(const LayerReset&) = delete;

 private:
  SignalWindow3D* window_;
};

}  // namespace

bool Pt2Cursor::FindDepthAt(POINT, double&) { return false; }

// Returns a position in the located list, not a data index, or -1 for an empty list. With
// columnOnly the candidates get y 0, so the caller must pass y 0 too for the height to drop out.
int Pt2Cursor::NearestLocated(POINT point, bool columnOnly) const {
  const std::vector<LocatedPoint>& points = owner_->GetLocatedPoints();
  Nearest nearest;
  int best = -1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const POINT candidate = columnOnly ? POINT{points[i].pixel.x, 0} : points[i].pixel;
    if (nearest.Offer(candidate, point)) best = static_cast<int>(i);
  }
  return best;
}

bool Pt2Cursor1D::FindIndex(POINT point, int& index) {
  const RECT& plot = owner_->GetPlotRect();
  // Above or below the plot, on the axis texts for example, the x value itself is rounded to an
  // index: 12.4 gives 12.
  if (point.y < plot.top || point.y > plot.bottom) {
    double value = 0.0;
    if (!AbscissaValueAt(*owner_, point.x, value)) return false;
    index = static_cast<int>(std::lround(value));
    return true;
  }
  // A finger on a curve of one value per index means the index under it: the height is
  // ignored, so a tall peak beside the tap never draws the cursor away.
  const int best = NearestLocated(POINT{point.x, 0}, true);
  if (best < 0) return false;
  index = owner_->GetLocatedPoints()[static_cast<std::size_t>(best)].index;
  return true;
}

// Both coordinates count here, because a curve in the plane may pass the same x more than once.
bool Pt2Cursor2D::FindIndex(POINT point, int& index) {
  const int best = NearestLocated(point);
  if (best < 0) return false;
  index = owner_->GetLocatedPoints()[static_cast<std::size_t>(best)].index;
  return true;
}

bool Pt2Cursor3D::FindIndex(POINT point, int& index) {
  const int best = NearestLocated(point);
  if (best < 0) return false;
  index = owner_->GetLocatedPoints()[static_cast<std::size_t>(best)].index;
  return true;
}

// Repeats the search of FindIndex, so for the same point and an unchanged list the depth and the
// index belong to the same drawn point.
bool Pt2Cursor3D::FindDepthAt(POINT point, double& depth) {
  const int best = NearestLocated(point);
  if (best < 0) return false;
  depth = owner_->GetLocatedPoints()[static_cast<std::size_t>(best)].depth;
  return true;
}

// A pointer at 3.7 lies in bar 3; rounding to the nearest number would wrongly give 4.
bool Pt2CursorOctBars::FindIndex(POINT point, int& index) {
  double value = 0.0;
  if (!AbscissaValueAt(*owner_, point.x, value)) return false;
  // Bar i spans [i, i + 1); the pixel of a bar's left edge maps back a hair below i.
  index = static_cast<int>(std::floor(value + 1e-9));
  return true;
}

bool Pt2CursorProporcional::FindIndex(POINT point, int& index) {
  double value = 0.0;
  if (!AbscissaValueAt(*owner_, point.x, value)) return false;
  // Here the nearest whole number wins, so 3.6 gives class 4 and -2.6 gives class -3.
  index = static_cast<int>(std::lround(value));
  return true;
}

bool Pt2Cursor2Cascade::FindIndexPair(POINT point, int& index, double& traceValue) {
  if (traces_ == nullptr) return false;
  const Axe& ax = *owner_->GetAbscissa();
  const Axe& ay = *owner_->GetOrdinate();
  LayerReset reset(owner_);
  Nearest nearest;
  double value = -1.0;
  int found = 0;
  for (const PlotTrace& trace : *traces_) {
    int first = first_, last = last_;
    if (first < 0) first = 0;
    // Traces may differ in length, so the index range is cut for each one and a trace with nothing
    // in it is skipped.
    if (last >= static_cast<int>(trace.values.size())) last = static_cast<int>(trace.values.size()) - 1;
    if (first > last) continue;
    // Shifts the axes to this trace's layer; ax and ay refer to the same axes, so the mapping
    // below yields pixels in that layer.
    owner_->SetDepth(trace.value);
    for (int i = first; i <= last; ++i) {
      POINT p;
      if (!SignalWindow::MapOn(ax, i, p.x) || !SignalWindow::MapOn(ay, trace.values[static_cast<std::size_t>(i)], p.y))
        continue;
      if (nearest.Offer(p, point)) {
        found = i;
        value = trace.value;
      }
    }
  }
  if (!extra_.empty()) {
    owner_->SetDepth(extraDepth_);
    const int last = last_ < static_cast<int>(extra_.size()) ? last_ : static_cast<int>(extra_.size()) - 1;
    for (int i = first_ < 0 ? 0 : first_; i <= last; ++i) {
      POINT p;
      // A hit on the extra curve changes just the index. The trace value stays that of the nearest
      // trace point, or -1 if no trace gave one.
      if (owner_->MapPointInLayer(i, extra_[static_cast<std::size_t>(i)], p) && nearest.Offer(p, point)) found = i;
    }
  }
  if (!nearest.found) return false;
  index = found;
  traceValue = value;
  return true;
}

bool Pt2Cursor2Flat::FindIndexPair(POINT point, int& index, double& traceValue) {
  if (traces_ == nullptr || traces_->empty()) return false;
  Nearest nearest;
  double value = -1.0;
  int found = 0;
  for (const PlotTrace& trace : *traces_) {
    for (int i = first_ < 0 ? 0 : first_; i <= last_; ++i) {
      POINT p;
      // In the flat view a trace lies at the height of its own value, so the stored values are not
      // read and the index range is not cut to their length.
      if (owner_->MapPoint(i, trace.value, p) && nearest.Offer(p, point)) {
        found = i;
        value = trace.value;
      }
    }
  }
  if (!nearest.found) return false;
  index = found;
  traceValue = value;
  return true;
}
