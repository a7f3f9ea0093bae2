/*
 * Gives graphs of slowly changing values their time window, axis ranges, drawing steps and cursor
 * read-outs, in a live mode and a record mode. ComputeTrendWindow turns the window into seconds
 * and a range of point indices; the range setters and plot helpers use these, so it has to run
 * before them. Zooming and panning change the window's two times and are allowed only in record
 * mode with a plot drawn. The cursor helpers find the point belonging to the current record time,
 * and the read-out helpers print values in the units their axes display.
 */
#include "graphs/trends/CGraphStatic.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "controls/tiles/TileGrid.h"
#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendRing.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/GraphHost.h"
#include "graphs/base/LiveTrendWindow.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/View.h"
#include "graphs/plot/SignalWindow2D.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kMarkerPen = 1;
constexpr int kMarkedPointPen = 8;
constexpr int kLevelLinePen = 11;
constexpr int kMarkedPointBrush = 1;
constexpr int kLabelColour = 8;
constexpr int kLabelFont = 3;

// Axis-range limits: a number a float can hold (NaN, infinities and the no-value marks
// are refused, so one bad point never wrecks the axis).
bool IsRangeLimit(double x) { return std::isfinite(x) && std::fabs(x) <= static_cast<double>(FLT_MAX) && m7100::IsDefined(x); }

// One unusable limit refuses the whole set, so the range setters return early and leave the axis
// as it was.
bool AreRangeLimits(std::initializer_list<double> limits) {
  return std::all_of(limits.begin(), limits.end(), IsRangeLimit);
}

// The counts are 100 ns steps, so a difference of 25,000,000 gives 2.5 s. Subtracting as integers
// first keeps digits that a double would lose on full file times.
double SecondsBetween(std::int64_t from, std::int64_t to) {
  return static_cast<double>(to - from) / static_cast<double>(CGraphStatic::kOneSecond);
}

// A missing row or an empty trend becomes an empty span, so the plot calls never get a null
// pointer with a count above 0.
std::span<const double> Span(const double* values, int count) {
  return values != nullptr && count > 0 ? std::span<const double>(values, static_cast<std::size_t>(count))
                                        : std::span<const double>();
}

}  // namespace

bool IsTrendNumber(double x) { return std::isfinite(x) && m7100::IsDefined(x); }

double ValueAtIndex(int index, const double* values, int count) {
  if (values == nullptr || index < 0 || index >= count) return m7100::UndefinedValue();
  return values[index];
}

// Picks the value of the record closer to the current record time. With a at 10 s and b at 14 s, a
// current time of 11 s gives a (1 < 3), while 12 s is a tie and gives b. Both neighbours must hold
// numbers: when one is undefined the result is undefined, even if the nearer one is good.
double NearestRecordValue(int a, int b, const double* values, const double* seconds, int count) {
  if (values == nullptr || seconds == nullptr || a > b || a < 0 || b >= count) return m7100::UndefinedValue();
  if (!IsTrendNumber(values[a]) || !IsTrendNumber(values[b])) return m7100::UndefinedValue();
  const RecordBrowse& browse = GetRecordBrowse();
  const double t = SecondsBetween(browse.rangeStart, browse.current);
  return t - seconds[a] < seconds[b] - t ? values[a] : values[b];
}

// The index last is included and must lie inside the array. Without a defined value the answer is
// 0, so a range centred on it is centred on zero.
double FirstDefinedValue(const double* values, int last) {
  if (values == nullptr) return 0.0;
  for (int i = 0; i <= last; ++i)
    if (IsTrendNumber(values[i])) return values[i];
  return 0.0;
}

void SetPaneXRange(SignalWindow& pane, double from, double to) {
  if (Axe* axis = pane.GetAbscissa(); axis != nullptr) axis->SetFixedRange(from, to);
}

// ---- Construction

CGraphStatic::CGraphStatic() {
  recordMode_ = GetRecordBrowse().recordMode;
  pointMarkers_ = recordMode_;
}

CGraphStatic::~CGraphStatic() = default;

