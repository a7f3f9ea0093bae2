// The record-preview strip of a module page and the all-channel preview on records written
// by the program's record writer and replayed by the instrument's first board.

#include <chrono>
#include <filesystem>
#include <thread>

#include "boards/AudioLevel.h"
#include "boards/RecordPlayer.h"
#include "boards/RecordWriting.h"
#include "projects/ProjectRecorder.h"
#include "controls/SolidWnd.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "settings/texts/TextsMenus.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "settings/InstrumentGlobals.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/LayerWndRecPreviewAll.h"
#include "shell/ModulScene.h"

namespace fs = std::filesystem;

namespace pm::test {
namespace {

class RecPreviewTest : public ModulScene {
 protected:
  explicit RecPreviewTest(int style = 2, int width = 1225, int height = 864) : ModulScene(style, width, height) {}
  void SetUp() override {
    ModulScene::SetUp();
    main.SetMessageHandler(LayerWndRecPreview::kSelectMessage, [this](WPARAM w, LPARAM l) {
      selectPosts.push_back({w, l});
      return LRESULT(0);
    });
    AudioLevel::Get().SetVolume(0);
    AudioLevel::Get().SetClipped(false);
    GetInstrumentGlobals().recPreview = 4;
    ASSERT_GT(GetRecPreviewHeight(), 40);
  }
  void TearDown() override {
    content.DestroyWindow();
    ModulScene::TearDown();
    GetInstrument().SetHwSource();
    GetInstrumentGlobals().recPreview = 0;
  }

  // A record of the blocks on the AC channels of the mask, replayed by board 0.
  RecordPlayer* Replay(int blocks, unsigned acMask) {
    const std::wstring name = L"rec" + std::to_wstring(++records_);
    WriteRecord(work_.wpath(), name, blocks, acMask);
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(1, 1);
    EXPECT_TRUE(GetInstrument().SetRecSource(work_.wpath(), name, 0));
    return GetInstrument().GetOpenRecord();
  }

  // Takes the preview's points until its worker has ended (real time as a guard only).
  // The computation runs on its own thread; slow builds (sanitizers) and a loaded machine
  // take seconds.
  static void WaitForPreview(RecordPlayer& player) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (player.GetPreview().IsComputing() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(player.GetPreview().IsComputing()) << "the preview did not end within a minute";
  }

  void ShowStrip() {
    OpenModul();
    ASSERT_TRUE(content.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &modul, 77));
    modul.ShowRecPreview(&content, CRect());
    ASSERT_NE(modul.GetRecPreview(), nullptr);
    WaitForPreview(*modul.GetRecPreview()->GetPlayer());
    modul.RefreshRecPreview();
    ui.RunUntilIdle();
  }

  void Shot(CWnd& window, const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "modul";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(window, (dir / (name + ".png")).wstring())) << name;
  }

  struct Post {
    WPARAM w;
    LPARAM l;
  };
  std::vector<Post> selectPosts;
  int records_ = 0;
  SolidWnd content{RGB(40, 40, 40)};
};

TEST_F(RecPreviewTest, TheStripTakesTheTopOfTheWorkAreaOnlyWhileARecordReplays) {
  OpenModul();
  ASSERT_TRUE(content.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &modul, 77));
  const CRect work = modul.GetWorkRect();
  modul.ShowRecPreview(&content, CRect());
  EXPECT_EQ(modul.GetRecPreview(), nullptr);
  CRect placed;
  content.GetWindowRect(&placed);
  modul.ScreenToClient(&placed);
  EXPECT_EQ(placed, work);

  Replay(40, 0b11);
  modul.ShowRecPreview(&content, CRect());
  LayerWndRecPreview* strip = modul.GetRecPreview();
  ASSERT_NE(strip, nullptr);
  CRect stripRect;
  strip->GetWindowRect(&stripRect);
  modul.ScreenToClient(&stripRect);
  content.GetWindowRect(&placed);
  modul.ScreenToClient(&placed);
  EXPECT_EQ(stripRect, CRect(work.left, work.top, work.right, work.top + GetRecPreviewHeight()));
  EXPECT_EQ(placed, CRect(work.left, work.top + GetRecPreviewHeight(), work.right, work.bottom));

  WaitForPreview(*strip->GetPlayer());
  strip->Show(true, true);
  modul.RefreshRecPreview();
  EXPECT_FALSE(strip->IsRedrawTimerOn());
  EXPECT_EQ(strip->GetTitle().Find(L"rec1 - AC1 ("), 0) << Narrow(strip->GetTitle());
  Shot(main, "page-with-preview-strip");

  // A null window takes the strip away.
  modul.ShowRecPreview(nullptr, CRect());
  EXPECT_EQ(modul.GetRecPreview(), nullptr);
}

