/*
 * Shows one spectrum buffer in one of three views, chosen by the evaluation settings: amplitude,
 * phase or the time signal. BuildHeaderTexts must run before BuildView, since it sets the order
 * mode that BuildView reads for the axis scales. Recompute drops the converted curves and totals
 * when data changes, and the next DrawData prepares them again for the view it paints. Amplitude
 * and phase share the index window, while the time signal has its own window and cursor inside the
 * buffer. Cursor, zoom and pan methods therefore first ask which view is on, and pass the work to
 * the base class or to the time window.
 */
#include "graphs/spectrum/CGraphSpectrum.h"

#include "graphs/spectrum/DefinedStats.h"

#include <algorithm>
#include <cmath>

#include "analysis/averaging/WidebandStats.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "files/Reference.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/GraphMarks.h"
#include "graphs/base/View.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kAxesPen = 4;
constexpr int kReferencePen = 11;
constexpr int kTableFont = 8;
constexpr int kPeakRows = 6;
constexpr int kSynchRows = 5;

bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// Identifies source data by address, length, record time and average count, not by content. Values
// rewritten in place under the same record words give an equal key, and the cache then needs an
// explicit Invalidate.
SpectrumSourceKey KeyOf(const double* values, int count, const MeasHeader& header) {
  SpectrumSourceKey key;
  key.values = values;
  key.count = count;
  key.timeLow = header.time.dwLowDateTime;
  key.timeHigh = header.time.dwHighDateTime;
  key.averages = static_cast<std::int32_t>(header.averages);
  return key;
}

// Shifts [first, last] by its span into [low, high] and cuts it to that range.
void FitWindow(int& first, int& last, int low, int high) {
  const int span = last - first;
  // The window 90 to 140 in a range of 0 to 100 becomes 50 to 100, keeping its span of 50.
  if (last > high) {
    last = high;
    first = last - span;
  }
  if (first < low) {
    first = low;
    last = first + span;
  }
  // Matters when the window is wider than the range: 0 to 150 in 0 to 100 is first moved to -50 to
  // 100, then back to 0 to 150, and cut here to 0 to 100.
  first = std::max(first, low);
  last = std::min(last, high);
}

}  // namespace

CGraphSpectrum::CGraphSpectrum() {
  CFont* font = &GetTheme().Font(kTableFont);
  peakTable_.Setup(kPeakRows, 2, font);
  synchTable_.Setup(kSynchRows, 3, font);
  CDC screen;
  // No paint DC exists during construction, so a memory DC compatible with the screen serves to
  // measure the text.
  screen.CreateCompatibleDC(nullptr);
  CFont* old = screen.SelectObject(font);
  const int width = screen.GetTextExtent(CString(L"+8888.88e+888")).cx;
  // The old font goes back before the DC is destroyed, so the theme's font is not left selected in
  // it.
  screen.SelectObject(old);
  peakTable_.SetAllColumnWidths(width);
  synchTable_.SetAllColumnWidths(width);
  phasePane_.GetOrdinate()->SetRangeMode(2);
  phasePane_.GetOrdinate()->SetZoomable(false);
  timePane_.GetAbscissa()->SetTopExtension(1.0);
  // The drawing code computes a total while it is negative, a value no RMS or peak can have. These
  // start values therefore mean "not computed yet".
  totalRms_ = timePeak_ = timeRms_ = -m7100::UndefinedValue();
}

CGraphSpectrum::~CGraphSpectrum() = default;

// Null both without a buffer and with a buffer of another kind. The drawing code uses the result
// unchecked, so it relies on a spectrum buffer being there.
m7100::DataBufferSpec* CGraphSpectrum::Spec() const { return dynamic_cast<m7100::DataBufferSpec*>(buffer_); }

// Without settings this and IsPhaseView are both false, which leaves the amplitude view as the
// default.
bool CGraphSpectrum::IsTimeView() {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr && settings->GetLiveSpectrumView() == 1;
}

bool CGraphSpectrum::IsPhaseView() {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr && settings->GetLiveSpectrumView() == 2;
}

int CGraphSpectrum::GetCursorModeSetting() const {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr ? static_cast<int>(settings->GetSpectrumCursorMode()) : kSingleCursor;
}

int CGraphSpectrum::ValueCount() const {
  const m7100::DataBufferSpec* spec = Spec();
  if (spec == nullptr || !spec->HasData()) return 0;
  // The header and the array can disagree on the length; the smaller one keeps reads inside both.
  return static_cast<int>(std::min<std::uint32_t>(spec->GetHeader().valueCount, spec->GetSpectrumValueCount()));
}

// ---- Predicates

bool CGraphSpectrum::CanCursorUp() {
  const int mode = GetCursorModeSetting();
  // Up narrows the distance of the sideband or delta cursor, so it needs a width above 1, the
  // smallest that CursorUp leaves.
  return BufferValid() && HasCursorModes() && !IsTimeView() && (mode == kSidebandCursor || mode == kDeltaCursor) &&
         IndexWindow().GetWidth() > 1;
}

