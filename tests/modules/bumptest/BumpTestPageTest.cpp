// The bump test page on the demonstration source (AC 1 carries a sine ramping between 25 and
// 50 Hz, the other inputs zero): the measurement item, the board words of the spectrum pass,
// the two passes with their hint texts, the keys of each phase, a new test, a layout change
// while measuring and the end message of an engine already gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "core/MainLogCapture.h"
#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/ModalGuards.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/UsbManager.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/InfoWnd.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/MeasEngine.h"
#include "engine/single/MeasEngineValue.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/meters/CGraphValues.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "modules/bumptest/BumpTestSettings.h"
#include "modules/bumptest/ScreenModulBumpTest.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsModules.h"
#include "shell/CKT9Dlg.h"
#include "shell/MainWindowScene.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

// Every board of the instrument replays the demonstration file, with no real-time pacing: its
// pacer sleeps on the test's clock, and a sleep there moves that clock, so an engine running
// flat out (a slow sanitizer build) would keep the page's poll timer due and the test's thread
// never idle enough to press Stop.
void ReplayDemoSourceFlatOut() {
  GetInstrumentGlobals().recPlaySpeed = 0;
  const AppPaths& paths = AppPaths::Get();
  fs::create_directories(paths.GetDemoPath());
  fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
  for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
}

