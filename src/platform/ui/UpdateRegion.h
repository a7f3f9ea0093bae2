#pragma once
// pm::UpdateRegion: the part of a window that needs painting, as a short list of rectangles.
// A rectangle added next to or over one already there is merged with it when their bounding
// box wastes little; rectangles far apart stay apart, so that two small changes at opposite
// corners repaint two small areas and not everything between them. Past a few rectangles the
// list collapses into its bounding box (the cost of a long list outweighs what it saves).

#include <vector>

#include "platform/base/WinTypes.h"

namespace pm {

class UpdateRegion {
 public:
  static constexpr std::size_t kMaxRects = 16;

  void Add(const CRect& rect);
  // Removes the rectangle's pixels (a rectangle may split into up to four).
  void Subtract(const CRect& rect);
  void Clear() { rects_.clear(); }

  bool IsEmpty() const { return rects_.empty(); }
  CRect Bounds() const;
  // The pixels inside, counting an overlap once.
  long long Area() const;
  const std::vector<CRect>& Rects() const { return rects_; }

 private:
  std::vector<CRect> rects_;  // none empty
};

}  // namespace pm
