/*
 * Draws a sampled time signal as a line over the sample index or as a ring whose angles follow the
 * tacho pulses. BuildView puts one of the two panes into the view and sets up the axis labels.
 * Recompute marks the angles and totals as out of date and sets the ranges and the cursor, and
 * DrawData works out what it needs of them before it draws. Sample count, values and flag bytes
 * are fetched from the buffer at each use, while the angles and totals last from one redraw to the
 * next.
 */
#include "graphs/spectrum/CGraphTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "buffers/signals/DataBufferTime.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeValuesCreatorDegrees.h"
#include "graphs/base/View.h"
#include "graphs/spectrum/DefinedStats.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kAxesPen = 4;
constexpr int kTachoPen = 8;
constexpr int kTextFont = 8;
constexpr BYTE kPulse = 1;
constexpr double kTurn = 2.0 * std::numbers::pi;

bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

}  // namespace

// The totals start at the negated no-value number. An RMS or a largest magnitude is not negative,
// so DrawData can read a total below 0 as not yet computed, while a positive no-value result means
// computed over no defined sample. This needs UndefinedValue() to be positive.
CGraphTime::CGraphTime() : totalRms_(-m7100::UndefinedValue()), totalPeak_(-m7100::UndefinedValue()) {
  linear_.GetAbscissa()->SetTopExtension(1.0);
}

bool CGraphTime::IsCircular() const {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr && settings->GetTimeView() == 1;
}

bool CGraphTime::InDegrees() const {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr && settings->GetTimeAxisUnit() == 1;
}

// Gives 0 for no buffer, another buffer type or one without data, so a count above 0 also tells
// callers that buffer_ is a time buffer.
int CGraphTime::SampleCount() const {
  auto* time = dynamic_cast<m7100::DataBufferTime*>(buffer_);
  if (time == nullptr || !time->HasData()) return 0;
  // A header count beyond the stored samples is cut to them.
  const int stored = static_cast<int>(std::min<std::uint32_t>(time->GetCapacity(), 0x7FFFFFFF));
  const int n = std::min({const_cast<CGraphTime*>(this)->IndexWindow().GetRecordCount(), time->GetArrayLength(), stored});
  return std::max(n, 0);
}

const double* CGraphTime::Samples() const {
  auto* time = dynamic_cast<m7100::DataBufferTime*>(buffer_);
  return time != nullptr ? time->GetSamples() : nullptr;
}

const BYTE* CGraphTime::Flags() const {
  auto* time = dynamic_cast<m7100::DataBufferTime*>(buffer_);
  return time != nullptr ? time->GetStatusBytes() : nullptr;
}

bool CGraphTime::CanZoomInX() {
  const TrendView& view = IndexWindow();
  return IsDataValid() && minimumSpan < view.GetLastShown() - view.GetFirstShown();
}

bool CGraphTime::CanZoomOutX() { return CGraphDynamic::CanZoomOutX(); }
bool CGraphTime::CanPanXBack() { return CGraphDynamic::CanPanXBack(); }
bool CGraphTime::CanPanXForward() { return CGraphDynamic::CanPanXForward(); }

// Vertical zoom and pan act on the line's ordinate alone, so the ring refuses them here and in the
// methods below.
bool CGraphTime::CanZoomInY() { return IsDataValid() && !IsCircular() && linear_.GetOrdinate()->IsZoomable(); }

bool CGraphTime::CanZoomOutY() {
  const Axe& y = *linear_.GetOrdinate();
  return !IsCircular() && y.IsZoomable() && (y.GetFullMax() > y.GetShownMax() || y.GetShownMin() > y.GetFullMin());
}

bool CGraphTime::CanPanYUp() { return !IsCircular() && linear_.GetOrdinate()->GetFullMax() > linear_.GetOrdinate()->GetShownMax(); }

bool CGraphTime::CanPanYDown() {
  return !IsCircular() && linear_.GetOrdinate()->GetShownMin() > linear_.GetOrdinate()->GetFullMin();
}

// Zooms about the sample under the cursor, or about 0 when the cursor is outside the samples or
// that sample holds no number. The index is checked before v[c] is read.
void CGraphTime::ZoomInY() {
  if (IsCircular()) return;
  const int c = IndexWindow().GetCursor();
  const double* v = Samples();
  const double at = v != nullptr && c >= 0 && c < SampleCount() && Defined(v[c]) ? v[c] : 0.0;
  linear_.GetOrdinate()->ZoomInAt(at);
}

