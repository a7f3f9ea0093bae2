/*
 * Shows the signals of two sensors either as one orbit of X against Y or as two stacked waveforms.
 * The orbit view setting decides: 0 is the orbit in polar_, 1 shows the channels A and B in top_
 * and bottom_, 2 shows X and Y there. Building prepares labels, axes and the view's windows,
 * recomputing takes ranges, sensor angles and DC offsets from the buffer, and drawing reads them.
 * All views share one index window for shown range and cursor, and the sample arrays are numbered
 * 0 to 3 for A, B, X and Y throughout.
 */
#include "graphs/live/CGraphOrbit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/averaging/WidebandStats.h"
#include "analysis/transforms/Transform.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "controls/Theme.h"
#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeValuesCreatorDegrees.h"
#include "graphs/base/View.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// Indexes into the theme's pen and brush tables, so they depend on the order of those tables.
constexpr int kKeyMarkPen = 8;
constexpr int kStartPen = 13;
constexpr int kStartBrush = 4;

bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// A DC value of the record header; no value when it is none.
double DcValue(float v) {
  const double d = v;
  // NaN, infinity and magnitudes from 1e30 up all become the one undefined marker, so later steps
  // test for a single kind of missing value. A value of 0.35 passes, 3.4e38 does not.
  return std::isfinite(d) && std::fabs(d) < 1e30 ? d : m7100::UndefinedValue();
}

CString ValueText(const Axe* axis, double x) {
  const double y = Axe::DisplayedValue(axis, x);
  return IsNumber(y) ? FormatGraphValue(y) : CString(L"-");
}

// True when at least one end is narrowed, which is what makes zooming out possible: a full range
// of -10 to 10 shown as -10 to 5 counts.
bool ShownInsideFull(const Axe* axis) {
  return axis->GetShownMin() > axis->GetFullMin() || axis->GetShownMax() < axis->GetFullMax();
}

}  // namespace

CGraphOrbit::CGraphOrbit() {
  heightClass_ = 2;
  abscissaUnitText_ = L"s";
  for (Axe* axis : {top_.GetOrdinate(), bottom_.GetOrdinate(), polar_.GetAbscissa(), polar_.GetOrdinate()}) {
    // These axes take their limits as given; Recompute widens the data range itself, once for all
    // four, so that the panes stay alike.
    axis->SetRoundRange(false);
  }
  top_.GetAbscissa()->SetTopExtension(1.0);
  bottom_.GetAbscissa()->SetTopExtension(1.0);
  // -DBL_MAX marks a total as not yet computed; DrawWaveform tests for it.
  std::fill(std::begin(totals_), std::end(totals_), -DBL_MAX);
}

CGraphOrbit::~CGraphOrbit() = default;

m7100::DataBufferOrbit* CGraphOrbit::Orbit() const { return dynamic_cast<m7100::DataBufferOrbit*>(buffer_); }

// Missing settings and values above 2 fall back to the orbit, so callers can rely on 0, 1 or 2.
int CGraphOrbit::GetOrbitView() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  const std::uint32_t v = eval != nullptr ? eval->GetOrbitView() : 0;
  return v <= 2 ? static_cast<int>(v) : 0;
}

int CGraphOrbit::SampleCount() const {
  m7100::DataBufferOrbit* orbit = Orbit();
  if (orbit == nullptr || !orbit->HasData()) return 0;
  // The header's count is capped by the capacity, so the spans built from it stay inside the
  // arrays.
  return static_cast<int>(std::min<std::uint32_t>(orbit->GetHeader().valueCount, orbit->GetCapacity()));
}

// All four series have the same length, so an index valid in one is valid in the others. The span
// points into the buffer without a copy; n must be 0 to 3 and is not checked.
std::span<const double> CGraphOrbit::Series(int n) const {
  m7100::DataBufferOrbit* orbit = Orbit();
  const int count = SampleCount();
  if (orbit == nullptr || count <= 0) return {};
  const double* arrays[4] = {orbit->GetChannelA(), orbit->GetChannelB(), orbit->GetX(), orbit->GetY()};
  return {arrays[n], static_cast<std::size_t>(count)};
}

