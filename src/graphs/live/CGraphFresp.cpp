/*
 * Draws a frequency response in one of eight views: amplitude over phase, real over imaginary
 * part, the Nyquist curve, amplitude, phase or coherence alone, the two time signals, or the two
 * spectra. BuildView prepares the transforms, the axes, the mouse view and the axis feedbacks;
 * DrawData then refreshes the value spans from the buffer's signal sets and draws the panes of the
 * current view. The frequency panes share the range and cursor of IndexWindow(), whereas view 6
 * uses those of the buffer's time view, so the cursor, zoom and pan methods branch on the view
 * number.
 */
#include "graphs/live/CGraphFresp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "buffers/signals/DataBufferFresp.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/signals/SignalCharacteristics.h"
#include "datamodel/signals/SignalSet.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/View.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "texts/UnitTexts.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kCoherencePen = 11;
// Above 1, so that a coherence of 1 and the tick drawn at that level stay clear of the pane's top
// edge.
constexpr double kCoherenceTop = 1.2;

// The undefined marker is tested as well as NaN and infinity, because signal sets can hold it in
// place of a value.
bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// An index outside the series gives the undefined value, so a cursor on an empty or shorter series
// simply shows no cross and no zoom centre.
double At(std::span<const double> v, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : m7100::UndefinedValue();
}

bool ShownInsideFull(const Axe& axis) {
  // One cut end is enough: 0 to 50 out of 0 to 100 can still be zoomed out.
  return axis.GetShownMin() > axis.GetFullMin() || axis.GetShownMax() < axis.GetFullMax();
}

// Largest absolute value and peak of a set, 0 when it has none or they are no numbers.
void Extent(m7100::SignalSet* set, double& maxAbs, double& peak) {
  // Cleared first, so each early return below reports an empty extent.
  maxAbs = peak = 0.0;
  if (set == nullptr || set->GetValueVector(0).empty()) return;
  const std::shared_ptr<m7100::SignalCharacteristics> c = set->GetCharacteristics(0);
  if (c == nullptr) return;
  const double a = c->GetMaxAbs();
  const double p = c->GetPeak();
  maxAbs = IsNumber(a) ? std::fabs(a) : 0.0;
  // The peak is never less than the largest absolute value: with maxAbs 3 a peak of 2 becomes 3,
  // and a peak that is no number becomes 3 too.
  peak = IsNumber(p) ? std::max(std::fabs(p), maxAbs) : maxAbs;
}

// [first, last] moved into [low, high] keeping its width where the range allows.
void ShiftInto(int& first, int& last, int low, int high) {
  // Within 0 to 100, -5 to 15 becomes 0 to 20 and 90 to 120 becomes 70 to 100. A range of width
  // 150 fits neither way and ends as 0 to 100.
  const int width = last - first;
  if (first < low) {
    first = low;
    last = low + width;
  }
  if (last > high) {
    last = high;
    first = std::max(low, high - width);
  }
}

}  // namespace

CGraphFresp::CGraphFresp() {
  heightClass_ = 3;
  for (Pane p : {kPhaseA, kPhaseB}) {
    panes_[p].GetOrdinate()->SetRangeMode(2);
    panes_[p].GetOrdinate()->SetZoomable(false);
  }
  // BuildView sets no scale for the coherence ordinates, so the fixed range from 0 to 1.2 given
  // here holds for all views.
  for (Pane p : {kCoherence, kCoherenceOverA, kCoherenceOverB, kCoherenceOverC}) {
    Axe* y = panes_[p].GetOrdinate();
    y->SetRangeMode(2);
    y->SetFixedRange(0, kCoherenceTop);
    y->SetZoomable(false);
    y->SetTickStyle(3);
  }
}

CGraphFresp::~CGraphFresp() = default;

// Null for a missing buffer and for one of another kind; callers test for it before they use the
// result.
m7100::DataBufferFresp* CGraphFresp::Fresp() const { return dynamic_cast<m7100::DataBufferFresp*>(buffer_); }

int CGraphFresp::GetFrespView() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  // Without settings the graph falls back to view 0, amplitude over phase.
  return eval != nullptr ? static_cast<int>(eval->GetFrfView()) : 0;
}

// The one place that ties a series to its signal set in the buffer. Null means there is no such
// set, and DrawData then empties the values of that series.
m7100::SignalSet* CGraphFresp::SetOf(Series s) const {
  m7100::DataBufferFresp* f = Fresp();
  if (f == nullptr) return nullptr;
  switch (s) {
    case kAmplitude: return f->GetViewOutput();
    case kPhase: return f->GetPhaseViewOutput();
    case kCoh: return f->GetInputCSet();
    case kRe: return f->GetRealImagOutputA();
    case kIm: return f->GetRealImagOutputB();
    case kTin: return f->GetResultSetA();
    case kTout: return f->GetResultSetB();
    case kAin: return f->GetFrfViewOutput();
    case kAout: return f->GetFrfViewOutputB();
    default: return nullptr;
  }
}

// A span into the signal set's own vector as of the last DrawData, not a copy, so it should not be
// kept across an update of the buffer.
std::span<const double> CGraphFresp::Values(Series s) { return values_[s]; }

std::vector<SignalWindow*> CGraphFresp::GetShownPanes() {
  // The order matters for the mouse: the router takes the first pane that holds the point, and a
  // coherence overlay covers the same rectangle as its main pane. Overlays therefore come after
  // the panes they lie on.
  switch (GetFrespView()) {
    case 0: return {&panes_[kAmplitudeA], &panes_[kPhaseA], &panes_[kCoherenceOverA]};
    case 1: return {&panes_[kReal], &panes_[kImaginary], &panes_[kCoherenceOverA], &panes_[kCoherenceOverC]};
    case 2: return {&nyquist_};
    case 3: return {&panes_[kAmplitudeB], &panes_[kCoherenceOverB]};
    case 4: return {&panes_[kPhaseB]};
    case 5: return {&panes_[kCoherence]};
    case 6: return {&panes_[kInputTime], &panes_[kOutputTime]};
    case 7: return {&panes_[kInputSpectrum], &panes_[kOutputSpectrum]};
    default: return {};
  }
}

