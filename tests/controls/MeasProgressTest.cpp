/*
 * Puts boards into chosen states by hand and checks what the measurement progress display makes of
 * them: corner tiles, reading percentage, status line, stop requests and the message boxes at the
 * end. The fixture prepares two boards that replay records and a status bar, and hands the bar and
 * the page to each progress object. A test changes a BoardStatus, calls OnTimer() itself as the
 * polling step, then reads the tiles or the last pane. Boards, engine state and settings are
 * global, so SetUp() starts them afresh and TearDown() puts back the two settings that tests
 * change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boards/BoardStatus.h"
#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/draw/ProgresBar.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/widgets/InfoWnd.h"
#include "core/fs/AppPaths.h"
#include "datamodel/units/Unit.h"
#include "engine/EngineState.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"
#include "settings/InstrumentGlobals.h"
#include "texts/SettingStatusTexts.h"

namespace {

namespace fs = std::filesystem;
// 1024 * 1024 * 1024 bytes, kept as a double so that tests can ask for fractions of it such as
// 12.3 or 0.9.
constexpr double kGiB = 1073741824.0;

using pm::test::WorkLayout;

class MeasProgress : public pm::test::DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    WorkLayout();
    Instrument& instrument = GetInstrument();
    // The boards have to be set up before the loop below, which uses GetBoard(0) and GetBoard(1)
    // without a null check.
    instrument.InitCnt(2, 2);
    for (int i = 0; i < 2; ++i) {
      // A board that replays a record passes CheckMeasHardware() without a driver; tests that need
      // another source change this and rely on the next SetUp() to set it back.
      instrument.GetBoard(i)->sourceKind = kSourceRecord;
      instrument.GetBoardStatus(i)->Init(i);
    }
    GetEngineState().Reset();
    // Despite its name, globals_ holds just the stopIfIcpError setting; both values are read
    // before a test can change them.
    globals_ = GetInstrumentGlobals().stopIfIcpError;
    speedUnit_ = GetInstrumentGlobals().speedUnit;
    InstallConfiguredUnitReaders();
    // A failed assertion here makes GoogleTest skip the test body, but TearDown() still runs.
    ASSERT_TRUE(bar.CreateBar(&page, &GetTheme().Font(3), &GetTheme().Font(3), 2, 0, 0, 600));
  }
  void TearDown() override {
    // The progress object was given pointers to the bar and the page, so it has to go before the
    // bar's window and the base scene do.
    MeasProgressUi::Destroy();
    GetInstrumentGlobals().stopIfIcpError = globals_;
    GetInstrumentGlobals().speedUnit = speedUnit_;
    GetEngineState().Reset();
    bar.DestroyWindow();
    DialogScene::TearDown();
  }
  BoardStatus& Status(int board) { return *GetInstrument().GetBoardStatus(board); }
  // The trigger and speed settings board B measures with.
  static MeasPlaceOptions& Run() { return GetInstrument().GetBoard(1)->run; }
  // The reference stays under the control of MeasProgressUi: a test must not delete it, and
  // TearDown() ends it with Destroy(). Tests may call Start() repeatedly, and then use just the
  // newest result.
  MeasProgressUi& Start(bool showDisc = false, bool continual = false) {
    MeasProgressUi* ui_ = MeasProgressUi::Create(&bar, showDisc, continual);
    ui_->SetScreen(&page, false);
    return *ui_;
  }
  // The status line is read from the last pane, whatever its index; its fields are separated by
  // semicolons.
  std::wstring LastPane() const { return bar.GetPane(bar.GetLastPaneIndex()).rightText.str(); }
  void SaveScreen(const std::string& name) {
    // The folder may already exist, which create_directories() accepts. A failed save marks the
    // test as failed but lets it run on.
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "html-progress-notes";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  // The free space of every folder (bytes).
  pm::DiskSpaceScope FreeSpace(double bytes) {
    // The lambda ignores the path, so each folder reports the same space. It copies bytes because
    // it outlives this call. The caller has to keep the returned scope in a variable for as long
    // as the faked value is needed.
    return pm::DiskSpaceScope([bytes](const std::string&, pm::DiskSpace& space) {
      // The cast drops the fraction of a byte: 0.9 * kGiB is 966367641.6 and becomes 966367641.
      space.freeToCaller = static_cast<std::uint64_t>(bytes);
      space.totalFree = space.freeToCaller;
      space.total = 64ull << 30;
      return true;
    });
  }
  // The texts of the message boxes End shows, each answered with Enter.
  // Their captions go to the given list.
  std::vector<std::wstring> RunEnd(MeasProgressUi& progress, int boxes, std::vector<std::wstring>* captions = nullptr) {
    std::vector<std::wstring> texts;
    // Everything is queued before End() is called, since End() does not return until its boxes are
    // answered. Each box takes two steps: a call that reads its texts, then Enter to close it.
    for (int i = 0; i < boxes; ++i) {
      ui.ScriptCall([&] {
        for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
          // The child list also holds windows of other kinds, so the cast picks out the message
          // boxes.
          auto* box = dynamic_cast<CMsgDlg*>(w);
          if (box == nullptr) continue;
          texts.push_back(box->TextLabel().GetStoredText().str());
          if (captions != nullptr) captions->push_back(box->CaptionLabel().GetStoredText().str());
        }
      });
      ui.ScriptKey(VK_RETURN);
    }
    // End() returns whether it showed a box, so a call with boxes == 0 also checks that it
    // returned false.
    const bool shown = progress.End();
    EXPECT_EQ(shown, boxes > 0);
    // A step left over would mean that fewer boxes appeared than the test expected.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    return texts;
  }

  CMyStatusBar bar;
  bool globals_ = false;
  std::int32_t speedUnit_ = 0;
};

// Runs a table of states on board B. Each row starts from a fresh status and fresh options,
// applies its change, lets one OnTimer() pass and compares the tile's two lines, note and
// visibility.
TEST_F(MeasProgress, EachBoardStateHasItsTileText) {
  struct Case {
    const char* what;
    std::function<void(BoardStatus&)> set;
    std::wstring first, second, note;
    bool shown;
    const char* screen = nullptr;  // the name of its screenshot, when it has one
  };
  // The status takes times in units of which 10,000,000 make a second, so the settling row's 30 *
  // 10000000 appears as "30 s".
  const Case cases[] = {
      {"initialising", [](BoardStatus& s) { s.BeginCycle(); }, L"", L"Device Initialisation", L"", true},
      {"settling", [](BoardStatus& s) { s.StartWaiting(30 * 10000000ll); }, L"", L"Device Initialisation", L"30 s", true},
      {"error 19", [](BoardStatus& s) { s.SetError(19, 0, L""); }, L"", FormatMeasErrorText(19).str(), L"", true},
      {"stopping", [](BoardStatus& s) { s.SetTerminated(); }, L"", L"Stopping", L"", true},
      {"averaging", [](BoardStatus& s) { s.SetComplete(); }, L"Finishing Averaging", L"", L"", true},
      {"negative averaging", [](BoardStatus& s) { s.SetPretrigger(true); }, L"",
       L"Negative Averaging Initialization", L"Please don't hit", true},
      // The window and steps are kept in Hz and shown in the speed unit (RPM here).
      {"run-up speed",
       [](BoardStatus& s) {
         // 10 Hz * 60 = 600 RPM and 50 Hz * 60 = 3000 RPM, the two ends of the expected note.
         Run().runUpMinSpeed = 10.0f;
         Run().runUpMaxSpeed = 50.0f;
         s.SetSpeedWait(true);
       },
       L"", L"Waiting for runup speed", L"<600;3000> RPM", true, "meas-progress-runup-note"},
      {"run-up speed without an upper end",
       [](BoardStatus& s) {
         // The maximum keeps the default that the loop restored, which the note shows as "undef";
         // the minimum is 0.5 * 60 = 30 RPM.
         Run().runUpMinSpeed = 0.5f;
         s.SetSpeedWait(true);
       },
       L"", L"Waiting for runup speed", L"<30;undef> RPM", true},
      {"retrigger", [](BoardStatus& s) { s.SetRetriggerWait(true, 5); }, L"", L"Waiting for retrig", L"", true},
      {"manual retrigger",
       [](BoardStatus& s) {
         // In these rows trigMode selects the retrigger text: 3 for time, 4 for speed, 5 for
         // manual, 7 for time or speed. The loop sets 0 before each row, which gives the plain
         // "Waiting for retrig".
         GetInstrument().GetBoard(1)->trigMode = 5;
         s.SetRetriggerWait(true, 5);
       },
       L"", L"Waiting for manual retrig", L"Press enter for retrig", true},
      // The status carries the time left to the next result: 2.5 s of a 10 s period.
      {"time retrigger",
       [](BoardStatus& s) {
         GetInstrument().GetBoard(1)->trigMode = 3;
         Run().runUpTime = 10.0f;
         s.SetRetriggerWait(true, 25000000);
       },
       L"", L"Waiting for time retrig", L"7.5 s / 10 s", true},
      {"time retrigger due",
       [](BoardStatus& s) {
         // With nothing left to wait, the elapsed part is the whole period: 10 - 0 = 10 s.
         GetInstrument().GetBoard(1)->trigMode = 3;
         Run().runUpTime = 10.0f;
         s.SetRetriggerWait(true, 0);
       },
       L"", L"Waiting for time retrig", L"10 s / 10 s", true},
      {"speed retrigger",
       [](BoardStatus& s) {
         GetInstrument().GetBoard(1)->trigMode = 4;
         // The speed step is converted like the run-up window: 2.5 Hz * 60 = 150 RPM.
         Run().runUpSpeed = 2.5f;
         s.SetRetriggerWait(true, 5);
       },
       L"", L"Waiting for speed retrig", L"150 RPM", true},
      {"time or speed retrigger",
       [](BoardStatus& s) {
         // This mode joins both notes with "or": 10 - 2.5 = 7.5 s elapsed, and 2.5 * 60 = 150 RPM.
         GetInstrument().GetBoard(1)->trigMode = 7;
         Run().runUpTime = 10.0f;
         Run().runUpSpeed = 2.5f;
         s.SetRetriggerWait(true, 25000000);
       },
       L"", L"Waiting for time or speed retrig", L"7.5 s / 10 s or 150 RPM", true, "meas-progress-retrig-note"},
      {"external trigger",
       [](BoardStatus& s) {
         // SetFlagBit(true) makes the tile wait for a trigger, and run.trigger decides which one
         // it names.
         GetInstrument().GetBoard(1)->run.trigger = MeasPlaceOptions::kExternal;
         s.SetFlagBit(true);
       },
       L"", L"Waiting for external trigger", L"", true},
      {"manual trigger",
       [](BoardStatus& s) {
         GetInstrument().GetBoard(1)->run.trigger = MeasPlaceOptions::kManual;
         s.SetFlagBit(true);
       },
       L"", L"Waiting for manual trigger", L"Press enter for trigger", true},
      {"amplitude trigger",
       [](BoardStatus& s) {
         GetInstrument().GetBoard(1)->sourceKind = kSourceHardware;  // its sensors are the setup's
         Run().trigger = MeasPlaceOptions::kAmplitude;
         Run().thresholdLevel = 2.5f;
         // The channel index counts from 0 while the note counts from 1, so index 1 reads "AC 2".
         // The unit has to be set on the same index, ac[1], to appear beside the level.
         Run().thresholdChannel = 1;
         GetInstrument().GetBoard(1)->setup.ac[1].unit = m7100::kUnitMmPerS;
         s.SetFlagBit(true);
       },
       L"", L"Waiting for amplitude trigger", L"2.5 mm/s / AC 2", true, "meas-progress-amplitude-note"},
      {"amplitude trigger of a replay without its recording",
       [](BoardStatus& s) {
         // The board still replays a record here, so the level appears without a unit, and the
         // default channel reads "AC 1".
         Run().trigger = MeasPlaceOptions::kAmplitude;
         Run().thresholdLevel = 2.5f;
         s.SetFlagBit(true);
       },
       L"", L"Waiting for amplitude trigger", L"2.5 / AC 1", true},
      {"measuring", [](BoardStatus&) {}, L"", L"", L"", false},
  };
  // Has to be set before the loop, because the expected speed notes are written in RPM; TearDown()
  // restores the old unit.
  GetInstrumentGlobals().speedUnit = static_cast<std::int32_t>(m7100::kUnitRpm.id);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous row left in the status; the lines after it undo changes to the
    // source, the trigger mode and the run options.
    Status(1).Init(1);
    GetInstrument().GetBoard(1)->sourceKind = kSourceRecord;
    GetInstrument().GetBoard(1)->trigMode = 0;
    // The analyser trigger mode retrig beside each trigger source: the tile names the source.
    Run() = MeasPlaceOptions();
    MeasProgressUi& progress = Start();
    // Takes the change still pending from the preparation, so that the one OnTimer() finds comes
    // from c.set(). It therefore has to stand before that call.
    Status(1).TakeChanged();
    c.set(Status(1));
    // The comma keeps both calls under the one if; as two statements, the write error would be set
    // in every row.
    if (!c.shown) Status(1).SetSavedCount(1), Status(1).SetWriteError(true);  // a change that shows nothing
    progress.OnTimer();
    InfoWnd* tile = progress.GetTile(1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetTitle(), L"B");
    // With more than one board each line reads "<board letter>: <text>".
    EXPECT_EQ(tile->GetFirstValue().str(), c.first.empty() ? L"" : L"B: " + c.first);
    EXPECT_EQ(tile->GetSecondValue().str(), c.second.empty() ? L"" : L"B: " + c.second);
    EXPECT_EQ(tile->GetNote().str(), c.note);
    EXPECT_EQ(tile->IsWindowVisible() != FALSE, c.shown);
    // Board A was given no state to show, so its tile exists but stays hidden.
    EXPECT_FALSE(progress.GetTile(0)->IsWindowVisible());
    if (c.screen != nullptr) SaveScreen(c.screen);
  }
}

// A board's percentage is the part read of the amount it started with: A reaches (120 - 30) / 120
// = 75%, B (100 - 10) / 100 = 90%. The bar shows the smaller one, but never less than it showed
// before.
TEST_F(MeasProgress, TheReadingPercentageIsTheSlowestBoardsAndNeverGoesDown) {
  MeasProgressUi& progress = Start();
  // Fetches the notice anew each time, because OnTimer() may remove it, and returns "none" if the
  // notice or its bar is missing.
  auto barText = [&] {
    CNotifyWnd* notice = progress.GetProgressNotice();
    return notice && notice->GetBar() ? notice->GetBar()->GetText().str() : std::wstring(L"none");
  };
  struct Step {
    int board, amount;
    std::wstring text;
  };
  const Step steps[] = {
      {0, 120, L"0%"},   // A starts reading 120 blocks
      {0, 30, L"75%"},   // 30 left
      {1, 100, L"75%"},  // B starts: the display does not go back
      {1, 10, L"75%"},   // B at 90 %, A at 75 %: the smaller
      {0, 0, L"90%"},    // A done
  };
  std::vector<std::wstring> shown;
  for (const Step& s : steps) {
    Status(s.board).SetFinishing(s.amount);
    progress.OnTimer();
    shown.push_back(barText());
    if (s.amount == 30) SaveScreen("meas-progress-reading");
  }
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"0%", L"75%", L"75%", L"75%", L"90%"}));
  // A restarts its reading from the beginning: the display keeps what it showed.
  Status(0).BeginCycle();
  // A is back at 120 of 120 blocks, which alone would be 0%.
  Status(0).SetFinishing(120);
  progress.OnTimer();
  EXPECT_EQ(barText(), L"90%");
  // A board that starts its cycle again shows its tile; the notice goes with the percentage.
  Status(0).BeginCycle();
  Status(1).BeginCycle();
  progress.OnTimer();
  EXPECT_EQ(progress.GetProgressNotice(), nullptr);
  // The percentage outlives the notice that displayed it.
  EXPECT_EQ(progress.GetShownPercent(), 90);
}

// The tiles stand in the page's corner: none covers a key (MENU and Home sit at the bottom
// right of the window), however long the boards' word stands.
TEST_F(MeasProgress, VisibleTilesStackAtThePagesBottomRightAndTheMultiplexerTileAboveThem) {
  MeasProgressUi& progress = Start();
  // A initialising, B in error and a busy multiplexer bring up all three tiles at once.
  Status(0).BeginCycle();
  Status(1).SetError(19, 0, L"");
  GetEngineState().multiplexerBusy = true;
  progress.OnTimer();
  SaveScreen("meas-progress-tiles");
  const CRect screen(PageArea);
  const CRect keys = GetSoftKeyBarRect();
  // An empty rectangle overlaps nothing, so without this check the loop below would pass even if
  // there were no keys.
  ASSERT_FALSE(keys.IsRectEmpty());
  for (InfoWnd* tile : {progress.GetTile(0), progress.GetTile(1), progress.GetMuxTile()}) {
    const CRect rect = GetWindowRectOf(tile);
    CRect overlap;
    EXPECT_FALSE(overlap.IntersectRect(rect, keys)) << "a tile covers keys";
  }
  const CRect a = GetWindowRectOf(progress.GetTile(0));
  const CRect b = GetWindowRectOf(progress.GetTile(1));
  EXPECT_EQ(progress.GetTile(0)->GetTitle(), L"A");
  // B sits in the corner, and each further tile rests on the one below: A's bottom is B's top, and
  // the multiplexer tile's bottom is A's top.
  EXPECT_EQ(b.right, screen.right);
  EXPECT_EQ(b.bottom, screen.bottom);
  EXPECT_EQ(a.right, screen.right);
  EXPECT_EQ(a.bottom, b.top);
  EXPECT_EQ(b.Height(), progress.GetTileHeight());
  ASSERT_NE(progress.GetMuxTile(), nullptr);
  EXPECT_EQ(progress.GetMuxTile()->GetSecondValue(), L"Opening mpx");
  EXPECT_EQ(GetWindowRectOf(progress.GetMuxTile()).bottom, a.top);
  GetEngineState().multiplexerBusy = false;
  progress.OnTimer();
  // Unlike a board's tile, which is hidden, the multiplexer tile is gone and its getter returns
  // null.
  EXPECT_EQ(progress.GetMuxTile(), nullptr);
}

TEST_F(MeasProgress, TheStatusLineShowsModeRealTimeRecordsAndSpace) {
  // Has to live until the end of the test, as the space is asked for again in later rows.
  const auto space = FreeSpace(12.3 * kGiB);
  struct Case {
    bool showDisc, continual, behind;
    std::wstring line;
  };
  // The mode and the real-time text are in each line; the record count joins for continual saving
  // and the free space when showDisc is set.
  const Case cases[] = {
      {false, false, false, L"Measuring;RT"},
      {true, false, false, L"Measuring;RT;12.3GB"},
      {true, true, false, L"Continual Saving;RT;5;12.3GB"},
      {false, false, true, L"Measuring;nonRT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.line));
    Status(0).Init(0);
    MeasProgressUi& progress = Start(c.showDisc, c.continual);
    Status(0).SetSavedCount(5);
    // The argument means the opposite of the method's name: true reports a board that has fallen
    // behind.
    Status(0).SetRealTime(c.behind);
    progress.OnTimer();
    EXPECT_EQ(LastPane(), c.line);
    EXPECT_EQ(progress.IsSlowTimer(), c.behind);
    EXPECT_FALSE(progress.IsStopRequested());
  }
}

// A board that catches up again shows "RT" again (the slowed timer stays slow); any board
// still behind keeps "nonRT".
TEST_F(MeasProgress, TheRealTimeTextFollowsTheBoardsBackToRealTime) {
  Status(0).Init(0);
  Status(1).Init(1);
  MeasProgressUi& progress = Start();
  Status(0).SetRealTime(true);
  progress.OnTimer();
  EXPECT_EQ(LastPane(), L"Measuring;nonRT");
  // B falls behind in the same step in which A catches up, so one board is late throughout and the
  // text must not change.
  Status(1).SetRealTime(true);
  Status(0).SetRealTime(false);
  progress.OnTimer();
  EXPECT_EQ(LastPane(), L"Measuring;nonRT");
  Status(1).SetRealTime(false);
  progress.OnTimer();
  EXPECT_EQ(LastPane(), L"Measuring;RT");
  EXPECT_TRUE(progress.IsSlowTimer());
}

TEST_F(MeasProgress, LessThanAGibibyteFreeStopsAndEndSaysSo) {
  const auto space = FreeSpace(0.9 * kGiB);
  MeasProgressUi& progress = Start(true, false);
  progress.OnTimer();
  // Below one gibibyte the amount is left out, but its separator stays.
  EXPECT_EQ(LastPane(), L"Measuring;RT;");
  EXPECT_TRUE(progress.IsStopRequested());
  EXPECT_TRUE(progress.IsDiscFull());
  EXPECT_EQ(RunEnd(progress, 1), std::vector<std::wstring>{L"Not enough space"});
  // End() also clears the status line.
  EXPECT_EQ(LastPane(), L"");
}

TEST_F(MeasProgress, AnIcpErrorStopsOrIsNoticedOnce) {
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop if icp error" : "notice");
    GetInstrumentGlobals().stopIfIcpError = stop;
    // Removes the ICP error that the first pass set, so the second pass starts without one.
    Status(0).Init(0);
    MeasProgressUi& progress = Start();
    Status(0).SetIcpError(2, true);
    progress.OnTimer();
    EXPECT_EQ(progress.IsStopRequested(), stop);
    EXPECT_EQ(progress.GetIcpNotice() != nullptr, !stop);
    if (!stop) {
      // The board's error is still set after the notice is closed, so this shows that the next
      // tick does not open it again.
      progress.CloseNotifyWnds();
      progress.OnTimer();
      EXPECT_EQ(progress.GetIcpNotice(), nullptr);  // once per measurement
      EXPECT_TRUE(RunEnd(progress, 0).empty());
    } else {
      EXPECT_EQ(RunEnd(progress, 1), std::vector<std::wstring>{L"ICP error"});
    }
  }
}

TEST_F(MeasProgress, EndReportsEveryBoardsProblem) {
  MeasProgressUi& progress = Start();
  Status(1).SetError(19, 0, L"");
  Status(0).SetWriteError(true);
  Status(0).SetDataFinished();
  progress.OnTimer();
  std::vector<std::wstring> captions;
  // The boxes come in a fixed order, not the order of the calls above: end of record, writing
  // error, then the board's own error, although B's error was set first.
  const std::vector<std::wstring> texts = RunEnd(progress, 3, &captions);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], L"End of Record");
  EXPECT_EQ(texts[1], L"Writing error");
  // rfind() with position 0 tests whether the text starts with these words; the rest is not
  // compared.
  EXPECT_EQ(texts[2].rfind(L"B: Memory size required", 0), 0u) << pm::WideToUtf8(texts[2]);
  // The problems are told as errors; the end of a record is none.
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"", L"Error", L"Error"}));
  EXPECT_FALSE(progress.GetTile(1)->IsWindowVisible());

  // A replay that loops switches the end-of-record message off.
  MeasProgressUi& again = Start();
  again.SetEndOfRecordMessage(false);
  // Both errors are cleared, but nothing here takes back A's SetDataFinished(), so it is the
  // switched-off message that keeps End() silent.
  Status(1).SetOk();
  Status(0).SetWriteError(false);
  EXPECT_TRUE(RunEnd(again, 0).empty());
}

TEST_F(MeasProgress, WithoutTheDriverAHardwareBoardCannotMeasure) {
  // No board driver is loaded in the tests.
  EXPECT_TRUE(CheckMeasHardware());  // every board replays a record
  GetInstrument().GetBoard(1)->sourceKind = 0;
  std::vector<std::wstring> captions;
  // Queued before the check, which does not return until its message box is answered.
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) captions.push_back(box->CaptionLabel().GetStoredText().str());
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_FALSE(CheckMeasHardware());
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions[0].rfind(L"Signal board is not connected.", 0), 0u);
}

}  // namespace
