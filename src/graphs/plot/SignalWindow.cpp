/*
 * Divides a pane into text lines and plot area, moves a cursor along the abscissa in steps
 * measured in pixels, and draws the pane's texts and frame. Layout has to run first, because
 * clipping, text lines and frame all use the rectangles, regions and line height it stores. Pixel
 * clicks are handed to whichever locator is installed, which the window owns. The stepping methods
 * change no state of the window: they return the new index, and the caller keeps the cursor.
 */
#include "graphs/plot/SignalWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/TextPlacement.h"
#include "core/values/ValueFunctions.h"
#include "graphs/axes/Axe.h"
#include "graphs/plot/Pt2Cursor.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kTextLineInset = 4;

// A value that can be a peak: defined and a number.
bool IsPeakCandidate(double v) { return m7100::IsDefined(v) && !std::isnan(v); }

// values[a] beats values[b] as a peak: a defined value beats one that is not.
bool BeatsAsPeak(const double* values, int a, int b) {
  if (!IsPeakCandidate(values[a])) return false;
  if (!IsPeakCandidate(values[b])) return true;
  // Strictly greater, so among equal values the candidate met first in the walk stays the peak.
  return values[a] > values[b];
}

}  // namespace

SignalWindow::SignalWindow() = default;

SignalWindow::~SignalWindow() {
  // Locators keep a plain pointer back to this window, so they go while its members still exist.
  pairLocator_.reset();
  pointLocator_.reset();
}

double SignalWindow::IndexToAbscissa(double index) const {
  const Axe* x = GetAbscissa();
  if (x == nullptr) return index;
  if (x->GetLabels().HasValuesCreator()) return x->GetLabels().MapValue(index);
  const Transform* chain = x->GetValueChain();
  return chain != nullptr ? chain->Apply(index) : index;
}

// ---- Virtual operations

int SignalWindow::GetLeftMargin() { return GraphMetrics[3]; }

// Without a locator nothing is found and index keeps the caller's value.
bool SignalWindow::FindCursorAt(POINT point, int& index) {
  return pointLocator_ != nullptr && pointLocator_->FindIndex(point, index);
}

bool SignalWindow::FindCursor2At(POINT point, int& index, double& traceValue) {
  return pairLocator_ != nullptr && pairLocator_->FindIndexPair(point, index, traceValue);
}

void SignalWindow::SetAbscissaRange(int, int, bool) {}
void SignalWindow::ZoomAt(int, int, double, bool, bool) {}
void SignalWindow::DragTo(int, int, int, int) {}
void SignalWindow::BeginDrag() {}

void SignalWindow::SetPointLocator(Pt2Cursor* locator) {
  // Resetting a unique_ptr to the pointer it already holds would delete the locator and leave it
  // dangling, hence the test.
  if (locator != pointLocator_.get()) pointLocator_.reset(locator);
}

void SignalWindow::SetPairLocator(Pt2Cursor2* locator) {
  if (locator != pairLocator_.get()) pairLocator_.reset(locator);
}

// ---- Pixels

bool SignalWindow::MapOn(const Axe& axis, double value, int& pixel) {
  return axis.GetDataToPixel()->MapToPixel(value, pixel);
}

int SignalWindow::PixelOn(const Axe& axis, double value) { return axis.GetDataToPixel()->ApplyToPixel(value); }

bool SignalWindow::InShiftedRange(const Axe& axis, int pixel) {
  const int a = axis.GetPixelOrigin() + axis.GetPixelStart();
  const int b = axis.GetPixelOrigin() + axis.GetPixelEnd();
  return a <= b ? pixel >= a && pixel <= b : pixel >= b && pixel <= a;
}

bool SignalWindow::ClampRange(std::size_t size, int& first, int& last) {
  // Tested first because size - 1 would wrap around for an empty span. With 100 values, -5 .. 250
  // becomes 0 .. 99, while 120 .. 130 gives false.
  if (size == 0) return false;
  if (first < 0) first = 0;
  const int top = static_cast<int>(size - 1);
  if (last > top) last = top;
  return first <= last;
}

// ---- Layout

