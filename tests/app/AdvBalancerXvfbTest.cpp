// The advanced balancer page in the real program on a real X server, by the keys xdotool
// presses on its window, from the launcher, on a fresh work folder whose demonstration
// source plays one steady tone of 25 Hz: a new job of one plane and two points on the same
// channel, both points measured group by group; a trial run typed in whose vibration is
// twice the first, solved to the weight that cancels it; the report; the job reopened and
// read back from the job file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "balancing/AdvBalancerData.h"
#include "datamodel/units/Unit.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class AdvBalancerXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Jobs() const { return fs::path(work_.path()) / "data" / "KT9advbalancer"; }
  void PrepareWork() const {
    WriteSettingsWithDemoSource();
    std::ofstream(fs::path(work_.path()) / "data" / "demo" / "KT9demo.txt", std::ios::binary | std::ios::trunc)
        << "1 25 2\n600000 25 2\n";
  }
  // The advanced balancer is the sixth tile; in its list the menu's "New" proposes
  // Balancer01, Return takes it, and Return opens the new job. The list is shot when named.
  void OpenNewJob(const std::string& window, const std::string& listShot) {
    Keys(window, {"Right", "Right", "Right", "Right", "Right", "Return"});
    ASSERT_TRUE(WaitForLine("opening advbalancer", 10000));
    if (!listShot.empty()) Screenshot(window, "advbalancer", listShot);
    Keys(window, {"F8", "Return", "Return"});
    ASSERT_TRUE(WaitForPath(Jobs() / "Balancer01" / "script", 10000));
    Keys(window, {"Return"});
  }
  // The pixels in which two keys of the left column differ (keys 0 to 5 from the top, one
  // pitch apart): a label on one of them.
  static int KeyFaceDifference(const pm::Surface& picture, int first, int second) {
    const int pitch = picture.Height() * 132 / 864;
    const int top = picture.Height() * 95 / 864;
    int n = 0;
    for (int y = 10; y < pitch - 40; ++y)
      for (int x = picture.Width() * 8 / 1225; x < picture.Width() * 82 / 1225; ++x)
        n += picture.PixelAt(x, top + first * pitch + y) != picture.PixelAt(x, top + second * pitch + y);
    return n;
  }
  void MeasureGroup(const std::string& window, int count) {
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    ASSERT_TRUE(WaitFor([&] { return CountLines("Meas stopped") >= count; }, 20000));
    ASSERT_EQ(CountLines("Meas stopped"), count);
  }
};

