/*
 * Draws a two-sensor shaft orbit from the amplitudes and phases of a filtered order spectrum, or
 * the same values as four bar panes over the order, as the evaluation settings choose.
 * BuildHeaderTexts sets the order range and sensor angles, BuildView the axis scales and ranges,
 * and Recompute the DC offset of the orbit axes. DrawData then picks the view and, for the orbit,
 * synthesises the points again while they are marked stale or absent. Two cursors are kept apart:
 * one steps through orbit points, the other through orders. Order index 0 stands for the half
 * order throughout, so it is placed at 0.5 wherever a frequency or abscissa is needed.
 */
#include "graphs/trends/CGraphStaticFOrbit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "buffers/signals/DataBufferFOrbit.h"
#include "controls/Theme.h"
#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/View.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// The pen numbers index the theme's graphPens; kStartBrush indexes graphBrushes instead.
constexpr int kCursorPen = 0;
constexpr int kKeyMarkPen = 8;
constexpr int kStartPen = 13;
constexpr int kStartBrush = 4;
// Peak of a sine over its RMS value, the square root of 2.
constexpr double kRmsToPeak = 1.4142135623730951;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

// A DC value of the record header; no value when it is none.
double DcValue(float v) {
  // The limit is tested after widening to double: a float holding 1e30 becomes about
  // 1.000000015e30 and so counts as no value, as do NaN and infinity.
  const double d = v;
  return std::isfinite(d) && std::fabs(d) < 1e30 ? d : m7100::UndefinedValue();
}

}  // namespace

// The phase ordinates are fixed and cannot be zoomed, which is why the Y predicates and actions
// below deal with amplitude ordinates only. The orbit axes do no rounding of their own, because
// RebuildOrbit hands them a range that is already widened and mirrored about zero.
CGraphStaticFOrbit::CGraphStaticFOrbit() {
  heightClass_ = 2;
  for (int c = 0; c < 2; ++c) {
    amplitude_[c].GetAbscissa()->SetTickStyle(2);
    phase_[c].GetAbscissa()->SetTickStyle(2);
    phase_[c].GetOrdinate()->SetRangeMode(2);
    phase_[c].GetOrdinate()->SetZoomable(false);
  }
  orbit_.GetAbscissa()->SetRoundRange(false);
  orbit_.GetOrdinate()->SetRoundRange(false);
}

CGraphStaticFOrbit::~CGraphStaticFOrbit() = default;

// Null without a buffer and also when the buffer is of another kind, so callers test the result
// before using it.
m7100::DataBufferFOrbit* CGraphStaticFOrbit::FOrbit() const { return dynamic_cast<m7100::DataBufferFOrbit*>(buffer_); }

// The view belongs to the buffer, not to this graph; the pointer must not be kept beyond a change
// of buffer.
TrendView* CGraphStaticFOrbit::OrbitWindow() const {
  m7100::DataBufferFOrbit* f = FOrbit();
  return f != nullptr ? &f->GetOrbitView() : nullptr;
}

// 0 is the orbit, 1 the bars over the order. Any larger setting gives -1, for which the cursor,
// zoom and pan predicates answer false and DrawData draws neither view. Missing settings count as
// the orbit.
int CGraphStaticFOrbit::GetOrbitKind() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  const std::uint32_t kind = eval != nullptr ? eval->GetOrbitKind() : 0;
  return kind <= 1 ? static_cast<int>(kind) : -1;
}

// Gives 0 degrees when the buffer has no descriptor for the channel; the size test must come
// before the access. With one descriptor, channel 0 has its own angle and channel 1 gets 0.
float CGraphStaticFOrbit::SensorAngle(int channel) const {
  if (buffer_ == nullptr || static_cast<int>(buffer_->GetAcChannelDescriptors().size()) <= channel) return 0.0f;
  return buffer_->GetAcChannelDescriptor(channel).position;
}

