/*
 * Divides the area under or behind the text line into a staircase of bars and paints a level as
 * the number of bars lit. LayoutBars must run first: it stores the bar sizes and the pixels left
 * over by the division, from which GetBarRect works out each bar on demand. The paint functions
 * build on one another, from a level byte down to PaintBars.
 */
#include "controls/tiles/DisplayIconBars.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsMeasurement.h"

namespace {

constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr int kTextFont = 2;
constexpr int kUndefFont = 4;

}  // namespace

void DisplayIconBars::LayoutBars(const RECT& rect, bool textLine) {
  Layout(rect);
  const int line = LadderFontTwoHeight();
  textRect_ = CRect(iconRect_.right, inner_.top, inner_.right, std::min(inner_.top + line, inner_.bottom));
  secondRect_ = inner_;
  if (textLine) secondRect_.top = textRect_.bottom;
  barArea_ = secondRect_;
  // One pixel of each bar's share is the gap. A width of 205 gives 10 - 1 = 9 with 5 left over.
  barWidth_ = barArea_.Width() / kBarCount - 1;
  widthRemainder_ = barArea_.Width() % kBarCount;
  stepHeight_ = barArea_.Height() / kBarCount;
  heightRemainder_ = barArea_.Height() % kBarCount;
}

CRect DisplayIconBars::GetBarRect(int k) const {
  if (k < 0 || k >= kBarCount || barArea_.IsRectEmpty()) return CRect();
  int left = barArea_.left;
  // The left-over pixels go one each to the first bars: with width 205, five steps of 11 and
  // fifteen of 10 fill the area exactly.
  for (int j = 0; j < k; ++j) left += barWidth_ + (j < widthRemainder_ ? 1 : 0) + 1;
  const int width = std::max(0, barWidth_ + (k < widthRemainder_ ? 1 : 0));
  // Height 47 gives a step of 2 and 7 left over: bar 0 is 2 + 1 = 3 high, bar 6 is 14 + 7 = 21 and
  // bar 19 reaches 40 + 7 = 47.
  const int height = std::min((k + 1) * stepHeight_ + std::min(k + 1, heightRemainder_), barArea_.Height());
  return CRect(left, barArea_.bottom - height, std::min(left + width, static_cast<int>(barArea_.right)),
               barArea_.bottom);
}

void DisplayIconBars::PaintBars(CDC* dc, int litBars) {
  Theme& theme = GetTheme();
  for (int k = 0; k < kBarCount; ++k) {
    const CRect bar = GetBarRect(k);
    // In a narrow area some bars have no width: at 25 pixels only the first five get one pixel
    // each.
    if (bar.IsRectEmpty()) continue;
    dc->FillRect(&bar, k < litBars ? &theme.levelBrushes[static_cast<std::size_t>(k)] : &theme.shiftedBackgroundBrush);
  }
}

// Level 1 lights 1 bar, 128 lights 1 + 10 = 11, and 255 gives 21, cut to 20. Level 0 would still
// light one, which is why PaintDisplayIconLevel handles it separately.
int LitBarsOfLevel(BYTE level) { return std::min(DisplayIconBars::kBarCount, 1 + level * 20 / 255); }

void PaintDisplayIcon(DisplayIconBars& tile, CDC* dc, const CString& text, int litBars) {
  if (dc == nullptr) return;
  tile.PaintFrameAndIcon(dc);
  if (!text.IsEmpty()) DrawTextShrinkToFitIndex(dc, text, tile.GetTextRect(), kTextFont, kTextFormat);
  tile.PaintBars(dc, litBars);
}

void PaintDisplayIconBarsLevel(DisplayIconBars& tile, CDC* dc, const CString& text, BYTE level) {
  PaintDisplayIcon(tile, dc, text, LitBarsOfLevel(level));
}

void PaintDisplayIconLevel(DisplayIconBars& tile, CDC* dc, const CString& text, BYTE level) {
  if (level != 0) {
    PaintDisplayIconBarsLevel(tile, dc, text, level);
    return;
  }
  if (dc == nullptr) return;
  tile.PaintFrameAndIcon(dc);
  DrawTextShrinkToFitIndex(dc, text, tile.GetTextRect(), kTextFont, kTextFormat);
  DrawTextShrinkToFitIndex(dc, g_TextsMeasDlg.UNDEF, tile.GetSecondRect(), kUndefFont, kTextFormat);
}
