// The advanced balancer page in the real program on a real X server, by the keys xdotool
// presses on its window, from the launcher, on a fresh work folder whose demonstration
// source plays one steady tone of 25 Hz: a new job of one plane and two points on the same
// channel, both points measured group by group, read back from the job file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "balancing/AdvBalancerData.h"
#include "datamodel/units/Unit.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Pause;
using pm::test::Program;

class AdvBalancerXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Jobs() const { return fs::path(work_.path()) / "data" / "KT9advbalancer"; }
  void PrepareWork() const {
    WriteSettingsWithDemoSource();
    std::ofstream(fs::path(work_.path()) / "data" / "demo" / "KT9demo.txt", std::ios::binary | std::ios::trunc)
        << "1 25 2\n600000 25 2\n";
  }
  void MeasureGroup(const std::string& window, int count) {
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    for (int i = 0; i < 200 && CountLines("Meas stopped") < count; ++i) Pause(100);
    ASSERT_EQ(CountLines("Meas stopped"), count);
    Pause(1000);
  }
};

TEST_F(AdvBalancerXvfb, ANewJobMeasuresItsTwoPointsOnTheDemonstrationSource) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The advanced balancer is the sixth tile.
  Keys(window, {"Right", "Right", "Right", "Right", "Right", "Return"});
  ASSERT_TRUE(WaitForLine("opening advbalancer", 10000));
  Pause(1000);
  Screenshot(window, "advbalancer", "list");
  // The list's menu: "New" proposes Balancer01, Return takes it, Return opens it.
  Keys(window, {"F8", "Return", "Return"});
  ASSERT_TRUE(WaitForPath(Jobs() / "Balancer01" / "script", 10000));
  Pause(500);
  Keys(window, {"Return"});
  Pause(1500);
  // The settings of a job without runs come first: two points (the second on channel 0, as
  // new points are), saved with Left; then the units, saved as they are.
  Screenshot(window, "advbalancer", "settings");
  Keys(window, {"Down", "Return"});
  Pause(500);
  Keys(window, {"Down", "Return"});
  Pause(500);
  Keys(window, {"Left"});
  Pause(1000);
  Screenshot(window, "advbalancer", "units");
  Keys(window, {"Left"});
  Pause(1500);
  Screenshot(window, "advbalancer", "run-0");
  ASSERT_NO_FATAL_FAILURE(MeasureGroup(window, 1));
  ASSERT_NO_FATAL_FAILURE(MeasureGroup(window, 2));
  Screenshot(window, "advbalancer", "run-0-measured");
  // Escape closes the job, Escape leaves the page, F2 ends the program.
  Keys(window, {"Escape"});
  Pause(1000);
  Keys(window, {"Escape"});
  Pause(1000);
  Keys(window, {"F2"});
  EXPECT_EQ(program.Wait(30000), 0);

  AdvBalancerData job;
  ASSERT_EQ(job.Load((Jobs() / "Balancer01").wstring()), m7100::NoError);
  ASSERT_EQ(job.GetPointCount(), 2);
  const AdvBalancerRunValue a = job.GetRunValue(0, 0);
  const AdvBalancerRunValue b = job.GetRunValue(0, 1);
  ASSERT_TRUE(m7100::IsDefined(a.amplitude));
  ASSERT_TRUE(m7100::IsDefined(b.amplitude));
  // 25 Hz in the job's speed unit (the instrument's balancer units: rpm here).
  const double speed = m7100::RecalculateValue(25.0, &m7100::kUnitHz, &job.GetSettings().speedUnit);
  EXPECT_NEAR(a.speed, speed, speed * 0.005);
  EXPECT_NEAR(b.speed, speed, speed * 0.005);
  EXPECT_NEAR(b.amplitude, a.amplitude, a.amplitude * 0.01);
}

}  // namespace