TEST_F(RecPreviewTest, ArrowsMoveThePositionWhileStoppedAndTheVolumeWhileReplaying) {
  RecordPlayer* player = Replay(40, 0b11);
  ShowStrip();
  LayerWndRecPreview& strip = *modul.GetRecPreview();
  ASSERT_EQ(player->GetPosition(), 0);
  EXPECT_FALSE(strip.CanStepBackOrVolumeUp());
  EXPECT_TRUE(strip.CanStepForwardOrVolumeDown());
  strip.StepPositionForward(0);
  EXPECT_GT(player->GetPosition(), 0);
  player->SetPosition(player->GetLastBlock());
  EXPECT_TRUE(strip.CanStepBackOrVolumeUp());
  EXPECT_FALSE(strip.CanStepForwardOrVolumeDown());

  // The page's keys follow the same tests.
  modul.SetPreviewSoftKeys(&strip);
  SoftKeyBar& bar = GetSoftKeyBar();
  EXPECT_TRUE(bar.IsKeyIndexEnabled(0));
  EXPECT_FALSE(bar.IsKeyIndexEnabled(1));

  ASSERT_TRUE(player->StartReplay(0));
  const std::int64_t replayed = player->GetPosition();
  AudioLevel::Get().SetVolume(99);
  EXPECT_TRUE(strip.CanStepBackOrVolumeUp());
  strip.StepBackOrVolumeUp();
  EXPECT_EQ(AudioLevel::Get().GetVolume(), 100);
  EXPECT_FALSE(strip.CanStepBackOrVolumeUp());
  strip.StepBackOrVolumeUp();
  EXPECT_EQ(AudioLevel::Get().GetVolume(), 100);
  AudioLevel::Get().SetVolume(-49);
  strip.StepForwardOrVolumeDown();
  EXPECT_EQ(AudioLevel::Get().GetVolume(), -50);
  EXPECT_FALSE(strip.CanStepForwardOrVolumeDown());
  // The position stays where it was while the replay runs.
  strip.StepPositionForward(0);
  EXPECT_EQ(player->GetPosition(), replayed);
  player->StopReplay();
}

TEST_F(RecPreviewTest, AClickSelectsTheStripFirstAndThenMovesThePosition) {
  RecordPlayer* player = Replay(40, 0b11);
  ShowStrip();
  LayerWndRecPreview& strip = *modul.GetRecPreview();
  ASSERT_FALSE(strip.IsShown());
  const RECT& plot = strip.GetPane().GetPlotRect();
  CRect onScreen;
  strip.GetWindowRect(&onScreen);
  const POINT at{onScreen.left + plot.left + (plot.right - plot.left) * 3 / 4, onScreen.top + (plot.top + plot.bottom) / 2};
  ui.Tap(at);
  ui.RunUntilIdle();
  ASSERT_EQ(selectPosts.size(), 1u);
  EXPECT_EQ(selectPosts[0].w, 1u);
  EXPECT_EQ(selectPosts[0].l, 0);
  EXPECT_EQ(player->GetPosition(), 0);

  strip.Show(true, true);
  ui.AdvanceClock(1000);  // not a double click
  ui.Tap(at);
  ui.RunUntilIdle();
  EXPECT_EQ(selectPosts.size(), 1u);
  int index = 0;
  ASSERT_TRUE(strip.GetPane().FindCursorAt(CPoint(at.x - onScreen.left, at.y - onScreen.top), index));
  EXPECT_EQ(player->GetPosition(), player->GetPreview().ZoomPointToBlock(index));
  EXPECT_NEAR(static_cast<double>(player->GetPosition()), 0.75 * 40, 2.0);
  // The line stands at the start of the clicked block, at most one block's width left of it.
  const int blockWidth = (plot.right - plot.left) / 40 + 1;
  EXPECT_LE(strip.GetPositionX(), at.x - onScreen.left);
  EXPECT_GE(strip.GetPositionX(), at.x - onScreen.left - blockWidth);
}