TrendView* CGraphFresp::GetTimeSignalRange() {
  m7100::DataBufferFresp* f = Fresp();
  return f != nullptr ? &f->GetTimeView() : nullptr;
}

int* CGraphFresp::GetSecondCursorIndexRef() {
  TrendView* t = GetTimeSignalRange();
  // The caller gets the address of the time view's cursor, so a write through it moves the cursor
  // without the clamping of KeepSecondCursorInView.
  return t != nullptr ? t->GetCursorRef() : nullptr;
}

int CGraphFresp::GetSecondIndexFirst() {
  TrendView* t = GetTimeSignalRange();
  return t != nullptr ? t->GetFirstAvailable() : 0;
}

int CGraphFresp::GetSecondIndexLast() {
  TrendView* t = GetTimeSignalRange();
  return t != nullptr ? t->GetLastAvailable() : 0;
}

// ---- Predicates

bool CGraphFresp::CanCursorRight() {
  // Only view 6 has a time axis; the other views step the frequency cursor of the base class.
  if (GetFrespView() != 6) return CGraphDynamic::CanCursorRight();
  TrendView* t = GetTimeSignalRange();
  return IsDataValid() && t != nullptr && t->GetCursor() < t->GetLastAvailable();
}

bool CGraphFresp::CanCursorLeft() {
  if (GetFrespView() != 6) return CGraphDynamic::CanCursorLeft();
  TrendView* t = GetTimeSignalRange();
  return IsDataValid() && t != nullptr && t->GetCursor() > t->GetFirstAvailable();
}

bool CGraphFresp::CanZoomInX() {
  if (!IsDataValid()) return false;
  switch (GetFrespView()) {
    case 6: {
      TrendView* t = GetTimeSignalRange();
      return t != nullptr && t->GetLastShown() - t->GetFirstShown() > minimumSpan;
    }
    // The abscissa of the Nyquist pane holds values, so its own axis answers here rather than the
    // index range.
    case 2: return nyquist_.GetAbscissa()->IsZoomable();
    default: return CGraphDynamic::CanZoomInX();
  }
}

bool CGraphFresp::CanZoomOutX() {
  if (!IsDataValid()) return false;
  switch (GetFrespView()) {
    case 6: {
      TrendView* t = GetTimeSignalRange();
      return t != nullptr && (t->GetFirstShown() > t->GetFirstAvailable() || t->GetLastShown() < t->GetLastAvailable());
    }
    case 2: return nyquist_.GetAbscissa()->IsZoomable() && ShownInsideFull(*nyquist_.GetAbscissa());
    default: return CGraphDynamic::CanZoomOutX();
  }
}

// One ordinate answers for the whole view. Views 4 and 5 give null, as phase and coherence are not
// zoomable, and the callers take null as no. View 7 is tested apart because its two spectra are
// scaled separately.
Axe* CGraphFresp::YAxisForZoom() {
  switch (GetFrespView()) {
    case 2: return nyquist_.GetOrdinate();
    case 6: return panes_[kInputTime].GetOrdinate();
    case 4:
    case 5: return nullptr;
    default: return panes_[kAmplitudeA].GetOrdinate();
  }
}

bool CGraphFresp::CanZoomInY() {
  if (!IsDataValid()) return false;
  if (GetFrespView() == 7) {
    return panes_[kInputSpectrum].GetOrdinate()->IsZoomable() || panes_[kOutputSpectrum].GetOrdinate()->IsZoomable();
  }
  Axe* y = YAxisForZoom();
  return y != nullptr && y->IsZoomable();
}

bool CGraphFresp::CanZoomOutY() {
  if (!IsDataValid()) return false;
  // There is something to zoom out to only when part of the full range is hidden.
  const auto can = [](const Axe* y) { return y != nullptr && y->IsZoomable() && ShownInsideFull(*y); };
  if (GetFrespView() == 7) {
    return can(panes_[kInputSpectrum].GetOrdinate()) || can(panes_[kOutputSpectrum].GetOrdinate());
  }
  return can(YAxisForZoom());
}

bool CGraphFresp::CanPanXBack() {
  if (!IsDataValid()) return false;
  switch (GetFrespView()) {
    case 6: {
      TrendView* t = GetTimeSignalRange();
      return t != nullptr && t->GetFirstShown() > t->GetFirstAvailable();
    }
    case 2: return nyquist_.GetAbscissa()->GetShownMin() > nyquist_.GetAbscissa()->GetFullMin();
    default: return CGraphDynamic::CanPanXBack();
  }
}

bool CGraphFresp::CanPanXForward() {
  if (!IsDataValid()) return false;
  switch (GetFrespView()) {
    case 6: {
      TrendView* t = GetTimeSignalRange();
      return t != nullptr && t->GetLastShown() < t->GetLastAvailable();
    }
    case 2: return nyquist_.GetAbscissa()->GetFullMax() > nyquist_.GetAbscissa()->GetShownMax();
    default: return CGraphDynamic::CanPanXForward();
  }
}

bool CGraphFresp::CanPanYUp() {
  if (!IsDataValid()) return false;
  const auto can = [](const Axe* y) { return y != nullptr && y->GetFullMax() > y->GetShownMax(); };
  if (GetFrespView() == 7) return can(panes_[kInputSpectrum].GetOrdinate()) || can(panes_[kOutputSpectrum].GetOrdinate());
  return can(YAxisForZoom());
}

bool CGraphFresp::CanPanYDown() {
  if (!IsDataValid()) return false;
  const auto can = [](const Axe* y) { return y != nullptr && y->GetShownMin() > y->GetFullMin(); };
  if (GetFrespView() == 7) return can(panes_[kInputSpectrum].GetOrdinate()) || can(panes_[kOutputSpectrum].GetOrdinate());
  return can(YAxisForZoom());
}

