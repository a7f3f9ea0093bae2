// Cursor, zoom and pan of the index window, the key wrappers, the analysis time windows
// and the time ranges of the trend graphs.

#include <algorithm>
#include <cmath>

#include "buffers/DataBuffer.h"
#include "controls/keys/SoftKeyBar.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "graphs/base/BufferLock.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/View.h"
#include "graphs/plot/SignalWindow.h"
#include "settings/InstrumentGlobals.h"

// ---- Steps

int CGraph::CursorStepFor(const SignalWindow* window, int shownSpan, int steps) {
  // The factor grows by one for every five steps: 0 to 4 give 1, 5 to 9 give 2, and 12 gives 3. A
  // negative count is taken as 0.
  const int k = std::max(steps, 0) / 5 + 1;
  // Without a window there is no pixel width to scale by, and the step is a single index whatever
  // the count.
  if (window == nullptr) return 1;
  const RECT& plot = window->GetPlotRect();
  const int w = plot.right - plot.left;
  if (w <= 0) return k;
  // Once there are more samples than pixels, a step covers about one pixel column. A span of 5000
  // over 600 pixels gives 8, which with k = 3 becomes 24. Integer division gives 0 for a short
  // span, hence the floor of 1.
  return std::max(1, shownSpan / w) * k;
}

// Panning and the width changes of the time cursors use this step too. The inner floor of 1 in the
// limit keeps the step from becoming 0 when just one record is available.
int CGraph::GetCursorStep(int steps) {
  const TrendView& view = IndexWindow();
  const int step = CursorStepFor(GetMainSignalWindow(), view.GetLastShown() - view.GetFirstShown(), steps);
  // A long-held key never steps further than the data reach.
  return std::min(step, std::max(1, view.GetLastAvailable() - view.GetFirstAvailable()));
}

// ---- Base behaviour of the cursor and range operations

void CGraph::CursorLeft(int steps) {
  TrendView& view = IndexWindow();
  // The window picks the next index from the cursor values and the cursor limits. Without a window
  // the cursor moves by one index, unchecked here, because KeepCursorInView clamps it right after.
  if (SignalWindow* window = GetMainSignalWindow()) {
    view.SetCursor(window->StepCursorLeft(GetCursorValues(), GetCursorMinIndex(), GetCursorMaxIndex(),
                                          view.GetCursor(), view.GetFirstShown(), view.GetLastShown(), steps,
                                          GetInstrumentGlobals().cursorType == 0, true));
  } else {
    view.SetCursor(view.GetCursor() - 1);
  }
  // The listeners are told last, so that they see the clamped position and the scrolled range.
  KeepCursorInView();
  NotifyCursorListeners();
}

void CGraph::CursorRight(int steps) {
  TrendView& view = IndexWindow();
  if (SignalWindow* window = GetMainSignalWindow()) {
    view.SetCursor(window->StepCursorRight(GetCursorValues(), GetCursorMinIndex(), GetCursorMaxIndex(),
                                           view.GetCursor(), view.GetFirstShown(), view.GetLastShown(), steps,
                                           GetInstrumentGlobals().cursorType == 0, true));
  } else {
    view.SetCursor(view.GetCursor() + 1);
  }
  // As in CursorLeft, clamping and scrolling come before the notification.
  KeepCursorInView();
  NotifyCursorListeners();
}

void CGraph::KeepCursorInView() {
  TrendView& view = IndexWindow();
  const int cursor = view.GetCursor();
  const int span = view.GetLastShown() - view.GetFirstShown();
  // A cursor that has left the view pulls the range after it, with the span kept and the cursor in
  // the middle. Shown 100 to 200 with the cursor at 90 becomes 40 to 140.
  if (cursor < view.GetFirstShown()) {
    const int first = cursor - span / 2;
    view.SetShown(first, first + span);
    ScrollToCursor();
  } else if (cursor > view.GetLastShown()) {
    // On the right side, shown 100 to 200 with the cursor at 210 becomes 160 to 260.
    const int last = cursor + span / 2;
    view.SetShown(last - span, last);
    ScrollToCursor();
  }
  // The shown range is applied after the cursor limits, so it wins if the two do not overlap.
  int c = view.GetCursor();
  c = std::max(c, GetCursorMinIndex());
  c = std::min(c, GetCursorMaxIndex());
  c = std::min(c, view.GetLastShown());
  c = std::max(c, view.GetFirstShown());
  view.SetCursor(c);
}

