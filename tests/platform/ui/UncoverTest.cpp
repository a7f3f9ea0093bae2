// What a window uncovers is painted again by what lies beneath it in the same frame: after
// every step below (popups and child windows over a window with several children opened,
// moved, shrunk, hidden, shown and closed) the screen the display shows equals a full repaint
// of the window tree from scratch, pixel for pixel.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/FullRepaint.h"
#include "platform/ui/UiHarness.h"
#include "ProbeWnd.h"

using pm::test::EventLog;
using pm::test::ProbeWnd;

namespace {

struct Step {
  const char* what;
  std::function<void()> act;
};

class Uncover : public ::testing::Test {
 protected:
  pm::UiHarness ui{640, 480};
  EventLog log;
  ProbeWnd page{"page", &log, RGB(0, 0, 200)};
  ProbeWnd graph{"graph", &log, RGB(0, 160, 0)};
  ProbeWnd keys{"keys", &log, RGB(200, 200, 0)};
  ProbeWnd peak{"peak", &log, RGB(240, 0, 0)};

  void SetUp() override {
    ASSERT_TRUE(page.MakeTop(CRect(40, 30, 600, 450)));
    ASSERT_TRUE(graph.MakeChild(&page, CRect(10, 10, 400, 300)));
    ASSERT_TRUE(keys.MakeChild(&page, CRect(0, 360, 560, 420)));
    ASSERT_TRUE(peak.MakeChild(&graph, CRect(150, 100, 190, 140)));
    ui.RunUntilIdle();
  }

  // Runs the steps, comparing the screen with a full repaint after each.
  void Expect(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      step.act();
      ui.RunUntilIdle();
      const CRect differing = pm::ScreenDifferenceFromFullRepaint();
      EXPECT_TRUE(differing.IsRectEmpty()) << step.what << ": the screen differs from a full repaint in ("
                                           << differing.left << "," << differing.top << ")-(" << differing.right
                                           << "," << differing.bottom << ")";
    }
  }
};

TEST_F(Uncover, APopupWindowOverThePageLeavesNothingBehind) {
  ProbeWnd box("box", &log, RGB(60, 60, 60));
  ProbeWnd menu("menu", &log, RGB(250, 250, 250));
  Expect({
      {"a box opens over the graph", [&] { ASSERT_TRUE(box.MakeTop(CRect(150, 120, 450, 260))); }},
      {"the box moves", [&] { box.MoveWindow(80, 200, 300, 140); }},
      {"the box shrinks", [&] { box.MoveWindow(80, 200, 120, 60); }},
      {"a menu opens over the box", [&] { ASSERT_TRUE(menu.MakeTop(CRect(100, 220, 260, 400))); }},
      {"the box closes under the menu", [&] { box.DestroyWindow(); }},
      {"the menu hides", [&] { menu.ShowWindow(SW_HIDE); }},
      {"the menu shows again", [&] { menu.ShowWindow(SW_SHOW); }},
      {"the menu moves off the page", [&] { menu.MoveWindow(500, 350, 160, 180); }},
      {"the menu closes", [&] { menu.DestroyWindow(); }},
      {"the page moves", [&] { page.MoveWindow(0, 0, 560, 420); }},
  });
}