bool CGraphSpectrum::CanCursorDown() {
  if (!BufferValid() || !HasCursorModes() || IsTimeView()) return false;
  const TrendView& view = IndexWindow();
  // The limits match those in CursorDown. A sideband width may grow to the last index, while the
  // delta cursor's second line, at cursor plus width, must stay on the data.
  switch (GetCursorModeSetting()) {
    case kSidebandCursor: return view.GetWidth() < view.GetLastAvailable();
    case kDeltaCursor: return view.GetCursor() + view.GetWidth() < view.GetLastAvailable();
    default: return false;
  }
}

bool CGraphSpectrum::CanCursorRight() {
  if (!IsTimeView()) return CGraphDynamic::CanCursorRight();
  const TrendView* time = GetTimeSignalRange();
  return BufferValid() && time != nullptr && time->GetCursor() < time->GetLastAvailable();
}

bool CGraphSpectrum::CanCursorLeft() {
  if (!IsTimeView()) return CGraphDynamic::CanCursorLeft();
  const TrendView* time = GetTimeSignalRange();
  return BufferValid() && time != nullptr && time->GetFirstAvailable() < time->GetCursor();
}

bool CGraphSpectrum::CanZoomInX() {
  const TrendView* view = IsTimeView() ? GetTimeSignalRange() : &IndexWindow();
  // The comparison is strict: a window already at minimumSpan cannot zoom in further.
  return BufferValid() && view != nullptr && minimumSpan < view->GetLastShown() - view->GetFirstShown();
}

bool CGraphSpectrum::CanZoomOutX() {
  const TrendView* view = IsTimeView() ? GetTimeSignalRange() : &IndexWindow();
  return BufferValid() && view != nullptr &&
         (view->GetFirstAvailable() < view->GetFirstShown() || view->GetLastShown() < view->GetLastAvailable());
}

bool CGraphSpectrum::CanPanXBack() {
  const TrendView* view = IsTimeView() ? GetTimeSignalRange() : &IndexWindow();
  return BufferValid() && view != nullptr && view->GetFirstAvailable() < view->GetFirstShown();
}

bool CGraphSpectrum::CanPanXForward() {
  const TrendView* view = IsTimeView() ? GetTimeSignalRange() : &IndexWindow();
  return BufferValid() && view != nullptr && view->GetLastShown() < view->GetLastAvailable();
}

bool CGraphSpectrum::CanZoomInY() {
  // The phase view has a fixed ordinate, so vertical zooming and panning are refused there.
  if (!BufferValid() || IsPhaseView()) return false;
  return (IsTimeView() ? timePane_ : amplitudePane_).GetOrdinate()->IsZoomable();
}

bool CGraphSpectrum::CanZoomOutY() {
  if (!BufferValid() || IsPhaseView()) return false;
  const Axe& y = *(IsTimeView() ? timePane_ : amplitudePane_).GetOrdinate();
  return y.IsZoomable() && (y.GetFullMax() > y.GetShownMax() || y.GetShownMin() > y.GetFullMin());
}

bool CGraphSpectrum::CanPanYUp() {
  if (!BufferValid() || IsPhaseView()) return false;
  const Axe& y = *(IsTimeView() ? timePane_ : amplitudePane_).GetOrdinate();
  return y.GetFullMax() > y.GetShownMax();
}

bool CGraphSpectrum::CanPanYDown() {
  if (!BufferValid() || IsPhaseView()) return false;
  const Axe& y = *(IsTimeView() ? timePane_ : amplitudePane_).GetOrdinate();
  return y.GetShownMin() > y.GetFullMin();
}

// ---- The time window

TrendView* CGraphSpectrum::GetTimeSignalRange() {
  // The time window belongs to the buffer, not to this graph. The pointer is null without a
  // spectrum buffer and must not be kept beyond the buffer's life.
  m7100::DataBufferSpec* spec = Spec();
  return spec != nullptr ? &spec->GetTimeView() : nullptr;
}

// The second cursor is the one of the time signal; the first one is in the index window.
int* CGraphSpectrum::GetSecondCursorIndexRef() {
  TrendView* time = GetTimeSignalRange();
  return time != nullptr ? time->GetCursorRef() : nullptr;
}

int CGraphSpectrum::GetSecondIndexFirst() {
  const TrendView* time = GetTimeSignalRange();
  return time != nullptr ? time->GetFirstAvailable() : 0;
}

int CGraphSpectrum::GetSecondIndexLast() {
  const TrendView* time = GetTimeSignalRange();
  return time != nullptr ? time->GetLastAvailable() : 0;
}