double CGraphStaticFOrbit::RotationFrequency() const { return buffer_ != nullptr ? buffer_->GetHeader().speed : 0.0; }

// ---- Predicates

bool CGraphStaticFOrbit::CanCursorRight() {
  // The cursor actions rely on this test and on its twin for the left: in the orbit view it proves
  // the orbit window exists, and in the order view it leaves room for a step of one, so that
  // branch needs no clamp.
  if (buffer_ == nullptr || !buffer_->HasData()) return false;
  const int kind = GetOrbitKind();
  if (kind == 0) return OrbitWindow() != nullptr && OrbitWindow()->GetCursor() < OrbitWindow()->GetLastAvailable();
  return kind == 1 && IndexWindow().GetCursor() < IndexWindow().GetLastAvailable();
}

bool CGraphStaticFOrbit::CanCursorLeft() {
  if (buffer_ == nullptr || !buffer_->HasData()) return false;
  const int kind = GetOrbitKind();
  if (kind == 0) return OrbitWindow() != nullptr && OrbitWindow()->GetCursor() > OrbitWindow()->GetFirstAvailable();
  return kind == 1 && IndexWindow().GetCursor() > IndexWindow().GetFirstAvailable();
}

// X zoom and pan exist for the orbit only; the bar panes get their abscissa fixed anew from the
// order range at each draw.
bool CGraphStaticFOrbit::CanZoomInX() {
  return GetOrbitKind() == 0 && plotDrawn_ && orbit_.GetAbscissa()->IsZoomable();
}
bool CGraphStaticFOrbit::CanZoomOutX() { return GetOrbitKind() == 0 && plotDrawn_ && IsShort(orbit_.GetAbscissa()); }
bool CGraphStaticFOrbit::CanPanXBack() { return GetOrbitKind() == 0 && plotDrawn_ && CanPanDown(orbit_.GetAbscissa()); }
bool CGraphStaticFOrbit::CanPanXForward() { return GetOrbitKind() == 0 && plotDrawn_ && CanPanUp(orbit_.GetAbscissa()); }

bool CGraphStaticFOrbit::CanZoomInY() {
  if (!plotDrawn_) return false;
  const int kind = GetOrbitKind();
  if (kind == 0) return orbit_.GetOrdinate()->IsZoomable();
  // One amplitude ordinate that can move is enough, since the action is applied to both sensors.
  return kind == 1 && (AmplitudeOrdinate(0)->IsZoomable() || AmplitudeOrdinate(1)->IsZoomable());
}
bool CGraphStaticFOrbit::CanZoomOutY() {
  if (!plotDrawn_) return false;
  const int kind = GetOrbitKind();
  if (kind == 0) return IsShort(orbit_.GetOrdinate());
  return kind == 1 && (IsShort(AmplitudeOrdinate(0)) || IsShort(AmplitudeOrdinate(1)));
}
bool CGraphStaticFOrbit::CanPanYUp() {
  if (!plotDrawn_) return false;
  const int kind = GetOrbitKind();
  if (kind == 0) return CanPanUp(orbit_.GetOrdinate());
  return kind == 1 && (CanPanUp(AmplitudeOrdinate(0)) || CanPanUp(AmplitudeOrdinate(1)));
}
bool CGraphStaticFOrbit::CanPanYDown() {
  if (!plotDrawn_) return false;
  const int kind = GetOrbitKind();
  if (kind == 0) return CanPanDown(orbit_.GetOrdinate());
  return kind == 1 && (CanPanDown(AmplitudeOrdinate(0)) || CanPanDown(AmplitudeOrdinate(1)));
}

// ---- Actions

