// The furniture around the curves of a plot window: axes with ticks and texts, grids,
// reference lines, cursor texts and small marks.

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/GdiplusDrawing.h"
#include "datamodel/measdef/WindowSetting.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "graphs/plot/SignalWindow.h"
#include "platform/ui/Dc.h"
#include "texts/NumberTexts.h"

namespace {

// Cursor texts at the plot's left edge keep this far from the axis, so that they do not read as
// the ordinate's own labels ("0-0", "-1000--1395").
constexpr int kCursorTextsAxisGap = 4;

// Labels of the built-in layouts lie on the span without the axis's origin; custom
// layouts place them with it.
int LabelShift(const Axe& axis) { return axis.GetLabels().HasValuesCreator() ? 0 : axis.GetPixelOrigin(); }

// Selects the axis font and the axis pen and a transparent background; restores them.
class AxisDrawing {
 public:
  // Saves the alignment without setting one: the caller chooses it afterwards, and the destructor
  // restores it all the same.
  explicit AxisDrawing(CDC* dc) : dc_(dc) {
    Theme& theme = GetTheme();
    font_ = dc->SelectObject(&theme.Font(Theme::kAxisFont));
    pen_ = dc->SelectObject(&theme.graphPens[4]);
    mode_ = dc->SetBkMode(TRANSPARENT);
    colour_ = dc->SetTextColor(theme.Colour(15));
    align_ = dc->GetTextAlign();
  }
  ~AxisDrawing() {
    dc_->SetTextAlign(align_);
    dc_->SetTextColor(colour_);
    dc_->SetBkMode(mode_);
    dc_->SelectObject(pen_);
    dc_->SelectObject(font_);
  }
  // A copy would restore the old state twice.
  AxisDrawing(const AxisDrawing&) = delete;
  AxisDrawing& operator=(const AxisDrawing&) = delete;

 private:
  CDC* dc_;
  CFont* font_;
  CPen* pen_;
  int mode_;
  COLORREF colour_;
  UINT align_;
};

// Uses the selected pen. GDI does not paint the end point of LineTo, so a line from bottom to top
// leaves out the pixel at the top.
void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

}  // namespace

// ---- Axes

void SignalWindow::DrawXAxis(CDC* dc, const RECT& plot) {
  // The layout has to come before the ticks, because DrawXAxisTicks only reads the labels that
  // Draw placed. The font is selected first so that the texts are measured in the font they are
  // drawn with. The axis line lies one pixel below the plot.
  Axe* axis = GetAbscissa();
  if (!axis) return;
  CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  axis->Draw(DcTextMeasure(dc));
  DrawXAxisTicks(dc, *axis, plot.bottom + 1);
  dc->SelectObject(old);
}

// The same sequence as DrawXAxis, with labels made by DrawTimeAxis from the base time.
void SignalWindow::DrawXAxisWithValueCreator(CDC* dc, const RECT& plot, FILETIME baseTime) {
  Axe* axis = GetAbscissa();
  if (!axis) return;
  CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  axis->DrawTimeAxis(DcTextMeasure(dc), baseTime);
  DrawXAxisTicks(dc, *axis, plot.bottom + 1);
  dc->SelectObject(old);
}

// As DrawXAxis, but with the labels of a duration.
void SignalWindow::DrawXAxisTime(CDC* dc, const RECT& plot) {
  Axe* axis = GetAbscissa();
  if (!axis) return;
  CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  axis->DrawDurationAxis(DcTextMeasure(dc));
  DrawXAxisTicks(dc, *axis, plot.bottom + 1);
  dc->SelectObject(old);
}

// The counterpart of DrawXAxis: layout first, then the ticks, with the axis line one pixel to the
// left of the plot.
void SignalWindow::DrawYAxis(CDC* dc, const RECT& plot) {
  Axe* axis = GetOrdinate();
  if (!axis) return;
  CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  axis->Draw(DcTextMeasure(dc));
  DrawYAxisTicks(dc, *axis, plot.left - 1);
  dc->SelectObject(old);
}

