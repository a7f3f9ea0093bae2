/*
 * Draws octave bands as bars over an index abscissa, marks a selected band or level, and builds
 * and draws the band texts below. Bars take their sides from the pixels of two neighbouring
 * indexes and their height from BarAt. For the texts, BuildOctaveLabels tries wider and wider
 * label steps until PlaceOctaveLabels finds one without collisions; DrawOctaveAxis then draws the
 * resulting list. The two octave bar methods also set the bar flag, which changes how later
 * abscissa ranges are applied.
 */
#include "graphs/plot/SignalWindowProporcional.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/text/NiceNumbers.h"
#include "graphs/plot/Pt2Cursor.h"
#include "platform/ui/Dc.h"
#include "texts/NumberTexts.h"

namespace {

// The free space between two band texts: the gap every horizontal axis keeps between its labels.
constexpr int kBandTextGap = 5;

}  // namespace

SignalWindowProporcional::SignalWindowProporcional() = default;

// Once the bar flag is set the limits go to the axis as an index range and wholeRange has no
// effect; otherwise they become a fixed range.
void SignalWindowProporcional::SetAbscissaRange(int first, int last, bool wholeRange) {
  if (barFlag_) {
    abscissa_.SetIndexRange(first, last);
    return;
  }
  abscissa_.SetWholeRangeFlag(wholeRange);
  abscissa_.SetFixedRange(first, last);
}

// Uses the pen and brush the caller has selected. Rectangle leaves out its bottom edge, so bottom
// is one past the ordinate's start pixel. With that start at 200, a minimum height of 3 moves a
// top of 200 up to 198 and rows 198 to 200 are painted, keeping very low values visible. A value
// the ordinate cannot map draws nothing.
void SignalWindowProporcional::BarAt(CDC* dc, int left, int right, double value, int minHeight) {
  int top = 0;
  if (!MapOn(ordinate_, value, top)) return;
  const int bottom = ordinate_.GetPixelOrigin() + ordinate_.GetPixelStart() + 1;
  if (top > bottom - minHeight) top = bottom - minHeight;
  dc->Rectangle(left, top, right, bottom);
}

void SignalWindowProporcional::DrawOctaveBars(CDC* dc, std::span<const double> values, int first, int last) {
  // Locator and flag are set before the range is checked, so the window is in bar mode even when
  // there is nothing to draw.
  UseLocator<Pt2CursorOctBars>();
  SetBarFlag(1);
  if (!ClampRange(values.size(), first, last)) return;
  for (int i = first; i <= last; ++i) {
    int left = 0, right = 0;
    if (!MapOn(abscissa_, i, left) || !MapOn(abscissa_, i + 1, right)) continue;
    // Wide bars keep a one-pixel gap to the next one.
    if (right - left > 9) --right;
    // Rectangle also leaves out the right edge. A bar from 100 with the next at 110 is cut to 109
    // and paints 100 to 108, leaving 109 free; with the next at 109 it is not cut and touches its
    // neighbour.
    BarAt(dc, left, right, values[static_cast<std::size_t>(i)], 0);
  }
}

// Bands absent from the map leave a gap, and lower_bound lets first itself be absent. On a
// descending abscissa the next band lies to the left, so the sides are swapped: pixel 110 with the
// next at 100 gives a bar from 101 to 110.
void SignalWindowProporcional::DrawOctaveBarsFromMap(CDC* dc, const std::map<int, double>& bands, int first,
                                                     int last, bool ascending) {
  UseLocator<Pt2CursorOctBars>();
  SetBarFlag(1);
  for (auto it = bands.lower_bound(first); it != bands.end() && it->first <= last; ++it) {
    int pixel = 0, next = 0;
    if (!MapOn(abscissa_, it->first, pixel) || !MapOn(abscissa_, it->first + 1, next)) continue;
    int left = pixel, right = next - 1;
    if (!ascending) {
      left = next + 1;
      right = pixel;
    }
    // Crowded bands can leave no width at all; one pixel is kept so that the bar does not vanish.
    if (right <= left) right = left + 1;
    BarAt(dc, left, right, it->second, 3);
  }
}