void CGraphStaticFOrbit::CursorLeft(int steps) {
  if (!CanCursorLeft()) return;
  if (GetOrbitKind() == 0) {
    TrendView* w = OrbitWindow();
    // The step grows with the key repeat count: 1 to 4 steps move one or, in integer division, 1/5
    // + 1 = 1 point, 5 steps move 2 and 12 steps move 3. The result is held at the first point.
    w->SetCursor(std::max(w->GetCursor() - (steps / 5 + 1), 0));
  } else {
    // Orders are few, so the repeat count is ignored and each call moves by one order.
    IndexWindow().SetCursor(IndexWindow().GetCursor() - 1);
  }
}

void CGraphStaticFOrbit::CursorRight(int steps) {
  if (!CanCursorRight()) return;
  if (GetOrbitKind() == 0) {
    TrendView* w = OrbitWindow();
    // The limit comes from the points held here; with no points it is 0 rather than -1.
    const int last = std::max(static_cast<int>(x_.size()) - 1, 0);
    w->SetCursor(std::min(w->GetCursor() + (steps / 5 + 1), last));
  } else {
    IndexWindow().SetCursor(IndexWindow().GetCursor() + 1);
  }
}

void CGraphStaticFOrbit::ZoomOutX() {
  // The zoom keeps to the orbit point under the cursor, as stored by the last orbit drawing; if
  // that point has no value, ZoomAxisAt uses the centre of the axis.
  if (GetOrbitKind() == 0) ZoomAxisAt(orbit_.GetAbscissa(), cursorX_, false);
}
void CGraphStaticFOrbit::ZoomInX() {
  if (GetOrbitKind() == 0) ZoomAxisAt(orbit_.GetAbscissa(), cursorX_, true);
}

void CGraphStaticFOrbit::ZoomInY() {
  const int kind = GetOrbitKind();
  if (kind == 1) {
    // Bars stand on zero, so the amplitude axes are zoomed about 0 and not about the cursor's
    // value.
    ZoomAxisAt(AmplitudeOrdinate(0), 0.0, true);
    ZoomAxisAt(AmplitudeOrdinate(1), 0.0, true);
  }
  // The orbit's ordinate follows in the order view too, so a zoom made on the bars also shows when
  // the orbit is drawn next. The same holds for zooming out and for panning in Y.
  if (kind == 0 || kind == 1) ZoomAxisAt(orbit_.GetOrdinate(), cursorY_, true);
}

void CGraphStaticFOrbit::ZoomOutY() {
  const int kind = GetOrbitKind();
  if (kind == 1) {
    ZoomAxisAt(AmplitudeOrdinate(0), 0.0, false);
    ZoomAxisAt(AmplitudeOrdinate(1), 0.0, false);
  }
  if (kind == 0 || kind == 1) ZoomAxisAt(orbit_.GetOrdinate(), cursorY_, false);
}

void CGraphStaticFOrbit::PanXBack(int) {
  if (GetOrbitKind() == 0) orbit_.GetAbscissa()->PanBack();
}
void CGraphStaticFOrbit::PanXForward(int) {
  if (GetOrbitKind() == 0) orbit_.GetAbscissa()->PanForward();
}
void CGraphStaticFOrbit::PanYUp(int) {
  const int kind = GetOrbitKind();
  if (kind == 1) {
    AmplitudeOrdinate(0)->PanForward();
    AmplitudeOrdinate(1)->PanForward();
  }
  if (kind == 0 || kind == 1) orbit_.GetOrdinate()->PanForward();
}
void CGraphStaticFOrbit::PanYDown(int) {
  const int kind = GetOrbitKind();
  if (kind == 1) {
    AmplitudeOrdinate(0)->PanBack();
    AmplitudeOrdinate(1)->PanBack();
  }
  if (kind == 0 || kind == 1) orbit_.GetOrdinate()->PanBack();
}

// ---- Building

