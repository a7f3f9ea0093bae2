/*
 * Holds the tools found in a device context between Save and Restore; a new Save first puts back
 * what an earlier one still holds.
 */
#include "graphs/balancing/DcObjectsSaver.h"

#include "platform/ui/Dc.h"

void DcObjectsSaver::Save(HDC dc) { SaveCdc(dc ? CDC::FromHandle(dc) : nullptr); }

void DcObjectsSaver::SaveCdc(CDC* dc) {
  if (dc == nullptr) return;
  // Must precede the reads below: saving the same DC twice then records its original objects, not
  // the painter's own.
  Restore();
  dc_ = dc->GetSafeHdc();
  pen_ = dc->GetCurrentPen();
  font_ = dc->GetCurrentFont();
  brush_ = dc->GetCurrentBrush();
  bitmap_ = dc->GetCurrentBitmap();
  dc->SetBkMode(TRANSPARENT);
}

CDC* DcObjectsSaver::Dc() const { return dc_ ? CDC::FromHandle(dc_) : nullptr; }

void DcObjectsSaver::Restore() {
  if (CDC* dc = Dc()) {
    if (pen_) dc->SelectObject(pen_);
    if (font_) dc->SelectObject(font_);
    if (brush_) dc->SelectObject(brush_);
    if (bitmap_ && dc->GetCurrentBitmap() != bitmap_) dc->SelectObject(bitmap_);
  }
  dc_ = nullptr;
  pen_ = nullptr;
  font_ = nullptr;
  brush_ = nullptr;
  bitmap_ = nullptr;
}