// Fits the shown range into the available data, and the cursor into its own limits. It does not
// bring the cursor into the shown range; KeepCursorInView does that. Zoom and pan set a range that
// may overshoot and rely on this call to pull it back.
void CGraph::ScrollToCursor() {
  TrendView& view = IndexWindow();
  int first = view.GetFirstShown();
  int last = view.GetLastShown();
  const int firstAvailable = view.GetFirstAvailable();
  const int lastAvailable = view.GetLastAvailable();
  const int minIndex = GetCursorMinIndex();
  const int maxIndex = GetCursorMaxIndex();
  const bool inside = first >= firstAvailable && last <= lastAvailable && view.GetCursor() >= minIndex &&
                      view.GetCursor() <= maxIndex;
  if (!inside) {
    // A range that reaches both ends of the data, or beyond them, is cut to exactly the available
    // range.
    if (first <= firstAvailable && last >= lastAvailable) {
      first = firstAvailable;
      last = lastAvailable;
    } else if (last > lastAvailable) {
      // An overshoot on the right shifts the whole range back, which keeps its span: with data 0
      // to 999, shown 950 to 1049 becomes 900 to 999. The start is then held at the first
      // available index.
      first -= last - lastAvailable;
      last = lastAvailable;
      first = std::max(first, firstAvailable);
    } else if (first < firstAvailable) {
      // The same on the left: -20 to 79 becomes 0 to 99.
      last += firstAvailable - first;
      first = firstAvailable;
      last = std::min(last, lastAvailable);
    }
    view.SetShown(first, last);
    int c = std::min(view.GetCursor(), maxIndex);
    c = std::max(c, minIndex);
    view.SetCursor(c);
  }
  // Runs even if nothing was corrected, since callers have often just changed the shown range.
  UpdateXAxisRange();
}

namespace {

// A cursor outside the shown range moves to its middle before a zoom.
void CentreCursorWhenOutside(TrendView& view) {
  // The zoom is built around the cursor, and a pan can leave the cursor outside the view. Without
  // this step the zoom would jump away from what is shown.
  const int first = view.GetFirstShown();
  const int last = view.GetLastShown();
  if (view.GetCursor() < first || view.GetCursor() > last) view.SetCursor(first + (last - first) / 2);
}

}  // namespace

void CGraph::ZoomInX() {
  TrendView& view = IndexWindow();
  // A range of no more than the minimum span stays as it is; a wider one is halved, but
  // never below the minimum span.
  if (view.GetLastShown() - view.GetFirstShown() + 1 <= minimumSpan) return;
  CentreCursorWhenOutside(view);
  // Half the shown count, rounded up: 100 points give 50 and 101 give 51. Shown 0 to 99 with the
  // cursor at 50 becomes 25 to 74.
  const int n = std::max((view.GetLastShown() - view.GetFirstShown() + 2) >> 1, minimumSpan);
  const int first = view.GetCursor() - n / 2;
  view.SetShown(first, first + n - 1);
  ScrollToCursor();
}

void CGraph::ZoomOutX() {
  TrendView& view = IndexWindow();
  CentreCursorWhenOutside(view);
  // Twice the shown count: 25 to 74 holds 50 points, so 49 * 2 + 2 = 100. The record count caps
  // it, and ScrollToCursor moves a range that hangs over an edge back onto the data.
  int n = (view.GetLastShown() - view.GetFirstShown()) * 2 + 2;
  n = std::min(n, view.GetRecordCount());
  const int first = view.GetCursor() - n / 2;
  view.SetShown(first, first + n - 1);
  ScrollToCursor();
}

