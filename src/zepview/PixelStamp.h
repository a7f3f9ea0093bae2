#pragma once
// A small shape kept as the pixels the device context colours for it: the shape is drawn
// once into a scratch picture and read back as a region, so filling the region at another
// place colours exactly the pixels that drawing the shape there would (the shapes drawn
// here, filled ellipses and pen strokes between whole pixels, move by whole pixels
// unchanged). A model's thousands of dots and direction strokes are filled this way instead
// of rasterising the same outlines again for each one.

#include <functional>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"

namespace zep {

class PixelStamp {
 public:
  // Scratch pictures larger than this on a side are not made: such a stamp is not usable.
  static constexpr int kMaxSide = 160;
  // Places farther from the origin than this are not filled (the region would not move).
  static constexpr int kFarthest = 1 << 24;

  // The pixels that draw colours (in any colour but black) in a black scratch picture of the
  // size, relative to the origin.
  PixelStamp(SIZE size, POINT origin, const std::function<void(CDC* dc)>& draw);
  PixelStamp(const PixelStamp&) = delete;
  PixelStamp& operator=(const PixelStamp&) = delete;

  bool Usable() const { return usable_; }
  // Fills the pixels with the brush with the origin at the place (no raster operation, as
  // a solid brush or a copy pen paints); false, drawing nothing, when not usable or the place
  // is too far.
  bool Fill(CDC* dc, POINT at, CBrush* brush);

  // A filled ellipse of the box (x ± r, y ± r) about (x, y), as drawn without a pen.
  static PixelStamp Dot(int radius);
  // The stroke of a pen from a point to the point moved by (dx, dy), as LineTo draws it.
  static PixelStamp Stroke(int dx, int dy, int penWidth, int penStyle);

 private:
  CRgn region_;
  bool usable_ = false;
};

}  // namespace zep
