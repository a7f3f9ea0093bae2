// The balancer page in the real program on a real X server, by the keys xdotool presses
// on its window, from the launcher, on a fresh work folder with the demonstration source:
// a new job made from the list, opened into its basic settings, run 0 measured (a single
// measurement ends by itself) and stored in the job file; the trial run refused until its
// weight is given, its vibration typed in at twice the first, the correction shown, the
// report written, the two pictures shown over the page, the job copied to the data volume
// when it is closed and shown again when it is reopened. Home in the settings a new job
// opens on leaves for the launcher. The online meter keeps the live polar graph's scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ProgramXvfbScene.h"
#include "platform/ui/SdlDisplay.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "projects/ProjectBalancer.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

// The strip right of the live polar graph's vertical axis, above its centre, where the scale's
// values stand, in fractions of the window (the demonstration signal's vector points left).
constexpr double kScaleLeft = 0.5, kScaleTop = 0.32, kScaleRight = 0.535, kScaleBottom = 0.56;

class BalancerXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Data() const { return fs::path(work_.path()) / "data"; }
  fs::path Jobs() const { return Data() / "KT9balancer"; }

  // The balancer's tile is the fifth.
  bool OpenBalancer(const std::string& window) {
    Keys(window, {"Right", "Right", "Right", "Right", "Return"});
    return WaitForLine("opening balancer", 10000);
  }
  // The list's menu: New takes the proposed name "Balancer01"; Return opens the new job.
  bool MakeAndOpenFirstJob(const std::string& window) {
    Keys(window, {"F8", "Return", "Return"});
    if (!WaitForPath(Jobs() / "Balancer01", 10000) || !WaitForLine("Progress closed", 10000)) return false;
    Keys(window, {"Return"});
    return WaitForLine("project \"Balancer01\" opened", 10000);
  }
  // The live polar graph's scales the program started last took, each with the largest value
  // the graphs drew then.
  std::vector<std::pair<double, double>> LoggedScales() const {
    std::vector<std::pair<double, double>> scales;
    const std::vector<std::string> lines = LogLines();
    for (std::size_t i = std::min(earlierLines_, lines.size()); i < lines.size(); ++i) {
      double scale = 0, largest = 0;
      if (std::sscanf(lines[i].c_str(), "Balancer live scale %lg, largest value %lg", &scale, &largest) == 2)
        scales.emplace_back(scale, largest);
    }
    return scales;
  }
};

