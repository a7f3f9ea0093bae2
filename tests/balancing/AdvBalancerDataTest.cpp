/*
 * Exercises a balancing job held in memory: its defaults and size rules, the run checks, the
 * grouping of points, and what a settings change keeps or drops. The check tests build a job with
 * MakeJob(planes, points), fill it through SetRunVector and SetTrialWeight, call a check and
 * compare the bits it leaves in the job's flags or warnings. Run 0 is the reference run, run p
 * from 1 to the plane count belongs to the trial weight of plane p, and higher runs follow the
 * trial runs. Trial weights are written by run number but read from index 0, so SetTrialWeight(1,
 * ...) shows up in GetTrialWeight(0).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AdvJobFixture.h"
#include "balancing/AdvBalancerData.h"

namespace pm::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AdvBalancerDataTest, ANewJobAndNormalisedSettings) {
  AdvBalancerData job;
  EXPECT_EQ(job.GetPlaneCount(), 1);
  EXPECT_EQ(job.GetPointCount(), 1);
  EXPECT_EQ(job.GetMassTable().size(), 2u);
  EXPECT_EQ(job.GetResidualTable().size(), 2u);
  EXPECT_TRUE(job.GetToleranceTable().empty());
  EXPECT_TRUE(job.GetSettings().vibrationUnit.Is(5, 5));
  EXPECT_TRUE(job.GetSettings().massUnit.Is(18, 4));
  EXPECT_TRUE(job.GetSettings().speedUnit.Is(13, 4));

  // There must be at least as many points as planes, so 2 points are raised to 3. The lists then
  // grow to the new counts with different fill values: channel 0, remove flag 1 (weight taken off)
  // and keep flag 0. Entries already present stay as they were.
  AdvBalancerSettings s;
  s.planes = 3;
  s.points = 2;
  s.pointChannels = {4, 5};
  s.removeTrialWeight = {0};
  s.keepTemporarily = {1};
  s.NormalizeSizes();
  EXPECT_EQ(s.points, 3u);
  EXPECT_EQ(s.pointChannels, (std::vector<std::int32_t>{4, 5, 0}));
  EXPECT_EQ(s.removeTrialWeight, (std::vector<std::uint8_t>{0, 1, 1}));
  EXPECT_EQ(s.keepTemporarily, (std::vector<std::uint8_t>{1, 0, 0}));
}

TEST(AdvBalancerDataTest, AccessorsOutOfRangeGiveTheirDefaults) {
  AdvBalancerData job = MakeJob(2, 2);
  SetRunVector(job, 0, {Cplx(1, 0), Cplx(0, 1)});
  job.SetTrialWeight(1, 5.0, m7100::UndefinedValue());
  job.SetTrialWeight(0, 7.0, 1.0);  // run 0 has no trial weight: ignored
  job.SetTrialWeight(3, 7.0, 1.0);  // beyond the planes: ignored
  EXPECT_EQ(job.GetTrialWeightCount(), 1);
  EXPECT_EQ(job.GetTrialWeight(0).angle, 0.0);  // an undefined angle reads as 0
  EXPECT_TRUE(m7100::IsUndefined(job.GetTrialWeight(1).magnitude));
  EXPECT_EQ(job.GetTrialWeight(1).angle, 0.0);
  EXPECT_TRUE(m7100::IsUndefined(job.GetRunValue(0, 2).amplitude));
  EXPECT_TRUE(m7100::IsUndefined(job.GetRunValue(-1, 0).phase));
  EXPECT_TRUE(m7100::IsUndefined(job.GetMass(5, 0, 0).magnitude));
  EXPECT_TRUE(job.GetMasses(0, 3).empty());
  EXPECT_TRUE(job.GetTolerance(9, 0, 3).entries.empty());
  EXPECT_EQ(job.GetSolutionCount(-1), 0);
  EXPECT_EQ(job.GetPointChannel(7), -1);
  EXPECT_EQ(job.GetLastRunIndex(), 0);
  // Peak-to-peak of an RMS amplitude of 1: 2 sqrt 2.
  EXPECT_NEAR(job.GetRunValueInMode(0, 0, 2).amplitude, 2.0 * std::sqrt(2.0), 1e-12);
  // With the job's own mode set to 3 the stored amplitude of 1 comes back unscaled for mode 2, so
  // the factor depends on the mode the job was recorded in as well as on the one asked for.
  job.GetSettings().amplitudeMode = 3;
  EXPECT_NEAR(job.GetRunValueInMode(0, 0, 2).amplitude, 1.0, 1e-12);
}

TEST(AdvBalancerDataTest, SpeedCheckAgainstTheReferenceSpeed) {
  struct Case {
    double reference, speed;
    std::int32_t flags;
  };
  // Against a reference of 190 a difference of 10 (5.3 %) raises 0x02 and one of 9 (4.7 %) does
  // not, above and below alike. A reference of 0.005 raises 0x10 even though the speed equals it.
  // A NaN or undefined speed raises nothing here.
  const Case cases[] = {{190, 200, 0x02}, {190, 199, 0}, {190, 180, 0x02}, {190, 181, 0},
                        {0.005, 0.005, 0x10}, {190, kNaN, 0}, {190, m7100::UndefinedValue(), 0}};
  for (const Case& c : cases) {
    AdvBalancerData job = MakeJob(1, 2);
    SetRunVector(job, 0, {Cplx(1, 0), Cplx(1, 0)}, c.reference);
    SetRunVector(job, 1, {Cplx(2, 0), Cplx(2, 0)}, c.reference);
    // Point 1 alone gets the odd speed while point 0 stays at the reference, so one deviating
    // point is enough to raise the flag.
    AdvBalancerRunValue value = job.GetRunValue(1, 1);
    value.speed = c.speed;
    job.SetRunValue(1, 1, value);
    job.CheckRunSpeed(1);
    EXPECT_EQ(job.GetFlags(), c.flags) << c.reference << " " << c.speed;
  }
}

TEST(AdvBalancerDataTest, TrialEffectAgainstTheReferenceRun) {
  struct Case {
    double change;
    std::int32_t flags, warnings;
  };
  for (const Case& c : {Case{0.005, 0x08, 0}, Case{0.15, 0, 0x08}, Case{0.3, 0, 0}}) {
    AdvBalancerData job = MakeJob(1, 2);
    SetRunVector(job, 0, {Cplx(2, 0), Cplx(0, 1)});
    // Point 0 moves at right angles to its reference vector: from 2 to 2 + 0.6i for a change of
    // 0.3, a relative change of 0.3 while the amplitude grows by just 4 %. The change is therefore
    // that of the vector, not of the amplitude. Point 1 moves along its own direction by half as
    // much, here 0.15.
    SetRunVector(job, 1, {Cplx(2, 2 * c.change), Cplx(0, 1 + c.change / 2)});
    job.SetTrialWeight(1, 10.0, 0.0);
    job.CheckTrialEffect(1);
    EXPECT_EQ(job.GetFlags(), c.flags) << c.change;
    EXPECT_EQ(job.GetWarnings(), c.warnings) << c.change;
  }
  // The trial mass must be a positive finite number.
  for (double mass : {m7100::UndefinedValue(), 0.0, -1.0, kNaN, kInf}) {
    // No runs are stored, yet the flags hold exactly 0x04: a bad mass is reported without the 0x08
    // for a missing effect being added.
    AdvBalancerData job = MakeJob(1, 1);
    job.SetTrialWeight(1, mass, 0.0);
    job.CheckTrialEffect(1);
    EXPECT_EQ(job.GetFlags(), 0x04) << mass;
  }
}

// Remove flags (1, 0, 1): trial run 3 is measured against run 2, trial run 2 against run 0.
TEST(AdvBalancerDataTest, TheReferenceRunFollowsTheWeightsLeftOnTheRotor) {
  // A weight left on the rotor is part of the state the next trial run is compared with. With
  // flags (1, 0, 1) weight 1 is off again before run 2, so run 2 is compared with run 0; weight 2
  // stays on, so run 3 is compared with run 2.
  AdvBalancerData job = MakeJob(3, 1);
  job.GetSettings().removeTrialWeight = {1, 0, 1};
  for (int plane = 1; plane <= 3; ++plane) job.SetTrialWeight(plane, 1.0, 0.0);
  SetRunVector(job, 0, {Cplx(1, 0)});
  SetRunVector(job, 1, {Cplx(3, 0)});
  SetRunVector(job, 2, {Cplx(1.001, 0)});  // barely moved against run 0
  SetRunVector(job, 3, {Cplx(1.0015, 0)});  // barely moved against run 2, much against run 1
  job.CheckTrialEffect(2);
  EXPECT_EQ(job.GetFlags(), 0x08);
  // Cleared so that the 0x08 expected next can come from run 3 alone, not from the check of run 2.
  job.ClearFlags();
  job.CheckTrialEffect(3);
  EXPECT_EQ(job.GetFlags(), 0x08);
  // Now weight 1 stays on and weight 2 comes off, which makes run 1 the reference of run 3: from 3
  // to 1.0015 is a change of about 67 %.
  job.GetSettings().removeTrialWeight = {0, 1, 1};
  job.ClearFlags();
  job.CheckTrialEffect(3);  // now against run 1: a large change
  EXPECT_EQ(job.GetFlags(), 0);
}

TEST(AdvBalancerDataTest, RunValueChecks) {
  struct Case {
    double amplitude, phase;
    bool allowUndefined;
    std::int32_t flags;
  };
  const double none = m7100::UndefinedValue();
  // Allowing undefined values silences a missing amplitude, with or without a phase, but 0x01 is
  // raised otherwise. Zero, negative, NaN and minus infinity count as a wrong amplitude (0x80),
  // and a missing or NaN phase beside a good amplitude gives 0x40.
  const Case cases[] = {{1, 10, false, 0},        {none, 10, false, 0x01},  {none, none, true, 0},
                        {1, none, false, 0x40},   {0, 10, false, 0x80},     {-2, 10, false, 0x80},
                        {kNaN, 10, false, 0x80},  {1, kNaN, false, 0x40},   {-kInf, 10, false, 0x80},
                        // +infinity is the no-value mark, not a measured amplitude.
                        {kInf, 10, false, 0x01},  {kInf, 10, true, 0}};
  for (const Case& c : cases) {
    AdvBalancerData job = MakeJob(1, 1);
    job.SetRunValue(0, 0, AdvBalancerRunValue{0, c.amplitude, c.phase, 25.0});
    job.CheckRun(0, c.allowUndefined);
    EXPECT_EQ(job.GetFlags(), c.flags) << c.amplitude << " " << c.phase;
  }
  // CheckRuns walks runs 0 .. P and the target run.
  AdvBalancerData job = MakeJob(1, 1);
  SetRunVector(job, 0, {Cplx(1, 0)});
  SetRunVector(job, 1, {Cplx(3, 0)});
  job.SetTrialWeight(1, 1.0, 0.0);
  job.CheckRuns(1);
  EXPECT_EQ(job.GetFlags(), 0);
  // Run 3 was not filled in, so taking it as the target run adds the missing-value flag 0x01,
  // although runs 0 and 1 passed just before.
  job.CheckRuns(3);
  EXPECT_EQ(job.GetFlags(), 0x01);
}

TEST(AdvBalancerDataTest, PointGroups) {
  struct Case {
    std::vector<std::int32_t> channels;
    std::vector<int> starts;  // group starts, then M
  };
  // A group ends where a channel would occur a second time in it: 0, 1, 0, 2 splits before the
  // second 0 into points 0-1 and 2-3. Channel -1 does not count as a repeat, so three of them
  // share one group, while 3, 3, 3 gives three groups of one point.
  const Case cases[] = {
      {{0, 1, 0, 2}, {0, 2, 4}},
      {{-1, -1, -1}, {0, 3}},
      {{0, -1, -1, 0, -1, 0}, {0, 3, 5, 6}},
      {{3, 3, 3}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    AdvBalancerData job = MakeJob(1, static_cast<int>(c.channels.size()));
    for (std::size_t j = 0; j < c.channels.size(); ++j) job.SetPointChannel(static_cast<int>(j), c.channels[j]);
    std::vector<int> starts{0};
    while (starts.back() < job.GetPointCount()) starts.push_back(job.NextGroupStart(starts.back()));
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(job.HasSeveralGroups(), c.starts.size() > 2);
    for (std::size_t g = 0; g + 1 < c.starts.size(); ++g)
      for (int point = c.starts[g]; point < c.starts[g + 1]; ++point) {
        // The group comes back as a half-open range, and it is the same whichever of its points is
        // asked about.
        int first = -1, end = -1;
        job.GetPointGroup(point, first, end);
        EXPECT_EQ(first, c.starts[g]);
        EXPECT_EQ(end, c.starts[g + 1]);
      }
  }
  AdvBalancerData job = MakeJob(1, 4);
  for (int j = 0; j < 4; ++j) job.SetPointChannel(j, std::vector<int>{0, 1, 0, 2}[j]);
  // The cursor holds the start of the group to fetch next, so 0 begins the walk whatever first
  // contains. Once it reaches the point count, the next call starts over at point 0 and reports
  // that by returning true.
  int first = -1, cursor = 0;
  EXPECT_FALSE(job.NextGroup(first, cursor));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(cursor, 2);
  EXPECT_FALSE(job.NextGroup(first, cursor));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(cursor, 4);
  EXPECT_TRUE(job.NextGroup(first, cursor));  // wraps
  EXPECT_EQ(first, 0);
  EXPECT_EQ(cursor, 2);
}

TEST(AdvBalancerDataTest, TrialWeightKeeping) {
  struct Case {
    std::vector<std::uint8_t> remove, keep;
    int plane;
    bool kept, keptForNext, removedBefore;
  };
  // Remove flag 0 means kept and 1 means removed; the value 2 in the last case answers false to
  // all three questions. Keeping a weight temporarily carries it into the next plane's run without
  // making it permanent, and has no effect on the last plane, which has no next one.
  const Case cases[] = {
      {{1, 1}, {0, 0}, 0, false, false, true}, {{0, 1}, {0, 0}, 0, true, true, false},
      {{1, 1}, {1, 0}, 0, false, true, true},  {{1, 1}, {0, 1}, 1, false, false, true},  // the last plane
      {{2, 1}, {0, 0}, 0, false, false, false},
  };
  for (const Case& c : cases) {
    AdvBalancerData job = MakeJob(2, 2);
    job.GetSettings().removeTrialWeight = c.remove;
    job.GetSettings().keepTemporarily = c.keep;
    EXPECT_EQ(job.IsTrialWeightKept(c.plane), c.kept);
    EXPECT_EQ(job.IsTrialWeightKeptForNext(c.plane), c.keptForNext);
    EXPECT_EQ(job.IsTrialWeightRemovedBefore(c.plane + 1), c.removedBefore);
  }
}

TEST(AdvBalancerDataTest, SettingsChangesKeepWhatStillFits) {
  // The remove flag of plane 1 of a job with five runs: runs 3 and 4 go with their
  // results, and the trial weights of planes 2 and up.
  AdvBalancerData job = MakeJob(3, 3);
  for (int r = 0; r < 5; ++r) SetRunVector(job, r, {Cplx(1 + r, 0), Cplx(0, 1), Cplx(1, 1)});
  for (int p = 1; p <= 3; ++p) job.SetTrialWeight(p, p, 0.0);
  job.StoreRunResults(4, {{AdvBalancerMass(1, 2)}}, {}, {});
  AdvBalancerSettings s = job.GetSettings();
  s.removeTrialWeight[1] = 0;
  // Flag index 1 belongs to the weight fitted for run 2. Run 2 itself was measured with that
  // weight on, so it still holds; the runs after it do not. That leaves runs 0 to 2 and the first
  // two trial weights. SettingsDiscardRuns stays false for such a partial loss and is true further
  // down, where the plane count changes.
  EXPECT_EQ(job.FirstDifferingRun(s), 2);
  EXPECT_FALSE(job.SettingsDiscardRuns(s));
  bool vib = false, speed = false, mass = false, values = false;
  job.ApplySettings(s, vib, speed, mass, values);
  EXPECT_EQ(job.GetRunCount(), 3);
  EXPECT_EQ(job.GetTrialWeightCount(), 2);
  EXPECT_EQ(job.GetSolutionCount(4), 0);
  EXPECT_TRUE(vib && speed && mass && values);

  // Hz to rpm: every defined speed times 60.
  AdvBalancerData hz = MakeJob(1, 2);
  SetRunVector(hz, 0, {Cplx(1, 0), Cplx(1, 0)}, 25.0);
  hz.SetRunValue(0, 1, AdvBalancerRunValue{0, 1.0, 0.0, m7100::UndefinedValue()});
  AdvBalancerSettings rpm = hz.GetSettings();
  rpm.speedUnit = m7100::kUnitRpm;
  hz.ApplySettings(rpm, vib, speed, mass, values);
  EXPECT_TRUE(speed);
  EXPECT_DOUBLE_EQ(hz.GetRunValue(0, 0).speed, 1500.0);
  EXPECT_TRUE(m7100::IsUndefined(hz.GetRunValue(0, 1).speed));
  EXPECT_TRUE(hz.GetSettings().speedUnit == m7100::kUnitRpm);

  // Velocity to displacement with one value lacking its speed: nothing changes.
  AdvBalancerSettings um = hz.GetSettings();
  um.vibrationUnit = m7100::kUnitMicrometer;
  // The conversion is all or nothing: point 1 has no speed, so point 0 keeps its 1 mm/s too and
  // the unit stays, which keeps the unit and the numbers in step. The refusal shows in values
  // being false, while vib still reports the requested change.
  hz.ApplySettings(um, vib, speed, mass, values);
  EXPECT_TRUE(vib);
  EXPECT_FALSE(values);
  EXPECT_TRUE(hz.GetSettings().vibrationUnit == m7100::kUnitMmPerS);
  EXPECT_DOUBLE_EQ(hz.GetRunValue(0, 0).amplitude, 1.0);

  // With every speed known: 1 mm/s at 25 Hz is 1000 / (2 pi 25) um, 90 degrees back.
  hz.SetRunValue(0, 1, AdvBalancerRunValue{0, 1.0, 0.0, 1500.0});
  hz.ApplySettings(um, vib, speed, mass, values);
  EXPECT_TRUE(values);
  EXPECT_TRUE(hz.GetSettings().vibrationUnit == m7100::kUnitMicrometer);
  EXPECT_NEAR(hz.GetRunValue(0, 0).amplitude, 1000.0 / (2 * M_PI * 25.0), 1e-9);
  EXPECT_NEAR(hz.GetRunValue(0, 0).phase, -90.0, 1e-12);

  // Other plane count: runs and results dropped.
  AdvBalancerSettings two = hz.GetSettings();
  two.planes = 2;
  EXPECT_TRUE(hz.SettingsDiscardRuns(two));
  hz.ApplySettings(two, vib, speed, mass, values);
  EXPECT_EQ(hz.GetRunCount(), 0);
  EXPECT_EQ(hz.GetPointCount(), 2);
}

TEST(AdvBalancerDataTest, TruncatingAndClearing) {
  AdvBalancerData job = MakeJob(2, 2);
  for (int r = 0; r < 4; ++r) SetRunVector(job, r, {Cplx(1, 0), Cplx(0, 1)});
  job.SetTrialWeight(1, 1, 0);
  job.SetTrialWeight(2, 1, 0);
  job.StoreRunResults(3, {{AdvBalancerMass(1, 2), AdvBalancerMass(1, 2)}}, {}, {});
  job.SetFlags(0x40);
  EXPECT_TRUE(job.HasResult(3));
  EXPECT_TRUE(job.IsRunDone(3));
  // Run 2 is the last trial run of two planes. Its measured values alone do not make it done; it
  // needs a stored result as well.
  EXPECT_FALSE(job.IsRunDone(2));  // run P without its result
  job.ClearResults(3);
  EXPECT_FALSE(job.HasResult(3));
  // Clearing a result empties the entry of run 3 but keeps its place, so the table still has one
  // entry for each of the four runs.
  EXPECT_EQ(job.GetMassTable().size(), 4u);
  // The argument is the number of runs to keep: runs 0 and 1 remain, with the one trial weight
  // that belongs to run 1. The flags go too, since they described the longer job.
  job.TruncateRuns(2);
  EXPECT_EQ(job.GetRunCount(), 2);
  EXPECT_EQ(job.GetTrialWeightCount(), 1);
  EXPECT_EQ(job.GetFlags(), 0);
  job.ClearRuns();
  EXPECT_FALSE(job.HasItems());
  EXPECT_EQ(job.GetTrialWeightCount(), 0);
  EXPECT_TRUE(job.GetMassTable().empty());
}

}  // namespace
}  // namespace pm::test