void SignalWindowProporcional::DrawBandRect(CDC* dc, const RECT& rect, double value) {
  BarAt(dc, rect.left, rect.right, value, 0);
}

// The bar is drawn with the caller's pen and brush, the two crossing lines with a theme pen: one
// at the value's height, one through the bar's middle.
void SignalWindowProporcional::DrawSelectedBand(CDC* dc, int band, double value, int rightEnd) {
  const double barWidth = GetBarWidth();
  int left = 0, next = 0, top = 0;
  if (!MapOn(abscissa_, band, left) || !MapOn(abscissa_, band + 1, next) || !MapOn(ordinate_, value, top)) return;
  const int bottom = ordinate_.GetPixelOrigin() + ordinate_.GetPixelStart() + 1;
  // With left at 100 and next at 101 the rectangle would be empty, so the band becomes a vertical
  // line.
  if (left < next - 1) {
    dc->Rectangle(left, top, next - 1, bottom);
  } else {
    dc->MoveTo(left, top);
    dc->LineTo(left, bottom);
  }
  CPen* old = dc->SelectObject(&GetTheme().graphPens[0]);
  dc->MoveTo(abscissa_.GetPixelOrigin() + abscissa_.GetPixelStart(), top);
  dc->LineTo(rightEnd, top);
  // Half the bar width is rounded as in PlaceOctaveLabels, so the line stands over the centre of
  // the band's text.
  const int middle = left + static_cast<int>(barWidth / 2);
  dc->MoveTo(middle, bottom);
  dc->LineTo(middle, ordinate_.GetPixelOrigin() + ordinate_.GetPixelEnd());
  dc->SelectObject(old);
}

void SignalWindowProporcional::DrawLevelSegment(CDC* dc, int x1, int x2, double value) {
  int y = 0;
  if (!MapOn(ordinate_, value, y)) return;
  dc->MoveTo(x1, y);
  // LineTo leaves out its end point, hence the + 1. A segment whose ends coincide is made two
  // pixels long.
  dc->LineTo(x1 == x2 ? x2 + 2 : x2 + 1, y);
}

void SignalWindowProporcional::DrawLevelAndBandLines(CDC* dc, int x, double value, int rightEnd) {
  int y = 0;
  if (!MapOn(ordinate_, value, y)) return;
  dc->MoveTo(abscissa_.GetPixelOrigin() + abscissa_.GetPixelStart(), y);
  dc->LineTo(rightEnd, y);
  dc->MoveTo(x, ordinate_.GetPixelOrigin() + ordinate_.GetPixelStart() + 1);
  dc->LineTo(x, ordinate_.GetPixelOrigin() + ordinate_.GetPixelEnd());
}

// Measured between indexes 0 and 1 whatever part is shown, and so valid for the other bands only
// while the abscissa is linear. Pixels 100 and 120 give 19; a descending abscissa gives a negative
// width.
double SignalWindowProporcional::GetBarWidth() const {
  return static_cast<double>(PixelOn(abscissa_, 1.0) - PixelOn(abscissa_, 0.0) - 1);
}

