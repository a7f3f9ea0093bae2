// The update region's rectangle list: what merges, what stays apart, what validation cuts.

#include "platform/ui/UpdateRegion.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(UpdateRegion, NeighboursMergeAndFarAreasStayApart) {
  UpdateRegion r;
  r.Add(CRect(0, 0, 10, 10));
  r.Add(CRect(10, 0, 20, 10));  // touching: one strip
  ASSERT_EQ(r.Rects().size(), 1u);
  EXPECT_EQ(r.Rects()[0], CRect(0, 0, 20, 10));
  r.Add(CRect(5, 2, 15, 8));  // inside: nothing changes
  EXPECT_EQ(r.Rects().size(), 1u);
  r.Add(CRect(500, 400, 520, 410));  // far away: its own rectangle
  EXPECT_EQ(r.Rects().size(), 2u);
  EXPECT_EQ(r.Area(), 200 + 200);
  EXPECT_EQ(r.Bounds(), CRect(0, 0, 520, 410));
  r.Add(CRect(-5, -5, 0, 0));  // a corner neighbour whose merge would waste too much
  EXPECT_EQ(r.Rects().size(), 3u);
}

TEST(UpdateRegion, OverlapsCountOnceAndValidationCutsHoles) {
  UpdateRegion r;
  r.Add(CRect(0, 0, 100, 10));
  r.Add(CRect(0, 5, 10, 100));  // an L: merging would double the area
  EXPECT_EQ(r.Rects().size(), 2u);
  EXPECT_EQ(r.Area(), 1000 + 950 - 50);
  UpdateRegion square;
  square.Add(CRect(0, 0, 100, 100));
  square.Subtract(CRect(20, 20, 80, 80));
  EXPECT_EQ(square.Area(), 10000 - 3600);
  EXPECT_EQ(square.Bounds(), CRect(0, 0, 100, 100));
  square.Subtract(CRect(-10, -10, 200, 200));
  EXPECT_TRUE(square.IsEmpty());
}

TEST(UpdateRegion, ManyScatteredAreasBecomeTheirBoundingBox) {
  UpdateRegion r;
  for (int i = 0; i <= static_cast<int>(UpdateRegion::kMaxRects); ++i) r.Add(CRect(i * 100, 0, i * 100 + 5, 5));
  ASSERT_EQ(r.Rects().size(), 1u);
  EXPECT_EQ(r.Rects()[0], CRect(0, 0, static_cast<LONG>(UpdateRegion::kMaxRects) * 100 + 5, 5));
}

}  // namespace
}  // namespace pm