void CGraphTime::ZoomOutY() {
  if (IsCircular()) return;
  const int c = IndexWindow().GetCursor();
  const double* v = Samples();
  const double at = v != nullptr && c >= 0 && c < SampleCount() && Defined(v[c]) ? v[c] : 0.0;
  linear_.GetOrdinate()->ZoomOutAt(at);
}

void CGraphTime::PanYUp(int) {
  if (!IsCircular()) linear_.GetOrdinate()->PanForward();
}

void CGraphTime::PanYDown(int) {
  if (!IsCircular()) linear_.GetOrdinate()->PanBack();
}

// The whole-range flag needs a trigger-controlled measurement and a shown range that covers the
// available one: with 0..1023 available, showing 0..1023 sets it and showing 100..500 clears it.
void CGraphTime::UpdateXAxisRange() {
  const TrendView& view = IndexWindow();
  const bool whole = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsTriggerControlled() &&
                     view.GetFirstShown() <= view.GetFirstAvailable() && view.GetLastShown() >= view.GetLastAvailable();
  linear_.GetAbscissa()->SetWholeRangeFlag(whole);
  linear_.GetAbscissa()->SetFixedRange(view.GetFirstShown(), view.GetLastShown());
}

void CGraphTime::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  const RECT rect{left, top, right, bottom};
  linear_.SetPlotRect(rect, 1, true);
  circular_.SetPlotRect(rect, 1, true);
}

void CGraphTime::ResetOrdinateRange() { linear_.GetOrdinate()->ResetDataRange(); }

void CGraphTime::BuildHeaderTexts() {
  if (buffer_ != nullptr) linear_.GetAbscissa()->SetWholeRangeFlag(buffer_->GetCurrentMeasDef().IsTriggerControlled());
  CGraphDynamicTimeOrbit::BuildHeaderTexts();
  SetTimeAxisScale(linear_);
}

void CGraphTime::BuildView() {
  anglesStale_ = true;
  CGraphDynamicTimeOrbit::BuildView();
  if (buffer_ == nullptr) return;
  const MeasEvalSettings* settings = GetEvalSettings();
  if (settings != nullptr) {
    linear_.GetOrdinate()->SetRangeMode(static_cast<int>(settings->GetScaleMode()));
    circular_.GetOrdinate()->SetRangeMode(static_cast<int>(settings->GetScaleMode()));
  }
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  auto view = std::make_unique<ViewDynamics>(&def, &IndexWindow());
  view->AddWindow(IsCircular() ? static_cast<SignalWindow*>(&circular_) : &linear_);
  SetView(std::move(view));
  if (InDegrees()) {
    auto labels = std::make_unique<AxeValuesCreatorDegrees>(Flags(), &IndexWindow(), buffer_);
    labels->SetMarkCount(SampleCount());
    // Ownership passes to the axis in the next line. This plain pointer is kept so that Recompute
    // can refresh the labels, and it must be taken before the move empties labels.
    degreeLabels_ = labels.get();
    linear_.GetAbscissa()->GetLabels().SetValuesCreator(std::move(labels));
  } else {
    // Cleared together with the creator, or Recompute would call through a pointer to labels the
    // axis no longer holds.
    degreeLabels_ = nullptr;
    linear_.GetAbscissa()->GetLabels().SetValuesCreator(nullptr);
  }
  abscissaFeedback_.SetRange(&IndexWindow(), def.IsTriggerControlled());
  abscissaFeedback_.SetAxes(linear_.GetAbscissa());
  ordinateFeedback_.SetAxes(linear_.GetOrdinate());
}

