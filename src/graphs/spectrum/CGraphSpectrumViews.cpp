/*
 * Draws the stored records' spectra as a cascade or a spectrograph, and hands over to the current
 * spectrum's amplitude or phase view otherwise. BuildHeaderTexts fixes the time range, then a draw
 * runs BuildTraces, which reads and converts the records, and SortTraces, which orders them and
 * derives the depths, the full range and the plot spans. Zoom and pan only change the shown depth
 * range or the time range. For time depth the time range leads and the depths follow in seconds;
 * for speed and record number the depth range stands alone.
 */
#include "graphs/spectrum/CGraphSpectrumViews.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/fft/SpectrumProc.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/Theme.h"
#include "core/text/NiceNumbers.h"
#include "core/values/FileTimes.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/DataFileIndex.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/View.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr int kCascadeSelectedColour = 23;
constexpr int kDefaultCascadeSpectra = 32;
constexpr std::int64_t kOneTick = 1;

// A value can be missing in two ways: as NaN or infinity, or as the finite marker that IsUndefined
// recognises.
bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// FILETIME is split into two 32-bit halves, so the arithmetic goes through one 64-bit tick count
// of 100 ns.
FILETIME Shifted(const FILETIME& t, std::int64_t ticks) {
  return RecordBrowse::ToFileTime(RecordBrowse::FromFileTime(t) + ticks);
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The largest trace count: the global option, a count below 1 counting as the default.
int CascadeSpectra() {
  const int n = GetInstrumentGlobals().cascadeSpectra;
  return n >= 1 ? n : kDefaultCascadeSpectra;
}

// The record views when the depth is a speed or a record number: the picked trace's depth is
// not a time, so the record it stands for is looked up among the traces and its time chosen.
class ViewTraceRecords : public ViewDynamics {
 public:
  ViewTraceRecords(const MeasDef* definition, TrendView* indexWindow, CGraphSpectrumViews* graph)
      : ViewDynamics(definition, indexWindow), graph_(graph) {}
  bool OnClick(POINT point) override {
    // Without an index window there is no cursor to move, so the click is left unhandled.
    if (indexWindow_ == nullptr) return false;
    for (SignalWindow* window : GetWindows()) {
      int index = 0;
      double depth = 0.0;
      if (window == nullptr || !window->FindCursor2At(point, index, depth)) continue;
      // The cursor moves before the record is looked up, so it follows the click even when the
      // depth belongs to no stored trace.
      ApplyCursor(index);
      double seconds = 0.0;
      if (graph_->SecondsOfDepth(depth, seconds)) {
        RecordBrowse& browse = GetRecordBrowse();
        // Seconds become 100 ns ticks and are rounded to the nearest one: 2.5 s adds 25,000,000
        // ticks to the start of the record range.
        browse.selected = browse.rangeStart + static_cast<std::int64_t>(std::llround(seconds * 1e7));
        PostRecordTimeChosen(graph_);
      }
      // The click counts as handled once a window was hit, whether or not a record was chosen.
      return true;
    }
    return false;
  }

 private:
  CGraphSpectrumViews* graph_;
};

}  // namespace

// The starting value of a running maximum, set again at each rebuild; it stays as it is when no
// trace has a defined value.
CGraphSpectrumViews::CGraphSpectrumViews() { tracesMaximum_ = -m7100::UndefinedValue(); }

CGraphSpectrumViews::~CGraphSpectrumViews() { ClearTraces(); }

// Without evaluation settings the graph falls back to the amplitude view, which needs no stored
// records.
int CGraphSpectrumViews::GetViewSetting() const {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr ? static_cast<int>(settings->GetRecordSpectrumView()) : kAmplitudeView;
}

int CGraphSpectrumViews::GetDepthKindSetting() const {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr ? static_cast<int>(settings->GetDepthAxis()) : kDepthTime;
}

// ---- Predicates

bool CGraphSpectrumViews::CanZoomInY() {
  if (!ready_) return false;
  switch (GetViewSetting()) {
    // The spectrograph's vertical axis is the depth, and with fewer than two traces there is no
    // stretch of depth to zoom into.
    case kSpectrographView: return used_ >= 2;
    case kPhaseView: return false;
    default: return amplitudePane_.GetOrdinate()->IsZoomable();
  }
}