// The page installs the preview keys, then keys without them: the strip is told so.
TEST_F(RecPreviewTest, ThePagesPreviewKeysAreSwitchedOffWhenItsKeysLeaveThemOut) {
  Replay(40, 0b11);
  ShowStrip();
  LayerWndRecPreview& strip = *modul.GetRecPreview();
  modul.keys = [](ModulPage& page) { page.SetPreviewSoftKeys(page.GetRecPreview()); };
  modul.UpdateSoftKeys();
  EXPECT_TRUE(strip.IsShown());
  EXPECT_EQ(Narrow(GetSoftKeyBar().GetLabelText(0)), "Cursor");
  EXPECT_EQ(GetSoftKeyBar().GetKeyCallback(1), &strip.ftStepForward);
  EXPECT_EQ(GetSoftKeyBar().GetKeyCallback(3), &strip.ftNext);
  modul.keys = [](ModulPage& page) { page.SetGraphSoftKeys(nullptr, nullptr, 0, false, false); };
  modul.UpdateSoftKeys();
  EXPECT_FALSE(strip.IsShown());
}

TEST_F(RecPreviewTest, ItemsStepThroughTheChannelsAndOneItemOffersNone) {
  struct Case {
    unsigned mask;
    int items;
  };
  for (const Case c : {Case{0b11, 2}, Case{0b1, 1}}) {
    SCOPED_TRACE(c.items);
    RecordPlayer* player = Replay(10, c.mask);
    ShowStrip();
    LayerWndRecPreview& strip = *modul.GetRecPreview();
    modul.SetPreviewSoftKeys(&strip);
    SoftKeyBar& bar = GetSoftKeyBar();
    EXPECT_FALSE(bar.IsKeyIndexEnabled(2));
    EXPECT_EQ(bar.IsKeyIndexEnabled(3), c.items > 1);
    EXPECT_EQ(strip.HasNextItem(), c.items > 1);
    strip.NextItem();
    EXPECT_EQ(player->GetCurrentPreviewIndex(), static_cast<std::uint32_t>(c.items - 1));
    EXPECT_FALSE(strip.HasNextItem());
    EXPECT_EQ(strip.HasPreviousItem(), c.items > 1);
    modul.CloseRecPreview();
    modul.DestroyWindow();
    content.DestroyWindow();
  }
}

// The envelope grows while the preview computes: the strip redraws every 500 ms until the
// computation has ended, then its timer stops.
TEST_F(RecPreviewTest, TheStripRedrawsWhileThePreviewComputesAndStopsAfter) {
  RecordPlayer* player = Replay(900, 0b1111);
  OpenModul();
  ASSERT_TRUE(content.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &modul, 77));
  modul.ShowRecPreview(&content, CRect());
  LayerWndRecPreview& strip = *modul.GetRecPreview();
  ASSERT_TRUE(player->GetPreview().IsComputing()) << "the record is computed too fast to see the timer";
  EXPECT_TRUE(strip.IsRedrawTimerOn());
  WaitForPreview(*player);
  // The next tick takes the last points and stops the timer.
  ui.AdvanceClock(LayerWndRecPreview::kRedrawMs);
  EXPECT_FALSE(strip.IsRedrawTimerOn());
  EXPECT_EQ(player->GetPreview().TakeNewData(), RecordPreviewItem::kPoints);
}

TEST_F(RecPreviewTest, ARecordWithoutPreviewTellsWhy) {
  RecordPlayer* player = Replay(4, 0b1);
  ShowStrip();
  player->GetPreview().Clear();
  player->GetPreview().Build(nullptr, false);
  modul.RefreshRecPreview();
  EXPECT_EQ(Narrow(modul.GetRecPreview()->GetCornerText()), "No Preview - invalid arg");
  EXPECT_FALSE(modul.GetRecPreview()->IsRedrawTimerOn());
}