void CGraph::PanXBack(int steps) {
  TrendView& view = IndexWindow();
  const int s = GetCursorStep(steps);
  // Both ends move by the same step, and ScrollToCursor stops the range at the edge of the data
  // with its span kept. Shown 30 to 129 and a step of 50 give -20 to 79, then 0 to 99.
  view.SetShown(view.GetFirstShown() - s, view.GetLastShown() - s);
  ScrollToCursor();
}

void CGraph::PanXForward(int steps) {
  TrendView& view = IndexWindow();
  const int s = GetCursorStep(steps);
  view.SetShown(view.GetFirstShown() + s, view.GetLastShown() + s);
  ScrollToCursor();
}

// ---- Non-virtual operations

void CGraph::SetCursorIndex(int index) {
  {
    BufferLock lock(buffer_);
    TrendView& view = IndexWindow();
    // The lower limit is applied last and wins if the limits cross.
    index = std::min(index, GetCursorMaxIndex());
    index = std::max(index, GetCursorMinIndex());
    view.SetCursor(index);
    if (placed_) RefreshStep();
  }
  // Called between the two lock scopes, so this method does not hold the buffer lock while the
  // overlay graphs are brought into step.
  SyncOverlayCursors();
  {
    BufferLock lock(buffer_);
    // Scrolls if the new index lies outside the shown range; the listeners then get the final
    // state.
    KeepCursorInView();
  }
  NotifyCursorListeners();
}

bool CGraph::SetCursorFromPoint(int x, int y) {
  if (view_ == nullptr) {
    RefreshMainSoftKeys();
    return false;
  }
  bool set = false;
  {
    BufferLock lock(buffer_);
    // The view turns the point into a cursor position and reports whether it took it. On false,
    // neither listeners nor overlays are told, but the soft keys are refreshed on every path.
    set = view_->OnClick(POINT{x, y});
    if (set) {
      NotifyCursorListeners();
      if (placed_) RefreshStep();
    }
  }
  if (set) SyncOverlayCursors();
  RefreshMainSoftKeys();
  return set;
}

void CGraph::SetXRange(double from, double to) {
  TrendView& view = IndexWindow();
  const double step = view.GetAxisStep();
  const double start = view.GetAxisStart();
  // A zero step or a non-finite value has no index, and the shown range stays as it was.
  if (step == 0.0 || !std::isfinite(step) || !std::isfinite(from) || !std::isfinite(to) || !std::isfinite(start))
    return;
  // Truncation is toward zero: with start 10 and step 0.5, a value of 12.3 gives 4.6 and so index
  // 4.
  const double a = std::trunc((from - start) / step);
  const double b = std::trunc((to - start) / step);
  // Both indices stay below 2^30 in size, so the casts are defined and last - first still fits an
  // int.
  constexpr double kLimit = 1073741823.0;
  if (std::fabs(a) > kLimit || std::fabs(b) > kLimit) return;
  const int first = static_cast<int>(a);
  const int last = static_cast<int>(b);
  // An unchanged range ends here, without scrolling or overlay sync.
  if (first == view.GetFirstShown() && last == view.GetLastShown()) return;
  view.SetShown(first, last);
  ScrollToCursor();
  SyncOverlayCursors();
}

namespace {

bool FindPoint(CGraph& graph, m7100::DataBuffer* buffer, FILETIME& out, int count, bool forward) {
  // A graph without a point locator has no points to step through. On each false return, out keeps
  // its value.
  if (graph.GetPointLocator() == nullptr || buffer == nullptr || count < 1) return false;
  const int points = buffer->GetHistoryCount();
  const FILETIME* times = buffer->GetHistoryTimes();
  if (points <= 0 || times == nullptr) return false;
  int index = -1;
  int before = -1;
  int after = -1;
  // The three values start at -1, which the code below reads as no such point.
  buffer->GetRecordSelection(index, before, after);
  // From the selected point count points on; without one, the neighbour on that side is
  // the first step.
  int target = -1;
  // From selected point 7, a count of 3 leads to 10 forward and 4 back.
  if (index >= 0) {
    target = forward ? index + count : index - count;
  } else {
    // Between points the neighbour already counts as step one, hence the correction by 1: with
    // after = 8, a count of 1 gives 8 and a count of 3 gives 10.
    target = forward ? (after < 0 ? -1 : after + count - 1) : (before < 0 ? -1 : before - count + 1);
  }
  if (target < 0 || target >= points) return false;
  out = times[target];
  return true;
}

}  // namespace

