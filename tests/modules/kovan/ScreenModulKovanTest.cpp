// The KOVAN page: the settings record made a measurement block (defaults for a damaged
// [KOVAN]), the settings dialog's outcomes (unchanged, changed, cancelled), a measurement of
// the demonstration source shown in the result window, and the keys in each state.

#include "modules/kovan/ScreenModulKovan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "buffers/values/DataBufferKovan.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "core/MainLogCapture.h"
#include "engine/MeasEngine.h"
#include "files/MeasurementSetup.h"
#include "modules/kovan/KovanSettings.h"
#include "modules/kovan/WndKovan.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMeasurement.h"
#include "shell/CKT9Dlg.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

// The page with its settings dialog scripted: the script edits the setup and answers OK (true).
class ScriptedKovanPage : public ScreenModulKovan {
 public:
  // Stays in force until the next Settings call replaces it; left empty, the dialog counts as
  // cancelled.
  std::function<bool(MeasurementSetup&)> dialog;
  int dialogs = 0;

 protected:
  // Takes the place of the modal dialog, so that OnEnter returns without a user. The call is
  // counted before the script runs, and the setup handed in has to be a KOVAN one already.
  bool RunSettingsDialog(MeasurementSetup& setup) override {
    ++dialogs;
    EXPECT_EQ(setup.definition.type, static_cast<MeasType>(kMeasKovan));
    return dialog ? dialog(setup) : false;
  }
};