bool CGraphSpectrumViews::CanZoomOutY() {
  if (!ready_) return false;
  switch (GetViewSetting()) {
    // The comparison is exact on purpose: where FitDepthRange cuts a range, it stores the full
    // bounds themselves, so a fully shown range compares equal without a tolerance.
    case kSpectrographView: return depthShownMin_ != depthFullMin_ || depthShownMax_ != depthFullMax_;
    case kPhaseView: return false;
    default: {
      const Axe& y = *amplitudePane_.GetOrdinate();
      return y.IsZoomable() && (y.GetFullMax() > y.GetShownMax() || y.GetShownMin() > y.GetFullMin());
    }
  }
}

bool CGraphSpectrumViews::CanPanYUp() {
  if (!ready_) return false;
  switch (GetViewSetting()) {
    // Up means greater depth in the spectrograph, so there must be some depth left above the shown
    // maximum.
    case kSpectrographView: return depthFullMax_ > depthShownMax_;
    case kPhaseView: return false;
    default: return amplitudePane_.GetOrdinate()->GetFullMax() > amplitudePane_.GetOrdinate()->GetShownMax();
  }
}

bool CGraphSpectrumViews::CanPanYDown() {
  if (!ready_) return false;
  switch (GetViewSetting()) {
    case kSpectrographView: return depthShownMin_ > depthFullMin_;
    case kPhaseView: return false;
    default: return amplitudePane_.GetOrdinate()->GetShownMin() > amplitudePane_.GetOrdinate()->GetFullMin();
  }
}

bool CGraphSpectrumViews::CanZoomInZ() { return ready_ && GetViewSetting() == kCascadeView && used_ >= 2; }

bool CGraphSpectrumViews::CanZoomOutZ() {
  return ready_ && GetViewSetting() == kCascadeView &&
         (depthShownMin_ != depthFullMin_ || depthShownMax_ != depthFullMax_);
}

// Z up leads towards smaller depths, the opposite of Y up in the spectrograph; PanYUp and PanYDown
// cross over to the Z steps for that reason.
bool CGraphSpectrumViews::CanPanZUp() {
  return ready_ && GetViewSetting() == kCascadeView && depthShownMin_ > depthFullMin_;
}

bool CGraphSpectrumViews::CanPanZDown() {
  return ready_ && GetViewSetting() == kCascadeView && depthFullMax_ > depthShownMax_;
}

// ---- Keys

void CGraphSpectrumViews::ZoomInY() {
  if (GetViewSetting() == kSpectrographView) {
    ZoomInZ();
    return;
  }
  // Both amplitude axes take the same step, so the amplitude view and the cascade keep matching
  // zooms when the user switches between them.
  amplitudePane_.GetOrdinate()->ZoomInAt(0.0);
  cascade_.GetOrdinate()->ZoomInAt(0.0);
}

void CGraphSpectrumViews::ZoomOutY() {
  if (GetViewSetting() == kSpectrographView) {
    ZoomOutZ();
    return;
  }
  amplitudePane_.GetOrdinate()->ZoomOutAt(0.0);
  cascade_.GetOrdinate()->ZoomOutAt(0.0);
}

void CGraphSpectrumViews::PanYUp(int) {
  if (GetViewSetting() == kSpectrographView) {
    // Panning the spectrograph up raises the shown depths, which is what PanZDown does.
    PanZDown();
    return;
  }
  amplitudePane_.GetOrdinate()->PanForward();
  cascade_.GetOrdinate()->PanForward();
}

void CGraphSpectrumViews::PanYDown(int) {
  if (GetViewSetting() == kSpectrographView) {
    PanZUp();
    return;
  }
  amplitudePane_.GetOrdinate()->PanBack();
  cascade_.GetOrdinate()->PanBack();
}

// Moves first and cuts last. With the full range 0 to 100, a range of 90 to 130 becomes 60 to 100
// and keeps its span of 40. A range of -50 to 150 is too wide: it shifts to -100 to 100, then to 0
// to 200, and the final cut leaves 0 to 100.
void CGraphSpectrumViews::FitDepthRange(double& lo, double& hi) const {
  const double span = hi - lo;
  if (hi > depthFullMax_) {
    hi = depthFullMax_;
    lo = hi - span;
  }
  if (lo < depthFullMin_) {
    lo = depthFullMin_;
    hi = lo + span;
  }
  lo = std::max(lo, depthFullMin_);
  hi = std::min(hi, depthFullMax_);
}