double* CGraphFresp::GetCursorValues() {
  const MeasEvalSettings* eval = GetEvalSettings();
  const int primary = eval != nullptr ? eval->GetPrimaryCursor() : 0;
  const int view = GetFrespView();
  Series s = kAmplitude;
  // The order of the tests decides. Views 3, 4 and 7 ignore the primary cursor, and after them a
  // primary cursor of 2 means coherence. In view 1, for example, 1 gives the real part, 2 the
  // coherence and 0 the imaginary part.
  if (view == 3 || view == 7) {
    s = kAmplitude;
  } else if (view == 4) {
    s = kPhase;
  } else if (view == 5 || primary == 2) {
    s = kCoh;
  } else if (view == 1) {
    s = primary == 1 ? kRe : kIm;
  } else {
    s = primary == 1 ? kPhase : kAmplitude;
  }
  // No length goes with the pointer, and it is null for a series without a signal set, so the
  // caller has to check both the pointer and its index.
  return const_cast<double*>(values_[s].data());
}

// ---- Time window

void CGraphFresp::ApplyTimeRange() {
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  // Both time panes get the same range, so input and output show the same samples above each
  // other.
  for (Pane p : {kInputTime, kOutputTime}) panes_[p].SetAbscissaRange(t->GetFirstShown(), t->GetLastShown(), false);
}

void CGraphFresp::SetTimeWindow(int first, int last) {
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  // Zooming, panning and cursor moves of view 6 all come through here, so they may ask for a range
  // that sticks out at either end.
  ShiftInto(first, last, t->GetFirstAvailable(), t->GetLastAvailable());
  t->SetShown(first, last);
  ApplyTimeRange();
}

void CGraphFresp::KeepSecondCursorInView() {
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  // The inner max keeps the upper bound from falling below the lower one when the time view is
  // empty; std::clamp is undefined for such bounds.
  const int c = std::clamp(t->GetCursor(), t->GetFirstAvailable(), std::max(t->GetFirstAvailable(), t->GetLastAvailable()));
  t->SetCursor(c);
  int first = t->GetFirstShown();
  int last = t->GetLastShown();
  const int width = last - first;
  if (c < first || c > last) {
    // A cursor that left the window is centred with the width kept: with 100 to 200 shown and the
    // cursor at 250, the window becomes 200 to 300.
    first = c - width / 2;
    last = first + width;
  }
  SetTimeWindow(first, last);
}

void CGraphFresp::CursorLeft(int steps) {
  if (GetFrespView() != 6) return CGraph::CursorLeft(steps);
  TrendView* t = GetTimeSignalRange();
  const std::span<const double> v = values_[kTin];
  if (t == nullptr || v.empty()) return;
  // The input signal alone guides the step, and both time panes follow, since they share one
  // cursor.
  t->SetCursor(panes_[kInputTime].StepCursorLeft(v.data(), t->GetFirstAvailable(), t->GetLastAvailable(), t->GetCursor(),
                                                  t->GetFirstShown(), t->GetLastShown(), steps,
                                                  GetInstrumentGlobals().cursorType == 0, true));
  KeepSecondCursorInView();
}

void CGraphFresp::CursorRight(int steps) {
  if (GetFrespView() != 6) return CGraph::CursorRight(steps);
  TrendView* t = GetTimeSignalRange();
  const std::span<const double> v = values_[kTin];
  if (t == nullptr || v.empty()) return;
  t->SetCursor(panes_[kInputTime].StepCursorRight(v.data(), t->GetFirstAvailable(), t->GetLastAvailable(),
                                                   t->GetCursor(), t->GetFirstShown(), t->GetLastShown(), steps,
                                                   GetInstrumentGlobals().cursorType == 0, true));
  KeepSecondCursorInView();
}

void CGraphFresp::ZoomInX() {
  const int view = GetFrespView();
  // The Nyquist pane is zoomed around the real part at the frequency cursor; ZoomInY does the same
  // with the imaginary part.
  if (view == 2) return nyquist_.GetAbscissa()->ZoomInAt(At(values_[kRe], IndexWindow().GetCursor()));
  if (view != 6) return CGraph::ZoomInX();
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  const int first = t->GetFirstShown();
  const int last = t->GetLastShown();
  int c = t->GetCursor();
  // A cursor out of sight would pull the window to another place, so it first moves to the middle
  // of what is shown.
  if (c < first || c > last) c = (first + last) / 2;
  t->SetCursor(c);
  // A quarter to each side halves the span: 0 to 400 with the cursor at 200 becomes 100 to 300.
  const int half = (last - first) / 4;
  // A window too narrow to halve stays as it is.
  if (half == 0) return;
  SetTimeWindow(c - half, c + half);
}

void CGraphFresp::ZoomOutX() {
  const int view = GetFrespView();
  if (view == 2) return nyquist_.GetAbscissa()->ZoomOutAt(At(values_[kRe], IndexWindow().GetCursor()));
  if (view != 6) return CGraph::ZoomOutX();
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  const int first = t->GetFirstShown();
  const int last = t->GetLastShown();
  int c = t->GetCursor();
  if (c < first || c > last) c = (first + last) / 2;
  t->SetCursor(c);
  // At least 1, or a window of a single sample could never grow. The full width to each side
  // doubles the span: 100 to 200 around 150 becomes 50 to 250.
  const int width = std::max(last - first, 1);
  SetTimeWindow(c - width, c + width);
}

void CGraphFresp::PanXBack(int steps) {
  const int view = GetFrespView();
  if (view == 2) return nyquist_.GetAbscissa()->PanBack();
  if (view != 6) return CGraph::PanXBack(steps);
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  // A fifth of the shown span per call, whatever steps says: 100 to 200 moves to 80 to 180. At the
  // first available sample SetTimeWindow stops the move and keeps the width.
  const int d = (t->GetLastShown() - t->GetFirstShown()) / 5;
  SetTimeWindow(t->GetFirstShown() - d, t->GetLastShown() - d);
}