void CGraphSpectrum::KeepSecondCursorInView() {
  TrendView* time = GetTimeSignalRange();
  if (time == nullptr) return;
  const int low = time->GetFirstAvailable();
  const int high = time->GetLastAvailable();
  // std::clamp needs an upper bound that is not below the lower one. The inner max ensures this
  // even if the last available index lies before the first.
  const int cursor = std::clamp(time->GetCursor(), low, std::max(low, high));
  time->SetCursor(cursor);
  int first = time->GetFirstShown();
  int last = time->GetLastShown();
  const int span = last - first;
  // A cursor outside the window is centred in it. With 100 to 200 shown and the cursor at 250, the
  // window becomes 200 to 300; if the data ends at 260, FitWindow moves it back to 160 to 260.
  if (cursor < first) {
    first = cursor - span / 2;
    last = first + span;
  } else if (cursor > last) {
    last = cursor + span / 2;
    first = last - span;
  }
  FitWindow(first, last, low, high);
  time->SetShown(first, last);
  // The shown range is held both by the time window and by the pane's abscissa, so each change has
  // to set the two together.
  timePane_.GetAbscissa()->SetFixedRange(first, last);
}

void CGraphSpectrum::CursorLeft(int steps) {
  if (!IsTimeView()) {
    CGraphDynamic::CursorLeft(steps);
    return;
  }
  TrendView* time = GetTimeSignalRange();
  if (time == nullptr) return;
  // Spec() cannot be null here, because the time window just fetched comes from the same buffer.
  time->SetCursor(timePane_.StepCursorLeft(Spec()->GetWorkArray(), time->GetFirstAvailable(),
                                           time->GetLastAvailable(), time->GetCursor(), time->GetFirstShown(),
                                           time->GetLastShown(), steps, GetInstrumentGlobals().cursorType == 0, true));
  KeepSecondCursorInView();
}

void CGraphSpectrum::CursorRight(int steps) {
  if (!IsTimeView()) {
    CGraphDynamic::CursorRight(steps);
    return;
  }
  TrendView* time = GetTimeSignalRange();
  if (time == nullptr) return;
  time->SetCursor(timePane_.StepCursorRight(Spec()->GetWorkArray(), time->GetFirstAvailable(),
                                            time->GetLastAvailable(), time->GetCursor(), time->GetFirstShown(),
                                            time->GetLastShown(), steps, GetInstrumentGlobals().cursorType == 0, true));
  KeepSecondCursorInView();
}

void CGraphSpectrum::CursorUp(int steps) {
  const int mode = GetCursorModeSetting();
  if (mode != kSidebandCursor && mode != kDeltaCursor) return;
  TrendView& view = IndexWindow();
  const int width = view.GetWidth() - CursorStepFor(&amplitudePane_, view.GetLastShown() - view.GetFirstShown(), steps);
  // The width stops at 1, so the side marks never fall onto the cursor.
  view.SetWidth(std::max(width, 1));
}

void CGraphSpectrum::CursorDown(int steps) {
  TrendView& view = IndexWindow();
  const int width = view.GetWidth() + CursorStepFor(&amplitudePane_, view.GetLastShown() - view.GetFirstShown(), steps);
  switch (GetCursorModeSetting()) {
    case kSidebandCursor: view.SetWidth(std::min(width, view.GetLastAvailable())); break;
    // With the last index at 800 and the cursor at 700, the width stops at 100.
    case kDeltaCursor: view.SetWidth(std::min(width, view.GetLastAvailable() - view.GetCursor())); break;
    default: break;
  }
}

void CGraphSpectrum::ZoomOutX() {
  TrendView* time = GetTimeSignalRange();
  // The base class zooms the index window, which serves the amplitude and phase views.
  if (!IsTimeView() || time == nullptr) {
    CGraph::ZoomOutX();
    return;
  }
  int first = time->GetFirstShown();
  int last = time->GetLastShown();
  // The zoom is handed the cursor as its reference point, so a cursor outside the window is first
  // put in its middle.
  if (time->GetCursor() < first || time->GetCursor() > last) time->SetCursor(first + (last - first) / 2);
  ZoomOutIndexRange(first, last, time->GetCursor(), time->GetFirstAvailable(), time->GetLastAvailable());
  time->SetShown(first, last);
  timePane_.GetAbscissa()->SetFixedRange(first, last);
}

void CGraphSpectrum::ZoomInX() {
  TrendView* time = GetTimeSignalRange();
  if (!IsTimeView() || time == nullptr) {
    CGraph::ZoomInX();
    return;
  }
  const int oldFirst = time->GetFirstShown();
  const int oldLast = time->GetLastShown();
  if (time->GetCursor() < oldFirst || time->GetCursor() > oldLast) time->SetCursor(oldFirst + (oldLast - oldFirst) / 2);
  const int cursor = time->GetCursor();
  // A quarter of the span on each side halves the window around the cursor: 0 to 400 with the
  // cursor at 300 becomes 200 to 400. With the cursor at 50 the result of -50 to 150 is moved to 0
  // to 200.
  const int q = (oldLast - oldFirst) / 4;
  int first = cursor - q;
  int last = cursor + q;
  FitWindow(first, last, time->GetFirstAvailable(), time->GetLastAvailable());
  // A window that can no longer shrink comes back unchanged from one zoom out: keep the old.
  int outFirst = first;
  int outLast = last;
  ZoomOutIndexRange(outFirst, outLast, cursor, time->GetFirstAvailable(), time->GetLastAvailable());
  if (outFirst == first && outLast == last) {
    first = oldFirst;
    last = oldLast;
  }
  time->SetShown(first, last);
  timePane_.GetAbscissa()->SetFixedRange(first, last);
}

