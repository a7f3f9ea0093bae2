// A module page of style 1 on a real X server (xvfb-run starts a virtual one around this
// program) with a replayed record whose replay is stopped: xdotool presses Right in the
// desktop window and the preview strip's position line, read back from the server, moves
// to the right.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/PagePump.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/RecordWriting.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/SolidWnd.h"
#include "controls/Theme.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/ScreenModul.h"

namespace {

// Sends real key presses through an X server and checks the result in pixels read back from it, so
// key delivery, page handling and painting are tested as one chain. The page class is a stub that
// turns Right into one step of its preview strip. The test sets up the global instrument,
// settings, key style and display before the page that uses them, and takes them down afterwards,
// page first.
class XvfbModul : public ScreenModul {
 public:
  void Close(bool) override {}
  CString GetTitle() override { return L"Xvfb module"; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override {}
  void StopMeasurement() override {}
  void OnMeasStopped() override {}
  bool OnArrowKey(int vk) override {
    if (vk != VK_RIGHT || GetRecPreview() == nullptr) return false;
    GetRecPreview()->StepForwardOrVolumeDown();
    return true;
  }
};

using pm::test::PumpPageUntil;

// The first column, left to right, of the row whose pixel has the colour; -1 when none.
int ColumnOf(const pm::Surface& shown, int y, int left, int right, COLORREF colour) {
  // The range is half open: left 10 and right 12 look at columns 10 and 11. The colour must match
  // exactly, so a blended shade does not count.
  for (int x = left; x < right; ++x) {
    if (shown.ColorAt(x, y) == colour) return x;
  }
  return -1;
}

TEST(RecPreviewXvfb, RightMovesThePositionLineOfAStoppedReplay) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  pm::test::TempDir dir;
  // The store is global, so it is pointed into the temporary folder here and initialised again at
  // the end, while that folder still exists.
  GetSettingsStore().Init(CString(dir.WFile(L"KT9.cfg")), CString(dir.WFile(L"Profiles")));
  pm::test::WriteRecord(dir.wpath(), L"flow", 40, 0b11);
  GetInstrument() = Instrument();
  GetInstrument().InitCnt(1, 1);
  ASSERT_TRUE(GetInstrument().SetRecSource(dir.wpath(), L"flow", 0));
  RecordPlayer* player = GetInstrument().GetOpenRecord();
  ASSERT_NE(player, nullptr);
  {
    pm::test::KeyStyleScope style{1, 1140, 800, pm::test::ProgramSkinFolder()};
    GetInstrumentGlobals().recPreview = 4;
    const MainLayout& layout = GetMainLayout();
    pm::test::SolidWnd main{RGB(30, 30, 30)};
    ASSERT_TRUE(main.MakeTop(CRect(0, 0, layout.width, layout.height)));
    pm::SdlDisplay display;
    ASSERT_TRUE(display.Open(main, L"Panel Mirror record preview"));
    // The display is local to this block, so the previous one is kept and put back before this one
    // is destroyed.
    pm::Display* previous = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&main);
    pm::test::MakeKeys(1, main);
    {
      XvfbModul page;
      ASSERT_TRUE(page.CreatePage(&main));
      RECT rest{};
      page.CreateRecPreview(rest, RECT{});
      LayerWndRecPreview* strip = page.GetRecPreview();
      ASSERT_NE(strip, nullptr);
      PumpPageUntil(display, [&] { return !player->GetPreview().IsComputing(); }, 5000);
      strip->Show(true, true);
      strip->Refresh();
      // The condition is never true, so this pumps for the whole time and lets the strip's
      // painting reach the server.
      PumpPageUntil(display, [] { return false; }, 500);

      CRect stripRect;
      strip->GetWindowRect(&stripRect);
      main.ScreenToClient(&stripRect);
      const RECT& plot = strip->GetPane().GetPlotRect();
      // The plot's bottom edge is exclusive: with a strip top of 600 and a bottom of 90, row 688
      // is read, one above the plot's last row.
      const int y = stripRect.top + plot.bottom - 2;
      const COLORREF cursor = GetTheme().Colour(13);
      const int before = ColumnOf(display.ReadBackFromServer(), y, stripRect.left, stripRect.right, cursor);
      // Without this check a missing line, -1, would let any column found later pass as a move to
      // the right.
      ASSERT_GE(before, 0) << "no position line shown";

      const std::uint64_t window = display.NativeWindowId();
      ASSERT_NE(window, 0u);
      pm::test::RunProgram({"xdotool", "windowfocus", "--sync", std::to_string(window)});
      pm::test::RunProgram({"xdotool", "key", "--window", std::to_string(window), "--delay", "150", "Right", "Right"});
      // The player's position is checked before the pixels, which separates a key that never
      // arrived from a line that was not redrawn.
      EXPECT_TRUE(PumpPageUntil(display, [&] { return player->GetPosition() > 0; }, 10000));
      int after = -1;
      PumpPageUntil(display, [&] {
        after = ColumnOf(display.ReadBackFromServer(), y, stripRect.left, stripRect.right, cursor);
        return after > before;
      }, 5000);
      EXPECT_GT(after, before) << "the line stayed at column " << before;
      page.DestroyWindow();
    }
    pm::test::UndoKeys();
    pm::SetMainWindow(nullptr);
    pm::SetThreadDisplay(previous);
    GetInstrumentGlobals().recPreview = 0;
  }
  GetInstrument().SetHwSource();
  GetSettingsStore().Init(CString(), CString());
}

}  // namespace