TEST_F(RecPreviewTest, TheAllChannelPreviewZoomsAlongItsHistoryAndPansToTheRecordStart) {
  RecordPlayer* player = Replay(64, 0b11);
  OpenModul();
  LayerWndRecPreviewAll all;
  ASSERT_TRUE(all.Create(player, &modul, modul.GetWorkRect(), 78));
  auto settle = [&] {
    WaitForPreview(*player);
    all.Refresh();
    ui.RunUntilIdle();
  };
  settle();
  const std::int64_t last = all.GetRecordLast();
  EXPECT_EQ(last, 64 * kSamples - 1);
  EXPECT_EQ(all.GetRowCount(), 2);
  EXPECT_EQ(all.GetMinimumLength(), 65536);

  all.SetZoomMode();
  all.OnKeyLeft(0);
  EXPECT_EQ(all.GetHistorySize(), 1u);
  settle();
  EXPECT_EQ(all.GetVisibleLow(), last / 2 / 2);
  Shot(modul, "all-channel-preview-zoomed");
  all.ResetSelection();
  all.OnKeyLeft(0);
  settle();
  EXPECT_EQ(all.GetHistorySize(), 2u);
  all.OnKeyRight(0);
  settle();
  EXPECT_EQ(all.GetHistorySize(), 1u);
  all.OnKeyRight(0);
  settle();
  EXPECT_EQ(all.GetVisibleLow(), 0);
  EXPECT_EQ(all.GetVisibleHigh(), last);
  EXPECT_EQ(all.GetHistorySize(), 0u);

  // Pan left from a zoomed view stops at the record's first sample.
  all.OnKeyLeft(0);  // zoom in (mode 1)
  settle();
  all.SetMoveMode();
  for (int i = 0; i < 4; ++i) {
    all.OnKeyLeft(0);
    settle();
  }
  EXPECT_EQ(all.GetVisibleLow(), 0);
  EXPECT_FALSE(all.CanPanLeft());

  // A held key moves one pixel's worth for ten repeats, then faster every five.
  EXPECT_EQ(all.KeyStep(30), 5 * all.KeyStep(0));
  EXPECT_EQ(all.KeyStep(10), all.KeyStep(0));
  all.DestroyWindow();
}

TEST_F(RecPreviewTest, APressMovesTheNearerEndOfTheSelection) {
  RecordPlayer* player = Replay(64, 0b11);
  OpenModul();
  LayerWndRecPreviewAll all;
  ASSERT_TRUE(all.Create(player, &modul, modul.GetWorkRect(), 78));
  WaitForPreview(*player);
  all.Refresh();
  const RECT plot = all.GetRow(0).GetPlotRect();
  CRect onScreen;
  all.GetWindowRect(&onScreen);
  const int y = (plot.top + plot.bottom) / 2;
  // Near the start: the whole selection moves there, its length kept.
  const std::int64_t length = all.GetSelectionEnd() - all.GetSelectionStart();
  const POINT nearStart{plot.left + (plot.right - plot.left) / 8, y};
  const std::int64_t atStart = all.PositionAt(nearStart);
  ui.Tap({onScreen.left + nearStart.x, onScreen.top + nearStart.y});
  ui.RunUntilIdle();
  EXPECT_EQ(all.GetSelectionStart(), atStart);
  EXPECT_EQ(all.GetSelectionEnd() - all.GetSelectionStart(), length);
  // Near the end: only the end moves.
  const std::int64_t start = all.GetSelectionStart();
  const POINT nearEnd{plot.right - 3, y};
  ui.Tap({onScreen.left + nearEnd.x, onScreen.top + nearEnd.y});
  ui.RunUntilIdle();
  EXPECT_EQ(all.GetSelectionStart(), start);
  EXPECT_EQ(all.GetSelectionEnd(), all.PositionAt(nearEnd));
  // Outside every row nothing happens.
  EXPECT_EQ(all.PositionAt({plot.left, 1}), -1);
  // A press there after one that chose the end moves nothing, and a drag from it into a row
  // moves the start, the whole selection (its end cut at the view's end).
  const std::int64_t before = all.GetSelectionStart(), span = all.GetSelectionEnd() - before;
  ui.PressAt({onScreen.left + plot.left, onScreen.top + 1});
  ui.RunUntilIdle();
  EXPECT_EQ(all.GetSelectionStart(), before);
  const POINT into{plot.left + (plot.right - plot.left) / 4, y};
  ui.MoveTo({onScreen.left + into.x, onScreen.top + into.y});
  ui.RunUntilIdle();
  ui.ReleaseAt({onScreen.left + into.x, onScreen.top + into.y});
  ui.RunUntilIdle();
  EXPECT_EQ(all.GetSelectionStart(), all.PositionAt(into));
  EXPECT_GT(all.GetSelectionEnd() - all.GetSelectionStart(), span / 2);
  all.DestroyWindow();
}

