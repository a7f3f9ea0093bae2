/*
 * Draws a histogram of logarithmic amplitude classes in a positive and a negative pane, with a
 * cursor that stands on one class. Recompute and BuildView only mark the panes stale; the next
 * DrawData rebuilds them from the buffer's histogram before it draws. Whether a pane is empty
 * decides the layout, the drawing and the cursor limits, so a rebuild that changes this also lays
 * out the panes again.
 */
#include "graphs/live/CGraphDensity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "buffers/values/DataBufferDensity.h"
#include "controls/Theme.h"
#include "datamodel/measdef/Density.h"
#include "datamodel/records/TrendView.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/live/ViewForDensity.h"
#include "platform/ui/Dc.h"
#include "texts/NumberTexts.h"

namespace {

constexpr int kCursorPen = 0;

}  // namespace

CGraphDensity::CGraphDensity() {
  heightClass_ = 2;
  for (WindowForDensity* pane : {&positive_, &negative_}) {
    pane->GetOrdinate()->SetScaleKind(1, false);
    pane->GetOrdinate()->SetDynamicRange(60.0);
  }
  auto view = std::make_unique<ViewForDensity>(&positive_, &negative_);
  // The raw pointer is taken before the move; the base class owns the view from then on.
  view_ = view.get();
  SetView(std::move(view));
}

CGraphDensity::~CGraphDensity() = default;

m7100::DataBufferDensity* CGraphDensity::Density() const {
  return dynamic_cast<m7100::DataBufferDensity*>(buffer_);
}

bool CGraphDensity::CanCursorRight() {
  if (!IsDataValid()) return false;
  const int k = view_->GetCursorClass();
  if (view_->GetCurrentPane() == &positive_) return k < positive_.GetLastClass();
  // In the mirrored negative pane a step to the right lowers the class. From there the cursor can
  // also go on into the positive pane if that has classes.
  return !positive_.IsEmpty() || k > negative_.GetFirstClass();
}

bool CGraphDensity::CanCursorLeft() {
  if (!IsDataValid()) return false;
  const int k = view_->GetCursorClass();
  if (view_->GetCurrentPane() == &negative_) return k < negative_.GetLastClass();
  return !negative_.IsEmpty() || k > positive_.GetFirstClass();
}

void CGraphDensity::CursorLeft(int steps) {
  // Longer key repeats move faster: steps 0 to 4 move one class, 5 to 9 two, 10 to 14 three.
  const int d = steps / 5 + 1;
  const int k = view_->GetCursorClass();
  view_->SetCursorClass(view_->GetCurrentPane() == &negative_ ? k + d : k - d);
  // The new class is not checked above, so each move ends with the clamp.
  view_->ClampCursor();
}

void CGraphDensity::CursorRight(int steps) {
  const int d = steps / 5 + 1;
  const int k = view_->GetCursorClass();
  view_->SetCursorClass(view_->GetCurrentPane() == &negative_ ? k - d : k + d);
  view_->ClampCursor();
}

void CGraphDensity::UpdateXAxisRange() {
  if (buffer_ == nullptr) return;
  const int n = buffer_->GetView().GetRecordCount();
  // An empty pane gets no axis.
  if (n > 0 && !positive_.IsEmpty()) positive_.GetAbscissa()->SetIndexRange(0, n - 1);
}

void CGraphDensity::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  const RECT none{0, 0, 0, 0};
  if (!positive_.IsEmpty() && !negative_.IsEmpty()) {
    // From 0 to 200 the negative pane gets 0 to 100 and the positive one 101 to 200.
    const int m = top + (bottom - top) / 2;
    negative_.SetPlotRect(RECT{left, top, right, m}, 0, true);
    positive_.SetPlotRect(RECT{left, m + 1, right, bottom}, 0, true);
    return;
  }
  // With both panes empty the positive one takes the whole area. The other gets an empty
  // rectangle, so that no old place remains.
  WindowForDensity& shown = !negative_.IsEmpty() ? negative_ : positive_;
  WindowForDensity& other = &shown == &negative_ ? positive_ : negative_;
  shown.SetPlotRect(RECT{left, top, right, bottom}, 1, true);
  other.SetPlotRect(none, 0, true);
}

void CGraphDensity::BuildView() {
  CGraphDynamic::BuildView();
  stale_ = true;
  const MeasEvalSettings* eval = GetEvalSettings();
  const std::uint32_t mode = eval != nullptr ? eval->GetScaleMode() : 0;
  for (WindowForDensity* pane : {&positive_, &negative_}) {
    Axe* y = pane->GetOrdinate();
    // The mode is 0 when there are no settings, so eval is not null inside this branch.
    if (mode != 0) {
      y->SetRangeMode(static_cast<int>(mode));
      y->SetFixedRange(0, eval->GetUserScale());
    } else {
      // Without a scale mode the axis is fixed at 0 to 100 per cent.
      y->SetRangeMode(2);
      y->SetFixedRange(0, 100);
    }
  }
}

void CGraphDensity::Recompute() {
  stale_ = true;
  if (IsDataValid()) {
    UpdateBufferMessage();
    UpdateProgressText();
    return;
  }
  progressText_.Empty();
  speedText_.Empty();
  // Without valid data the ranges start afresh, so the next measurement does not inherit the old
  // scale.
  for (WindowForDensity* pane : {&positive_, &negative_}) {
    pane->ResetSeen();
    pane->GetOrdinate()->ResetDataRange();
  }
}