TEST_F(BalancerXvfb, ANewJobIsMeasuredBalancedReportedAndReopened) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(OpenBalancer(window));
  // The list's menu: "New" proposes Balancer01 in the name entry, which brings no on-screen
  // keyboard over the list: the lower part of the page stays the list's. Return takes the
  // name; the job is made, not opened.
  pm::Surface list = Picture(window);
  ASSERT_TRUE(WaitFor(
      [&] {
        pm::Surface now = Picture(window);
        const bool settled = !Differs(list, now, 0.0, 0.0, 1.0, 1.0);
        list = std::move(now);
        return settled;
      },
      10000));
  Keys(window, {"F8", "Return"});
  ASSERT_TRUE(WaitForLine("Text entry opened", 10000));
  Screenshot(window, "balancer", "program-name-entry");
  EXPECT_FALSE(Differs(list, Picture(window), 0.1, 0.5, 0.9, 0.9)) << "a keyboard over the list";
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForPath(Jobs() / "Balancer01", 10000));
  // The new job is copied to the volume under a progress dialog before the list is back.
  ASSERT_TRUE(WaitForPath(fs::path(work_.path()) / "PX6_DISC" / "KT9balancer" / "Balancer01", 10000));
  ASSERT_TRUE(WaitForLine("Progress closed", 10000));
  // Return opens it: without runs the basic settings come; F2 saves them.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("project \"Balancer01\" opened", 10000));
  Keys(window, {"F2"});
  // START measures run 0: a new job measures "single", which ends by itself.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ASSERT_TRUE(WaitForLine("Meas stopped", 20000));
  Screenshot(window, "balancer", "program-run0");
  m7100::ProjectBalancer measured;
  ASSERT_EQ(measured.Open(Jobs().wstring(), L"Balancer01"), m7100::NoError);
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(measured.GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_GT(amplitude, 0.0);
  EXPECT_GT(speed, 0.0);

  // Down to the trial run: START asks for the trial weight first, 5 g at 0.
  Keys(window, {"Down"});
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Trial weight is not defined\" opened", 10000));
  Screenshot(window, "balancer", "program-trial-weight-missing");
  Keys(window, {"Return"});
  Enter(window, {"5", "0"});
  // Edit types the run's vector: the trial weight doubled the vibration. The phase goes in
  // as the same angle in [0, 360): xdotool would read a leading minus as one of its options.
  Keys(window, {"F5"});
  for (double value : {2 * amplitude, phase < 0 ? phase + 360 : phase, speed}) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    Type(window, text);
    Keys(window, {"Return"});
  }
  Screenshot(window, "balancer", "program-trial-run");
  // "Enter DF" offers the dynamic factor the runs give; Escape leaves it as it was.
  const pm::Surface trial = Picture(window);
  Keys(window, {"F4"});
  Screenshot(window, "balancer", "program-dynamic-factor-entry");
  EXPECT_TRUE(Differs(trial, Picture(window), 0.0, 0.1, 1.0, 0.9)) << "no entry opened";
  Keys(window, {"Escape"});
  EXPECT_TRUE(WaitFor([&] { return !Differs(trial, Picture(window), 0.08, 0.12, 0.5, 0.4); }, 10000));
  // Down shows the correction with the advice, which Return closes.
  Keys(window, {"Down"});
  ASSERT_TRUE(WaitForLine("Box \"Remove trial weight!\" opened", 10000));
  Screenshot(window, "balancer", "program-advice");
  Keys(window, {"Return"});
  Screenshot(window, "balancer", "program-result");
  // The module menu's first row writes the report; its box closes with Return.
  Keys(window, {"F8", "Return"});
  const fs::path report = fs::path(work_.path()) / "PX6_DISC" / "KT9balancer_protocol" / "Balancer01.rtf";
  ASSERT_TRUE(WaitForPath(report, 10000));
  ASSERT_TRUE(WaitForLine("Box \"Balancing Report saved\" opened", 10000));
  Screenshot(window, "balancer", "program-report-box");
  Keys(window, {"Return"});
  // The menu's second and third rows show the two pictures over the page; Escape closes them.
  for (const auto& [downs, name] : {std::pair{1, "program-balancing-vectors"}, std::pair{2, "program-total-mass"}}) {
    Keys(window, {"F8"});
    Keys(window, std::vector<std::string>(static_cast<std::size_t>(downs), "Down"));
    Keys(window, {"Return"});
    Screenshot(window, "balancer", name);
    Keys(window, {"Escape"});
  }
  Screenshot(window, "balancer", "program-pictures-closed");
  // Escape back to the list (the changed job goes to the volume); Return opens the job again
  // at run 0, Down twice shows the same result.
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Progress closed", 2, 10000));
  Screenshot(window, "balancer", "program-list");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("project \"Balancer01\" opened", 10000));
  Keys(window, {"Down"});
  Keys(window, {"Down"});
  Screenshot(window, "balancer", "program-result-reopened");
  // Escape back to the list, Escape leaves the page.
  Keys(window, {"Escape"});
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);

  m7100::ProjectBalancer job;
  ASSERT_EQ(job.Open(Jobs().wstring(), L"Balancer01"), m7100::NoError);
  BalancerSplitCorrection correction;
  ASSERT_TRUE(job.GetSplitCorrection(1, 0, correction));
  // The weight that cancels the vibration the trial weight doubled: 5 g opposite it.
  EXPECT_NEAR(correction.mass, 5.0, 0.01);
  EXPECT_NEAR(std::fabs(correction.angle), 180.0, 0.1);
  std::ifstream in(report, std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rtf.find("$&"), std::string::npos);
  std::size_t pictures = 0;
  for (std::size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1)) ++pictures;
  EXPECT_EQ(pictures, 1u);
  EXPECT_TRUE(fs::exists(fs::path(work_.path()) / "PX6_DISC" / "KT9balancer" / "Balancer01"));
  // The safe save's companion stays beside the job; the list shows the job alone.
  const std::vector<CString> rows = ListBalancerJobs(Jobs().wstring());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], CString(L"Balancer01"));
}