void CGraphSpectrum::ZoomInY() {
  // The time signal's range is symmetric around zero, so it zooms about its centre. The amplitude
  // range starts at zero and is zoomed with 0.0 as the reference.
  if (IsTimeView()) {
    timePane_.GetOrdinate()->ZoomInCentered();
  } else {
    amplitudePane_.GetOrdinate()->ZoomInAt(0.0);
  }
}

void CGraphSpectrum::ZoomOutY() {
  if (IsTimeView()) {
    timePane_.GetOrdinate()->ZoomOutCentered();
  } else {
    amplitudePane_.GetOrdinate()->ZoomOutAt(0.0);
  }
}

void CGraphSpectrum::PanXBack(int steps) {
  TrendView* time = GetTimeSignalRange();
  if (!IsTimeView() || time == nullptr) {
    CGraph::PanXBack(steps);
    return;
  }
  const int span = time->GetLastShown() - time->GetFirstShown();
  // A pan moves the time window by a fifth of its span, whatever steps says: a span of 500 moves
  // by 100. At the edge FitWindow stops the window without narrowing it.
  int first = time->GetFirstShown() - span / 5;
  int last = time->GetLastShown() - span / 5;
  FitWindow(first, last, time->GetFirstAvailable(), time->GetLastAvailable());
  time->SetShown(first, last);
  timePane_.GetAbscissa()->SetFixedRange(first, last);
}

void CGraphSpectrum::PanXForward(int steps) {
  TrendView* time = GetTimeSignalRange();
  if (!IsTimeView() || time == nullptr) {
    CGraph::PanXForward(steps);
    return;
  }
  const int span = time->GetLastShown() - time->GetFirstShown();
  int first = time->GetFirstShown() + span / 5;
  int last = time->GetLastShown() + span / 5;
  FitWindow(first, last, time->GetFirstAvailable(), time->GetLastAvailable());
  time->SetShown(first, last);
  timePane_.GetAbscissa()->SetFixedRange(first, last);
}

void CGraphSpectrum::PanYUp(int) { (IsTimeView() ? timePane_ : amplitudePane_).GetOrdinate()->PanForward(); }

void CGraphSpectrum::PanYDown(int) { (IsTimeView() ? timePane_ : amplitudePane_).GetOrdinate()->PanBack(); }

// Both frequency panes take the same range, so a switch between amplitude and phase keeps the
// section shown.
void CGraphSpectrum::UpdateXAxisRange() {
  const TrendView& view = IndexWindow();
  amplitudePane_.GetAbscissa()->SetFixedRange(view.GetFirstShown(), view.GetLastShown());
  phasePane_.GetAbscissa()->SetFixedRange(view.GetFirstShown(), view.GetLastShown());
}

void CGraphSpectrum::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  amplitudePane_.SetOrdinateLabels(ordinateTextsOn);
  const RECT rect{left, top, right, bottom};
  // The panes share one rectangle because DrawData paints a single one of them at a time.
  for (SignalWindowProporcional* pane : {&amplitudePane_, &timePane_, &phasePane_}) pane->SetPlotRect(rect, 1, true);
}

// ---- Building

void CGraphSpectrum::BuildHeaderTexts() {
  CGraphDynamic::BuildHeaderTexts();
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  // Number of leading lines of an envelope spectrum that the search for the ordinate's maximum
  // skips; 0 for the other types.
  zeroEnvelopeLines_ = def.IsEnvelopeType() ? static_cast<int>(GetInstrumentGlobals().zeroEnvelopeLines) : 0;
  // BuildView and Recompute rely on this flag.
  orderMode_ = def.IsOrderSpectrum();
  // In order mode this is a spacing in orders until Recompute multiplies it by the speed
  // frequency.
  lineSpacing_ = IndexWindow().GetAxisStep();
  SetAxisScaleFor(timePane_, def.GetSamplePeriod(), timeUnitText_);
  if (m7100::DataBufferSpec* spec = Spec()) {
    TrendView& time = spec->GetTimeView();
    // The time window must know the signal's length before its shown range is copied to the axis.
    time.Update(static_cast<int>(spec->GetWorkLength()), def.GetSamplePeriod(), 0.0);
    timePane_.GetAbscissa()->SetFixedRange(time.GetFirstShown(), time.GetLastShown());
  }
  SetupSynchTable();
  // Becomes null when the buffer has no reference or one of another kind; ReferenceDrawable tests
  // for that.
  reference_ = dynamic_cast<const m7100::ReferenceSpectrum*>(buffer_->GetReference());
  const double step = def.GetAbscissaStep();
  // The offset counts lines, not frequency: a start of 100 with a step of 0.5 gives 200. A zero or
  // non-finite step gives 0 instead of a division that has no usable result.
  const double offset = step != 0.0 && std::isfinite(step) ? def.GetStartFrequency() / step : 0.0;
  amplitudePane_.GetAbscissa()->SetOffset(offset);
  phasePane_.GetAbscissa()->SetOffset(offset);
  peaks_.clear();
}