bool CGraph::FindPointBefore(FILETIME& out, int count) { return FindPoint(*this, buffer_, out, count, false); }
bool CGraph::FindPointAfter(FILETIME& out, int count) { return FindPoint(*this, buffer_, out, count, true); }

// ---- Key wrappers

template <class Pred, class Act>
void CGraph::Wrap(Pred pred, Act act, bool lockAll, bool lockActionAndRefresh, bool sync) {
  // Runs one key operation in a fixed order: test, action, refresh, overlay sync. With lockAll a
  // single lock spans the first three. Otherwise the test runs without a lock from here, the
  // action is locked if lockActionAndRefresh is set, and the refresh takes its own lock.
  BufferLock all(buffer_, lockAll);
  if (!pred()) return;
  {
    BufferLock some(buffer_, lockActionAndRefresh);
    act();
  }
  {
    // Locks here just when the outer lock is not held, so the refresh is covered in both modes.
    BufferLock refresh(buffer_, !lockAll);
    if (placed_) RefreshStep();
  }
  // The outer lock has to go before the overlay sync, which SetCursorIndex and SetCursorFromPoint
  // also call outside their locks.
  all.Release();
  if (sync) SyncOverlayCursors();
}

void CGraph::DoCursorLeft(int steps) {
  Wrap([&] { return CanCursorLeft(); }, [&] { CursorLeft(steps); }, false, true, true);
}
void CGraph::DoCursorRight(int steps) {
  Wrap([&] { return CanCursorRight(); }, [&] { CursorRight(steps); }, false, true, true);
}
void CGraph::DoCursorUp(int steps) {
  Wrap([&] { return CanCursorUp(); }, [&] { CursorUp(steps); }, false, false, true);
}
void CGraph::DoCursorDown(int steps) {
  Wrap([&] { return CanCursorDown(); }, [&] { CursorDown(steps); }, false, false, true);
}
void CGraph::DoZoomInX() { Wrap([&] { return CanZoomInX(); }, [&] { ZoomInX(); }, false, false, true); }
void CGraph::DoZoomOutX() { Wrap([&] { return CanZoomOutX(); }, [&] { ZoomOutX(); }, false, false, true); }
void CGraph::DoPanXBack(int steps) {
  Wrap([&] { return CanPanXBack(); }, [&] { PanXBack(steps); }, false, false, true);
}
void CGraph::DoPanXForward(int steps) {
  Wrap([&] { return CanPanXForward(); }, [&] { PanXForward(steps); }, false, false, true);
}
// The Y and Z operations hold one lock from test to refresh. They leave the index window's cursor
// and range to the X operations, so no overlay sync follows.
void CGraph::DoZoomInY() { Wrap([&] { return CanZoomInY(); }, [&] { ZoomInY(); }, true, false, false); }
void CGraph::DoZoomOutY() { Wrap([&] { return CanZoomOutY(); }, [&] { ZoomOutY(); }, true, false, false); }
void CGraph::DoPanYUp(int steps) {
  Wrap([&] { return CanPanYUp(); }, [&] { PanYUp(steps); }, true, false, false);
}
void CGraph::DoPanYDown(int steps) {
  Wrap([&] { return CanPanYDown(); }, [&] { PanYDown(steps); }, true, false, false);
}
void CGraph::DoZoomInZ() { Wrap([&] { return CanZoomInZ(); }, [&] { ZoomInZ(); }, true, false, false); }
void CGraph::DoZoomOutZ() { Wrap([&] { return CanZoomOutZ(); }, [&] { ZoomOutZ(); }, true, false, false); }
void CGraph::DoPanZUp() { Wrap([&] { return CanPanZUp(); }, [&] { PanZUp(); }, true, false, false); }
void CGraph::DoPanZDown() { Wrap([&] { return CanPanZDown(); }, [&] { PanZDown(); }, true, false, false); }
// The window-parameter actions take the lock themselves; the refresh runs under it.
void CGraph::DoDecreaseWindowParamA(int steps, int window) {
  Wrap([&] { return CanDecreaseWindowParamA(window); }, [&] { DecreaseWindowParamA(steps, window); }, false, false,
       false);
}
void CGraph::DoIncreaseWindowParamA(int steps, int window) {
  Wrap([&] { return CanIncreaseWindowParamA(window); }, [&] { IncreaseWindowParamA(steps, window); }, false, false,
       false);
}
void CGraph::DoDecreaseWindowParamB(int steps, int window) {
  Wrap([&] { return CanDecreaseWindowParamB(window); }, [&] { DecreaseWindowParamB(steps, window); }, false, false,
       false);
}
void CGraph::DoIncreaseWindowParamB(int steps, int window) {
  Wrap([&] { return CanIncreaseWindowParamB(window); }, [&] { IncreaseWindowParamB(steps, window); }, false, false,
       false);
}