// A test calls Enter to make the page, then Settings, which goes through OnEnter to the scripted
// dialog and leaves a result window, and then uses the keys. The settings record and the USB
// manager are shared objects, so SetUp assigns fresh ones before any page exists.
class KovanPage : public pm::test::ScreenScene {
 protected:
  KovanPage() : ScreenScene(2, 1225, 864) {}
  void SetUp() override {
    ScreenScene::SetUp();
    GetUsbManager() = UsbManager();
    GetKovanSettings() = kovan::KovanSettings();
    RegisterKovanSettings(GetSettingsStore());
    ASSERT_TRUE(GetSettingsStore().Open(CString(settingsFile_.wstring().c_str())));
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    // Without overwrite_existing the copy would fail on a file left there by an earlier test.
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
  }
  void TearDown() override {
    // There may be no page here: the first test never calls Enter, and the tests that loop over
    // cases drop theirs at the end of each round.
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    // The store outlives the test, and the next SetUp registers the section again.
    GetSettingsStore().UnregisterSection(CString(L"KOVAN"));
    GetKovanSettings() = kovan::KovanSettings();
    ScreenScene::TearDown();
  }
  void Enter() {
    page_ = std::make_unique<ScriptedKovanPage>();
    ASSERT_TRUE(page_->CreatePage(&main));
    // Asked for directly, so that the key states read next belong to this page.
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScriptedKovanPage& Page() { return *page_; }
  void Settings(std::function<bool(MeasurementSetup&)> script) {
    Page().dialog = std::move(script);
    Page().OnEnter();
    ui.RunUntilIdle();
  }
  std::string Pane(int pane) { return Utf8(Page().StatusBar().GetPane(pane).mainText); }
  bool KeyEnabled(int key) { return GetSoftKeyBar().IsKeyIndexEnabled(key); }
  // Two clocks have to move: the scene's clock drives the page's polls, while the engine works in
  // a thread of its own and needs real time. 2000 rounds of 5 ms give it at least 10 seconds
  // before the test fails.
  void RunToEnd() {
    for (int round = 0; round < 2000 && Page().IsMeasuring(); ++round) {
      ui.AdvanceClock(25);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(Page().IsMeasuring());
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "kovan";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::unique_ptr<ScriptedKovanPage> page_;
};

TEST_F(KovanPage, NoSettingsFileGivesTheDefaultsAndADamagedRecordMeasuresWithThem) {
  LoadKovan(GetSettingsStore(), true);
  ::KovanSettings block = ScreenModulKovan::MakeBlock(GetKovanSettings());
  EXPECT_EQ(block.channel, 0);
  EXPECT_EQ(block.velocityLowFrequency, 10.0f);
  EXPECT_EQ(block.velocityMultiplier, 1.0f);
  EXPECT_EQ(block.accelerationLowFrequency, 500.0f);
  EXPECT_EQ(block.accelerationMultiplier, 1.0f);
  EXPECT_EQ(block.reservedCode, 5u);

  const ::KovanSettings defaults;
  const struct {
    const char* what;
    kovan::KovanSettings record;
  } cases[] = {
      {"fmin no number", {0, kNaN, 1.0f, 500.0f, 1.0f}},
      {"fmin negative", {0, -10.0f, 1.0f, 500.0f, 1.0f}},
      {"fmin above the velocity band's 10 Hz", {0, 20.0f, 1.0f, 500.0f, 1.0f}},
      {"acc fmin huge", {0, 10.0f, 1.0f, 1e30f, 1.0f}},
      {"coefficients no number", {0, 10.0f, kNaN, 500.0f, std::numeric_limits<float>::infinity()}},
      {"channel beyond the instrument's", {200, 10.0f, 1.0f, 500.0f, 1.0f}},
  };
  // Each record differs from the defaults in its bad fields alone, so a block equal to the
  // defaults means that no bad value got through.
  for (const auto& c : cases) {
    block = ScreenModulKovan::MakeBlock(c.record);
    // The channel is a byte and is printed as int, since a stream would show it as a character.
    EXPECT_TRUE(MeasSettingsEqual(block, defaults))
        << c.what << ": " << int(block.channel) << " " << block.velocityLowFrequency << " " << block.velocityMultiplier
        << " " << block.accelerationLowFrequency << " " << block.accelerationMultiplier;
  }
  // Good values are taken as they are.
  block = ScreenModulKovan::MakeBlock({1, 2.0f, 1.5f, 1000.0f, 2.0f});
  EXPECT_EQ(block.channel, 1);
  // 2 Hz lies below the 10 Hz which the refused 20 Hz exceeds, so it is taken unchanged.
  EXPECT_EQ(block.velocityLowFrequency, 2.0f);
  EXPECT_EQ(block.accelerationLowFrequency, 1000.0f);
}

TEST_F(KovanPage, OkWithoutAChangeKeepsTheWindowAndTheFileAndADamagedSectionIsLeftAsItIs) {
  // The damage is in the record in memory, not in the file, so a save of any kind would show in
  // the bytes compared below.
  GetKovanSettings().fmin = kNaN;
  Enter();
  // Creating the page makes no result window yet; the first pass through the settings dialog does.
  EXPECT_EQ(Page().GetWindow(), nullptr);
  EXPECT_FALSE(Page().OnStartKey()) << "no window: the shell has the start key";
  for (int key = 0; key < 10; ++key) EXPECT_FALSE(KeyEnabled(key)) << key;
  const std::string before = SettingsBytes();
  Settings([](MeasurementSetup&) { return true; });
  WndKovan* window = Page().GetWindow();
  ASSERT_NE(window, nullptr);
  Settings([](MeasurementSetup&) { return true; });
  // The same pointer after the second OK: an unchanged setup does not rebuild the window.
  EXPECT_EQ(Page().GetWindow(), window);
  EXPECT_EQ(SettingsBytes(), before);
  // The record keeps its NaN while the buffer measures with 10 Hz: the default is put in on the
  // way to the block and is not written back. isnan is needed, as NaN is not equal even to itself.
  EXPECT_TRUE(std::isnan(GetKovanSettings().fmin));
  EXPECT_EQ(Page().GetMeasurement().GetBuffer()->GetMeasDef().settings.kovan.velocityLowFrequency, 10.0f);
  EXPECT_EQ(Page().dialogs, 2);
}

TEST_F(KovanPage, AChangedSettingIsSavedAtOnceAndMeasuredByANewBuffer) {
  Enter();
  Settings([](MeasurementSetup&) { return false; });
  EXPECT_EQ(Pane(0), "KOVAN");
  // The record counts channels from 0 and the status line from 1: channel 0 reads AC 1, and
  // channel 2 further down reads AC 3.
  EXPECT_EQ(Pane(1), "AC 1");
  Settings([](MeasurementSetup& setup) {
    setup.definition.settings.kovan.velocityLowFrequency = 2.0f;
    setup.definition.settings.kovan.channel = 2;
    return true;
  });
  ASSERT_NE(Page().GetWindow(), nullptr);
  EXPECT_EQ(GetKovanSettings().fmin, 2.0f);
  EXPECT_EQ(GetKovanSettings().channel, 2);
  // The settings file is UTF-16 text of ASCII here.
  std::string file;
  // In UTF-16 an ASCII character carries one zero byte; with those dropped, an ordinary string
  // search works.
  for (char ch : SettingsBytes()) {
    if (ch != '\0') file.push_back(ch);
  }
  EXPECT_NE(file.find("[KOVAN]"), std::string::npos) << file;
  // The line end belongs to the search text, so that the whole value has to match and not just its
  // beginning.
  EXPECT_NE(file.find("fmin=2.000000\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("channel=2\r\n"), std::string::npos) << file;
  // Fetched only now, because the changed setting is measured by a new buffer and a reference
  // taken earlier would belong to the old one.
  const ::KovanSettings& block = Page().GetMeasurement().GetBuffer()->GetMeasDef().settings.kovan;
  EXPECT_EQ(block.velocityLowFrequency, 2.0f);
  EXPECT_EQ(block.channel, 2);
  EXPECT_EQ(Pane(1), "AC 3");
}

TEST_F(KovanPage, ACancelledFirstDialogStillMakesTheWindowAndStartMeasures) {
  Enter();
  Settings([](MeasurementSetup&) { return false; });
  ASSERT_NE(Page().GetWindow(), nullptr);
  Shot("page-idle");
  EXPECT_TRUE(KeyEnabled(8));
  EXPECT_TRUE(KeyEnabled(9));
  EXPECT_TRUE(KeyEnabled(15));
  EXPECT_TRUE(Page().OnArrowKey(VK_LEFT)) << "the arrows are the page's";

  ASSERT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  // The same three keys are read in both states: 8, 9 and 15 are enabled while idle and disabled
  // while measuring.
  Page().UpdateSoftKeys();
  EXPECT_FALSE(KeyEnabled(8));
  EXPECT_FALSE(KeyEnabled(9));
  EXPECT_FALSE(KeyEnabled(15));
  // No poll before the stop: a poll may find the short measurement already ended.
  Shot("page-measuring");

  EXPECT_TRUE(Page().OnStopKey());
  // The stop key only asks for the end. The page takes it in a later poll, after which the engine
  // is gone and key 15 can be used again.
  RunToEnd();
  EXPECT_EQ(Page().GetEngine(), nullptr);
  Page().UpdateSoftKeys();
  EXPECT_TRUE(KeyEnabled(15));
  Shot("page-stopped");
}

TEST_F(KovanPage, ThePageClosedWhileItMeasuresEndsTheEngine) {
  Enter();
  Settings([](MeasurementSetup&) { return false; });
  ASSERT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  // One poll passes first, so the page is closed in the middle of its polling and not straight
  // after the start.
  ui.AdvanceClock(ScreenModul::kPollMs);
  Page().Close(false);
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Page().GetWindow(), nullptr);
  // A poll still on its way finds nothing to do.
  Page().OnMeasStopped();
  ui.AdvanceClock(ScreenModul::kPollMs);
  ui.RunUntilIdle();
}

// AC 2 has no signal in the demonstration source: the speed detection ends without a record.
// The user is told and asked for the speed; cancelled, the page is idle again; typed, the
// measurement runs with the typed speed.
TEST_F(KovanPage, ASpeedDetectionWithoutARecordSaysSoAndAsksForTheSpeed) {
  g_TextsSpeedDetection.BindTexts();
  struct Case {
    const char* name;
    std::vector<UINT> entryKeys;
    double speed;
  };
  // The keys answer the speed entry: Escape leaves the speed at 0, while 2, 5 and Return give 25.
  const Case cases[] = {{"cancelled", {VK_ESCAPE}, 0.0}, {"typed", {'2', '5', VK_RETURN}, 25.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetKovanSettings() = kovan::KovanSettings();
    GetKovanSettings().channel = 1;
    Enter();
    Settings([](MeasurementSetup&) { return false; });
    std::string caption;
    bool entry = false;
    // The answers are queued before the start, because the box and the entry wait inside RunToEnd.
    // They are used in this order: read the caption of the box, close it with Return, look for the
    // entry, then type into it.
    ui.ScriptCall([this, &caption] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) caption = Utf8(box->CaptionLabel().GetStoredText());
      }
      Shot("no-speed-box");
    });
    ui.ScriptKey(VK_RETURN);
    ui.ScriptCall([this, &entry] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) entry |= dynamic_cast<CTextEditDlg*>(w) != nullptr;
    });
    for (UINT key : c.entryKeys) {
      // Digits go in as characters, Escape and Return as key presses.
      if (key >= '0' && key <= '9') {
        ui.ScriptChar(static_cast<wchar_t>(key));
      } else {
        ui.ScriptKey(key);
      }
    }
    ASSERT_TRUE(Page().OnStartKey());
    RunToEnd();
    EXPECT_EQ(caption, Utf8(g_TextsSpeedDetection.SpeedCouldNotBeDetected));
    EXPECT_TRUE(entry);
    // Nothing may be left over: a remaining step would mean that the box or the entry never came.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_NEAR(Page().GetDetectedSpeed().value, c.speed, 1e-6);
    Page().UpdateSoftKeys();
    EXPECT_TRUE(KeyEnabled(15));
    Page().Close(true);
    Page().DestroyWindow();
    // Each case starts with a page of its own, and TearDown finds none left to close.
    page_.reset();
  }
}

