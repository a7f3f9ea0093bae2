// The tests page on the software board: the page list with and without the boards'
// diagnostic inputs, PREV and NEXT at the ends and while a test measures, the channel set
// given back at each page change and at the close, the measuring delay around a start, and
// the settings-menu queries.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "boards/BoardProcessValues.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "controls/keys/ButtonPanel.h"
#include "core/fs/AppPaths.h"
#include "core/io/Config.h"
#include "modules/servicetests/ScreenModulTests.h"
#include "modules/servicetests/TestScreen.h"
#include "platform/base/TextCodec.h"
#include "platform/usb/SoftwareBoard.h"
#include "shell/MainWindowScene.h"
#include "shell/ScreenScene.h"
#include "SoftwareBoardScene.h"

namespace {

namespace fs = std::filesystem;
using pm::SoftwareBoard;
using pm::test::Narrow;

class TestsPage : public pm::test::SoftwareBoardScene {
 protected:
  void SetUp() override {
    SoftwareBoardScene::SetUp();
    UseTheBoards();
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    SoftwareBoardScene::TearDown();
  }
  void Enter() {
    page_ = std::make_unique<ScreenModulTests>();
    ASSERT_TRUE(page_->CreatePage(&main));
    ui.RunUntilIdle();
  }
  ScreenModulTests& Page() { return *page_; }
  std::string Pane(int pane) { return Narrow(Page().StatusBar().GetPane(pane).mainText); }
  bool ButtonEnabled(int button) { return GetStandardPanel().GetEntry(button, 0).enabled != 0; }
  bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui.AdvanceClock(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "servicetests";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::unique_ptr<ScreenModulTests> page_;
};

TEST_F(TestsPage, ThePagesFollowTheDiagnosticInputsAndStopAtBothEnds) {
  struct Case {
    const wchar_t* diagnostics;
    int count;
  };
  for (const Case& c : {Case{L"", 3}, Case{L"on", 6}}) {
    IniWrite(L"INSTRUMENT", L"board diagnostics", c.diagnostics, Settings());
    Enter();
    ASSERT_EQ(Page().GetPageCount(), c.count);
    EXPECT_EQ(Pane(0), "Test 1 / " + std::to_string(c.count));
    EXPECT_EQ(Pane(1), Narrow(Page().GetCurrentPage()->GetTitle()));
    EXPECT_TRUE(Page().GetCurrentPage()->IsWindowVisible());
    EXPECT_FALSE(ButtonEnabled(5)) << "PREV on the first page";
    EXPECT_TRUE(ButtonEnabled(6));
    Page().OpenModuleMenu();
    EXPECT_EQ(Page().GetCurrentIndex(), 0);
    Shot("first-of-" + std::to_string(c.count));
    for (int step = 1; step < c.count; ++step) {
      TestScreen* before = Page().GetCurrentPage();
      Page().OpenSensorMenu();
      EXPECT_EQ(Page().GetCurrentIndex(), step);
      EXPECT_FALSE(before->IsWindowVisible());
      EXPECT_TRUE(Page().GetCurrentPage()->IsWindowVisible());
    }
    EXPECT_EQ(Pane(0), "Test " + std::to_string(c.count) + " / " + std::to_string(c.count));
    EXPECT_FALSE(ButtonEnabled(6)) << "NEXT on the last page";
    EXPECT_TRUE(ButtonEnabled(5));
    Page().OpenSensorMenu();
    EXPECT_EQ(Page().GetCurrentIndex(), c.count - 1);
    Page().ShowPage(-1);
    Page().ShowPage(c.count);
    EXPECT_EQ(Page().GetCurrentIndex(), c.count - 1);
    Shot("last-of-" + std::to_string(c.count));
    Page().Close(false);
    Page().DestroyWindow();
    page_.reset();
  }
}

TEST_F(TestsPage, ThePageOffersNoSettingsOfAMeasurement) {
  Enter();
  EXPECT_FALSE(Page().IsItem11Allowed());
  EXPECT_FALSE(Page().HasMeasSettings());
  EXPECT_FALSE(Page().HasSpecSettings());
  EXPECT_FALSE(Page().HasGraphSettings());
  EXPECT_EQ(Page().GetPreview(), nullptr);
  EXPECT_TRUE(Page().GetTitle().IsEmpty());
}

// A sensor a test page changed is the settings file's again on the next page and after the
// close.
TEST_F(TestsPage, ASensorChangedByATestPageDoesNotCarryOver) {
  LoadAcSensors(GetSettingsStore(), true);
  const float stored = GetInstrument().GetAcSensorConfig(0)->sensitivity;
  Enter();
  // The ICP test measures the inputs as voltages: its sensors are its own.
  EXPECT_NE(GetInstrument().GetAcSensorConfig(0)->sensitivity, stored);
  AcSensor changed = *GetInstrument().GetAcSensorConfig(0);
  changed.sensitivity = stored * 3.0f + 1.0f;
  GetInstrument().SetAcSensorConfig(0, &changed);
  Page().OpenSensorMenu();
  EXPECT_EQ(GetInstrument().GetAcSensorConfig(0)->sensitivity, stored);
  GetInstrument().SetAcSensorConfig(0, &changed);
  Page().Close(false);
  EXPECT_EQ(GetInstrument().GetAcSensorConfig(0)->sensitivity, stored);
}

// While a test measures, PREV and NEXT wait for its end: a page change would leave its engine
// and the board output running behind a hidden page. The measuring delay is cleared before
// the start and after the end.
TEST_F(TestsPage, NoPageChangeWhileATestMeasuresAndNoDelayLeftAround) {
  Enter();
  MeasuringDelay::Set(4.0);
  Page().OnStartKey();
  ASSERT_TRUE(Page().IsMeasuring());
  EXPECT_EQ(MeasuringDelay::Get(), 0.0);
  EXPECT_FALSE(ButtonEnabled(5));
  EXPECT_FALSE(ButtonEnabled(6));
  Shot("measuring");
  TestScreen* measuring = Page().GetCurrentPage();
  Page().OpenSensorMenu();
  EXPECT_EQ(Page().GetCurrentIndex(), 0);
  EXPECT_EQ(Page().GetCurrentPage(), measuring);
  Page().OnStartKey();  // stops
  MeasuringDelay::Set(4.0);
  ASSERT_TRUE(WaitFor([&] { return !Page().IsMeasuring(); }));
  ASSERT_TRUE(WaitFor([&] { return MeasuringDelay::Get() == 0.0; }));
  EXPECT_TRUE(ButtonEnabled(6));
  Page().OpenSensorMenu();
  EXPECT_EQ(Page().GetCurrentIndex(), 1);
}

}  // namespace

namespace {

// The tests page has no tile: the main window's module opener opens it, as a page's request
// to change modules does, and the keys go through the window as a user's would.
class TestsPageInTheMainWindow : public pm::test::MainWindowScene {
 protected:
  TestsPageInTheMainWindow() : MainWindowScene(1) {}
  void SetUp() override {
    MainWindowScene::SetUp();
    CKT9Dlg::RegisterModulePage(13, [](const CString&) -> std::unique_ptr<Screen> {
      return std::make_unique<ScreenModulTests>();
    });
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    MeasuringDelay::Set(0.0);
  }
  ScreenModulTests* Tests() { return dynamic_cast<ScreenModulTests*>(dlg->GetModulePage()); }
  std::string Header() { return Narrow(Tests()->StatusBar().GetPane(0).mainText); }
};

TEST_F(TestsPageInTheMainWindow, NextToTheLastPagePrevBackAndMainScreenLeaves) {
  Make();
  pm::test::MainLogCapture log;
  dlg->OpenModule(13, CString());
  ui.RunUntilIdle();
  EXPECT_TRUE(pm::test::HasLine(log.Lines(), "opening tests"));
  ASSERT_NE(Tests(), nullptr);
  EXPECT_EQ(dlg->GetLauncher(), nullptr);
  EXPECT_EQ(Header(), "Test 1 / 3");
  Shot("tests-first");
  for (int step = 0; step < 3; ++step) Key(VK_F6);
  EXPECT_EQ(Header(), "Test 3 / 3");
  Shot("tests-last");
  for (int step = 0; step < 3; ++step) Key(VK_F5);
  EXPECT_EQ(Header(), "Test 1 / 3");
  Key(VK_F9);
  EXPECT_EQ(dlg->GetModulePage(), nullptr);
  EXPECT_NE(dlg->GetLauncher(), nullptr);
  Shot("tests-left");
}

}  // namespace
