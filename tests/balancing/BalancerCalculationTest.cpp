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

}  // namespace