void CGraphSpectrumViews::SetDepthShown(double lo, double hi) {
  depthShownMin_ = lo;
  depthShownMax_ = hi;
}

// Looks for an exactly equal depth, so the caller must pass a value taken from the traces and not
// one computed from a pixel. Where several traces share a speed, the first in sorted order
// answers.
bool CGraphSpectrumViews::SecondsOfDepth(double depth, double& seconds) const {
  for (std::size_t i = 0; i < used_; ++i) {
    if (depths_[i] != depth) continue;
    seconds = traces_[i].seconds;
    return true;
  }
  return false;
}

std::unique_ptr<View> CGraphSpectrumViews::MakeRecordView(SignalWindow& window) {
  std::unique_ptr<ViewDynamics> view;
  // A time depth can be turned into a record time directly; a speed or a number needs the lookup
  // through the traces.
  if (depthKind_ == kDepthTime) {
    view = std::make_unique<ViewCombined>(&buffer_->GetCurrentMeasDef(), &IndexWindow(), this);
  } else {
    view = std::make_unique<ViewTraceRecords>(&buffer_->GetCurrentMeasDef(), &IndexWindow(), this);
  }
  view->AddWindow(&window);
  return view;
}

double CGraphSpectrumViews::SecondsFromRangeStart(const FILETIME& t) const {
  return FileTimeDiffSeconds(t, RecordBrowse::ToFileTime(GetRecordBrowse().rangeStart));
}

void CGraphSpectrumViews::DepthFromTimeRange() {
  SetDepthShown(SecondsFromRangeStart(rangeStart_), SecondsFromRangeStart(rangeEnd_));
}

// The base steps work on tick counts, so the range is converted there and back. Changing the two
// times also makes the next BuildTraces read again, since it compares them with the times of the
// last build.
void CGraphSpectrumViews::StepTimeRange(void (CGraph::*step)(std::int64_t&, std::int64_t&)) {
  std::int64_t from = RecordBrowse::FromFileTime(rangeStart_);
  std::int64_t to = RecordBrowse::FromFileTime(rangeEnd_);
  (this->*step)(from, to);
  rangeStart_ = RecordBrowse::ToFileTime(from);
  rangeEnd_ = RecordBrowse::ToFileTime(to);
  DepthFromTimeRange();
}

void CGraphSpectrumViews::PanZUp() {
  if (depthKind_ == kDepthTime) {
    StepTimeRange(&CGraph::PanTimeRangeBack);
    return;
  }
  // One pan step is a fifth of the shown span: 0 to 50 moves by 10. At the end of the full range
  // FitDepthRange shortens the step rather than the span.
  const double step = (depthShownMax_ - depthShownMin_) / 5;
  double lo = depthShownMin_ - step;
  double hi = depthShownMax_ - step;
  FitDepthRange(lo, hi);
  SetDepthShown(lo, hi);
}

void CGraphSpectrumViews::PanZDown() {
  if (depthKind_ == kDepthTime) {
    StepTimeRange(&CGraph::PanTimeRangeForward);
    return;
  }
  const double step = (depthShownMax_ - depthShownMin_) / 5;
  double lo = depthShownMin_ + step;
  double hi = depthShownMax_ + step;
  FitDepthRange(lo, hi);
  SetDepthShown(lo, hi);
}

void CGraphSpectrumViews::ZoomInZ() {
  if (depthKind_ == kDepthTime) {
    StepTimeRange(&CGraph::ZoomTimeRangeIn);
    return;
  }
  // The zoom centres on the current record, not on the middle of the picture. A quarter of the
  // span on each side halves it: 0 to 100 around 50 becomes 25 to 75.
  const double c = GetCurrentDepth();
  const double span = depthShownMax_ - depthShownMin_;
  double lo = c - span / 4;
  double hi = c + span / 4;
  FitDepthRange(lo, hi);
  // A range that can no longer shrink comes back unchanged from one zoom out: keep the old.
  double outLo = c - (hi - lo);
  double outHi = c + (hi - lo);
  FitDepthRange(outLo, outHi);
  if (outLo == lo && outHi == hi) return;
  SetDepthShown(lo, hi);
}