int CGraphStatic::OnCreate(LPCREATESTRUCT create) {
  const int result = CGraph::OnCreate(create);
  if (result != 0) return result;
  const GraphHost* host = GetGraphHost();
  // A live graph can offer a trend only in a run-up task; BuildView still checks the display kind
  // before it shows one.
  trendAvailable_ = GetRecordBrowse().recordMode || (host != nullptr && host->IsRunUpTask());
  return 0;
}

// ---- Helpers

int CGraphStatic::PointCount(const TrendRing* trend) {
  // A ring without arrays counts as empty, so a count above 0 also tells that the arrays exist.
  return trend != nullptr && trend->HasArrays() ? static_cast<int>(trend->GetCount()) : 0;
}

const double* CGraphStatic::TrendRow(const TrendRing* trend, int row) {
  if (trend == nullptr || row < 0) return nullptr;
  return trend->GetRow(static_cast<std::uint32_t>(row));
}

const TrendRing* CGraphStatic::ModeTrend() const {
  if (buffer_ == nullptr) return nullptr;
  return recordMode_ ? buffer_->GetHistoryTrend() : buffer_->GetLiveTrend();
}

// Without settings the mode is 1, which keeps SetTrendYRange from applying the user's fixed range
// (mode 2).
int CGraphStatic::RangeMode() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  return eval != nullptr ? static_cast<int>(eval->GetScaleMode()) : 1;
}

// Drops the sign and replaces an unusable number by 1, so ranges built as -r to r are never
// reversed: a stored -5 gives 5.
double CGraphStatic::RangeValue() const {
  const MeasEvalSettings* eval = GetEvalSettings();
  const double r = eval != nullptr ? eval->GetUserScale() : 1.0;
  return IsRangeLimit(r) ? std::fabs(r) : 1.0;
}

FILETIME CGraphStatic::WindowStartTime() const { return RecordBrowse::ToFileTime(windowStart_); }
FILETIME CGraphStatic::WindowEndTime() const { return RecordBrowse::ToFileTime(windowEnd_); }

// The fallback is the theme's own colour set, not a copy, so a change made through the returned
// reference reaches its other users too.
ThemeColourSet& CGraphStatic::FirstStyle() {
  return curveStyles_.empty() || curveStyles_[0] == nullptr ? GetTheme().colourSets[0] : *curveStyles_[0];
}

ThemeColourSet& CGraphStatic::SecondStyle() {
  return curveStyles_.size() > 1 && curveStyles_[1] != nullptr ? *curveStyles_[1] : GetTheme().colourSets[1];
}

// Without a history trend nothing is installed and the current view stays.
void CGraphStatic::UseTrendView(std::initializer_list<SignalWindow*> panes) {
  if (buffer_ == nullptr || buffer_->GetHistoryTrend() == nullptr) return;
  auto view = std::make_unique<ViewTrends>(this, buffer_);
  for (SignalWindow* pane : panes) view->AddWindow(pane);
  SetView(std::move(view));
}

RECT CGraphStatic::StackedRow(const RECT& rect, int rows, int row) {
  TileGrid grid;
  grid.SetRect(rect);
  grid.Init(rows, 1, 1, 1);
  return grid.GetCellRect(row, 0);
}

void CGraphStatic::ZoomAxisAt(Axe* axis, double value, bool in) {
  if (axis == nullptr) return;
  // The axis takes the value in source units through its own chain (scale, offset,
  // amplitude mode); without a value it zooms about its centre.
  const double anchor = IsTrendNumber(value) ? value : m7100::UndefinedValue();
  if (in) {
    axis->ZoomInAt(anchor);
  } else {
    axis->ZoomOutAt(anchor);
  }
}

// True when a zoomable axis shows less than its full range: shown 20 to 100 of a full 0 to 100 is
// enough, since one cut end counts.
bool CGraphStatic::IsShort(const Axe* axis) {
  return axis != nullptr && axis->IsZoomable() &&
         (axis->GetShownMin() > axis->GetFullMin() || axis->GetShownMax() < axis->GetFullMax());
}

// Panning up is possible while part of the full range lies hidden above the shown one; CanPanDown
// checks the same below.
bool CGraphStatic::CanPanUp(const Axe* axis) { return axis != nullptr && axis->GetShownMax() < axis->GetFullMax(); }
bool CGraphStatic::CanPanDown(const Axe* axis) { return axis != nullptr && axis->GetShownMin() > axis->GetFullMin(); }

