// The balancer page in the real program on a real X server, by the keys xdotool presses
// on its window, from the launcher, on a fresh work folder with the demonstration source:
// a new job made from the list, opened into its basic settings, run 0 measured and stored
// in the job file, and the job copied to the data volume when it is closed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "projects/ProjectBalancer.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Pause;
using pm::test::Program;

class BalancerXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Data() const { return fs::path(work_.path()) / "data"; }
  fs::path Jobs() const { return Data() / "KT9balancer"; }
};

TEST_F(BalancerXvfb, ANewJobMeasuresRunZeroOnTheDemonstrationSource) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The balancer's tile is the fifth.
  Keys(window, {"Right", "Right", "Right", "Right", "Return"});
  ASSERT_TRUE(WaitForLine("opening balancer", 10000));
  Pause(1000);
  // The list's menu: "New" proposes Balancer01, Return takes it; it is made, not opened.
  Keys(window, {"F8", "Return", "Return"});
  ASSERT_TRUE(WaitForPath(Jobs() / "Balancer01", 10000));
  // The new job is copied to the volume under a progress dialog before the list is back.
  ASSERT_TRUE(WaitForPath(fs::path(work_.path()) / "PX6_DISC" / "KT9balancer" / "Balancer01", 10000));
  Pause(2000);
  // Return opens it: without runs the basic settings come; F2 saves them.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("project \"Balancer01\" opened", 10000));
  Pause(1000);
  Keys(window, {"F2"});
  Pause(1000);
  // START measures run 0.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  if (!WaitForLine("Meas stopped", 20000)) {
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  }
  Pause(1000);
  Screenshot(window, "balancer", "program-run0");
  // Escape back to the list (the changed job goes to the volume), Escape leaves the page.
  Keys(window, {"Escape"});
  Pause(1000);
  Keys(window, {"Escape"});
  Pause(500);
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);

  m7100::ProjectBalancer job;
  ASSERT_EQ(job.Open(Jobs().wstring(), L"Balancer01"), m7100::NoError);
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(job.GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_GT(amplitude, 0.0);
  EXPECT_GT(speed, 0.0);
  EXPECT_TRUE(fs::exists(fs::path(work_.path()) / "PX6_DISC" / "KT9balancer" / "Balancer01"));
  // The safe save's companion stays beside the job; the list shows the job alone.
  const std::vector<CString> rows = ListBalancerJobs(Jobs().wstring());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], CString(L"Balancer01"));
}

}  // namespace