void CGraphFresp::PanXForward(int steps) {
  const int view = GetFrespView();
  if (view == 2) return nyquist_.GetAbscissa()->PanForward();
  if (view != 6) return CGraph::PanXForward(steps);
  TrendView* t = GetTimeSignalRange();
  if (t == nullptr) return;
  const int d = (t->GetLastShown() - t->GetFirstShown()) / 5;
  SetTimeWindow(t->GetFirstShown() + d, t->GetLastShown() + d);
}

namespace {

void ZoomY(Axe* axis, double at, bool in) {
  // Without a number at the cursor there is no centre to zoom around, and the axis stays as it is.
  if (!IsNumber(at)) return;
  if (in) {
    axis->ZoomInAt(at);
  } else {
    axis->ZoomOutAt(at);
  }
}

}  // namespace

void CGraphFresp::ZoomInY() {
  const int c = IndexWindow().GetCursor();
  switch (GetFrespView()) {
    case 6:
      // The time signals have ordinates symmetric about zero, so they are zoomed around the centre
      // and not at the cursor value.
      panes_[kInputTime].GetOrdinate()->ZoomInCentered();
      panes_[kOutputTime].GetOrdinate()->ZoomInCentered();
      return;
    case 2: return ZoomY(nyquist_.GetOrdinate(), At(values_[kIm], c), true);
    case 7:
      // Amplitude ranges start at 0, so the spectra are zoomed around their base line.
      ZoomY(panes_[kInputSpectrum].GetOrdinate(), 0.0, true);
      ZoomY(panes_[kOutputSpectrum].GetOrdinate(), 0.0, true);
      return;
    default:
      // Views 0, 1 and 3 are handled together, hidden panes included. The two amplitude panes are
      // zoomed at the same value, so that they stay alike.
      ZoomY(panes_[kAmplitudeA].GetOrdinate(), At(values_[kAmplitude], c), true);
      ZoomY(panes_[kAmplitudeB].GetOrdinate(), At(values_[kAmplitude], c), true);
      ZoomY(panes_[kReal].GetOrdinate(), At(values_[kRe], c), true);
      ZoomY(panes_[kImaginary].GetOrdinate(), At(values_[kIm], c), true);
  }
}

void CGraphFresp::ZoomOutY() {
  const int c = IndexWindow().GetCursor();
  switch (GetFrespView()) {
    case 6:
      panes_[kInputTime].GetOrdinate()->ZoomOutCentered();
      panes_[kOutputTime].GetOrdinate()->ZoomOutCentered();
      return;
    case 2: return ZoomY(nyquist_.GetOrdinate(), At(values_[kIm], c), false);
    case 7:
      ZoomY(panes_[kInputSpectrum].GetOrdinate(), 0.0, false);
      ZoomY(panes_[kOutputSpectrum].GetOrdinate(), 0.0, false);
      return;
    default:
      ZoomY(panes_[kAmplitudeA].GetOrdinate(), At(values_[kAmplitude], c), false);
      ZoomY(panes_[kAmplitudeB].GetOrdinate(), At(values_[kAmplitude], c), false);
      ZoomY(panes_[kReal].GetOrdinate(), At(values_[kRe], c), false);
      ZoomY(panes_[kImaginary].GetOrdinate(), At(values_[kIm], c), false);
  }
}

void CGraphFresp::PanYUp(int) {
  // Up means towards larger values, hence PanForward; PanYDown mirrors this with PanBack on the
  // same axes.
  switch (GetFrespView()) {
    case 2: return nyquist_.GetOrdinate()->PanForward();
    case 6:
      for (Pane p : {kInputTime, kOutputTime}) panes_[p].GetOrdinate()->PanForward();
      return;
    case 7:
      for (Pane p : {kInputSpectrum, kOutputSpectrum}) panes_[p].GetOrdinate()->PanForward();
      return;
    default:
      for (Pane p : {kAmplitudeA, kAmplitudeB, kReal, kImaginary}) panes_[p].GetOrdinate()->PanForward();
  }
}

void CGraphFresp::PanYDown(int) {
  switch (GetFrespView()) {
    case 2: return nyquist_.GetOrdinate()->PanBack();
    case 6:
      for (Pane p : {kInputTime, kOutputTime}) panes_[p].GetOrdinate()->PanBack();
      return;
    case 7:
      for (Pane p : {kInputSpectrum, kOutputSpectrum}) panes_[p].GetOrdinate()->PanBack();
      return;
    default:
      for (Pane p : {kAmplitudeA, kAmplitudeB, kReal, kImaginary}) panes_[p].GetOrdinate()->PanBack();
  }
}

void CGraphFresp::UpdateXAxisRange() {
  const TrendView& view = IndexWindow();
  for (int p = 0; p < kPaneCount; ++p) {
    // The time panes are left out because their indices are samples, not spectral lines;
    // ApplyTimeRange sets them.
    if (IsFrequencyPane(p)) panes_[p].SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
  }
}

// ---- Building

void CGraphFresp::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  const RECT whole{left, top, right, bottom};
  const int h = bottom - top;
  // The bottom of a rectangle is exclusive, so both halves can use the same middle line: 0 to 201
  // splits into 0 to 100 and 100 to 201.
  const RECT upper{left, top, right, top + h / 2};
  const RECT lower{left, top + h / 2, right, bottom};
  // Every pane gets its place, whichever view is shown. A coherence overlay must have exactly the
  // rectangle of the pane it lies on, or its curve would not line up with the main one.
  for (Pane p : {kAmplitudeB, kPhaseB, kCoherence, kCoherenceOverB}) panes_[p].SetPlotRect(whole, 1, true);
  nyquist_.SetPlotRectEqualScale(whole, 1, true);
  for (Pane p : {kInputTime, kInputSpectrum, kCoherenceOverA, kAmplitudeA, kReal}) panes_[p].SetPlotRect(upper, 1, true);
  for (Pane p : {kOutputTime, kOutputSpectrum, kCoherenceOverC, kPhaseA, kImaginary}) panes_[p].SetPlotRect(lower, 1, true);
}

