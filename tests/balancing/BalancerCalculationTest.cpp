#include <gtest/gtest.h>

#include <cmath>

#include "balancing/AdvBalancerAlgorithm.h"
#include "projects/BalancerFixture.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;

// The advanced balancer's solver stores x of A x = b with no sign change: the mass whose
// effect equals the vibration, angles in [0, 360). The classic calculation stores
// W = -V / A, the mass that cancels it, angles in (-180, 180]. For one plane, on the
// same runs, x = -W.
TEST(BalancerCalculationTest, AdvancedSolverSignConvention) {
  m7100::ProjectBalancer classic;
  MakeOnePlaneJob(classic);
  const BalancerRunRecord& record = *classic.GetRunRecord(1, 0);
  ASSERT_EQ(record.massUnit, m7100::kUnitKilogram);

  AdvBalancerSettings settings;
  settings.massUnit = m7100::kUnitKilogram;
  AdvBalancerData job;
  job.InitFromSettings(settings);
  job.SetRunValue(0, 0, AdvBalancerRunValue{0, kOneInitial.amplitude, kOneInitial.phase, kRpm25Hz});
  job.SetRunValue(1, 0, AdvBalancerRunValue{0, kOneTrial.amplitude, kOneTrial.phase, kRpm25Hz});
  job.SetTrialWeight(1, kOneTrialGrams / 1000.0, 0.0);
  AdvBalancerAlgorithm solver;
  solver.SetJob(job, 1);
  solver.Solve();
  ASSERT_EQ(solver.GetJob().GetSolutionCount(1), 1);
  const AdvBalancerMass x = solver.GetJob().GetMass(1, 0, 0);

  EXPECT_NEAR(x.magnitude, record.weightMass, 1e-12);
  EXPECT_NEAR(x.angle, std::fmod(record.weightAngle + 180.0 + 360.0, 360.0), 1e-9);
}

// What is shown and reported is the weight to mount: -x, the classic balancer's W.
TEST(BalancerCalculationTest, CorrectionMassIsTheWeightThatCancels) {
  m7100::ProjectBalancer classic;
  MakeOnePlaneJob(classic);
  const BalancerRunRecord& record = *classic.GetRunRecord(1, 0);
  struct Case {
    const char* what;
    AdvBalancerRunValue initial, trial;
    double trialMass, trialAngle;
    double storedMass, storedAngle;  // x
    double shownMass, shownAngle;    // -x
  };
  const Case cases[] = {
      {"quarter turn", {0, 10.0, 0.0, 1500.0}, {0, 10.0, 90.0, 1500.0}, 5.0, 0.0, 3.5355339, 225.0, 3.5355339, 45.0},
      {"classic job", {0, kOneInitial.amplitude, kOneInitial.phase, kRpm25Hz},
       {0, kOneTrial.amplitude, kOneTrial.phase, kRpm25Hz}, kOneTrialGrams / 1000.0, 0.0, record.weightMass,
       std::fmod(record.weightAngle + 540.0, 360.0), record.weightMass, record.weightAngle},
  };
  for (const Case& c : cases) {
    AdvBalancerSettings settings;
    AdvBalancerData job;
    job.InitFromSettings(settings);
    job.SetRunValue(0, 0, c.initial);
    job.SetRunValue(1, 0, c.trial);
    job.SetTrialWeight(1, c.trialMass, c.trialAngle);
    AdvBalancerAlgorithm solver;
    solver.SetJob(job, 1);
    solver.Solve();
    const AdvBalancerData& solved = solver.GetJob();
    ASSERT_EQ(solved.GetSolutionCount(1), 1) << c.what;
    EXPECT_NEAR(solved.GetMass(1, 0, 0).magnitude, c.storedMass, 1e-4) << c.what;
    EXPECT_NEAR(solved.GetMass(1, 0, 0).angle, c.storedAngle, 1e-4) << c.what;
    const AdvBalancerMass shown = solved.GetCorrectionMass(1, 0, 0);
    EXPECT_NEAR(shown.magnitude, c.shownMass, 1e-4) << c.what;
    EXPECT_NEAR(shown.angle, c.shownAngle, 1e-4) << c.what;
    EXPECT_GT(shown.angle, -180.0) << c.what;
    EXPECT_LE(shown.angle, 180.0) << c.what;
  }
  AdvBalancerData empty;
  EXPECT_TRUE(m7100::IsUndefined(empty.GetCorrectionMass(1, 0, 0).magnitude));
  EXPECT_TRUE(m7100::IsUndefined(empty.GetCorrectionMass(1, 0, 0).angle));
}

}  // namespace