float CGraphOrbit::SensorAngle(int channel) const {
  // A channel without a descriptor counts as standing at angle 0.
  if (buffer_ == nullptr || static_cast<int>(buffer_->GetAcChannelDescriptors().size()) <= channel) return 0.0f;
  return buffer_->GetAcChannelDescriptor(channel).position;
}

// ---- Predicates

bool CGraphOrbit::CanZoomInX() {
  // The waveforms have time as abscissa and use the base class; in the orbit the abscissa is X and
  // has its own zoom state.
  if (GetOrbitView() != 0) return CGraphDynamic::CanZoomInX();
  return IsDataValid() && polar_.GetAbscissa()->IsZoomable();
}

bool CGraphOrbit::CanZoomOutX() {
  if (GetOrbitView() != 0) return CGraphDynamic::CanZoomOutX();
  return IsDataValid() && polar_.GetAbscissa()->IsZoomable() && ShownInsideFull(polar_.GetAbscissa());
}

// In the waveform views the top pane answers for both, which holds because zooming and panning in
// Y are applied to both panes together.
Axe* CGraphOrbit::OrbitOrTopOrdinate() { return GetOrbitView() == 0 ? polar_.GetOrdinate() : top_.GetOrdinate(); }

bool CGraphOrbit::CanZoomInY() { return IsDataValid() && OrbitOrTopOrdinate()->IsZoomable(); }

bool CGraphOrbit::CanZoomOutY() {
  Axe* axis = OrbitOrTopOrdinate();
  return IsDataValid() && axis->IsZoomable() && ShownInsideFull(axis);
}

bool CGraphOrbit::CanPanXBack() {
  if (GetOrbitView() != 0) return CGraphDynamic::CanPanXBack();
  // Panning back needs hidden range below the shown part, panning forward needs it above.
  return IsDataValid() && polar_.GetAbscissa()->GetShownMin() > polar_.GetAbscissa()->GetFullMin();
}

bool CGraphOrbit::CanPanXForward() {
  if (GetOrbitView() != 0) return CGraphDynamic::CanPanXForward();
  return IsDataValid() && polar_.GetAbscissa()->GetFullMax() > polar_.GetAbscissa()->GetShownMax();
}

bool CGraphOrbit::CanPanYUp() {
  Axe* axis = OrbitOrTopOrdinate();
  return IsDataValid() && axis->GetFullMax() > axis->GetShownMax();
}

bool CGraphOrbit::CanPanYDown() {
  Axe* axis = OrbitOrTopOrdinate();
  return IsDataValid() && axis->GetShownMin() > axis->GetFullMin();
}

// The primary cursor picks the curve: in view 1 it is A or B, in the other views X or Y. Without
// samples the span is empty and the result is null. The pointer leads into the buffer's own array,
// so it lasts no longer than that array.
double* CGraphOrbit::GetCursorValues() {
  const MeasEvalSettings* eval = GetEvalSettings();
  const bool second = eval != nullptr && eval->GetPrimaryCursor() == 1;
  const int series = GetOrbitView() == 1 ? (second ? 1 : 0) : (second ? 3 : 2);
  return const_cast<double*>(Series(series).data());
}

// ---- Actions

namespace {

double ValueAtCursor(std::span<const double> values, int cursor) {
  // A cursor outside the samples yields the undefined value, which makes the zoom work about the
  // axis centre and the readout show a dash.
  return cursor >= 0 && static_cast<std::size_t>(cursor) < values.size() ? values[static_cast<std::size_t>(cursor)]
                                                                         : m7100::UndefinedValue();
}

// The axis takes the value in source units through its own chain (the DC offset of the
// orbit); without a value it zooms about its centre.
void ZoomAtValue(Axe* axis, double value, bool in) {
  // NaN and infinity are turned into the marker too, so the axis meets one form of missing value.
  if (!IsNumber(value)) value = m7100::UndefinedValue();
  if (in) {
    axis->ZoomInAt(value);
  } else {
    axis->ZoomOutAt(value);
  }
}

}  // namespace

void CGraphOrbit::ZoomOutX() {
  if (GetOrbitView() != 0) return CGraph::ZoomOutX();
  // X at the cursor is the fixed point, so the sample under the cursor is what the zoom works
  // around.
  ZoomAtValue(polar_.GetAbscissa(), ValueAtCursor(Series(2), IndexWindow().GetCursor()), false);
}