class BumpTestPage : public pm::test::ScreenScene {
 protected:
  explicit BumpTestPage(int style = 2, int width = 1225, int height = 864) : ScreenScene(style, width, height) {}
  void SetUp() override {
    ScreenScene::SetUp();
    GetUsbManager() = UsbManager();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetBumpTestSettings() = BumpTestSettings();
    ReplayDemoSourceFlatOut();
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    GetBumpTestSettings() = BumpTestSettings();
    GetInstrumentGlobals().recPlaySpeed = 1;
    ScreenScene::TearDown();
  }
  // Opens the page as the main window does; the settings dialog is left with the key (Left
  // is OK, Escape cancels).
  void Enter(UINT dialogKey = VK_LEFT) {
    page_ = std::make_unique<ScreenModulBumpTest>();
    ASSERT_TRUE(page_->CreatePage(&main));
    ui.ScriptKey(dialogKey);
    page_->OnEnter();
    ui.RunUntilIdle();
    page_->UpdateSoftKeys();
  }
  ScreenModulBumpTest& Page() { return *page_; }
  std::string Hint() { return Page().GetHintTile() != nullptr ? Narrow(Page().GetHintTile()->GetText()) : "<none>"; }
  bool KeyEnabled(int key) { return GetSoftKeyBar().IsKeyIndexEnabled(key); }
  std::string KeyText(int key) { return Narrow(GetSoftKeyBar().GetKeyText(key)); }
  // Runs the clock (and real time for the engines' threads) until the condition holds.
  template <typename Done>
  bool RunUntil(Done done, int rounds = 3000) {
    for (int round = 0; round < rounds; ++round) {
      if (done()) return true;
      ui.AdvanceClock(25);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // A trigger pass ended with Stop once it shows a value, or after a second of the clock on a
  // silent input (every round repaints the page, which a sanitizer build makes slow); true when
  // the value engine has ended.
  bool RunTriggerPass() {
    Page().OnStartKey();
    if (Page().GetValueEngine() == nullptr) return false;
    RunUntil([&] { return Page().GetValuesView()->GetBar(0).GetValue().value > 0.0; }, 40);
    Page().OnStopKey();
    return RunUntil([&] { return Page().GetValueEngine() == nullptr; });
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "bumptest";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::wstring SettingsText() {
    const std::string bytes = SettingsBytes();
    return bytes.size() > 2 ? pm::Utf16LEBytesToWide(bytes.substr(2)) : std::wstring();
  }
  std::unique_ptr<ScreenModulBumpTest> page_;
};

class BumpTestButtons : public BumpTestPage {
 protected:
  BumpTestButtons() : BumpTestPage(1, 1140, 800) {}
};

TEST_F(BumpTestPage, TheItemIsAnExponentiallyWindowedSpectrumOfTheSettings) {
  struct Case {
    float range;
    int hits;
    int channel;
    m7100::Unit unit;
    int unitsType;
    int lines;
    m7100::Unit expectedUnit;
  };
  const Case cases[] = {
      {400.0f, 4, 0, m7100::Unit{m7100::kUnitNone, m7100::kNoPrefix}, 0, 800, m7100::kUnitMmPerS},
      {100.9f, 7, 2, m7100::Unit{m7100::kUnitNone, m7100::kNoPrefix}, 1, 200, m7100::kUnitInPerS},
      {3200.0f, 1, 5, m7100::kUnitGAcc, 1, 6400, m7100::kUnitGAcc},
      {200.0f, 255, 7, m7100::kUnitMPerS2, 0, 400, m7100::kUnitMPerS2},
  };
  const int system = GetInstrumentGlobals().unitsType;
  ScreenModulBumpTest page;
  for (const Case& c : cases) {
    BumpTestSettings& settings = GetBumpTestSettings();
    settings.range = c.range;
    settings.hits = static_cast<std::uint8_t>(c.hits);
    settings.channel = static_cast<std::uint8_t>(c.channel);
    settings.unit = c.unit;
    GetInstrumentGlobals().unitsType = c.unitsType;
    page.BuildMeasurement();
    const MeasDef* def = page.GetMeasDef();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, kMeasSpectrum);
    const SpectrumSettings& s = def->settings.spectrum;
    EXPECT_EQ(s.lines, c.lines) << c.range;
    EXPECT_EQ(s.highFrequency, c.range);
    EXPECT_EQ(s.lowFrequency, 10.0f);
    EXPECT_EQ(s.channel, c.channel);
    EXPECT_EQ(s.overlap, 0);
    EXPECT_EQ(s.window.kind, m7100::WindowSetting::kExponential);
    EXPECT_EQ(s.window.shift, -20.0f);
    EXPECT_EQ(s.window.length, 1000.0f);
    EXPECT_EQ(s.averages, static_cast<std::uint32_t>(c.hits));
    EXPECT_EQ(s.unit, c.expectedUnit) << c.range;
    ASSERT_NE(page.GetBuffer(), nullptr);
  }
  GetInstrumentGlobals().unitsType = system;
}

TEST_F(BumpTestPage, TheSpectrumPassArmsTheChannelsBoardAtAShareOfThePeak) {
  Enter();
  struct Case {
    int channel;
    int level;
    double peak;
    int board;
    int local;
  };
  const Case cases[] = {{0, 25, 2.0, 0, 0}, {5, 50, 0.8, 1, 1}, {3, 90, 10.0, 0, 3}};
  for (const Case& c : cases) {
    BumpTestSettings& settings = GetBumpTestSettings();
    settings.channel = static_cast<std::uint8_t>(c.channel);
    settings.triggerLevel = c.level;
    settings.pretrigger = 30;
    settings.negativeAveraging = true;
    ValueWithText peak;
    peak.value = c.peak;
    Page().SetPeak(peak);
    Page().ShowValuesView();
    Page().PrepareInstrument();
    for (const BoardConfig& board : GetInstrument().boards) EXPECT_NE(board.run.trigger, MeasPlaceOptions::kAmplitude) << "values phase";
    Page().ShowSpectrumView();
    Page().PrepareInstrument();
    const BoardConfig& armed = GetInstrument().boards[static_cast<std::size_t>(c.board)];
    EXPECT_EQ(armed.run.trigger, MeasPlaceOptions::kAmplitude) << c.channel;
    EXPECT_FLOAT_EQ(armed.run.thresholdLevel, static_cast<float>(c.level * c.peak / 100.0)) << c.channel;
    EXPECT_EQ(armed.run.thresholdChannel, c.local);
    const BoardConfig& other = GetInstrument().boards[static_cast<std::size_t>(1 - c.board)];
    EXPECT_NE(other.run.trigger, MeasPlaceOptions::kAmplitude);
    for (const BoardConfig& board : GetInstrument().boards) {
      EXPECT_EQ(board.run.preTrigger, 30);
      EXPECT_EQ(board.run.negativeAveraging, 1);
      EXPECT_EQ(board.trigMode, 0);
    }
  }
}

TEST_F(BumpTestPage, PeaksThatWouldTriggerOnNoiseAreRefused) {
  struct Case {
    double value;
    bool overload;
    bool usable;
  };
  const Case cases[] = {{0.5, false, true},
                        {1e-6, false, true},
                        {0.0, false, false},
                        {-1.0, false, false},
                        {std::numeric_limits<double>::quiet_NaN(), false, false},
                        {std::numeric_limits<double>::infinity(), false, false},
                        {0.5, true, false}};
  for (const Case& c : cases) {
    ValueWithText peak;
    peak.value = c.value;
    peak.overload = c.overload;
    EXPECT_EQ(ScreenModulBumpTest::IsUsablePeak(peak), c.usable) << c.value << " " << c.overload;
  }
}

// The whole test on the demonstration source: the hint tile leads the user through both
// passes; the spectrum shows the 25 to 50 Hz sine and is kept for a repetition.
// The meter names the channel the header names, for each channel a user can choose.
TEST_F(BumpTestPage, TheMeterNamesTheChannelOfTheHeader) {
  for (int channel : {0, 1, 3}) {
    SCOPED_TRACE(channel);
    // Stored, as the page reads its settings when it opens.
    GetBumpTestSettings().channel = static_cast<std::uint8_t>(channel);
    SaveBumpTest(GetSettingsStore());
    Enter();
    ASSERT_NE(Page().GetValuesView(), nullptr);
    const std::string expected = "AC " + std::to_string(channel + 1);
    EXPECT_EQ(Narrow(Page().StatusBar().GetPane(1).mainText), expected);
    EXPECT_EQ(Narrow(Page().GetValuesView()->GetBar(0).GetCaption()), expected);
    if (channel == 1) Shot("meter-of-channel-2");
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
}

TEST_F(BumpTestPage, ATestRunsBothPassesAndTheTileSaysWhatToDo) {
  Enter();
  ASSERT_NE(Page().GetValuesView(), nullptr);
  EXPECT_EQ(Page().GetSpectrumGraph(), nullptr);
  EXPECT_EQ(Hint(), "Press Start for measuring");
  EXPECT_EQ(Narrow(Page().StatusBar().GetPane(0).mainText), "Bump Test");
  EXPECT_EQ(Narrow(Page().StatusBar().GetPane(1).mainText), "AC 1");
  Shot("trigger-idle");

  Page().OnStartKey();
  ASSERT_NE(Page().GetValueEngine(), nullptr);
  EXPECT_TRUE(Page().IsMeasuring());
  EXPECT_EQ(Hint(), "Make several hits for trigger setting, then press Stop");
  ASSERT_TRUE(RunUntil([&] { return Page().GetValuesView()->GetBar(0).GetValue().value > 0.0; }, 400));
  Shot("trigger-running");

  Page().OnStopKey();
  ASSERT_TRUE(RunUntil([&] { return Page().GetValueEngine() == nullptr; }));
  EXPECT_GT(Page().GetPeak().value, 0.0);
  ASSERT_NE(Page().GetSpectrumGraph(), nullptr) << "a usable peak moves on to the spectrum";
  EXPECT_EQ(Page().GetValuesView(), nullptr);
  ASSERT_NE(Page().GetEngine(), nullptr);
  EXPECT_TRUE(CGraphOctave::IsMeasurementRunning());
  EXPECT_EQ(Hint(), "Make 4 hits");
  Shot("spectrum-running");

  // The count goes down with the averages; each hint seen is one of the four.
  std::vector<std::string> hints{Hint()};
  ASSERT_TRUE(RunUntil([&] {
    if (hints.back() != Hint()) hints.push_back(Hint());
    return Page().GetEngine() == nullptr;
  }, 20000));
  for (const std::string& hint : hints) {
    EXPECT_TRUE(hint == "Make 4 hits" || hint == "Make 3 hits" || hint == "Make 2 hits" || hint == "Make 1 hit" ||
                hint == "Press Start for measurement repeating")
        << hint;
  }
  EXPECT_EQ(Hint(), "Press Start for measurement repeating");
  EXPECT_FALSE(CGraphOctave::IsMeasurementRunning());
  m7100::DataBuffer* buffer = Page().GetBuffer();
  ASSERT_TRUE(buffer->HasData());
  EXPECT_EQ(buffer->GetLiveHeader().averages, 4u);
  // The largest line lies in the band the sine sweeps.
  const double* values = buffer->GetArrayPointer(0);
  const int lines = Page().GetMeasDef()->settings.spectrum.lines;
  int best = 0;
  for (int k = 1; k < lines; ++k) {
    if (values[k] > values[best]) best = k;
  }
  const double spacing = 400.0 / lines;
  EXPECT_GE(best * spacing, 20.0);
  EXPECT_LE(best * spacing, 55.0);
  EXPECT_TRUE(KeyEnabled(6)) << "Export with data";
  Shot("spectrum-idle");

  // Start repeats the spectrum pass with the same peak.
  const double peak = Page().GetPeak().value;
  Page().OnStartKey();
  EXPECT_NE(Page().GetEngine(), nullptr);
  EXPECT_NE(Page().GetSpectrumGraph(), nullptr);
  Page().OnStopKey();
  ASSERT_TRUE(RunUntil([&] { return Page().GetEngine() == nullptr; }));
  EXPECT_EQ(Page().GetPeak().value, peak);
}

// While a pass runs, the progress tiles ("Stopping" when it ends) stand at the page's bottom
// right, over the end of the hint's line: the hint's text ends left of them.
TEST_F(BumpTestPage, TheHintEndsLeftOfTheProgressTiles) {
  Enter();
  CGraphDisplay* hint = Page().GetHintTile();
  ASSERT_NE(hint, nullptr);
  // The rightmost column of the hint's text, in screen pixels.
  const auto inkRight = [&] {
    const pm::Surface picture = ui.Capture(*hint);
    int right = -1;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const COLORREF p = picture.ColorAt(x, y);
        const COLORREF ink = hint->textColour;
        if (std::abs(GetRValue(p) - GetRValue(ink)) + std::abs(GetGValue(p) - GetGValue(ink)) +
                std::abs(GetBValue(p) - GetBValue(ink)) <
            40)
          right = std::max(right, x);
      }
    CRect place;
    hint->GetWindowRect(&place);
    return right < 0 ? -1 : static_cast<int>(place.left) + right;
  };
  Page().OnStartKey();
  ASSERT_NE(Page().GetValueEngine(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Page().GetValuesView()->GetBar(0).GetValue().value > 0.0; }, 400));
  MeasProgressUi* progress = MeasProgressUi::Get();
  ASSERT_NE(progress, nullptr);
  ASSERT_GT(progress->GetTileWidth(), 0);
  // The tiles' left edge, as they are placed against the page area's right edge.
  POINT tilesLeft{PageArea.right - progress->GetTileWidth(), PageArea.bottom - 1};
  main.ClientToScreen(&tilesLeft);
  ui.RunUntilIdle();
  const int running = inkRight();
  ASSERT_GE(running, 0) << "the hint is written";
  EXPECT_LT(running, tilesLeft.x);
  Page().OnStopKey();
  ASSERT_TRUE(RunUntil([&] {
    InfoWnd* tile = MeasProgressUi::Get() != nullptr ? MeasProgressUi::Get()->GetTile(0) : nullptr;
    return Page().GetValueEngine() == nullptr || (tile != nullptr && tile->IsWindowVisible());
  }));
  Shot("trigger-stopping");
  EXPECT_LT(inkRight(), tilesLeft.x);
  ASSERT_TRUE(RunUntil([&] { return Page().GetValueEngine() == nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return Page().GetEngine() == nullptr; }, 20000));
}

// The state table's rows that do not need a whole test: a new test from each idle state, a
// cancelled dialog, a trigger pass without a usable peak.
TEST_F(BumpTestPage, NewTestCancelAndAPassWithoutAPeak) {
  Enter(VK_ESCAPE);
  ASSERT_NE(Page().GetValuesView(), nullptr) << "a cancelled first dialog still shows the values view";
  EXPECT_EQ(Hint(), "Press Start for measuring");

  // The second input carries no signal: its pass ends with a peak of 0, a box says that no
  // hit was found (Enter closes it) and the page stays in the trigger phase.
  pm::test::MainLogCapture log;
  GetBumpTestSettings().channel = 1;
  Page().BuildMeasurement();
  ui.ScriptCall([&] { Shot("trigger-no-hit-box"); });
  ui.ScriptKey(VK_RETURN);
  ASSERT_TRUE(RunTriggerPass());
  EXPECT_EQ(ui.ScriptLeft(), 0u) << "no box";
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("Box \"No hit was found", 0) == 0; }),
            2)
      << "the box opened and closed once";
  EXPECT_EQ(Page().GetPeak().value, 0.0);
  EXPECT_NE(Page().GetValuesView(), nullptr);
  EXPECT_EQ(Page().GetSpectrumGraph(), nullptr);
  EXPECT_EQ(Page().GetEngine(), nullptr);
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Hint(), "Press Start for measuring");
  Shot("trigger-no-peak");

  // From spectrum idle: a cancelled New Test keeps the view; OK starts a new test.
  Page().ShowSpectrumView();
  ui.ScriptKey(VK_ESCAPE);
  Page().OnStopKey();
  EXPECT_NE(Page().GetSpectrumGraph(), nullptr);
  ui.ScriptKey(VK_LEFT);
  Page().OnStopKey();
  EXPECT_EQ(Page().GetSpectrumGraph(), nullptr);
  EXPECT_NE(Page().GetValuesView(), nullptr);
  EXPECT_FALSE(Page().IsMeasuring());
}

