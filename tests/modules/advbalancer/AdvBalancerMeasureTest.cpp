// The advanced balancer page measuring on the software boards with the demonstration source
// (a steady tone of 25 Hz, amplitude 2): a job of one plane and two points on the same
// channel measures point A, moves on to point B by itself, measures B, and keeps both in the
// job file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "AdvBalancerScene.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/KT9Device.h"
#include "buffers/DataBuffer.h"
#include "common/EnginePace.h"
#include "controls/keys/UsbManager.h"
#include "engine/MeasEngine.h"
#include "controls/keys/SoftKeyBar.h"
#include "modules/advbalancer/AdvBalancerDlg.h"
#include "platform/base/FaultHooks.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

class AdvBalancerMeasureTest : public AdvBalancerScene {
 protected:
  void TearDown() override {
    fs::remove(fs::path(AppPaths::Get().GetDemoPath()) / "tone25.txt");
    AdvBalancerScene::TearDown();
  }
  void DemonstrationSource() {
    GetInstrument().InitCnt(2, 2);
    SetFilterCoefFolder(CommittedCoefFolder());
    GetUsbManager() = UsbManager();
    KeypadBusy::SetBusy(false);
    const fs::path demo(AppPaths::Get().GetDemoPath());
    fs::create_directories(demo);
    std::ofstream(demo / "tone25.txt", std::ios::binary | std::ios::trunc) << "1 25 2\n600000 25 2\n";
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"tone25.txt"));
  }
  // Measures until the page has seen the engine's end, at the engine's pace.
  void MeasureToTheEnd(const std::function<void()>& afterStep = {}, EnginePace pace = {}) {
    ASSERT_TRUE(pace.MeasureToTheEnd(
        ui, [this] { return page->IsMeasuring(); }, [this] { return EngineAsks(); }, afterStep));
  }
  // The page's poll has something to take: fresh data (every buffer of the window has the
  // id 0; the first shows the group's pace) or the end of the engine's thread.
  bool EngineAsks() const {
    MeasEngine* engine = page->GetEngine();
    if (engine == nullptr || !engine->IsThreadAlive()) return true;
    return AnyFreshData(std::vector<m7100::DataBuffer*>{engine->FindBuffer(0)});
  }
  // The clock's pace for an engine that takes a block per poll step: a step whenever the engine waits.
  static EnginePace BlockByBlock() {
    EnginePace pace;
    pace.quietStep = std::chrono::milliseconds(5);
    return pace;
  }
  // One plane, two points on AC 1: two point groups measured one after the other.
  static AdvBalancerData TwoPointsOnOneChannel() {
    AdvBalancerSettings s;
    s.points = 2;
    s.amplitudeMode = 3;
    s.NormalizeSizes();
    s.pointChannels = {0, 0};
    AdvBalancerData job;
    job.InitFromSettings(s);
    return job;
  }
};

TEST_F(AdvBalancerMeasureTest, TwoPointsOnOneChannelAreMeasuredGroupByGroup) {
  DemonstrationSource();
  AdvBalancerData job = TwoPointsOnOneChannel();
  SaveJob(job, L"Demo");
  // A job without runs opens the settings and then the units first: both left as they are.
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_ESCAPE);
  Open(L"Demo");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(wnd->GetGroupFirst(), 0);
  EXPECT_EQ(wnd->GetGroupEnd(), 1);
  Shot("run-0-before");
  Key(VK_RETURN);
  ASSERT_TRUE(page->IsMeasuring());
  MeasureToTheEnd();
  ASSERT_FALSE(page->IsMeasuring());
  const AdvBalancerRunValue a = page->GetJob().GetRunValue(0, 0);
  EXPECT_NEAR(a.speed, 25.0, 25.0 * 0.005);
  ASSERT_TRUE(m7100::IsDefined(a.amplitude));
  // 2 V RMS on a sensor of 100 mV/g: 20 g at 25 Hz is 20 x 9.80665 / (2 pi 25) m/s RMS.
  const double expected = 20.0 * 9.80665 / (2.0 * 3.141592653589793 * 25.0) * 1000.0;
  EXPECT_NEAR(a.amplitude, expected, expected * 0.01);
  // A complete group without errors: the star moved on to B.
  EXPECT_EQ(wnd->GetGroupFirst(), 1);
  EXPECT_EQ(Narrow(wnd->GetPointHeaders()[1]->GetText()), "B*");
  Key(VK_RETURN);
  MeasureToTheEnd();
  const AdvBalancerRunValue b = page->GetJob().GetRunValue(0, 1);
  EXPECT_NEAR(b.speed, 25.0, 25.0 * 0.005);
  EXPECT_NEAR(b.amplitude, a.amplitude, a.amplitude * 0.01);
  Shot("run-0-measured");
  AdvBalancerData reread;
  ASSERT_EQ(reread.Load((ModuleFolder() / "Demo").wstring()), m7100::NoError);
  EXPECT_TRUE(reread.IsRunComplete(0));
  EXPECT_DOUBLE_EQ(reread.GetRunValue(0, 1).amplitude, b.amplitude);
}

