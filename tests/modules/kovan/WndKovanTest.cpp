// The KOVAN result window over a result block written as the processor writes it: the
// spectrum range from the speed, the order strip following the trigger flag, the severity
// text in the tile, and values that are no number.

#include "modules/kovan/WndKovan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/limits/KovanEvaluation.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/values/DataBufferKovan.h"
#include "controls/Theme.h"
#include "datamodel/records/MeasHeader.h"
#include "modules/kovan/KovanMeasurement.h"
#include "settings/texts/TextsModules.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default result is a warning with unbalance as the fault: machine 120, bearing 60, and 40 as
// the largest of the four energies. Tests change just the fields they are about.
struct Result {
  double speed = 24.5;  // Hz
  BYTE machine = 120;
  BYTE bearing = 60;
  double energies[4] = {40, 20, 25, 15};  // unbalance, misalignment, looseness, other
};

class WndKovanTest : public pm::test::ScreenScene {
 protected:
  WndKovanTest() : ScreenScene(2, 1225, 864) {}
  // The work area of the page at this screen size, and the strip height of the program's theme.
  static constexpr int kWidth = 1025, kHeight = 736;
  void SetUp() override {
    ScreenScene::SetUp();
    // The metrics are shared by the whole program, so the old height is kept for TearDown.
    savedStrip_ = GraphMetrics[14];
    GraphMetrics[14] = 84;
    measurement.Create(::KovanSettings{});
  }
  void TearDown() override {
    // The window goes first, while the measurement it points to and the strip height it was laid
    // out with are still in place.
    window.reset();
    GraphMetrics[14] = savedStrip_;
    ScreenScene::TearDown();
  }
  void Open(std::uint8_t triggerFlag, int width = kWidth, int height = kHeight) {
    // Set before the window is made, because the flag decides whether the layout has an order
    // strip.
    measurement.triggerFlag = triggerFlag;
    window = std::make_unique<WndKovan>(&measurement);
    ASSERT_TRUE(window->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                               RECT{100, 64, 100 + width, 64 + height}, &main, 1));
    ui.RunUntilIdle();
  }
  // Writes one result under the buffer's lock and announces it with NewData before unlocking. The
  // window shows nothing of it until a test calls UpdateValues or OnTimerUpdate.
  void Feed(const Result& r) {
    m7100::DataBufferKovan* kovan = measurement.GetBuffer();
    kovan->Lock();
    // Clears what an earlier Feed left, as the writes below do not cover the whole block.
    kovan->ClearResultBlock();
    auto& block = kovan->GetResultBlock();
    KovanWriteDouble(block, 0, 0.4);
    KovanWriteDouble(block, 8, 3.2);
    block[16] = r.machine;
    block[17] = r.bearing;
    // The four energies are doubles in a row from byte 38, at 38, 46, 54 and 62, directly behind
    // one another and without alignment.
    for (int i = 0; i < 4; ++i) KovanWriteDouble(block, static_cast<std::size_t>(38 + 8 * i), r.energies[i]);
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    // The speed travels in the header, not in the result block.
    header.speed = r.speed;
    kovan->NewData(header, true, false);
    kovan->Unlock();
  }
  // The spectrum's shown range end in Hz.
  double RangeEnd() {
    const TrendView& view = window->GetSpectrumGraph().GetBuffer()->GetView();
    return view.GetAxisStart() + view.GetLastShown() * view.GetAxisStep();
  }
  // Turns the child's screen rectangle into client coordinates of the result window, the ones the
  // expected layout is given in.
  CRect Placed(CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    window->ScreenToClient(&rect);
    return rect;
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "kovan";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  KovanMeasurement measurement;
  std::unique_ptr<WndKovan> window;

 private:
  int savedStrip_ = 0;
};