// ---- Time window

bool CGraphStatic::WindowCanZoomIn() const { return plotDrawn_ && recordMode_ && windowEnd_ - windowStart_ > kOneSecond; }

// Compares both edges with the shown range, so a window that differs at one end only can also be
// zoomed out.
bool CGraphStatic::WindowCanZoomOut() const {
  const RecordBrowse& browse = GetRecordBrowse();
  return plotDrawn_ && recordMode_ && (windowStart_ != browse.shownStart || windowEnd_ != browse.shownEnd);
}

bool CGraphStatic::WindowCanPanBack() const {
  return plotDrawn_ && recordMode_ && windowStart_ > GetRecordBrowse().shownStart;
}

bool CGraphStatic::WindowCanPanForward() const {
  return plotDrawn_ && recordMode_ && windowEnd_ < GetRecordBrowse().shownEnd;
}

bool CGraphStatic::CanZoomInX() { return WindowCanZoomIn(); }
bool CGraphStatic::CanZoomOutX() { return WindowCanZoomOut(); }
bool CGraphStatic::CanPanXBack() { return WindowCanPanBack(); }
bool CGraphStatic::CanPanXForward() { return WindowCanPanForward(); }
void CGraphStatic::ZoomOutX() { ZoomTimeRangeOut(windowStart_, windowEnd_); }
void CGraphStatic::ZoomInX() { ZoomTimeRangeIn(windowStart_, windowEnd_); }
// The argument is not used: how far the window moves is left to the shared time range function, as
// with the forward step.
void CGraphStatic::PanXBack(int) { PanTimeRangeBack(windowStart_, windowEnd_); }
void CGraphStatic::PanXForward(int) { PanTimeRangeForward(windowStart_, windowEnd_); }

// Takes seconds counted from the start of the record range. An empty, reversed or non-finite range
// leaves the window as it is. In live mode the next ComputeTrendWindow replaces what is set here
// by the shared live window.
void CGraphStatic::SetAbscissaRange(double from, double to) {
  if (!std::isfinite(from) || !std::isfinite(to) || from >= to) return;
  // Seconds beyond what 100 ns counts can hold are no range the records could have.
  constexpr double kLimit = 9.0e11;
  // At 10,000,000 counts a second the limit is 9.0e18, below the 9.22e18 a signed 64-bit number
  // holds, which leaves room for adding the origin.
  if (std::fabs(from) > kLimit || std::fabs(to) > kLimit) return;
  const std::int64_t origin = GetRecordBrowse().rangeStart;
  windowStart_ = origin + static_cast<std::int64_t>(std::llround(from * kOneSecond));
  windowEnd_ = origin + static_cast<std::int64_t>(std::llround(to * kOneSecond));
  RefreshDisplay(true, true);
}

