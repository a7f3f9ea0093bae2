/*
 * Splits the space right of the icon into a top line one font height tall and a block with the
 * rest, then paints one centred text in each.
 */
#include "controls/tiles/DisplayIconCondition.h"

#include <algorithm>

#include "controls/ThemeText.h"
#include "platform/ui/Dc.h"

void DisplayIconCondition::Layout(const RECT& rect) {
  DisplayIcon::Layout(rect);
  // In a tile lower than one line the first text takes the whole height and the second rectangle
  // is empty rather than inverted.
  const int lineBottom = std::min(inner_.top + LadderFontTwoHeight(), static_cast<int>(inner_.bottom));
  firstText_ = CRect(iconRect_.right, inner_.top, inner_.right, lineBottom);
  secondText_ = CRect(iconRect_.right, lineBottom, inner_.right, inner_.bottom);
}

void PaintDisplayIconTexts(DisplayIconCondition& tile, CDC* dc, const CString& text1, const CString& text2) {
  if (dc == nullptr) return;
  tile.PaintFrameAndIcon(dc);
  constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  DrawTextShrinkToFitIndex(dc, text1, tile.GetFirstTextRect(), 2, kFormat);
  DrawTextShrinkToFitIndex(dc, text2, tile.GetSecondTextRect(), 2, kFormat);
}