void CGraphOrbit::ZoomInX() {
  if (GetOrbitView() != 0) return CGraph::ZoomInX();
  ZoomAtValue(polar_.GetAbscissa(), ValueAtCursor(Series(2), IndexWindow().GetCursor()), true);
}

void CGraphOrbit::ZoomInY() {
  const int c = IndexWindow().GetCursor();
  const int view = GetOrbitView();
  if (view == 0) return ZoomAtValue(polar_.GetOrdinate(), ValueAtCursor(Series(3), c), true);
  // Each pane zooms about its own curve's value at the common cursor: A and B in view 1, X and Y
  // in view 2.
  ZoomAtValue(top_.GetOrdinate(), ValueAtCursor(Series(view == 1 ? 0 : 2), c), true);
  ZoomAtValue(bottom_.GetOrdinate(), ValueAtCursor(Series(view == 1 ? 1 : 3), c), true);
}

void CGraphOrbit::ZoomOutY() {
  const int c = IndexWindow().GetCursor();
  const int view = GetOrbitView();
  if (view == 0) return ZoomAtValue(polar_.GetOrdinate(), ValueAtCursor(Series(3), c), false);
  ZoomAtValue(top_.GetOrdinate(), ValueAtCursor(Series(view == 1 ? 0 : 2), c), false);
  ZoomAtValue(bottom_.GetOrdinate(), ValueAtCursor(Series(view == 1 ? 1 : 3), c), false);
}

void CGraphOrbit::PanXBack(int steps) {
  if (GetOrbitView() != 0) return CGraph::PanXBack(steps);
  // The step count is used by the waveform views; here the axis pans by its own amount.
  polar_.GetAbscissa()->PanBack();
}

void CGraphOrbit::PanXForward(int steps) {
  if (GetOrbitView() != 0) return CGraph::PanXForward(steps);
  polar_.GetAbscissa()->PanForward();
}

void CGraphOrbit::PanYUp(int) {
  // Up means towards larger values, so it is the axis's forward direction, matching the test in
  // CanPanYUp.
  if (GetOrbitView() == 0) return polar_.GetOrdinate()->PanForward();
  top_.GetOrdinate()->PanForward();
  bottom_.GetOrdinate()->PanForward();
}

void CGraphOrbit::PanYDown(int) {
  if (GetOrbitView() == 0) return polar_.GetOrdinate()->PanBack();
  top_.GetOrdinate()->PanBack();
  bottom_.GetOrdinate()->PanBack();
}

// Copies the index window to both time axes, so the panes show the same section. The whole-range
// flag needs a trigger and an unzoomed window: with 0 to 1023 available, showing 0 to 1023 sets
// it, showing 100 to 900 clears it.
void CGraphOrbit::UpdateXAxisRange() {
  const TrendView& view = IndexWindow();
  const bool triggered = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsTriggerControlled();
  const bool whole = view.GetFirstShown() <= view.GetFirstAvailable() && view.GetLastShown() >= view.GetLastAvailable();
  for (SignalWindowProporcional* pane : {&top_, &bottom_}) {
    pane->GetAbscissa()->SetWholeRangeFlag(triggered && whole);
    pane->GetAbscissa()->SetFixedRange(view.GetFirstShown(), view.GetLastShown());
  }
}

// ---- Building

void CGraphOrbit::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  // Equal scale on both axes keeps the orbit's shape true. All three panes are placed whatever the
  // view, so each has a valid rectangle when the view changes.
  polar_.SetPlotRectEqualScale(RECT{left, top, right, bottom}, 1, true);
  const int h = bottom - top;
  top_.SetPlotRect(RECT{left, top, right, top + h / 2}, 1, true);
  // Starts where the top pane ends and takes the odd pixel: a height of 301 gives 150 above and
  // 151 below.
  bottom_.SetPlotRect(RECT{left, top + h / 2, right, bottom}, 1, true);
  const RECT& plot = polar_.GetPlotRect();
  // Half the shorter side, so a plot of 400 by 300 gives 150; the lower limit of 1 keeps the
  // radius positive in a collapsed plot.
  const int radius = std::max(std::min(plot.right - plot.left, plot.bottom - plot.top) / 2, 1);
  const int cx = (plot.left + plot.right) / 2;
  const int cy = (plot.top + plot.bottom) / 2;
  markA_.Place(radius, cx, cy);
  markB_.Place(radius, cx, cy);
}