// Needs ascending centres and a count from 1 to their number, as BuildOctaveLabels ensures for the
// count. On false the list may already hold some texts, which the caller must clear.
bool SignalWindowProporcional::PlaceOctaveLabels(std::vector<AxeLabel>& labels, CDC* dc,
                                                 std::span<const double> centres, int count, int first, int last,
                                                 int style, int step) {
  int anchor = first;
  if (step != 1) {
    // The band nearest 1 kHz anchors the labels, so that they fall on the same bands
    // whatever part is shown.
    const auto begin = centres.begin(), end = centres.begin() + count;
    // Finds the first centre at or above 1000, then steps back if the one below is as near or
    // nearer: between 800 and 1250 the distances are 200 and 250, so 800 is taken.
    auto it = std::lower_bound(begin, end, 1000.0);
    if (it == end) {
      --it;
    } else if (*it != 1000.0 && it != begin && 1000.0 - *(it - 1) <= *it - 1000.0) {
      --it;
    }
    // The loops after this move the anchor in whole steps to the first labelled band at or after
    // first: anchor 17, step 3 and first 6 go down to 5, then up to 8.
    anchor = static_cast<int>(it - begin);
    while (anchor > first) anchor -= step;
    while (anchor < first) anchor += step;
  }
  const int barHalf = static_cast<int>(GetBarWidth() / 2);
  // The first text may start at the pane's left edge; each further one keeps the gap of every
  // horizontal axis, so that neighbouring centres never read as one number.
  const int gap = kBandTextGap;
  int previousRight = paneRect_.left - gap;
  for (int band = anchor; band <= last && band < count; band += step) {
    int x = 0;
    if (!MapOn(abscissa_, band, x)) continue;
    x += barHalf;
    const CString text = FormatOctaveValue(centres[static_cast<std::size_t>(band)], style);
    const int width = GetTextSizeInDC(dc, text).cx;
    // The text is drawn centred on x: it covers [left, left + width).
    const int left = x - width / 2;
    if (left < previousRight + gap) return false;
    previousRight = left + width;
    // A text running past the pane's right edge is dropped without failing the pass, since a wider
    // step is not needed for it.
    if (previousRight <= paneRect_.right + 1) labels.push_back(AxeLabel{text, x, x, false});
  }
  return true;
}

void SignalWindowProporcional::BuildOctaveLabels(std::vector<AxeLabel>& labels, CDC* dc,
                                                 std::span<const double> centres, int count, int first, int last,
                                                 int style) {
  labels.clear();
  count = std::min(count, static_cast<int>(centres.size()));
  if (count <= 0 || first < 0) return;
  // The texts have to be measured in the font DrawOctaveAxis draws with, or the collision test
  // would not match the picture.
  CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  const int sample = GetTextSizeInDC(dc, L"888").cx;
  const int span = std::abs(abscissa_.GetPixelEnd() - abscissa_.GetPixelStart());
  // A font that measures nothing fits no label.
  const int fitting = sample > 0 ? span / sample : 0;
  if (fitting > 0) {
    // The search starts from a rough estimate: 48 bands over 240 pixels with a sample 24 wide give
    // room for 10 texts, so 48 / 10 = 4 goes into the first interval. If no step below count
    // passes, the list ends empty.
    for (int step = NextBandLabelInterval(count / fitting, style); step < count;
         step = NextBandLabelInterval(step, style)) {
      if (PlaceOctaveLabels(labels, dc, centres, count, first, last, style, step)) break;
      labels.clear();
    }
  }
  dc->SelectObject(old);
}

// Expects labels from BuildOctaveLabels, whose positions are text centres, hence the centred
// alignment.
void SignalWindowProporcional::DrawOctaveAxis(CDC* dc, const std::vector<AxeLabel>& labels, int rightEnd,
                                              int extraX1, const CString& extraText1, int extraX2,
                                              const CString& extraText2) {
  Theme& theme = GetTheme();
  CPen* pen = dc->SelectObject(&theme.graphPens[4]);
  CFont* font = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF colour = dc->SetTextColor(theme.Colour(15));
  const UINT align = dc->SetTextAlign(TA_CENTER | TA_TOP);
  const int tick = GraphMetrics[2];
  const int y = plotRect_.bottom + 1;
  dc->MoveTo(abscissa_.GetPixelOrigin() + abscissa_.GetPixelStart() - 2, y);
  dc->LineTo(rightEnd, y);
  auto tickAt = [&](int x, int textX, const CString& text) {
    dc->MoveTo(x, y);
    dc->LineTo(x, y + tick);
    dc->TextOut(textX, y + tick, text);
  };
  for (const AxeLabel& label : labels) tickAt(label.pixel, label.pos, label.text);
  // A position of 0 or less means no extra mark. The extra texts are not tested against the labels
  // for overlap.
  if (extraX1 > 0) tickAt(extraX1, extraX1, extraText1);
  if (extraX2 > 0) tickAt(extraX2, extraX2, extraText2);
  dc->SetTextAlign(align);
  dc->SetTextColor(colour);
  dc->SetBkMode(mode);
  dc->SelectObject(font);
  dc->SelectObject(pen);
}