void CGraphTime::Recompute() {
  anglesStale_ = true;
  totalRms_ = totalPeak_ = -m7100::UndefinedValue();
  if (!IsDataValid()) {
    InvalidateIndexWindow();
    progressText_.Empty();
    speedText_.Empty();
    bufferMessage_.Empty();
    linear_.GetOrdinate()->ResetDataRange();
    return;
  }
  SyncIndexWindow();
  if (degreeLabels_ != nullptr) {
    degreeLabels_->SetMarkCount(SampleCount());
    degreeLabels_->Invalidate();
  }
  UpdateSpeedText();
  UpdateProgressText();
  UpdateBufferMessage();
  TrendView& view = IndexWindow();
  if (view.GetRecordCount() <= 0) return;
  const double lo = buffer_->GetMinimum();
  const double hi = buffer_->GetMaximum();
  const double nv = m7100::UndefinedValue();
  const double r = GetEvalSettings() != nullptr ? GetEvalSettings()->GetUserScale() : 1.0;
  for (SignalWindow2D* pane : {static_cast<SignalWindow2D*>(&linear_), static_cast<SignalWindow2D*>(&circular_)}) {
    pane->GetOrdinate()->SetDataRange(lo, hi, nv, nv);
    // The fixed range is symmetric only for a signal that goes below 0: with r = 10, a minimum of
    // -3 gives -10..10, and a minimum of 0.5, or an undefined one, gives 0..10.
    pane->GetOrdinate()->SetFixedRange(Defined(lo) && lo < 0.0 ? -r : 0.0, r);
  }
  // The cursor travels through pretrigger_.position: it is put in before the offset is applied and
  // written back afterwards, so a shift made there reaches the index window.
  pretrigger_.position = view.GetCursor();
  ApplyPretriggerOffset(linear_, pretrigger_, view.GetFirstAvailable(), view.GetLastAvailable());
  view.SetCursor(pretrigger_.position);
  // The header holds no separate offset of the values: they are shown as stored.
  valueOffset_ = 0.0;
  linear_.GetOrdinate()->SetOffset(valueOffset_);
}

// A negative index starts the search at 0. Without flag bytes the count comes back, which callers
// take as no pulse, as they do when the search runs out.
int CGraphTime::FindNextPulse(int index) const {
  const int n = SampleCount();
  const BYTE* flags = Flags();
  if (flags == nullptr) return n;
  for (int i = std::max(index, 0); i < n; ++i)
    if (flags[i] == kPulse) return i;
  return n;
}

// Each angle is the one before less the current step. With 1000 samples and pulses at 100, 300 and
// 550, the step is 2π/200 up to sample 300 and 2π/250 up to 550; it then stays, as no pulse
// follows. Sample 0 stands at the top, not the first pulse, and the pulses share one angle because
// a whole turn lies between them.
void CGraphTime::ComputeAngles() {
  const int n = SampleCount();
  if (angles_.size() < static_cast<std::size_t>(n)) angles_.resize(static_cast<std::size_t>(n));
  if (n <= 0) return;
  const double speed = buffer_->GetHeader().speed;
  const double period = buffer_->GetCurrentMeasDef().GetSamplePeriod();
  // Stays in use when there are fewer than two pulses. A speed of 25 with a period of 0.001 gives
  // 0.025 turns, or 9 degrees, a sample; without a speed the record fills one turn.
  double step = speed > 0.0 ? kTurn * speed * period : kTurn / n;
  const int p1 = FindNextPulse(0);
  int p2 = p1 < n ? FindNextPulse(p1 + 1) : n;
  if (p2 < n) step = kTurn / (p2 - p1);
  angles_[0] = std::numbers::pi / 2.0;
  // From the second pulse on, each pulse starts a turn that lasts until the next one.
  int nextChange = p2;
  for (int i = 1; i < n; ++i) {
    angles_[static_cast<std::size_t>(i)] = angles_[static_cast<std::size_t>(i - 1)] - step;
    if (i == nextChange) {
      const int q = FindNextPulse(i + 1);
      if (q < n) step = kTurn / (q - i);
      nextChange = q;
    }
  }
}

void CGraphTime::DrawData() {
  const int n = SampleCount();
  const double* v = Samples();
  const TrendView& view = IndexWindow();
  if (totalRms_ < 0.0 || totalPeak_ < 0.0) ++totalsComputed_;
  // The totals cover the available range and not the shown one, so zooming leaves them as they
  // are.
  if (totalRms_ < 0.0) totalRms_ = DefinedRms(v, view.GetFirstAvailable(), view.GetLastAvailable(), n);
  if (totalPeak_ < 0.0) totalPeak_ = DefinedMaxAbs(v, view.GetFirstAvailable(), view.GetLastAvailable(), n);
  if (IsCircular()) {
    if (anglesStale_) ComputeAngles();
    DrawCircular();
  } else {
    DrawLinear();
  }
  DrawMessageSecondLine(linear_);
  // Cleared after a linear draw too, although no angles were computed. A change to the ring
  // therefore has to pass through BuildView or Recompute, which set the flag, before DrawCircular
  // reads angles_.
  anglesStale_ = false;
}