// A job of two planes: its first settings take the second plane, run 0 is typed, and the
// trial run of plane 1 shows its trial weight over both columns under the heading that names
// the plane, the columns level with each other and titled by their measuring points; the
// result after the trial run of plane 2 titles them by their planes. The screen stays as a
// full repaint shows it.
TEST_F(BalancerXvfb, ATwoPlaneTrialRunShowsItsWeightOverBothColumns) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(OpenBalancer(window));
  ASSERT_TRUE(MakeAndOpenFirstJob(window));
  // The first row is the plane count: its list, the second entry, then Save.
  Keys(window, {"Return", "Down", "Return"});
  Screenshot(window, "balancer", "program-two-plane-settings");
  Keys(window, {"F2"});
  // Run 0 typed: point A 10 at 0, point B 8 at 180, both at 1500.
  Keys(window, {"F5"});
  Enter(window, {"10", "0", "1500", "8", "180", "1500"});
  Screenshot(window, "balancer", "program-two-plane-run0");
  // Down to the trial run of plane 1; its trial weight, 5 g at 0.
  Keys(window, {"Down"});
  Keys(window, {"F3"});
  Enter(window, {"5", "0"});
  // The run's vectors typed: A 10 at 90, B 7 at 200.
  Keys(window, {"F5"});
  Enter(window, {"10", "90", "1500", "7", "200", "1500"});
  // The question about the trial weight comes over the run; Yes keeps it for plane 2's run.
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Box \"Temporarily keep trial weight in plane 1") > 0; },
                      10000));
  Screenshot(window, "balancer", "program-two-plane-keep-question");
  Keys(window, {"Return"});
  Screenshot(window, "balancer", "program-two-plane-trial-run");
  // The trial run of plane 2: 4 g at 0; A 9 at 20, B 8 at 270. Down shows the corrections, the
  // columns titled by their planes, after the advice about the trial weights.
  Keys(window, {"Down", "F3"});
  Enter(window, {"4", "0"});
  Keys(window, {"F5"});
  Enter(window, {"9", "20", "1500", "8", "270", "1500"});
  Screenshot(window, "balancer", "program-two-plane-second-trial-run");
  const int boxes = CountNewLinesStarting("Box \"");
  Keys(window, {"Down"});
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Box \"") > boxes; }, 10000));
  Keys(window, {"Return"});
  Screenshot(window, "balancer", "program-two-plane-result");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Progress closed", 2, 10000));
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_EQ(CountNewLinesStarting("repaint check"), 0);

  m7100::ProjectBalancer job;
  ASSERT_EQ(job.Open(Jobs().wstring(), L"Balancer01"), m7100::NoError);
  ASSERT_EQ(job.PlaneCount(), 2);
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(job.GetRunValuesChecked(1, 1, amplitude, phase, speed));
  EXPECT_NEAR(amplitude, 7.0, 1e-9);
  EXPECT_TRUE(job.RunComplete(1));
}

