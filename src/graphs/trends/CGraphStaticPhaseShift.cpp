/*
 * Shows the phase difference, amplitude ratio and coherence between A and B as a value tile, as
 * three stacked panes over time (view 0) or as one pane of imaginary over real part (view 1). The
 * view is read from the evaluation settings on every call, so questions, actions and drawing
 * follow a changed setting without a copy kept here. DrawTrendView fills the cursor's read-outs
 * and markers from the trend ring; the zoom actions then use those markers, so they depend on the
 * last trend drawing. BuildView binds the axes to their feedback objects.
 */
#include "graphs/trends/CGraphStaticPhaseShift.h"

#include "buffers/signals/DataBufferPhaseShift.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "platform/ui/Dc.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// The escape takes exactly four hex digits, so the B after 03A6 is a letter of its own: the text
// reads phi B minus phi A.
const wchar_t kPhaseLabel[] = L"\u03A6B-\u03A6A";

CString PhaseOrDash(double x) { return IsTrendNumber(x) ? FormatPhase(x) : CString(L"-"); }

}  // namespace

CGraphStaticPhaseShift::CGraphStaticPhaseShift() {
  heightClass_ = 0;
  Axe* phase = phase_.GetOrdinate();
  phase->SetTickStyle(2);
  phase->SetRangeMode(2);
  phase->SetZoomable(false);
  Axe* coherence = coherence_.GetOrdinate();
  coherence->SetTickStyle(3);  // no tick label above 1
  coherence->SetRangeMode(2);
  coherence->SetZoomable(false);
  // The headroom up to 1.2 keeps a curve at full coherence, 1, off the upper edge of the pane.
  coherence->SetFixedRange(0.0, 1.2);
  polar_.GetAbscissa()->SetIncludeZero(false);
  polar_.GetOrdinate()->SetIncludeZero(false);
}

CGraphStaticPhaseShift::~CGraphStaticPhaseShift() = default;

// Without evaluation settings the answer is 0, the stacked panes.
int CGraphStaticPhaseShift::GetViewSetting() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  return eval != nullptr ? static_cast<int>(eval->GetPhaseShiftView()) : 0;
}

// The axis behind the Y questions and pans. In view 0 it is the ratio's, because the constructor
// makes the phase and coherence ordinates not zoomable. Any other view than 0 and 1 gives null.
Axe* CGraphStaticPhaseShift::ViewOrdinate() {
  switch (GetViewSetting()) {
    case 0: return ratio_.GetOrdinate();
    case 1: return polar_.GetOrdinate();
    default: return nullptr;
  }
}

// ---- Predicates

bool CGraphStaticPhaseShift::CanZoomInX() {
  const int view = GetViewSetting();
  // Over time the X axis is the trend window of the base class; in view 1 it is the real part, an
  // ordinary axis that answers for itself once a plot is drawn.
  if (view == 0) return WindowCanZoomIn();
  return view == 1 && plotDrawn_ && polar_.GetAbscissa()->IsZoomable();
}
bool CGraphStaticPhaseShift::CanZoomOutX() {
  const int view = GetViewSetting();
  if (view == 0) return WindowCanZoomOut();
  return view == 1 && plotDrawn_ && IsShort(polar_.GetAbscissa());
}
bool CGraphStaticPhaseShift::CanPanXBack() {
  const int view = GetViewSetting();
  if (view == 0) return WindowCanPanBack();
  return view == 1 && plotDrawn_ && CanPanDown(polar_.GetAbscissa());
}
bool CGraphStaticPhaseShift::CanPanXForward() {
  const int view = GetViewSetting();
  if (view == 0) return WindowCanPanForward();
  return view == 1 && plotDrawn_ && CanPanUp(polar_.GetAbscissa());
}
bool CGraphStaticPhaseShift::CanZoomInY() {
  Axe* axis = ViewOrdinate();
  return plotDrawn_ && axis != nullptr && axis->IsZoomable();
}
bool CGraphStaticPhaseShift::CanZoomOutY() { return plotDrawn_ && IsShort(ViewOrdinate()); }
bool CGraphStaticPhaseShift::CanPanYUp() { return plotDrawn_ && CanPanUp(ViewOrdinate()); }
bool CGraphStaticPhaseShift::CanPanYDown() { return plotDrawn_ && CanPanDown(ViewOrdinate()); }

// ---- Actions

