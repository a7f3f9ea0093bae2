// The test page of style 1 on a real X server (a virtual one that xvfb-run starts around this
// program): xdotool presses F6, Down and Return in the desktop window; the sensor menu opens,
// moves to the second row and runs the AC-channel dialog of channel 1.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/SettingsStore.h"
#include "shell/PagePump.h"
#include "shell/Screen.h"

namespace {

// A page that supplies only a title, menu buttons and a list header is shown in a live SDL window,
// and its keys come from a separate process. A callback in place of the AC-channel dialog records
// the channel it is given; that record both ends the wait and is what the test checks. Settings,
// thread display, main window and keys are global, so they are set before the page is created and
// put back afterwards.
class XvfbPage : public Screen {
 public:
  void Activate() override {}
  void Close(bool) override {}
  CString GetTitle() override { return L"Xvfb page"; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {
    if (GetMenuList() != nullptr) SetDefaultButtons();
  }
  void UpdateHeader() override { UpdateListHeader(); }
};

using pm::test::PumpPageUntil;

TEST(ScreenXvfb, SensorMenuByKeysOpensTheChannelDialog) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  pm::test::TempDir dir;
  GetSettingsStore().Init(CString(dir.WFile(L"KT9.cfg")), CString(dir.WFile(L"Profiles")));
  GetInstrument().InitCnt(2, 2);
  InstallBoardCountsReader();
  std::vector<int> channels;
  GetSettingsDialogs().acPoint = [&](AcPointEdit& edit) {
    channels.push_back(edit.channel);
    return false;
  };
  {
    pm::test::KeyStyleScope style{1, 1140, 800, pm::test::ProgramSkinFolder()};
    const MainLayout& layout = GetMainLayout();
    pm::test::SolidWnd main{RGB(30, 30, 30)};
    ASSERT_TRUE(main.MakeTop(CRect(0, 0, layout.width, layout.height)));
    pm::SdlDisplay display;
    ASSERT_TRUE(display.Open(main, L"Panel Mirror page test"));
    pm::Display* previous = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&main);
    pm::test::MakeKeys(1, main);
    XvfbPage page;
    ASSERT_TRUE(page.CreatePage(&main));
    // The condition is never true, so this pumps for the whole 500 limit before any key is sent.
    PumpPageUntil(display, [] { return false; }, 500);
    const std::uint64_t window = display.NativeWindowId();
    ASSERT_NE(window, 0u);
    // With --sync, xdotool returns only once the window has the focus.
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    pm::test::RunProgram({"xdotool", "key", "--window", std::to_string(window), "--delay", "150", "F6", "Down",
                          "Return"});
    EXPECT_TRUE(PumpPageUntil(display, [&] { return !channels.empty(); }, 10000));
    // Comparing the whole vector also catches repeats: a second call would give {1, 1} and fail.
    EXPECT_EQ(channels, std::vector<int>{1});
    EXPECT_EQ(page.GetMenuList(), nullptr);
    page.DestroyWindow();
    pm::test::UndoKeys();
    pm::SetMainWindow(nullptr);
    // The display is a local of this block, so the thread's pointer must leave it before the block
    // ends.
    pm::SetThreadDisplay(previous);
  }
  // The callback holds a reference to the local channels, so it is dropped before that vector
  // dies.
  GetSettingsDialogs() = SettingsDialogs();
  GetSettingsStore().Init(CString(), CString());
}

}  // namespace