void CGraphSpectrum::BuildView() {
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const MeasEvalSettings* settings = GetEvalSettings();
  const double step = def.GetAbscissaStep();
  if (orderMode_) {
    abscissaName_ = L"ord";
    abscissaUnitText_ = L"ord";
    // Orders have no selectable unit, so the step is the scale as it stands; the frequency branch
    // also multiplies by the unit's coefficient.
    amplitudePane_.GetAbscissa()->SetScale(step);
    phasePane_.GetAbscissa()->SetScale(step);
    if (settings != nullptr && !settings->IsStateZeroOrOne()) {
      // The settings are read-only here, so a changed copy is handed to the buffer. The pointer is
      // then fetched again, so that the code below works with the settings now in force.
      MeasEvalSettings copy = *settings;
      copy.SetFftOutput(0);
      buffer_->SetMeasEvalSettings(copy);
      settings = GetEvalSettings();
    }
  } else {
    abscissaName_ = L"f";
    abscissaUnitText_ = GetFrequencyUnitText();
    amplitudePane_.GetAbscissa()->SetScale(GetFrequencyUnitCoef() * step);
    phasePane_.GetAbscissa()->SetScale(GetFrequencyUnitCoef() * step);
  }
  // A full spectrum, or missing settings, forces kind 0. The conditional applies to the whole "or"
  // expression, so settings is not dereferenced when it is null.
  int kind = def.IsFullSpectrum() || settings == nullptr ? 0 : static_cast<int>(settings->GetAxisKindX());
  // Just 0 and 1 pass; a stored 3, for example, falls back to 0.
  if (kind >= 2 || kind < 0) kind = 0;
  amplitudePane_.GetAbscissa()->SetScaleKind(kind, false);
  if (settings != nullptr) {
    amplitudePane_.GetOrdinate()->SetUpSpectrumAxis(def, *settings, dbReferenceFromData_);
    timePane_.GetOrdinate()->SetUnitsFromMeasDef(def, *settings);
  }
  amplitudeUnitText_ = noOrdinateUnit ? CString() : amplitudePane_.GetOrdinate()->GetLabelText();
  phasePane_.GetAbscissa()->SetScaleKind(kind, false);
  phasePane_.SetPhaseOrdinate();
  ordinateUnitText_ = noOrdinateUnit ? CString() : timePane_.GetOrdinate()->GetLabelText();
  frequencyFeedback_.SetRange(&IndexWindow(), false);
  // One feedback object serves both frequency abscissas, as they follow the same index window.
  frequencyFeedback_.SetAxes(amplitudePane_.GetAbscissa(), phasePane_.GetAbscissa());
  // This range lies inside the current buffer, so BuildView has to run again when the graph gets
  // another one.
  timeFeedback_.SetRange(GetTimeSignalRange(), false);
  timeFeedback_.SetAxes(timePane_.GetAbscissa());
  amplitudeFeedback_.SetAxes(amplitudePane_.GetOrdinate());
  phaseFeedback_.SetAxes(phasePane_.GetOrdinate());
  timeOrdinateFeedback_.SetAxes(timePane_.GetOrdinate());
  peaks_.clear();
  // Axis settings such as the integration order are part of the conversion, so curves made under
  // the old ones are dropped.
  InvalidateCaches();
}

void CGraphSpectrum::InvalidateCaches() {
  for (SpectrumCache* cache : {static_cast<SpectrumCache*>(&amplitudeCache_), static_cast<SpectrumCache*>(&extraACache_),
                               static_cast<SpectrumCache*>(&extraBCache_), static_cast<SpectrumCache*>(&referenceCache_),
                               static_cast<SpectrumCache*>(&phaseCache_)})
    cache->Invalidate();
}

void CGraphSpectrum::Recompute() {
  // Negative totals make the next drawing compute them from the new data.
  totalRms_ = timePeak_ = timeRms_ = -m7100::UndefinedValue();
  sharesValid_ = false;
  // New data may sit in the same arrays under the same record words (a live buffer
  // rewritten in place): the caches convert again.
  InvalidateCaches();
  if (!BufferValid()) {
    progressText_.Empty();
    speedText_.Empty();
    bufferMessage_.Empty();
    amplitudePane_.GetOrdinate()->ResetDataRange();
    timePane_.GetOrdinate()->ResetDataRange();
    return;
  }
  UpdateProgressText();
  UpdateSpeedText();
  UpdateBufferMessage();
  // Turns the order spacing into a frequency spacing: a speed frequency of 25 and a step of 0.1
  // orders give 2.5. It has to be renewed with each record, as the speed can change.
  if (orderMode_) lineSpacing_ = GetSpeedFrequency() * IndexWindow().GetAxisStep();
}

// ---- Drawing

void CGraphSpectrum::DrawData() {
  // The view of the last drawing is removed first; the method chosen below then installs one for
  // its own pane.
  SetView(nullptr);
  if (IsTimeView()) {
    DrawTimeView();
  } else if (IsPhaseView()) {
    DrawPhaseView();
  } else {
    DrawAmplitudeView();
  }
}

