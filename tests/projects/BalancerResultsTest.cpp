/*
 * Checks the weights and limits that a balancing job derives from its runs: corrections shown by
 * removal, splits onto two angles or fixed positions, totals per plane, permissible and residual
 * unbalance, vibration reduction and input bounds. The tests build a job with the fixture, then
 * overwrite settings or records directly and query again, so a changed answer comes from the query
 * and not from a recalculation of the stored weights. Expected values come from closed formulas or
 * complex sums, apart from the job's own vector code.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BalancerFixture.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using m7100::ProjectBalancer;
using Split = BalancerSplitCorrection;

// A one-plane job whose first correction run holds the given weight.
void PutWeight(ProjectBalancer& job, int run, int plane, double kg, double angle) {
  BalancerRunRecord* record = job.RunRecordAt(run, plane);
  // A fatal assertion leaves this helper only, so it guards the writes below while the calling
  // test goes on.
  ASSERT_NE(record, nullptr);
  // The record carries its own mass unit, so callers pass kilograms although the settings show
  // grams: 0.012 here reads back as 12.
  record->massUnit = m7100::kUnitKilogram;
  record->weightMass = kg;
  record->weightAngle = angle;
}

// Taking material away at the opposite side equals adding it, so 12 g at 30 degrees becomes -12 g
// at 30 - 180 = -150 degrees.
TEST(BalancerResultsTest, RemovalShowsTheWeightNegatedOpposite) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  PutWeight(job, 2, 0, 0.012, 30.0);
  double mass = 0.0;
  double angle = 0.0;
  ASSERT_TRUE(job.GetCorrectionWeight(2, 0, mass, angle));
  EXPECT_DOUBLE_EQ(mass, 12.0);
  EXPECT_DOUBLE_EQ(angle, 30.0);
  job.settings.correctionByRemoval = 1;
  ASSERT_TRUE(job.GetCorrectionWeight(2, 0, mass, angle));
  EXPECT_DOUBLE_EQ(mass, -12.0);
  EXPECT_DOUBLE_EQ(angle, -150.0);
  // The weight is still in the record. The status alone makes the query fail, and the mass must
  // then come back undefined, not as the old number.
  job.RunRecordAt(2, 0)->status = BalancerRunRecord::kSingular;
  EXPECT_FALSE(job.GetCorrectionWeight(2, 0, mass, angle));
  EXPECT_TRUE(m7100::IsUndefined(mass));
}

TEST(BalancerResultsTest, SplitsOntoAnglesAndPositions) {
  double m1 = 0.0;
  double m2 = 0.0;
  // The weight lies midway between the two angles, so both parts are 10 * cos(45) = 7.071. They
  // add up to more than 10 because they add as vectors.
  ASSERT_TRUE(SplitWeight(45.0, 10.0, 0.0, 90.0, m1, m2));
  EXPECT_NEAR(m1, 7.0710678118654755, 1e-12);
  EXPECT_NEAR(m2, 7.0710678118654755, 1e-12);
  // Angles on one line give no finite split.
  for (double a2 : {180.0, 0.0, -180.0, 540.0}) EXPECT_FALSE(SplitWeight(45.0, 10.0, 0.0, a2, m1, m2)) << a2;

  struct Case {
    double theta;
    int n;
    int position1, position2;
  };
  // Positions count from 1 at 0 degrees, and the pair encloses the weight. With 8 positions the
  // step is 45 degrees, so 359.9 and -10 (350) lie between position 8 at 315 and position 1. 725
  // wraps to 5, and 200 with step 120 lies between 120 and 240, positions 2 and 3. An angle
  // exactly on a position takes that one and the next.
  const Case cases[] = {{359.9, 8, 8, 1}, {0.0, 8, 1, 2}, {-10.0, 8, 8, 1}, {725.0, 6, 1, 2}, {200.0, 3, 2, 3}};
  for (const Case& c : cases) {
    int k1 = 0;
    int k2 = 0;
    ASSERT_TRUE(SplitOntoPositions(c.theta, 5.0, c.n, k1, k2, m1, m2)) << c.theta;
    EXPECT_EQ(k1, c.position1) << c.theta;
    EXPECT_EQ(k2, c.position2) << c.theta;
    // The two masses add up to the weight as vectors.
    const double step = 360.0 / c.n;
    // Comparing vectors instead of angles keeps the check independent of wrapping, as with -10
    // against 350 degrees.
    const Complex sum = Polar(m1, step * (k1 - 1)) + Polar(m2, step * (k2 - 1));
    EXPECT_NEAR(std::abs(sum - Polar(5.0, c.theta)), 0.0, 1e-9) << c.theta;
  }
}

// One weight of 10 g at 45 degrees is read back under changing ranges and position settings. The
// steps build on each other, since each leaves its range or position bytes in the job for the
// next.
TEST(BalancerResultsTest, SplitCorrectionKinds) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  PutWeight(job, 2, 0, 0.010, 45.0);
  Split split;
  ASSERT_TRUE(job.GetSplitCorrection(2, 0, split));
  EXPECT_EQ(split.kind, Split::Plain);

  job.SetRunRange(2, 0, 0.0, 90.0);
  ASSERT_TRUE(job.GetSplitCorrection(2, 0, split));
  EXPECT_EQ(split.kind, Split::Angles);
  EXPECT_NEAR(split.mass1, 7.0710678, 1e-6);
  EXPECT_EQ(split.angle2, 90.0);

  // Two angles on one line cannot carry a weight at 45 degrees, so the query still succeeds but
  // falls back to the unsplit weight.
  job.SetRunRange(2, 0, 0.0, 180.0);
  ASSERT_TRUE(job.GetSplitCorrection(2, 0, split));
  EXPECT_EQ(split.kind, Split::Plain) << "angles 180 degrees apart: no infinite masses";
  EXPECT_DOUBLE_EQ(split.mass, 10.0);

  // The range of 0 and 180 degrees is still stored, yet the position count takes precedence over
  // it.
  job.settings.fixedPositions1 = 8;
  ASSERT_TRUE(job.GetSplitCorrection(2, 0, split));
  EXPECT_EQ(split.kind, Split::Positions);
  EXPECT_EQ(split.position1, 2) << "equal position bytes: the automatic split (45 degrees is position 2)";
  // The stored bytes count from 0 and the reported positions from 1. Bytes 0 and 2 are positions 1
  // and 3, at 0 and 90 degrees, which gives the same 7.071 g as the angle split.
  job.SetRunPositions(2, 0, 0, 2);
  ASSERT_TRUE(job.GetSplitCorrection(2, 0, split));
  EXPECT_EQ(split.position1, 1) << "different bytes are the indices";
  EXPECT_EQ(split.position2, 3);
  EXPECT_NEAR(split.mass1, 7.0710678, 1e-6);
  // Byte 4 is position 5, at 180 degrees, so the pair lies on one line again.
  job.SetRunPositions(2, 0, 0, 4);
  ASSERT_TRUE(job.GetSplitCorrection(2, 0, split));
  EXPECT_EQ(split.kind, Split::Plain) << "positions 180 degrees apart";
  EXPECT_FALSE(job.GetSplitCorrection(6, 0, split));
}

// The total is the vector sum of the weights of runs 1 to 3. The weight in run 0 is the trial
// weight and counts only when it stays mounted.
TEST(BalancerResultsTest, TotalCorrectionAddsTheKeptTrialWeight) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  Complex expected(0.0, 0.0);
  for (int run = 1; run <= 3; ++run) {
    const BalancerRunRecord& r = *job.GetRunRecord(run, 0);
    // Computed weights are stored in kilograms, hence the factor 1000 to reach the grams of the
    // result.
    expected += Polar(r.weightMass * 1000.0, r.weightAngle);
  }
  Split total;
  ASSERT_TRUE(job.GetTotalCorrection(0, total));
  EXPECT_NEAR(total.mass, std::abs(expected), 1e-9);
  EXPECT_NEAR(total.angle, Degrees(expected), 1e-9);
  // The flag is set directly, not through ApplySettings, so the stored weights stay as they were
  // and only the 10 g trial weight joins the sum.
  job.settings.keepFlags = 1;
  ASSERT_TRUE(job.GetTotalCorrection(0, total));
  expected += Polar(kOneTrialGrams, 0.0);
  EXPECT_NEAR(total.mass, std::abs(expected), 1e-9);
  EXPECT_NEAR(total.angle, Degrees(expected), 1e-9);
  job.settings.fixedPositions1 = 12;
  ASSERT_TRUE(job.GetTotalCorrection(0, total));
  EXPECT_EQ(total.kind, Split::Positions);
}

// The permissible unbalance is grade / (2 * pi * speed) * rotor mass. A grade in mm/s and a mass
// in kg give kg mm: 2.5 / 157.08 * 100 = 1.5915, or 1591.5 in g mm.
TEST(BalancerResultsTest, PermissibleUnbalanceAndSpeedFallbacks) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  job.settings.qualityGrade = 2.5;
  job.settings.rotorMassKg = 100.0;
  double unbalance = 0.0;
  ASSERT_TRUE(job.GetPermissibleUnbalance(0, 0, job.settings, unbalance));
  EXPECT_NEAR(unbalance, 2.5 / (2.0 * kPi * 25.0) * 100.0, 1e-12);
  EXPECT_NEAR(unbalance, 1.5915, 1e-4);
  EXPECT_NEAR(job.GetPermissibleUnbalanceInUnit(0, 0), 1.5915, 1e-4);
  BalancerSettings imperial = job.settings;
  imperial.unbalanceUnit = m7100::kUnitGramMillimeter;
  EXPECT_NEAR(job.GetPermissibleUnbalanceFor(0, 0, imperial), 1591.5, 0.1);

  // The fixed speed first; 0 or no value falls back to the measured, then the nominal speed.
  struct Case {
    double fixed;
    double recordRpm;
    double nominal;
    double hz;
    bool ok;
  };
  // The fixed and nominal speeds are in Hz but the record's is in RPM, so 1500 stands for 25 Hz. A
  // negative or NaN measured speed is passed over like a missing one, and the query fails when all
  // three are unusable.
  const Case cases[] = {{30.0, kRpm25Hz, 20.0, 30.0, true},
                        {0.0, kRpm25Hz, 20.0, 25.0, true},
                        {m7100::UndefinedValue(), kRpm25Hz, 20.0, 25.0, true},
                        {0.0, m7100::UndefinedValue(), 20.0, 20.0, true},
                        {0.0, -5.0, 20.0, 20.0, true},
                        {0.0, std::nan(""), 20.0, 20.0, true},
                        {0.0, 0.0, 0.0, 0.0, false}};
  for (const Case& c : cases) {
    ProjectBalancer speeds;
    MakeOnePlaneJob(speeds);
    speeds.settings.fixedSpeedHz = c.fixed;
    // Set after the job is built, because storing the initial run writes the nominal speed itself.
    speeds.settings.nominalSpeedHz = c.nominal;
    speeds.RunRecordAt(0, 0)->speed = c.recordRpm;
    double hz = 0.0;
    EXPECT_EQ(speeds.GetRotationSpeed(0, 0, speeds.settings, hz), c.ok) << c.fixed << " " << c.recordRpm;
    if (c.ok) {
      EXPECT_NEAR(hz, c.hz, 1e-12) << c.fixed << " " << c.recordRpm;
    }
  }
  job.settings.qualityGrade = 0.0;
  EXPECT_FALSE(job.GetPermissibleUnbalance(0, 0, job.settings, unbalance));
  EXPECT_TRUE(m7100::IsUndefined(job.GetBalanceGrade()));
}

TEST(BalancerResultsTest, PermissibleMassAndResidualsNeedARadius) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  job.settings.qualityGrade = 2.5;
  job.settings.rotorMassKg = 100.0;
  double mass = 0.0;
  EXPECT_FALSE(job.GetPermissibleMass(0, mass)) << "radius 0";
  double unbalance = 0.0;
  double grade = 0.0;
  // Without a radius a mass cannot be turned into an unbalance. These calls still return true, so
  // a caller must test the values for undefined.
  EXPECT_TRUE(job.GetPlaneResidualUnbalance(2, 0, unbalance, grade));
  EXPECT_TRUE(m7100::IsUndefined(unbalance));
  EXPECT_TRUE(job.GetResidualUnbalance(2, unbalance, grade));
  EXPECT_TRUE(m7100::IsUndefined(grade));

  job.settings.radius1Mm = 200.0;
  ASSERT_TRUE(job.GetPermissibleMass(0, mass));
  const double permissible = 2.5 / (2.0 * kPi * 25.0) * 100.0;
  // 1.5915 / 200 * 8 * 1000 gives about 63.7 g, where the 1000 turns kilograms into grams.
  EXPECT_NEAR(mass, permissible / 1.0 / 200.0 * 8.0 * 1000.0, 1e-9) << "grams, with the instrument's factor 8";

  ASSERT_TRUE(job.GetPlaneResidualUnbalance(2, 0, unbalance, grade));
  const double kg = job.GetRunRecord(2, 0)->weightMass;
  EXPECT_NEAR(unbalance, kg * 200.0, 1e-12);
  // This is the permissible formula solved for the grade: unbalance over rotor mass, times the
  // angular speed.
  EXPECT_NEAR(grade, kg * 200.0 / 100.0 * 2.0 * kPi * 25.0, 1e-9);
  double total = 0.0;
  ASSERT_TRUE(job.GetResidualUnbalance(2, total, grade));
  EXPECT_NEAR(total, unbalance, 1e-12);
  EXPECT_FALSE(job.GetResidualUnbalance(0, total, grade)) << "not a result run";
  EXPECT_FALSE(job.GetResidualUnbalance(4, total, grade)) << "not complete";

  ProjectBalancer two;
  MakeTwoPlaneJob(two);
  two.settings.radius1Mm = 100.0;
  EXPECT_EQ(two.PlaneRadius(1), 100.0) << "plane 2 takes plane 1's radius when its own is 0";
  two.settings.radius2Mm = 150.0;
  ASSERT_TRUE(two.GetResidualUnbalance(3, total, grade));
  // The planes' unbalances add as plain magnitudes, each mass times its own radius, without regard
  // to their angles.
  EXPECT_NEAR(total, two.GetRunRecord(3, 0)->weightMass * 100.0 + two.GetRunRecord(3, 1)->weightMass * 150.0, 1e-12);
}

TEST(BalancerResultsTest, VibrationReductionAndWeightStates) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  double initial = 0.0;
  double reduction = 0.0;
  ASSERT_TRUE(job.GetVibrationReduction(2, 0, initial, reduction));
  EXPECT_EQ(initial, kOneInitial.amplitude);
  // 100 - 1.2 * 100 / 4.0 gives a reduction of 70 percent.
  EXPECT_NEAR(reduction, 100.0 - kOneCorrections[0].amplitude * 100.0 / kOneInitial.amplitude, 1e-12);
  EXPECT_FALSE(job.GetVibrationReduction(1, 0, initial, reduction)) << "the trial run";

  // The list holds one state per plane. States are worked out from the current settings at each
  // call, so flipping a keep flag changes them without touching the runs.
  EXPECT_EQ(job.GetPlaneWeightStates(1), std::vector<int>{2});
  job.settings.keepFlags = 1;
  EXPECT_EQ(job.GetPlaneWeightStates(1), std::vector<int>{1});
  EXPECT_EQ(job.GetPlaneWeightStates(2), std::vector<int>{0});

  ProjectBalancer two;
  MakeTwoPlaneJob(two);
  EXPECT_EQ(two.GetPlaneWeightStates(1), (std::vector<int>{3, 0}));
  EXPECT_EQ(two.GetPlaneWeightStates(2), (std::vector<int>{0, 2}));
  two.settings.keepOption2 = 1;
  EXPECT_EQ(two.GetPlaneWeightStates(2), (std::vector<int>{2, 2}));
  // Both keep bits are set while keepOption2 is still 1, and the bits decide: the entries of run 2
  // change from 2 to 1.
  two.settings.keepFlags = 3;
  EXPECT_EQ(two.GetPlaneWeightStates(2), (std::vector<int>{1, 1}));
  EXPECT_EQ(two.GetPlaneWeightStates(1), (std::vector<int>{1, 0}));
}

TEST(BalancerResultsTest, CheckersAndBounds) {
  ProjectBalancer job;
  job.settings.mode = 2;
  job.settings.fixedPositions1 = 8;
  job.settings.fixedPositions2 = 5;
  // The argument true selects plane 2 and its 5 positions, false plane 1 and its 8. The list holds
  // the lower bound first and the upper second.
  const IntConstraintList checkers = job.MakePositionChecker(true);
  ASSERT_EQ(checkers.size(), 2u);
  struct Case {
    int value;
    int min, max;
  };
  // Both ends are allowed: 1 and 5 pass. Below the range the lower check answers 2, above it the
  // upper check answers 4, and 0 means accepted.
  for (const Case& c : {Case{0, 2, 0}, Case{1, 0, 0}, Case{5, 0, 0}, Case{6, 0, 4}}) {
    EXPECT_EQ(checkers[0]->Check(c.value), c.min) << c.value;
    EXPECT_EQ(checkers[1]->Check(c.value), c.max) << c.value;
  }
  EXPECT_EQ(job.MakePositionChecker(false)[1]->GetBound(), 8);

  EXPECT_NE(m7100::CheckConstraints(BalancerLimits::PositiveBounds(), 0.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(BalancerLimits::AngleBounds(), -360.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(BalancerLimits::AngleBounds(), 360.5), 4);
  BalancerSettings settings;  // RPM and g
  const m7100::ConstraintList speeds = BalancerLimits::BoundsInUnit1(settings);
  // Bounds follow the unit in the settings. The mass limit is 1000000 in grams and 1000 in
  // kilograms, the same weight.
  EXPECT_DOUBLE_EQ(speeds[1]->GetBound(), 300000.0);
  const m7100::ConstraintList masses = BalancerLimits::BoundsInUnit2(settings);
  EXPECT_DOUBLE_EQ(masses[1]->GetBound(), 1000000.0);
  settings.massUnit = m7100::kUnitKilogram;
  EXPECT_DOUBLE_EQ(BalancerLimits::BoundsInUnit2(settings)[1]->GetBound(), 1000.0);
}

}  // namespace