// The pictures of one job as a user reads them: run 0 typed at 1230 mm/s and +90 degrees puts
// the vector's dot just above the ring of 1200, whose value moves clear of it, under the
// title "1600 mm/s"; a trial mass of 0 is refused in an "Error" box; the trial run shows the
// recommended mass as "-" without rotor data; the correction, 5 g at 180 degrees, split onto 6
// and 150 degrees gives a negative mass, and the note under the rows says why.
TEST_F(BalancerXvfb, TheRunAndResultPicturesSayWhatTheyShow) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(OpenBalancer(window));
  ASSERT_TRUE(MakeAndOpenFirstJob(window));
  Keys(window, {"F2"});
  Keys(window, {"F5"});
  Enter(window, {"1230", "90", "1500"});
  Screenshot(window, "balancer", "program-polar-1230-at-90");
  // Down to the trial run; a trial mass of 0 is refused, 5 g at 0 is taken.
  Keys(window, {"Down", "F3"});
  Enter(window, {"0"});
  ASSERT_TRUE(WaitForLine("Box \"Error\" opened", 10000));
  Screenshot(window, "balancer", "program-trial-mass-refused");
  Keys(window, {"Return"});
  Enter(window, {"5", "0"});
  // The trial weight doubles the vibration: the correction is 5 g at 180.
  Keys(window, {"F5"});
  Enter(window, {"2460", "90", "1500"});
  Screenshot(window, "balancer", "program-trial-run-recommended");
  Keys(window, {"Down"});
  ASSERT_TRUE(WaitForLine("Box \"Remove trial weight!\" opened", 10000));
  Keys(window, {"Return"});
  // The module menu's fourth row splits the weight: onto 6 and 150 degrees.
  Keys(window, {"F8", "Down", "Down", "Down", "Return"});
  Enter(window, {"6", "150"});
  Screenshot(window, "balancer", "program-result-split-not-enclosing");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Progress closed", 2, 10000));
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);

  m7100::ProjectBalancer job;
  ASSERT_EQ(job.Open(Jobs().wstring(), L"Balancer01"), m7100::NoError);
  BalancerSplitCorrection split;
  ASSERT_TRUE(job.GetSplitCorrection(1, 0, split));
  EXPECT_NEAR(split.mass, 5.0, 0.01);
  ASSERT_EQ(split.kind, BalancerSplitCorrection::Angles);
  EXPECT_NEAR(split.mass1, -4.253, 0.01);
  EXPECT_GT(split.mass2, 0.0);
}

// "Online meter" measures until STOP. For 15 s of the steady demonstration signal the polar
// graph's scale stays where the first values put it: every scale the graph takes while it
// measures keeps the largest value drawn well inside the rim (not a dot at the centre), and
// the values written along its axis read the same after 5 s, after 15 s and after STOP, when
// the scale is fitted to what was measured.
TEST_F(BalancerXvfb, TheOnlineMetersPolarScaleStaysWhileItMeasures) {
  WriteSettingsWithDemoSource();
  BalancerSettings online;
  online.mode = 4;
  online.setting32 = 0;  // Meas Mode "online meter"
  fs::create_directories(Jobs());
  ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), L"Online", online), m7100::NoError);
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(OpenBalancer(window));
  // The list holds the job: Return opens it on its basic settings, which F2 keeps.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("project \"Online\" opened", 10000));
  Keys(window, {"F2"});
  Screenshot(window, "balancer", "program-online-idle");
  const pm::Surface idle = Picture(window);
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  // The program measures in real time: the flow looks at it as a user would after 5 s and
  // after 15 s, and stops waiting at once should the meter stop by itself.
  const auto stopped = [&] { return CountNewLinesStarting("Meas stopped") > 0; };
  EXPECT_FALSE(WaitFor(stopped, 5000)) << "the online meter stopped by itself";
  const pm::Surface early = Picture(window);
  Screenshot(window, "balancer", "program-online-5s");
  EXPECT_FALSE(WaitFor(stopped, 10000)) << "the online meter stopped by itself";
  const pm::Surface late = Picture(window);
  Screenshot(window, "balancer", "program-online-15s");
  const std::vector<std::pair<double, double>> live = LoggedScales();
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Screenshot(window, "balancer", "program-online-stopped");
  const pm::Surface after = Picture(window);

  ASSERT_FALSE(live.empty()) << "no scale was taken while measuring";
  for (const auto& [scale, largest] : live) {
    SCOPED_TRACE(scale);
    EXPECT_GT(largest, 0.0);
    EXPECT_GE(scale, largest);
    EXPECT_LE(scale, 2 * largest) << "the scale ran away from the values drawn";
  }
  EXPECT_FALSE(Differs(early, late, kScaleLeft, kScaleTop, kScaleRight, kScaleBottom)) << "the scale moved";
  EXPECT_FALSE(Differs(late, after, kScaleLeft, kScaleTop, kScaleRight, kScaleBottom))
      << "the scale while measuring is not the scale of the values measured";
  // Before the first value there was no scale to write.
  EXPECT_TRUE(Differs(idle, after, kScaleLeft, kScaleTop, kScaleRight, kScaleBottom)) << "no scale values";
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Progress closed", 10000));
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// Home in the settings a new job opens on leaves the page for the launcher at once: the
// program lives on, shows the launcher and ends normally.
TEST_F(BalancerXvfb, HomeInANewJobsSettingsShowsTheLauncher) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  const pm::Surface first = Picture(window);
  Keys(window, {"Right", "Right", "Right", "Right"});
  const pm::Surface fifth = Picture(window);
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("opening balancer", 10000));
  ASSERT_TRUE(MakeAndOpenFirstJob(window));
  Screenshot(window, "balancer", "program-new-job-settings");
  Keys(window, {"Home"});
  // The launcher with either icon in focus; the page's part of the window is compared.
  const auto launcher = [&] {
    const pm::Surface now = Picture(window);
    return !Differs(first, now, 0.0, 0.15, 1.0, 0.85) || !Differs(fifth, now, 0.0, 0.15, 1.0, 0.85);
  };
  EXPECT_TRUE(WaitFor(launcher, 10000)) << "the launcher is not shown";
  Screenshot(window, "balancer", "program-home-from-new-job-settings");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
  // The job stays as it was made: no runs.
  m7100::ProjectBalancer job;
  ASSERT_EQ(job.Open(Jobs().wstring(), L"Balancer01"), m7100::NoError);
  EXPECT_EQ(job.RunCount(), 0);
}