void SignalWindow::DrawYAxisWithValueCreator(CDC* dc, const RECT& plot, FILETIME baseTime) {
  Axe* axis = GetOrdinate();
  if (!axis) return;
  CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  axis->DrawTimeAxis(DcTextMeasure(dc), baseTime);
  DrawYAxisTicks(dc, *axis, plot.left - 1);
  dc->SelectObject(old);
}

// Expects labels that are already laid out. The axis line takes the pixel origin in any case,
// while the labels take it only through LabelShift.
void SignalWindow::DrawXAxisTicks(CDC* dc, Axe& axis, int y) {
  AxisDrawing drawing(dc);
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  const int origin = axis.GetPixelOrigin();
  Line(dc, origin + axis.GetPixelStart(), y, origin + axis.GetPixelEnd(), y);
  DrawTickTextsBelow(dc, axis, y);
}

void SignalWindow::DrawTickTextsBelow(CDC* dc, const Axe& axis, int y) {
  DrawTickTextsBelow(dc, axis.GetLabels(), y, LabelShift(axis));
}

// The tick stands at label.pixel and its text at label.pos, which are separate positions; both get
// the shift. The text alignment is the caller's, and pos is meant for left alignment.
void SignalWindow::DrawTickTextsBelow(CDC* dc, const AxeLabels& labels, int y, int shift) {
  const int tick = GraphMetrics[2];
  for (const AxeLabel& label : labels.GetLabels()) {
    Line(dc, label.pixel + shift, y, label.pixel + shift, y + tick);
    dc->TextOut(label.pos + shift, y + tick, label.text);
  }
}

void SignalWindow::DrawYAxisTicks(CDC* dc, Axe& axis, int x) {
  AxisDrawing drawing(dc);
  // The texts end at the outer tip of the tick, so numbers of different length line up on the
  // right.
  dc->SetTextAlign(TA_RIGHT | TA_TOP);
  const int origin = axis.GetPixelOrigin();
  const int tick = GraphMetrics[2];
  const int shift = LabelShift(axis);
  Line(dc, x, origin + axis.GetPixelStart(), x, origin + axis.GetPixelEnd());
  for (const AxeLabel& label : axis.GetLabels().GetLabels()) {
    Line(dc, x, label.pixel + shift, x - tick, label.pixel + shift);
    dc->TextOut(x - tick, label.pos + shift, label.text);
  }
}

// ---- Grids

void SignalWindow::DrawGridLine(CDC* dc, CPen* major, CPen* minor, bool emphasis, bool withMinor, POINT from,
                                POINT to) {
  // Emphasised labels always get their line, the others only on request.
  if (!emphasis && !withMinor) return;
  CPen* old = dc->SelectObject(emphasis ? major : minor);
  Line(dc, from.x, from.y, to.x, to.y);
  dc->SelectObject(old);
}

// Follows the labels of the last layout, so the axis has to be laid out before its grid is drawn.
void SignalWindow::DrawXGridLines(CDC* dc, const RECT& rect, bool withMinor) {
  const Axe* axis = GetAbscissa();
  if (!axis) return;
  Theme& theme = GetTheme();
  const int shift = LabelShift(*axis);
  for (const AxeLabel& label : axis->GetLabels().GetLabels()) {
    const int px = label.pixel + shift;
    // A tick on the plot's edge would only thicken the frame.
    if (px == rect.left) continue;
    DrawGridLine(dc, &theme.graphPens[6], &theme.graphPens[5], label.emphasis, withMinor, POINT{px, rect.bottom},
                 POINT{px, rect.top});
  }
}

void SignalWindow::DrawYGridLines(CDC* dc, const RECT& rect, bool withMinor) {
  const Axe* axis = GetOrdinate();
  if (!axis) return;
  Theme& theme = GetTheme();
  const int shift = LabelShift(*axis);
  for (const AxeLabel& label : axis->GetLabels().GetLabels()) {
    const int py = label.pixel + shift;
    // The label on the lower edge would fall on the frame.
    if (py == rect.bottom) continue;
    // Starts one pixel left of the plot, where DrawYAxis puts the axis line, so that no gap
    // remains.
    DrawGridLine(dc, &theme.graphPens[6], &theme.graphPens[5], label.emphasis, withMinor, POINT{rect.left - 1, py},
                 POINT{rect.right, py});
  }
}

