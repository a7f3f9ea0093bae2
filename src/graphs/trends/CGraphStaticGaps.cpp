/*
 * Draws one set of gap values per record either as a value tile or, when a trend is shown, as
 * stacked time plots or an XY path. LayoutSignalWindows places the panes, BuildView sets the
 * ranges and links the axes to the feedback objects, and DrawData picks the tile or the trend.
 * DrawTrendView fills readout_ and marker_ for the four rows; the zoom actions later use those
 * readouts as their position, so they depend on the last draw. The gap view is read from the
 * evaluation settings at each call, and predicates, actions and drawing branch on it alike.
 */
#include "graphs/trends/CGraphStaticGaps.h"

#include <algorithm>

#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "platform/ui/Dc.h"
#include "texts/ValueFormatters.h"

CGraphStaticGaps::CGraphStaticGaps() {
  heightClass_ = 0;
  // Rounding stays off for the centre line, so its two axes are not widened independently of each
  // other; the trend ordinates below do get rounded ranges.
  centre_.GetAbscissa()->SetRoundRange(false);
  centre_.GetOrdinate()->SetRoundRange(false);
  for (SignalWindowProporcional& pane : trend_) pane.GetOrdinate()->SetRoundRange(true);
}

CGraphStaticGaps::~CGraphStaticGaps() = default;

// Missing evaluation settings count as view 0, and so does a setting such as 3. Nothing is cached,
// so a changed setting takes effect at the next call.
int CGraphStaticGaps::GetGapView() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  const std::uint32_t view = eval != nullptr ? eval->GetOrbitView() : 0;
  return view == 1 || view == 2 ? static_cast<int>(view) : 0;
}

Axe* CGraphStaticGaps::ViewOrdinate(int n) {
  switch (GetGapView()) {
    case 1: return trend_[n == 0 ? kGapA : kGapB].GetOrdinate();
    case 2: return trend_[n == 0 ? kX : kY].GetOrdinate();
    default: return n == 0 ? centre_.GetOrdinate() : nullptr;
  }
}

// ---- Predicates

bool CGraphStaticGaps::CanZoomInX() {
  // In the centre-line view the abscissa carries X values, so the axis itself is asked. In the
  // other views it is time, and the shared trend window decides.
  return IsCentreLine() ? plotDrawn_ && centre_.GetAbscissa()->IsZoomable() : WindowCanZoomIn();
}
bool CGraphStaticGaps::CanZoomOutX() {
  return IsCentreLine() ? plotDrawn_ && IsShort(centre_.GetAbscissa()) : WindowCanZoomOut();
}
bool CGraphStaticGaps::CanPanXBack() {
  return IsCentreLine() ? plotDrawn_ && CanPanDown(centre_.GetAbscissa()) : WindowCanPanBack();
}
bool CGraphStaticGaps::CanPanXForward() {
  return IsCentreLine() ? plotDrawn_ && CanPanUp(centre_.GetAbscissa()) : WindowCanPanForward();
}

bool CGraphStaticGaps::CanZoomInY() {
  if (!plotDrawn_) return false;
  for (int n = 0; n < 2; ++n)
    if (Axe* axis = ViewOrdinate(n); axis != nullptr && axis->IsZoomable()) return true;
  return false;
}
// One shortened ordinate is enough, so the command stays available while either of the view's two
// panes can still widen.
bool CGraphStaticGaps::CanZoomOutY() {
  if (!plotDrawn_) return false;
  return IsShort(ViewOrdinate(0)) || IsShort(ViewOrdinate(1));
}
bool CGraphStaticGaps::CanPanYUp() { return plotDrawn_ && (CanPanUp(ViewOrdinate(0)) || CanPanUp(ViewOrdinate(1))); }
bool CGraphStaticGaps::CanPanYDown() {
  return plotDrawn_ && (CanPanDown(ViewOrdinate(0)) || CanPanDown(ViewOrdinate(1)));
}

// ---- Actions