TEST_F(AdvBalancerXvfb, ANewJobIsMeasuredBalancedReportedAndReopened) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(window, "list"));
  // The settings of a job without runs come first: two points (the second on channel 0, as
  // new points are), saved with Left; then the units, saved as they are.
  Screenshot(window, "advbalancer", "settings");
  Keys(window, {"Down", "Return"});
  Keys(window, {"Down", "Return"});
  Keys(window, {"Left"});
  Screenshot(window, "advbalancer", "units");
  Keys(window, {"Left"});
  Screenshot(window, "advbalancer", "run-0");
  // The two points on one channel are two groups: the key that shifts between them (the
  // fourth on the left) is labelled at once, not blank as the fifth beside it.
  EXPECT_GT(KeyFaceDifference(Picture(window), 3, 4), 100) << "no shift key";
  ASSERT_NO_FATAL_FAILURE(MeasureGroup(window, 1));
  ASSERT_NO_FATAL_FAILURE(MeasureGroup(window, 2));
  Screenshot(window, "advbalancer", "run-0-measured");

  AdvBalancerData measured;
  ASSERT_EQ(measured.Load((Jobs() / "Balancer01").wstring()), m7100::NoError);
  ASSERT_EQ(measured.GetPointCount(), 2);
  const AdvBalancerRunValue a = measured.GetRunValue(0, 0);
  const AdvBalancerRunValue b = measured.GetRunValue(0, 1);
  ASSERT_TRUE(m7100::IsDefined(a.amplitude));
  ASSERT_TRUE(m7100::IsDefined(b.amplitude));
  // 25 Hz in the job's speed unit (the instrument's balancer units: rpm here).
  const double speed = m7100::RecalculateValue(25.0, &m7100::kUnitHz, &measured.GetSettings().speedUnit);
  EXPECT_NEAR(a.speed, speed, speed * 0.005);
  EXPECT_NEAR(b.speed, speed, speed * 0.005);
  EXPECT_NEAR(b.amplitude, a.amplitude, a.amplitude * 0.01);

  // Down to the trial run; soft key 1 takes the trial weight, 5 g at 0.
  Keys(window, {"Down"});
  Keys(window, {"F3"});
  Enter(window, {"5", "0"});
  Screenshot(window, "advbalancer", "trial-weight");
  // Soft key 2 types each point's vibration: the trial weight doubled it.
  Keys(window, {"F4"});
  for (const AdvBalancerRunValue& v : {a, b}) {
    // The phase as the same angle in [0, 360): xdotool would read a text with a leading
    // minus as one of its options.
    for (double value : {2 * v.amplitude, v.phase < 0 ? v.phase + 360 : v.phase}) {
      char text[32];
      std::snprintf(text, sizeof text, "%.6g", value);
      Type(window, text);
      Keys(window, {"Return"});
    }
  }
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Balancing: run ") > 0; }, 20000)) << "the solver's worker";
  Screenshot(window, "advbalancer", "trial-run");
  // Down shows the result with the advice, which Return closes.
  Keys(window, {"Down"});
  ASSERT_TRUE(WaitForLine("Box \"Remove trial weight!\" opened", 10000));
  Screenshot(window, "advbalancer", "advice");
  Keys(window, {"Return"});
  Screenshot(window, "advbalancer", "result");
  // The module menu's only command writes the report; its box closes with Return.
  Keys(window, {"F8"});
  Keys(window, {"Return"});
  const fs::path report = fs::path(work_.path()) / "PX6_DISC" / "KT9balancer_protocol" / "Balancer01.txt";
  ASSERT_TRUE(WaitForPath(report, 10000));
  ASSERT_TRUE(WaitForLine("Box \"Balancing Report saved\" opened", 10000));
  Screenshot(window, "advbalancer", "report-box");
  Keys(window, {"Return"});
  // Escape to the list, Return opens the job again at run 0, Down twice: the same result.
  Keys(window, {"Escape"});
  Keys(window, {"Return"});
  Keys(window, {"Down"});
  Keys(window, {"Down"});
  Screenshot(window, "advbalancer", "result-reopened");
  // Escape closes the job, Escape leaves the page, F2 ends the program.
  Keys(window, {"Escape"});
  Keys(window, {"Escape"});
  Keys(window, {"F2"});
  EXPECT_EQ(program.Wait(30000), 0);

  std::ifstream in(report, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Both solutions put 5 g opposite the trial weight, with the angle-sense mark; measured
  // phases land the angle a hair either side of 180, shown in the instrument's phase range.
  const std::regex mass("Plane 1: 5 g, [+-]180\\.0\u00B0wr");
  EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), mass), std::sregex_iterator()), 2)
      << text;

  AdvBalancerData job;
  ASSERT_EQ(job.Load((Jobs() / "Balancer01").wstring()), m7100::NoError);
  ASSERT_EQ(job.GetRunCount(), 2);
  ASSERT_TRUE(job.HasResult(1));
  ASSERT_EQ(job.GetSolutionCount(1), 2);
  for (int q = 0; q < 2; ++q) {
    SCOPED_TRACE(q);
    const AdvBalancerMass mass = job.GetCorrectionMass(1, q, 0);
    EXPECT_NEAR(mass.magnitude, 5.0, 0.01);
    EXPECT_NEAR(std::fabs(mass.angle), 180.0, 0.1);
  }
  EXPECT_NEAR(job.GetRunValue(1, 0).amplitude, 2 * a.amplitude, 2 * a.amplitude * 1e-5);
}

// Home in the settings a new job opens on leaves the page: the launcher comes with no dialog
// over it (the units that follow the settings of a new job are not asked) and takes keys.
TEST_F(AdvBalancerXvfb, HomeInTheSettingsOfANewJobLeavesToTheLauncher) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(window, std::string()));
  ASSERT_TRUE(WaitForLine("Settings opened", 10000));
  Screenshot(window, "advbalancer", "home-settings");
  Keys(window, {"Home"});
  ASSERT_TRUE(WaitForLine("Settings closed", 10000));
  Screenshot(window, "advbalancer", "home-launcher");
  EXPECT_EQ(CountNewLines("Settings opened"), 1) << "no units dialog after the settings";
  // The launcher has the keys: Return opens the focused tile, the advanced balancer again.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("opening advbalancer", 2, 10000));
  Screenshot(window, "advbalancer", "home-reopened");
  EXPECT_EQ(CountNewLines("Settings opened"), 1);
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
