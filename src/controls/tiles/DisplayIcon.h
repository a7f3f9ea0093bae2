#pragma once
// A tile with a square picture in its top left corner (the bitmap stretched, black left
// out); the base of the icon tiles with level bars, texts and the ISO zone.

#include "controls/tiles/Display.h"

class BitmapBuffer;

class DisplayIcon : public Display {
 public:
  DisplayIcon() = default;
  ~DisplayIcon() override = default;

  void SetBitmap(BitmapBuffer* bitmap) { bitmap_ = bitmap; }
  BitmapBuffer* GetBitmap() const { return bitmap_; }
  // The rectangle, then the icon square: the smaller of the bitmap's sides and half the
  // inner width (nothing without a bitmap), at the inner top left corner.
  virtual void Layout(const RECT& rect);
  const CRect& GetIconRect() const { return iconRect_; }

  // Frame and icon.
  void PaintFrameAndIcon(CDC* dc);

 protected:
  CRect iconRect_;
  BitmapBuffer* bitmap_ = nullptr;
};

void PaintDisplayIconFrame(DisplayIcon& tile, CDC* dc);