void CGraphStaticFOrbit::LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) {
  CGraphStatic::LayoutSignalWindows(left, right, top, bottom, lineHeight);
  const RECT area{left, top, right, bottom};
  // All panes are placed whichever view is active, so DrawData can change between the views
  // without a new layout. The four rows run amplitude A, phase A, amplitude B, phase B; the orbit
  // takes the whole area.
  amplitude_[0].SetPlotRect(StackedRow(area, 4, 0), 1, true);
  phase_[0].SetPlotRect(StackedRow(area, 4, 1), 1, true);
  amplitude_[1].SetPlotRect(StackedRow(area, 4, 2), 1, true);
  phase_[1].SetPlotRect(StackedRow(area, 4, 3), 1, true);
  orbit_.SetPlotRectEqualScale(area, 1, true);
  // Read after the equal-scale placement, so the sensor marks lie on the rectangle it settled on.
  // A plot of 400 by 300 gives a radius of 150 about its centre; the lower bound of 1 covers an
  // empty plot.
  const RECT& plot = orbit_.GetPlotRect();
  const int radius = std::max(std::min(plot.right - plot.left, plot.bottom - plot.top) / 2, 1);
  markA_.Place(radius, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
  markB_.Place(radius, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
}

void CGraphStaticFOrbit::BuildHeaderTexts() {
  CGraphStatic::BuildHeaderTexts();
  orbitStale_ = true;
  if (buffer_ == nullptr) return;
  const OrderRange* range = buffer_->GetCurrentMeasDef().GetOrderRangePtrConst();
  // Index 0 is offered only when half orders are measured. The highest order is held between the
  // first one and 10: a setting of 12 gives 10, and 0 without half orders gives 1, so the range is
  // never empty. Without a definition the range is 1 to 10.
  const int first = range != nullptr && range->halfOrders != 0 ? 0 : 1;
  const int last = range != nullptr ? std::clamp<int>(range->highestOrder, first, 10) : 10;
  IndexWindow().SetAvailable(first, last);
  ThemeColourSet& a = FirstStyle();
  ThemeColourSet& b = SecondStyle();
  const int channelA = curveChannels_.empty() ? 0 : curveChannels_[0];
  // A missing second curve channel is taken as the one after the first. Channels count from 0 here
  // and from 1 in the labels, so channels 0 and 1 read A1 and B2.
  const int channelB = curveChannels_.size() > 1 ? curveChannels_[1] : channelA + 1;
  markA_.SetLabel(SensorAngle(0), L"A" + FormatIntText(channelA + 1), a.colour, &a.pen);
  markB_.SetLabel(SensorAngle(1), L"B" + FormatIntText(channelB + 1), b.colour, &b.pen);
  sensorAxes_.SetAngles(SensorAngle(0), SensorAngle(1));
}

void CGraphStaticFOrbit::BuildView() {
  CGraphStatic::BuildView();
  // Set after the base has built its part: this graph shows no trend pane.
  trendShown_ = false;
  const MeasEvalSettings* eval = GetEvalSettings();
  // Mode 3 is the mode the factor converts from, so without evaluation settings source and target
  // are the same.
  const int mode = static_cast<int>(eval != nullptr ? eval->AmplitudeMode(static_cast<std::uint32_t>(GetSpecSettings().detect)) : 3);
  const double factor = AmplitudeModeFactor(3, mode);
  const double r = RangeValue();
  for (int c = 0; c < 2; ++c) {
    Axe* axis = AmplitudeOrdinate(c);
    axis->SetRangeMode(RangeMode());
    axis->SetScale(factor);
    // Amplitudes are never negative and start at 0, while the orbit swings both ways and gets -r
    // to r below. A range value of 50 gives 0 to 50 for the bars and -50 to 50 for the orbit.
    axis->SetFixedRange(0.0, r);
    phase_[c].SetPhaseOrdinate();
  }
  amplitudeTitle_ = ordinateUnitText_ + L" " + FormatDetectionV(mode);
  for (Axe* axis : {orbit_.GetAbscissa(), orbit_.GetOrdinate()}) {
    axis->SetRangeMode(RangeMode());
    axis->SetFixedRange(-r, r);
  }
  orbitStale_ = false;
  feedback_[0].SetAxes(orbit_.GetAbscissa());
  feedback_[1].SetAxes(orbit_.GetOrdinate());
  feedback_[2].SetAxes(AmplitudeOrdinate(0));
  feedback_[3].SetAxes(AmplitudeOrdinate(1));
  feedback_[4].SetAxes(phase_[0].GetOrdinate());
  feedback_[5].SetAxes(phase_[1].GetOrdinate());
}

void CGraphStaticFOrbit::Recompute() {
  if (buffer_ == nullptr || !buffer_->HasData()) {
    speedText_.Empty();
    progressText_.Empty();
    bufferMessage_.Empty();
    // Only these four axes take their range from data; the phase ordinates are fixed.
    for (Axe* axis : {orbit_.GetAbscissa(), orbit_.GetOrdinate(), AmplitudeOrdinate(0), AmplitudeOrdinate(1)})
      axis->ResetDataRange();
    return;
  }
  UpdateSpeedText();
  UpdateProgressText();
  UpdateBufferMessage();
  orbitStale_ = true;
  const MeasHeader& header = buffer_->GetHeader();
  double x0 = m7100::UndefinedValue();
  double y0 = m7100::UndefinedValue();
  // The DC parts of both sensors are turned into an x/y position with the angles last given to
  // sensorAxes_, so BuildHeaderTexts has to run before. The result shifts the axis figures only;
  // the orbit points themselves are computed without DC.
  sensorAxes_.Locate(DcValue(header.aux1), DcValue(header.aux2), x0, y0);
  orbit_.GetAbscissa()->SetOffset(x0);
  orbit_.GetOrdinate()->SetOffset(y0);
}

void CGraphStaticFOrbit::RebuildOrbit() {
  // Cleared before the buffer test, so a buffer of another kind leaves no points of an earlier one
  // behind.
  x_.clear();
  y_.clear();
  marks_.clear();
  m7100::DataBufferFOrbit* f = FOrbit();
  if (f == nullptr) return;
  markA_.SetAngle(SensorAngle(0));
  markB_.SetAngle(SensorAngle(1));
  sensorAxes_.SetAngles(SensorAngle(0), SensorAngle(1));
  const double frequency = RotationFrequency();
  // Without a rotation frequency there is no revolution to step through: every point is
  // no value and the orbit window has no step.
  const bool turning = std::isfinite(frequency) && frequency > 0.0;
  // A step is 1/512 of a revolution: at 50 Hz, 20 ms / 512 = 39.0625 microseconds.
  const double dt = turning ? (1.0 / frequency) * 0.001953125 : 0.0;
  const TrendView& orders = IndexWindow();
  // The order range is cut to the bounds of the arrays below, which the summing loop indexes
  // without a further test.
  const int first = std::max(orders.GetFirstAvailable(), 0);
  const int last = std::min(orders.GetLastAvailable(), m7100::DataBufferFOrbit::kOrders - 1);
  double aA[m7100::DataBufferFOrbit::kOrders] = {};
  double aB[m7100::DataBufferFOrbit::kOrders] = {};
  double pA[m7100::DataBufferFOrbit::kOrders] = {};
  double pB[m7100::DataBufferFOrbit::kOrders] = {};
  const MeasEvalSettings* eval = GetEvalSettings();
  for (int k = 0; k < m7100::DataBufferFOrbit::kOrders; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const double values[4] = {f->GetAmplitudesA()[i], f->GetAmplitudesB()[i], f->GetPhasesA()[i], f->GetPhasesB()[i]};
    const bool used = eval == nullptr || eval->GetOrderUse(k) != 0;
    // An order counts only if it is enabled and all four values are defined; otherwise it is
    // dropped for both sensors, as one sensor alone would distort the path. The arrays start at
    // zero, so a dropped order adds nothing to the sums.
    if (!used || !std::all_of(std::begin(values), std::end(values), IsTrendNumber)) continue;
    aA[k] = values[0] * kRmsToPeak;
    aB[k] = values[1] * kRmsToPeak;
    pA[k] = values[2] * kDegreesToRadians;
    pB[k] = values[3] * kDegreesToRadians;
  }
  // The direction in which angles are counted decides the sign of the phase. For order 1 at 90
  // degrees and a quarter revolution, +1 gives cos(180) = -1 and -1 gives cos(0) = 1.
  const double sign = buffer_->GetHeader().GetAnglesCounting() ? -1.0 : 1.0;
  x_.reserve(kOrbitPoints);
  y_.reserve(kOrbitPoints);
  marks_.reserve(kOrbitPoints);
  double xMin = DBL_MAX, xMax = -DBL_MAX, yMin = DBL_MAX, yMax = -DBL_MAX;
  for (int n = 0; n < kOrbitPoints; ++n) {
    double x = m7100::UndefinedValue();
    double y = m7100::UndefinedValue();
    if (turning) {
      const double t = n * dt;
      double sA = 0.0;
      double sB = 0.0;
      for (int k = first; k <= last; ++k) {
        // The half order turns half a cycle per revolution, so an orbit containing it closes only
        // after two revolutions. For order 1 with 10 RMS and phase 0, the sum is 14.14 at n = 0
        // and 0 at n = 128, a quarter revolution later.
        const double omega = kTwoPi * frequency * (k == 0 ? 0.5 : k);
        sA += aA[k] * std::cos(omega * t + sign * pA[k]);
        sB += aB[k] * std::cos(omega * t + sign * pB[k]);
      }
      if (!sensorAxes_.Locate(sA, sB, x, y) || !IsTrendNumber(x) || !IsTrendNumber(y)) {
        // Both coordinates are voided together, so a point is either complete or a gap in both
        // series.
        x = y = m7100::UndefinedValue();
      }
    }
    // Pushed for undefined points as well: x_, y_ and marks_ must stay equally long, because the
    // orbit cursor indexes them by point number.
    x_.push_back(x);
    y_.push_back(y);
    // Marks the first point of each revolution, starting with point 0; these become the key marks
    // on the curve.
    marks_.push_back(n % kPointsPerRevolution == 0 ? 1 : 0);
    // The extremes over the defined points only: a point without a value has no place.
    if (IsTrendNumber(x) && IsTrendNumber(y)) {
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
      yMin = std::min(yMin, y);
      yMax = std::max(yMax, y);
    }
  }
  // False when no point was defined, as the extremes then still hold their start values; the axes
  // keep their former data range.
  if (xMin <= xMax) {
    double low = std::min(xMin, yMin);
    double high = std::max(xMax, yMax);
    WidenToNiceRange(low, high);
    // Both axes get the same range, symmetric about zero, which keeps the shape undistorted and
    // the origin in the centre. Extremes of -3 and 4, before widening, would give -4 to 4.
    const double h = std::max(std::fabs(low), std::fabs(high));
    rangeLow_ = low;
    rangeHigh_ = h;
    orbit_.GetAbscissa()->SetDataRange(-h, h, DBL_MAX, DBL_MAX);
    orbit_.GetOrdinate()->SetDataRange(-h, h, DBL_MAX, DBL_MAX);
  }
  // The cursor window gets one position per point, also when there is no rotation and the step is
  // 0. It cannot be null here, since the buffer's kind was tested at the start.
  OrbitWindow()->Update(static_cast<int>(x_.size()), dt, 0.0);
}

// ---- Drawing

void CGraphStaticFOrbit::DrawData() {
  CGraphStatic::DrawData();
  plotDrawn_ = true;
  TrendView& orders = IndexWindow();
  // The order range may have changed with the measurement definition, so the cursor is brought
  // back into it before it is used as an index and in the value prefix.
  orders.SetCursor(std::clamp(orders.GetCursor(), orders.GetFirstAvailable(), orders.GetLastAvailable()));
  valuePrefix_.Format(L"ord=%s;", FormatHalfOrInt(orders.GetCursor()));
  if (!DrawStateIfNoData()) return;
  const int kind = GetOrbitKind();
  if (kind == 0) {
    // Synthesis sums up to all orders for each point, so it is not repeated for a mere redraw such
    // as a cursor step. The test for emptiness covers the first drawing.
    if (orbitStale_ || x_.empty()) {
      RebuildOrbit();
      orbitStale_ = false;
    }
    DrawOrbitView();
  } else if (kind == 1) {
    DrawOrderView();
  }
}

void CGraphStaticFOrbit::DrawOrbitView() {
  TrendView* window = OrbitWindow();
  if (window == nullptr) return;
  auto view = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), window);
  view->AddWindow(&orbit_);
  SetView(std::move(view));
  const int c = window->GetCursor();
  // The cursor may lie beyond the points, for instance when there are none; the position then
  // falls back to the origin. Both members are kept for the zoom actions.
  const bool inside = c >= 0 && c < static_cast<int>(x_.size());
  cursorX_ = inside ? x_[static_cast<std::size_t>(c)] : 0.0;
  cursorY_ = inside ? y_[static_cast<std::size_t>(c)] : 0.0;
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  const RECT& plot = orbit_.GetPlotRect();
  const bool minor = GetInstrumentGlobals().graphGrid;
  orbit_.DrawXAxis(dc, plot);
  orbit_.DrawYAxis(dc, plot);
  orbit_.DrawXGridLines(dc, plot, minor);
  orbit_.DrawYGridLines(dc, plot, minor);
  orbit_.ClipTo(dc);
  const int last = static_cast<int>(x_.size()) - 1;
  orbit_.DrawPolyline(dc, &theme.colourSets[0].pen, x_, y_, 0, last);
  orbit_.DrawKeyMarks(dc, &theme.graphPens[kKeyMarkPen], x_, y_, marks_, 0, last);
  // A gap under the cursor has no position, so no vector is drawn.
  if (IsTrendNumber(cursorX_) && IsTrendNumber(cursorY_)) orbit_.DrawVector(dc, &theme.graphPens[kCursorPen], cursorX_, cursorY_);
  markA_.DrawLabel(dc);
  markB_.DrawLabel(dc);
  markA_.DrawArrow(dc, markB_);
  POINT start;
  if (!x_.empty() && orbit_.MapPoint(x_[0], y_[0], start)) {
    orbit_.DrawDot(dc, x_[0], y_[0], 3, &theme.graphPens[kStartPen], &theme.graphBrushes[kStartBrush]);
    orbit_.DrawStartArrow(dc, x_, y_, static_cast<int>(x_.size()), rangeLow_, rangeHigh_, 3 * GraphMetrics[2],
                          &theme.graphPens[kStartPen]);
  }
  orbit_.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  DrawTextBottomRight(dc, ordinateUnitText_, plot);
  DrawTextTopLeft(dc, ordinateUnitText_, plot);
  // Mode and font are put back because the memory DC is shared with the drawing that follows.
  dc->SetBkMode(mode);
  dc->SelectObject(old);
  cursorText_.Format(L"X=%s;Y=%s", FormatGraphValue(Axe::DisplayedValue(orbit_.GetAbscissa(), cursorX_)),
                     FormatGraphValue(Axe::DisplayedValue(orbit_.GetOrdinate(), cursorY_)));
  DrawCursorText(orbit_);
  DrawMessageSecondLine(orbit_);
}