// A press exactly half-way between the selection's start and end moves the end (only a
// press strictly nearer the start moves the whole selection).
TEST_F(RecPreviewTest, APressExactlyHalfWayMovesTheEnd) {
  RecordPlayer* player = Replay(64, 0b11);
  OpenModul();
  LayerWndRecPreviewAll all;
  ASSERT_TRUE(all.Create(player, &modul, modul.GetWorkRect(), 78));
  WaitForPreview(*player);
  all.Refresh();
  const RECT plot = all.GetRow(0).GetPlotRect();
  CRect onScreen;
  all.GetWindowRect(&onScreen);
  const int y = (plot.top + plot.bottom) / 2;
  auto press = [&](int x) {
    ui.Tap({onScreen.left + x, onScreen.top + y});
    ui.AdvanceClock(1000);  // never a double click
    ui.RunUntilIdle();
  };
  // The selection's start to the record's first sample (the start is nearer).
  press(plot.left);
  ASSERT_EQ(all.GetSelectionStart(), 0);
  // Two columns m and 2m whose positions are exactly p and 2p, with 2p beyond the
  // present end: the press at 2m sets the end there, the press at m is then half-way.
  const int width = plot.right - plot.left;
  int m = 0;
  for (int k = width / 4 + 1; k <= width / 2 && m == 0; ++k) {
    const std::int64_t half = all.PositionAt({plot.left + k, y});
    const std::int64_t whole = all.PositionAt({plot.left + 2 * k, y});
    if (whole == 2 * half && whole > all.GetSelectionEnd() && half >= all.GetMinimumLength()) m = k;
  }
  ASSERT_GT(m, 0) << "no column pair with exact positions";
  const std::int64_t whole = all.PositionAt({plot.left + 2 * m, y});
  press(plot.left + 2 * m);
  ASSERT_EQ(all.GetSelectionStart(), 0);
  ASSERT_EQ(all.GetSelectionEnd(), whole);

  press(plot.left + m);
  EXPECT_EQ(all.GetSelectionStart(), 0);
  EXPECT_EQ(all.GetSelectionEnd(), whole / 2);
  all.DestroyWindow();
}

