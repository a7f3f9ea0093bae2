// The bitmap player: choosing the size folder, loading frames (and what it skips, deletes
// and logs), the timer period, stepping, and the disabled picture.

#include "controls/BitmapPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "controls/BmpFixture.h"
#include "controls/SolidWnd.h"
#include "core/MainLogCapture.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/UiHarness.h"

namespace {

using pm::test::MakeBmp24;
using pm::test::MakeHalvesBmp;
using pm::test::WriteFileBytes;

constexpr COLORREF kBack = RGB(0, 0, 120);

class Player : public ::testing::Test {
 protected:
  pm::UiHarness ui{320, 240};
  pm::test::SolidWnd top{kBack};
  BitmapPlayer player;
  pm::test::TempDir dir;
  pm::test::MainLogCapture log;

  void SetUp() override {
    ASSERT_TRUE(top.MakeTop(CRect(0, 0, 200, 150)));
    ASSERT_TRUE(player.Create(&top));
  }
  std::string Folder(const std::string& relative) {
    const std::string path = dir.File(relative);
    std::filesystem::create_directories(path);
    return path;
  }
  // n frames of 4 x 4, frame i filled with grey level 10 * (i + 1).
  void Frames(const std::string& folder, int n) {
    for (int i = 0; i < n; ++i) {
      const BYTE level = static_cast<BYTE>(10 * (i + 1));
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.bmp", i);
      WriteFileBytes(Folder(folder) + "/" + name,
                     MakeBmp24(4, 4, std::vector<COLORREF>(16, RGB(level, level, level))));
    }
  }
  COLORREF Shown() { return ui.Capture(player).ColorAt(1, 1); }
  bool Logged(const std::string& text) {
    for (const std::string& line : log.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Player, ChoosesTheLargestSecondNumberNotAboveTheLimit) {
  Frames("anim/64x16", 1);
  Frames("anim/1x32", 2);   // the first number is not looked at
  Frames("anim/10x48", 3);
  Frames("anim/99x0", 4);   // 0 never qualifies
  Folder("anim/.hidden");
  Folder("anim/big");
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 40, false));
  EXPECT_EQ(player.GetFrameCount(), 2u);
  EXPECT_EQ(player.GetFrameSize(), CSize(4, 4));
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 48, false));
  EXPECT_EQ(player.GetFrameCount(), 3u);
}

TEST_F(Player, NoSizeFolderUnderTheLimitReportsPathEmpty) {
  Frames("anim/10x32", 2);
  EXPECT_FALSE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 31, false));
  EXPECT_EQ(player.GetFrameCount(), 0u);
  EXPECT_TRUE(Logged("Loading bitmaps ERROR path empty"));
  EXPECT_FALSE(player.LoadFolder(pm::Utf8ToWide(dir.File("missing")), 100, false));
  EXPECT_TRUE(Logged("Loading bitmaps ERROR FindFirstFile"));
}

TEST_F(Player, ThumbsDbIsDeletedAndBadFilesAreDropped) {
  const std::string frames = Folder("anim/8x8");
  WriteFileBytes(frames + "/THUMBS.DB", "junk");
  EXPECT_FALSE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 8, false));
  EXPECT_FALSE(std::filesystem::exists(frames + "/THUMBS.DB"));
  EXPECT_TRUE(Logged("Deleting thumbs: "));
  EXPECT_TRUE(Logged("Loading bitmaps ERROR no bitmaps"));

  Frames("anim/8x8", 2);
  WriteFileBytes(frames + "/broken.bmp", "BM not really");
  Folder("anim/8x8/sub");
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 8, false));
  EXPECT_EQ(player.GetFrameCount(), 2u);
  EXPECT_TRUE(Logged("Loading bitmaps ERROR load from file " + frames + "/broken.bmp"));
}