void CGraphDensity::RebuildPanes() {
  m7100::DataBufferDensity* density = Density();
  // Remembered before the rebuild, to see afterwards whether a pane appeared or vanished.
  const bool positiveWasEmpty = positive_.IsEmpty();
  const bool negativeWasEmpty = negative_.IsEmpty();
  if (density != nullptr && IsDataValid()) {
    const DensityValues& h = density->GetHistogram();
    const double step = DensityScale::GetLogStep(h.intervalBase, h.bandsPerInterval);
    const std::uint64_t n = h.GetTotal();
    double p = 0.0;
    const MeasEvalSettings* eval = GetEvalSettings();
    // The order counts: the positive pane is given the negative pane's state from before this
    // rebuild, the negative pane the positive one's state from after it.
    positive_.Rebuild(&h.positive, step, n, eval, negative_.HasSeen(), p);
    negative_.Rebuild(&h.negative, step, n, eval, positive_.HasSeen(), p);
    // Both panes get the same range from 0 to p, so bar heights can be compared between them.
    for (WindowForDensity* pane : {&positive_, &negative_}) pane->GetOrdinate()->SetDataRange(0, p, DBL_MAX, DBL_MAX);
  } else {
    positive_.Clear();
    negative_.Clear();
  }
  if (positiveWasEmpty != positive_.IsEmpty() || negativeWasEmpty != negative_.IsEmpty()) {
    LayoutSignalWindows(plotRect_.left, plotRect_.right, plotRect_.top, plotRect_.bottom, 0);
  }
  // Last, because the view works on the panes as they now are.
  view_->RebuildPanes();
}

void CGraphDensity::DrawPane(WindowForDensity& pane) {
  CDC* dc = &m_memDC;
  dc->SetTextColor(GetTheme().Colour(15));
  pane.DrawYAxis(dc, pane.GetPlotRect());
  pane.DrawXAxis(dc, pane.GetPlotRect());
  // Relies on DrawData having returned already when there are no curve styles.
  ThemeColourSet& style = *curveStyles_.front();
  CPen* oldPen = dc->SelectObject(&style.pen);
  CBrush* oldBrush = dc->SelectObject(&style.brush);
  pane.ClipTo(dc);
  pane.DrawOctaveBarsFromMap(dc, pane.GetPercentages(), pane.GetFirstClass(), pane.GetLastClass(), pane.IsPositive());
  pane.Unclip(dc);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CGraphDensity::DrawCursor(WindowForDensity& pane) {
  CDC* dc = &m_memDC;
  const int k = view_->GetCursorClass();
  const double percentage = pane.GetPercentage(k);
  double low = 0, high = 0;
  pane.GetBounds(k, low, high);
  pane.ClipTo(dc);
  // Class k covers k to k + 1 on the axis, so the cross stands in its middle: class 3 is marked at
  // 3.5.
  pane.DrawCursorCross(dc, &GetTheme().graphPens[kCursorPen], k + 0.5, percentage, false, false);
  pane.Unclip(dc);
  const int digits = pane.GetLabelPrecision();
  cursorText_.Format(L"A=(%s, %s); Y=%s%%; n=%d; tot=%d", FormatNumber(low, digits, false, false, false, false),
                     FormatNumber(high, digits, false, false, false, false),
                     FormatFixedDigits(percentage, 1, false), pane.GetCount(k),
                     static_cast<long long>(pane.GetTotal()));
  CFont* old = dc->SelectObject(smallFont_);
  pane.DrawTextLineRight(dc, cursorText_, 0);
  dc->SelectObject(old);
}

void CGraphDensity::DrawData() {
  if (buffer_ == nullptr || curveStyles_.empty()) return;
  // The rebuild comes before the validity test below, so data that became invalid empties the
  // panes instead of leaving old bars.
  if (stale_) {
    stale_ = false;
    RebuildPanes();
  }
  for (WindowForDensity* pane : {&negative_, &positive_}) {
    if (!pane->IsEmpty()) DrawPane(*pane);
  }
  if (!IsDataValid()) return;
  cursorText_.Empty();
  if (cursorTextOn) {
    // A rebuild may have changed the classes since the cursor was set, so it is clamped before it
    // is drawn.
    view_->ClampCursor();
    if (!view_->GetCurrentPane()->IsEmpty()) DrawCursor(*view_->GetCurrentPane());
  }
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  // Opaque text keeps the units readable over the bars; the old mode is restored below.
  const int mode = dc->SetBkMode(OPAQUE);
  dc->SetBkColor(theme.Colour(6));
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  for (WindowForDensity* pane : {&negative_, &positive_}) {
    if (pane->IsEmpty()) continue;
    const RECT& plot = pane->GetPlotRect();
    RECT r{plot.left, plot.top, plot.right - 2, plot.bottom};
    dc->DrawText(abscissaUnitText_, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    RECT t{plot.left + 2, plot.top, plot.right, plot.bottom};
    dc->DrawText(ordinateUnitText_, &t, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
  dc->SelectObject(old);
  dc->SetBkMode(mode);
  DrawMessageLine(staticWindow_);
}
