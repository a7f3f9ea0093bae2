// The greasing page on the demonstration board: the settings list on entry makes the window,
// Start measures the level and its spectrum, the same channel keeps window and values, a new
// channel builds new ones and is written on close, the arrows are passed on, and bad
// [GLISS] channels fall back.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "analysis/filters/FilterCoefs.h"
#include "controls/keys/UsbManager.h"
#include "buffers/DataBuffer.h"
#include "modules/gliss/GlissMeas.h"
#include "modules/gliss/GlissSettings.h"
#include "modules/gliss/ScreenModulGliss.h"
#include "modules/gliss/WndGliss.h"
#include "shell/EngineLock.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

class GlissPage : public pm::test::ScreenScene {
 protected:
  GlissPage() : ScreenScene(2, 1225, 864) {}
  void SetUp() override {
    ScreenScene::SetUp();
    const AppPaths& paths = AppPaths::Get();
    SetFilterCoefFolder((fs::path(PM_SOURCE_DIR) / "data" / "KT9coef").wstring());
    GetUsbManager() = UsbManager();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    GetInstrument().InitChannelsCnt(4, 4);
    GetGlissSettings() = GlissSettings();
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    ScreenScene::TearDown();
  }
  // Enters the page; the settings list opens at once and takes the keys given.
  void Enter(std::initializer_list<UINT> dialogKeys) {
    page_ = std::make_unique<ScreenModulGliss>();
    ASSERT_TRUE(page_->CreatePage(&main));
    for (UINT key : dialogKeys) ui.ScriptKey(key);
    page_->OnEnter();
    ui.RunUntilIdle();
  }
  void Settings(std::initializer_list<UINT> dialogKeys) {
    for (UINT key : dialogKeys) ui.ScriptKey(key);
    page_->OpenToolsMenu();
    ui.RunUntilIdle();
  }
  void MeasureFor(int polls) {
    for (int i = 0; i < polls; ++i) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void StopAndWait() {
    page_->OnStopKey();
    ASSERT_TRUE(PollUntil([this] { return !page_->IsMeasuring(); }, ScreenModul::kPollMs, 10));
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "gliss";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::unique_ptr<ScreenModulGliss> page_;
};

TEST_F(GlissPage, TheSameChannelKeepsWindowAndValuesANewOneRebuildsAndIsSavedOnClose) {
  Enter({VK_RETURN, VK_LEFT});
  ASSERT_NE(page_->GetWindow(), nullptr);
  EXPECT_EQ(page_->GetMeas()->GetChannel(), 0);
  ASSERT_TRUE(page_->OnStartKey());
  ASSERT_TRUE(page_->IsMeasuring());
  // The overall value takes 65 536 samples: wait (real time as a guard) for the first value
  // and spectrum.
  ASSERT_TRUE(PollUntil(
      [this] {
        return page_->GetMeas()->GetFirstValue() > 0.0 &&
               pm::test::HasDataLocked(*page_, *page_->GetMeas()->GetSpectrum().Get());
      },
      ScreenModul::kPollMs, 20));
  MeasureFor(8);
  Shot("page-measuring");
  StopAndWait();
  ASSERT_TRUE(page_->GetMeas()->HasValue());
  const double level = page_->GetMeas()->GetCurrentValue();
  EXPECT_GT(level, 0.0);
  EXPECT_TRUE(std::isfinite(level));
  EXPECT_TRUE(page_->GetMeas()->GetSpectrum()->HasData());
  Shot("page-stopped");

  WndGliss* window = page_->GetWindow();
  Settings({VK_RETURN, VK_LEFT});  // channel 1 again
  EXPECT_EQ(page_->GetWindow(), window);
  EXPECT_EQ(page_->GetMeas()->GetCurrentValue(), level);

  Settings({VK_DOWN, VK_RETURN, VK_LEFT});  // channel 2
  ASSERT_NE(page_->GetWindow(), nullptr);
  EXPECT_EQ(page_->GetMeas()->GetChannel(), 1);
  EXPECT_FALSE(page_->GetMeas()->HasValue());
  EXPECT_EQ(GetGlissSettings().channel, 1);
  page_->Close(false);
  page_->DestroyWindow();
  page_.reset();
  GetGlissSettings() = GlissSettings();
  LoadGliss(GetSettingsStore(), true);
  EXPECT_EQ(GetGlissSettings().channel, 1);
}

TEST_F(GlissPage, KeysWithoutWindowArrowsAndTheStopKeyWhileIdle) {
  Enter({VK_ESCAPE});
  // A cancelled list still makes the window for the stored channel.
  ASSERT_NE(page_->GetWindow(), nullptr);
  for (int vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) EXPECT_FALSE(page_->OnArrowKey(vk)) << vk;
  EXPECT_FALSE(page_->OnGraphKey1());
  EXPECT_FALSE(page_->OnGraphKey2());
  EXPECT_FALSE(page_->OnGraphKey4());
  EXPECT_TRUE(page_->OnGraphKey3());
  Shot("page-idle");
  ASSERT_TRUE(page_->OnStartKey());
  ASSERT_TRUE(page_->IsMeasuring());
  // Leaving while measuring ends the engine with the page.
  page_->Close(false);
  EXPECT_FALSE(page_->IsMeasuring());
  EXPECT_EQ(page_->GetWindow(), nullptr);
}

TEST_F(GlissPage, AStoredChannelBeyondTheInstrumentsFallsBackToTheFirst) {
  for (std::uint8_t channel : {std::uint8_t{8}, std::uint8_t{255}}) {
    SCOPED_TRACE(channel);
    GetGlissSettings().channel = channel;
    Enter({VK_ESCAPE});
    ASSERT_NE(page_->GetWindow(), nullptr);
    EXPECT_EQ(page_->GetMeas()->GetChannel(), 0);
    EXPECT_EQ(GetGlissSettings().channel, 0);
    page_->Close(false);
    page_->DestroyWindow();
    page_.reset();
  }
}

}  // namespace
