#pragma once
// The base of the graph kinds that show values taken once per block or per record (overall
// values, filtered orbit, gap, order analysis, phase shift, ultrasound): the time window of
// their trends, over the live trend the buffer keeps while measuring or over the stored
// records in record mode, its zoom and pan by keys, the trend point at the cursor, and the
// drawing operations the kinds share (a trend pane, a value-over-value pane, an x/y pane,
// axis ranges and cursor read-outs).
//
// Times of the window are 100 ns counts (FILETIME as a number); its seconds count from
// the trend's origin (live) or from the first record time (record mode) and are the
// abscissa values of the trend panes. User-interface thread only; the drawing operations
// expect the caller to hold the buffer's lock.

#include <cstdint>
#include <span>
#include <vector>

#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraph.h"

class LimitsChecker;
class SignalWindow2D;
class SignalWindowDynamic;
class ThemeColourSet;
class TrendRing;

// A value that can be drawn and computed with: finite and not the no-value mark.
bool IsTrendNumber(double x);
// The value at the index, or no value outside [0, count).
double ValueAtIndex(int index, const double* values, int count);
// The value of the record nearer to the current record time of the browsed records (a tie
// takes b); no value unless a <= b, a >= 0, b < count and both values are defined.
double NearestRecordValue(int a, int b, const double* values, const double* seconds, int count);
// The first defined value among indexes 0 .. last; 0 when none is.
double FirstDefinedValue(const double* values, int last);
// The pane's abscissa shows [from, to].
void SetPaneXRange(SignalWindow& pane, double from, double to);

class CGraphStatic : public CGraph {
 public:
  static constexpr std::int64_t kOneSecond = 10000000;

  CGraphStatic();
  ~CGraphStatic() override;

  bool CanCursorRight() override { return false; }
  bool CanCursorLeft() override { return false; }
  bool CanZoomInX() override;
  bool CanZoomOutX() override;
  bool CanPanXBack() override;
  bool CanPanXForward() override;
  void ZoomOutX() override;
  void ZoomInX() override;
  void PanXBack(int steps) override;
  void PanXForward(int steps) override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override {}
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  bool IsDataValid() override { return true; }
  bool HasValues() override { return true; }
  void SetAbscissaRange(double from, double to) override;
  Pt2Cursor* GetPointLocator() override = 0;

  // ---- State for readers
  bool IsTrendAvailable() const { return trendAvailable_; }
  bool IsRecordMode() const { return recordMode_; }
  bool IsTrendShown() const { return trendShown_; }
  bool IsPlotDrawn() const { return plotDrawn_; }
  bool AreTrendAxesSet() const { return trendAxesSet_; }
  std::int64_t GetWindowStart() const { return windowStart_; }
  std::int64_t GetWindowEnd() const { return windowEnd_; }
  double GetWindowStartSeconds() const { return windowStartSeconds_; }
  double GetWindowEndSeconds() const { return windowEndSeconds_; }
  int GetFirstIndex() const { return firstIndex_; }
  int GetLastIndex() const { return lastIndex_; }
  const CString& GetValuePrefix() const { return valuePrefix_; }
  int GetTextLineY() const { return textLineY_; }
  void SetWindow(std::int64_t start, std::int64_t end) {
    windowStart_ = start;
    windowEnd_ = end;
  }
  std::uint32_t drawFlags = 3;

  // ---- Operations for the kinds (public for their tests)
  // Fixes the window and the first and last index for the trend; false without a trend,
  // without points or with an empty window.
  bool ComputeTrendWindow(const TrendRing* trend);
  void GetCursorValue(double& readout, double& marker, const double* values, const double* seconds, int count);
  int GetCursorRecordIndex(const double* seconds, int count);
  // The trend of the mode: the record trend in record mode, else the live trend.
  const TrendRing* ModeTrend() const;

  void SetTrendXRange(SignalWindow& pane);
  void SetTrendYRange(SignalWindow& pane, double minimum, double maximum, bool include, double value);
  void SetTrendYRangeAtStart(SignalWindow& pane, const double* values, double minimum, double maximum, bool include,
                             double value);
  void SetSquareRanges(SignalWindow& pane, double xMin, double xMax, double yMin, double yMax);
  void SetSquareRangesAtStart(SignalWindow& pane, const double* x, const double* y, double xMin, double xMax,
                              double yMin, double yMax);