void CGraphOrbit::BuildHeaderTexts() {
  const bool triggered = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsTriggerControlled();
  top_.GetAbscissa()->SetWholeRangeFlag(triggered);
  bottom_.GetAbscissa()->SetWholeRangeFlag(triggered);
  CGraphDynamicTimeOrbit::BuildHeaderTexts();
  SetTimeAxisScale(top_);
  SetTimeAxisScale(bottom_);
  if (buffer_ == nullptr) return;
  Theme& theme = GetTheme();
  // Falls back in steps: without curve styles the theme's first set serves, and with one style
  // both sensors share it.
  ThemeColourSet* first = curveStyles_.empty() ? &theme.colourSets[0] : curveStyles_[0];
  ThemeColourSet* second = curveStyles_.size() > 1 ? curveStyles_[1] : first;
  const int channelA = curveChannels_.empty() ? 0 : curveChannels_[0];
  // Channel numbers count from 0 and are shown from 1, so without assigned channels the labels
  // read A1 and B2.
  const int channelB = curveChannels_.size() > 1 ? curveChannels_[1] : channelA + 1;
  markA_.SetLabel(SensorAngle(0), L"A" + FormatIntText(channelA + 1), first->colour, &first->pen);
  markB_.SetLabel(SensorAngle(1), L"B" + FormatIntText(channelB + 1), second->colour, &second->pen);
  sensorAxes_.SetAngles(SensorAngle(0), SensorAngle(1));
}

void CGraphOrbit::BuildView() {
  CGraphDynamicTimeOrbit::BuildView();
  if (buffer_ == nullptr) return;
  const MeasEvalSettings* eval = GetEvalSettings();
  // Without settings the axes get scale mode 1 and a fixed range of -1 to 1.
  const int scale = eval != nullptr ? static_cast<int>(eval->GetScaleMode()) : 1;
  const double user = eval != nullptr ? eval->GetUserScale() : 1.0;
  for (Axe* axis : {top_.GetOrdinate(), bottom_.GetOrdinate(), polar_.GetAbscissa(), polar_.GetOrdinate()}) {
    axis->SetRangeMode(scale);
    axis->SetFixedRange(-user, user);
  }
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  auto view = std::make_unique<ViewDynamics>(&def, &IndexWindow());
  // The view gets the panes it shows and nothing else; the panes themselves stay members of the
  // graph.
  if (GetOrbitView() == 0) {
    view->AddWindow(&polar_);
  } else {
    view->AddWindow(&top_);
    view->AddWindow(&bottom_);
  }
  SetView(std::move(view));
  const bool degrees = eval != nullptr && eval->GetTimeAxisUnit() == 1;
  m7100::DataBufferOrbit* orbit = Orbit();
  // These pointers don't own anything; the creators belong to the axis labels. They are cleared
  // before the labels get new creators, since Recompute would otherwise call into replaced ones.
  degreesTop_ = degreesBottom_ = nullptr;
  for (SignalWindowProporcional* pane : {&top_, &bottom_}) {
    std::unique_ptr<AxeValuesCreatorDegrees> creator;
    if (degrees && orbit != nullptr) {
      creator = std::make_unique<AxeValuesCreatorDegrees>(orbit->GetStatusBytes(), &IndexWindow(), buffer_);
      (pane == &top_ ? degreesTop_ : degreesBottom_) = creator.get();
    }
    // A null creator is passed on as well, which takes the degree labels away when the unit is not
    // degrees.
    pane->GetAbscissa()->GetLabels().SetValuesCreator(std::move(creator));
  }
  xFeedback_.SetRange(&IndexWindow(), def.IsTriggerControlled());
  xFeedback_.SetAxes(top_.GetAbscissa(), bottom_.GetAbscissa());
  // Each pair joins axes for the same quantity: in view 2 the top pane shows X, the orbit's
  // abscissa, and the bottom pane Y, its ordinate.
  yFeedbackTop_.SetAxes(top_.GetOrdinate(), polar_.GetAbscissa());
  yFeedbackBottom_.SetAxes(bottom_.GetOrdinate(), polar_.GetOrdinate());
}