void CGraphStaticPhaseShift::ZoomOutX() {
  const int view = GetViewSetting();
  if (view == 0) CGraphStatic::ZoomOutX();
  // The zoom is taken at the cursor's real part as last drawn; the last argument is false to zoom
  // out and true to zoom in.
  if (view == 1) ZoomAxisAt(polar_.GetAbscissa(), marker_[kReal], false);
}
void CGraphStaticPhaseShift::ZoomInX() {
  const int view = GetViewSetting();
  if (view == 0) CGraphStatic::ZoomInX();
  if (view == 1) ZoomAxisAt(polar_.GetAbscissa(), marker_[kReal], true);
}
void CGraphStaticPhaseShift::ZoomInY() {
  const int view = GetViewSetting();
  if (view == 0) ZoomAxisAt(ratio_.GetOrdinate(), marker_[kRatio], true);
  if (view == 1) ZoomAxisAt(polar_.GetOrdinate(), marker_[kImaginary], true);
}
void CGraphStaticPhaseShift::ZoomOutY() {
  const int view = GetViewSetting();
  if (view == 0) ZoomAxisAt(ratio_.GetOrdinate(), marker_[kRatio], false);
  if (view == 1) ZoomAxisAt(polar_.GetOrdinate(), marker_[kImaginary], false);
}
void CGraphStaticPhaseShift::PanXBack(int steps) {
  const int view = GetViewSetting();
  if (view == 0) CGraphStatic::PanXBack(steps);
  // The step count only reaches the time window; here one call is one pan, whatever the count.
  if (view == 1) polar_.GetAbscissa()->PanBack();
}
void CGraphStaticPhaseShift::PanXForward(int steps) {
  const int view = GetViewSetting();
  if (view == 0) CGraphStatic::PanXForward(steps);
  if (view == 1) polar_.GetAbscissa()->PanForward();
}
void CGraphStaticPhaseShift::PanYUp(int) {
  if (Axe* axis = ViewOrdinate()) axis->PanForward();
}
void CGraphStaticPhaseShift::PanYDown(int) {
  if (Axe* axis = ViewOrdinate()) axis->PanBack();
}

// ---- Building

void CGraphStaticPhaseShift::LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) {
  CGraphStatic::LayoutSignalWindows(left, right, top, bottom, lineHeight);
  // The polar pane takes the full height, while the three rows end at textLineY_ to leave room for
  // the time texts. Both layouts are set whatever the view is.
  polar_.SetPlotRectEqualScale(RECT{left, top, right, bottom}, 1, true);
  const RECT area{left, top, right, textLineY_};
  phase_.SetPlotRect(StackedRow(area, 3, 0), 1, true);
  ratio_.SetPlotRect(StackedRow(area, 3, 1), 1, true);
  coherence_.SetPlotRect(StackedRow(area, 3, 2), 1, true);
}

void CGraphStaticPhaseShift::Recompute() {
  if (buffer_ != nullptr && buffer_->HasData()) {
    UpdateSpeedText();
    UpdateProgressText();
    UpdateBufferMessage();
  } else {
    // Clearing keeps the texts of earlier data from staying on screen once the buffer is empty or
    // gone.
    speedText_.Empty();
    progressText_.Empty();
    bufferMessage_.Empty();
  }
}

void CGraphStaticPhaseShift::BuildView() {
  CGraphStatic::BuildView();
  // 0 for the value tile, 2 for the polar pane, 3 for the three stacked panes.
  heightClass_ = !trendShown_ ? 0 : (GetViewSetting() == 1 ? 2 : 3);
  // Every mode but 2 becomes 1. Phase and coherence are left out of the loop and keep the mode
  // from the constructor.
  const int mode = RangeMode() == 2 ? 2 : 1;
  for (Axe* axis : {ratio_.GetOrdinate(), polar_.GetAbscissa(), polar_.GetOrdinate()}) axis->SetRangeMode(mode);
  phase_.SetPhaseOrdinate();
  trendFeedback_.SetGraph(this);
  // The three time axes share one feedback object, whereas each ordinate, and each polar axis, has
  // its own.
  trendFeedback_.SetAxes(ratio_.GetAbscissa(), phase_.GetAbscissa(), coherence_.GetAbscissa());
  feedback_[0].SetAxes(ratio_.GetOrdinate());
  feedback_[1].SetAxes(phase_.GetOrdinate());
  feedback_[2].SetAxes(coherence_.GetOrdinate());
  feedback_[3].SetAxes(polar_.GetAbscissa());
  feedback_[4].SetAxes(polar_.GetOrdinate());
}

// ---- Drawing

void CGraphStaticPhaseShift::DrawData() {
  CGraphStatic::DrawData();
  if (trendShown_) {
    DrawTrendView();
  } else {
    DrawValueTile();
  }
}