void CGraphStaticGaps::ZoomOutX() {
  // Zooms the X axis about the X value at the cursor; the trend views leave the time window to the
  // base class.
  if (IsCentreLine()) return ZoomAxisAt(centre_.GetAbscissa(), readout_[kX], false);
  CGraphStatic::ZoomOutX();
}
void CGraphStaticGaps::ZoomInX() {
  if (IsCentreLine()) return ZoomAxisAt(centre_.GetAbscissa(), readout_[kX], true);
  CGraphStatic::ZoomInX();
}

// Each ordinate zooms about its own readout, so the two panes of a view can end with different
// ranges. The centre line zooms just its Y axis here, since ZoomInX handles X.
void CGraphStaticGaps::ZoomInY() {
  switch (GetGapView()) {
    case 1:
      ZoomAxisAt(trend_[kGapA].GetOrdinate(), readout_[kGapA], true);
      ZoomAxisAt(trend_[kGapB].GetOrdinate(), readout_[kGapB], true);
      break;
    case 2:
      ZoomAxisAt(trend_[kX].GetOrdinate(), readout_[kX], true);
      ZoomAxisAt(trend_[kY].GetOrdinate(), readout_[kY], true);
      break;
    default: ZoomAxisAt(centre_.GetOrdinate(), readout_[kY], true);
  }
}

void CGraphStaticGaps::ZoomOutY() {
  switch (GetGapView()) {
    case 1:
      ZoomAxisAt(trend_[kGapA].GetOrdinate(), readout_[kGapA], false);
      ZoomAxisAt(trend_[kGapB].GetOrdinate(), readout_[kGapB], false);
      break;
    case 2:
      ZoomAxisAt(trend_[kX].GetOrdinate(), readout_[kX], false);
      ZoomAxisAt(trend_[kY].GetOrdinate(), readout_[kY], false);
      break;
    default: ZoomAxisAt(centre_.GetOrdinate(), readout_[kY], false);
  }
}

// The width is kept while the range moves. With -100 to 100 shown of a full -200 to 200, the step
// is 40 and a forward move gives -60 to 140. Nothing happens once the edge in that direction is
// reached.
void CGraphStaticGaps::MoveCentreLine(bool forward) {
  Axe* axis = centre_.GetAbscissa();
  const double lo = axis->GetShownMin();
  const double hi = axis->GetShownMax();
  const double step = (hi - lo) / 5;
  if (forward ? !(hi < axis->GetFullMax()) : !(lo > axis->GetFullMin())) return;
  double from = forward ? lo + step : lo - step;
  // Shortens the last step at the edge: 20 to 180 moved forward within -200 to 200 would start at
  // 52, but is held at 40 and ends at 200. The inner max keeps the upper bound from falling below
  // the lower one, as std::clamp requires, when the shown width exceeds the full range.
  from = std::clamp(from, axis->GetFullMin(), std::max(axis->GetFullMin(), axis->GetFullMax() - (hi - lo)));
  axis->SetShownRange(from, from + (hi - lo));
  axis->RebuildTransformsKeepingView();
}

void CGraphStaticGaps::PanXBack(int steps) {
  if (IsCentreLine()) return MoveCentreLine(false);
  CGraphStatic::PanXBack(steps);
}
void CGraphStaticGaps::PanXForward(int steps) {
  if (IsCentreLine()) return MoveCentreLine(true);
  CGraphStatic::PanXForward(steps);
}
// The step count is ignored, and each call pans once. ViewOrdinate returns null for the second
// axis of the centre line, hence the test.
void CGraphStaticGaps::PanYUp(int) {
  for (int n = 0; n < 2; ++n)
    if (Axe* axis = ViewOrdinate(n)) axis->PanForward();
}
void CGraphStaticGaps::PanYDown(int) {
  for (int n = 0; n < 2; ++n)
    if (Axe* axis = ViewOrdinate(n)) axis->PanBack();
}

// ---- Building