// ---- Lines

void SignalWindow::DrawVerticalAtPixel(CDC* dc, int px) {
  // Draws with the pen the caller has selected. In transparent mode the gaps of a dashed pen show
  // the curves beneath instead of the background colour.
  const int mode = dc->SetBkMode(TRANSPARENT);
  Line(dc, px, plotRect_.bottom, px, plotRect_.top);
  dc->SetBkMode(mode);
}

void SignalWindow::DrawHorizontalAtPixel(CDC* dc, int py) {
  const int mode = dc->SetBkMode(TRANSPARENT);
  Line(dc, plotRect_.left, py, plotRect_.right, py);
  dc->SetBkMode(mode);
}

// Draws nothing if the value has no pixel or lies outside the shifted range of the axis. The pen
// is again the caller's, which lets DrawHarmonicLines and DrawCrossLines select it once for
// several lines.
void SignalWindow::DrawVerticalLineAt(CDC* dc, double x) {
  const Axe* axis = GetAbscissa();
  int px = 0;
  if (axis && MapOn(*axis, x, px) && InShiftedRange(*axis, px)) DrawVerticalAtPixel(dc, px);
}

void SignalWindow::DrawVerticalLine(CDC* dc, CPen* pen, double x) {
  CPen* old = dc->SelectObject(pen);
  DrawVerticalLineAt(dc, x);
  dc->SelectObject(old);
}

// Draws the lines on both sides of the base, but not the base itself: base 100, step 25 and count
// 2 give 125, 150, 75 and 50. A count of zero or less draws none.
void SignalWindow::DrawHarmonicLines(CDC* dc, CPen* pen, double base, double step, int count) {
  CPen* old = dc->SelectObject(pen);
  for (int k = 1; k <= count; ++k) DrawVerticalLineAt(dc, base + k * step);
  for (int k = 1; k <= count; ++k) DrawVerticalLineAt(dc, base - k * step);
  dc->SelectObject(old);
}

// Unlike DrawVerticalLineAt this brings its own pen, so the caller's selection has no influence.
void SignalWindow::DrawIndexLine(CDC* dc, int index) {
  const Axe* axis = GetAbscissa();
  int px = 0;
  if (!axis || !MapOn(*axis, index, px) || !InShiftedRange(*axis, px)) return;
  CPen* old = dc->SelectObject(&GetTheme().interfacePens[Theme::kTextPen]);
  Line(dc, px, plotRect_.top, px, plotRect_.bottom);
  dc->SelectObject(old);
}

// Tests the range of the ordinate and uses the theme's text pen; DrawLevelLine does neither.
void SignalWindow::DrawLevelLineChecked(CDC* dc, double value) {
  const Axe* axis = GetOrdinate();
  int py = 0;
  if (!axis || !MapOn(*axis, value, py) || !InShiftedRange(*axis, py)) return;
  CPen* old = dc->SelectObject(&GetTheme().interfacePens[Theme::kTextPen]);
  Line(dc, plotRect_.left, py, plotRect_.right, py);
  dc->SelectObject(old);
}

// Only a value without a pixel is refused. A level outside the range is still passed on for
// drawing, with the pen the caller has selected.
void SignalWindow::DrawLevelLine(CDC* dc, double value) {
  const Axe* axis = GetOrdinate();
  int py = 0;
  if (axis && MapOn(*axis, value, py)) DrawHorizontalAtPixel(dc, py);
}

void SignalWindow::DrawLevelLineWithPen(CDC* dc, CPen* pen, double value) {
  CPen* old = dc->SelectObject(pen);
  DrawLevelLine(dc, value);
  dc->SelectObject(old);
}