TEST_F(Uncover, AChildListOverSiblingsAndTheirChildrenLeavesNothingBehind) {
  ProbeWnd list("list", &log, RGB(255, 255, 255));
  ProbeWnd row("row", &log, RGB(0, 0, 90));
  Expect({
      {"a list opens over the graph and the keys", [&] { ASSERT_TRUE(list.MakeChild(&page, CRect(120, 80, 300, 400))); }},
      {"its selected row", [&] { ASSERT_TRUE(row.MakeChild(&list, CRect(0, 20, 180, 40))); }},
      {"the list moves", [&] { list.MoveWindow(20, 50, 180, 320); }},
      {"the list shrinks", [&] { list.MoveWindow(20, 50, 100, 100); }},
      {"the list hides", [&] { list.ShowWindow(SW_HIDE); }},
      {"the list shows", [&] { list.ShowWindow(SW_SHOW); }},
      {"the peak's window moves under the list", [&] { peak.MoveWindow(20, 60, 40, 40); }},
      {"the list closes", [&] { list.DestroyWindow(); }},
      {"the graph shrinks", [&] { graph.MoveWindow(10, 10, 200, 150); }},
      // The child paints first; its parent's later paint must not leave its pixels over it.
      {"a child painted at once, then its parent", [&] {
         page.Invalidate();
         graph.UpdateWindow();
       }},
      {"a lower sibling painted over a higher one", [&] {
         keys.MoveWindow(0, 100, 560, 100);
         graph.UpdateWindow();
         keys.UpdateWindow();
         graph.Invalidate();
       }},
  });
}

// The check itself sees a stale pixel: a window drawn over the screen behind the tree's back.
// A window that has no painting of its own and fills its background when asked to erase it,
// as the module pages do.
class ErasedWnd : public CWnd {
 protected:
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect clip;
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, RGB(30, 30, 120));
    return TRUE;
  }
};

TEST_F(Uncover, AWindowThatOnlyErasesPaintsWhatItsClosedChildCovered) {
  ErasedWnd module;
  ProbeWnd preview("preview", &log, RGB(0, 230, 0));
  Expect({
      {"a page that only erases", [&] {
         ASSERT_TRUE(module.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 560, 360), &page, 9));
       }},
      {"a preview over the whole page", [&] { ASSERT_TRUE(preview.MakeChild(&module, CRect(0, 0, 560, 360))); }},
      {"the preview closes", [&] { preview.DestroyWindow(); }},
  });
}

TEST_F(Uncover, TheCheckFindsPixelsThatAFullRepaintWouldNotShow) {
  ui.RunUntilIdle();
  EXPECT_TRUE(pm::ScreenDifferenceFromFullRepaint().IsRectEmpty());
  ProbeWnd stale("stale", &log, RGB(255, 0, 255));
  ASSERT_TRUE(stale.MakeTop(CRect(300, 300, 340, 330)));
  ui.RunUntilIdle();
  stale.ShowWindow(SW_HIDE);
  ui.RunUntilIdle();
  // Drawn again behind the tree's back, as a display that missed an uncovering would keep it.
  ui.Offscreen().Present(stale, pm::Surface(40, 30, 0xFFFF00FFu), CRect(0, 0, 40, 30));
  const CRect differing = pm::ScreenDifferenceFromFullRepaint();
  EXPECT_EQ(differing, CRect(300, 300, 340, 330));
}

TEST(DifferingPart, CountsColourAndNotAlphaOrAntiAliasingShades) {
  struct Case {
    const char* what;
    std::uint32_t changed;  // the pixel at (3, 2) of the second picture
    CRect expected;
  };
  const Case cases[] = {
      {"the same", 0xFF204060u, CRect()},
      {"only the alpha", 0x80204060u, CRect()},
      {"an anti-aliased shade apart", 0xFF234366u, CRect()},
      {"a stale pixel", 0xFF204090u, CRect(3, 2, 4, 3)},
      {"another colour", 0xFFFFFFFFu, CRect(3, 2, 4, 3)},
  };
  for (const Case& c : cases) {
    pm::Surface a(8, 6, 0xFF204060u);
    pm::Surface b(8, 6, 0xFF204060u);
    b.Row(2)[3] = c.changed;
    EXPECT_EQ(pm::DifferingPart(a, b), c.expected) << c.what;
  }
  pm::Surface wide(9, 6);
  pm::Surface narrow(8, 6);
  EXPECT_EQ(pm::DifferingPart(wide, narrow), CRect(0, 0, 9, 6));
}

}  // namespace
