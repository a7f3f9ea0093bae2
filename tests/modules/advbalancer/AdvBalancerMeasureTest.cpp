// The advanced balancer page measuring on the software boards with the demonstration source
// (a steady tone of 25 Hz, amplitude 2): a job of one plane and two points on the same
// channel measures point A, moves on to point B by itself, measures B, and keeps both in the
// job file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "AdvBalancerScene.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "buffers/DataBuffer.h"
#include "common/EnginePace.h"
#include "controls/keys/UsbManager.h"
#include "engine/MeasEngine.h"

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
  void MeasureToTheEnd(const std::function<void()>& afterStep = {}) {
    ASSERT_TRUE(EnginePace().MeasureToTheEnd(
        ui, [this] { return page->IsMeasuring(); }, [this] { return EngineAsks(); }, afterStep));
  }
  // The page's poll has something to take: fresh data (every buffer of the window has the
  // id 0; the first shows the group's pace) or the end of the engine's thread.
  bool EngineAsks() const {
    MeasEngine* engine = page->GetEngine();
    if (engine == nullptr || !engine->IsThreadAlive()) return true;
    return AnyFreshData(std::vector<m7100::DataBuffer*>{engine->FindBuffer(0)});
  }
};

TEST_F(AdvBalancerMeasureTest, TwoPointsOnOneChannelAreMeasuredGroupByGroup) {
  DemonstrationSource();
  AdvBalancerSettings s;
  s.points = 2;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  s.pointChannels = {0, 0};
  AdvBalancerData job;
  job.InitFromSettings(s);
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
  });
  ASSERT_FALSE(page->IsMeasuring());
  ASSERT_FALSE(counts.empty());
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_GE(counts.front(), 1);
  EXPECT_LE(counts.back(), 8);
  // The clock steps as the engine's averages come in, so the poll sees most of them; which
  // ones still depends on the engine's thread: only their order and range are the window's.
  EXPECT_FALSE(wnd->GetProgressDisplay().IsWindowVisible());  // gone once the run is measured
}

}  // namespace
}  // namespace pm::test
