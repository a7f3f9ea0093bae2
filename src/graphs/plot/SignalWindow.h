#pragma once
// A plot pane of a graph: where the pane and its plot area lie in the graph's memory
// picture, the two axes that map values to pixels (none for the text pane), the locator
// that turns a click back into a data index, and the drawing operations of the pane:
// axes, grids, reference lines and marks, curves folded per pixel column, and the big
// value tile. Not a window of the system: a plain object owned by its graph.
//
// Series are passed as spans (pointer and length); index ranges beyond a span are cut to
// it. A value that has no pixel (no value, NaN, infinities, the largest float) is a gap in
// every curve and never a point of a locator.

#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

#include "graphs/plot/LocatedPoint.h"
#include "graphs/plot/Pt2Cursor.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

class Axe;
class AxeLabels;
class CDC;
class Pt2Cursor2;
class ThemeColourSet;
struct GdiplusTarget;
struct LimitZone;
namespace Gdiplus {
class Pen;
}
namespace Tools {
class Table;
}

class SignalWindow {
 public:
  SignalWindow();
  virtual ~SignalWindow();
  SignalWindow(const SignalWindow&) = delete;
  SignalWindow& operator=(const SignalWindow&) = delete;

  // ---- The seven operations every kind may change
  virtual int GetLeftMargin();
  virtual bool FindCursorAt(POINT point, int& index);
  virtual bool FindCursor2At(POINT point, int& index, double& traceValue);
  virtual void SetAbscissaRange(int first, int last, bool wholeRange);
  virtual void ZoomAt(int x, int y, double factor, bool zoomX, bool zoomY);
  virtual void DragTo(int startX, int startY, int currentX, int currentY);
  virtual void BeginDrag();
  // The axes; none in the text pane.
  virtual Axe* GetAbscissa() { return nullptr; }
  virtual Axe* GetOrdinate() { return nullptr; }
  const Axe* GetAbscissa() const { return const_cast<SignalWindow*>(this)->GetAbscissa(); }
  const Axe* GetOrdinate() const { return const_cast<SignalWindow*>(this)->GetOrdinate(); }
  // The abscissa value shown for an index: the axis's custom labelling (degrees of rotation)
  // when it has one, else its value chain; the index itself without an abscissa.
  double IndexToAbscissa(double index) const;

  // ---- Layout
  void Place(const RECT& rect, int textLines, bool withAxes) { Layout(rect, textLines, withAxes); }
  void Layout(const RECT& rect, int textLines, bool withAxes);
  void ClipTo(CDC* dc);
  void Unclip(CDC* dc);

  // ---- Key stepping
  int GetPointStep(int shownCount, int steps, bool fineStart) const;
  int StepCursorRight(const double* values, int minIndex, int maxIndex, int cursor, int firstShown, int lastShown,
                      int steps, bool pixelMode, bool fineStart) const;
  int StepCursorLeft(const double* values, int minIndex, int maxIndex, int cursor, int firstShown, int lastShown,
                     int steps, bool pixelMode, bool fineStart) const;
  bool StepRightByPixels(const double* abscissaValues, int requested, int fallback, int count, int pixels,
                         int& index) const;
  bool StepLeftByPixels(const double* abscissaValues, int requested, int fallback, int count, int pixels,
                        int& index) const;

  // ---- Texts and frame
  void DrawTextLineLeft(CDC* dc, const CString& text, int line);
  void DrawTextLineRight(CDC* dc, const CString& text, int line);
  // The box the text takes on that line when drawn right-aligned, in the selected font.
  RECT TextLineRightBox(CDC* dc, const CString& text, int line) const;
  void DrawTextCentredInPlot(CDC* dc, const CString& text);
  void DrawTextAbovePlotRight(CDC* dc, const CString& text);
  void DrawCornerLabel(CDC* dc, const CString& first, const CString& second);
  void DrawPlotFrame(CDC* dc);

