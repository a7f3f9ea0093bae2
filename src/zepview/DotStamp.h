#pragma once
// A round dot of a small radius kept as the rectangles of pixels that the device context's
// Ellipse colours for the box of ±r about a pixel: the dot is drawn once into a scratch
// picture and read back, so the stamp covers exactly the same pixels. Drawing a model's
// thousands of dots as a few rectangles each spares rasterising the same outline again for
// every dot.

#include <vector>

#include "platform/ui/Dc.h"

namespace zep {

class DotStamp {
 public:
  // Radii beyond this (in size) are drawn as ellipses: their stamps would be large and rare.
  static constexpr int kMaxRadius = 32;

  // The stamp of Ellipse(x - r, y - r, x + r, y + r) about (x, y); empty for a radius
  // beyond kMaxRadius in size.
  explicit DotStamp(int radius);

  int Radius() const { return radius_; }
  bool Usable() const { return usable_; }
  // Fills the stamp's pixels about the centre with the brush (no pen, the brush's own colour);
  // a stamp that is not usable draws the ellipse instead.
  void Draw(CDC* dc, POINT centre, CBrush* brush) const;

 private:
  // Rows [top, bottom) by columns [left, right), relative to the centre.
  struct Band {
    int top, bottom, left, right;
  };

  int radius_;
  bool usable_ = false;
  std::vector<Band> bands_;
};

}  // namespace zep