// The classic looks with a changed job: one click on the window's close copies the job to the
// volume under the program's own progress and ends the program, with no box on the way (the
// desktop's one click brings two close requests; the second finds the program closing).
class ClassicCloseXvfb : public BalancerXvfb {
 protected:
  void CloseChangedJob(const std::string& style) {
    // The job is made and measured once in the new look, then opened in the classic one.
    WriteSettingsWithDemoSource();
    {
      Program program(Start(), Env());
      const std::string window = Started(program);
      ASSERT_FALSE(window.empty());
      ASSERT_TRUE(OpenBalancer(window));
      ASSERT_TRUE(MakeAndOpenFirstJob(window));
      Keys(window, {"F2", "Return"});
      ASSERT_TRUE(WaitForLine("Meas stopped", 20000));
      ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
      ASSERT_EQ(program.Wait(30000), 0);
    }
    WriteSettingsWithDemoSource(u"[globals]\r\nfacelift=" + std::u16string(style.begin(), style.end()) + u"\r\n");
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(OpenBalancer(window));
    // Return opens the job at its run; Return measures the run again: the job has changed.
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("project \"Balancer01\" opened", 10000));
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    ASSERT_TRUE(WaitForLine("Meas stopped", 20000));
    Screenshot(window, "balancer", "program-classic-changed-job-style" + style);
    const int progressBefore = CountNewLines("Progress closed");
    const int boxesBefore = CountNewLinesStarting("Box");
    ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
    EXPECT_EQ(program.Wait(30000), 0);
    EXPECT_EQ(CountNewLinesStarting("Box"), boxesBefore) << "a box over the program's closing";
    EXPECT_EQ(CountNewLines("Progress closed"), progressBefore + 1) << "the job copied to the volume once";
    EXPECT_EQ(CountNewLines("Cleanup done"), 1);
    EXPECT_EQ(CountNewLines("WM_CLOSE: a modal window is open"), 0);
  }
};

TEST_F(ClassicCloseXvfb, OneCloseOfAChangedJobEndsTheProgramCleanlyInTheFirstClassicStyle) { CloseChangedJob("0"); }
TEST_F(ClassicCloseXvfb, OneCloseOfAChangedJobEndsTheProgramCleanlyInTheSecondClassicStyle) { CloseChangedJob("1"); }

}  // namespace
