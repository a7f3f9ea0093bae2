// ISO 10816 zone boundaries in the measurement's unit and detection, and the zone of a
// value.

#include <vector>

#include <gtest/gtest.h>

#include "analysis/limits/IsoZoneLimits.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/units/Unit.h"

namespace {

// Sets only unit and detection and leaves the band as MeasDef constructs it. It also builds the
// acceleration case below, when passed kUnitGAcc.
MeasDef Velocity(const m7100::Unit& unit, std::uint32_t detection) {
  MeasDef d;  // stat, 10 to 1000 Hz
  d.settings.stat.unit = unit;
  d.settings.stat.detection = detection;
  return d;
}

TEST(IsoZoneLimitsTest, BoundariesByClassUnitAndDetection) {
  struct Case {
    IsoMachineClass machineClass;
    m7100::Unit unit;
    std::uint32_t detection;
    std::vector<double> expected;
  };
  // The square root of 2, the ratio of peak to RMS for a sine. Detection 0 leaves the table values
  // as they are, 6 multiplies them by this factor and 7 by twice the factor, so 2.3 becomes about
  // 6.51. In m/s the values shrink by 1000, from 2.3 to 0.0023.
  const double peak = 1.4142135623730951;
  const Case cases[] = {
      {{2, 0}, m7100::kUnitMmPerS, 0, {1.4, 2.8, 4.5}},
      {{4, 1}, m7100::kUnitMmPerS, 0, {2.3, 4.5, 7.1}},
      {{1, 1}, m7100::kUnitMmPerS, 6, {3.5 * peak, 7.1 * peak, 11.0 * peak}},
      {{1, 0}, m7100::kUnitMmPerS, 7, {2.3 * 2 * peak, 4.5 * 2 * peak, 7.1 * 2 * peak}},
      {{3, 0}, m7100::kUnitMPerS, 0, {0.0023, 0.0045, 0.0071}},
  };
  for (const Case& c : cases) {
    IsoZoneLimits limits;
    const MeasDef d = Velocity(c.unit, c.detection);
    limits.Set(&d, &c.machineClass);
    const std::vector<double> got = limits.GetThresholds();
    // Stops the test on a wrong size, since the loop below indexes three elements.
    ASSERT_EQ(got.size(), 3u) << int(c.machineClass.group);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << int(c.machineClass.group) << " " << i;
  }
}

TEST(IsoZoneLimitsTest, ZoneOfAValue) {
  IsoZoneLimits limits;
  const MeasDef d = Velocity(m7100::kUnitMmPerS, 0);
  const IsoMachineClass group2{2, 0};
  limits.Set(&d, &group2);
  struct Case {
    double value;
    unsigned zone;
    float exceeded;
  };
  // A value equal to a boundary still belongs to the lower zone: 1.4 is zone 1 and 1.41 is zone 2.
  // The third field is the highest boundary passed, or 0 in zone 1. The sign is ignored, so -5.0
  // counts as 5.0 and lands in zone 4, while NAN falls into zone 1.
  const Case cases[] = {{0.0, 1, 0.0F},  {1.4, 1, 0.0F},   {1.41, 2, 1.4F}, {2.8, 2, 1.4F},    {2.81, 3, 2.8F},
                        {4.5, 3, 2.8F},  {4.51, 4, 4.5F},  {-5.0, 4, 4.5F}, {-1.0, 1, 0.0F}, {NAN, 1, 0.0F}};
  for (const Case& c : cases) {
    // Start values that no case expects, so an output Evaluate failed to write would be noticed.
    unsigned zone = 99;
    float exceeded = -1.0F;
    limits.Evaluate(c.value, zone, exceeded);
    EXPECT_EQ(zone, c.zone) << c.value;
    EXPECT_EQ(exceeded, c.exceeded) << c.value;
  }
}

TEST(IsoZoneLimitsTest, NotValidLeavesTheZone) {
  const MeasDef velocity = Velocity(m7100::kUnitMmPerS, 0);
  MeasDef acceleration = Velocity(m7100::kUnitGAcc, 0);
  MeasDef band = velocity;
  band.settings.stat.lowFrequency = 2.0F;
  MeasDef crest = Velocity(m7100::kUnitMmPerS, 3);
  const IsoMachineClass group0{0, 0};
  const IsoMachineClass group5{5, 0};
  const IsoMachineClass group2{2, 0};
  struct Case {
    const char* name;
    const MeasDef* measurement;
    const IsoMachineClass* machineClass;
  };
  // Each case spoils one thing and keeps the rest valid, so a failure points to a single
  // condition.
  const Case cases[] = {{"group 0", &velocity, &group0}, {"group 5", &velocity, &group5},
                        {"no class", &velocity, nullptr}, {"no measurement", nullptr, &group2},
                        {"acceleration", &acceleration, &group2}, {"band 2 Hz", &band, &group2},
                        {"crest", &crest, &group2}};
  for (const Case& c : cases) {
    IsoZoneLimits limits;
    // Starting from valid limits proves that the second Set clears them. Had they survived, the
    // value 100.0 would lie above 4.5 and give zone 4.
    limits.Set(&velocity, &group2);
    ASSERT_TRUE(limits.IsValid());
    limits.Set(c.measurement, c.machineClass);  // replaces the earlier state
    EXPECT_FALSE(limits.IsValid()) << c.name;
    EXPECT_TRUE(limits.GetThresholds().empty()) << c.name;
    unsigned zone = 7;
    float exceeded = 3.0F;
    limits.Evaluate(100.0, zone, exceeded);
    // Without valid limits the two outputs differ: the zone keeps the caller's 7, but the exceeded
    // boundary is reset from 3 to 0.
    EXPECT_EQ(zone, 7u) << c.name;
    EXPECT_EQ(exceeded, 0.0F) << c.name;
  }
}

}  // namespace