void CGraphStaticFOrbit::DrawBarPane(SignalWindowProporcional& pane, const double* values, double lo, double hi,
                                     double cursorX, ThemeColourSet& style, bool phase, const wchar_t* lead) {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  const TrendView& orders = IndexWindow();
  const int first = orders.GetFirstAvailable();
  const int last = orders.GetLastAvailable();
  // The values pointer must reach kOrders elements, indexed by order, since the span below is made
  // without a check. The abscissa is set before its axis is drawn, or the old range would be
  // shown.
  pane.GetAbscissa()->SetFixedRange(lo, hi);
  pane.DrawXAxis(dc, pane.GetPlotRect());
  if (phase) pane.SetPhaseOrdinate();
  pane.DrawYAxis(dc, pane.GetPlotRect());
  pane.DrawYGridLines(dc, pane.GetPlotRect(), GetInstrumentGlobals().graphGrid);
  pane.ClipTo(dc);
  const std::span<const double> series(values, m7100::DataBufferFOrbit::kOrders);
  pane.DrawBars(dc, style, series, first, last, {}, {});
  // The value is read by the order index but drawn at cursorX: for the half order that is
  // values[0] at abscissa 0.5.
  const double atCursor = ValueAtIndex(orders.GetCursor(), values, m7100::DataBufferFOrbit::kOrders);
  if (cursorTextOn && IsTrendNumber(atCursor))
    pane.DrawCursorCross(dc, &theme.graphPens[kCursorPen], cursorX, atCursor, false,
                         GetInstrumentGlobals().showCursorValues);
  // The clip is lifted before leaving, or the next pane drawn into the same DC would be cut to
  // this one.
  pane.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  DrawTextTopLeft(dc, phase ? GetAnglesCountingText() : amplitudeTitle_, pane.GetPlotRect());
  DrawTextBottomRight(dc, L"ord", pane.GetPlotRect());
  dc->SetBkMode(mode);
  dc->SelectObject(old);
  if (phase) {
    FormatCursorPhaseText(pane, atCursor, L"P", lead);
  } else {
    FormatCursorText(pane, atCursor, L"A", lead);
  }
}

