/*
 * Keeps a tile's outer and inner rectangles in step with a GDI region for each: SetRect rebuilds
 * all four and then calls OnChanged, and the paint helpers do nothing until it has run.
 */
#include "controls/tiles/Display.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kGraphNotSelectedBrush = 2;

}  // namespace

Display::~Display() { ReleaseRegions(); }

void Display::ReleaseRegions() {
  outerRegion_.DeleteObject();
  innerRegion_.DeleteObject();
}

void Display::SetRect(const RECT& rect) {
  rect_ = rect;
  inner_ = rect_;
  if (framed_) inner_.DeflateRect(kFrameWidth, kFrameWidth);
  // A framed tile 4 pixels wide would get its right edge 2 pixels left of its left one; it becomes
  // empty instead.
  if (inner_.right < inner_.left) inner_.right = inner_.left;
  if (inner_.bottom < inner_.top) inner_.bottom = inner_.top;
  ReleaseRegions();
  outerRegion_.CreateRectRgnIndirect(&rect_);
  innerRegion_.CreateRectRgnIndirect(&inner_);
  OnChanged();
}

void Display::SetFramed(bool framed) {
  if (framed == framed_) return;
  framed_ = framed;
  SetRect(rect_);
}

void Display::PaintFrame(CDC* dc) {
  if (!framed_ || dc == nullptr || outerRegion_.GetSafeHandle() == nullptr) return;
  dc->FrameRgn(&outerRegion_, &GetTheme().graphBrushes[kGraphNotSelectedBrush], kFrameWidth, kFrameWidth);
}

void Display::ClipToInner(CDC* dc) {
  if (dc != nullptr && innerRegion_.GetSafeHandle() != nullptr) dc->SelectClipRgn(&innerRegion_);
}

void Display::RemoveClip(CDC* dc) {
  // A null region lifts the clip altogether, including one set before ClipToInner.
  if (dc != nullptr) dc->SelectClipRgn(nullptr);
}

int LadderFontTwoHeight() { return GetFontHeight(NormalFontTable()[2]); }