// The range starts at 800 and is halved while the half is still above five times the speed. 30 Hz
// needs more than 150 and gets 200; 79 Hz needs more than 395 and gets 400; 80 Hz needs more than
// 400, so it stays at 800. 1000 Hz is held at 800 too, and a speed that is zero, negative or no
// finite number gives 0.
TEST(WndKovanRange, TheSmallestHalvedRangeAboveFiveTimesTheSpeed) {
  const struct {
    double f;
    double range;
  } cases[] = {{30.0, 200.0}, {100.0, 800.0}, {160.0, 800.0}, {79.0, 400.0}, {80.0, 800.0}, {24.5, 200.0},
               {1.0, 6.25},   {1000.0, 800.0}, {0.0, 0.0},     {-5.0, 0.0},  {kNaN, 0.0},
               {std::numeric_limits<double>::infinity(), 0.0}};
  for (const auto& c : cases) EXPECT_EQ(WndKovan::RangeForSpeed(c.f), c.range) << c.f;
}

TEST_F(WndKovanTest, TheSpectrumRangeFollowsTheSpeedAndIsKeptWithoutOne) {
  Open(0);
  const double start = RangeEnd();
  // No data yet: the range stays whatever the speed says.
  window->UpdateValues();
  EXPECT_EQ(RangeEnd(), start);
  // The range ends on a line of the spectrum, so the expectations below allow one line's distance.
  const double step = window->GetSpectrumGraph().GetBuffer()->GetView().GetAxisStep();
  ASSERT_GT(step, 0.0);
  // The last pair returns to 30 Hz: the range has to shrink again as well, and it leaves the 200
  // that the next loop expects to be kept.
  for (const auto& [f, range] : {std::pair{30.0, 200.0}, std::pair{100.0, 800.0}, std::pair{160.0, 800.0},
                                 std::pair{30.0, 200.0}}) {
    Result r;
    r.speed = f;
    Feed(r);
    window->UpdateValues();
    EXPECT_NEAR(RangeEnd(), range, step) << f;
  }
  // A speed of 0 or no number keeps the last range, on the timer path too.
  for (double f : {0.0, kNaN}) {
    Result r;
    r.speed = f;
    Feed(r);
    window->UpdateValues();
    window->OnTimerUpdate();
    EXPECT_NEAR(RangeEnd(), 200.0, step) << f;
  }
  Shot("window-no-speed");
}

TEST_F(WndKovanTest, TheOrderStripShowsOnlyWithTheTriggerFlag) {
  const int h = GraphMetrics[14];
  // With a strip height of 84 this is 253. Without the flag the spectrum starts at 255; with it
  // the order strip takes 255 to 339 and the spectrum starts at 341.
  const int a = 3 * h + 1;
  for (std::uint8_t flag : {0, 1}) {
    Open(flag);
    const CRect result = Placed(window->GetResultGraph());
    EXPECT_EQ(result, CRect(1, 1, kWidth - 1, a)) << int(flag);
    const CRect spectrum = Placed(window->GetSpectrumGraph());
    const CRect tile = Placed(window->GetSeverityTile());
    // Taken from the tile, because the height depends on its font; the spectrum gets what is left
    // above it.
    const int c = window->GetSeverityTile().GetHeightForLines(WndKovan::kSeverityLines);
    EXPECT_EQ(tile, CRect(1, kHeight - c, kWidth - 1, kHeight)) << int(flag);
    EXPECT_EQ(spectrum.bottom, kHeight - c - 2);
    if (flag == 0) {
      EXPECT_FALSE(window->GetOrderGraph().IsWindowVisible());
      EXPECT_EQ(spectrum.top, a + 2);
    } else {
      EXPECT_TRUE(window->GetOrderGraph().IsWindowVisible());
      EXPECT_EQ(Placed(window->GetOrderGraph()), CRect(1, a + 2, kWidth - 1, a + 2 + h));
      EXPECT_EQ(spectrum.top, a + 2 + h + 2);
    }
    EXPECT_FALSE(window->IsWindowEnabled()) << "the page drives the window";
    // Open makes a new window in the next round, so this one is destroyed first.
    window->DestroyWindow();
    window.reset();
  }
}