TEST_F(Player, PeriodFollowsTheReferenceCount) {
  Frames("anim/4x4", 7);
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 4, false));
  player.ShowAt(10, 10);
  // 7 frames for 14 reference steps: each frame stays two intervals.
  player.Play(false, 100, 14);
  EXPECT_TRUE(player.IsPlaying());
  const COLORREF first = Shown();
  ui.AdvanceClock(199);
  EXPECT_EQ(player.GetCurrentFrame(), 0u);
  ui.AdvanceClock(1);
  EXPECT_EQ(player.GetCurrentFrame(), 1u);
  // Frames come in directory order; the next one is another picture.
  EXPECT_NE(Shown(), first);
  // Without a reference count the interval is the period.
  player.Play(false, 100, 0);
  EXPECT_EQ(player.GetCurrentFrame(), 0u);
  ui.AdvanceClock(100);
  EXPECT_EQ(player.GetCurrentFrame(), 1u);
  // Backwards, frame 0 steps to the last one.
  player.Play(true, 100, 0);
  ui.AdvanceClock(100);
  EXPECT_EQ(player.GetCurrentFrame(), 6u);
  player.StopPlaying();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetCurrentFrame(), 0u);
  ui.AdvanceClock(1000);
  EXPECT_EQ(player.GetCurrentFrame(), 0u);
}

TEST_F(Player, MoreFramesThanReferenceStepsRunAtTheShortestPeriod) {
  Frames("anim/4x4", 20);
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 4, false));
  player.Play(false, 100, 14);  // 14 / 20 = 0: a period of 0 ms
  ui.AdvanceClock(99);
  EXPECT_GT(player.GetCurrentFrame(), 1u);  // far more often than once per interval
}

TEST_F(Player, DisabledOrEmptyPlayerOnlyResetsToFrameZero) {
  player.Play(false, 50, 0);  // no frames
  EXPECT_FALSE(player.IsPlaying());
  Frames("anim/4x4", 3);
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 4, false));
  player.EnableWindow(FALSE);
  player.Play(false, 50, 0);
  EXPECT_FALSE(player.IsPlaying());
  ui.AdvanceClock(500);
  EXPECT_EQ(player.GetCurrentFrame(), 0u);
}

TEST_F(Player, DisabledPlayerShowsTheDisabledImageOrNothing) {
  // Left half black, right half white (8 x 8): the 5 x 5 averages blur the edge, and the
  // white part far from it becomes light grey.
  const std::string frames = Folder("anim/8x8");
  WriteFileBytes(frames + "/a.bmp", MakeHalvesBmp(8, 8, RGB(0, 0, 0), RGB(255, 255, 255)));
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 8, false));
  player.ShowAtBottomRight(100, 100);
  RECT placed;
  player.GetWindowRect(&placed);
  EXPECT_EQ(CRect(placed), CRect(92, 92, 100, 100));
  EXPECT_EQ(ui.Capture(player).ColorAt(7, 0), RGB(255, 255, 255));
  player.EnableWindow(FALSE);
  EXPECT_FALSE(player.HasDisabledImage());
  top.Invalidate();  // the parent's background is painted again; the player adds nothing
  EXPECT_EQ(ui.Capture(player).ColorAt(7, 0), kBack);

  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 8, true));
  EXPECT_TRUE(player.HasDisabledImage());
  player.Invalidate();
  const pm::Surface shown = ui.Capture(player);
  EXPECT_EQ(shown.ColorAt(7, 0), RGB(230, 230, 230));  // averages of white only: lightened
  EXPECT_EQ(shown.ColorAt(0, 0), RGB(0, 0, 0));        // averages of black only
  // Column 4: its neighbourhood holds columns 2 to 6, three white of five.
  EXPECT_EQ(shown.ColorAt(4, 4), RGB(153, 153, 153));
  player.EnableWindow(TRUE);
  EXPECT_EQ(ui.Capture(player).ColorAt(7, 0), RGB(255, 255, 255));
}

TEST_F(Player, UnloadForgetsEverything) {
  Frames("anim/4x4", 2);
  ASSERT_TRUE(player.LoadFolder(pm::Utf8ToWide(dir.File("anim")), 4, true));
  player.Play(false, 10, 0);
  player.Unload();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(player.HasDisabledImage());
  EXPECT_EQ(player.GetFrameCount(), 0u);
  EXPECT_EQ(player.GetFrameSize(), CSize(0, 0));
  ui.AdvanceClock(100);  // no timer left to fire on missing frames
}

}  // namespace