  // ---- Axes and grids
  void DrawXAxis(CDC* dc, const RECT& plot);
  void DrawXAxisWithValueCreator(CDC* dc, const RECT& plot, FILETIME baseTime);
  void DrawXAxisTime(CDC* dc, const RECT& plot);
  void DrawYAxis(CDC* dc, const RECT& plot);
  void DrawYAxisWithValueCreator(CDC* dc, const RECT& plot, FILETIME baseTime);
  void DrawXAxisTicks(CDC* dc, Axe& axis, int y);
  void DrawYAxisTicks(CDC* dc, Axe& axis, int x);
  void DrawTickTextsBelow(CDC* dc, const Axe& axis, int y);
  // The same for labels laid out on absolute pixels, in the selected pen, font and colour.
  static void DrawTickTextsBelow(CDC* dc, const AxeLabels& labels, int y, int shift = 0);
  void DrawXGridLines(CDC* dc, const RECT& rect, bool withMinor);
  void DrawYGridLines(CDC* dc, const RECT& rect, bool withMinor);

  // ---- Lines and marks
  void DrawVerticalLineAt(CDC* dc, double x);
  void DrawVerticalLine(CDC* dc, CPen* pen, double x);
  void DrawHarmonicLines(CDC* dc, CPen* pen, double base, double step, int count);
  void DrawIndexLine(CDC* dc, int index);
  void DrawLevelLineChecked(CDC* dc, double value);
  void DrawLevelLine(CDC* dc, double value);
  void DrawLevelLineWithPen(CDC* dc, CPen* pen, double value);
  void DrawLevelLinePen(CDC* dc, CPen* pen, double value);
  void DrawXorLevelLine(CDC* dc, double value, COLORREF colour);
  void DrawCrossLines(CDC* dc, double x, double y1, double y2);
  void DrawCursorCross(CDC* dc, CPen* pen, double x, double y, bool showX, bool showY);
  void DrawCursorTexts(CDC* dc, double x, double y, bool showX, bool showY);
  // The x text beside the cursor cross: the abscissa value the axis labels x with (the angle
  // since the last tacho mark on a time signal in degrees), as the readout gives it.
  CString CursorXText(double x) const;
  // A box the cursor texts keep out of (the ordinate's unit at the top left, say): texts that
  // would cover it go just below it. An empty box keeps nothing out.
  void KeepCursorTextsOutOf(const RECT& box) { cursorKeepOut_ = box; }
  // Where the last cursor texts were drawn (empty when none were).
  const RECT& GetCursorTextsBox() const { return cursorTextsBox_; }
  void DrawNamedMarker(CDC* dc, double x, const CString& text, bool withValue, bool oneLineLower);
  // Where DrawNamedMarker puts the marker's label (empty when x is off the plot).
  RECT NamedMarkerLabelBox(CDC* dc, double x, const CString& text, bool oneLineLower);
  void DrawLevelTick(CDC* dc, CPen* pen, double y);
  void DrawTriangleMark(CDC* dc, double x);
  void DrawTopTick(CDC* dc, int index);
  void DrawSampleFlags(CDC* dc, CPen* pen, std::span<const BYTE> flags, int first, int last);
  void DrawExponentialWindow(CDC* dc, int startIndex, int decayIndex, int endIndex);
  void DrawRectangularWindow(CDC* dc, int startIndex, int endIndex);

  // ---- Curves of an indexed series (the abscissa value of index i is i)
  void DrawLine(CDC* dc, CPen* pen, std::span<const double> values, int first, int last);
  void DrawMaxEnvelope(CDC* dc, CPen* pen, std::span<const double> values, int first, int last);
  void DrawStems(CDC* dc, CPen* pen, std::span<const double> values, int first, int last);
  void DrawBars(CDC* dc, ThemeColourSet& style, std::span<const double> values, int first, int last,
                std::span<const double> second, std::span<const double> third);
  void DrawProportionalPlot(CDC* dc, CPen* pen, std::span<const double> minimum, std::span<const double> maximum,
                            int first, int last);
  void DrawStepCurve(CDC* dc, std::span<const double> values, int first, int last);
  void DrawReducedLine(GdiplusTarget& target, Gdiplus::Pen* pen, std::span<const double> values, int first,
                       int last);
  void DrawReducedStems(GdiplusTarget& target, Gdiplus::Pen* pen, std::span<const double> values,
                        std::span<const DWORD> mask, int first, int last);