void SignalWindow::Layout(const RECT& rect, int textLines, bool withAxes) {
  Theme& theme = GetTheme();
  outerRect_ = rect;
  lineHeight_ = GetFontHeight(&theme.Font(withAxes ? Theme::kAxisFont : Theme::kLargeStatusFont));
  paneRect_ = rect;
  paneRegion_.DeleteObject();
  paneRegion_.CreateRectRgnIndirect(&paneRect_);
  plotRect_ = rect;
  if (withAxes) {
    plotRect_.right -= GraphMetrics[4];
    plotRect_.bottom -= GraphMetrics[5];
    // The ordinate label flag is read here, so changing it moves the plot's left edge only at the
    // next layout.
    plotRect_.left += ordinateLabels_ ? GetLeftMargin() : GraphMetrics[4];
  } else {
    plotRect_.top += textLines * lineHeight_;
  }
  plotRegion_.DeleteObject();
  // A region excludes its right and bottom edges; the extra pixel keeps the frame's lines on those
  // edges inside the clip.
  plotRegion_.CreateRectRgn(plotRect_.left, plotRect_.top, plotRect_.right + 1, plotRect_.bottom + 1);
  valueFontStep_ = 7;
}

void SignalWindow::ClipTo(CDC* dc) { dc->SelectClipRgn(&plotRegion_); }

void SignalWindow::Unclip(CDC* dc) { dc->SelectClipRgn(nullptr); }

// ---- Key stepping

int SignalWindow::GetPointStep(int shownCount, int steps, bool fineStart) const {
  if (fineStart && steps < 10) return 1;
  int span = 0;
  if (const Axe* x = GetAbscissa()) span = std::abs(x->GetPixelEnd() - x->GetPixelStart());
  // A plot without width counts as one pixel wide.
  if (span == 0) span = 1;
  // Points per pixel, at least 1, times a factor that grows after ten steps. With 2000 points on
  // 500 pixels and steps = 22 this is 4 * (12 / 5 + 1) = 12 points.
  const int perPixel = shownCount / span > 1 ? shownCount / span : 1;
  const int held = steps - 10 > 0 ? steps - 10 : 0;
  return perPixel * (held / 5 + 1);
}

int SignalWindow::StepCursorRight(const double* values, int minIndex, int maxIndex, int cursor, int firstShown,
                                  int lastShown, int steps, bool pixelMode, bool fineStart) const {
  // A cursor beyond maxIndex goes back to 0 here, whereas StepCursorLeft pulls it to maxIndex.
  if (maxIndex <= 0 || maxIndex < cursor) return 0;
  int g = cursor < firstShown ? firstShown : cursor;
  if (g > lastShown) g = lastShown;
  const Axe* axis = GetAbscissa();
  if (axis && pixelMode && axis->GetScaleKind() == 0) {
    g += GetPointStep(lastShown - firstShown, steps, fineStart);
  } else if (axis && values) {
    // The walk looks for the first point to the right of this pixel, so a longer hold jumps
    // further: with the cursor at pixel 40 and steps = 12, the target is pixel 43 or more. It
    // relies on pixels growing with the index.
    int h = PixelOn(*axis, cursor) + steps / 5;
    bool done = false;
    for (int i = g + 1;; ++i) {
      if (i >= maxIndex) {
        g = maxIndex;
        done = true;
        break;
      }
      const int p = PixelOn(*axis, i);
      if (p > h) {
        g = i;
        h = p;
        // In pixel mode the column's first point is the result; otherwise the loop below goes on
        // to the highest value in the same column, so that stepping lands on peaks.
        done = pixelMode;
        break;
      }
    }
    for (int j = g + 1; !done && j <= maxIndex && PixelOn(*axis, j) <= h; ++j) {
      if (BeatsAsPeak(values, j, g)) g = j;
    }
  }
  const int result = maxIndex < g ? maxIndex : g;
  return result < minIndex ? minIndex : result;
}

int SignalWindow::StepCursorLeft(const double* values, int minIndex, int maxIndex, int cursor, int firstShown,
                                 int lastShown, int steps, bool pixelMode, bool fineStart) const {
  if (maxIndex < 1) return 0;
  int g = maxIndex < cursor ? maxIndex : cursor;
  if (g < firstShown) g = firstShown;
  if (g > lastShown) g = lastShown;
  const Axe* axis = GetAbscissa();
  if (axis && pixelMode && axis->GetScaleKind() == 0) {
    g -= GetPointStep(lastShown - firstShown, steps, fineStart);
  } else if (axis && values) {
    // Mirror of the step to the right: the first point left of this pixel is taken, then the
    // highest value of its column unless in pixel mode. Running out of points gives 0, which the
    // end of the method raises to minIndex.
    int m = PixelOn(*axis, cursor) - steps / 5;
    bool done = false;
    for (int n = g - 1;; --n) {
      if (n <= 0) {
        g = 0;
        done = true;
        break;
      }
      const int p = PixelOn(*axis, n);
      if (p < m) {
        g = n;
        m = p;
        done = pixelMode;
        break;
      }
    }
    for (int i = g - 1; !done && i >= 0 && PixelOn(*axis, i) >= m; --i) {
      if (BeatsAsPeak(values, i, g)) g = i;
    }
  }
  const int result = maxIndex < g ? maxIndex : g;
  return result < minIndex ? minIndex : result;
}