void CGraphSpectrumViews::ZoomOutZ() {
  if (depthKind_ == kDepthTime) {
    StepTimeRange(&CGraph::ZoomTimeRangeOut);
    return;
  }
  const double c = GetCurrentDepth();
  const double span = depthShownMax_ - depthShownMin_;
  // A whole span on each side doubles the range, undoing one zoom in: 25 to 75 around 50 becomes 0
  // to 100 again, before fitting.
  double lo = c - span;
  double hi = c + span;
  FitDepthRange(lo, hi);
  SetDepthShown(lo, hi);
}

// Takes a range picked on the spectrograph's depth axis, in either direction, and makes it the
// shown depth range. An undefined end, before or after the inverse mapping, leaves the view as it
// was.
void CGraphSpectrumViews::SetAbscissaRange(double from, double to) {
  if (!Defined(from) || !Defined(to)) return;
  if (from > to) std::swap(from, to);
  // The axis hands over shown values: back through its value mapping to depths.
  const Transform* chain = spectrograph_.GetOrdinate()->GetValueChain();
  double lo = chain != nullptr ? chain->ApplyInverse(from) : from;
  double hi = chain != nullptr ? chain->ApplyInverse(to) : to;
  if (!Defined(lo) || !Defined(hi)) return;
  // A mapping that falls with rising depth swaps the ends, so they are ordered a second time.
  if (lo > hi) std::swap(lo, hi);
  FitDepthRange(lo, hi);
  // For time depth the graph's time range must change too; otherwise the next DepthFromTimeRange
  // would overwrite the picked range with the old one.
  if (depthKind_ == kDepthTime) {
    const std::int64_t start = GetRecordBrowse().rangeStart;
    rangeStart_ = RecordBrowse::ToFileTime(start + static_cast<std::int64_t>(std::llround(lo * 1e7)));
    rangeEnd_ = RecordBrowse::ToFileTime(start + static_cast<std::int64_t>(std::llround(hi * 1e7)));
  }
  SetDepthShown(lo, hi);
  RefreshDisplay(true, true);
}

// Clearing ready_ makes the next BuildHeaderTexts take the time range from the record browser
// again, and clearing tracesBuilt_ forces the records to be read anew even if that range is the
// same.
void CGraphSpectrumViews::ResetView() {
  tracesBuilt_ = false;
  ready_ = false;
}

void CGraphSpectrumViews::LayoutSignalWindows(int left, int right, int top, int bottom, int headerHeight) {
  // The base has to lay out first, because the two record windows take over the outer rectangle of
  // its amplitude pane.
  CGraphSpectrum::LayoutSignalWindows(left, right, top, bottom, headerHeight);
  const RECT& outer = amplitudePane_.GetOuterRect();
  cascade_.SetPlotRect(outer, 1, true);
  spectrograph_.SetPlotRect(outer, 1, true);
}

// ---- Building

double CGraphSpectrumViews::GetCurrentDepth() {
  // With no valid current record the middle of the shown range stands in, so zooming still has a
  // centre.
  if (!BufferValid()) return (depthShownMin_ + depthShownMax_) / 2;
  const MeasHeader& header = buffer_->GetHeader();
  switch (depthKind_) {
    case kDepthRegular: {
      int index = -1, before = -1, after = -1;
      buffer_->GetRecordSelection(index, before, after);
      // When no record is selected exactly, the one before the selection gives the depth.
      return index >= 0 ? index : before;
    }
    case kDepthSpeed: return header.speed;
    default: return SecondsFromRangeStart(header.time);
  }
}