void CGraph::OnKeyCursorLeft() { DoCursorLeft(KeyStep()); }
void CGraph::OnKeyCursorRight() { DoCursorRight(KeyStep()); }
void CGraph::OnKeyCursorUp() { DoCursorUp(KeyStep()); }
void CGraph::OnKeyCursorDown() { DoCursorDown(KeyStep()); }

// ---- Analysis time windows

namespace {

const float* ShiftOf(const MeasDef& def, int window) {
  return window == 0 ? def.GetWindowShiftPtrConst() : def.GetSecondWindowShiftPtrConst();
}
const float* LengthOf(const MeasDef& def, int window) {
  return window == 0 ? def.GetWindowLengthPtrConst() : def.GetSecondWindowLengthPtrConst();
}

// Whether the test holds for the window (0, 1) or for either of the two (2).
template <class Test>
bool ForWindow(const MeasDef& def, int window, const float* (*field)(const MeasDef&, int), Test test) {
  // For both windows, one that passes is enough, so the operation stays available while either
  // window can still move.
  if (window == 2) return ForWindow(def, 0, field, test) || ForWindow(def, 1, field, test);
  if (window != 0 && window != 1) return false;
  const float* value = field(def, window);
  // A field that the definition does not have counts as a failed test.
  return value != nullptr && test(static_cast<double>(*value));
}

// The sample index of a time in ms; false when the period gives none.
bool TimeToIndex(double ms, double periodMs, int offset, int& index) {
  // The negated comparison also catches a NaN period. On false, index is left alone.
  if (!(periodMs > 0.0) || !std::isfinite(periodMs) || !std::isfinite(ms)) return false;
  // 12.7 ms at a period of 0.5 ms is 25.4, so sample 25; with an offset of 100 the index is 125.
  const double i = std::trunc(ms / periodMs);
  if (std::fabs(i) > 1073741823.0) return false;
  index = offset + static_cast<int>(i);
  return true;
}

}  // namespace

// The common gates of the four predicates; p the sample period in ms, last the last
// available index of the time signal.
#define PM_WINDOW_GATES                                                                                  \
  if (!IsDataValid() || !HasEditableTimeWindow() || GetRecordBrowse().recordMode) return false;         \
  const TrendView* range = GetTimeSignalRangeConst();                                                   \
  if (range == nullptr) return false;                                                                   \
  const MeasDef& def = buffer_->GetMeasDef();                                                           \
  const double p = def.GetSamplePeriodMs();                                                             \
  const double last = static_cast<double>(range->GetLastAvailable());

bool CGraph::CanDecreaseWindowParamB(int window) {
  PM_WINDOW_GATES
  (void)last;
  // A length can shrink while it is longer than one sample period.
  return ForWindow(def, window, LengthOf, [&](double length) { return p < length; });
}

bool CGraph::CanIncreaseWindowParamB(int window) {
  PM_WINDOW_GATES
  return ForWindow(def, window, LengthOf, [&](double length) { return p * last > length; });
}