// Needs a buffer and current sensor angles, so Recompute calls it last. In view 1 the sensors' DC
// values serve directly as offsets; for X and Y they are first converted through the sensor
// directions. View 1 returns before that, so offsetX_ and offsetY_ are updated in views 0 and 2
// alone.
void CGraphOrbit::ComputeOffsets() {
  const MeasHeader& header = buffer_->GetHeader();
  dcA_ = DcValue(header.aux1);
  dcB_ = DcValue(header.aux2);
  const int view = GetOrbitView();
  if (view == 1) {
    top_.GetOrdinate()->SetOffset(dcA_);
    bottom_.GetOrdinate()->SetOffset(dcB_);
    return;
  }
  // Sensors too close together, or a DC value missing: no offsets, and so no curve.
  if (!sensorAxes_.Locate(dcA_, dcB_, offsetX_, offsetY_)) {
    offsetX_ = offsetY_ = m7100::UndefinedValue();
  }
  if (view == 2) {
    top_.GetOrdinate()->SetOffset(offsetX_);
    bottom_.GetOrdinate()->SetOffset(offsetY_);
  } else {
    polar_.GetAbscissa()->SetOffset(offsetX_);
    polar_.GetOrdinate()->SetOffset(offsetY_);
  }
}

void CGraphOrbit::Recompute() {
  // New data makes the old totals wrong; the next DrawWaveform computes them again.
  std::fill(std::begin(totals_), std::end(totals_), -DBL_MAX);
  Axe* axes[4] = {top_.GetOrdinate(), bottom_.GetOrdinate(), polar_.GetAbscissa(), polar_.GetOrdinate()};
  if (!IsDataValid()) {
    InvalidateIndexWindow();
    progressText_.Empty();
    speedText_.Empty();
    bufferMessage_.Empty();
    for (Axe* axis : axes) axis->ResetDataRange();
    return;
  }
  // The degree labels come from the buffer's status bytes, so they must be worked out anew for
  // each set of data.
  for (AxeValuesCreatorDegrees* creator : {degreesTop_, degreesBottom_}) {
    if (creator != nullptr) creator->Invalidate();
  }
  SyncIndexWindow();
  UpdateProgressText();
  UpdateSpeedText();
  UpdateBufferMessage();
  // Without records or samples the texts are already updated, but axis ranges and offsets stay as
  // they were.
  if (buffer_->GetView().GetRecordCount() < 1 || SampleCount() < 1) return;
  double lo = buffer_->GetMinimum();
  double hi = buffer_->GetMaximum();
  if (IsNumber(lo) && IsNumber(hi) && lo <= hi) {
    WidenToNiceRange(lo, hi);
    // Both panes get the same range, so the heights of the two curves can be compared directly.
    top_.GetOrdinate()->SetDataRange(lo, hi, DBL_MAX, DBL_MAX);
    bottom_.GetOrdinate()->SetDataRange(lo, hi, DBL_MAX, DBL_MAX);
    // The orbit's axes are symmetric about 0 and equal to each other. After widening, -3 to 5
    // gives -5 to 5, and -8 to 5 gives -8 to 8.
    const double m = std::max(hi, -lo);
    polar_.GetAbscissa()->SetDataRange(-m, m, DBL_MAX, DBL_MAX);
    polar_.GetOrdinate()->SetDataRange(-m, m, DBL_MAX, DBL_MAX);
  }
  CursorRecord record;
  const TrendView& view = IndexWindow();
  ApplyPretriggerOffset(top_, record, view.GetFirstAvailable(), view.GetLastAvailable());
  ApplyPretriggerOffset(bottom_, record, view.GetFirstAvailable(), view.GetLastAvailable());
  markA_.SetAngle(SensorAngle(0));
  markB_.SetAngle(SensorAngle(1));
  // Must come before ComputeOffsets, which converts the DC values with these angles.
  sensorAxes_.SetAngles(SensorAngle(0), SensorAngle(1));
  ComputeOffsets();
}

// ---- Drawing