  // ---- The big value
  void DrawValueTile(CDC* dc, const CString& value, const CString& unit, const Tools::Table& table,
                     const LimitZone& zone, const CString& extra, double minimum, double maximum, bool hideMinMax,
                     bool showMinMax);
  void DrawPlainValueTile(CDC* dc, const CString& value, const Tools::Table& table, double minimum, double maximum,
                          bool hideMinMax, bool showMinMax);

  // ---- State
  const RECT& GetOuterRect() const { return outerRect_; }
  const RECT& GetPaneRect() const { return paneRect_; }
  const RECT& GetPlotRect() const { return plotRect_; }
  CRgn& GetPlotRegion() { return plotRegion_; }
  CRgn& GetPaneRegion() { return paneRegion_; }
  int GetLineHeight() const { return lineHeight_; }
  int GetValueFontStep() const { return valueFontStep_; }
  bool GetZoomBoth() const { return zoomBoth_; }
  void SetZoomBoth(bool on) { zoomBoth_ = on; }
  bool GetOrdinateLabels() const { return ordinateLabels_ != 0; }
  void SetOrdinateLabels(bool on) { ordinateLabels_ = on ? 1 : 0; }
  Pt2Cursor* GetPointLocator() const { return pointLocator_.get(); }
  Pt2Cursor2* GetPairLocator() const { return pairLocator_.get(); }
  // Installs a locator in place of the previous one (deleted unless it is the same).
  void SetPointLocator(Pt2Cursor* locator);
  void SetPairLocator(Pt2Cursor2* locator);
  // The points the last renderer drew, for its locator (grown, never shrunk).
  const std::vector<LocatedPoint>& GetLocatedPoints() const { return located_; }

  // Pixels of a value on an axis: false for a value without one (the gap of a curve).
  static bool MapOn(const Axe& axis, double value, int& pixel);
  // Pixels clamped to +-10000 (a value without a pixel gives 0).
  static int PixelOn(const Axe& axis, double value);
  // The axis's shifted pixel range contains the pixel (either order of the ends).
  static bool InShiftedRange(const Axe& axis, int pixel);

 protected:
  // The locator of the wanted kind, reused when the installed one already is one (a
  // redraw allocates nothing), else made and installed.
  template <class T>
  T& UseLocator();
  // Starts recording drawn points for the locator.
  void ClearLocated() { located_.clear(); }
  void AddLocated(int x, int y, int index, double depth = 0.0) { located_.push_back({POINT{x, y}, index, depth}); }
  std::vector<POINT>& PointBuffer() { return points_; }
  // The run of points gathered in the point buffer as one polyline (when it has two
  // points); the buffer is emptied.
  void FlushRun(CDC* dc);
  void FlushRunMarked(CDC* dc, int radius);
  // Appends a point to the run unless the pen is there already.
  void AppendMoved(int x, int y) {
    if (points_.empty() || points_.back().x != x || points_.back().y != y) points_.push_back(POINT{x, y});
  }
  int PlotWidth() const { return plotRect_.right - plotRect_.left; }
  // The polyline of the points first .. last that map(i, pixel) maps; a point that does
  // not map ends the line and the next one starts a new one. With fold, the points of one
  // pixel column become the column's entry, its topmost and bottommost pixel and its last
  // point (the last column of a line only its extremes). With a run mark radius, each
  // line's first point gets a circle of that radius.
  template <class Map>
  void DrawFoldedPolyline(CDC* dc, int first, int last, bool fold, Map map, int runMarkRadius = 0);
  // One pixel column of a folded curve: its extremes and its last point.
  struct FoldColumn {
    bool open = false;
    int x = 0;
    int top = 0;
    int bottom = 0;
    int lastY = 0;

