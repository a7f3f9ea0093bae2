// The key test dialog: the names of the keys held, the last five, bar names in soft-key mode
// and codes otherwise, no duplicates from repeats, the keypad's keys never listed, Escape
// ending it with 2, its place on the screen (within it), and a screenshot.

#include "controls/dialogs/KeyboardTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/KeyStyleFixture.h"
#include "controls/ThemeFonts.h"

namespace {

using pm::test::KeyStyleFixture;

// Runs the dialog with the steps; each step's keys are handled before the next looks.
class KeyTest {
 public:
  explicit KeyTest(KeyStyleFixture& world) : world_(world) {}

  // Queues key presses (down only, so they stay held) and a look at what is shown.
  void Hold(std::vector<UINT> keys) {
    world_.ui.ScriptCall([this, keys] {
      for (UINT key : keys) world_.ui.PostKeyDown(key);
    });
    Look();
  }
  void Release(std::vector<UINT> keys) {
    world_.ui.ScriptCall([this, keys] {
      for (UINT key : keys) world_.ui.PostKeyUp(key);
    });
    Look();
  }
  void Look() {
    world_.ui.ScriptCall([this] { shown.push_back(dialog.UpdateShownText().GetString()); });
  }
  int Run() {
    world_.ui.ScriptCall([this] { world_.ui.PostKey(VK_ESCAPE); });
    return dialog.DoModal();
  }

  KeyboardTest dialog;
  std::vector<std::wstring> shown;

 private:
  KeyStyleFixture& world_;
};

TEST(KeyTestDialog, ShowsTheLastFiveHeldKeysByTheirBarNamesInSoftKeyMode) {
  KeyStyleFixture world{2, 1280, 1024};
  KeyTest test{world};
  test.Look();
  test.Hold({'A', 'B', 'C'});
  test.Release({'B'});
  test.Hold({'D', 'E', 'F', 'G', 'H'});           // seven went down, six are held
  test.Hold({'H'});                                // a repeat adds nothing
  test.Release({'A', 'C', 'D', 'E', 'F', 'G', 'H'});
  test.Hold({VK_RETURN, VK_F2, VK_F13, VK_F24});  // the keypad's own keys are never listed
  world.ui.ScriptCall([&] {
    ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(L"key-test.png")));
  });
  test.Release({VK_RETURN, VK_F2, VK_F13, VK_F24});
  EXPECT_EQ(test.Run(), 2);
  EXPECT_EQ(test.shown, (std::vector<std::wstring>{L"", L"65\n66\n67", L"65\n67", L"68\n69\n70\n71\n72",
                                                    L"68\n69\n70\n71\n72", L"", L"ENTER\nF2", L""}));
  EXPECT_EQ(world.ui.ScriptExhaustedCount(), 0);
  EXPECT_FALSE(test.dialog.m_hWnd);
}

TEST(KeyTestDialog, NamesKeysByTheirCodesWithoutSoftKeyMode) {
  KeyStyleFixture world{0, 1024, 768};
  KeyTest test{world};
  test.Hold({VK_RETURN, VK_F2, VK_ESCAPE});  // Escape ends it before anything else
  test.Look();
  const int result = test.dialog.DoModal();
  EXPECT_EQ(result, 2);
  for (UINT key : {VK_RETURN, VK_F2}) world.ui.PostKeyUp(key);
  world.ui.RunUntilIdle();
  // The loop ended at Escape: the later looks never ran.
  ASSERT_EQ(test.shown.size(), 0u);

  KeyTest again{world};
  again.Hold({VK_RETURN, VK_F2});
  again.Release({VK_RETURN, VK_F2});
  EXPECT_EQ(again.Run(), 2);
  EXPECT_EQ(again.shown, (std::vector<std::wstring>{L"13\n113", L""}));
}

TEST(KeyTestDialog, IsAsLargeAsTheHintInTheLargestFontAtMostTheScreenAndCentredOnIt) {
  KeyStyleFixture world{2, 1280, 1024};
  KeyboardTest dialog;
  CRect placed;
  world.ui.ScriptCall([&] {
    WINDOWPLACEMENT p;
    dialog.GetWindowPlacement(&p);
    placed = p.rcNormalPosition;
  });
  world.ui.ScriptCall([&] { world.ui.PostKey(VK_ESCAPE); });
  EXPECT_EQ(dialog.DoModal(), 2);
  const CSize hint = GetTextSizeInFont(NormalFontTable()[29], L"Keyboard Test\nPress a button");
  const CRect screen(ScreenRect);
  const int w = std::min(static_cast<int>(hint.cx), screen.Width());
  const int h = std::min(3 * static_cast<int>(hint.cy), screen.Height());
  EXPECT_LT(h, 3 * hint.cy);  // this screen is too low for three lines of the hint
  EXPECT_EQ(placed.Width(), w);
  EXPECT_EQ(placed.Height(), h);
  EXPECT_EQ(placed.left, screen.left + screen.Width() / 2 - w / 2);
  EXPECT_EQ(placed.top, screen.top + screen.Height() / 2 - h / 2);
}

}  // namespace