void CGraphStaticFOrbit::DrawOrderView() {
  m7100::DataBufferFOrbit* f = FOrbit();
  if (f == nullptr) return;
  TrendView& orders = IndexWindow();
  auto view = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &orders);
  for (SignalWindow* pane : {static_cast<SignalWindow*>(&amplitude_[0]), static_cast<SignalWindow*>(&amplitude_[1]),
                             static_cast<SignalWindow*>(&phase_[0]), static_cast<SignalWindow*>(&phase_[1])})
    view->AddWindow(pane);
  SetView(std::move(view));
  const int cursor = orders.GetCursor();
  const double cursorX = cursor == 0 ? 0.5 : cursor;
  const int first = orders.GetFirstAvailable();
  // Half an order of room is left on each side: orders 1 to 10 give 0.5 to 10.5. With the half
  // order the axis starts at 0, so its bar at 0.5 has the same room.
  const double lo = first == 0 ? 0.0 : first - 0.5;
  const double hi = orders.GetLastAvailable() + 0.5;
  const double scale = f->GetScale();
  for (int c = 0; c < 2; ++c) {
    // Both sensors share one range so that their bars can be compared by height. Without a defined
    // scale the former range stays.
    if (IsTrendNumber(scale)) AmplitudeOrdinate(c)->SetDataRange(0.0, scale, DBL_MAX, DBL_MAX);
  }
  ThemeColourSet& a = FirstStyle();
  ThemeColourSet& b = SecondStyle();
  DrawBarPane(amplitude_[0], f->GetAmplitudesA().data(), lo, hi, cursorX, a, false, L"A: ");
  DrawBarPane(amplitude_[1], f->GetAmplitudesB().data(), lo, hi, cursorX, b, false, L"B: ");
  DrawBarPane(phase_[0], f->GetPhasesA().data(), lo, hi, cursorX, a, true, L"A: ");
  DrawBarPane(phase_[1], f->GetPhasesB().data(), lo, hi, cursorX, b, true, L"B: ");
  DrawMessageSecondLine(amplitude_[0]);
}