void CGraphFresp::BuildHeaderTexts() {
  CGraphDynamic::BuildHeaderTexts();
  m7100::DataBufferFresp* f = Fresp();
  if (f == nullptr) return;
  const MeasDef& def = f->GetCurrentMeasDef();
  const double period = def.GetSamplePeriod();
  SetAxisScaleFor(panes_[kInputTime], period, timeUnitText_);
  SetAxisScaleFor(panes_[kOutputTime], period, timeUnitText_);
  Theme& theme = GetTheme();
  const auto styleOf = [&](std::size_t i) {
    // Channels take the colour sets 2 to 5 in turn, so channel 5 gets set 2 + 1 = 3. A missing
    // channel falls back to set 0.
    return i < curveChannels_.size() ? &theme.colourSets[2 + curveChannels_[i] % 4] : &theme.colourSets[0];
  };
  firstChannelStyle_ = styleOf(0);
  secondChannelStyle_ = styleOf(1);
  const std::int32_t* lines = def.GetLinesPtrConst();
  // The line count gives the number of samples in a time record. Without one the length is 0 and
  // the time view is emptied below.
  const int length = lines != nullptr ? SampleRateForFmax(*lines) : 0;
  TrendView& time = f->GetTimeView();
  if (length > 0) {
    time.Update(length, period, 0.0);
  } else {
    time.SetRecordCount(0);
  }
  // The panes are given the range only after the time view knows its new length.
  ApplyTimeRange();
}

void CGraphFresp::BuildView() {
  m7100::DataBufferFresp* f = Fresp();
  if (f == nullptr) return;
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  // The options go in before the transforms, so that the update already runs with the current
  // phase range.
  f->SetDisplayOptions(globals.phaseRange == 1, 0);
  f->UpdateTransforms();
  const int view = GetFrespView();
  // Views 3 to 5 show a single pane and get class 1, the other known views class 2. An unknown
  // view gets 3, as in the constructor.
  heightClass_ = (view >= 3 && view <= 5) ? 1 : (view >= 0 && view <= 7) ? 2 : 3;
  abscissaUnitText_ = GetFrequencyUnitText();
  const MeasEvalSettings* eval = GetEvalSettings();
  // Abscissa kinds from 2 upwards are not used in this graph and become 0.
  const int axeX = eval != nullptr && eval->GetAxisKindX() < 2 ? static_cast<int>(eval->GetAxisKindX()) : 0;
  const int axeY = eval != nullptr ? static_cast<int>(eval->GetAxisKindY()) : 0;
  const int scale = eval != nullptr ? static_cast<int>(eval->GetScaleMode()) : 1;
  const double user = eval != nullptr ? eval->GetUserScale() : 1.0;
  const double rangeDb = eval != nullptr ? eval->GetDbRange() : 100.0;
  for (int p = 0; p < kPaneCount; ++p) {
    if (!IsFrequencyPane(p)) continue;
    panes_[p].GetAbscissa()->SetScaleKind(axeX, false);
    // Positions on these axes are line indices, so the scale is the width of one line in the
    // display unit: an axis step of 2.5 with a coefficient of 1 gives 2.5 per index.
    panes_[p].GetAbscissa()->SetScale(GetFrequencyUnitCoef() * IndexWindow().GetAxisStep());
  }
  // Only the amplitude ordinates need the user's scale as a display amplitude. The real, imaginary
  // and Nyquist axes below take it unconverted, from -user to user.
  const double userDisplay = f->ToDisplayAmplitude(user);
  for (Pane p : {kAmplitudeA, kAmplitudeB, kInputSpectrum, kOutputSpectrum}) {
    Axe* y = panes_[p].GetOrdinate();
    y->SetScaleKind(axeY, true);
    y->SetRangeMode(scale);
    y->SetDynamicRange(rangeDb);
    y->SetFixedRange(0, userDisplay);
  }
  for (Axe* axis : {panes_[kReal].GetOrdinate(), panes_[kImaginary].GetOrdinate(), nyquist_.GetAbscissa(),
                    nyquist_.GetOrdinate()}) {
    axis->SetRangeMode(scale);
    axis->SetFixedRange(-user, user);
  }
  panes_[kPhaseA].SetPhaseOrdinate();
  panes_[kPhaseB].SetPhaseOrdinate();
  // Mode 2 goes with a fixed range, and none is set for the time panes, so they use mode 1 in its
  // place.
  for (Pane p : {kInputTime, kOutputTime}) panes_[p].GetOrdinate()->SetRangeMode(scale == 2 ? 1 : scale);

  const MeasDef& def = f->GetCurrentMeasDef();
  if (view >= 0 && view <= 7) {
    // The view works on the range whose indices its panes draw: samples in view 6, spectral lines
    // otherwise. The wrong one would put a click on an unrelated index.
    auto object = std::make_unique<ViewDynamics>(&def, view == 6 ? &f->GetTimeView() : &IndexWindow());
    for (SignalWindow* pane : GetShownPanes()) object->AddWindow(pane);
    SetView(std::move(object));
    builtView_ = view;
  }
  // All twelve frequency abscissas belong to one range. SetAxes takes the first six and AddAxes
  // adds the rest, so the two calls keep this order.
  frequencyFeedback_.SetRange(&IndexWindow(), false);
  frequencyFeedback_.SetAxes(panes_[kInputSpectrum].GetAbscissa(), panes_[kOutputSpectrum].GetAbscissa(),
                             panes_[kAmplitudeB].GetAbscissa(), panes_[kPhaseB].GetAbscissa(),
                             panes_[kCoherence].GetAbscissa(), panes_[kAmplitudeA].GetAbscissa());
  frequencyFeedback_.AddAxes(panes_[kPhaseA].GetAbscissa(), panes_[kReal].GetAbscissa(),
                             panes_[kImaginary].GetAbscissa(), panes_[kCoherenceOverA].GetAbscissa(),
                             panes_[kCoherenceOverB].GetAbscissa(), panes_[kCoherenceOverC].GetAbscissa());
  timeFeedback_.SetRange(&f->GetTimeView(), false);
  timeFeedback_.SetAxes(panes_[kInputTime].GetAbscissa(), panes_[kOutputTime].GetAbscissa());
  // The Nyquist pane shows the real part across and the imaginary part upwards, so its two axes
  // are paired with the ordinates of those panes.
  ordinateFeedbacks_[0].SetAxes(panes_[kReal].GetOrdinate(), nyquist_.GetAbscissa());
  ordinateFeedbacks_[1].SetAxes(panes_[kImaginary].GetOrdinate(), nyquist_.GetOrdinate());
  ordinateFeedbacks_[2].SetAxes(panes_[kInputSpectrum].GetOrdinate());
  ordinateFeedbacks_[3].SetAxes(panes_[kOutputSpectrum].GetOrdinate());
  ordinateFeedbacks_[4].SetAxes(panes_[kInputTime].GetOrdinate());
  ordinateFeedbacks_[5].SetAxes(panes_[kOutputTime].GetOrdinate());
  ordinateFeedbacks_[6].SetAxes(panes_[kAmplitudeB].GetOrdinate(), panes_[kAmplitudeA].GetOrdinate());
  ordinateFeedbacks_[7].SetAxes(panes_[kPhaseB].GetOrdinate(), panes_[kPhaseA].GetOrdinate());
  ordinateFeedbacks_[8].SetAxes(panes_[kCoherence].GetOrdinate(), panes_[kCoherenceOverA].GetOrdinate(),
                                panes_[kCoherenceOverB].GetOrdinate(), panes_[kCoherenceOverC].GetOrdinate());
}