// Converts the curves that changed and sets the ordinate's data range from them. It must run
// before the axes are drawn, since they depend on that range.
void CGraphSpectrum::PrepareAmplitudeCurves() {
  m7100::DataBufferSpec* spec = Spec();
  const MeasHeader& header = spec->GetHeader();
  const int count = ValueCount();
  const TrendView& view = IndexWindow();
  // These values steer the conversion, so a change in one of them converts again even if the
  // source data is the same.
  const SpectrumScaleKey key{amplitudePane_.GetOrdinate()->GetIntegrationOrder(), view.GetAxisStart(),
                             view.GetAxisStep()};
  const std::vector<double>& extraA = spec->GetArrayC();
  const std::vector<double>& extraB = spec->GetArrayD();
  // Capped at the line count, so the search for the maximum cannot start beyond the end of a short
  // spectrum.
  const int z = std::min(zeroEnvelopeLines_, count);
  // Update tells whether it converted. If it did not, the maxima and the peak list from the last
  // time still hold.
  if (amplitudeCache_.Update(KeyOf(spec->GetArrayA(), count, header), key)) {
    // When the array D curve is present, the maximum is taken from it further down instead.
    if (extraB.empty()) amplitudeMaximum_ = MaxDefinedFrom(amplitudeCache_.GetOutput(), count, z);
    if (ReferenceDrawable()) {
      const int refCount = static_cast<int>(reference_->header.valueCount);
      if (referenceCache_.Update(KeyOf(reference_->values.get(), refCount, reference_->header), key))
        referenceMaximum_ = MaxDefinedFrom(referenceCache_.GetOutput(), refCount, std::min(z, refCount));
    } else {
      // An absent or unfitting reference must not hold the range up, and 0 never wins against an
      // amplitude maximum above it.
      referenceMaximum_ = 0.0;
    }
    // The peaks were found on the old curve and have to be searched again.
    peaks_.clear();
  }
  if (!extraA.empty())
    extraACache_.Update(KeyOf(extraA.data(), std::min<int>(count, static_cast<int>(extraA.size())), header), key);
  if (!extraB.empty()) {
    // The extra array may be shorter than the spectrum, so both conversion and search use the
    // smaller length.
    const int n = std::min<int>(count, static_cast<int>(extraB.size()));
    if (extraBCache_.Update(KeyOf(extraB.data(), n, header), key))
      amplitudeMaximum_ = MaxDefinedFrom(extraBCache_.GetOutput(), n, std::min(z, n));
  }
  amplitudePane_.GetOrdinate()->SetDataRange(0.0, std::max(referenceMaximum_, amplitudeMaximum_),
                                             m7100::UndefinedValue(), m7100::UndefinedValue());
  // Computed once and kept until Recompute resets it. The sum runs over the available range, not
  // the shown one, so zooming does not change the total.
  if (totalRms_ < 0.0) {
    const double factor = buffer_->GetCurrentMeasDef().GetWindowBandwidthFactor();
    totalRms_ = DefinedRootSumSquares(amplitudeCache_.GetOutput(), view.GetFirstAvailable(), view.GetLastAvailable(),
                                      count, factor);
  }
}

bool CGraphSpectrum::ReferenceDrawable() const {
  // The reference must have as many lines as the spectrum, because both are drawn over the same
  // indexes. A reference of 801 lines is left out beside a spectrum of 401.
  return reference_ != nullptr && reference_->values != nullptr &&
         static_cast<int>(reference_->header.valueCount) == ValueCount();
}

void CGraphSpectrum::DrawReferenceSpectrum() {
  if (!ReferenceDrawable()) return;
  const TrendView& view = IndexWindow();
  const std::span<const double> values(reference_->values.get(), reference_->header.valueCount);
  amplitudePane_.DrawMaxEnvelope(&m_memDC, &GetTheme().graphPens[kReferencePen], values, view.GetFirstShown(),
                                 view.GetLastShown());
}