TEST_F(BumpTestPage, TheHitsLeftAreToldInTheSingularAndPlural) {
  EXPECT_EQ(Narrow(ScreenModulBumpTest::HitsLeftText(4)), "Make 4 hits");
  EXPECT_EQ(Narrow(ScreenModulBumpTest::HitsLeftText(2)), "Make 2 hits");
  EXPECT_EQ(Narrow(ScreenModulBumpTest::HitsLeftText(1)), "Make 1 hit");
}

TEST_F(BumpTestPage, TheTriggerLevelIsHeldBetweenTenAndNinetyAndSavedOnClose) {
  struct Case {
    int given;
    int used;
  };
  for (const Case& c : {Case{5, 10}, Case{95, 90}, Case{40, 40}}) {
    Enter();
    GetBumpTestSettings().triggerLevel = c.given;
    ValueWithText peak;
    peak.value = 1.0;
    Page().SetPeak(peak);
    Page().ShowSpectrumView();
    Page().OnStartKey();
    EXPECT_EQ(GetBumpTestSettings().triggerLevel, c.used);
    EXPECT_FLOAT_EQ(GetInstrument().boards[0].run.thresholdLevel, static_cast<float>(c.used / 100.0));
    Page().OnStopKey();
    RunUntil([&] { return Page().GetEngine() == nullptr; });
    Page().Close(false);
    Page().DestroyWindow();
    page_.reset();
    EXPECT_NE(SettingsText().find(L"trig level[%]=" + std::to_wstring(c.used) + L"\r\n"), std::wstring::npos)
        << c.given;
  }
}