void CGraphFresp::Recompute() {
  // Only texts are handled here; the values are fetched at each DrawData.
  if (!IsDataValid()) {
    progressText_.Empty();
    speedText_.Empty();
    bufferMessage_.Empty();
    return;
  }
  UpdateProgressText();
  UpdateSpeedText();
  UpdateBufferMessage();
}

// ---- Drawing

void CGraphFresp::SetOrdinateRangeOf(SignalWindow& pane, Series series) {
  double maxAbs = 0, peak = 0;
  switch (series) {
    case kAmplitude:
    case kAin:
    case kAout:
      Extent(SetOf(series), maxAbs, peak);
      // Amplitudes are not negative, so both the range and the peak range start at 0.
      pane.GetOrdinate()->SetDataRange(0, maxAbs, 0, peak);
      return;
    case kRe:
    case kIm: {
      double a2 = 0, p2 = 0;
      Extent(SetOf(kRe), maxAbs, peak);
      Extent(SetOf(kIm), a2, p2);
      // Real and imaginary part share the larger extent, so equal heights mean equal values. With
      // extents of 3 and 5 both ordinates run from -5 to 5, and so does the Nyquist abscissa.
      const double m = std::max(maxAbs, a2);
      const double p = std::max(peak, p2);
      pane.GetOrdinate()->SetDataRange(-m, m, -p, p);
      if (&pane == &nyquist_) pane.GetAbscissa()->SetDataRange(-m, m, -p, p);
      return;
    }
    case kTin:
    case kTout:
      Extent(SetOf(series), maxAbs, peak);
      pane.GetOrdinate()->SetDataRange(-maxAbs, maxAbs, -peak, peak);
      return;
    default:
      // Phase and coherence keep the ranges they were set up with, whatever the data hold.
      return;
  }
}