// Selects the pen only once the value has a pixel, and leaves the background mode as it is, so a
// dashed pen follows the mode set by the caller.
void SignalWindow::DrawLevelLinePen(CDC* dc, CPen* pen, double value) {
  const Axe* axis = GetOrdinate();
  int py = 0;
  if (!axis || !MapOn(*axis, value, py)) return;
  CPen* old = dc->SelectObject(pen);
  Line(dc, plotRect_.left, py, plotRect_.right, py);
  dc->SelectObject(old);
}

// Draws a line that a second identical call removes. The value goes straight into the step from
// display to pixel, so it has to be a display value already.
void SignalWindow::DrawXorLevelLine(CDC* dc, double value, COLORREF colour) {
  const Axe* axis = GetOrdinate();
  int py = 0;
  if (!axis || !axis->GetDisplayToPixel()->MapToPixel(value, py)) return;
  // XOR with the background yields the wanted colour on empty ground: background 0xFFFFFF and
  // colour 0x0000FF make a pen of 0xFFFF00, and that pen over the background gives 0x0000FF again.
  CPen pen(PS_SOLID, 1, colour ^ GetTheme().Colour(Theme::kGraphBackgroundWord));
  CPen* old = dc->SelectObject(&pen);
  const int rop = dc->SetROP2(R2_XORPEN);
  Line(dc, plotRect_.left, py, plotRect_.right, py);
  dc->SetROP2(rop);
  // The local pen must be out of the device context before it is destroyed.
  dc->SelectObject(old);
}

// One vertical line and two levels with the same pen. The vertical line is limited to the range of
// its axis, the levels are not.
void SignalWindow::DrawCrossLines(CDC* dc, double x, double y1, double y2) {
  CPen* old = dc->SelectObject(&GetTheme().graphPens[0]);
  DrawVerticalLineAt(dc, x);
  DrawLevelLine(dc, y1);
  DrawLevelLine(dc, y2);
  dc->SelectObject(old);
}

// The texts come after the lines, as their opaque background has to cover the cross where they
// overlap it.
void SignalWindow::DrawCursorCross(CDC* dc, CPen* pen, double x, double y, bool showX, bool showY) {
  CPen* old = dc->SelectObject(pen);
  DrawVerticalLineAt(dc, x);
  DrawLevelLine(dc, y);
  dc->SelectObject(old);
  DrawCursorTexts(dc, x, y, showX, showY);
}

// The text has to agree with the labels of the axis: with a custom layout the value goes through
// the layout's own mapping, otherwise through the display chain. Without an abscissa the text is
// empty.
CString SignalWindow::CursorXText(double x) const {
  const Axe* abscissa = GetAbscissa();
  if (abscissa == nullptr) return CString();
  const AxeLabels& labels = abscissa->GetLabels();
  return FormatFixed4(labels.HasValuesCreator() ? labels.MapValue(x) : abscissa->GetDisplayChain()->Apply(x));
}