bool SignalWindow::StepRightByPixels(const double* v, int requested, int fallback, int count, int pixels,
                                     int& index) const {
  const Axe* axis = GetAbscissa();
  if (v == nullptr || count <= 0 || axis == nullptr) return false;
  // A negative request means the fallback; if that is negative too, the step starts at point 0.
  int i = requested < 0 ? fallback : requested;
  if (i >= count - 1) return false;
  if (i < 0) {
    index = 0;
    return true;
  }
  // Distances are taken from the starting point, not between neighbours. For pixels 10, 12, 15, 21
  // and a step of 5 from index 0, the walk ends at index 2. The last point is accepted even when
  // it is nearer than the step.
  const int p = PixelOn(*axis, v[i]);
  while (i < count - 1 && PixelOn(*axis, v[i]) - p < pixels) ++i;
  index = i;
  return true;
}

bool SignalWindow::StepLeftByPixels(const double* v, int requested, int fallback, int count, int pixels,
                                    int& index) const {
  const Axe* axis = GetAbscissa();
  if (v == nullptr || count <= 0 || axis == nullptr) return false;
  int i = requested < 0 ? fallback : requested;
  if (i <= 0) return false;
  if (i >= count) {
    index = count - 1;
    return true;
  }
  const int p = PixelOn(*axis, v[i]);
  // Index 0 is left out of the test, since it is the result whenever no other point is far enough
  // away.
  for (; i > 1; --i) {
    if (p - PixelOn(*axis, v[i - 1]) >= pixels) {
      index = i - 1;
      return true;
    }
  }
  index = 0;
  return true;
}

// ---- Texts and frame

RECT SignalWindow::TextLineRect(int line) const {
  // A few pixels off the pane's sides, so that a long readout never touches the frame.
  RECT r = paneRect_;
  r.left += kTextLineInset;
  r.right -= kTextLineInset;
  // Only the top moves; the bottom stays the pane's, so the box of a line reaches over the lines
  // below it.
  if (line > 0) r.top = paneRect_.top + line * lineHeight_;
  return r;
}

void SignalWindow::DrawTextLine(CDC* dc, const CString& text, int line, UINT format) {
  RECT r = TextLineRect(line);
  dc->DrawText(text, &r, format);
}

RECT SignalWindow::TextLineRightBox(CDC* dc, const CString& text, int line) const {
  const RECT r = TextLineRect(line);
  const CSize size = text.IsEmpty() ? CSize(0, 0) : GetTextSizeInDC(dc, text);
  // A text wider than the line is cut at the line's left, and an empty one gives a box without
  // area at the right edge.
  return RECT{std::max(r.left, r.right - static_cast<LONG>(size.cx)), r.top, r.right, r.top + size.cy};
}

void SignalWindow::DrawTextLineLeft(CDC* dc, const CString& text, int line) {
  DrawTextLine(dc, text, line, DT_SINGLELINE | DT_NOPREFIX);
}

void SignalWindow::DrawTextLineRight(CDC* dc, const CString& text, int line) {
  DrawTextLine(dc, text, line, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT);
}

void SignalWindow::DrawTextCentredInPlot(CDC* dc, const CString& text) {
  RECT r = plotRect_;
  dc->DrawText(text, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
}

void SignalWindow::DrawTextAbovePlotRight(CDC* dc, const CString& text) {
  RECT r{outerRect_.left, outerRect_.top, plotRect_.right, plotRect_.top};
  dc->DrawText(text, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_BOTTOM);
}

void SignalWindow::DrawCornerLabel(CDC* dc, const CString& first, const CString& second) {
  // An empty first part drops the second one as well.
  if (first.IsEmpty()) return;
  CFont* old = dc->SelectObject(&GetTheme().Font(5));
  DrawTwoPartText(dc, outerRect_, first, second);
  dc->SelectObject(old);
}

void SignalWindow::DrawPlotFrame(CDC* dc) {
  CPen* old = dc->SelectObject(&GetTheme().graphPens[0]);
  const RECT& r = plotRect_;
  // The fifth point repeats the first to close the outline, as Polyline joins only the points it
  // is given and fills nothing.
  const POINT outline[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top},
                            {r.left, r.top}};
  dc->Polyline(outline, 5);
  dc->SelectObject(old);
}