 protected:
  // The value tile without extremes (averaged over blocks when the definition says so) and the
  // message line below it.
  void DrawPlainTile();
  int OnCreate(LPCREATESTRUCT create) override;

  void DrawTrendPlot(SignalWindow2D& pane, const double* seconds, const double* values, const FILETIME& origin,
                     ThemeColourSet& style, const CString& title, double marker, bool withLevelLine, double level,
                     const LimitsChecker* checker, const double* zoneValues);
  void DrawValuePlot(SignalWindow2D& pane, const double* x, const double* y, ThemeColourSet& style,
                     const CString& bottomRight, double xCursor, const CString& topLeft, double yCursor);
  void DrawXYPlot(SignalWindow2D& pane, const double* x, const double* y, ThemeColourSet& style,
                  const CString& topLeft, double xCursor, const CString& bottomRight, double yCursor);

  void FormatCursorText(SignalWindow& pane, double value, const CString& label, const CString& lead = CString());
  void FormatCursorPhaseText(SignalWindow& pane, double value, const CString& label, const CString& lead = CString());
  void FormatCursorTextXY(SignalWindow& pane, double x, const CString& labelX, double y, const CString& labelY);
  void FormatCursorTextXPhase(SignalWindow& pane, double x, const CString& labelX, double y, const CString& labelY);
  void FormatCursorText4(SignalWindow& pane1, double x, const CString& label1, double y1, const CString& label2,
                         SignalWindow& pane2, double y2, const CString& label3, SignalWindow& pane3, double y3,
                         const CString& label4);

  // The window ends as FILETIME for the edge texts.
  FILETIME WindowStartTime() const;
  FILETIME WindowEndTime() const;
  // The first curve style of the graph (the theme's default without one), and the second.
  ThemeColourSet& FirstStyle();
  ThemeColourSet& SecondStyle();
  // A new record-trend view (ViewTrends) over the given panes when the buffer has a
  // record trend.
  void UseTrendView(std::initializer_list<SignalWindow*> panes);
  // The evaluation settings' range mode (2 fixed) and value.
  int RangeMode() const;
  double RangeValue() const;
  // The count of points of a trend (0 without).
  static int PointCount(const TrendRing* trend);
  // The trend's row, or null.
  static const double* TrendRow(const TrendRing* trend, int row);
  // The time-window predicates and actions of the base, for kinds that pick them per view.
  bool WindowCanZoomIn() const;
  bool WindowCanZoomOut() const;
  bool WindowCanPanBack() const;
  bool WindowCanPanForward() const;
  // Row `row` of `rows` stacked rows of the rectangle, one pixel apart.
  static RECT StackedRow(const RECT& rect, int rows, int row);
  // Zoom of an axis about a value in source units (about its centre when the value is none).
  static void ZoomAxisAt(Axe* axis, double value, bool in);
  // The axis is zoomable and shows less than its full range at either end.
  static bool IsShort(const Axe* axis);
  static bool CanPanUp(const Axe* axis);
  static bool CanPanDown(const Axe* axis);

  bool trendAvailable_ = false;
  bool recordMode_ = false;
  bool trendShown_ = false;
  bool plotDrawn_ = false;
  bool pointMarkers_ = false;
  bool trendAxesSet_ = false;
  CString valuePrefix_;
  std::int64_t windowStart_ = 0;
  std::int64_t windowEnd_ = 0;
  double windowStartSeconds_ = 0.0;
  double windowEndSeconds_ = 0.0;
  int firstIndex_ = 0;
  int lastIndex_ = 0;
  AxeFeedbackTrend trendFeedback_;
  int textLineY_ = 0;

 private:
  void SetReadout(SignalWindow& pane, const CString& text);
  // Both axes (the abscissa first or second), both grids with minor lines when "graph
  // grid" is on, then the clip to the plot.
  void DrawFrameOf(SignalWindow& pane, bool xFirst);
};