    void Start(int px, int py) {
      open = true;
      x = px;
      top = bottom = lastY = py;
    }
    void Add(int py) {
      if (py < top) top = py;
      if (py > bottom) bottom = py;
      lastY = py;
    }
  };
  // The bar flag of the proportional kind; the others have none.
  virtual void SetBarFlag(int) {}
  // The span's usable index range: first at least 0, last cut to the span. False when none.
  static bool ClampRange(std::size_t size, int& first, int& last);
  // The pixels of the indices first .. last on the abscissa and of their values on the
  // ordinate into xPixels_ and yPixels_ (from 0), as MapOn gives them one by one; a point
  // without a pixel gets Transform::kNoPixel.
  void MapIndexedPoints(const Axe& ax, const Axe& ay, std::span<const double> values, int first, int last);

  bool zoomBoth_ = false;
  RECT outerRect_{};
  RECT paneRect_{};
  CRgn paneRegion_;
  RECT plotRect_{};
  CRgn plotRegion_;
  int lineHeight_ = 0;
  int valueFontStep_ = 7;
  std::unique_ptr<Pt2Cursor> pointLocator_;
  std::unique_ptr<Pt2Cursor2> pairLocator_;
  BYTE ordinateLabels_ = 1;

 private:
  // The pixel of a named marker at x; false when x has none or lies outside the plot.
  bool MarkerPixel(double x, int& px) const;
  // The left of a text of that width centred on px, moved in whole where the plot would cut it.
  LONG LeftInPlot(int px, LONG width) const;
  RECT TextLineRect(int line) const;
  void DrawTextLine(CDC* dc, const CString& text, int line, UINT format);
  void DrawGridLine(CDC* dc, CPen* major, CPen* minor, bool emphasis, bool withMinor, POINT from, POINT to);
  void DrawVerticalAtPixel(CDC* dc, int px);
  void DrawHorizontalAtPixel(CDC* dc, int py);

  std::vector<LocatedPoint> located_;
  std::vector<POINT> points_;
  // The pixels of a curve's points on each axis, mapped all at once (grown, never shrunk).
  std::vector<double> mapped_;
  std::vector<int> xPixels_;
  std::vector<int> yPixels_;
  RECT cursorKeepOut_{};
  RECT cursorTextsBox_{};
};

template <class T>
T& SignalWindow::UseLocator() {
  Pt2Cursor* current = pointLocator_.get();
  if (current != nullptr && typeid(*current) == typeid(T)) return static_cast<T&>(*current);
  T* made = new T(this);
  SetPointLocator(made);
  return *made;
}

// The text right- and bottom-aligned at (right - 1, bottom - 1) of the rectangle, and
// left-aligned at (left + 2, top).
void DrawTextBottomRight(CDC* dc, const CString& text, const RECT& rect);
void DrawTextTopLeft(CDC* dc, const CString& text, const RECT& rect);

template <class Map>
void SignalWindow::DrawFoldedPolyline(CDC* dc, int first, int last, bool fold, Map map, int runMarkRadius) {
  points_.clear();
  FoldColumn column;
  // The last column of a run ends at its extremes; the others go on to their last point.
  auto closeColumn = [&](bool withLast) {
    if (!column.open) return;
    AppendMoved(column.x, column.top);
    AppendMoved(column.x, column.bottom);
    if (withLast) AppendMoved(column.x, column.lastY);
    column.open = false;
  };
  for (int i = first; i <= last; ++i) {
    POINT p;
    if (!map(i, p)) {
      closeColumn(false);
      FlushRunMarked(dc, runMarkRadius);
      continue;
    }
    if (!fold) {
      AppendMoved(p.x, p.y);
    } else if (column.open && p.x == column.x) {
      column.Add(p.y);
    } else {
      closeColumn(true);
      AppendMoved(p.x, p.y);
      column.Start(p.x, p.y);
    }
  }
  closeColumn(false);
  FlushRunMarked(dc, runMarkRadius);
}