// Places the two texts as one block beside the cursor and records its rectangle in
// cursorTextsBox_. The block is fitted to the plot first and moved out of cursorKeepOut_
// afterwards.
void SignalWindow::DrawCursorTexts(CDC* dc, double x, double y, bool showX, bool showY) {
  const Axe* abscissa = GetAbscissa();
  const Axe* ordinate = GetOrdinate();
  if ((!showX && !showY) || !abscissa || !ordinate) return;
  Theme& theme = GetTheme();
  // An opaque background keeps the numbers readable on top of the curves.
  const int mode = dc->SetBkMode(OPAQUE);
  const COLORREF background = dc->SetBkColor(theme.Colour(Theme::kGraphBackgroundWord));
  const COLORREF colour = dc->SetTextColor(theme.Colour(8));
  CFont* font = dc->SelectObject(&theme.Font(1));
  const UINT align = dc->GetTextAlign();

  const int px = PixelOn(*abscissa, x);
  const int py = PixelOn(*ordinate, y);
  const CString xText = showX ? CursorXText(x) : CString();
  const CString yText = showY ? FormatGraphValue(ordinate->GetDisplayChain()->Apply(y)) : CString();
  cursorTextsBox_ = RECT{};
  // A text that is not shown has size zero, so the sums below need no special case for it.
  const CSize xSize = showX ? GetTextSizeInDC(dc, xText) : CSize(0, 0);
  const CSize ySize = showY ? GetTextSizeInDC(dc, yText) : CSize(0, 0);

  // Beside the cursor to the right while both texts fit there, else to its left.
  const int widest = std::max(xSize.cx, ySize.cx);
  // In a plot from 50 to 450 a cursor at 50 puts the texts at 54. A cursor at 430 with texts 40
  // wide would need 471, so they change to the left side and end at 430.
  int tx = std::max(px + 1, static_cast<int>(plotRect_.left) + kCursorTextsAxisGap);
  if (tx + widest <= plotRect_.right + 1) {
    dc->SetTextAlign(TA_LEFT | TA_TOP);
  } else {
    dc->SetTextAlign(TA_RIGHT | TA_TOP);
    tx = px;
  }
  // Above the cursor; both texts move up when the lower one would pass the plot bottom.
  int top = 0;
  // Normally the x text ends at the cursor's row and the y text begins there. With two texts 12
  // high, a bottom of 400 and a cursor at 395, the y text would reach 407, so the block starts at
  // 371 and both stand above.
  if (showX) {
    top = py - xSize.cy;
    if (showY && py + ySize.cy > plotRect_.bottom) top = py - ySize.cy - xSize.cy;
  } else {
    top = py - ySize.cy;
  }
  if (top < plotRect_.top) top = plotRect_.top;
  // With right alignment tx is the right edge of the texts, so the left edge of the block has to
  // be worked out.
  const int left = (dc->GetTextAlign() & TA_RIGHT) != 0 ? tx - widest : tx;
  const RECT& keep = cursorKeepOut_;
  // The strict comparisons let the block touch the kept area without being moved; a real overlap
  // puts it directly below.
  if (left < keep.right && left + widest > keep.left && top < keep.bottom && top + xSize.cy + ySize.cy > keep.top)
    top = keep.bottom;
  cursorTextsBox_ = RECT{left, top, left + widest, top + xSize.cy + ySize.cy};
  if (showX) dc->TextOut(tx, top, xText);
  if (showY) dc->TextOut(tx, top + xSize.cy, yText);

  // Each setting is put back to the value saved above, since the caller goes on drawing with the
  // same context.
  dc->SetTextAlign(align);
  dc->SelectObject(font);
  dc->SetTextColor(colour);
  dc->SetBkColor(background);
  dc->SetBkMode(mode);
}

void SignalWindow::DrawNamedMarker(CDC* dc, double x, const CString& text, bool withValue, bool oneLineLower) {
  const Axe* axis = GetAbscissa();
  int px = 0;
  // A true result also means that the axis exists, so it is used below without another test.
  // Nothing has been selected yet at this point.
  if (!MarkerPixel(x, px)) return;
  Theme& theme = GetTheme();
  const COLORREF colour = dc->SetTextColor(theme.Colour(19));
  CPen* pen = dc->SelectObject(&theme.graphPens[9]);
  CFont* font = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  const int mode = dc->SetBkMode(TRANSPARENT);
  const UINT align = dc->SetTextAlign(TA_CENTER | TA_TOP);
  // Takes the position from the same method that reports the label's box, so the two cannot
  // differ.
  const RECT label = NamedMarkerLabelBox(dc, x, text, oneLineLower);
  int y = label.top;
  // The alignment is centred, so the middle of the box is the reference point.
  dc->TextOut((label.left + label.right) / 2, y, text);
  y += GetTextSizeInDC(dc, text).cy;
  if (withValue) {
    CString value;
    value.Format(L"%.1f", axis->GetDisplayChain()->Apply(x));
    dc->SelectObject(&theme.Font(9));
    const CSize size = GetTextSizeInDC(dc, value);
    // The value has another font and width than the name and is therefore fitted to the plot by
    // itself.
    const LONG left = LeftInPlot(px, size.cx);
    dc->TextOut(left + size.cx / 2, y, value);
    y += size.cy;
  }
  // Runs from the bottom only up to the lower edge of the texts, so it does not cross them.
  DrawDashedLine(dc, theme.Colour(19), 150, 1.0f, POINT{px, plotRect_.bottom}, POINT{px, y});
  dc->SetTextAlign(align);
  dc->SetBkMode(mode);
  dc->SelectObject(font);
  dc->SelectObject(pen);
  dc->SetTextColor(colour);
}