bool CGraph::CanDecreaseWindowParamA(int window) {
  PM_WINDOW_GATES
  return ForWindow(def, window, ShiftOf, [&](double shift) { return -(p * last) < shift; });
}

bool CGraph::CanIncreaseWindowParamA(int window) {
  PM_WINDOW_GATES
  return ForWindow(def, window, ShiftOf, [&](double shift) { return 2.0 * p * last > shift; });
}

#undef PM_WINDOW_GATES

void CGraph::StepWindowParam(int steps, int window, bool shift, int direction) {
  // The windows are stepped one after the other. Each call takes its own copy of the definition,
  // so the second starts from what the first handed to the buffer and does not undo it.
  if (window == 2) {
    StepWindowParam(steps, 0, shift, direction);
    StepWindowParam(steps, 1, shift, direction);
    return;
  }
  const TrendView* range = GetTimeSignalRangeConst();
  if (buffer_ == nullptr || range == nullptr || (window != 0 && window != 1)) return;
  // The change is made on a copy and reaches the buffer through UpdateMeasDef at the end, so an
  // early return changes nothing.
  MeasDef def = buffer_->GetMeasDef();
  float* field = shift ? (window == 0 ? def.GetWindowShiftPtr() : def.GetSecondWindowShiftPtr())
                       : (window == 0 ? def.GetWindowLengthPtr() : def.GetSecondWindowLengthPtr());
  if (field == nullptr) return;
  const double periodMs = def.GetSamplePeriod() * 1000.0;
  // A shift is placed on the index scale of the time signal by adding the header's offset, which
  // is taken off again when the time is written back. A length has no position and needs none.
  const int offset = shift ? static_cast<std::int32_t>(buffer_->GetHeader().proc25) : 0;
  int c = 0;
  // A period that gives no index leaves the definition as it is.
  if (!TimeToIndex(*field, periodMs, offset, c)) return;
  // The same rule as in GetCursorStep, but measured on the time signal's window and range instead
  // of the main window's.
  const int s = std::min(CursorStepFor(GetTimeSignalWindow(), range->GetLastShown() - range->GetFirstShown(), steps),
                         std::max(1, range->GetLastAvailable() - range->GetFirstAvailable()));
  // With a period of 0.5 ms, offset 100 and shift 10 ms, c is 120; a step of 5 forward gives 125,
  // stored as 25 * 0.5 = 12.5 ms. A time between two samples is first cut to a whole one, so 10.3
  // ms also starts from 120.
  int target = c + direction * s;
  if (!shift) {
    // A length stays between one sample and the whole time signal.
    target = direction < 0 ? std::max(1, target) : std::min(range->GetLastAvailable(), target);
  }
  *field = static_cast<float>((target - offset) * periodMs);
  buffer_->UpdateMeasDef(def);
}

void CGraph::DecreaseWindowParamA(int steps, int window) {
  if (GetTimeSignalWindow() == nullptr || GetTimeSignalRange() == nullptr) return;
  // The key wrapper runs this action without a lock, so it is taken here and covers both reading
  // the definition and handing it back.
  BufferLock lock(buffer_);
  StepWindowParam(steps, window, true, -1);
}

void CGraph::IncreaseWindowParamA(int steps, int window) {
  if (GetTimeSignalWindow() == nullptr || GetTimeSignalRange() == nullptr) return;
  BufferLock lock(buffer_);
  StepWindowParam(steps, window, true, 1);
}

void CGraph::DecreaseWindowParamB(int steps, int window) {
  if (GetTimeSignalWindow() == nullptr || GetTimeSignalRange() == nullptr) return;
  BufferLock lock(buffer_);
  // Shortens the length; StepWindowParam stops it at one sample.
  StepWindowParam(steps, window, false, -1);
}

void CGraph::IncreaseWindowParamB(int steps, int window) {
  if (GetTimeSignalWindow() == nullptr || GetTimeSignalRange() == nullptr) return;
  BufferLock lock(buffer_);
  StepWindowParam(steps, window, false, 1);
}

