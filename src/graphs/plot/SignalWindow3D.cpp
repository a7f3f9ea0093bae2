/*
 * Draws traces, slices and polylines in an oblique view, where depth moves a picture to the right
 * and up. SetPlotRect divides the plot into the planes and derives the depth steps, so it comes
 * before any drawing. SetDepthPixel then shifts the pixel origins of both axes into a layer, and
 * all later mapping uses that shift until the next call. Filled shapes are collected in one
 * polygon buffer, which StartPolygon resets, so only one polygon can be under construction at a
 * time.
 */
#include "graphs/plot/SignalWindow3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "graphs/plot/Pt2Cursor.h"
#include "platform/ui/Dc.h"

namespace {

// NaN has to be kept out of the search for a column's maximum: no value compares greater than NaN,
// so it would stay as the level.
bool IsLevel(double v) { return m7100::IsDefined(v) && !std::isnan(v); }

// The colour channels of a TRIVERTEX have 16 bits, so a byte moves into the upper half: 255
// becomes 65280.
TRIVERTEX Vertex(int x, int y, COLORREF c) {
  TRIVERTEX v;
  v.x = x;
  v.y = y;
  v.Red = static_cast<USHORT>(GetRValue(c) << 8);
  v.Green = static_cast<USHORT>(GetGValue(c) << 8);
  v.Blue = static_cast<USHORT>(GetBValue(c) << 8);
  return v;
}

}  // namespace

SignalWindow3D::SignalWindow3D() { depthAxis_.SetRangeMode(2); }

// Each plane takes two thirds of the width and height, the front one at the lower left, the back
// one at the upper right. A plot of 360 by 270 gives w = 120, h = 90 and a depth length of 150,
// hence steps of 0.8 and -0.6. Depth pixel 150 then shifts by 120 to the right and 90 up, exactly
// onto the back plane.
void SignalWindow3D::SetPlotRect(const RECT& rect, int textLines, bool withAxes) {
  Layout(rect, textLines, withAxes);
  const int w = (plotRect_.right - plotRect_.left) / 3;
  const int h = (plotRect_.bottom - plotRect_.top) / 3;
  frontPlane_ = plotRect_;
  frontPlane_.right -= w;
  frontPlane_.top += h;
  backPlane_ = plotRect_;
  backPlane_.left += w;
  backPlane_.bottom -= h;
  abscissa_.SetPixelSpan(frontPlane_.left, frontPlane_.right);
  // The span runs from bottom to top so that larger values lie higher; its start is therefore the
  // larger pixel number, on which DrawGradientTrace relies.
  ordinate_.SetPixelSpan(frontPlane_.bottom, frontPlane_.top);
  const int length = static_cast<int>(std::hypot(w, h));
  depthAxis_.SetPixelSpan(0, length);
  // A plot too small for a depth has no layers: every depth lies in the front plane.
  depthStepX_ = length > 0 ? static_cast<double>(w) / length : 0.0;
  depthStepY_ = length > 0 ? -static_cast<double>(h) / length : 0.0;
}

// The shift stays in force after the call. With steps of 0.8 and -0.6, depth pixel 75 sets the
// origins to 60 and -45; depth pixel 0 returns to the front plane.
void SignalWindow3D::SetDepthPixel(int depthPixel) {
  abscissa_.SetPixelOrigin(static_cast<int>(depthPixel * depthStepX_));
  ordinate_.SetPixelOrigin(static_cast<int>(depthPixel * depthStepY_));
}

void SignalWindow3D::SetDepth(double depth) { SetDepthPixel(PixelOn(depthAxis_, depth)); }

// The buffer only grows and is reused, so its size may exceed the capacity asked for. The limit
// for the current polygon is polyUsed_, not the size of the vector.
void SignalWindow3D::StartPolygon(int capacity) {
  if (capacity < 0) capacity = 0;
  if (polyPoints_.size() < static_cast<std::size_t>(capacity)) polyPoints_.resize(static_cast<std::size_t>(capacity));
  polyUsed_ = capacity;
  polyCount_ = 0;
}

// Leaves the axes in the layer of the point. A point beyond the capacity, or one without a pixel,
// is dropped without notice, so callers look at polyCount_ before they draw.
void SignalWindow3D::AddPolyPoint(double x, double y, int depthPixel) {
  if (polyCount_ >= polyUsed_) return;
  SetDepthPixel(depthPixel);
  POINT p;
  if (!MapOn(abscissa_, x, p.x) || !MapOn(ordinate_, y, p.y)) return;
  const int origin = ordinate_.GetPixelOrigin();
  const int high = origin + std::min(ordinate_.GetPixelStart(), ordinate_.GetPixelEnd());
  const int low = origin + std::max(ordinate_.GetPixelStart(), ordinate_.GetPixelEnd());
  // Keeps the polygon within its layer. With a span from 270 to 90 and an origin of -45 the rows
  // are limited to 45 to 225.
  p.y = std::clamp(static_cast<int>(p.y), high, low);
  polyPoints_[static_cast<std::size_t>(polyCount_++)] = p;
}