void CGraphFresp::DrawFrame(SignalWindow& pane, const CString& unitText) {
  Theme& theme = GetTheme();
  CDC* dc = &m_memDC;
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  const RECT& plot = pane.GetPlotRect();
  RECT r{plot.left, plot.top, plot.right - 2, plot.bottom};
  const bool time = &pane == &panes_[kInputTime] || &pane == &panes_[kOutputTime];
  // The Nyquist abscissa holds real parts, not frequencies.
  const CString& bottomText = time ? timeUnitText_ : &pane == &nyquist_ ? unitText : abscissaUnitText_;
  dc->DrawText(bottomText, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  RECT t{plot.left + 2, plot.top, plot.right, plot.bottom};
  dc->DrawText(unitText, &t, DT_LEFT | DT_TOP | DT_SINGLELINE);
  dc->SetBkMode(mode);
  dc->SelectObject(old);
}

// The grid option stands for the dotted minor lines; without it the panes have no grid at all.
void CGraphFresp::DrawGrid(SignalWindow& pane) {
  if (!GetInstrumentGlobals().graphGrid) return;
  pane.DrawXGridLines(&m_memDC, pane.GetPlotRect(), true);
  pane.DrawYGridLines(&m_memDC, pane.GetPlotRect(), true);
}

void CGraphFresp::DrawPane(SignalWindow& pane, Series series, CPen* pen, bool stems, const CString& unitText) {
  CDC* dc = &m_memDC;
  // The range has to come first, because the axes, the grid and the curve are all drawn with it.
  SetOrdinateRangeOf(pane, series);
  pane.DrawXAxis(dc, pane.GetPlotRect());
  pane.DrawYAxis(dc, pane.GetPlotRect());
  DrawGrid(pane);
  const bool time = series == kTin || series == kTout;
  // Dereferenced without a test: DrawData returns early unless the buffer is a frequency response
  // one, and then the time view exists.
  const TrendView& view = time ? *GetTimeSignalRange() : IndexWindow();
  const std::span<const double> v = values_[series];
  pane.ClipTo(dc);
  if (stems) {
    pane.DrawStems(dc, pen, v, view.GetFirstShown(), view.GetLastShown());
  } else {
    pane.DrawLine(dc, pen, v, view.GetFirstShown(), view.GetLastShown());
  }
  const double value = At(v, view.GetCursor());
  // Over a gap in the data the cross is left out rather than drawn at a meaningless height.
  if (!v.empty() && IsNumber(value)) {
    const bool texts = GetInstrumentGlobals().showCursorValues;
    pane.DrawCursorCross(dc, &GetTheme().graphPens[kCursorPen], view.GetCursor(), value, texts, texts);
  }
  pane.Unclip(dc);
  DrawFrame(pane, unitText);
}

namespace {

CString UnitTextOf(m7100::SignalSet* set) {
  return set != nullptr && set->GetUnit() != nullptr ? FormatAxisUnit(set->GetUnit().get()) : CString();
}

CString NameOf(m7100::SignalSet* set, const wchar_t* fallback = L"") {
  const std::wstring name = set != nullptr ? set->GetNameSource().GetName() : std::wstring();
  // The fallback also covers a set that exists but has an empty name.
  return name.empty() ? CString(fallback) : CString(name);
}

}  // namespace

void CGraphFresp::DrawCoherenceOverlay(Pane overlay) {
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  SignalWindowProporcional& pane = panes_[overlay];
  CPen* pen = &GetTheme().graphPens[kCoherencePen];
  // Drawn before the main curve, which then lies on top. The overlay has no axis of its own, so
  // only the tick at 1.0 tells its scale.
  pane.ClipTo(dc);
  pane.DrawLine(dc, pen, values_[kCoh], view.GetFirstShown(), view.GetLastShown());
  pane.Unclip(dc);
  pane.DrawLevelTick(dc, pen, 1.0);
}

void CGraphFresp::DrawAmplitudePane(Pane amplitude, Pane overlay) {
  const MeasEvalSettings* eval = GetEvalSettings();
  const std::uint32_t lines = eval != nullptr ? eval->GetThreeWayGraphLines() : 0;
  Theme& theme = GetTheme();
  SignalWindowProporcional& pane = panes_[amplitude];
  m7100::SignalSet* set = SetOf(kAmplitude);
  DrawCoherenceOverlay(overlay);
  // Value 0 draws a line with the envelope, 1 stems alone, 2 stems with the envelope, and other
  // values a line alone. Without settings the value is 0.
  DrawPane(pane, kAmplitude, &theme.colourSets[0].pen, lines == 1 || lines == 2, UnitTextOf(set));
  if (lines == 0 || lines == 2) {
    const TrendView& view = IndexWindow();
    pane.ClipTo(&m_memDC);
    pane.DrawMaxEnvelope(&m_memDC, &theme.colourSets[1].pen, values_[kAmplitude], view.GetFirstShown(),
                         view.GetLastShown());
    pane.Unclip(&m_memDC);
  }
  if (set != nullptr) DrawCurveBands(pane, *set);
  const int c = IndexWindow().GetCursor();
  // The text also carries the coherence at the same line, so one cursor reads both curves of the
  // pane. It has to be set before DrawCursorText puts it out.
  SetCursorTextCoherence(pane, At(values_[kAmplitude], c), NameOf(set), At(values_[kCoh], c), panes_[overlay]);
  DrawCursorText(pane);
  if (set != nullptr) DrawPointTableSingle(pane, *set);
}

void CGraphFresp::DrawOverlayPane(Pane paneId, Pane overlay, Series series) {
  SignalWindowProporcional& pane = panes_[paneId];
  m7100::SignalSet* set = SetOf(series);
  DrawCoherenceOverlay(overlay);
  DrawPane(pane, series, &GetTheme().colourSets[0].pen, false, UnitTextOf(set));
  const int c = IndexWindow().GetCursor();
  SetCursorTextCoherence(pane, At(values_[series], c), NameOf(set), At(values_[kCoh], c), panes_[overlay]);
  DrawCursorText(pane);
  if (set != nullptr) DrawPointTableSingle(pane, *set);
}

void CGraphFresp::DrawPhasePane(Pane paneId) {
  SignalWindowProporcional& pane = panes_[paneId];
  pane.SetPhaseOrdinate();
  m7100::SignalSet* set = SetOf(kPhase);
  // The unit is the angle text and not the set's own unit, as in the other panes.
  DrawPane(pane, kPhase, &GetTheme().colourSets[0].pen, false, GetAnglesCountingText());
  SetCursorTextPhase(pane, At(values_[kPhase], IndexWindow().GetCursor()), NameOf(set));
  DrawCursorText(pane);
  if (set != nullptr) DrawPointTableSingle(pane, *set);
}

void CGraphFresp::DrawNyquist() {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  // Asking for the real part is enough, because that case covers both parts and sets both axes of
  // this pane.
  SetOrdinateRangeOf(nyquist_, kRe);
  nyquist_.DrawXAxis(dc, nyquist_.GetPlotRect());
  nyquist_.DrawYAxis(dc, nyquist_.GetPlotRect());
  DrawGrid(nyquist_);
  const TrendView& view = IndexWindow();
  nyquist_.ClipTo(dc);
  // Each point pairs the real and imaginary part of one line. The shown frequency range picks the
  // lines, so zooming in frequency elsewhere shortens this curve.
  nyquist_.DrawPolyline(dc, &theme.colourSets[0].pen, values_[kRe], values_[kIm], view.GetFirstShown(),
                        view.GetLastShown());
  const int c = view.GetCursor();
  const double re = At(values_[kRe], c);
  const double im = At(values_[kIm], c);
  // The vector needs both parts; one undefined part leaves it out.
  if (IsNumber(re) && IsNumber(im)) nyquist_.DrawVector(dc, &theme.graphPens[kCursorPen], re, im);
  nyquist_.Unclip(dc);
  m7100::SignalSet* reSet = SetOf(kRe);
  m7100::SignalSet* imSet = SetOf(kIm);
  DrawFrame(nyquist_, UnitTextOf(imSet));
  SetCursorTextXY(nyquist_, NameOf(reSet), re, NameOf(imSet), im);
  DrawCursorText(nyquist_);
  // The marked lines read as frequencies, as in the other views.
  if (reSet != nullptr && imSet != nullptr)
    DrawPointTable(nyquist_, *reSet, *imSet, panes_[kAmplitudeA].GetAbscissa());
}

void CGraphFresp::DrawTimePane(Pane paneId, Series series, CPen* pen, int window) {
  SignalWindowProporcional& pane = panes_[paneId];
  m7100::SignalSet* set = SetOf(series);
  DrawPane(pane, series, pen, false, UnitTextOf(set));
  // The window's start may lie left of the shown samples.
  pane.ClipTo(&m_memDC);
  DrawTriggerMark(pane, *GetTimeSignalRange());
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  // The input signal has the first window of the definition, the output signal the second.
  DrawTimeWindowMark(pane, window == 0 ? def.GetWindowPtrConst() : def.GetSecondWindowPtrConst(),
                     GetTimeSignalRange()->GetLastShown());
  pane.Unclip(&m_memDC);
  const int cursor = GetTimeSignalRange()->GetCursor();
  SetCursorTextTime(pane, At(values_[series], cursor), NameOf(set, series == kTin ? L"Tin" : L"Tout"), cursor);
  DrawCursorText(pane);
}

void CGraphFresp::DrawSpectrumPane(Pane paneId, Series series, CPen* pen, bool stems) {
  SignalWindowProporcional& pane = panes_[paneId];
  m7100::SignalSet* set = SetOf(series);
  DrawPane(pane, series, pen, stems, UnitTextOf(set));
  SetCursorTextAmplitude(pane, At(values_[series], IndexWindow().GetCursor()),
                         NameOf(set, series == kAin ? L"Ain" : L"Aout"));
  DrawCursorText(pane);
  if (set != nullptr) DrawPointTableSingle(pane, *set);
}

void CGraphFresp::DrawData() {
  // The draw methods below use the buffer and the time view without testing them again, so they
  // rely on this return.
  if (Fresp() == nullptr || !IsDataValid()) return;
  for (int s = 0; s < kSeriesCount; ++s) {
    m7100::SignalSet* set = SetOf(static_cast<Series>(s));
    if (set == nullptr) {
      // Emptied, so that no span to the values of an earlier set remains.
      values_[static_cast<std::size_t>(s)] = {};
      continue;
    }
    // Each set is brought up to date before its vector is taken, as an update may move the values.
    // This is done for all series on every draw, since the overlays, cursor texts and zoom centres
    // read series beyond the main curve.
    const std::vector<double>& v = set->Update(0).GetValueVector(0);
    values_[static_cast<std::size_t>(s)] = {v.data(), v.size()};
  }
  UpdateXAxisRange();
  Theme& theme = GetTheme();
  const MeasEvalSettings* eval = GetEvalSettings();
  switch (GetFrespView()) {
    case 0:
      DrawAmplitudePane(kAmplitudeA, kCoherenceOverA);
      DrawPhasePane(kPhaseA);
      break;
    case 1:
      DrawOverlayPane(kReal, kCoherenceOverA, kRe);
      DrawOverlayPane(kImaginary, kCoherenceOverC, kIm);
      break;
    case 2: DrawNyquist(); break;
    case 3: DrawAmplitudePane(kAmplitudeB, kCoherenceOverB); break;
    case 4: DrawPhasePane(kPhaseB); break;
    case 5: {
      SignalWindowProporcional& pane = panes_[kCoherence];
      DrawPane(pane, kCoh, &theme.graphPens[kCoherencePen], false, CString());
      SetCursorTextFixed(pane, At(values_[kCoh], IndexWindow().GetCursor()), NameOf(SetOf(kCoh)));
      DrawCursorText(pane);
      if (m7100::SignalSet* set = SetOf(kCoh)) DrawPointTableSingle(pane, *set);
      break;
    }
    case 6: {
      TrendView* t = GetTimeSignalRange();
      const std::int32_t* lines = buffer_->GetCurrentMeasDef().GetLinesPtrConst();
      const int length = lines != nullptr ? SampleRateForFmax(*lines) : 0;
      // The line count may have changed since the header texts were built; the time view is
      // resized only then.
      if (length > 0 && t->GetRecordCount() != length) t->Update(length, buffer_->GetCurrentMeasDef().GetSamplePeriod(), 0.0);
      ApplyTimeRange();
      // The cursor goes through pretrigger_ and both panes before it is written back, so both time
      // panes are drawn with the same final position.
      pretrigger_.position = t->GetCursor();
      ApplyPretriggerOffset(panes_[kInputTime], pretrigger_, t->GetFirstAvailable(), t->GetLastAvailable());
      ApplyPretriggerOffset(panes_[kOutputTime], pretrigger_, t->GetFirstAvailable(), t->GetLastAvailable());
      t->SetCursor(pretrigger_.position);
      // These pens come from the channel styles that BuildHeaderTexts picked.
      DrawTimePane(kInputTime, kTin, &firstChannelStyle_->pen, 0);
      DrawTimePane(kOutputTime, kTout, &secondChannelStyle_->pen, 1);
      break;
    }
    case 7: {
      // Only graph line setting 1 gives stems; without settings the spectra are drawn as lines.
      const bool stems = eval != nullptr && eval->GetGraphLines() == 1;
      DrawSpectrumPane(kInputSpectrum, kAin, &firstChannelStyle_->pen, stems);
      DrawSpectrumPane(kOutputSpectrum, kAout, &secondChannelStyle_->pen, stems);
      break;
    }
    default:
      return;
  }
  // The amplitude pane lends its place in the upper half. The layout places it in every view, so
  // this also works where it is not drawn.
  DrawMessageSecondLine(panes_[kAmplitudeA]);
}