// Soft keys by phase and measuring flag.
TEST_F(BumpTestPage, SoftKeysFollowThePhaseAndTheMeasurement) {
  Enter();
  struct Row {
    const char* state;
    bool enter, export6, newTest8, menu9;
  };
  auto check = [&](const Row& row) {
    Page().UpdateSoftKeys();
    EXPECT_EQ(KeyEnabled(15), row.enter) << row.state;
    EXPECT_EQ(KeyEnabled(6), row.export6) << row.state;
    EXPECT_EQ(KeyEnabled(8), row.newTest8) << row.state;
    EXPECT_EQ(KeyEnabled(9), row.menu9) << row.state;
    EXPECT_TRUE(KeyEnabled(10)) << row.state << ": Esc always works";
    EXPECT_EQ(KeyText(8), "New\nTest") << row.state;
    EXPECT_EQ(KeyText(9), "MENU") << row.state;
  };
  check({"trigger idle", true, false, true, true});
  Page().OnStartKey();
  check({"trigger running", false, false, false, false});
  Shot("keys-trigger-running");
  Page().OnStopKey();
  ASSERT_TRUE(RunUntil([&] { return Page().GetValueEngine() == nullptr; }));
  check({"spectrum running", false, false, false, false});
  ASSERT_TRUE(RunUntil([&] { return Page().GetEngine() == nullptr; }, 20000));
  check({"spectrum idle with data", true, true, true, true});
}