void CGraphSpectrumViews::BuildHeaderTexts() {
  // Until the graph is ready the range is copied from the record browser on each call; it becomes
  // ready once the index holds at least one record. After that the graph keeps its own range, so
  // zooms survive a redraw.
  if (!ready_) {
    const RecordBrowse& browse = GetRecordBrowse();
    rangeStart_ = RecordBrowse::ToFileTime(browse.rangeStart);
    rangeEnd_ = RecordBrowse::ToFileTime(browse.rangeEnd);
    ready_ = buffer_ != nullptr && buffer_->GetIndex().Count() >= 1;
  } else if (BufferValid() && tracesSorted_) {
    // The current record stays in view.
    if (depthKind_ != kDepthTime) {
      const double d = GetCurrentDepth();
      const double span = depthShownMax_ - depthShownMin_;
      // The range only moves when the current record has left it, and then centres on it with the
      // same span: 10 to 30 with the record at 50 becomes 40 to 60, if the full range allows.
      if (d < depthShownMin_ || d > depthShownMax_) {
        double lo = d - span / 2;
        double hi = d + span / 2;
        FitDepthRange(lo, hi);
        SetDepthShown(lo, hi);
      }
    } else {
      std::int64_t from = RecordBrowse::FromFileTime(rangeStart_);
      std::int64_t to = RecordBrowse::FromFileTime(rangeEnd_);
      if (KeepRecordTimeInRange(from, to)) {
        rangeStart_ = RecordBrowse::ToFileTime(from);
        rangeEnd_ = RecordBrowse::ToFileTime(to);
        DepthFromTimeRange();
      }
    }
  }
  CGraphSpectrum::BuildHeaderTexts();
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const double step = def.GetAbscissaStep();
  // The start frequency counted in spectrum lines: a start of 100 with a step of 0.5 gives 200. A
  // zero or non-finite step gives no offset instead of a division that fails.
  const double offset = step != 0.0 && std::isfinite(step) ? def.GetStartFrequency() / step : 0.0;
  cascade_.GetAbscissa()->SetOffset(offset);
  spectrograph_.GetAbscissa()->SetOffset(offset);
}

void CGraphSpectrumViews::BuildView() {
  CGraphSpectrum::BuildView();
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const MeasEvalSettings* settings = GetEvalSettings();
  if (settings != nullptr) cascade_.GetOrdinate()->SetUpSpectrumAxis(def, *settings, dbReferenceFromData_);
  int kind = def.IsFullSpectrum() || settings == nullptr ? 0 : static_cast<int>(settings->GetAxisKindX());
  // Only the scale kinds 0 and 1 are passed on to the record views; other settings fall back to 0,
  // as does a full spectrum.
  if (kind >= 2 || kind < 0) kind = 0;
  cascade_.GetAbscissa()->SetScaleKind(kind, false);
  spectrograph_.GetAbscissa()->SetScaleKind(kind, false);
  const double step = def.GetAbscissaStep();
  // In order mode the step is used as it is, without the frequency unit's factor.
  const double scale = orderMode_ ? step : GetFrequencyUnitCoef() * step;
  cascade_.GetAbscissa()->SetScale(scale);
  spectrograph_.GetAbscissa()->SetScale(scale);
  frequencyFeedback_.AddAxes(spectrograph_.GetAbscissa(), cascade_.GetAbscissa());
  amplitudeFeedback_.AddAxes(cascade_.GetOrdinate());
  depthFeedback_.SetGraph(this);
  depthFeedback_.SetAxes(spectrograph_.GetOrdinate());
}

// ---- Traces

void CGraphSpectrumViews::ClearTraces() {
  // The trace arrays keep their storage for the next build.
  used_ = 0;
  plotTraces_.clear();
  depths_.clear();
  cursorValues_.clear();
  tracesBuilt_ = false;
  tracesSorted_ = false;
}

// Fills the slot at used_ and counts it only at the very end. A failed read therefore leaves a
// half-filled slot that the next record overwrites.
bool CGraphSpectrumViews::ReadTrace(int record, Proc* transform) {
  const DataFileIndex& index = buffer_->GetIndex();
  const DataFileIndexEntry& entry = index.Entry(record);
  const std::uint32_t count = entry.header.valueCount;
  // A count the record's payload cannot hold is refused before anything is allocated.
  if (count == 0 || !buffer_->PayloadHolds(entry, count)) return false;
  if (used_ == traces_.size()) traces_.emplace_back();
  Trace& trace = traces_[used_];
  trace.values.resize(count);
  // Counted before the read, so failed attempts are included.
  ++recordReads_;
  if (!buffer_->ReadRecordPayload(record, trace.values.data(), static_cast<int>(count))) return false;
  // The conversion works in place, with the same buffer as input and output, so the maximum below
  // is already in the display unit.
  if (transform != nullptr) transform->Apply(trace.values.data(), trace.values.data(), static_cast<int>(count));
  trace.count = static_cast<int>(count);
  trace.seconds = SecondsFromRangeStart(entry.header.time);
  trace.speed = entry.header.speed;
  trace.record = record;
  // The first zeroEnvelopeLines_ values are kept in the trace but do not count for the maximum;
  // the limit is cut to the trace length for short records.
  const int z = std::min(zeroEnvelopeLines_, trace.count);
  for (int i = z; i < trace.count; ++i) {
    const double v = trace.values[static_cast<std::size_t>(i)];
    if (Defined(v)) tracesMaximum_ = std::max(tracesMaximum_, v);
  }
  ++used_;
  return true;
}