// Sets the window's edges, their seconds and the first and last point index to draw. False means
// there is nothing to draw: no points, or a window without length. In record mode the search
// relies on the seconds being in ascending order.
bool CGraphStatic::ComputeTrendWindow(const TrendRing* trend) {
  const int n = PointCount(trend);
  if (n == 0) return false;
  if (!recordMode_) {
    LiveTrendWindow& live = GetLiveTrendWindow();
    FILETIME start = RecordBrowse::ToFileTime(live.start);
    FILETIME end = RecordBrowse::ToFileTime(live.end);
    // The call works on local file times, which are then written back to the live window. That
    // window is shared, so other live graphs continue from the same edges.
    buffer_->GetTrendSeries(start, end, live.startSeconds, live.endSeconds, live.span);
    live.start = RecordBrowse::FromFileTime(start);
    live.end = RecordBrowse::FromFileTime(end);
    windowStart_ = live.start;
    windowEnd_ = live.end;
    windowStartSeconds_ = live.startSeconds;
    windowEndSeconds_ = live.endSeconds;
    firstIndex_ = 0;
    lastIndex_ = PointCount(trend) - 1;  // the window may have dropped old points
    return lastIndex_ >= 0 && windowEnd_ > windowStart_;
  }
  // Clamping comes before the conversion to seconds, so that the index search below uses the
  // corrected edges.
  ClampTimeRangeToRecord(windowStart_, windowEnd_);
  const std::int64_t origin = GetRecordBrowse().rangeStart;
  windowStartSeconds_ = SecondsBetween(origin, windowStart_);
  windowEndSeconds_ = SecondsBetween(origin, windowEnd_);
  const double* s = trend->GetSeconds();
  // Stays at the last point when no earlier one reaches the window start.
  int first = n - 1;
  for (int i = 0; i <= n - 2; ++i) {
    if (s[i] >= windowStartSeconds_) {
      first = i;
      break;
    }
  }
  // Stays at the first point when every point lies after the window end.
  int last = 0;
  for (int j = n - 1; j >= 0; --j) {
    if (s[j] <= windowEndSeconds_) {
      last = j;
      break;
    }
  }
  // Takes in one neighbour on each side, so that lines crossing the window's edges are drawn. With
  // points at 0, 10, 20 and 30 s and a window of 12 to 18 s the searches give first 2 and last 1;
  // widening makes them 1 and 2, and the line passing through the window appears although no point
  // lies in it.
  if (first > 0) --first;
  if (last < n - 1) ++last;
  firstIndex_ = first;
  lastIndex_ = last;
  return windowEnd_ > windowStart_;
}

// Gives two values: readout for the text, marker for the line in the plot. They are equal in live
// mode (the newest point) and when a record is selected exactly. Between two records only marker
// is set, to the nearest value, and readout stays undefined.
void CGraphStatic::GetCursorValue(double& readout, double& marker, const double* values, const double* seconds,
                                  int count) {
  readout = marker = m7100::UndefinedValue();
  if (values == nullptr || seconds == nullptr || count <= 0) return;
  if (!recordMode_) {
    readout = marker = values[count - 1];
    return;
  }
  int index = -1;
  int before = -1;
  int after = -1;
  // When this returns false, before and after are used as the records on either side of the
  // current time.
  if (buffer_ != nullptr && buffer_->GetRecordSelection(index, before, after)) {
    readout = marker = ValueAtIndex(index, values, count);
    return;
  }
  marker = NearestRecordValue(before, after, values, seconds, count);
}

// Makes the same nearest-record choice as NearestRecordValue, but returns an index and does not
// look at the values, so the point found may be undefined. The result is -1 when the neighbours
// are in the wrong order or the seconds are missing, and also in live mode with a count of 0.
int CGraphStatic::GetCursorRecordIndex(const double* seconds, int count) {
  if (!recordMode_) return count - 1;
  int index = -1;
  int a = -1;
  int b = -1;
  if (buffer_ != nullptr && buffer_->GetRecordSelection(index, a, b)) return index;
  if (b < a) return -1;
  // Before the first record or past the last one there is only one neighbour, so the end point is
  // taken.
  if (a < 0) return 0;
  if (b >= count) return count - 1;
  if (seconds == nullptr) return -1;
  const RecordBrowse& browse = GetRecordBrowse();
  const double t = SecondsBetween(browse.rangeStart, browse.current);
  return t - seconds[a] < seconds[b] - t ? a : b;
}

// ---- Building

void CGraphStatic::LayoutSignalWindows(int, int, int, int bottom, int) {
  textLineY_ = bottom - GraphMetrics[7];
}

void CGraphStatic::BuildHeaderTexts() {
  CGraph::BuildHeaderTexts();
  if (!recordMode_ || buffer_ == nullptr) return;
  const RecordBrowse& browse = GetRecordBrowse();
  // The history trend is built only if the buffer has none yet. It gets the range start as its
  // time origin because the window and cursor seconds are measured from that same time.
  const bool build = buffer_->GetHistoryTrend() == nullptr;
  if (build) buffer_->BuildTrendFromIndex(RecordBrowse::ToFileTime(browse.rangeStart));
  // A graph made for a buffer whose record trend another graph built has no window yet:
  // it starts on the shown range as well.
  if (build || windowEnd_ <= windowStart_) {
    windowStart_ = browse.shownStart;
    windowEnd_ = browse.shownEnd;
  }
  // Must follow the block above, since it needs both edges of a valid window.
  KeepRecordTimeInRange(windowStart_, windowEnd_);
}