void CGraphOrbit::DrawData() {
  // The drawing methods use the buffer and the first curve style without further tests.
  if (buffer_ == nullptr || curveStyles_.empty()) return;
  if (GetOrbitView() == 0) {
    DrawOrbit(&m_memDC);
  } else {
    DrawWaveforms(&m_memDC);
  }
}

void CGraphOrbit::DrawWaveforms(CDC* dc) {
  UpdateXAxisRange();
  Theme& theme = GetTheme();
  if (GetOrbitView() == 2) {
    // X and Y are drawn in one theme colour rather than in the colours of the two channels'
    // curves.
    CPen* pen = &theme.colourSets[0].pen;
    DrawWaveform(dc, top_, 2, pen, offsetX_, kRmsX, kPeakX, L"X");
    DrawWaveform(dc, bottom_, 3, pen, offsetY_, kRmsY, kPeakY, L"Y");
  } else {
    // With a single curve style the second channel is drawn in the first one's pen.
    CPen* second = curveStyles_.size() > 1 ? &curveStyles_[1]->pen : &curveStyles_[0]->pen;
    DrawWaveform(dc, top_, 0, &curveStyles_[0]->pen, dcA_, kRmsA, kPeakA, L"A");
    DrawWaveform(dc, bottom_, 1, second, dcB_, kRmsB, kPeakB, L"B");
  }
}

