#include "platform/ui/UpdateRegion.h"

#include <algorithm>

namespace pm {
namespace {

long long AreaOf(const CRect& r) { return static_cast<long long>(r.Width()) * r.Height(); }

// Merging pays when the bounding box adds at most a quarter of what the two cover (touching
// and overlapping neighbours, strips of one label), never for areas far apart.
bool WorthMerging(const CRect& a, const CRect& b) {
  CRect both;
  both.UnionRect(a, b);
  CRect overlap;
  const long long shared = overlap.IntersectRect(a, b) ? AreaOf(overlap) : 0;
  const long long covered = AreaOf(a) + AreaOf(b) - shared;
  return AreaOf(both) - covered <= covered / 4;
}

}  // namespace

void UpdateRegion::Add(const CRect& rect) {
  CRect r(rect);
  r.NormalizeRect();
  if (r.IsRectEmpty()) return;
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it) {
      CRect inside;
      if ((inside.IntersectRect(*it, r) && inside == r)) return;  // already covered
      if (WorthMerging(*it, r)) {
        r.UnionRect(r, *it);
        rects_.erase(it);
        merged = true;
        break;
      }
    }
  }
  rects_.push_back(r);
  if (rects_.size() > kMaxRects) {
    const CRect all = Bounds();
    rects_.assign(1, all);
  }
}

void UpdateRegion::Subtract(const CRect& rect) {
  CRect v(rect);
  v.NormalizeRect();
  if (v.IsRectEmpty()) return;
  // Built aside and swapped in: the two lists' storage is reused by the next cuts.
  thread_local std::vector<CRect> kept;
  kept.clear();
  for (const CRect& r : rects_) {
    CRect cut;
    if (!cut.IntersectRect(r, v)) {
      kept.push_back(r);
      continue;
    }
    // What is left: the bands above and below the cut, then its left and right sides.
    const CRect pieces[4] = {CRect(r.left, r.top, r.right, cut.top), CRect(r.left, cut.bottom, r.right, r.bottom),
                             CRect(r.left, cut.top, cut.left, cut.bottom),
                             CRect(cut.right, cut.top, r.right, cut.bottom)};
    for (const CRect& p : pieces) {
      if (!p.IsRectEmpty()) kept.push_back(p);
    }
  }
  rects_.swap(kept);
}

CRect UpdateRegion::Bounds() const {
  CRect b;
  for (const CRect& r : rects_) b.UnionRect(b, r);
  return b;
}

long long UpdateRegion::Area() const {
  // Inclusion of each rectangle minus what earlier ones already cover, by cutting.
  long long total = 0;
  thread_local UpdateRegion rest;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    rest.rects_.assign(1, rects_[i]);
    for (std::size_t j = 0; j < i; ++j) rest.Subtract(rects_[j]);
    for (const CRect& r : rest.rects_) total += AreaOf(r);
  }
  return total;
}

}  // namespace pm