// A depth off the depth axis adds no point, rather than one outside the two planes.
void SignalWindow3D::AddPolyPointAtDepth(double x, double y, double depth) {
  int pixel = 0;
  if (MapOn(depthAxis_, depth, pixel) && InShiftedRange(depthAxis_, pixel)) AddPolyPoint(x, y, pixel);
}

// Maps with the origins as they stand, so the layer has to be set first.
bool SignalWindow3D::MapPointInLayer(double x, double y, POINT& pixel) const {
  return MapOn(abscissa_, x, pixel.x) && MapOn(ordinate_, y, pixel.y);
}

// Zooms about the layer under the mouse: the locator supplies the depth, the axes move into that
// layer, and only then is the pixel meaningful to them. Without a locator, or when the point
// locator finds nothing, the zoom is unchanged.
void SignalWindow3D::ZoomAt(int x, int y, double factor, bool zoomX, bool zoomY) {
  double depth = 0.0;
  const POINT point{x, y};
  if (pointLocator_) {
    // Only the 3-D polyline knows the depth of its points.
    if (!pointLocator_->FindDepthAt(point, depth)) return;
  } else if (pairLocator_) {
    int index = 0;
    depth = -1.0;
    // A failed search may have written to depth, so the fallback is set again.
    if (!pairLocator_->FindIndexPair(point, index, depth)) depth = -1.0;
  } else {
    return;
  }
  SetDepth(depth);
  if (zoomX) abscissa_.ZoomAtPixel(x, factor);
  if (zoomY) ordinate_.ZoomAtPixel(y, factor);
  // SetDepth moved both axes, so both go back to the front plane even if just one was zoomed.
  abscissa_.SetPixelOrigin(0);
  ordinate_.SetPixelOrigin(0);
}

// Here last stands before first, as in the locator's constructor. Both are plain integers, so the
// compiler does not notice a swap.
void SignalWindow3D::SetCascadeLocator(const PlotTraceList* traces, std::span<const double> extra,
                                       double extraDepth, int last, int first) {
  SetPairLocator(new Pt2Cursor2Cascade(this, traces, extra, extraDepth, last, first));
}

void SignalWindow3D::DrawFrameAndGrid(CDC* dc, bool withMinor) {
  Theme& theme = GetTheme();
  const RECT& f = frontPlane_;
  const RECT& b = backPlane_;
  CPen* old = dc->SelectObject(&theme.graphPens[4]);
  // An open line along the floor and the left side of the back plane, one pixel outside it; the
  // next two calls join its corner to the front plane.
  const POINT back[3] = {{b.right, b.bottom + 1}, {b.left - 1, b.bottom + 1}, {b.left - 1, b.top}};
  dc->Polyline(back, 3);
  dc->MoveTo(b.left - 1, b.bottom + 1);
  dc->LineTo(f.left - 1, f.bottom + 1);
  // The offset between the planes, added to each label to find its counterpart at the back.
  const int w = b.left - f.left;
  const int h = f.bottom - b.bottom;
  auto pen = [&](bool major) { return major ? &theme.graphPens[6] : &theme.graphPens[5]; };
  // The labels must have been laid out already. A line runs from the front edge across the floor
  // and then up the back plane: with w = 120 a tick at pixel 100 rises at pixel 220. The label on
  // the plane's edge is left out because the frame is there.
  for (const AxeLabel& label : abscissa_.GetLabels().GetLabels()) {
    if (label.pixel == f.left || (!label.emphasis && !withMinor)) continue;
    dc->SelectObject(pen(label.emphasis));
    const POINT line[3] = {{label.pixel, f.bottom}, {label.pixel + w, b.bottom}, {label.pixel + w, b.top}};
    dc->Polyline(line, 3);
  }
  // The same for the ordinate: back along the left wall, then across the back plane.
  for (const AxeLabel& label : ordinate_.GetLabels().GetLabels()) {
    if (label.pixel == f.bottom || (!label.emphasis && !withMinor)) continue;
    dc->SelectObject(pen(label.emphasis));
    const POINT line[3] = {{f.left - 1, label.pixel}, {b.left - 1, label.pixel - h}, {b.right, label.pixel - h}};
    dc->Polyline(line, 3);
  }
  dc->SelectObject(old);
}