void CGraphStatic::BuildView() {
  const MeasEvalSettings* eval = GetEvalSettings();
  // Record mode always shows the trend. A live graph shows it only when one is available and the
  // display kind is 1.
  trendShown_ = recordMode_ || (trendAvailable_ && eval != nullptr && eval->GetDisplayKind() == 1);
}

void CGraphStatic::DrawPlainTile() {
  const bool averaged = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsAveragedBlocks();
  staticWindow_.DrawPlainValueTile(&m_memDC, valueText_, valueTable_, m7100::UndefinedValue(),
                                   m7100::UndefinedValue(), recordMode_, averaged);
  DrawMessageLine(staticWindow_);
}

void CGraphStatic::DrawData() {
  // Drops the old view and marks the plot as not drawn. Until plotDrawn_ is set again, zooming and
  // panning in time are refused.
  SetView(nullptr);
  plotDrawn_ = false;
  trendAxesSet_ = false;
}

// ---- Axis ranges

void CGraphStatic::SetTrendXRange(SignalWindow& pane) {
  // The seconds come from the last ComputeTrendWindow, so that has to succeed first.
  trendAxesSet_ = true;
  SetPaneXRange(pane, windowStartSeconds_, windowEndSeconds_);
}

void CGraphStatic::SetTrendYRange(SignalWindow& pane, double minimum, double maximum, bool include, double value) {
  if (!AreRangeLimits({minimum, maximum})) return;
  // The extra value can only widen the range. An unusable one is ignored and does not refuse the
  // limits, unlike a bad minimum or maximum.
  if (include && IsRangeLimit(value)) {
    maximum = std::max(maximum, value);
    minimum = std::min(minimum, value);
  }
  Axe* axis = pane.GetOrdinate();
  if (axis == nullptr) return;
  axis->SetDataRange(minimum, maximum, DBL_MAX, DBL_MAX);
  if (RangeMode() != 2) return;
  const double r = RangeValue();
  // The user's range goes to the side the data lies on. With r = 10, data from 2 to 8 gives 0 to
  // 10, from -8 to -2 gives -10 to 0, and from -3 to 8 gives -10 to 10. Data that is all zero
  // falls into the first case.
  if (minimum >= 0.0 && maximum >= 0.0) {
    axis->SetFixedRange(0.0, r);
  } else if (minimum <= 0.0 && maximum <= 0.0) {
    axis->SetFixedRange(-r, 0.0);
  } else {
    axis->SetFixedRange(-r, r);
  }
}

// Centres the axis on the trend's first defined value, so that the plot shows the change since the
// start. Unlike SetTrendYRange it sets the user's range in every scale mode.
void CGraphStatic::SetTrendYRangeAtStart(SignalWindow& pane, const double* values, double minimum, double maximum,
                                         bool include, double value) {
  if (!AreRangeLimits({minimum, maximum})) return;
  if (include && IsRangeLimit(value)) {
    maximum = std::max(maximum, value);
    minimum = std::min(minimum, value);
  }
  Axe* axis = pane.GetOrdinate();
  if (axis == nullptr) return;
  // Rounded ends would move the start value out of the middle of the axis.
  axis->SetRoundRange(false);
  // The search begins at point 0 and not at firstIndex_, so moving the window along the record
  // normally keeps the same centre.
  const double c = FirstDefinedValue(values, lastIndex_);
  // The half-width is the larger distance from the centre, rounded up. A start value of 10 with
  // data from 7 to 14 has distances 3 and 4, so h is 4 or the next nice number above it.
  const double h = CeilToNiceNumber(std::max(std::fabs(maximum - c), std::fabs(minimum - c)));
  if (!IsRangeLimit(h)) return;
  axis->SetDataRange(c - h, c + h, DBL_MAX, DBL_MAX);
  const double r = RangeValue();
  axis->SetFixedRange(c - r, c + r);
}