void CGraphSpectrum::DrawAmplitudeView() {
  // Comes first, as the axes, the curve and the cursor total below use what it prepares.
  PrepareAmplitudeCurves();
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  auto routed = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &IndexWindow());
  routed->AddWindow(&amplitudePane_);
  SetView(std::move(routed));
  amplitudePane_.SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
  const RECT& plot = amplitudePane_.GetPlotRect();
  amplitudePane_.DrawXAxis(dc, plot);
  if (ordinateTextsOn) {
    amplitudePane_.DrawYAxis(dc, plot);
    // The grid flag is passed on with the single cursor alone, as the other cursor modes bring
    // marks of their own.
    const bool dotted = GetInstrumentGlobals().graphGrid && GetCursorModeSetting() == kSingleCursor;
    amplitudePane_.DrawXGridLines(dc, plot, dotted);
    amplitudePane_.DrawYGridLines(dc, plot, dotted);
  }
  amplitudePane_.ClipTo(dc);
  m7100::DataBufferSpec* spec = Spec();
  const int count = amplitudeCache_.GetCount();
  const std::span<const double> amplitude(amplitudeCache_.GetOutput(), static_cast<std::size_t>(count));
  const bool extras = !spec->GetArrayC().empty() || !spec->GetArrayD().empty();
  const MeasEvalSettings* settings = GetEvalSettings();
  CPen* curvePen = curveStyles_.empty() ? &GetTheme().graphPens[kAxesPen] : &curveStyles_.front()->pen;
  // Stems are used just for a lone curve; together with the extra curves the amplitude is drawn as
  // a line.
  if (settings != nullptr && settings->GetGraphLines() == 1 && !extras) {
    amplitudePane_.DrawStems(dc, curvePen, amplitude, view.GetFirstShown(), view.GetLastShown());
  } else {
    CPen* general = &GetTheme().colourSets[0].pen;
    // The extra curves go first, D before C, so that the main curve is painted over them.
    for (const SpectrumCache* extra : {static_cast<SpectrumCache*>(&extraBCache_), static_cast<SpectrumCache*>(&extraACache_)}) {
      const bool present = extra == &extraBCache_ ? !spec->GetArrayD().empty() : !spec->GetArrayC().empty();
      if (present)
        amplitudePane_.DrawLine(dc, general, {extra->GetOutput(), static_cast<std::size_t>(extra->GetCount())},
                                view.GetFirstShown(), view.GetLastShown());
    }
    amplitudePane_.DrawLine(dc, curvePen, amplitude, view.GetFirstShown(), view.GetLastShown());
  }
  DrawReferenceSpectrum();
  // Marks, tables and level lines follow the curves, so they lie on top of them, and still inside
  // the clipping.
  DrawCursorMarks(amplitudePane_, amplitudeCache_.GetOutput(), totalRms_);
  DrawBearingFrequencies();
  DrawPeakTable();
  DrawSynchTable();
  DrawLevelLines(amplitudePane_);
  // Covers the place of the unit text in the top left corner and is handed to the marker drawing.
  // It stays all zero when no unit is shown.
  RECT unitBox{};
  if (ordinateTextsOn && !amplitudeUnitText_.IsEmpty()) {
    const CSize unit = GetTextSizeInFont(smallFont_, amplitudeUnitText_);
    unitBox = RECT{plot.left + 2, plot.top, plot.left + 2 + unit.cx, plot.top + unit.cy};
  }
  DrawNamedMarkers(amplitudePane_, unitBox);
  // Clipping ends before the unit and cursor texts are written.
  amplitudePane_.Unclip(dc);
  CFont* old = dc->SelectObject(smallFont_);
  DrawTextBottomRight(dc, abscissaUnitText_, plot);
  if (ordinateTextsOn) DrawTextTopLeft(dc, amplitudeUnitText_, plot);
  dc->SelectObject(old);
  DrawCursorText(amplitudePane_);
  DrawMessageSecondLine(amplitudePane_);
}

void CGraphSpectrum::PreparePhaseCurve() {
  m7100::DataBufferSpec* spec = Spec();
  const MeasHeader& header = spec->GetHeader();
  // The integration order comes from the amplitude ordinate, so the phase follows the quantity
  // chosen there. The counting direction of angles is the other setting that forces a new
  // conversion when it changes.
  const SpectrumPhaseKey key{amplitudePane_.GetOrdinate()->GetIntegrationOrder(), 0,
                             static_cast<std::uint8_t>(header.GetAnglesCounting() ? 1 : 0)};
  phaseCache_.Update(KeyOf(spec->GetArrayB(), ValueCount(), header), key);
}

void CGraphSpectrum::DrawPhaseView() {
  PreparePhaseCurve();
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  auto routed = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &IndexWindow());
  routed->AddWindow(&phasePane_);
  SetView(std::move(routed));
  phasePane_.SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
  const RECT& plot = phasePane_.GetPlotRect();
  phasePane_.DrawXAxis(dc, plot);
  // The phase scale is set again before its axis is drawn, so the axis does not depend on what
  // happened since BuildView.
  phasePane_.SetPhaseOrdinate();
  phasePane_.DrawYAxis(dc, plot);
  const bool dotted = GetInstrumentGlobals().graphGrid && GetCursorModeSetting() == kSingleCursor;
  phasePane_.DrawXGridLines(dc, plot, dotted);
  phasePane_.DrawYGridLines(dc, plot, dotted);
  phasePane_.ClipTo(dc);
  CPen* curvePen = curveStyles_.empty() ? &GetTheme().graphPens[kAxesPen] : &curveStyles_.front()->pen;
  phasePane_.DrawLine(dc, curvePen, {phaseCache_.GetOutput(), static_cast<std::size_t>(phaseCache_.GetCount())},
                      view.GetFirstShown(), view.GetLastShown());
  DrawPhaseCursorMarks();
  phasePane_.Unclip(dc);
  CFont* old = dc->SelectObject(smallFont_);
  DrawTextBottomRight(dc, abscissaUnitText_, plot);
  DrawTextTopLeft(dc, GetAnglesCountingText(), plot);
  dc->SelectObject(old);
  DrawCursorText(phasePane_);
  DrawMessageSecondLine(phasePane_);
}