void CGraphStaticGaps::LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) {
  // The base layout comes first. The stacked panes then end at textLineY_, where DrawTrendView
  // puts the start and end times, while the centre line takes the full height.
  CGraphStatic::LayoutSignalWindows(left, right, top, bottom, lineHeight);
  centre_.SetPlotRectEqualScale(RECT{left, top, right, bottom}, 1, true);
  const RECT area{left, top, right, textLineY_};
  const RECT upper = StackedRow(area, 2, 0);
  const RECT lower = StackedRow(area, 2, 1);
  // A shares its rectangle with X and B with Y, because a view draws just one of the two pairs.
  trend_[kGapA].SetPlotRect(upper, 1, true);
  trend_[kX].SetPlotRect(upper, 1, true);
  trend_[kGapB].SetPlotRect(lower, 1, true);
  trend_[kY].SetPlotRect(lower, 1, true);
  const RECT& plot = centre_.GetPlotRect();
  // Half the shorter side lets the probe marks fit around the plot: 400 by 300 pixels give a
  // radius of 150. The lower limit of 1 covers a collapsed plot.
  const int radius = std::max(std::min(plot.right - plot.left, plot.bottom - plot.top) / 2, 1);
  markA_.Place(radius, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
  markB_.Place(radius, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
}

// Refreshes just the texts; the plotted values are taken from the trend at drawing time. Without
// data the old texts are cleared so that they don't linger.
void CGraphStaticGaps::Recompute() {
  if (buffer_ != nullptr && buffer_->HasData()) {
    UpdateSpeedText();
    UpdateProgressText();
    UpdateBufferMessage();
  } else {
    speedText_.Empty();
    progressText_.Empty();
    bufferMessage_.Empty();
  }
}

void CGraphStaticGaps::BuildView() {
  CGraphStatic::BuildView();
  heightClass_ = trendShown_ ? 2 : 0;
  // Mode 2 is kept and any other setting becomes 1. The fixed range is symmetric about zero, so a
  // range value of 50 gives -50 to 50 on all six axes.
  const int mode = RangeMode() == 2 ? 2 : 1;
  const double r = RangeValue();
  for (Axe* axis : {trend_[kGapA].GetOrdinate(), trend_[kGapB].GetOrdinate(), trend_[kX].GetOrdinate(),
                    trend_[kY].GetOrdinate(), centre_.GetAbscissa(), centre_.GetOrdinate()}) {
    axis->SetRangeMode(mode);
    axis->SetFixedRange(-r, r);
  }
  trendFeedback_.SetGraph(this);
  trendFeedback_.SetAxes(trend_[kGapA].GetAbscissa(), trend_[kGapB].GetAbscissa(), trend_[kX].GetAbscissa(),
                         trend_[kY].GetAbscissa());
  feedback_[0].SetAxes(trend_[kGapA].GetOrdinate());
  feedback_[1].SetAxes(trend_[kGapB].GetOrdinate());
  // X and Y keep the same range in their trends and in the centre line.
  feedback_[2].SetAxes(trend_[kX].GetOrdinate(), centre_.GetAbscissa());
  feedback_[3].SetAxes(trend_[kY].GetOrdinate(), centre_.GetOrdinate());
}

// ---- Drawing

void CGraphStaticGaps::DrawData() {
  CGraphStatic::DrawData();
  if (trendShown_) {
    DrawTrendView();
  } else {
    DrawValueTile();
  }
}

// Ends early when the state drawing reports that there is no value to show. UpdateValueText is
// virtual, so a derived graph can supply other texts for the same tile.
void CGraphStaticGaps::DrawValueTile() {
  if (!DrawStateIfNoData()) return;
  UpdateValueText();
  DrawPlainTile();
}

void CGraphStaticGaps::DrawTrendView() {
  const TrendRing* trend = ModeTrend();
  // Without a usable time window the current values are shown instead, although a trend was
  // selected.
  if (!ComputeTrendWindow(trend)) {
    DrawValueTile();
    return;
  }
  plotDrawn_ = true;
  const int n = PointCount(trend);
  const double* seconds = trend->GetSeconds();
  // Ranges are set for all four rows and for the centre line whatever the view, so another view
  // finds its axes prepared.
  for (int row = 0; row < kRowCount; ++row) {
    SetTrendXRange(trend_[row]);
    SetTrendYRangeAtStart(trend_[row], TrendRow(trend, row), trend->GetRowMin(row), trend->GetRowMax(row), false, 0.0);
  }
  SetSquareRangesAtStart(centre_, TrendRow(trend, kX), TrendRow(trend, kY), trend->GetRowMin(kX), trend->GetRowMax(kX),
                         trend->GetRowMin(kY), trend->GetRowMax(kY));
  // The readout feeds the cursor texts and the zoom position, while the marker is what the plots
  // draw.
  for (int row = 0; row < kRowCount; ++row) GetCursorValue(readout_[row], marker_[row], TrendRow(trend, row), seconds, n);
  // Runs once for each time the flag is set. Clearing it lets the user pan the cursor out of sight
  // later without the next draw pulling it back.
  if (hasShownData_) {
    if (IsTrendNumber(marker_[kX])) centre_.GetAbscissa()->KeepValueVisible(marker_[kX]);
    if (IsTrendNumber(marker_[kY])) centre_.GetOrdinate()->KeepValueVisible(marker_[kY]);
    hasShownData_ = false;
  }
  Theme& theme = GetTheme();
  const int view = GetGapView();
  if (view == 1 || view == 2) {
    const int first = view == 1 ? kGapA : kX;
    const int second = view == 1 ? kGapB : kY;
    UseTrendView({&trend_[first], &trend_[second]});
    // A and B have the colours of their own channels; X and Y belong to neither channel and share
    // the first colour set.
    ThemeColourSet& firstStyle = view == 1 ? FirstStyle() : theme.colourSets[0];
    ThemeColourSet& secondStyle = view == 1 ? SecondStyle() : theme.colourSets[0];
    DrawTrendPlot(trend_[first], seconds, TrendRow(trend, first), trend->GetOrigin(), firstStyle, ordinateUnitText_,
                  marker_[first], false, 0.0, nullptr, nullptr);
    DrawTrendPlot(trend_[second], seconds, TrendRow(trend, second), trend->GetOrigin(), secondStyle, ordinateUnitText_,
                  marker_[second], false, 0.0, nullptr, nullptr);
    FormatCursorText(trend_[first], readout_[first], view == 1 ? L"A" : L"X");
    FormatCursorText(trend_[second], readout_[second], view == 1 ? L"B" : L"Y");
    DrawMessageSecondLine(trend_[first]);
    DrawEdgeTexts(trend_[second], textLineY_, WindowStartTime(), WindowEndTime());
    return;
  }
  UseTrendView({&centre_});
  DrawXYPlot(centre_, TrendRow(trend, kX), TrendRow(trend, kY), theme.colourSets[0], ordinateUnitText_, marker_[kX],
             ordinateUnitText_, marker_[kY]);
  ThemeColourSet& a = FirstStyle();
  ThemeColourSet& b = SecondStyle();
  // Falls back to neighbouring channels when the curve list is short. Labels count from one: an
  // empty list gives A1 and B2, and a list holding just 4 gives A5 and B6.
  const int channelA = curveChannels_.empty() ? 0 : curveChannels_[0];
  const int channelB = curveChannels_.size() > 1 ? curveChannels_[1] : channelA + 1;
  // Both marks need their position and label before the drawing below, because the arrow of A also
  // takes B.
  markA_.SetLabel(buffer_->GetDcChannelDescriptor(0).position, L"A" + FormatIntText(channelA + 1), a.colour, &a.pen);
  markB_.SetLabel(buffer_->GetDcChannelDescriptor(1).position, L"B" + FormatIntText(channelB + 1), b.colour, &b.pen);
  markA_.DrawLabel(&m_memDC);
  markB_.DrawLabel(&m_memDC);
  markA_.DrawArrow(&m_memDC, markB_);
  FormatCursorTextXY(centre_, readout_[kX], L"X", readout_[kY], L"Y");
  DrawMessageSecondLine(centre_);
}
