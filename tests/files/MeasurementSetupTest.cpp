/*
 * Checks the complete setup of a measurement: stored size, round trip, damaged input, the rules
 * for shown and previous values, equality and copying. Optional parts, such as kept values and
 * regulator lists, take space only when present, so sizes are compared as a base plus what each
 * part adds. An ItemValue with flags 1 stands for no value throughout, and ValidValue makes the
 * opposite case. Kept values and the speed source are held by pointer, which is why copies are
 * tested for independence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/log/Ret.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "files/ItemBytes.h"
#include "files/MeasurementSetup.h"

using pm::test::BytesWrittenBy;
using pm::test::PutU32At;
using pm::test::ReadBytesWith;
using pm::test::U32At;

namespace {

ItemValue ValidValue(double value) {
  ItemValue v;
  v.flags = ItemValue::kValidFlags;
  v.value = value;
  // Time and status are set to something other than zero so that losing or clearing them can be
  // noticed.
  v.time.dwLowDateTime = 123;
  v.status = 4;
  return v;
}

std::string Written(MeasurementSetup& setup) {
  return BytesWrittenBy([&](m7100::Stream& s) { return setup.Write(s); });
}

TEST(MeasurementSetup, SizeWithoutOptionalPartsAndWithEach) {
  MeasurementSetup setup;
  // The fixed fields take 102 bytes; the definition and evaluation settings add chunks of their
  // own size.
  const std::uint32_t base = 102 + setup.definition.ChunkSize() + setup.evalSettings.ChunkSize();
  EXPECT_EQ(setup.evalSettings.ChunkSize(), 176u + 36u);
  EXPECT_EQ(setup.ChunkSize(), base);
  EXPECT_EQ(Written(setup).size(), base);

  setup.keptValue = std::make_unique<ItemValue>(ValidValue(1.0));
  setup.previousValue = std::make_unique<ItemValue>(ValidValue(2.0));
  // Two stored values of 45 bytes each.
  EXPECT_EQ(setup.ChunkSize(), base + 90);
  setup.delayAfterMinimumFlag = 1;
  // The flag brings in the delay itself, one 32-bit word.
  EXPECT_EQ(setup.ChunkSize(), base + 94);
  setup.regulatorFlag = 1;
  setup.regulator.relativeThresholds = {1.0, 2.0};
  setup.regulator.minimumThresholds = {3.0};
  // The regulator has 31 fixed bytes, and the three thresholds across its lists add 8 bytes each.
  EXPECT_EQ(setup.ChunkSize(), base + 94 + 31 + 24);
  setup.evalSettings.list = {1, 2, 3};
  // List entries take 4 bytes each.
  EXPECT_EQ(setup.ChunkSize(), base + 94 + 31 + 24 + 12);
  EXPECT_EQ(Written(setup).size(), setup.ChunkSize());
}

TEST(MeasurementSetup, RoundTripOfEveryPart) {
  MeasurementSetup setup;
  setup.stateFlags = 3;
  setup.evalSettings.amplitudeMode = 2;
  setup.evalSettings.viewFlags[5] = 1;
  setup.evalSettings.displayUnit = m7100::Unit(8, 4);
  setup.evalSettings.list = {9, 8};
  setup.conditionId = 5;
  setup.currentValue = ValidValue(4.5);
  setup.delayAfterMinimumFlag = 1;
  setup.delayAfterMinimum = 60;
  setup.regulatorFlag = 1;
  setup.regulator.absoluteThresholds = {0.5};
  setup.regulator.saveInterval = 10;
  setup.keptValue = std::make_unique<ItemValue>(ValidValue(1.0));
  setup.previousValue = std::make_unique<ItemValue>(ValidValue(2.0));
  setup.speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceCommon);
  setup.processingValue = 17.0;
  setup.linkedMeasurementId = 44;
  setup.onlineOutput = 0;
  setup.speedConditionId = 3;
  const std::string bytes = Written(setup);

  MeasurementSetup read;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); });
  ASSERT_TRUE(result.ok) << result.error;
  // Ending exactly at the last byte shows that no optional part was skipped or read twice.
  EXPECT_EQ(result.position, static_cast<std::int64_t>(bytes.size()));
  EXPECT_TRUE(read == setup);
  ASSERT_NE(read.keptValue, nullptr);
  EXPECT_EQ(read.keptValue->value, 1.0);
  EXPECT_EQ(read.regulator.absoluteThresholds.size(), 1u);
  EXPECT_EQ(read.delayAfterMinimum, 60u);
}

TEST(MeasurementSetup, KeptValueWithFlagsOneIsDroppedOnRead) {
  MeasurementSetup setup;
  // The empty value is still written, so the reader has to consume it before dropping it;
  // otherwise the previous value behind it would be read from the wrong place.
  setup.keptValue = std::make_unique<ItemValue>();  // flags 1
  setup.previousValue = std::make_unique<ItemValue>(ValidValue(2.0));
  const std::string bytes = Written(setup);
  MeasurementSetup read;
  ASSERT_TRUE(ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); }).ok);
  EXPECT_EQ(read.keptValue, nullptr);
  ASSERT_NE(read.previousValue, nullptr);
  EXPECT_EQ(read.previousValue->value, 2.0);
}

TEST(MeasurementSetup, RegulatorListCountBeyondTheChunkFails) {
  OnlineRegulatorParams regulator;
  regulator.relativeThresholds = {1.0};
  std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return regulator.Write(s); });
  ASSERT_EQ(bytes.size(), 39u);
  // Replaces the count of the first list. At 8 bytes per entry 0x20000000 comes to 2^32, which
  // wraps to 0 in 32-bit arithmetic, so a bounds check done that way would let it through.
  PutU32At(bytes, 10, 0x20000000u);
  OnlineRegulatorParams read;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, m7100::StructSizeError);
}

TEST(MeasurementSetup, ShownValueAndKeepAsPrevious) {
  MeasurementSetup setup;
  EXPECT_EQ(setup.GetShownValue().flags, 1);
  setup.keptValue = std::make_unique<ItemValue>();
  setup.previousValue = std::make_unique<ItemValue>(ValidValue(2.0));
  // A kept value with flags 1 is passed over in favour of the previous one; once valid, the kept
  // value takes precedence.
  EXPECT_EQ(setup.GetShownValue().value, 2.0);
  *setup.keptValue = ValidValue(7.0);
  EXPECT_EQ(setup.GetShownValue().value, 7.0);

  // The largest double and the largest float both count as no measured number. Passing one removes
  // the 2.0 held until now instead of leaving it in place.
  setup.KeepAsPrevious(ValidValue(std::numeric_limits<double>::max()));
  EXPECT_EQ(setup.previousValue, nullptr);
  setup.KeepAsPrevious(ValidValue(std::numeric_limits<float>::max()));
  EXPECT_EQ(setup.previousValue, nullptr);
  setup.KeepAsPrevious(ValidValue(3.0));
  ASSERT_NE(setup.previousValue, nullptr);
  EXPECT_EQ(setup.previousValue->value, 3.0);
  ItemValue noValue = ValidValue(3.0);
  // The number alone is not enough: with flags 1 even 3.0 clears the previous value.
  noValue.flags = 1;
  setup.KeepAsPrevious(noValue);
  EXPECT_EQ(setup.previousValue, nullptr);

  setup.stateFlags = 1;
  setup.currentValue = ValidValue(1.0);
  // Resets the state flags and the current value, status included, and drops the kept value of
  // 7.0.
  setup.ClearMeasuredState();
  EXPECT_EQ(setup.stateFlags, 0);
  EXPECT_EQ(setup.currentValue.flags, 1);
  EXPECT_EQ(setup.currentValue.status, 0u);
  EXPECT_EQ(setup.keptValue, nullptr);
}

TEST(MeasEvalSettings, AmplitudeModeAndViewState) {
  MeasEvalSettings settings;
  // Without a mode of its own the block uses the argument, and 3 if that is 0 too. A stored mode
  // wins over the argument, as 1 does over 2 below.
  EXPECT_EQ(settings.AmplitudeMode(0), 3u);
  EXPECT_EQ(settings.AmplitudeMode(2), 2u);
  settings.amplitudeMode = 1;
  EXPECT_EQ(settings.AmplitudeMode(2), 1u);
  settings.viewState = 5;
  // State 5 is taken, which returns true and sets it back to 0; state 1 is refused and stays.
  EXPECT_TRUE(settings.TakeState());
  EXPECT_EQ(settings.viewState, 0u);
  settings.viewState = 1;
  EXPECT_FALSE(settings.TakeState());
  EXPECT_EQ(settings.viewState, 1u);
  for (auto& flag : settings.viewFlags) flag = 1;
  settings.ResetViewState();
  // The reset clears flag 4 but leaves flag 5, so it must not run over the whole array.
  EXPECT_EQ(settings.viewFlags[4], 0);
  EXPECT_EQ(settings.viewFlags[5], 1);
}

TEST(MeasurementSetup, EqualityRules) {
  MeasurementSetup a;
  MeasurementSetup b;
  // This byte is left out of the comparison.
  b.evalSettings.byte2 = 9;
  EXPECT_TRUE(a == b);
  b.regulator.saveInterval = 1;
  EXPECT_TRUE(a == b);  // regulator flags both 0
  b.delayAfterMinimum = 5;
  EXPECT_FALSE(a == b);  // compared even with the flag 0
  b.delayAfterMinimum = 0;
  // With both flags set the regulator contents count, so the differing save interval now matters.
  a.regulatorFlag = b.regulatorFlag = 1;
  EXPECT_FALSE(a == b);
  b.regulator.saveInterval = a.regulator.saveInterval;
  // NaN never equals itself under ==, so the comparison has to treat two NaN values as equal
  // explicitly.
  a.processingValue = b.processingValue = std::nan("");
  EXPECT_TRUE(a == b);
  a.previousValue = std::make_unique<ItemValue>();
  // A present but empty value still differs from an absent one.
  EXPECT_FALSE(a == b);
  b.previousValue = std::make_unique<ItemValue>();
  b.previousValue->kindWord = 7;  // not compared
  EXPECT_TRUE(a == b);
}

TEST(MeasurementSetup, CopiesAreDeep) {
  auto setup = std::make_unique<MeasurementSetup>();
  setup->keptValue = std::make_unique<ItemValue>(ValidValue(1.0));
  setup->speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceDc);
  MeasurementSetup copy(*setup);
  EXPECT_NE(copy.keptValue.get(), setup->keptValue.get());
  EXPECT_NE(copy.speedSource.get(), setup->speedSource.get());
  MeasurementSetup assigned;
  assigned = *setup;
  // Destroying the source first makes the checks below depend on the assigned object's own speed
  // source.
  setup.reset();
  ASSERT_NE(assigned.speedSource, nullptr);
  EXPECT_EQ(assigned.speedSource->GetType(), m7100::kSpeedSourceDc);
  EXPECT_TRUE(assigned == copy);
}

}  // namespace