// The engine tracks the speed in Hz; a job kept in rpm gets the tone as 1500 rpm, as the
// classic balancer's jobs do (the job above, kept in Hz, gets 25).
TEST_F(AdvBalancerMeasureTest, TheMeasuredSpeedIsConvertedIntoTheJobsSpeedUnit) {
  DemonstrationSource();
  AdvBalancerSettings s;
  s.points = 1;
  s.NormalizeSizes();
  s.pointChannels = {0};
  s.speedUnit = m7100::kUnitRpm;
  AdvBalancerData job;
  job.InitFromSettings(s);
  SaveJob(job, L"InRpm");
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_ESCAPE);
  Open(L"InRpm");
  ASSERT_NE(wnd, nullptr);
  Key(VK_RETURN);
  ASSERT_TRUE(page->IsMeasuring());
  MeasureToTheEnd();
  ASSERT_FALSE(page->IsMeasuring());
  EXPECT_NEAR(page->GetJob().GetRunValue(0, 0).speed, 1500.0, 1500.0 * 0.005);
  AdvBalancerData reread;
  ASSERT_EQ(reread.Load((ModuleFolder() / "InRpm").wstring()), m7100::NoError);
  EXPECT_NEAR(reread.GetRunValue(0, 0).speed, 1500.0, 1500.0 * 0.005);
}

// With 8 averages wanted the window counts them: "k/8" while they come in, up to "8/8".
TEST_F(AdvBalancerMeasureTest, TheAveragesDoneAreCountedUpToTheWantedNumber) {
  DemonstrationSource();
  AdvBalancerSettings s;
  s.points = 1;
  s.averages = 8;
  s.NormalizeSizes();
  s.pointChannels = {0};
  AdvBalancerData job;
  job.InitFromSettings(s);
  SaveJob(job, L"Averages");
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_ESCAPE);
  Open(L"Averages");
  ASSERT_NE(wnd, nullptr);
  // The demonstration source runs as fast as the engine takes its blocks: a loaded machine could let the
  // engine finish all 8 averages before this thread's first poll. Each block take waits for the next poll
  // step of the test's clock instead, and the clock steps as soon as the engine waits, so the page's polls
  // see the averages come in whatever the load.
  const EnginePace pace = BlockByBlock();
  pm::FaultScope faults;
  pm::StallCall(KT9Device::kBlockTakeHook, 1, static_cast<std::uint32_t>(pace.pollMs), 1u << 30);
  Key(VK_RETURN);
  ASSERT_TRUE(page->IsMeasuring());
  std::vector<int> counts;
  MeasureToTheEnd([&] {
    if (!wnd->GetProgressDisplay().IsWindowVisible()) return;
    const std::string text = Narrow(wnd->GetProgressDisplay().GetStoredText());
    int done = 0, wanted = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d/%d", &done, &wanted), 2) << text;
    EXPECT_EQ(wanted, 8);
    if (counts.empty() || counts.back() != done) counts.push_back(done);
  }, pace);
  ASSERT_FALSE(page->IsMeasuring());
  ASSERT_FALSE(counts.empty());
  // The engine measures on until the page's stop reaches it, and a graceful stop lets the round
  // under way end: when the page's poll comes after the engine has begun the next round, the
  // window counts that round too. Each round counts up from 1 to at most 8, and the stop is
  // never lost (two rounds at most).
  int rounds = 1;
  for (std::size_t i = 1; i < counts.size(); ++i) rounds += counts[i] < counts[i - 1] ? 1 : 0;
  EXPECT_LE(rounds, 2) << ::testing::PrintToString(counts);
  EXPECT_GE(*std::min_element(counts.begin(), counts.end()), 1);
  EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 8);
  // The clock steps as the engine's averages come in, so the poll sees most of them; which
  // ones still depends on the engine's thread: only their order and range are the window's.
  EXPECT_FALSE(wnd->GetProgressDisplay().IsWindowVisible());  // gone once the run is measured
}

