#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/transforms/ChannelTransformList.h"
#include "analysis/transforms/TransformIdentity.h"
#include "analysis/transforms/TransformLin1.h"
#include "analysis/transforms/TransformLog1.h"
#include "analysis/transforms/TransformPhase.h"
#include "analysis/transforms/ValueTransformPair.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/units/Unit.h"

namespace {

const double kNoValue = m7100::UndefinedValue();

TEST(ValueTransforms, MappingsAndTheNoValueMarker) {
  const TransformIdentity identity;
  const TransformLin1 lin(2.5, -1.0);
  const TransformLog1 log(20.0, 1e-6);
  const TransformPhase phase;
  EXPECT_EQ(identity.Apply(-3.25), -3.25);
  EXPECT_EQ(lin.Apply(4.0), 9.0);
  EXPECT_NEAR(log.Apply(1e-3), 60.0, 1e-12);
  EXPECT_EQ(log.Apply(0.0), kNoValue);
  EXPECT_EQ(log.Apply(-1.0), kNoValue);
  EXPECT_EQ(phase.Apply(-90.0), 270.0);
  EXPECT_EQ(phase.Apply(90.0), 90.0);
  EXPECT_EQ(phase.Apply(0.0), 0.0);
  for (const Transform* t : std::vector<const Transform*>{&identity, &lin, &log, &phase})
    EXPECT_EQ(t->Apply(kNoValue), kNoValue);
}

TEST(ValueTransforms, InnerMappingRunsFirst) {
  // (x * 10) then + 360 when negative: -5 -> -50 -> 310; the other order would give 3550.
  const TransformPhase phase(std::make_unique<TransformLin1>(10.0, 0.0));
  EXPECT_EQ(phase.Apply(-5.0), 310.0);
  // An inner mapping that yields no value stops the chain.
  const TransformLin1 afterLog(2.0, 1.0, std::make_unique<TransformLog1>(20.0, 1.0));
  EXPECT_EQ(afterLog.Apply(0.0), kNoValue);
  EXPECT_NEAR(afterLog.Apply(10.0), 41.0, 1e-12);
}

// Units of the table: mm/s (m/s with prefix m), in/s, degree, Hz, Celsius, Fahrenheit.
const m7100::Unit kMmPerS(5, 5);
const m7100::Unit kInPerS(6, m7100::kNoPrefix);
const m7100::Unit kCelsius(10, m7100::kNoPrefix);
const m7100::Unit kFahrenheit(27, m7100::kNoPrefix);
const m7100::Unit kDegree(31, m7100::kNoPrefix);

TEST(ValueTransforms, UnitTransformRules) {
  // mm/s to in/s: factor 1 / 25.4.
  EXPECT_NEAR(MakeUnitTransform(&kMmPerS, &kInPerS, false)->Apply(25.4), 1.0, 1e-12);
  // Celsius to Fahrenheit: factor and offset.
  EXPECT_NEAR(MakeUnitTransform(&kCelsius, &kFahrenheit, false)->Apply(100.0), 212.0, 1e-9);
  EXPECT_NEAR(MakeUnitTransform(&kCelsius, &kFahrenheit, false)->Apply(-40.0), -40.0, 1e-9);
  // Angles only move their range, and only with the option.
  EXPECT_EQ(MakeUnitTransform(&kDegree, &kDegree, true)->Apply(-90.0), 270.0);
  EXPECT_EQ(MakeUnitTransform(&kDegree, &kDegree, false)->Apply(-90.0), -90.0);
  // Missing or unrelated units: identity.
  EXPECT_EQ(MakeUnitTransform(nullptr, &kInPerS, true)->Apply(7.0), 7.0);
  EXPECT_EQ(MakeUnitTransform(&kMmPerS, &kCelsius, true)->Apply(7.0), 7.0);
}

TEST(ValueTransforms, LevelTransformRules) {
  const std::int32_t decibel = 2, linear = 0;
  const std::int32_t peak = 1, peakToPeak = 2, rms = 3;
  struct Row {
    const std::int32_t* scale;
    const std::int32_t* detection;
    double in;
    double out;
  };
  const Row rows[] = {
      {nullptr, &peak, 1.0, std::sqrt(2.0)},
      {nullptr, &peakToPeak, 1.0, 2.0 * std::sqrt(2.0)},
      {nullptr, &rms, 1.5, 1.5},
      {&linear, &peak, 2.0, 2.0 * std::sqrt(2.0)},
      {nullptr, nullptr, 1.5, 1.5},
      // mm/s reference 1e-9 m/s = 1e-6 mm/s: 1 mm/s is 120 dB, whatever the detection.
      {&decibel, &peak, 1.0, 120.0},
      {&decibel, nullptr, 0.0, kNoValue},
  };
  for (const Row& row : rows) {
    const double got = MakeLevelTransform(&kMmPerS, row.scale, row.detection)->Apply(row.in);
    if (row.out == kNoValue)
      EXPECT_EQ(got, kNoValue);
    else
      EXPECT_NEAR(got, row.out, 1e-9);
  }
  // Without a display unit the decibel reference is 1.
  EXPECT_NEAR(MakeLevelTransform(nullptr, &decibel, nullptr)->Apply(10.0), 20.0, 1e-12);
}

TEST(ValueTransforms, KindLabels) {
  EXPECT_EQ(ChannelKindLabel(18, nullptr), L"Coh");
  EXPECT_EQ(ChannelKindLabel(1, nullptr), L"Y");
  EXPECT_EQ(ChannelKindLabel(1, L"RMS"), L"RMS");
  EXPECT_EQ(ChannelKindLabel(0, nullptr), L"");
  EXPECT_EQ(ChannelKindLabel(3, nullptr), L"Y");
  EXPECT_EQ(ChannelKindLabel(9, nullptr), L"P");
  EXPECT_EQ(ChannelKindLabel(23, nullptr), L"Amax");
  EXPECT_EQ(ChannelKindLabel(24, nullptr), L"");
  EXPECT_EQ(ChannelKindLabel(-1, nullptr), L"");
}

class ChannelTransformListTest : public ::testing::Test {
 protected:
  ChannelValueSource Source(std::int32_t kind) const {
    ChannelValueSource s;
    s.values = values_.data();
    s.kind = kind;
    s.scaleMode = &scale_;
    s.detection = &detection_;
    s.measurementUnit = &kMmPerS;
    s.displayUnit = &kInPerS;
    s.phase0To360 = true;
    return s;
  }