void CGraphOrbit::DrawWaveform(CDC* dc, SignalWindowProporcional& pane, int series, CPen* pen, double offset,
                               Total rms, Total peak, const wchar_t* name) {
  const std::span<const double> values = Series(series);
  const TrendView& view = IndexWindow();
  // Computed once per set of data, so moving the cursor costs no new pass over the samples.
  // Testing the RMS alone is enough, as both totals are set together.
  if (totals_[rms] == -DBL_MAX && !values.empty()) {
    // The available range is used, not the shown one, so zooming leaves the totals unchanged.
    const int first = view.GetFirstAvailable();
    const int last = view.GetLastAvailable();
    const int n = static_cast<int>(values.size());
    // The offset goes into the calculation and is then taken off again, which leaves the total in
    // the same source units as the samples. It can then go through the pane's axis, which has that
    // offset itself: a result of 2.5 with offset 2 is stored as 0.5.
    totals_[rms] = RmsInRange(values.data(), first, last, n, offset) - offset;
    totals_[peak] = MaxAbsInRange(values.data(), first, last, n, offset) - offset;
    ++totalComputations_;
  }
  Theme& theme = GetTheme();
  const MeasEvalSettings* eval = GetEvalSettings();
  const bool degrees = eval != nullptr && eval->GetTimeAxisUnit() == 1;
  if (degrees) {
    pane.DrawXAxisWithValueCreator(dc, pane.GetPlotRect(), buffer_->GetHeader().time);
  } else {
    pane.DrawXAxis(dc, pane.GetPlotRect());
  }
  pane.DrawYAxis(dc, pane.GetPlotRect());
  // The grid option stands for the dotted minor lines; without it the panes have no grid at all.
  if (GetInstrumentGlobals().graphGrid && GetCursorKind() == kSingleCursor) {
    pane.DrawXGridLines(dc, pane.GetPlotRect(), true);
    pane.DrawYGridLines(dc, pane.GetPlotRect(), true);
  }
  // Everything up to Unclip is cut to the pane, so the curves and marks of one half can't reach
  // the other; the unit texts follow without the clip.
  pane.ClipTo(dc);
  pane.DrawLine(dc, pen, values, view.GetFirstShown(), view.GetLastShown());
  DrawTriggerMark(pane, view);
  m7100::DataBufferOrbit* orbit = Orbit();
  // The status bytes are read in parallel with the samples, one for each, so the sample count
  // limits both.
  if (orbit != nullptr && !values.empty()) {
    pane.DrawSampleFlags(dc, &theme.graphPens[kKeyMarkPen], {orbit->GetStatusBytes(), values.size()},
                         view.GetFirstShown(), view.GetLastShown());
  }
  DrawSpeedHarmonics(pane);
  if (!values.empty()) DrawCursorInfo(pane, values.data(), totals_[rms], totals_[peak], name);
  pane.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  const RECT& plot = pane.GetPlotRect();
  RECT r{plot.left, plot.top, plot.right - 2, plot.bottom};
  dc->DrawText(degrees ? GetAnglesCountingText() : abscissaUnitText_, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  RECT t{plot.left + 2, plot.top, plot.right, plot.bottom};
  dc->DrawText(ordinateUnitText_, &t, DT_LEFT | DT_TOP | DT_SINGLELINE);
  dc->SetBkMode(mode);
  dc->SelectObject(old);
  DrawCursorText(pane);
}

void CGraphOrbit::DrawOrbit(CDC* dc) {
  Theme& theme = GetTheme();
  const RECT& plot = polar_.GetPlotRect();
  polar_.DrawXAxis(dc, plot);
  polar_.DrawYAxis(dc, plot);
  if (GetInstrumentGlobals().graphGrid) {
    polar_.DrawXGridLines(dc, plot, true);
    polar_.DrawYGridLines(dc, plot, true);
  }
  polar_.ClipTo(dc);
  // X and Y have the same length, so the size of x stands for both below.
  const std::span<const double> x = Series(2);
  const std::span<const double> y = Series(3);
  const TrendView& view = IndexWindow();
  // Drawn first inside the clip, so key marks, cursor vector, sensor labels and start mark lie on
  // top of the path.
  polar_.DrawPolyline(dc, &theme.colourSets[0].pen, x, y, view.GetFirstShown(), view.GetLastShown());
  m7100::DataBufferOrbit* orbit = Orbit();
  if (orbit != nullptr && !x.empty()) {
    polar_.DrawKeyMarks(dc, &theme.graphPens[kKeyMarkPen], x, y, {orbit->GetStatusBytes(), x.size()},
                        view.GetFirstShown(), view.GetLastShown());
  }
  const int c = view.GetCursor();
  const double cx = ValueAtCursor(x, c);
  const double cy = ValueAtCursor(y, c);
  // The vector is left out without a valid sample at the cursor, while the readout below still
  // appears with dashes.
  if (IsNumber(cx) && IsNumber(cy)) polar_.DrawVector(dc, &theme.graphPens[0], cx, cy);
  markA_.DrawLabel(dc);
  markB_.DrawLabel(dc);
  markA_.DrawArrow(dc, markB_);
  POINT start;
  // The start marks only where the path itself has a pixel (not with undefined offsets).
  if (!x.empty() && IsNumber(x[0]) && IsNumber(y[0]) && polar_.MapPoint(x[0], y[0], start)) {
    polar_.DrawDot(dc, x[0], y[0], 3, &theme.graphPens[kStartPen], &theme.graphBrushes[kStartBrush]);
    polar_.DrawStartArrow(dc, x, y, static_cast<int>(x.size()), buffer_->GetMinimum(), buffer_->GetMaximum(),
                          3 * GraphMetrics[2], &theme.graphPens[kStartPen]);
  }
  polar_.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  RECT r{plot.left, plot.top, plot.right - 2, plot.bottom};
  // One unit text serves both axes, at the bottom right for X and at the top left for Y, as both
  // carry the same quantity.
  dc->DrawText(ordinateUnitText_, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  RECT t{plot.left + 2, plot.top, plot.right, plot.bottom};
  dc->DrawText(ordinateUnitText_, &t, DT_LEFT | DT_TOP | DT_SINGLELINE);
  dc->SetBkMode(mode);
  dc->SelectObject(old);
  const MeasEvalSettings* eval = GetEvalSettings();
  const bool degrees = eval != nullptr && eval->GetTimeAxisUnit() == 1;
  // The orbit has no time axis, so the time at the cursor comes from the top pane's abscissa,
  // which is kept up to date though the pane isn't drawn here.
  const double t0 = top_.IndexToAbscissa(c);
  // X and Y pass through the orbit's axes, so the readout includes the same offsets as the drawn
  // path; a missing value shows as a dash.
  cursorText_.Format(L"t=%s%s;X=%s;Y=%s", IsNumber(t0) ? FormatFixed4(t0) : CString(L"-"),
                     degrees ? GetAnglesCountingText() : abscissaUnitText_, ValueText(polar_.GetAbscissa(), cx),
                     ValueText(polar_.GetOrdinate(), cy));
  DrawCursorText(polar_);
  DrawMessageLine(polar_);
}