// Sets range, origin and cursor of the time pane from the current signal. DrawTimeView calls it
// before it reads the time window or draws an axis.
void CGraphSpectrum::PrepareTimeSignal() {
  m7100::DataBufferSpec* spec = Spec();
  const int n = static_cast<int>(spec->GetWorkLength());
  const double* samples = spec->GetWorkArray();
  double m = 0.0;
  for (int i = 0; i < n; ++i)
    if (Defined(samples[i])) m = std::max(m, std::fabs(samples[i]));
  // A signal of zeros, or without any defined sample, would give a range without height; it gets
  // -1 to 1. Samples of -3 and 2 give -3 to 3, with zero in the middle.
  if (m == 0.0) m = 1.0;
  timePane_.GetOrdinate()->SetDataRange(-m, m, m7100::UndefinedValue(), m7100::UndefinedValue());
  TrendView& time = spec->GetTimeView();
  time.Update(n, buffer_->GetCurrentMeasDef().GetSamplePeriod(), 0.0);
  int p = 0;
  // Without a trigger offset the origin is the first sample.
  if (!GetTriggerOffset(spec->GetHeader(), p)) p = 0;
  // The negative offset puts the zero of the axis at the trigger: for a trigger at sample 100 the
  // offset is -100.
  timePane_.GetAbscissa()->SetOffset(-p);
  // The cursor jumps to the trigger just when the trigger index changes. The index is remembered
  // in the buffer, so redrawing the same signal leaves a cursor moved by the user where it is.
  if (p != spec->GetTimeTriggerIndex()) {
    time.SetCursor(std::clamp(p, time.GetFirstAvailable(), std::max(time.GetFirstAvailable(), time.GetLastAvailable())));
    spec->SetTimeTriggerIndex(p);
  }
  timePane_.GetAbscissa()->SetFixedRange(time.GetFirstShown(), time.GetLastShown());
}

void CGraphSpectrum::DrawTimeView() {
  PrepareTimeSignal();
  m7100::DataBufferSpec* spec = Spec();
  TrendView& time = spec->GetTimeView();
  CDC* dc = &m_memDC;
  // The view is built on the time window instead of the index window, so it works on samples
  // rather than spectrum lines.
  auto routed = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &time);
  routed->AddWindow(&timePane_);
  SetView(std::move(routed));
  const int n = static_cast<int>(spec->GetWorkLength());
  const double* samples = spec->GetWorkArray();
  // RMS and peak are computed at the first drawing after Recompute and cover the whole available
  // signal, not the zoomed part.
  if (timeRms_ < 0.0) timeRms_ = DefinedRms(samples, time.GetFirstAvailable(), time.GetLastAvailable(), n);
  if (timePeak_ < 0.0) timePeak_ = DefinedMaxAbs(samples, time.GetFirstAvailable(), time.GetLastAvailable(), n);
  timePane_.SetAbscissaRange(time.GetFirstShown(), time.GetLastShown(), false);
  const RECT& plot = timePane_.GetPlotRect();
  timePane_.DrawXAxis(dc, plot);
  timePane_.DrawYAxis(dc, plot);
  // The grid flag needs no test of the cursor mode here, since the time view draws one cross in
  // each mode.
  timePane_.DrawXGridLines(dc, plot, GetInstrumentGlobals().graphGrid);
  timePane_.DrawYGridLines(dc, plot, GetInstrumentGlobals().graphGrid);
  timePane_.ClipTo(dc);
  CPen* curvePen = curveStyles_.empty() ? &GetTheme().graphPens[kAxesPen] : &curveStyles_.front()->pen;
  // A negative length would turn into a huge size when cast, so it is raised to 0 first.
  const std::span<const double> signal(samples, static_cast<std::size_t>(std::max(n, 0)));
  timePane_.DrawLine(dc, curvePen, signal, time.GetFirstShown(), time.GetLastShown());
  DrawTriggerMark(timePane_, time);
  DrawTimeWindowMark(timePane_, buffer_->GetCurrentMeasDef().GetWindowPtrConst(), time.GetLastShown());
  const int c = time.GetCursor();
  // A cursor outside the samples gives the undefined value for the text, and no cross is drawn.
  const double atCursor = c >= 0 && c < n ? samples[c] : m7100::UndefinedValue();
  const bool show = GetInstrumentGlobals().showCursorValues;
  if (c >= 0 && c < n) timePane_.DrawCursorCross(dc, &GetTheme().graphPens[kCursorPen], c, atCursor, show, show);
  timePane_.Unclip(dc);
  CFont* old = dc->SelectObject(smallFont_);
  DrawTextBottomRight(dc, timeUnitText_, plot);
  DrawTextTopLeft(dc, ordinateUnitText_, plot);
  dc->SelectObject(old);
  // Sets the text that DrawCursorText then writes, and therefore comes before it.
  SetCursorTextTimeTotals(timePane_, atCursor, L"Y", timeRms_, timePeak_, c);
  DrawCursorText(timePane_);
  DrawMessageSecondLine(timePane_);
}