TEST_F(BumpTestButtons, FunctionButtonsFollowThePhaseAndTheMeasurement) {
  Enter();
  ButtonPanel& panel = GetStandardPanel();
  auto enabled = [&](int button) { return panel.GetEntry(button, 0).enabled != 0; };
  auto text = [&](int button) { return Narrow(panel.GetEntry(button, 0).ShownText()); };
  Page().UpdateSoftKeys();
  EXPECT_TRUE(enabled(12));
  EXPECT_EQ(text(12), "START");
  EXPECT_EQ(text(2), "New\nTest");
  EXPECT_FALSE(enabled(5)) << "Export needs data";
  EXPECT_FALSE(enabled(7));
  EXPECT_TRUE(enabled(9));
  for (int button : {0, 1, 3, 10, 11, 13, 14}) EXPECT_FALSE(enabled(button)) << button;
  Shot("buttons-trigger-idle");
  Page().OnStartKey();
  Page().UpdateSoftKeys();
  EXPECT_EQ(text(2), "STOP");
  EXPECT_FALSE(enabled(12));
  for (int button : {5, 6, 7, 8, 9}) EXPECT_FALSE(enabled(button)) << button;
  Shot("buttons-trigger-running");
  Page().OnStopKey();
  ASSERT_TRUE(RunUntil([&] { return Page().GetValueEngine() == nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return Page().GetEngine() == nullptr; }, 20000));
  Page().UpdateSoftKeys();
  EXPECT_TRUE(enabled(5));
  EXPECT_TRUE(enabled(12));
  EXPECT_EQ(text(2), "New\nTest");
  Shot("buttons-spectrum-idle");
}