// The traces stay valid while both times, the integration order, the axis start and the line
// spacing are unchanged. In that case only the order may need renewing, for a new depth kind, and
// no record is read.
void CGraphSpectrumViews::BuildTraces() {
  const TrendView& view = IndexWindow();
  const SpectrumScaleKey key{amplitudePane_.GetOrdinate()->GetIntegrationOrder(), view.GetAxisStart(),
                             lineSpacing_};
  if (tracesBuilt_ && SameTime(rangeStart_, tracesStart_) && SameTime(rangeEnd_, tracesEnd_) && key == tracesKey_) {
    SortTraces();
    return;
  }
  ClearTraces();
  tracesStart_ = rangeStart_;
  tracesEnd_ = rangeEnd_;
  tracesKey_ = key;
  // Set before any record is read, so that a range without records is also remembered and not
  // searched again at each redraw.
  tracesBuilt_ = true;
  tracesMaximum_ = -m7100::UndefinedValue();
  const DataFileIndex& index = buffer_->GetIndex();
  // The first and the last record inside [start, end].
  const int e = index.IndexAfter(Shifted(rangeStart_, -kOneTick));
  const int h = index.IndexBefore(Shifted(rangeEnd_, kOneTick));
  if (e < 0 || h < 0 || e > h) return;
  // The step is a whole quotient, raised to 1 when there are fewer records than the limit: 100
  // records with a limit of 10 take every tenth, 5 records take each one.
  const double s = std::max(1, (h - e + 1) / CascadeSpectra());
  std::unique_ptr<Proc> transform;
  // Order 0 needs no conversion, so the pointer stays null and ReadTrace keeps the values as they
  // were read.
  if (key.order != 0) {
    AmplConversion record;
    record.type = key.order;
    record.f0 = key.start;
    record.df = key.spacing;
    transform.reset(CreateAmplProc(record));
  }
  double x = e;
  int m = e;
  while (m <= h) {
    // When another full step would pass the end, the walk jumps to the last record. From 0 to 9
    // with a step of 2 it visits 0, 2, 4, 6 and 9. Setting x as well makes the next addition end
    // the loop.
    if (h < x + s) {
      m = h;
      x = h;
    }
    // The result is ignored on purpose: an unreadable record is left out and the remaining ones
    // are still shown.
    ReadTrace(m, transform.get());
    x += s;
    m = static_cast<int>(x + 0.5);
  }
  depths_.reserve(used_);
  cursorValues_.reserve(used_);
  plotTraces_.reserve(used_);
  SortTraces();
}

void CGraphSpectrumViews::SortTraces() {
  const int k = GetDepthKindSetting();
  // Returning early also keeps the zoomed depth range, which the code below would reset to the
  // full one for speed and record number.
  if (tracesSorted_ && depthKind_ == k) return;
  tracesSorted_ = true;
  depthKind_ = k;
  if (used_ == 0) return;
  const auto first = traces_.begin();
  // Only the used part is sorted; stale slots behind it must not get among the traces.
  const auto last = traces_.begin() + static_cast<std::ptrdiff_t>(used_);
  if (k == kDepthSpeed) {
    // A stable sort keeps records of equal speed in the order in which they were read.
    std::stable_sort(first, last, [](const Trace& a, const Trace& b) { return a.speed < b.speed; });
  } else {
    std::stable_sort(first, last, [](const Trace& a, const Trace& b) { return a.seconds < b.seconds; });
  }
  depths_.resize(used_);
  cursorValues_.assign(used_, m7100::UndefinedValue());
  plotTraces_.resize(used_);
  for (std::size_t i = 0; i < used_; ++i) {
    const Trace& trace = traces_[i];
    depths_[i] = k == kDepthRegular ? trace.record : k == kDepthSpeed ? trace.speed : trace.seconds;
    // The spans point into the traces' own buffers without copying, so they have to be set anew
    // after each read or sort and must not be used beyond the next build.
    plotTraces_[i] = PlotTrace{depths_[i], {trace.values.data(), static_cast<std::size_t>(trace.count)}};
  }
  if (k == kDepthRegular || k == kDepthSpeed) {
    // Taking the two ends relies on the depths rising in sorted order; for record numbers this
    // means that the numbers rise with time.
    depthFullMin_ = depths_.front();
    depthFullMax_ = depths_.back();
    double lo = depthFullMin_;
    double hi = depthFullMax_;
    if (k == kDepthSpeed) FitPositiveRange(lo, hi);
    SetDepthShown(lo, hi);
  } else {
    // For time the full range is the browser's whole record range, not just the part covered by
    // traces, so the user can zoom out past the records now loaded.
    depthFullMin_ = 0.0;
    depthFullMax_ = SecondsFromRangeStart(RecordBrowse::ToFileTime(GetRecordBrowse().rangeEnd));
    DepthFromTimeRange();
  }
}