// ---- Time ranges of the trend graphs

void ClampTimeRange(std::int64_t& from, std::int64_t& to, std::int64_t span) {
  const RecordBrowse& browse = GetRecordBrowse();
  // The end is corrected first, then the start, with the span kept. In a record from 0 to 100, 90
  // to 130 becomes 60 to 100. If the span is longer than the record, the final cut leaves the
  // whole record: a span of 150 ends as 0 to 100.
  if (to > browse.rangeEnd) {
    to = browse.rangeEnd;
    from = to - span;
  }
  if (from < browse.rangeStart) {
    from = browse.rangeStart;
    to = from + span;
  }
  to = std::min(to, browse.rangeEnd);
  from = std::max(from, browse.rangeStart);
}

void ClampTimeRangeToRecord(std::int64_t& from, std::int64_t& to) {
  const RecordBrowse& browse = GetRecordBrowse();
  // Works like ClampTimeRange, but takes the span from the range itself instead of from the
  // caller.
  if (to > browse.rangeEnd) {
    const std::int64_t span = to - from;
    to = browse.rangeEnd;
    from = to - span;
  }
  if (from < browse.rangeStart) {
    const std::int64_t span = to - from;
    from = browse.rangeStart;
    to = from + span;
  }
  to = std::min(to, browse.rangeEnd);
  from = std::max(from, browse.rangeStart);
}

bool CGraph::KeepRecordTimeInRange(std::int64_t& from, std::int64_t& to) {
  const std::int64_t span = to - from;
  const std::int64_t current = GetRecordBrowse().current;
  // The range follows the current record time, keeping its span and placing that time a third in
  // from the edge it had passed. For 600 to 900 and a current time of 500, the range becomes 400
  // to 700.
  if (from > current) {
    from = current - span / 3;
    to = from + span;
  } else if (to < current) {
    // On the other side, 0 to 300 with a current time of 500 becomes 300 to 600.
    to = current + span / 3;
    from = to - span;
  } else {
    // The time is already within the range; false tells the caller that nothing was changed.
    return false;
  }
  ClampTimeRange(from, to, span);
  return true;
}

void CGraph::PanTimeRangeBack(std::int64_t& from, std::int64_t& to) {
  const std::int64_t span = to - from;
  // Moves by a fifth of the span: 1000 to 1500 becomes 900 to 1400. At the start of the record the
  // clamp stops the range without shortening it.
  from -= span / 5;
  to -= span / 5;
  ClampTimeRange(from, to, span);
}

void CGraph::PanTimeRangeForward(std::int64_t& from, std::int64_t& to) {
  const std::int64_t span = to - from;
  from += span / 5;
  to += span / 5;
  ClampTimeRange(from, to, span);
}

void CGraph::ZoomTimeRangeIn(std::int64_t& from, std::int64_t& to) {
  // The times count in units of 100 ns, as FILETIME does, so this is the shortest range a zoom
  // leaves before the clamp.
  constexpr std::int64_t kOneSecond = 10000000;
  const std::int64_t h = std::max((to - from) / 2, kOneSecond);
  const std::int64_t current = GetRecordBrowse().current;
  // A current record time inside the range becomes the new centre. Otherwise the middle is kept: 0
  // to 400 gives h = 200 and becomes 100 to 300.
  if (current >= from && current <= to) {
    from = current - h / 2;
  } else {
    from = from + h - h / 2;
  }
  to = from + h;
  ClampTimeRange(from, to, h);
}

void CGraph::ZoomTimeRangeOut(std::int64_t& from, std::int64_t& to) {
  const std::int64_t s = to - from;
  const std::int64_t current = GetRecordBrowse().current;
  // The span doubles. With the current time inside, that time becomes the centre: 1000 to 1400
  // with 1100 gives 700 to 1500. Otherwise the end stays and the range grows backwards, to 600 to
  // 1400.
  from = (current >= from && current <= to) ? current - s : from - s;
  to = from + 2 * s;
  ClampTimeRange(from, to, 2 * s);
}