// A layout change while a pass runs ends the pass first and brings the view back in the new
// layout: no engine is left running under a view that is gone.
TEST_F(BumpTestPage, ALayoutChangeWhileMeasuringEndsThePassFirst) {
  Enter();
  Page().OnStartKey();
  ASSERT_NE(Page().GetValueEngine(), nullptr);
  Page().OnLayout1();
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_NE(Page().GetValuesView(), nullptr) << "the layout change does not move on to the spectrum";
  EXPECT_EQ(Page().GetSpectrumGraph(), nullptr);

  ValueWithText peak;
  peak.value = 1.0;
  Page().SetPeak(peak);
  Page().ShowSpectrumView();
  Page().OnStartKey();
  ASSERT_NE(Page().GetEngine(), nullptr);
  Page().ResizeGraph();
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_NE(Page().GetSpectrumGraph(), nullptr);
  EXPECT_NE(Page().GetHintTile(), nullptr);
  ui.AdvanceClock(500);
  EXPECT_FALSE(Page().IsMeasuring());
  Shot("after-layout-change");
}

// An end message of a value engine that is gone does not end the running pass.
TEST_F(BumpTestPage, AnEndMessageOfAnEarlierEngineIsIgnored) {
  Enter();
  Page().OnStartKey();
  ASSERT_NE(Page().GetValueEngine(), nullptr);
  Page().PostMessage(CKT9Dlg::kMeasStoppedMessage, 0, 1);
  main.PostMessage(CKT9Dlg::kMeasStoppedMessage, 0, 1);
  ui.RunUntilIdle();
  EXPECT_NE(Page().GetValueEngine(), nullptr);
  EXPECT_NE(Page().GetValuesView(), nullptr);
  Page().StopMeasurement();
  ASSERT_TRUE(RunUntil([&] { return Page().GetValueEngine() == nullptr; }));
}


// The page inside the main window, made as the program makes it.
class BumpTestInTheMainWindow : public pm::test::MainWindowScene {
 protected:
  static constexpr int kBumpTestModule = 11;