  std::vector<double> values_{25.4, -90.0, 0.0, kNoValue};
  std::int32_t scale_ = 0;
  std::int32_t detection_ = 1;  // peak
};

TEST_F(ChannelTransformListTest, ConvertOffShowsStoredValuesForEveryKind) {
  ValueTransformPair pair;
  for (std::int32_t kind = 0; kind <= 24; ++kind) {
    pair.Init(Source(kind), false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pair.GetValue(i), values_[i]) << kind;
    EXPECT_EQ(pair.GetDisplayUnit(), pair.GetStoredUnit());
    EXPECT_EQ(pair.GetDetection(), nullptr);
  }
}

TEST_F(ChannelTransformListTest, KindDecidesWhichSettingsApply) {
  ValueTransformPair pair;
  // Kind 6: unit and detection: 25.4 mm/s RMS = 1 in/s RMS = sqrt 2 in/s peak.
  pair.Init(Source(6), true);
  EXPECT_NEAR(pair.GetValue(0), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(pair.GetUnitValue(0), 1.0, 1e-12);
  EXPECT_EQ(pair.GetStoredValue(0), 25.4);
  EXPECT_EQ(pair.GetValue(3), kNoValue);
  // Kind 7: detection but never decibels.
  scale_ = 2;
  pair.Init(Source(7), true);
  EXPECT_NEAR(pair.GetValue(0), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(pair.GetScaleMode(), nullptr);
  // Kind 6 with decibels: 0 has no level.
  pair.Init(Source(6), true);
  EXPECT_EQ(pair.GetValue(2), kNoValue);
  // 25.4 mm/s = 1 in/s against the in/s reference 1e-6: 120 dB.
  EXPECT_NEAR(pair.GetValue(0), 120.0, 1e-9);
  // Kind 9: degrees, phase range applies whatever the buffer's units.
  pair.Init(Source(9), true);
  EXPECT_EQ(pair.GetValue(1), 270.0);
  EXPECT_EQ(pair.GetValue(0), 25.4);
  // Kind 18 (coherence): nothing applies.
  pair.Init(Source(18), true);
  EXPECT_EQ(pair.GetValue(0), 25.4);
  EXPECT_EQ(pair.GetDisplayUnit(), nullptr);
  // A missing display unit of the buffer falls back to the measurement's.
  ChannelValueSource s = Source(6);
  s.displayUnit = nullptr;
  scale_ = 0;
  pair.Init(s, true);
  EXPECT_NEAR(pair.GetValue(0), 25.4 * std::sqrt(2.0), 1e-12);
}

TEST_F(ChannelTransformListTest, ListTextsAndChannelsPastTheList) {
  ChannelTransformList list;
  int made = 0;
  const UnitTextMaker maker = [&made](const m7100::Unit& unit, const std::int32_t* detection, const std::int32_t*) {
    ++made;
    return unit.ToWString() + (detection ? L" pk" : L"");
  };
  list.Init({Source(18), Source(6), Source(1)}, true, maker);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetKindText(0), L"Coh");
  EXPECT_EQ(list.GetUnitText(0), L"");  // no display unit: the maker is not asked
  EXPECT_EQ(list.GetKindText(1), L"A");
  EXPECT_EQ(list.GetUnitText(1), L"ips pk");
  EXPECT_EQ(list.GetKindText(2), L"Y");
  EXPECT_EQ(made, 2);
  EXPECT_NEAR(list.GetValue(1, 0), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(list.GetStoredValue(1, 0), 25.4);
  // Past the list and cleared channels: no value, empty texts.
  EXPECT_EQ(list.GetValue(3, 0), kNoValue);
  EXPECT_EQ(list.GetValue(-1, 0), kNoValue);
  EXPECT_EQ(list.GetKindText(7), L"");
  EXPECT_FALSE(list.SetPair(3, std::make_unique<ValueTransformPair>()));
  auto replacement = std::make_unique<ValueTransformPair>();
  replacement->Init(Source(6), false);
  EXPECT_TRUE(list.SetPair(1, std::move(replacement)));
  EXPECT_EQ(list.GetValue(1, 0), 25.4);
  list.ClearPairs();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetValue(1, 0), kNoValue);
  EXPECT_EQ(list.GetPair(1), nullptr);
}

}  // namespace