// Fills the area under a trace with a vertical gradient. The outline becomes the clip region and
// the gradient is painted as rectangles behind it, so the colour depends on the height in the plot
// and not on the trace's own peak.
void SignalWindow3D::DrawGradientTrace(CDC* dc, COLORREF colour, std::span<const double> values, int first, int last,
                                       double depth) {
  int p = 0;
  if (!MapOn(depthAxis_, depth, p) || !InShiftedRange(depthAxis_, p)) return;
  SetDepthPixel(p);
  if (!ClampRange(values.size(), first, last)) return;
  const int ox = abscissa_.GetPixelOrigin(), oy = ordinate_.GetPixelOrigin();
  // The visible part of the layer, where the plot and the shifted spans overlap. The origins are
  // read after SetDepthPixel, since they belong to this layer.
  const int left = std::max(static_cast<int>(plotRect_.left), ox + abscissa_.GetPixelStart());
  const int right = std::min(static_cast<int>(plotRect_.right), ox + abscissa_.GetPixelEnd()) + 1;
  const int top = std::max(static_cast<int>(plotRect_.top), oy + ordinate_.GetPixelEnd());
  const int bottom = std::min(static_cast<int>(plotRect_.bottom) + 1, oy + ordinate_.GetPixelStart() + 1);
  if (right <= left || bottom <= top) return;

  // The outline: one point per pixel column at the column's largest value.
  StartPolygon(last - first + 10);
  // Writes without a check of the capacity. Each index adds at most one point and the two base
  // corners are added once, so 100 values need at most 102 of the 109 places reserved.
  auto add = [&](int x, int y) { polyPoints_[static_cast<std::size_t>(polyCount_++)] = POINT{x, std::clamp(y, top, bottom)}; };
  add(left, bottom);
  // No real column has this number, so the first mapped index opens a new one.
  int column = std::numeric_limits<int>::min();
  double level = 0.0;
  bool any = false;
  // Several samples on one pixel column give one point: 3, 7 and 5 leave only 7. A column without
  // a defined value adds nothing, and the outline runs straight across it.
  auto closeColumn = [&] {
    int y = 0;
    if (any && MapOn(ordinate_, level, y)) add(column, y);
    any = false;
  };
  for (int i = first; i <= last; ++i) {
    int x = 0;
    const double v = values[static_cast<std::size_t>(i)];
    if (!MapOn(abscissa_, i, x)) continue;
    if (x != column) {
      closeColumn();
      column = x;
    }
    if (IsLevel(v) && (!any || v > level)) {
      level = v;
      any = true;
    }
  }
  // The last column has no successor that would close it.
  closeColumn();
  add(right, bottom);
  // Only the base corners are there, which enclose no area.
  if (polyCount_ < 3) return;

  CRgn outline;
  outline.CreatePolygonRgn(polyPoints_.data(), polyCount_, WINDING);
  // The device context works with a copy of the region, so the local object may end with the
  // method.
  dc->SelectClipRgn(&outline);
  Theme& theme = GetTheme();
  COLORREF colours[7];
  // Colour 0 selects the colours of the theme; any other value makes all seven equal and the fill
  // plain. Seven are needed because each of the six bands runs from its own colour to the next.
  for (int k = 0; k < 7; ++k) colours[k] = colour != 0 ? colour : theme.Colour(27 + k);
  const int band = (bottom - top) / 6;
  for (int k = 0; k < 6; ++k) {
    const int y0 = top + k * band;
    // The last band takes the remainder of the division: a height of 100 gives five bands of 16
    // and one of 20. Below 6 pixels the first five are empty and the last covers everything.
    const int y1 = k == 5 ? bottom : top + (k + 1) * band;
    if (y1 <= y0) continue;
    const TRIVERTEX corners[2] = {Vertex(left, y0, colours[k]), Vertex(right, y1, colours[k + 1])};
    const GRADIENT_RECT mesh{0, 1};
    dc->GradientFill(corners, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  }
  // Later drawing is again clipped to the plot, not to this trace.
  dc->SelectClipRgn(&plotRegion_);
}

// Draws the cut through the cascade at one abscissa index: from the zero line at one end of the
// depth axis over the values to the zero line at the other end. The depths have to ascend, as the
// inserted value is merged in by comparison.
void SignalWindow3D::DrawSlice(CDC* dc, int index, const double* inserted, double insertedDepth,
                               std::span<const double> values, std::span<const double> depths, int count) {
  const double lo = std::min(abscissa_.GetFixedMin(), abscissa_.GetFixedMax());
  const double hi = std::max(abscissa_.GetFixedMin(), abscissa_.GetFixedMax());
  if (index < lo || index > hi) return;
  count = std::max(0, std::min({count, static_cast<int>(values.size()), static_cast<int>(depths.size())}));
  // Room for the series, the two base points and the inserted value.
  StartPolygon(count + 3);
  const int origin = depthAxis_.GetPixelOrigin();
  int nearEnd = origin + depthAxis_.GetPixelStart();
  int farEnd = origin + depthAxis_.GetPixelEnd();
  // On a reversed depth axis the base points change places, so that the outline still follows the
  // order of the depths and does not cross itself.
  if (depthAxis_.GetFixedMax() <= depthAxis_.GetFixedMin()) std::swap(nearEnd, farEnd);
  AddPolyPoint(index, 0.0, nearEnd);
  const double dLo = std::min(depthAxis_.GetFixedMin(), depthAxis_.GetFixedMax());
  const double dHi = std::max(depthAxis_.GetFixedMin(), depthAxis_.GetFixedMax());
  const bool insert = inserted != nullptr && insertedDepth >= dLo && insertedDepth <= dHi;
  auto addSeries = [&](int i) {
    int pixel = 0;
    const auto k = static_cast<std::size_t>(i);
    if (MapOn(depthAxis_, depths[k], pixel) && InShiftedRange(depthAxis_, pixel)) AddPolyPoint(index, values[k], pixel);
  };
  int i = 0;
  // Stops before the inserted depth. With the depths 1, 2, 3 and an insertion at 2.5 the order is
  // 1, 2, inserted, 3.
  for (; i < count && (inserted == nullptr || depths[static_cast<std::size_t>(i)] < insertedDepth); ++i) addSeries(i);
  if (insert) {
    AddPolyPointAtDepth(index, *inserted, insertedDepth);
    // The inserted value replaces a series value of exactly the same depth. If the inserted depth
    // is off the axis this is skipped and the series goes on complete.
    if (i < count && depths[static_cast<std::size_t>(i)] == insertedDepth) ++i;
  }
  for (; i < count; ++i) addSeries(i);
  AddPolyPoint(index, 0.0, farEnd);
  if (polyCount_ <= 2) return;
  Theme& theme = GetTheme();
  CPen* pen = dc->SelectObject(&theme.graphPens[15]);
  CBrush* brush = dc->SelectObject(&theme.graphBrushes[5]);
  // In XOR mode a second identical call removes the slice again without redrawing the plot
  // beneath.
  const int rop = dc->SetROP2(R2_XORPEN);
  dc->Polygon(polyPoints_.data(), polyCount_);
  dc->SetROP2(rop);
  dc->SelectObject(brush);
  dc->SelectObject(pen);
}

void SignalWindow3D::DrawDepthSlice(CDC* dc, int index, double insertedValue, double insertedDepth,
                                    std::span<const double> values, std::span<const double> depths, int count) {
  // The address of the parameter is enough, as DrawSlice uses it only during the call.
  DrawSlice(dc, index, &insertedValue, insertedDepth, values, depths, count);
}

void SignalWindow3D::DrawDepthSliceSimple(CDC* dc, int index, std::span<const double> values,
                                          std::span<const double> depths, int count) {
  DrawSlice(dc, index, nullptr, 0.0, values, depths, count);
}

// Each point has its own depth, so the layer is set anew for each one, and the axes stay in the
// layer of the last mapped depth. A missing depth or coordinate interrupts the line.
void SignalWindow3D::DrawPolyline3D(CDC* dc, ThemeColourSet& style, std::span<const double> x,
                                    std::span<const double> y, std::span<const double> depth, int first, int last,
                                    bool markers) {
  UseLocator<Pt2Cursor3D>();
  ClearLocated();
  if (!ClampRange(std::min({x.size(), y.size(), depth.size()}), first, last)) return;
  CPen* pen = dc->SelectObject(&style.pen);
  CBrush* brush = dc->SelectObject(&style.brush);
  const int span = std::abs(depthAxis_.GetPixelEnd() - depthAxis_.GetPixelStart());
  // Measured on the depth axis and with the clamped indices: 160 pixels allow markers up to a
  // difference of 39.
  const bool withMarkers = markers && last - first < span / 4;
  auto circle = [&](POINT p) { dc->Ellipse(p.x - 3, p.y - 3, p.x + 3, p.y + 3); };
  bool inRun = false;
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    int layer = 0;
    POINT p;
    if (!MapOn(depthAxis_, depth[k], layer)) {
      inRun = false;
      continue;
    }
    SetDepthPixel(layer);
    if (!MapPointInLayer(x[k], y[k], p)) {
      inRun = false;
      continue;
    }
    // The depth is stored with the point, so that ZoomAt can find the layer again.
    AddLocated(p.x, p.y, i, depth[k]);
    if (!inRun) {
      dc->MoveTo(p);
      circle(p);
      inRun = true;
    } else {
      dc->LineTo(p);
      if (withMarkers) circle(p);
    }
  }
  dc->SelectObject(brush);
  dc->SelectObject(pen);
}
