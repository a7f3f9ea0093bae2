/*
 * Sizes a square icon in the inner rectangle and paints it over the frame; the bitmap must be set
 * before Layout, which reads its size.
 */
#include "controls/tiles/DisplayIcon.h"

#include <algorithm>

#include "controls/BitmapBuffer.h"

void DisplayIcon::Layout(const RECT& rect) {
  SetRect(rect);
  int side = 0;
  if (bitmap_ != nullptr && !bitmap_->IsEmpty()) {
    const CSize size = bitmap_->GetSize();
    // A 64 x 48 bitmap in an inner width of 80 gives min(64, 48, 40) = 40.
    side = std::max(0, std::min({static_cast<int>(size.cx), static_cast<int>(size.cy), inner_.Width() / 2}));
  }
  iconRect_ = CRect(inner_.left, inner_.top, inner_.left + side, inner_.top + side);
}

void DisplayIcon::PaintFrameAndIcon(CDC* dc) {
  PaintFrame(dc);
  if (bitmap_ != nullptr && !iconRect_.IsRectEmpty()) bitmap_->DrawTransparent(dc, iconRect_, RGB(0, 0, 0));
}

void PaintDisplayIconFrame(DisplayIcon& tile, CDC* dc) {
  if (dc != nullptr) tile.PaintFrameAndIcon(dc);
}
