/*
 * Places two child windows in a 200 x 100 parent through a layout that stores edges as percentages
 * of the parent. Each test fills the layout, applies it and compares the window rectangles. The
 * fixture makes new windows for every test, so no position carries over.
 */
#include <gtest/gtest.h>

#include "controls/SolidWnd.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/layout/ChildLayout.h"
#include "platform/ui/UiHarness.h"

namespace {

using pm::test::SolidWnd;

class ChildLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.MakeTop(CRect(0, 0, 200, 100)));
    ASSERT_TRUE(a.MakeChild(&parent, CRect(1, 2, 11, 12)));
    ASSERT_TRUE(b.MakeChild(&parent, CRect(3, 4, 13, 14)));
  }
  pm::UiHarness ui{400, 300};
  SolidWnd parent{RGB(255, 255, 255)};
  SolidWnd a{RGB(255, 0, 0)};
  SolidWnd b{RGB(0, 0, 255)};
};

TEST_F(ChildLayoutTest, EdgesFollowTheirFlagsInPercentRoundedHalfAway) {
  struct Case {
    std::uint32_t flags;
    CRect expected;
  };
  const Case cases[] = {
      {PercentLayout::kAll, CRect(25, 5, 150, 88)},  // 87.5 -> 88
      {PercentLayout::kLeft | PercentLayout::kRight, CRect(25, 2, 150, 12)},
      {PercentLayout::kTop, CRect(1, 5, 11, 12)},
      {PercentLayout::kBottom | PercentLayout::kRight, CRect(1, 2, 150, 88)},
      {0, CRect(1, 2, 11, 12)},
  };
  for (const Case& c : cases) {
    // An edge without its flag keeps its current place, so the child must go back to its start
    // before every case.
    a.MoveWindow(1, 2, 10, 10);
    ChildLayout layout;
    layout.SetEntry(&a, 12.5f, 5.0f, 75.0f, 87.5f, c.flags);
    layout.ApplyAll();
    EXPECT_EQ(GetWindowRectOf(&a), c.expected) << c.flags;
  }
}

TEST_F(ChildLayoutTest, RegistryKeepsOneEntryPerWindowIgnoresNullAndClears) {
  ChildLayout layout;
  layout.SetEntry(&a, 0, 0, 10, 10, PercentLayout::kAll);
  // The second entry replaces the first: 50 % of 200 x 100 puts the corner at (100, 50).
  layout.SetEntry(&a, 50, 50, 100, 100, PercentLayout::kAll);
  layout.SetEntry(nullptr, 1, 1, 2, 2, PercentLayout::kAll);
  layout.SetEntry(&b, 0, 0, 50, 50, PercentLayout::kAll);
  EXPECT_EQ(layout.Size(), 2u);
  ASSERT_NE(layout.Find(&a), nullptr);
  EXPECT_EQ(layout.Find(&a)->left, 50.0f);
  layout.ApplyAll();
  EXPECT_EQ(GetWindowRectOf(&a), CRect(100, 50, 200, 100));
  EXPECT_EQ(GetWindowRectOf(&b), CRect(0, 0, 100, 50));

  layout.Clear();
  EXPECT_EQ(layout.Size(), 0u);
  // With the entry still there, the larger parent would move the child to (200, 100, 400, 200).
  parent.MoveWindow(0, 0, 400, 200);
  layout.ApplyAll();
  EXPECT_EQ(GetWindowRectOf(&a), CRect(100, 50, 200, 100));
}

}  // namespace