// The mode key skips a mode in which no arrow can act; the selection is read as the
// record's blocks (the last block for the record's last sample).
TEST_F(RecPreviewTest, TheModeKeySkipsIdleModesAndTheTimesAreTheSelectionsBlocks) {
  constexpr int kBlocks = 64;
  RecordPlayer* player = Replay(kBlocks, 0b11);
  OpenModul();
  LayerWndRecPreviewAll all;
  ASSERT_TRUE(all.Create(player, &modul, modul.GetWorkRect(), 78));
  WaitForPreview(*player);
  all.Refresh();

  std::int64_t start = -1, end = -1;
  ASSERT_TRUE(all.GetTimes(start, end));
  EXPECT_EQ(start, all.GetSelectionStart() / kSamples);
  EXPECT_EQ(end, all.GetSelectionEnd() / kSamples);
  EXPECT_LT(start, end);

  // The whole record in view and the value axes at their limits: nothing can pan, so the
  // cycle goes cursor, zoom, cursor.
  ASSERT_FALSE(all.HasActionInMode(LayerWndRecPreviewAll::kMoveMode));
  EXPECT_EQ(all.GetViewMode(), LayerWndRecPreviewAll::kCursorMode);
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    all.NextViewMode();
    modes.push_back(all.GetViewMode());
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 0, 1}));

  // Zoomed in, the view can pan: all three modes take their turn.
  all.OnKeyLeft(0);
  WaitForPreview(*player);
  all.Refresh();
  ASSERT_EQ(all.GetHistorySize(), 1u);
  modes.clear();
  for (int i = 0; i < 3; ++i) {
    all.NextViewMode();
    modes.push_back(all.GetViewMode());
  }
  EXPECT_EQ(modes, (std::vector<int>{2, 0, 1}));

  // Zoomed out again and the selection dragged to the record's end: its end is in the
  // last block, not one past it.
  all.OnKeyRight(0);
  WaitForPreview(*player);
  all.Refresh();
  ASSERT_EQ(all.GetVisibleHigh(), all.GetRecordLast());
  all.SetCursorMode();
  for (int i = 0; i < 2000 && all.CanGrowSelection(); ++i) all.OnKeyDown(30);
  ASSERT_EQ(all.GetSelectionEnd(), all.GetRecordLast());
  ASSERT_TRUE(all.GetTimes(start, end));
  EXPECT_EQ(end, kBlocks - 1);
  all.DestroyWindow();
}

