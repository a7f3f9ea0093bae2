/*
 * Tests the free functions that find, list, measure and focus windows, and those that set a lock
 * key, on small trees of real windows below one visible top window. Each test builds the children
 * it needs with MakeChild and mostly compares window pointers or the window that holds the focus.
 * Probe counts what reaches it, which tells a call that did nothing from one that ended in the
 * same state. Key counts are read only after RunUntilIdle has delivered the pending messages.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/draw/WindowHelpers.h"
#include "controls/keys/KeyInput.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"

namespace {

// A window that counts keys, clicks and timers and can refuse the focus.
class Probe : public CWnd {
 public:
  // Destroys the window while the object is still a Probe, so messages sent during destruction
  // reach these overrides. It also runs for a probe whose window a test has already destroyed.
  ~Probe() override { DestroyWindow(); }
  bool MakeTop(const RECT& r) { return CreateEx(0, nullptr, L"top", WS_POPUP | WS_VISIBLE, r, nullptr, 0) != FALSE; }
  // The extra style replaces WS_VISIBLE instead of adding to it, so passing 0 makes a hidden
  // child.
  bool MakeChild(CWnd* parent, const RECT& r, const wchar_t* text, const wchar_t* cls = nullptr,
                 DWORD extra = WS_VISIBLE) {
    return Create(cls, text, WS_CHILD | extra, r, parent, 0) != FALSE;
  }
  int keys = 0, clicks = 0, timers = 0, apps = 0, focused = 0;

 protected:
  void OnSetFocus(CWnd* old) override {
    ++focused;
    CWnd::OnSetFocus(old);
  }
  void OnKeyDown(UINT, UINT, UINT) override { ++keys; }
  void OnLButtonDown(UINT, CPoint) override { ++clicks; }
  void OnTimer(UINT_PTR) override { ++timers; }
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_APP + 3) ++apps;
    return CWnd::WindowProc(message, w, l);
  }
};

class WindowHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A popup without frame at (0, 0) makes a child's rectangle the same in parent and screen
    // coordinates, which the expected rectangles rely on.
    ASSERT_TRUE(top.MakeTop(CRect(0, 0, 400, 300)));
    pm::SetMainWindow(&top);
  }
  // top is destroyed only after TearDown, so the main window is cleared first and does not point
  // at a dead object.
  void TearDown() override { pm::SetMainWindow(nullptr); }
  // Declared before top so that the harness exists before the window and outlives it.
  pm::UiHarness ui{400, 300};
  Probe top;
};

TEST_F(WindowHelpers, FindChildWindowSearchesDepthFirst) {
  Probe group, inner, later, deeper;
  ASSERT_TRUE(group.MakeChild(&top, CRect(0, 0, 200, 100), L"Group"));
  // Has the same text as deeper but sits higher in the tree and is created earlier, so a
  // breadth-first search would return this one.
  ASSERT_TRUE(later.MakeChild(&top, CRect(0, 150, 100, 170), L"Target"));
  ASSERT_TRUE(inner.MakeChild(&group, CRect(10, 10, 60, 30), L"Other"));
  ASSERT_TRUE(deeper.MakeChild(&inner, CRect(0, 0, 10, 10), L"Target"));
  // group is the first child, its grandchild comes before group's later sibling.
  EXPECT_EQ(FindChildWindow(&top, L"Target"), &deeper);
  EXPECT_EQ(FindChildWindow(&top, L"target"), nullptr);
  EXPECT_EQ(FindChildWindow(&top, L"Group"), &group);
  EXPECT_EQ(FindChildWindow(nullptr, L"Group"), nullptr);
}

TEST_F(WindowHelpers, ListChildWindowsFiltersByClassTextAndVisibility) {
  Probe edit, hiddenEdit, label, grandChildEdit;
  ASSERT_TRUE(edit.MakeChild(&top, CRect(0, 0, 50, 20), L"a", L"Edit"));
  ASSERT_TRUE(hiddenEdit.MakeChild(&top, CRect(0, 30, 50, 50), L"b", L"Edit", 0));
  ASSERT_TRUE(label.MakeChild(&top, CRect(0, 60, 50, 80), L"a", L"Static"));
  // Matches by class and by text but hangs below label, so its absence from the lists shows that
  // only direct children are taken.
  ASSERT_TRUE(grandChildEdit.MakeChild(&label, CRect(0, 0, 5, 5), L"a", L"Edit"));

  // A null class or text switches that filter off; a given class must match in case too, so "edit"
  // finds nothing below.
  EXPECT_EQ(ListChildWindows(&top, L"Edit", nullptr, false), (std::vector<CWnd*>{&edit, &hiddenEdit}));
  EXPECT_EQ(ListChildWindows(&top, L"Edit", nullptr, true), (std::vector<CWnd*>{&edit}));
  EXPECT_EQ(ListChildWindows(&top, nullptr, L"a", false), (std::vector<CWnd*>{&edit, &label}));
  EXPECT_EQ(ListChildWindows(&top, L"edit", nullptr, false).size(), 0u);

  EXPECT_TRUE(IsEditWindow(edit));
  EXPECT_FALSE(IsEditWindow(label));
  EXPECT_FALSE(IsEditWindow(top));
  EXPECT_FALSE(IsEditWindow(nullptr));
  Probe longer;
  // The class name only begins with Edit, which must not be enough.
  ASSERT_TRUE(longer.MakeChild(&top, CRect(0, 0, 5, 5), L"", L"EditBoxClass"));
  EXPECT_FALSE(IsEditWindow(longer));
}

TEST_F(WindowHelpers, AccessorsAndTextWidth) {
  Probe child;
  ASSERT_TRUE(child.MakeChild(&top, CRect(20, 30, 120, 80), L""));
  EXPECT_EQ(GetWindowRectOf(&child), CRect(20, 30, 120, 80));
  EXPECT_EQ(GetWindowTopLeft(&child), CPoint(20, 30));
  EXPECT_EQ(GetWindowBottom(&child), 80);
  EXPECT_EQ(GetClientWidth(&child), 100);
  EXPECT_EQ(GetClientHeight(&child), 50);
  EXPECT_EQ(GetWindowTextWidth(&child, 7), 7);  // empty text: the margin
  // The margin of 7 is part of the width, so a result above 20 needs more than 13 pixels of text.
  child.SetWindowText(L"Wide text");
  EXPECT_GT(GetWindowTextWidth(&child, 7), 20);
  EXPECT_EQ(GetWindowTextOf(&child), L"Wide text");

  Probe target;
  ASSERT_TRUE(target.MakeChild(&top, CRect(0, 0, 5, 5), L""));
  CopyWindowPlacementRect(&child, &target);
  EXPECT_EQ(GetWindowRectOf(&target), CRect(20, 30, 120, 80));
  // Equal positions are less in neither direction, as a comparison used for sorting must have it.
  EXPECT_TRUE(WindowPosLess(&child, &target) == false && WindowPosLess(&target, &child) == false);

  // A destroyed window gives an empty rectangle and an empty text instead of an error.
  child.DestroyWindow();
  EXPECT_EQ(GetWindowRectOf(&child), CRect());
  EXPECT_EQ(GetWindowTextOf(&child), L"");
}

TEST_F(WindowHelpers, CyclicFocusWrapsSkipsRefusersAndStopsAfterOnePass) {
  Probe a, b, c;
  ASSERT_TRUE(a.MakeChild(&top, CRect(0, 0, 10, 10), L"a"));
  ASSERT_TRUE(b.MakeChild(&top, CRect(0, 20, 10, 30), L"b"));
  ASSERT_TRUE(c.MakeChild(&top, CRect(0, 40, 10, 50), L"c"));
  const std::vector<CWnd*> form{&a, &b, &c};
  b.EnableWindow(FALSE);

  a.SetFocus();
  EXPECT_EQ(FocusNextCyclic(form), &c);  // b refuses
  EXPECT_EQ(FocusNextCyclic(form), &a);  // wraps
  EXPECT_EQ(FocusPrevCyclic(form), &c);

  // Focus outside the list and nobody of the list accepts: one pass, focus stays.
  a.EnableWindow(FALSE);
  c.EnableWindow(FALSE);
  top.SetFocus();
  // The result is the window that has the focus afterwards, so top comes back although it is not
  // in the list.
  EXPECT_EQ(FocusNextCyclic(form), &top);
  EXPECT_EQ(FocusPrevCyclic(form), &top);

}

TEST_F(WindowHelpers, ColumnFocusAndForcedFocus) {
  Probe a, right, b, parent, inside;
  ASSERT_TRUE(a.MakeChild(&top, CRect(10, 0, 50, 10), L"a"));
  // Lies between a and b in height and in the list, but its x range 60 to 90 misses their 10 to
  // 50, so a move down from a must skip it.
  ASSERT_TRUE(right.MakeChild(&top, CRect(60, 20, 90, 30), L"r"));
  ASSERT_TRUE(b.MakeChild(&top, CRect(10, 40, 50, 50), L"b"));
  const std::vector<CWnd*> form{&a, &right, &b};
  a.SetFocus();
  FocusNextBelow(form);
  EXPECT_EQ(CWnd::GetFocus(), &b);
  // b is the lowest of its column: the focus stays there and does not wrap as the cyclic functions
  // do.
  FocusNextBelow(form);
  EXPECT_EQ(CWnd::GetFocus(), &b);
  FocusPrevAbove(form);
  EXPECT_EQ(CWnd::GetFocus(), &a);

  ASSERT_TRUE(parent.MakeChild(&top, CRect(100, 100, 200, 200), L"p"));
  ASSERT_TRUE(inside.MakeChild(&parent, CRect(0, 0, 10, 10), L"i"));
  // Windows refuses the focus to a child of a disabled parent, so a plain SetFocus would not reach
  // inside.
  parent.EnableWindow(FALSE);
  ForceFocus(&inside);
  EXPECT_EQ(inside.focused, 1);  // reached it through the parent enabled for the moment
  EXPECT_FALSE(parent.IsWindowEnabled());
  right.SetFocus();
  // The SetFocus above was counted, so the count starts again before the call under test.
  right.focused = 0;
  ForceFocus(&right);  // already there: nothing
  EXPECT_EQ(right.focused, 0);
}

TEST_F(WindowHelpers, KeyToggleFlipsOnlyWhenDifferent) {
  top.SetFocus();
  // The start state is read, not assumed, and the last call of the test puts it back.
  const bool before = IsKeyToggled(VK_CAPITAL);
  SetKeyToggle(VK_CAPITAL, !before);
  ui.RunUntilIdle();
  EXPECT_EQ(IsKeyToggled(VK_CAPITAL), !before);
  top.keys = 0;
  SetKeyToggle(VK_CAPITAL, !before);  // already so: no key at all
  ui.RunUntilIdle();
  EXPECT_EQ(top.keys, 0);
  // Two presses flip the lock twice, so two keys are counted and the state is unchanged.
  SendKeyDoubleTap(VK_CAPITAL);
  ui.RunUntilIdle();
  EXPECT_EQ(top.keys, 2);
  EXPECT_EQ(IsKeyToggled(VK_CAPITAL), !before);
  SetKeyToggle(VK_CAPITAL, before);
  ui.RunUntilIdle();
}

}  // namespace