// Selects the axis font itself, so the result does not depend on what the context holds. A marker
// outside the plot gives an empty rectangle.
RECT SignalWindow::NamedMarkerLabelBox(CDC* dc, double x, const CString& text, bool oneLineLower) {
  int px = 0;
  if (!MarkerPixel(x, px)) return RECT{};
  CFont* font = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  const CSize size = GetTextSizeInDC(dc, text);
  dc->SelectObject(font);
  const LONG top = plotRect_.top + (oneLineLower ? lineHeight_ : 0);
  const LONG left = LeftInPlot(px, size.cx);
  return RECT{left, top, left + size.cx, top + size.cy};
}

// A marker off the shown part of the abscissa (zoomed out of view, or a frequency below its
// start) marks nothing in the plot: its texts would stand at the edge as if they belonged there.
bool SignalWindow::MarkerPixel(double x, int& px) const {
  // Both edges count as inside. The pixel may be used only after a true result.
  const Axe* axis = GetAbscissa();
  return axis && MapOn(*axis, x, px) && px >= plotRect_.left && px <= plotRect_.right;
}

// Centred on the marker, but a text at the edge of the plot is moved in whole: the plot clips.
LONG SignalWindow::LeftInPlot(int px, LONG width) const {
  const LONG last = plotRect_.right + 1 - width;
  // In a plot from 100 to 500 a text 60 wide may start at 441 at the latest: a marker at 490 gives
  // 460 and is moved to 441. For a text wider than the plot, last falls below the left edge; the
  // maximum then keeps the bounds in the order std::clamp requires, and the text starts at the
  // left edge.
  return std::clamp(static_cast<LONG>(px - width / 2), plotRect_.left, std::max(plotRect_.left, last));
}

// ---- Marks

void SignalWindow::DrawLevelTick(CDC* dc, CPen* pen, double y) {
  const Axe* axis = GetOrdinate();
  int py = 0;
  if (!axis || !MapOn(*axis, y, py)) return;
  CPen* old = dc->SelectObject(pen);
  const int tick = GraphMetrics[2];
  // The tick crosses the plot's edge, with one part outside and two parts inside.
  Line(dc, plotRect_.left - tick, py, plotRect_.left + 2 * tick, py);
  dc->SelectObject(old);
}

void SignalWindow::DrawTriangleMark(CDC* dc, double x) {
  const Axe* axis = GetAbscissa();
  int d = 0;
  // Adding a half and truncating rounds to the nearest index: 4.4 becomes 4 and 4.6 becomes 5.
  if (!axis || !MapOn(*axis, std::trunc(x + 0.5), d)) return;
  const int a = GraphMetrics[2] / 2 + 1;
  const int b = plotRect_.bottom;
  // The tip points up at the plot from just below it. With a = 4 the tip lies 2 pixels under the
  // bottom and the base 9, and the base is 8 wide. Pen and brush are the caller's.
  const POINT head[3] = {{d - a, b + 2 * a + 1}, {d, b + 2}, {d + a, b + 2 * a + 1}};
  dc->Polygon(head, 3);
}

void SignalWindow::DrawTopTick(CDC* dc, int index) {
  const Axe* axis = GetAbscissa();
  int px = 0;
  if (!axis || !MapOn(*axis, index, px)) return;
  CPen* old = dc->SelectObject(&GetTheme().graphPens[7]);
  // The length is fixed at 23 pixels and does not follow GraphMetrics.
  Line(dc, px, plotRect_.top + 1, px, plotRect_.top + 24);
  dc->SelectObject(old);
}