// A record with no channel switched on: the strip tells why, the all-channel preview lays
// nothing out; a plot without width has no position under any point.
TEST_F(RecPreviewTest, ARecordWithoutChannelsAndAPlotWithoutWidthStayQuiet) {
  OpenModul();
  {
    ASSERT_EQ(CreateRecorderProject(work_.wpath(), L"none"), m7100::NoError);
    m7100::ProjectRecorder recorder;
    ASSERT_EQ(recorder.Open(work_.wpath(), L"none"), m7100::NoError);
    const RecordingSetup setup = MakeStream(0);
    ASSERT_EQ(recorder.StartRecording(setup), m7100::NoError);
    const std::vector<BYTE> frame = MakeFrame(setup);
    ASSERT_TRUE(recorder.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
    recorder.Finish(RecorderTail());
  }
  RecordPlayer none;
  ASSERT_TRUE(none.OpenRecord(work_.wpath(), L"none"));
  LayerWndRecPreview strip;
  ASSERT_TRUE(strip.Create(&none, &modul, CRect(0, 0, 600, 80), 81));
  ui.RunUntilIdle();
  EXPECT_EQ(Narrow(strip.GetCornerText()), "No Preview - no measurements in preview");
  strip.DestroyWindow();
  LayerWndRecPreviewAll empty;
  ASSERT_TRUE(empty.Create(&none, &modul, CRect(0, 0, 400, 200), 79));
  ui.RunUntilIdle();
  EXPECT_EQ(empty.GetRowCount(), 0);
  EXPECT_EQ(empty.PositionAt({200, 100}), -1);
  empty.DestroyWindow();

  RecordPlayer* player = Replay(8, 0b1);
  LayerWndRecPreviewAll narrow;
  ASSERT_TRUE(narrow.Create(player, &modul, CRect(0, 0, 10, 200), 80));
  ui.RunUntilIdle();
  ASSERT_EQ(narrow.GetRowCount(), 1);
  const RECT& plot = narrow.GetRow(0).GetPlotRect();
  EXPECT_LE(plot.right, plot.left);
  EXPECT_EQ(narrow.PositionAt({plot.left, (plot.top + plot.bottom) / 2}), -1);
  narrow.DestroyWindow();
}

// The classic style: the strip labels its own buttons.
class RecPreviewButtons : public RecPreviewTest {
 protected:
  RecPreviewButtons() : RecPreviewTest(1, 1140, 800) {}
};

TEST_F(RecPreviewButtons, TheStripsButtonsNameTheirGroupsOnlyWhenAButtonActs) {
  struct Case {
    unsigned mask;
    const char* channels;
  };
  for (const Case c : {Case{0b11, "Select Ch."}, Case{0b1, ""}}) {
    SCOPED_TRACE(c.channels);
    Replay(10, c.mask);
    ShowStrip();
    LayerWndRecPreview& strip = *modul.GetRecPreview();
    strip.Show(true, true);
    CString text;
    GetButtonLabel(2, 0).GetWindowText(text);
    EXPECT_EQ(Narrow(text), c.channels);
    GetButtonLabel(1, 0).GetWindowText(text);
    EXPECT_EQ(Narrow(text), "Cursor");  // stopped at 0: Right can act
    modul.CloseRecPreview();
    modul.DestroyWindow();
    content.DestroyWindow();
  }
}

// The all-channel preview's function buttons follow its view mode and its tests; a group
// label shows only while one of its buttons can act.
TEST_F(RecPreviewButtons, TheAllChannelPreviewsButtonsFollowTheViewMode) {
  RecordPlayer* player = Replay(64, 0b11);
  OpenModul();
  LayerWndRecPreviewAll all;
  ASSERT_TRUE(all.Create(player, &modul, modul.GetWorkRect(), 78));
  WaitForPreview(*player);
  all.Refresh();
  ButtonPanel& panel = GetStandardPanel();
  auto enabled = [&](int button) { return panel.GetEntry(button, 0).enabled != 0; };
  auto label = [](int group) {
    CString text;
    GetButtonLabel(group, 0).GetWindowText(text);
    return Narrow(text);
  };
  struct Case {
    int mode;
    bool left, right, up, down;
    const char* label1;
    const char* label2;
  };
  // The whole record in view, the selection in its middle, the value axes at their limits.
  for (const Case c : {Case{LayerWndRecPreviewAll::kCursorMode, true, true, true, true, "Cursor", "Length"},
                       Case{LayerWndRecPreviewAll::kZoomMode, true, false, false, true, "Zoom X", "Zoom Y"},
                       Case{LayerWndRecPreviewAll::kMoveMode, false, false, false, false, "", ""}}) {
    SCOPED_TRACE(c.mode);
    if (c.mode == LayerWndRecPreviewAll::kCursorMode) all.SetCursorMode();
    if (c.mode == LayerWndRecPreviewAll::kZoomMode) all.SetZoomMode();
    if (c.mode == LayerWndRecPreviewAll::kMoveMode) all.SetMoveMode();
    all.SetButtons();
    EXPECT_FALSE(enabled(0));
    EXPECT_TRUE(enabled(1));
    EXPECT_EQ(panel.GetEntry(1, 0).textRef, &g_TextsButtons.ArrowSwitch);
    EXPECT_TRUE(enabled(3));  // a part of the record is selected
    EXPECT_EQ(panel.GetEntry(3, 0).textRef, &g_TextsButtons.SaveSelectionAs);
    EXPECT_EQ(enabled(11), c.left);
    EXPECT_EQ(enabled(10), c.right);
    EXPECT_EQ(enabled(14), c.up);
    EXPECT_EQ(enabled(13), c.down);
    EXPECT_EQ(label(1), c.label1);
    EXPECT_EQ(label(2), c.label2);
  }

  // The selection over the whole record: nothing to save; Right moves the start up (the
  // end stays at the record's end), Up shrinks, nothing moves left or grows.
  all.SetCursorMode();
  for (int i = 0; i < 2000 && all.CanMoveSelectionLeft(); ++i) all.OnKeyLeft(30);
  for (int i = 0; i < 2000 && all.CanGrowSelection(); ++i) all.OnKeyDown(30);
  ASSERT_FALSE(all.IsPartialSelection());
  all.SetButtons();
  EXPECT_FALSE(enabled(3));
  EXPECT_FALSE(enabled(11));
  EXPECT_TRUE(enabled(10));
  EXPECT_TRUE(enabled(14));
  EXPECT_FALSE(enabled(13));
  EXPECT_EQ(label(1), "Cursor");
  EXPECT_EQ(label(2), "Length");
  all.DestroyWindow();
}

}  // namespace
}  // namespace pm::test