// The order strip shows each amplitude and phase the measurement writes as the poll finds it,
// as the other parts do, not only after the measurement.
TEST_F(WndKovanTest, TheOrderStripFollowsTheAmplitudeAndPhaseWhileMeasuring) {
  Open(1);
  window->UpdateValues();
  ui.RunUntilIdle();
  m7100::DataBuffer& sub = *measurement.GetBuffer()->GetSubBuffer(3).Get();
  // A cast to a reference throws if sub-buffer 3 is of another type, which ends the test here.
  auto& aps = dynamic_cast<m7100::DataBufferAps&>(sub);
  std::vector<std::string> shown;
  // Two different amplitudes, since a strip that stopped after its first value would still pass
  // with one.
  for (const double amplitude : {2.5, 7.25}) {
    sub.Lock();
    aps.SetAmplitudePhase(amplitude, -120.0);
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    // Only the sub-buffer announces data and only the timer path is called, so the strip has to
    // notice this change by itself.
    sub.NewData(header, true, false);
    sub.Unlock();
    window->OnTimerUpdate();
    ui.RunUntilIdle();
    shown.push_back(pm::test::Narrow(window->GetOrderGraph().GetValueText()));
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("2.5"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("-120"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("7.25"), std::string::npos) << shown[1];
}

TEST_F(WndKovanTest, TheTileShowsTheSeverityOfEachResultAndTheTimerOnlyRenewsItOnNewResults) {
  Open(0);
  const TextsKovan& t = g_TextsKovan;
  // The fault named is the one with the largest energy, such as misalignment for 10, 50, 20, 15.
  // The first case names none although unbalance leads, because its condition is ok. The bearing
  // line comes with a bearing value of 200 but not with 60.
  const struct {
    BYTE machine, bearing;
    double energies[4];
    CString text;
  } cases[] = {
      {50, 50, {40, 20, 25, 15}, t.ConditionOk},
      {120, 60, {40, 20, 25, 15}, t.ConditionWarning + L"\n" + t.Unbalance},
      {120, 60, {10, 50, 20, 15}, t.ConditionWarning + L"\n" + t.Misalignment},
      {200, 200, {10, 20, 50, 15}, t.ConditionDanger + L"\n" + t.Looseness + L"\n" + t.BearingFailure},
      {90, 40, {10, 20, 25, 60}, t.ConditionWarning + L"\n" + t.Other},
  };
  for (const auto& c : cases) {
    Result r;
    r.machine = c.machine;
    r.bearing = c.bearing;
    std::copy(std::begin(c.energies), std::end(c.energies), r.energies);
    Feed(r);
    window->UpdateValues();
    EXPECT_EQ(window->GetSeverityTile().GetText(), c.text) << int(c.machine);
  }
  Shot("window-danger");
  // The timer: the text follows a result flagged for the display, not before.
  Result ok;
  ok.machine = ok.bearing = 10;
  m7100::DataBuffer* buffer = measurement.GetBuffer();
  Feed(ok);
  // Taken back by hand, since Feed has just announced a result. The timer then has to leave the
  // text of the last case, although the block already holds the ok values.
  buffer->SetDisplayChanged(false);
  window->OnTimerUpdate();
  EXPECT_EQ(window->GetSeverityTile().GetText(), cases[4].text);
  buffer->SetDisplayChanged(true);
  window->OnTimerUpdate();
  EXPECT_EQ(window->GetSeverityTile().GetText(), t.ConditionOk);
  EXPECT_FALSE(buffer->IsDisplayChanged()) << "the placed result graph was redrawn";
}

TEST_F(WndKovanTest, EnergiesAndSpeedsThatAreNoNumberShareOutNothing) {
  Open(1);
  Result r;
  r.speed = kNaN;
  // Unbalance and looseness drop out, which leaves misalignment with 20 against 15 for the rest;
  // the machine value of 120 still makes it a warning.
  r.energies[0] = kNaN;
  r.energies[2] = std::numeric_limits<double>::infinity();
  Feed(r);
  window->UpdateValues();
  ui.RunUntilIdle();
  // The energies that are numbers still name the fault.
  EXPECT_EQ(window->GetSeverityTile().GetText(), g_TextsKovan.ConditionWarning + L"\n" + g_TextsKovan.Misalignment);
  const auto shares = window->GetResultGraph().GetResult().GetValues();
  // All the shares are 0, also those of the two energies that are numbers.
  for (double s : shares) EXPECT_EQ(s, 0.0);
  Shot("window-no-numbers");
}

}  // namespace