void CGraphStaticPhaseShift::DrawValueTile() {
  // False means that there is nothing more to draw, so the tile is skipped.
  if (!DrawStateIfNoData()) return;
  auto* shift = dynamic_cast<m7100::DataBufferPhaseShift*>(buffer_);
  if (shift != nullptr) {
    const auto& v = shift->GetValues3();
    // The buffer's order differs from the parameter order: element 1 goes first, then 0, then 2.
    SetPhaseShiftText(v[1], v[0], v[2]);
  } else {
    SetPhaseShiftText(m7100::UndefinedValue(), m7100::UndefinedValue(), m7100::UndefinedValue());
  }
  DrawPlainTile();
}

void CGraphStaticPhaseShift::DrawTrendView() {
  const TrendRing* trend = ModeTrend();
  if (!ComputeTrendWindow(trend)) {
    // With no usable trend window the tile stands in, and plotDrawn_ is not set.
    DrawValueTile();
    return;
  }
  plotDrawn_ = true;
  const int n = PointCount(trend);
  const double* seconds = trend->GetSeconds();
  // One index serves the read-outs, the markers and the ring's rows, so the enum must keep the
  // order of the rows in the ring.
  for (int row = 0; row < kRowCount; ++row) GetCursorValue(readout_[row], marker_[row], TrendRow(trend, row), seconds, n);
  SetTrendXRange(ratio_);
  SetTrendXRange(phase_);
  SetTrendXRange(coherence_);
  SetTrendYRange(ratio_, trend->GetRowMin(kRatio), trend->GetRowMax(kRatio), false, 0.0);
  phase_.SetPhaseOrdinate();
  SetSquareRanges(polar_, trend->GetRowMin(kReal), trend->GetRowMax(kReal), trend->GetRowMin(kImaginary),
                  trend->GetRowMax(kImaginary));
  // Runs once per request, after the ranges are set, and clears the flag so that later drawings do
  // not undo the user's panning. A coordinate that is no number is skipped.
  if (hasShownData_) {
    if (IsTrendNumber(marker_[kReal]))
      polar_.GetAbscissa()->KeepValueVisible(marker_[kReal]);
    if (IsTrendNumber(marker_[kImaginary]))
      polar_.GetOrdinate()->KeepValueVisible(marker_[kImaginary]);
    hasShownData_ = false;
  }
  ThemeColourSet& style = GetTheme().colourSets[0];
  if (GetViewSetting() == 1) {
    UseTrendView({&polar_});
    DrawXYPlot(polar_, TrendRow(trend, kReal), TrendRow(trend, kImaginary), style, CString(), marker_[kReal], CString(),
               marker_[kImaginary]);
    if (cursorTextOn) {
      // Each value is converted by the axis of its own quantity, so the phase and ratio ordinates
      // must be set up even though their panes are not drawn here. Coherence is printed
      // unconverted, with the undefined value replacing a non-number.
      cursorText_.Format(L"Re=%s;Im=%s;%s=%s;%s=%s;Coh=%s",
                         FormatGraphValue(Axe::DisplayedValue(polar_.GetAbscissa(), readout_[kReal])),
                         FormatGraphValue(Axe::DisplayedValue(polar_.GetOrdinate(), readout_[kImaginary])), kPhaseLabel,
                         PhaseOrDash(Axe::DisplayedValue(phase_.GetOrdinate(), readout_[kPhase])), L"B/A",
                         FormatGraphValue(Axe::DisplayedValue(ratio_.GetOrdinate(), readout_[kRatio])),
                         FormatFixed2(IsTrendNumber(readout_[kCoherence]) ? readout_[kCoherence]
                                                                          : m7100::UndefinedValue()));
      DrawCursorText(polar_);
    }
    DrawMessageSecondLine(polar_);
    return;
  }
  UseTrendView({&ratio_, &phase_, &coherence_});
  DrawTrendPlot(ratio_, seconds, TrendRow(trend, kRatio), trend->GetOrigin(), style, CString(), marker_[kRatio], false, 0.0,
                nullptr, nullptr);
  // Only the phase pane carries the angle counting text; the other two pass an empty one.
  DrawTrendPlot(phase_, seconds, TrendRow(trend, kPhase), trend->GetOrigin(), style, GetAnglesCountingText(),
                marker_[kPhase], false, 0.0, nullptr, nullptr);
  DrawTrendPlot(coherence_, seconds, TrendRow(trend, kCoherence), trend->GetOrigin(), style, CString(),
                marker_[kCoherence], false, 0.0, nullptr, nullptr);
  FormatCursorText(ratio_, readout_[kRatio], L"B/A");
  FormatCursorPhaseText(phase_, readout_[kPhase], kPhaseLabel);
  FormatCursorText(coherence_, readout_[kCoherence], L"Coh");
  DrawMessageSecondLine(phase_);
  // The start and end times are written once, under the last row, since all three panes cover the
  // same time range.
  DrawEdgeTexts(coherence_, textLineY_, WindowStartTime(), WindowEndTime());
}