void CGraphTime::DrawLinear() {
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  const int n = SampleCount();
  const double* v = Samples();
  linear_.SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
  const RECT& rect = linear_.GetPlotRect();
  linear_.DrawXAxis(dc, rect);
  if (ordinateTextsOn) linear_.DrawYAxis(dc, rect);
  const bool dotted = GetInstrumentGlobals().graphGrid && GetCursorKind() == kSingleCursor;
  if (ordinateTextsOn) {
    linear_.DrawXGridLines(dc, rect, dotted);
    linear_.DrawYGridLines(dc, rect, dotted);
  }
  linear_.ClipTo(dc);
  Theme& theme = GetTheme();
  CPen* pen = curveStyles_.empty() ? &theme.graphPens[kAxesPen] : &curveStyles_.front()->pen;
  linear_.DrawLine(dc, pen, {v, static_cast<std::size_t>(n)}, view.GetFirstShown(), view.GetLastShown());
  DrawTriggerMark(linear_, view);
  RECT unitBox{};
  if (ordinateTextsOn && !ordinateUnitText_.IsEmpty()) {
    const CSize unit = GetTextSizeInFont(&theme.Font(kTextFont), ordinateUnitText_);
    unitBox = RECT{rect.left + 2, rect.top, rect.left + 2 + unit.cx, rect.top + unit.cy};
  }
  if (const BYTE* flags = Flags()) {
    // The tacho marks stand at the top of the plot, where the unit is written: they stop short
    // of it, so that it stays readable among them.
    if (unitBox.right > unitBox.left) dc->ExcludeClipRect(&unitBox);
    linear_.DrawSampleFlags(dc, &theme.graphPens[kTachoPen], {flags, static_cast<std::size_t>(n)}, view.GetFirstShown(),
                            view.GetLastShown());
    // Sets the plot's clip anew, so the cut-out around the unit applies to the tacho marks alone.
    linear_.ClipTo(dc);
  }
  // The cursor's value texts keep clear of the unit at the top left.
  linear_.KeepCursorTextsOutOf(unitBox);
  if (cursorTextOn) {
    DrawSpeedHarmonics(linear_);
    DrawBearingMarks(linear_);
    DrawCursorInfo(linear_, v, totalRms_, totalPeak_, L"Y");
  }
  linear_.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(kTextFont));
  DrawTextBottomRight(dc, InDegrees() ? GetAnglesCountingText() : abscissaUnitText_, rect);
  if (ordinateTextsOn) DrawTextTopLeft(dc, ordinateUnitText_, rect);
  dc->SelectObject(old);
  // The tacho marks stand at the top of the plot, under the readout's line.
  DrawCursorTextOnBackground(linear_);
}

void CGraphTime::DrawCircular() {
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  const int n = SampleCount();
  const double* v = Samples();
  Theme& theme = GetTheme();
  circular_.ClipTo(dc);
  circular_.DrawGrid(dc);
  CPen* pen = curveStyles_.empty() ? &theme.graphPens[kAxesPen] : &curveStyles_.front()->pen;
  // angles_ never shrinks and may be longer than the record; its first n entries are the current
  // ones. ComputeAngles has to have run for this record, or fewer than n may exist.
  const std::span<const double> angles(angles_.data(), static_cast<std::size_t>(n));
  circular_.DrawPolyline(dc, pen, {v, static_cast<std::size_t>(n)}, angles, view.GetFirstShown(), view.GetLastShown());
  if (const BYTE* flags = Flags())
    circular_.DrawFlagTicks(dc, &theme.graphPens[kTachoPen], {flags, static_cast<std::size_t>(n)}, angles,
                            view.GetFirstShown(), view.GetLastShown());
  const int c = view.GetCursor();
  const double at = v != nullptr && c >= 0 && c < n ? v[c] : m7100::UndefinedValue();
  if (c >= 0 && c < n) circular_.DrawRadius(dc, &theme.graphPens[kCursorPen], at, angles_[static_cast<std::size_t>(c)]);
  circular_.Unclip(dc);
  SetCursorTextTimeTotals(linear_, at, L"Y", totalRms_, totalPeak_);
  DrawCursorText(circular_);
}