void SignalWindow::DrawSampleFlags(CDC* dc, CPen* pen, std::span<const BYTE> flags, int first, int last) {
  const Axe* axis = GetAbscissa();
  if (!axis || !ClampRange(flags.size(), first, last)) return;
  CPen* old = dc->SelectObject(pen);
  // Multiplied before it is divided, so an odd metric loses only the final half: 5 gives 7.
  const int bottom = plotRect_.top + GraphMetrics[7] * 3 / 2;
  bool any = false;
  int previous = 0;
  for (int i = first; i <= last; ++i) {
    int px = 0;
    // The flag has to equal 1; a value with further bits set does not count.
    if (flags[static_cast<std::size_t>(i)] != 1 || !MapOn(*axis, i, px)) continue;
    // Many samples can share one pixel column, and one line is enough for it. The test of any is
    // needed because 0, the initial value of previous, can be a real column.
    if (any && px == previous) continue;
    Line(dc, px, plotRect_.top + 1, px, bottom);
    any = true;
    previous = px;
  }
  dc->SelectObject(old);
}

void SignalWindow::DrawExponentialWindow(CDC* dc, int startIndex, int decayIndex, int endIndex) {
  // Draws the outline of the window as a rise at the start index and a decay up to the end index,
  // computed per pixel column and not per sample.
  const Axe* x = GetAbscissa();
  const Axe* y = GetOrdinate();
  if (!x || !y) return;
  const int i = PixelOn(*x, startIndex);
  const int h = PixelOn(*x, decayIndex);
  const int e = PixelOn(*x, endIndex);
  const int u = std::min(PixelOn(*y, 0.0), static_cast<int>(plotRect_.bottom));
  // Negative, as up means smaller rows. With the top at 100 and the base at 500 it is -320, so the
  // window reaches row 180, four fifths of the height.
  const int v = (plotRect_.top - u) * 80 / 100;
  CPen* old = dc->SelectObject(&GetTheme().graphPens[0]);
  Line(dc, i, u, i, u + v);
  // A decay index at or before the start pixel (a short window seen zoomed out) falls at the
  // factor of one pixel: the outline drops at once, as the window does, rather than vanishing.
  if (u + v < u && u + v > 0) {
    const double f = m7100::ExponentialWindowFactor(h - i);
    // The height above the base, multiplied by the factor once per column. It starts at the full
    // height, so the curve continues from the end of the rise.
    double w = -v;
    for (int column = i + 1; column <= e; ++column) {
      w *= f;
      dc->LineTo(column, u - static_cast<int>(w));
    }
  }
  dc->SelectObject(old);
}

void SignalWindow::DrawRectangularWindow(CDC* dc, int startIndex, int endIndex) {
  const Axe* x = GetAbscissa();
  const Axe* y = GetOrdinate();
  if (!x || !y) return;
  const int q = PixelOn(*x, startIndex);
  const int g = PixelOn(*x, endIndex);
  // The base is the zero line, but never below the plot.
  const int m = std::min(PixelOn(*y, 0.0), static_cast<int>(plotRect_.bottom));
  const int o = m + (plotRect_.top - m) * 80 / 100;
  CPen* old = dc->SelectObject(&GetTheme().graphPens[0]);
  // The first corner is repeated because Polyline does not close a figure.
  const POINT outline[5] = {{q, m}, {q, o}, {g, o}, {g, m}, {q, m}};
  dc->Polyline(outline, 5);
  dc->SelectObject(old);
}

// The alignment makes the given point the lower right corner of the text, so its size need not be
// measured.
void DrawTextBottomRight(CDC* dc, const CString& text, const RECT& rect) {
  const UINT align = dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
  dc->TextOut(rect.right - 1, rect.bottom - 1, text);
  dc->SetTextAlign(align);
}

// The counterpart for the upper left corner, set 2 pixels in from the left edge.
void DrawTextTopLeft(CDC* dc, const CString& text, const RECT& rect) {
  const UINT align = dc->SetTextAlign(TA_LEFT | TA_TOP);
  dc->TextOut(rect.left + 2, rect.top, text);
  dc->SetTextAlign(align);
}
