/*
 * Checks how the run list of a balancing job grows, shrinks and is recalculated. Storing the last
 * vector of a run appends an empty one, so a job with n stored runs counts n + 1. Changing an
 * earlier vector, a trial weight or a setting empties or removes what depended on it. The tests
 * read these effects through the run count, the data queries and the records. Many steps act on
 * the state left by the step before, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BalancerFixture.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using m7100::ProjectBalancer;
using Record = BalancerRunRecord;

TEST(BalancerRunsTest, RunKindsByIndex) {
  struct Case {
    int run;
    int planes;
    std::uint32_t kind;
    std::uint32_t later;
  };
  // Kind 1 is the initial run, 2 a trial run and 3 the first correction. Each plane has its own
  // trial run, so the first correction is run 2 with one plane and run 3 with two. From the next
  // run on the later flag is set and the kind starts again at 1: run 3 with one plane is kind 1,
  // run 5 is kind 3.
  const Case cases[] = {{0, 1, 1, 0}, {1, 1, 2, 0}, {2, 1, 3, 0}, {3, 1, 1, 1}, {5, 1, 3, 1},
                        {0, 2, 1, 0}, {2, 2, 2, 0}, {3, 2, 3, 0}, {4, 2, 1, 1}, {6, 2, 3, 1}};
  for (const Case& c : cases) {
    std::uint32_t kind = 0;
    // A start value that no case expects, so an output left unwritten shows up.
    std::uint32_t later = 9;
    ProjectBalancer::RunKindOf(c.run, c.planes, kind, later);
    EXPECT_EQ(kind, c.kind) << c.run << "/" << c.planes;
    EXPECT_EQ(later, c.later) << c.run << "/" << c.planes;
  }
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  // Run 4 of two planes is the second correction, and its records must carry the same kind and
  // flag as the function gives.
  EXPECT_EQ(job.GetRunRecord(4, 1)->runKind, 1u);
  EXPECT_EQ(job.GetRunRecord(4, 1)->laterCorrection, 1u);
  EXPECT_EQ(job.GetRunRecord(4, 1)->sensorIndex, 1);
}

TEST(BalancerRunsTest, AppendRunOnlyAfterACompleteRun) {
  ProjectBalancer job;
  job.settings = TestSettings(2);
  job.ResizeChannelTable(2);
  // The numbers 4 and 7 reach the records of planes 1 and 2 when the run is appended, so the table
  // has to be set first.
  const BalancerChannelEntry channels[2] = {{0, 4}, {0, 7}};
  ASSERT_TRUE(job.SetChannelTable(channels));
  ASSERT_TRUE(job.AppendRun());
  ASSERT_EQ(job.GetRunRecords().size(), 2u) << "run 0 with one record per plane";
  const Record& fresh = *job.GetRunRecord(0, 1);
  // A new record starts with units of its own, here Hz, although the settings show speeds in RPM.
  EXPECT_EQ(fresh.speedUnit, m7100::kUnitHz);
  EXPECT_EQ(fresh.massUnit, m7100::kUnitGram);
  EXPECT_EQ(fresh.channel, 7);
  EXPECT_EQ(fresh.runKind, 1u);
  EXPECT_NE(fresh.time.dwHighDateTime, 0u);
  EXPECT_FALSE(job.AppendRun()) << "the last run is incomplete";
  ASSERT_TRUE(Store(job, 0, 0, kTwo[0][0]));
  // One of the two sensors is still missing, so run 0 is not complete and nothing is appended.
  EXPECT_EQ(job.RunCount(), 1);
  ASSERT_TRUE(Store(job, 0, 1, kTwo[0][1]));
  EXPECT_EQ(job.RunCount(), 2) << "a complete run 0 brings run 1";
  // The vector was stored with 1500 RPM, and the setting holds Hz: 1500 / 60 = 25.
  EXPECT_EQ(job.settings.nominalSpeedHz, 25.0) << "the initial run sets the nominal speed";
  EXPECT_EQ(job.GetRunRecord(0, 1)->channel, 7);
}

// Every later run was computed from the vectors before it, so a new vector in run 0 makes runs 1
// to 4 worthless. They go, and the completed run 0 then brings an empty run 1.
TEST(BalancerRunsTest, StoringIntoAnEarlierRunDropsTheLaterOnes) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  ASSERT_EQ(job.RunCount(), 5);
  ASSERT_TRUE(Store(job, 0, 0, {5.0, 10.0}));
  EXPECT_EQ(job.RunCount(), 2) << "run 0 and the run appended after it";
  EXPECT_FALSE(job.RunHasAnyData(1));
  EXPECT_FALSE(job.StoreRunVector(5, 0, Stamp(1), 0, 1.0, 1.0, 1.0)) << "no such run";
}

// The trial run of plane index p is run p + 1. Changing the weight of index 1 therefore empties
// run 2 and drops the runs after it, which leaves runs 0 to 2, while run 1 was measured with the
// other weight and stays.
TEST(BalancerRunsTest, TrialWeightChangeResetsItsTrialRun) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  job.SetTrialWeight(1, 20.0, 45.0);
  EXPECT_EQ(job.RunCount(), 3);
  EXPECT_FALSE(job.RunHasAnyData(2));
  EXPECT_TRUE(job.RunHasAnyData(1));
  double mass = 0.0;
  double angle = 0.0;
  ASSERT_TRUE(job.GetTrialWeight(1, mass, angle));
  EXPECT_DOUBLE_EQ(mass, 20.0);
  EXPECT_EQ(angle, 45.0);
  job.settings.massUnit = m7100::kUnitKilogram;
  job.SetTrialWeight(0, 0.015, 0.0);
  // Trial weights live in the records of run 0, which hold grams. The 0.015 is read in the unit of
  // the settings, now kilograms, and converted to 15.
  EXPECT_DOUBLE_EQ(job.GetRunRecord(0, 0)->weightMass, 15.0) << "kept in the record's own unit";
  EXPECT_EQ(job.RunCount(), 2);
  EXPECT_TRUE(job.PlaneHasTrialWeight(1));
  // False here does not mean that the plane has a trial weight, as a plane outside the job also
  // gives false.
  EXPECT_FALSE(job.PlaneLacksTrialWeight(3)) << "no such plane";
}

TEST(BalancerRunsTest, AnglesCountingOnlyWithoutData) {
  ProjectBalancer job;
  job.settings = TestSettings(4);
  // The return value is the counting in force after the call, so a refused change gives back the
  // old value.
  EXPECT_EQ(job.SetAnglesCounting(1), 1);
  EXPECT_EQ(job.settings.angleCounting, 1);
  ASSERT_TRUE(job.AppendRun());
  ASSERT_TRUE(Store(job, 0, 0, kOneInitial));
  ASSERT_TRUE(job.StoreEnteredCoefficient(0, 0, Stamp(2), 100.0, 10.0));
  // Only the entered coefficient is left: no vector anywhere, still data.
  job.RunRecordAt(0, 0)->Reset(true);
  job.RunRecordAt(1, 0)->ClearWeight();
  ASSERT_FALSE(job.RunHasAnyData(0));
  ASSERT_FALSE(job.RunHasAllVectors(1));
  // The vector queries above report nothing, so a guard built on them alone would let the change
  // through.
  EXPECT_EQ(job.SetAnglesCounting(0), 1) << "refused";
  EXPECT_EQ(job.settings.angleCounting, 1);
}

TEST(BalancerRunsTest, ApplySettingsDiscardsOrClearsPositions) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  job.SetRunRange(3, 0, 10.0, 50.0);
  job.SetRunPositions(3, 0, 1, 2);

  BalancerSettings positions = job.settings;
  positions.fixedPositions1 = 6;
  // A new position count leaves measurements and weights valid, so all 6 runs stay. Only the
  // stored ranges and position bytes are cleared, because they referred to the old layout.
  EXPECT_FALSE(job.SettingsDiscardRuns(positions));
  ASSERT_TRUE(job.ApplySettings(&positions));
  EXPECT_EQ(job.RunCount(), 6);
  EXPECT_EQ(job.GetRunRecord(3, 0)->position2, 0);
  EXPECT_FALSE(job.RunRecordHasRange(3, 0));

  // Copied after the first change was applied, so the nominal speed is the only difference and
  // must be what discards the runs.
  BalancerSettings speed = job.settings;
  speed.nominalSpeedHz = 30.0;
  EXPECT_TRUE(job.SettingsDiscardRuns(speed));
  ASSERT_TRUE(job.ApplySettings(&speed));
  EXPECT_EQ(job.RunCount(), 0);
  EXPECT_FALSE(job.ApplySettings(nullptr));

  ProjectBalancer planes;
  MakeTwoPlaneJob(planes, 2);
  BalancerSettings one = planes.settings;
  // Going from two planes to one changes the number of records per run, so the runs go and the
  // channel table shrinks to one entry.
  one.mode = 4;
  ASSERT_TRUE(planes.ApplySettings(&one));
  EXPECT_EQ(planes.RunCount(), 0);
  EXPECT_EQ(planes.GetChannelTable().size(), 1u);
}

TEST(BalancerRunsTest, KeepChangesRecalculateAndDrop) {
  struct Case {
    std::uint8_t keepBefore, keepAfter, optionBefore, optionAfter;
    int plane;
  };
  // Bit 0 of the keep flags belongs to plane 1 and bit 1 to plane 2. The result is the plane
  // number counted from 1, or -1 for no change that matters. The option alone counts as a change
  // of plane 1, but not while bit 0 is set before and after, as the fifth case shows.
  const Case cases[] = {{0, 0, 0, 0, -1}, {0, 1, 0, 0, 1}, {0, 2, 0, 0, 2}, {0, 0, 0, 1, 1},
                        {1, 1, 0, 1, -1}, {3, 1, 0, 0, 2}, {1, 0, 1, 1, 1}};
  for (const Case& c : cases) {
    ProjectBalancer job;
    job.settings = TestSettings(2);
    job.settings.keepFlags = c.keepBefore;
    job.settings.keepOption2 = c.optionBefore;
    BalancerSettings next = job.settings;
    next.keepFlags = c.keepAfter;
    next.keepOption2 = c.optionAfter;
    EXPECT_EQ(job.FirstChangedKeepPlane(next), c.plane)
        << int(c.keepBefore) << int(c.keepAfter) << int(c.optionBefore) << int(c.optionAfter);
  }

  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  auto weight = [&job](int plane) {
    const Record& r = *job.GetRunRecord(2, plane);
    return Polar(r.weightMass, r.weightAngle);
  };
  // Taken before the settings are applied, because the recalculation overwrites the weights of run
  // 2 in place.
  const Complex before[2] = {weight(0), weight(1)};
  BalancerSettings kept = job.settings;
  kept.keepFlags = 2;  // the second trial weight stays: the first correction changes
  ASSERT_TRUE(job.ApplySettings(&kept));
  EXPECT_EQ(job.RunCount(), 3) << "the correction runs after the changed result go";
  EXPECT_TRUE(job.IsRunComplete(2));
  // Against the vibration with the second trial weight on, plane 2 needs that much less.
  EXPECT_NEAR(std::abs(weight(0) - before[0]), 0.0, 1e-12);
  // The kept trial weight is 12 g at 90 degrees, written as 0.012 because computed weights are
  // stored in kilograms. It already does part of plane 2's correction, so it is subtracted as a
  // vector.
  EXPECT_NEAR(std::abs(weight(1) - (before[1] - Polar(0.012, 90.0))), 0.0, 1e-12);

  ProjectBalancer option;
  MakeTwoPlaneJob(option);
  option.SetKeepResult(1);
  EXPECT_EQ(option.settings.keepOption2, 1);
  // The option takes the same path as a changed flag: run 2 remains as the result and the
  // correction runs go.
  EXPECT_EQ(option.RunCount(), 3);
}

TEST(BalancerRunsTest, AngleModesAndPositionCounts) {
  ProjectBalancer job;
  job.settings.rotationDirection = 2;
  // Direction 2 gives every run the same angle mode, while direction 0 switches between 0 and 1
  // from run to run.
  for (int run = 0; run < 4; ++run) EXPECT_EQ(job.RunAngleMode(run), 2u);
  job.settings.rotationDirection = 0;
  const std::uint32_t alternating[4] = {0, 1, 0, 1};
  for (int run = 0; run < 4; ++run) EXPECT_EQ(job.RunAngleMode(run), alternating[run]);

  struct Case {
    std::uint8_t first, second;
    int count2;
    bool any, all;
  };
  // A count of 0 for plane 2 takes over plane 1's, so 6 and 0 give 6, whereas 1 gives no positions
  // at all. Fewer than 3 positions do not count as fixed positions, so with 2 and 8 only plane 2
  // uses them.
  const Case cases[] = {{6, 0, 6, true, true}, {6, 1, 0, true, false}, {2, 8, 8, true, false},
                        {0, 0, 0, false, false}, {3, 3, 3, true, true}};
  for (const Case& c : cases) {
    ProjectBalancer two;
    two.settings.mode = 2;
    two.settings.fixedPositions1 = c.first;
    two.settings.fixedPositions2 = c.second;
    EXPECT_EQ(two.PositionCount(1), c.count2) << int(c.first) << "/" << int(c.second);
    EXPECT_EQ(two.UsesFixedPositions(true), c.count2 > 2);
    EXPECT_EQ(two.AnyPlaneUsesFixedPositions(), c.any) << int(c.first) << "/" << int(c.second);
    EXPECT_EQ(two.AllPlanesUseFixedPositions(), c.all) << int(c.first) << "/" << int(c.second);
  }
}

TEST(BalancerRunsTest, WarningsPromotedAndRecordsInvalidated) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  job.RunRecordAt(1, 0)->warnings = Record::kWeakEffect;
  // Promotion turns the warning into the record's status, which costs the run its weight. The runs
  // after it were based on that weight and are dropped, leaving runs 0 and 1.
  job.PromoteRunWarnings(1);
  EXPECT_EQ(job.GetRunRecord(1, 0)->status, Record::kWeakEffect);
  EXPECT_FALSE(job.GetRunRecord(1, 0)->HasWeight());
  EXPECT_EQ(job.RunCount(), 2);
  std::uint8_t flags = 0;
  EXPECT_FALSE(job.GetRunRecordFlags(4, 0, flags));
  // For a missing record the call fails and sets all eight bits, so a caller that looks only at
  // the flags still sees errors.
  EXPECT_EQ(flags, 255);

  ProjectBalancer clean;
  MakeOnePlaneJob(clean);
  const double mass = clean.GetRunRecord(1, 0)->weightMass;
  EXPECT_TRUE(clean.PromoteRecordWarnings(1, 0)) << "no warnings: nothing changes";
  EXPECT_EQ(clean.GetRunRecord(1, 0)->weightMass, mass);
  EXPECT_EQ(clean.RunCount(), 5);
  clean.InvalidateRunAll(2);
  // Run 2 itself stays as an empty run and only those after it are removed, so run 1 is the last
  // complete one.
  EXPECT_EQ(clean.RunCount(), 3);
  EXPECT_FALSE(clean.RunHasAnyData(2));
  EXPECT_EQ(clean.LastCompleteRun(), 1);
}

// Stands in for a display: it keeps the curve setup and every point in the order received, so a
// test can check order as well as values.
class RecordingSeries : public BalancerVectorSeries {
 public:
  void Init(int curves, const m7100::Unit& unit, int detector) override {
    this->curves = curves;
    this->unit = unit;
    this->detector = detector;
  }
  void Append(int curve, double re, double im) override { points.push_back({curve, Complex(re, im)}); }
  int curves = 0;
  m7100::Unit unit;
  int detector = 0;
  std::vector<std::pair<int, Complex>> points;
};

// Points arrive sensor by sensor, with the runs in order inside each. With three runs, points 0 to
// 2 belong to curve 0 and point 4 is run 1 of the second sensor.
TEST(BalancerRunsTest, VectorSeriesAndLargestAmplitude) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job, 3);
  RecordingSeries series;
  job.GetRunVectorDisplay(series);
  EXPECT_EQ(series.curves, 2);
  EXPECT_EQ(series.unit, m7100::kUnitMmPerS);
  EXPECT_EQ(series.detector, 3);
  ASSERT_EQ(series.points.size(), 6u) << "runs 0 to 2 of each sensor; the empty run 3 ends them";
  EXPECT_EQ(series.points[3].first, 1);
  EXPECT_NEAR(std::abs(series.points[4].second - kTwo[1][1].z()), 0.0, 1e-12);
  // The largest value over both sensors is 7.5, from the second sensor in run 2.
  EXPECT_EQ(job.GetMaxRunAmplitude(), 7.5);
  double largest = 0.0;
  ASSERT_TRUE(job.GetRunMaxAmplitude(1, largest));
  EXPECT_EQ(largest, 7.0);
  EXPECT_FALSE(job.GetRunMaxAmplitude(4, largest));
  // Shown as peak-to-peak: twice sqrt(2) the RMS values.
  job.settings.amplitudeMode = 2;
  // The stored RMS values stay the same and are converted when read: 7.5 * 2.828 is about 21.2.
  EXPECT_NEAR(job.GetMaxRunAmplitude(), 7.5 * 2.0 * std::sqrt(2.0), 1e-9);
}

TEST(BalancerRunsTest, FlagBitsName) {
  struct Case {
    std::uint8_t status;
    bool amplitude, phase, speed, weight;
  };
  // Each status bit marks the values it makes unusable. 0x01 and 0x04 spoil all four and 0x08 all
  // but the weight, 0x02 and 0x10 only the speed, while 0x20, 0x40 and 0x80 stand for weight,
  // phase and amplitude alone.
  const Case cases[] = {{0, false, false, false, false}, {0x01, true, true, true, true}, {0x04, true, true, true, true},
                        {0x08, true, true, true, false},  {0x02, false, false, true, false}, {0x10, false, false, true, false},
                        {0x20, false, false, false, true}, {0x40, false, true, false, false}, {0x80, true, false, false, false}};
  ProjectBalancer job;
  job.settings = TestSettings(4);
  ASSERT_TRUE(job.AppendRun());
  for (const Case& c : cases) {
    job.RunRecordAt(0, 0)->status = c.status;
    bool a = false, p = false, s = false, w = false;
    job.GetRunRecordFlagBits(0, 0, a, p, s, w);
    EXPECT_EQ(a, c.amplitude) << int(c.status);
    EXPECT_EQ(p, c.phase) << int(c.status);
    EXPECT_EQ(s, c.speed) << int(c.status);
    EXPECT_EQ(w, c.weight) << int(c.status);
  }
  // Cleared first, so that the call itself must set all four for a run that does not exist.
  bool a = false, p = false, s = false, w = false;
  job.GetRunRecordFlagBits(3, 0, a, p, s, w);
  EXPECT_TRUE(a && p && s && w) << "a missing record";
}

}  // namespace