namespace {

// Gives both axes the same half-widths about their own centres, so equal changes in x and y cover
// equal shares of the pane. It changes nothing when an axis is missing or h is unusable.
void SetSquare(SignalWindow& pane, double cx, double cy, double h, double r) {
  Axe* x = pane.GetAbscissa();
  Axe* y = pane.GetOrdinate();
  if (x == nullptr || y == nullptr || !IsRangeLimit(h)) return;
  x->SetRoundRange(false);
  y->SetRoundRange(false);
  x->SetDataRange(cx - h, cx + h, DBL_MAX, DBL_MAX);
  y->SetDataRange(cy - h, cy + h, DBL_MAX, DBL_MAX);
  x->SetFixedRange(cx - r, cx + r);
  y->SetFixedRange(cy - r, cy + r);
}

}  // namespace

void CGraphStatic::SetSquareRanges(SignalWindow& pane, double xMin, double xMax, double yMin, double yMax) {
  if (!AreRangeLimits({xMin, xMax, yMin, yMax})) return;
  // Takes the larger whole extent as half-width, so the axes span at least twice the data. For x
  // from 0 to 4 and y from 0 to 10 the centre is (2, 5) and h is at least 10.
  const double h = CeilToNiceNumber(std::max(std::fabs(xMax - xMin), std::fabs(yMax - yMin)));
  SetSquare(pane, (xMin + xMax) / 2, (yMin + yMax) / 2, h, RangeValue());
}

void CGraphStatic::SetSquareRangesAtStart(SignalWindow& pane, const double* x, const double* y, double xMin,
                                          double xMax, double yMin, double yMax) {
  if (!AreRangeLimits({xMin, xMax, yMin, yMax})) return;
  const double cx = FirstDefinedValue(x, lastIndex_);
  const double cy = FirstDefinedValue(y, lastIndex_);
  // Uses the farthest of the four limits from the start point, so all data fits on both axes. A
  // start at (1, 1) with x from 1 to 4 and y from -3 to 1 has distances up to 3 and 4, and h comes
  // from 4.
  const double h = CeilToNiceNumber(std::max({std::fabs(xMax - cx), std::fabs(xMin - cx), std::fabs(yMax - cy),
                                              std::fabs(yMin - cy)}));
  SetSquare(pane, cx, cy, h, RangeValue());
}

// ---- Drawing

void CGraphStatic::DrawFrameOf(SignalWindow& pane, bool xFirst) {
  CDC* dc = &m_memDC;
  const RECT& plot = pane.GetPlotRect();
  if (xFirst) {
    pane.DrawXAxis(dc, plot);
    pane.DrawYAxis(dc, plot);
  } else {
    pane.DrawYAxis(dc, plot);
    pane.DrawXAxis(dc, plot);
  }
  const bool minor = GetInstrumentGlobals().graphGrid;
  pane.DrawXGridLines(dc, plot, minor);
  pane.DrawYGridLines(dc, plot, minor);
  // The clip is still on when this returns. Callers draw their curves under it and have to call
  // Unclip before the corner texts.
  pane.ClipTo(dc);
}

