/*
 * Checks a balancing run record through its whole life: default values, a partial or full reset,
 * the coefficient and weight operations, the promotion of warnings, equality, and a write and read
 * through a memory stream. Most cases start from the fully populated record that Filled builds and
 * then look at what an operation cleared and what it left alone. Equality skips some fields, so
 * tests that compare whole records also check certain fields by themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/io/StreamMem.h"
#include "core/values/ValueFunctions.h"
#include "files/BalancerRunRecord.h"

namespace {

using Record = BalancerRunRecord;

// An empty list gives true, and one defined value is enough for false. A failure therefore doesn't
// tell which of the listed fields was still set.
bool AllUndefined(std::initializer_list<double> values) {
  for (double v : values)
    if (!m7100::IsUndefined(v)) return false;
  return true;
}

// A record with every field set away from its default.
Record Filled() {
  Record r;
  // The status and warning bits don't overlap, so after PromoteWarnings both can be recognised in
  // the result: 0x02 with 0x08 gives 0x0A.
  r.status = 0x02;
  r.warnings = 0x08;
  r.entered = 1;
  r.time.dwLowDateTime = 7;
  r.laterCorrection = 1;
  r.runKind = 4;
  r.detector = 1;
  r.sensorIndex = 1;
  r.channel = 3;
  r.amplitudeUnit = m7100::kUnitMicrometer;
  r.speedUnit = m7100::kUnitHz;
  r.massUnit = m7100::kUnitKilogram;
  r.amplitude = 2.0;
  r.phase = 10.0;
  r.speed = 25.0;
  r.weightMass = 0.01;
  r.weightAngle = 30.0;
  r.extra1 = 1.0;
  r.extra2 = 2.0;
  // This call also puts the coefficient's unit and detector back to mm/s and 3, so a test that
  // needs other values must assign them after Filled returns.
  r.SetStoredCoefficient(100.0, -20.0);
  r.splitAngle1 = 0.0;
  r.splitAngle2 = 90.0;
  r.position1 = 1;
  r.position2 = 2;
  r.extras.amplitudes = {1.0, 2.0};
  r.extras.displayMaximum = 4.0;
  return r;
}

TEST(BalancerRunRecordTest, Defaults) {
  const Record r;
  EXPECT_EQ(r.detector, 3u);
  EXPECT_EQ(r.coefficientDetector, 3u);
  EXPECT_EQ(r.amplitudeUnit, m7100::kUnitMmPerS);
  EXPECT_EQ(r.speedUnit, m7100::kUnitRpm);
  EXPECT_EQ(r.massUnit, m7100::kUnitGram);
  EXPECT_TRUE(AllUndefined({r.amplitude, r.phase, r.speed, r.weightMass, r.weightAngle, r.extra1, r.extra2,
                            r.coefficientMagnitude, r.coefficientAngle, r.splitAngle1, r.splitAngle2}));
  EXPECT_FALSE(r.HasAnyVectorValue() || r.HasVector() || r.HasCoefficient() || r.HasWeight());
}

// The flag decides only about the extras here: with false the amplitudes and the display maximum
// of 4.0 survive, with true the list is emptied and the maximum returns to 0.0. The measured
// values are cleared both ways.
TEST(BalancerRunRecordTest, ResetKeepsUnitsTimeAndKinds) {
  for (bool all : {false, true}) {
    Record r = Filled();
    r.Reset(all);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.warnings, 0);
    EXPECT_TRUE(AllUndefined({r.amplitude, r.phase, r.speed, r.weightMass, r.weightAngle, r.coefficientMagnitude,
                              r.coefficientAngle, r.splitAngle1, r.splitAngle2}));
    EXPECT_EQ(r.position1 + r.position2, 0);
    EXPECT_EQ(r.amplitudeUnit, m7100::kUnitMicrometer);
    EXPECT_EQ(r.time.dwLowDateTime, 7u);
    EXPECT_EQ(r.entered, 1);
    EXPECT_EQ(r.runKind, 4u);
    EXPECT_EQ(r.channel, 3);
    EXPECT_EQ(r.extras.amplitudes.empty(), all);
    EXPECT_EQ(r.extras.displayMaximum, all ? 0.0 : 4.0);
  }
}

TEST(BalancerRunRecordTest, CoefficientAndWeightOperations) {
  Record r = Filled();
  // Unit and detector are moved off their defaults first; otherwise the checks after
  // SetStoredCoefficient would pass even if it left them untouched.
  r.coefficientUnit = m7100::kUnitMicrometer;
  r.coefficientDetector = 1;
  double magnitude = 0.0;
  double angle = 0.0;
  r.GetStoredCoefficient(magnitude, angle);
  EXPECT_EQ(magnitude, 100.0);
  EXPECT_EQ(angle, -20.0);
  r.SetStoredCoefficient(5.0, 6.0);
  EXPECT_EQ(r.coefficientUnit, m7100::kUnitMmPerS);
  EXPECT_EQ(r.coefficientDetector, 3u);
  r.ClearCoefficient();
  EXPECT_FALSE(r.HasCoefficient());

  // Clearing the weight takes the split angles and positions with it, while the measured amplitude
  // stays.
  r.ClearWeight();
  EXPECT_TRUE(AllUndefined({r.weightMass, r.weightAngle, r.splitAngle1, r.splitAngle2}));
  EXPECT_EQ(r.position2, 0);
  EXPECT_EQ(r.amplitude, 2.0);
}

TEST(BalancerRunRecordTest, PromoteWarnings) {
  Record quiet = Filled();
  quiet.warnings = 0;
  const Record before = quiet;
  quiet.PromoteWarnings();
  EXPECT_TRUE(quiet == before) << "no warnings: nothing changes, also not the weight";
  // Looked at directly, so that this check doesn't depend on which fields the comparison covers.
  EXPECT_EQ(quiet.weightMass, 0.01);

  Record warned = Filled();
  warned.PromoteWarnings();
  EXPECT_EQ(warned.status, 0x0A);
  EXPECT_EQ(warned.warnings, 0);
  EXPECT_FALSE(warned.HasWeight());
  EXPECT_EQ(warned.position1, 0);
}

// Each change is applied alone to a fresh copy of the base, so a failure points at one field. A
// row in the second table has to assign something other than what Filled sets, such as run kind 2
// against 4.
TEST(BalancerRunRecordTest, EqualityLeavesOutExtrasAndCoefficientUnit) {
  const Record base = Filled();
  std::vector<std::pair<const char*, std::function<void(Record&)>>> ignored = {
      {"extra1", [](Record& r) { r.extra1 = 9.0; }},
      {"extras", [](Record& r) { r.extras.displayPhases = {1.0}; }},
      {"coefficient unit", [](Record& r) { r.coefficientUnit = m7100::kUnitInch; }},
      {"coefficient detector", [](Record& r) { r.coefficientDetector = 1; }},
  };
  for (auto& [name, change] : ignored) {
    Record r = base;
    change(r);
    EXPECT_TRUE(r == base) << name;
  }
  std::vector<std::pair<const char*, std::function<void(Record&)>>> compared = {
      {"status", [](Record& r) { r.status = 0; }},          {"time", [](Record& r) { r.time.dwHighDateTime = 1; }},
      {"kind", [](Record& r) { r.runKind = 2; }},            {"detector", [](Record& r) { r.detector = 2; }},
      {"channel", [](Record& r) { r.channel = 0; }},         {"mass unit", [](Record& r) { r.massUnit = m7100::kUnitGram; }},
      {"amplitude", [](Record& r) { r.amplitude = 2.5; }},   {"coefficient", [](Record& r) { r.coefficientAngle = 1.0; }},
      {"split", [](Record& r) { r.splitAngle2 = 91.0; }},    {"position", [](Record& r) { r.position2 = 3; }},
  };
  for (auto& [name, change] : compared) {
    Record r = base;
    change(r);
    EXPECT_TRUE(r != base) << name;
  }
  Record nan1 = base;
  Record nan2 = base;
  // Plain floating-point comparison would call these two records different, since NaN is unequal
  // to itself; the record's equality treats two NaN phases as the same.
  nan1.phase = nan2.phase = std::nan("");
  EXPECT_TRUE(nan1 == nan2);
}

TEST(BalancerRunRecordTest, ChunkRoundTripAndLength) {
  Record r = Filled();
  std::string bytes(Record::kChunkSize, '\0');
  m7100::StreamMem stream;
  // The stream works on the string's own memory, so the string must outlive it and keep its size
  // until the read is done.
  ASSERT_TRUE(stream.Attach(bytes.data(), Record::kChunkSize));
  ASSERT_TRUE(r.Write(stream));
  // A literal length catches a changed layout even when Write and Read still agree with each
  // other.
  EXPECT_EQ(stream.Tell(), 271);
  ASSERT_TRUE(stream.Rewind());
  Record back;
  ASSERT_TRUE(back.Read(stream));
  EXPECT_TRUE(back == r);
  // Equality would not notice lost extras, so a stored extra value is compared by itself.
  EXPECT_EQ(back.extra2, 2.0);
  EXPECT_EQ(back.coefficientMagnitude, 100.0);
  EXPECT_TRUE(back.extras.amplitudes.empty()) << "extras are not stored";
}

}  // namespace