// The window's state machine: the run view and the result view of the last run, idle,
// while the solver works on it, and while the page measures, each answering Up, Down,
// START, Edit, Shift and the two menus' commands. What follows each: the run and view,
// and what showed: a box by its caption, the value editor, the settings dialog, the
// "Wait" notice, the current point group moved ("group B"), or the key disabled.
TEST_F(AdvBalancerMeasureTest, EachViewAnswersItsKeysAsTheWindowsStateAllows) {
  DemonstrationSource();
  // One plane, two points on one channel (two groups): runs 0 to 2 complete, solved.
  AdvBalancerData job = TwoPointsOnOneChannel();
  for (int r = 0; r <= 2; ++r) {
    for (int j = 0; j < 2; ++j) job.SetRunValue(r, j, AdvBalancerRunValue{0, 10.0 - 3 * r + j, 40.0 * r + j, 25.0});
  }
  job.SetTrialWeight(1, 5.0, 0.0);
  SaveJob(job, L"States");
  Open(L"States");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();  // run 1, the first without a result
  wnd->CalculateRun(2);
  WaitSolved();
  ASSERT_TRUE(page->GetJob().HasResult(1));
  ASSERT_TRUE(page->GetJob().HasResult(2));

  enum State { kIdle, kBusy, kMeasuring };
  enum Action { kUp, kDown, kStart, kEdit, kShift, kReport, kSettings };
  struct Row {
    State state;
    int run;
    bool results;
    Action action;
    int runAfter;
    bool resultsAfter;
    const char* shown;
  };
  const Row rows[] = {
      {kIdle, 2, false, kUp, 1, true, ""},
      {kIdle, 2, false, kDown, 2, true, ""},
      {kIdle, 2, false, kStart, 2, false, "Delete existing values?"},
      {kIdle, 2, false, kEdit, 2, false, "editor"},
      {kIdle, 2, false, kShift, 2, false, "group B"},
      {kIdle, 2, false, kReport, 2, false, "Balancing Report saved"},
      {kIdle, 2, false, kSettings, 2, false, "settings"},
      {kIdle, 2, true, kUp, 2, false, ""},
      {kIdle, 2, true, kDown, 3, false, ""},
      {kIdle, 2, true, kStart, 2, true, "disabled"},
      {kIdle, 2, true, kEdit, 2, true, "disabled"},
      {kIdle, 2, true, kShift, 2, true, "disabled"},
      {kIdle, 2, true, kReport, 2, true, "Balancing Report saved"},
      {kIdle, 2, true, kSettings, 2, true, "settings"},
      // Solving run 2: stepping stays possible, editing waits.
      {kBusy, 2, false, kUp, 1, true, ""},
      {kBusy, 2, false, kDown, 2, true, "Wait"},  // the result being worked out
      {kBusy, 2, false, kStart, 2, false, ""},
      {kBusy, 2, false, kEdit, 2, false, "Wait"},
      {kBusy, 2, false, kShift, 2, false, "group B"},
      {kBusy, 2, false, kReport, 2, false, "Wait"},
      {kBusy, 2, false, kSettings, 2, false, "Wait"},
      {kBusy, 2, true, kUp, 2, false, ""},
      {kBusy, 2, true, kDown, 2, true, "disabled"},
      {kBusy, 2, true, kStart, 2, true, "disabled"},
      {kBusy, 2, true, kEdit, 2, true, "disabled"},
      {kBusy, 2, true, kReport, 2, true, "Wait"},
      {kBusy, 2, true, kSettings, 2, true, "Wait"},
      // Measuring run 3 (only a run view measures): only START and Shift are live.
      {kMeasuring, 3, false, kUp, 3, false, "disabled"},
      {kMeasuring, 3, false, kDown, 3, false, "disabled"},
      {kMeasuring, 3, false, kStart, 3, false, ""},
      {kMeasuring, 3, false, kEdit, 3, false, "disabled"},
      {kMeasuring, 3, false, kReport, 3, false, "disabled"},
      {kMeasuring, 3, false, kSettings, 3, false, "disabled"},
      {kMeasuring, 3, false, kShift, 3, false, "group B"},
  };
  // The soft key of each action; the menus' commands go through their menu keys.
  const UINT keys[] = {VK_UP, VK_DOWN, VK_RETURN, VK_F4, VK_F5, VK_F8, VK_F10};
  std::string shown;
  // Whatever modal window the action opens is named and left with Escape.
  auto watch = [&] {
    ui.ScriptCall([&] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        shown = Narrow(box->CaptionLabel().GetStoredText());
      } else if (FindOpen<AdvBalancerDlg>() != nullptr) {
        shown = "settings";
      } else if (FindOpen<CTextEditDlg>() != nullptr) {
        shown = "editor";
      } else {
        return;
      }
      ui.ScriptKey(VK_ESCAPE);
    });
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(n++);
    if (row.state != kMeasuring || !page->IsMeasuring()) {
      wnd->GoToRun(row.run, row.results);
      page->UpdateSoftKeys();
      ui.RunUntilIdle();
    }
    if (row.state == kBusy) {
      wnd->CalculateRun(2);
      ASSERT_TRUE(wnd->IsSolving());
    }
    if (row.state == kMeasuring && !page->IsMeasuring()) {
      Key(VK_RETURN);
      ASSERT_TRUE(page->IsMeasuring());
    }
    if (wnd->GetGroupFirst() != 0) wnd->ShiftGroup();
    ASSERT_EQ(wnd->GetGroupFirst(), 0);
    page->UpdateSoftKeys();
    shown.clear();
    const bool notice = wnd->GetBusyNotice() != nullptr;
    watch();
    // No message is handled between the action and the checks while solving: the
    // solver's end would end the busy state.
    SoftKeyBar& bar = GetSoftKeyBar();
    const int key = bar.GetKeyIndex(keys[row.action]);
    ASSERT_GE(key, 0);
    if (!bar.IsKeyIndexEnabled(key)) {
      shown = "disabled";
    } else if (row.action == kReport) {
      wnd->OnModuleMenuCommand(AdvBalancerWnd::kReportCommand);
    } else if (row.action == kSettings) {
      wnd->OnToolsMenuCommand(AdvBalancerWnd::kBasicSettingsCommand);
    } else {
      ASSERT_NE(bar.GetKeyCallback(key), nullptr);
      bar.GetKeyCallback(key)->Invoke();
    }
    if (!notice && wnd->GetBusyNotice() != nullptr) {
      EXPECT_TRUE(shown.empty()) << shown;
      shown = Narrow(wnd->GetBusyNotice()->GetText());
    }
    if (wnd->GetGroupFirst() == 1) shown = "group B";
    EXPECT_EQ(wnd->GetRun(), row.runAfter);
    EXPECT_EQ(wnd->IsResultView(), row.resultsAfter);
    EXPECT_EQ(page->IsMeasuring(), row.state == kMeasuring);
    EXPECT_EQ(shown, row.shown);
    if (ui.ScriptLeft() > 0) {
      // Nothing modal opened: the watch goes to a box of the test's own.
      CMsgDlg drain(CString(L"drain"), CMsgDlg::kOk, 0, CString());
      drain.DoModal();
      ASSERT_EQ(ui.ScriptLeft(), 0u);
    }
    WaitSolved();
  }
  Key(VK_ESCAPE);  // stops the measurement
  MeasureToTheEnd();
  EXPECT_FALSE(page->IsMeasuring());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
}  // namespace pm::test