// Draws from back to front: axes and grid, then the clipped curve, marked points, label, level
// line and cursor, and last the title without the clip. The rows must belong to the trend of the
// current mode, because the point count is taken from that trend and not passed in.
void CGraphStatic::DrawTrendPlot(SignalWindow2D& pane, const double* seconds, const double* values,
                                 const FILETIME& origin, ThemeColourSet& style, const CString& title, double marker,
                                 bool withLevelLine, double level, const LimitsChecker* checker,
                                 const double* zoneValues) {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  const RECT& plot = pane.GetPlotRect();
  const RecordBrowse& browse = GetRecordBrowse();
  pane.DrawYAxis(dc, plot);
  // The time axis is labelled either with elapsed time or with times derived from origin.
  if (browse.showElapsed) {
    pane.DrawXAxisTime(dc, plot);
  } else {
    pane.DrawXAxisWithValueCreator(dc, plot, origin);
  }
  const bool minor = GetInstrumentGlobals().graphGrid;
  pane.DrawXGridLines(dc, plot, minor);
  pane.DrawYGridLines(dc, plot, minor);
  pane.ClipTo(dc);
  const TrendRing* trend = ModeTrend();
  const int count = PointCount(trend);
  // Bit 1 of the flags draws the curve and bit 2 the marked points, so 3 draws both and 2 leaves
  // the marked points alone.
  if ((drawFlags & 1) != 0) {
    pane.DrawStaticValues(dc, style, Span(seconds, count), Span(values, count), firstIndex_, lastIndex_, pointMarkers_,
                          checker, Span(zoneValues, count));
  }
  if (trend != nullptr && trend->GetMarks() != nullptr) {
    if ((drawFlags & 2) != 0) {
      pane.DrawFlaggedPolyline(dc, &theme.graphBrushes[kMarkedPointBrush], &theme.graphPens[kMarkedPointPen],
                               Span(seconds, count), Span(values, count),
                               {trend->GetMarks(), static_cast<std::size_t>(count)}, firstIndex_, lastIndex_);
    }
    // The label depends on the trend having marks, but not on bit 2: it still appears when the
    // marked points are switched off.
    if (!trend->GetLabel().empty()) {
      CFont* oldFont = dc->SelectObject(&theme.Font(kLabelFont));
      const COLORREF oldColour = dc->SetTextColor(theme.Colour(kLabelColour));
      const int oldMode = dc->SetBkMode(OPAQUE);
      RECT r = plot;
      dc->DrawText(CString(trend->GetLabel().c_str()), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      // The memory DC is used by the later steps too, so mode, colour and font are put back.
      dc->SetBkMode(oldMode);
      dc->SetTextColor(oldColour);
      dc->SelectObject(oldFont);
    }
  }
  if (withLevelLine && IsTrendNumber(level)) pane.DrawLevelLinePen(dc, &theme.graphPens[kLevelLinePen], level);
  if (recordMode_ && cursorTextOn) {
    // The vertical line stands at the exact current time, even between two records, while the
    // level line marks the value passed in. A missing value drops only the level line.
    pane.DrawVerticalLine(dc, &theme.graphPens[kCursorPen], SecondsBetween(browse.rangeStart, browse.current));
    if (IsTrendNumber(marker)) pane.DrawLevelLineWithPen(dc, &theme.graphPens[kMarkerPen], marker);
  }
  pane.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  DrawTextTopLeft(dc, title, plot);
  dc->SetBkMode(mode);
  dc->SelectObject(old);
}

// Plots one value row against another, with axis names in two corners. Each cursor line depends on
// its own value, so one can appear without the other.
void CGraphStatic::DrawValuePlot(SignalWindow2D& pane, const double* x, const double* y, ThemeColourSet& style,
                                 const CString& bottomRight, double xCursor, const CString& topLeft,
                                 double yCursor) {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  DrawFrameOf(pane, false);
  const int count = PointCount(ModeTrend());
  pane.DrawStaticValues(dc, style, Span(x, count), Span(y, count), firstIndex_, lastIndex_, pointMarkers_, nullptr,
                        {});
  if (recordMode_ && cursorTextOn) {
    if (IsTrendNumber(xCursor)) pane.DrawVerticalLine(dc, &theme.graphPens[kMarkerPen], xCursor);
    if (IsTrendNumber(yCursor)) pane.DrawLevelLineWithPen(dc, &theme.graphPens[kCursorPen], yCursor);
  }
  pane.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  DrawTextBottomRight(dc, bottomRight, pane.GetPlotRect());
  DrawTextTopLeft(dc, topLeft, pane.GetPlotRect());
  dc->SetBkMode(mode);
  dc->SelectObject(old);
}

void CGraphStatic::DrawXYPlot(SignalWindow2D& pane, const double* x, const double* y, ThemeColourSet& style,
                              const CString& topLeft, double xCursor, const CString& bottomRight, double yCursor) {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  DrawFrameOf(pane, true);
  const int count = PointCount(ModeTrend());
  pane.DrawPolylineWithMarkers(dc, style, Span(x, count), Span(y, count), firstIndex_, lastIndex_, pointMarkers_);
  // The cursor here is a vector to a point, so both coordinates must be numbers.
  if (recordMode_ && cursorTextOn && IsTrendNumber(xCursor) && IsTrendNumber(yCursor))
    pane.DrawVector(dc, &theme.graphPens[kCursorPen], xCursor, yCursor);
  pane.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  const int mode = dc->SetBkMode(TRANSPARENT);
  DrawTextTopLeft(dc, topLeft, pane.GetPlotRect());
  DrawTextBottomRight(dc, bottomRight, pane.GetPlotRect());
  dc->SetBkMode(mode);
  dc->SelectObject(old);
}

// ---- Read-outs

namespace {

CString Graph(double x) { return FormatGraphValue(x); }
// A phase without a value becomes a dash here, before it can reach the phase formatter.
CString Phase(double x) { return IsTrendNumber(x) ? FormatPhase(x) : CString(L"-"); }

}  // namespace

void CGraphStatic::SetReadout(SignalWindow& pane, const CString& text) {
  cursorText_ = text;
  DrawCursorText(pane);
}

// The value is given in source units and converted by the pane's ordinate, so that text and axis
// agree. The lead goes in front of the prefix: lead, prefix, label, "=", value.
void CGraphStatic::FormatCursorText(SignalWindow& pane, double value, const CString& label, const CString& lead) {
  if (!cursorTextOn) return;
  CString text;
  text.Format(L"%s%s=%s", valuePrefix_, label, Graph(Axe::DisplayedValue(pane.GetOrdinate(), value)));
  SetReadout(pane, lead + text);
}

// Differs from FormatCursorText only in the number format, which prints a dash for an undefined
// phase.
void CGraphStatic::FormatCursorPhaseText(SignalWindow& pane, double value, const CString& label,
                                         const CString& lead) {
  if (!cursorTextOn) return;
  CString text;
  text.Format(L"%s%s=%s", valuePrefix_, label, Phase(Axe::DisplayedValue(pane.GetOrdinate(), value)));
  SetReadout(pane, lead + text);
}

void CGraphStatic::FormatCursorTextXY(SignalWindow& pane, double x, const CString& labelX, double y,
                                      const CString& labelY) {
  if (!cursorTextOn) return;
  CString text;
  // Each value is converted by its own axis, x by the abscissa and y by the ordinate. The prefix
  // is put before the first label only.
  text.Format(L"%s%s=%s;%s=%s", valuePrefix_, labelX, Graph(Axe::DisplayedValue(pane.GetAbscissa(), x)), labelY,
              Graph(Axe::DisplayedValue(pane.GetOrdinate(), y)));
  SetReadout(pane, text);
}

void CGraphStatic::FormatCursorTextXPhase(SignalWindow& pane, double x, const CString& labelX, double y,
                                          const CString& labelY) {
  if (!cursorTextOn) return;
  CString text;
  // Only y is printed as a phase; x keeps the normal number format.
  text.Format(L"%s%s=%s;%s=%s", valuePrefix_, labelX, Graph(Axe::DisplayedValue(pane.GetAbscissa(), x)), labelY,
              Phase(Axe::DisplayedValue(pane.GetOrdinate(), y)));
  SetReadout(pane, text);
}

// Joins the values of three panes that share one x into a single line. The x value and y1 are
// converted by the axes of pane1, y2 and y3 by the ordinates of their own panes, and y3 is printed
// as a phase. The text is drawn in pane1.
void CGraphStatic::FormatCursorText4(SignalWindow& pane1, double x, const CString& label1, double y1,
                                     const CString& label2, SignalWindow& pane2, double y2, const CString& label3,
                                     SignalWindow& pane3, double y3, const CString& label4) {
  if (!cursorTextOn) return;
  CString text;
  text.Format(L"%s%s=%s;%s=%s;%s=%s;%s=%s", valuePrefix_, label1, Graph(Axe::DisplayedValue(pane1.GetAbscissa(), x)),
              label2, Graph(Axe::DisplayedValue(pane1.GetOrdinate(), y1)), label3,
              Graph(Axe::DisplayedValue(pane2.GetOrdinate(), y2)), label4,
              Phase(Axe::DisplayedValue(pane3.GetOrdinate(), y3)));
  SetReadout(pane1, text);
}