  void SetUp() override {
    MainWindowScene::SetUp();
    GetUsbManager() = UsbManager();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetBumpTestSettings() = BumpTestSettings();
    CKT9Dlg::RegisterModulePage(kBumpTestModule,
                                [](const CString&) -> std::unique_ptr<Screen> { return std::make_unique<ScreenModulBumpTest>(); });
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    GetBumpTestSettings() = BumpTestSettings();
  }
  // After the window's start-up, which counts the boards: two boards on the demonstration.
  static void UseDemoSource() {
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    ReplayDemoSourceFlatOut();
  }
  ScreenModulBumpTest* Page() { return dynamic_cast<ScreenModulBumpTest*>(dlg->GetModulePage()); }
  template <typename Condition>
  bool RunUntil(Condition holds) {
    for (int round = 0; round < 3000 && !holds(); ++round) {
      ui.AdvanceClock(25);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return holds();
  }
};

// A termination request during the trigger pass ends the pass as Stop does, keeps its peak,
// and asks at once: the spectrum pass that Stop would start is not started, so the question
// does not wait for hits nobody makes.
TEST_F(BumpTestInTheMainWindow, ATerminationRequestDuringTheTriggerPassKeepsThePeakAndAsksWithoutANewPass) {
  Make();
  UseDemoSource();
  ui.ScriptKey(VK_LEFT);  // the settings dialog's OK
  dlg->OpenModule(kBumpTestModule, CString());
  ui.RunUntilIdle();
  ASSERT_NE(Page(), nullptr);
  ASSERT_NE(Page()->GetValuesView(), nullptr);
  Page()->OnStartKey();
  ASSERT_NE(Page()->GetValueEngine(), nullptr);
  ASSERT_TRUE(RunUntil([this] { return Page()->GetValuesView()->GetBar(0).GetValue().value > 0.0; }));

  pm::test::MainLogCapture log;
  const std::uint64_t requestedAt = ui.Clock().SteadyMs();
  EXPECT_EQ(dlg->SendMessage(WM_QUERYENDSESSION, 0, 0), 0);
  struct AtQuestion {
    std::uint64_t askedAfterMs = 0;
    bool asked = false;
    bool measuring = true;
    bool valuesView = false;
    bool spectrum = true;
    double peak = 0.0;
    double shown = 0.0;
    std::string box;
  } at;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        at.asked = true;
        at.box = Narrow(box->TextLabel().GetStoredText());
      }
    at.askedAfterMs = ui.Clock().SteadyMs() - requestedAt;
    at.measuring = Page()->IsMeasuring();
    at.valuesView = Page()->GetValuesView() != nullptr;
    at.spectrum = Page()->GetSpectrumGraph() != nullptr;
    at.peak = Page()->GetPeak().value;
    if (at.valuesView) at.shown = Page()->GetValuesView()->GetBar(0).GetValue().value;
    Shot("bumptest-termination-question");
  });
  ui.ScriptKey(VK_F3);  // No: the program goes on
  EXPECT_TRUE(RunUntil([this] { return ui.ScriptLeft() == 0u && !IsModalRunning(); }));
  EXPECT_TRUE(at.asked);
  EXPECT_EQ(at.box, "Power off the instrument?");
  EXPECT_LE(at.askedAfterMs, 2000u) << "the pass's delayed end is the only wait before the question";
  EXPECT_FALSE(at.measuring);
  EXPECT_TRUE(at.valuesView);
  EXPECT_FALSE(at.spectrum) << "no spectrum pass was started";
  EXPECT_GT(at.peak, 0.0);
  EXPECT_EQ(at.shown, at.peak) << "the meter shows the kept peak";
  const std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(pm::test::HasLine(lines, "Power Off Question: stopping the measurement"));
  EXPECT_FALSE(pm::test::HasLine(lines, "Starting meas"));
  EXPECT_TRUE(pm::test::HasLine(lines, "Power Off Question: answered no"));
  // Answered No, the page goes on where the pass ended: a Stop of the user's own still moves on.
  EXPECT_FALSE(Closed());
  EXPECT_EQ(Page()->GetSpectrumGraph(), nullptr);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // The meter keeps the peak after No, and Start goes on with the spectrum pass at its level,
  // as Stop would have, instead of a new trigger pass that forgets it.
  ASSERT_NE(Page()->GetValuesView(), nullptr);
  EXPECT_EQ(Page()->GetValuesView()->GetBar(0).GetValue().value, at.peak);
  Page()->OnStartKey();
  EXPECT_EQ(Page()->GetValueEngine(), nullptr) << "a new trigger pass began";
  EXPECT_NE(Page()->GetSpectrumGraph(), nullptr);
  EXPECT_NE(Page()->GetEngine(), nullptr);
  EXPECT_EQ(Page()->GetPeak().value, at.peak);
  Page()->OnStopKey();
  EXPECT_TRUE(RunUntil([this] { return !Page()->IsMeasuring(); }));
}

}  // namespace