// ---- Drawing

void CGraphSpectrumViews::DrawSpectrumView() {
  if (!DrawStateIfNoData()) return;
  if (!BufferValid()) {
    DrawEmpty();
    return;
  }
  if (GetViewSetting() == kPhaseView) {
    DrawPhaseView();
  } else {
    DrawAmplitudeView();
  }
}

void CGraphSpectrumViews::DrawData() {
  // The previous draw's mouse view is dropped first, so a draw that finds no traces does not leave
  // a record view behind.
  SetView(nullptr);
  const RecordBrowse& browse = GetRecordBrowse();
  const int v = GetViewSetting();
  // A record range of zero length offers nothing to lay out along a depth axis, so the current
  // spectrum is drawn whatever view is set.
  if (browse.rangeStart == browse.rangeEnd || buffer_ == nullptr) {
    DrawSpectrumView();
  } else if (v == kSpectrographView) {
    DrawSpectrograph();
  } else if (v == kCascadeView) {
    DrawCascade();
  } else {
    DrawSpectrumView();
  }
}

void CGraphSpectrumViews::DrawCurrentCursorText(SignalWindow& window) {
  if (!BufferValid()) return;
  // Reads the amplitude cache, so PrepareAmplitudeCurves has to run earlier in the same draw; both
  // record views do this when the buffer is valid.
  BuildCursorText(amplitudePane_, amplitudeCache_.GetOutput(), L"Y", totalRms_, GetSpeedFrequency(), false, false);
  DrawCursorText(window);
  DrawMessageSecondLine(window);
}

void CGraphSpectrumViews::DrawCascade() {
  BuildTraces();
  if (used_ == 0) {
    DrawEmpty();
    return;
  }
  // The stored traces are drawn even without a valid current spectrum; only the highlighted curve
  // and its cursor text depend on it.
  const bool valid = BufferValid();
  if (valid) PrepareAmplitudeCurves();
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  const int first = view.GetFirstShown();
  const int last = view.GetLastShown();
  cascade_.GetAbscissa()->SetFixedRange(first, last);
  const MeasEvalSettings* settings = GetEvalSettings();
  const bool lastInFront = settings != nullptr && settings->GetDepthOrder() == 1;
  if (lastInFront) {
    // Passing the bounds in reverse turns the depth axis round, and the drawing order below must
    // turn with it.
    cascade_.GetDepthAxis().SetFixedRange(depthShownMax_, depthShownMin_);
  } else {
    cascade_.GetDepthAxis().SetFixedRange(depthShownMin_, depthShownMax_);
  }
  // Traces without a single value leave the maximum at its start: the axis then starts at 0.
  const double c = std::max(valid ? std::max({amplitudeMaximum_, referenceMaximum_, tracesMaximum_}) : tracesMaximum_, 0.0);
  cascade_.GetOrdinate()->SetDataRange(0.0, c, m7100::UndefinedValue(), m7100::UndefinedValue());
  const RECT& front = cascade_.GetFrontPlane();
  cascade_.DrawXAxis(dc, front);
  cascade_.DrawYAxis(dc, front);
  cascade_.ClipTo(dc);
  cascade_.DrawFrameAndGrid(dc, GetInstrumentGlobals().graphGrid);
  const int cursor = view.GetCursor();
  const int n = static_cast<int>(used_);
  for (int step = 0; step < n; ++step) {
    // The front trace is drawn last.
    const std::size_t i = static_cast<std::size_t>(lastInFront ? step : n - 1 - step);
    const Trace& trace = traces_[i];
    // Records may differ in length, so the cursor is checked against each trace; a shorter one
    // gives an undefined value in the depth slice.
    cursorValues_[i] = cursor >= 0 && cursor < trace.count ? trace.values[static_cast<std::size_t>(cursor)]
                                                           : m7100::UndefinedValue();
    cascade_.DrawGradientTrace(dc, 0, plotTraces_[i].values, first, last, depths_[i]);
  }
  double d = 0.0;
  std::span<const double> current;
  if (valid) {
    d = GetCurrentDepth();
    current = {amplitudeCache_.GetOutput(), static_cast<std::size_t>(amplitudeCache_.GetCount())};
    // The current spectrum is drawn after the stored traces, so it stays visible on top of them
    // whatever its depth.
    cascade_.DrawGradientTrace(dc, GetTheme().Colour(kCascadeSelectedColour), current, first, last, d);
    const double atCursor =
        cursor >= 0 && static_cast<std::size_t>(cursor) < current.size() ? current[static_cast<std::size_t>(cursor)]
                                                                         : m7100::UndefinedValue();
    // Must follow the loop above, which fills cursorValues_ for each trace.
    cascade_.DrawDepthSlice(dc, cursor, atCursor, d, cursorValues_, depths_, n);
  } else {
    cascade_.DrawDepthSliceSimple(dc, cursor, cursorValues_, depths_, n);
  }
  cascade_.SetCascadeLocator(&plotTraces_, current, d, last, first);
  SetView(MakeRecordView(cascade_));
  CFont* old = dc->SelectObject(smallFont_);
  DrawTextBottomRight(dc, abscissaUnitText_, front);
  DrawTextTopLeft(dc, amplitudeUnitText_, front);
  dc->SelectObject(old);
  cascade_.UnclipAndResetOffsets(dc);
  DrawCurrentCursorText(cascade_);
}