// The program's end stops a page during its speed detection (a termination request): what the
// detection found or missed starts no measurement, and no box or entry asks for its speed after
// the request. AC 1 has a signal (the speed is detected), AC 2 none (its end would ask); the
// stop comes while the detection runs, or once it has ended by itself and the page has not
// yet taken its end.
TEST_F(KovanPage, AStopForTheProgramsEndDuringTheSpeedDetectionStartsNothingAndAsksNothing) {
  const struct {
    int channel;
    bool detectionEnded;
  } cases[] = {{0, false}, {1, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << (c.detectionEnded ? ", detection ended" : ""));
    GetKovanSettings() = kovan::KovanSettings();
    GetKovanSettings().channel = c.channel;
    Enter();
    Settings([](MeasurementSetup&) { return false; });
    ASSERT_TRUE(Page().OnStartKey());
    // The start key begins with the speed detection, and IsMeasRunning already counts it as
    // running.
    ASSERT_TRUE(Page().IsMeasRunning()) << "the detection runs";
    if (c.detectionEnded) {
      const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Only real time passes here. The scene's clock stands still, so the engine's thread can end
      // without a poll telling the page. The 20 seconds keep a hanging thread from blocking the
      // test.
      while (Page().GetEngine()->IsThreadAlive() && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_FALSE(Page().GetEngine()->IsThreadAlive());
    }
    pm::test::MainLogCapture log;
    // Compared as a difference, since the counter belongs to the scene and goes on over all the
    // cases. No answers are scripted in this test, so a box that asks would raise it.
    const int exhausted = ui.ScriptExhaustedCount();
    Page().StopToEnd();
    RunToEnd();
    const std::vector<std::string> lines = log.Lines();
    // The capture was opened after the start key, so a line found here was logged around the stop
    // or later.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Starting meas"), 0);
    EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box or an entry waited for an answer";
    EXPECT_FALSE(Page().IsMeasRunning());
    EXPECT_EQ(Page().GetEngine(), nullptr);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
}

}  // namespace