void CGraphSpectrumViews::DrawSpectrograph() {
  BuildTraces();
  if (used_ == 0) {
    DrawEmpty();
    return;
  }
  const bool valid = BufferValid();
  if (valid) PrepareAmplitudeCurves();
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  const int first = view.GetFirstShown();
  const int last = view.GetLastShown();
  Axe& depth = *spectrograph_.GetOrdinate();
  spectrograph_.GetAbscissa()->SetFixedRange(first, last);
  depth.SetFixedRange(depthShownMin_, depthShownMax_);
  // Only the axis labels are scaled to the speed unit. The depths themselves stay unscaled, and
  // SetAbscissaRange has to map back for the same reason.
  depth.SetScale(depthKind_ == kDepthSpeed ? GetSpeedUnitCoef() : 1.0);
  const RECT& plot = spectrograph_.GetPlotRect();
  spectrograph_.DrawXAxis(dc, plot);
  const RecordBrowse& browse = GetRecordBrowse();
  // The depths count seconds from the range start, so for labels other than elapsed time that
  // start is handed to the axis. Speeds and record numbers have no clock time and use the plain
  // axis.
  if (browse.showElapsed || depthKind_ != kDepthTime) {
    spectrograph_.DrawYAxis(dc, plot);
  } else {
    spectrograph_.DrawYAxisWithValueCreator(dc, plot, RecordBrowse::ToFileTime(browse.rangeStart));
  }
  spectrograph_.ClipTo(dc);
  const MeasEvalSettings* settings = GetEvalSettings();
  const double range = settings != nullptr ? settings->GetDbRange() : 0.0;
  spectrograph_.DrawColourMap(dc, plotTraces_, depths_, tracesMaximum_, range, first, last);
  spectrograph_.DrawIndexLine(dc, view.GetCursor());
  // The level line marks the current record's depth, which may lie between two traces when that
  // record was thinned out.
  if (valid) spectrograph_.DrawLevelLineChecked(dc, GetCurrentDepth());
  CFont* old = dc->SelectObject(smallFont_);
  DrawTextBottomRight(dc, abscissaUnitText_, plot);
  // Record numbers get no unit text, and neither does time unless it is shown as elapsed seconds.
  if (depthKind_ == kDepthSpeed) {
    DrawTextTopLeft(dc, GetSpeedUnitText(), plot);
  } else if (depthKind_ == kDepthTime && browse.showElapsed) {
    DrawTextTopLeft(dc, CString(L"s"), plot);
  }
  dc->SelectObject(old);
  spectrograph_.Unclip(dc);
  DrawCurrentCursorText(spectrograph_);
  spectrograph_.SetTraceLocator(&plotTraces_, first, last);
  SetView(MakeRecordView(spectrograph_));
}
