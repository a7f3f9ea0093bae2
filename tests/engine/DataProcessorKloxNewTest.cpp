/*
 * Checks how groups of raw samples become pairs of signed curve values, and how blocks of such
 * pairs are scaled and published. The statistics tests feed one group by hand; the fixture tests
 * run a processor on a generated signal while a tap records the raw samples of the same channel.
 * ReferenceCurve rebuilds the unscaled curve from that recording, so stored values are compared in
 * shape with the curve and in level with the raw samples. Each test calls Prepare first, then sets
 * its signal and runs blocks until the buffer reports new data.
 */
#include "engine/DataProcessorKloxNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SpecialRig.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "datamodel/measdef/SampleRates.h"

namespace {

using specialtest::kPi;
using specialtest::Rig;
using specialtest::StreamTap;

// A group with only one sign yields the same value twice: -1, 0, -2, -3 has squares summing to 14,
// so both are -sqrt(14 / 4 * 0.5), about -1.32. A mixed group yields one RMS per sign, each over
// its own sample count, in the order in which minimum and maximum occur. Zero counts as
// non-positive: in -2, 1, 3, 0 the negative side is sqrt(4 / 2), not sqrt(4 / 1).
TEST(KloxStatistics, TheTwoValuesOfAGroup) {
  struct Case {
    const char* name;
    std::vector<double> group;
    double first;
    double second;
  };
  const Case cases[] = {
      {"only non-positive", {-1.0, 0.0, -2.0, -3.0}, -std::sqrt(14.0 / 4 * 0.5), -std::sqrt(14.0 / 4 * 0.5)},
      {"only positive", {1.0, 2.0, 2.0, 4.0}, std::sqrt(25.0 / 4 * 0.5), std::sqrt(25.0 / 4 * 0.5)},
      {"minimum before maximum", {-2.0, 1.0, 3.0, 0.0}, -std::sqrt(4.0 / 2), std::sqrt(10.0 / 2)},
      {"maximum before minimum", {3.0, -2.0, 1.0, -2.0}, std::sqrt(10.0 / 2), -std::sqrt(8.0 / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KloxStatistics statistics;
    statistics.Init(4);
    for (std::size_t i = 0; i < c.group.size(); ++i) {
      // Only the last sample of a group reports completion, which is when the two values may be
      // read.
      EXPECT_EQ(statistics.Add(c.group[i], 0, 0), i + 1 == c.group.size());
    }
    EXPECT_DOUBLE_EQ(statistics.GetFirst(), c.first);
    EXPECT_DOUBLE_EQ(statistics.GetSecond(), c.second);
    // Completing a group resets the sample counter without losing the results just read.
    EXPECT_EQ(statistics.GetTaken(), 0u);
  }
}

// With no positive sample the non-positive branch applies, and negating a zero root gives -0.0.
// Since -0.0 == 0.0 holds, the sign bit has to be checked separately.
TEST(KloxStatistics, AnAllZeroGroupGivesNegativeZeroTwiceAndTheMarksAreOred) {
  KloxStatistics statistics;
  statistics.Init(3);
  EXPECT_FALSE(statistics.Add(0.0, 0, 2));
  EXPECT_FALSE(statistics.Add(0.0, 1, 0));
  EXPECT_TRUE(statistics.Add(0.0, 0, 0));
  EXPECT_EQ(statistics.GetFirst(), 0.0);
  EXPECT_TRUE(std::signbit(statistics.GetFirst()));
  EXPECT_TRUE(std::signbit(statistics.GetSecond()));
  EXPECT_EQ(statistics.GetPulses(), 1);
  EXPECT_EQ(statistics.GetTriggers(), 2);
  // The next group starts clean.
  statistics.Add(5.0, 0, 0);
  statistics.Add(5.0, 0, 0);
  EXPECT_TRUE(statistics.Add(5.0, 0, 0));
  EXPECT_EQ(statistics.GetPulses(), 0);
  EXPECT_DOUBLE_EQ(statistics.GetFirst(), std::sqrt(75.0 / 3 * 0.5));
}

// At this rate 1024 samples make one block, so four blocks carry 4096 samples: 32 groups of 128,
// or 64 curve values.
constexpr int kRate = 65536;
constexpr int kBlock = 1024;

// The two curve values of every whole group of n samples, written out as the method has them.
std::vector<double> ReferenceCurve(const std::vector<double>& x, std::size_t from, std::size_t groups, std::size_t n) {
  std::vector<double> curve;
  for (std::size_t g = 0; g < groups; ++g) {
    double sp = 0, sn = 0;
    int cp = 0, cn = 0;
    std::size_t minAt = 0, maxAt = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double v = x[from + g * n + i];
      // Strict comparisons keep the earliest of equal extremes, so a repeated minimum or maximum
      // counts at its first position.
      if (v < x[from + g * n + minAt]) minAt = i;
      if (v > x[from + g * n + maxAt]) maxAt = i;
      (v > 0 ? sp : sn) += v * v;
      ++(v > 0 ? cp : cn);
    }
    // The test is on energy, not on counts: a group of zeros and positives has sn == 0 and takes
    // this path too, dividing by all n samples. For 0 and 2 that gives sqrt(4 / 2 * 0.5) = 1,
    // twice.
    if (sp == 0 || sn == 0) {
      const double value = sp == 0 ? -std::sqrt(sn / n * 0.5) : std::sqrt(sp / n * 0.5);
      curve.insert(curve.end(), {value, value});
    } else if (minAt < maxAt) {
      curve.insert(curve.end(), {-std::sqrt(sn / cn), std::sqrt(sp / cp)});
    } else {
      curve.insert(curve.end(), {std::sqrt(sp / cp), -std::sqrt(sn / cn)});
    }
  }
  return curve;
}

class KloxTest : public ::testing::Test {
 protected:
  // The result is that of PrepareAll alone; failures in the earlier steps are reported as
  // expectations. This lets a test ask for a refused preparation. The tap is attached afresh on
  // each call, so its recording starts with the first group.
  bool Prepare(float fs, std::uint32_t count, int percent = 0, std::uint32_t detector = 0, int mode = 0) {
    buffer = specialtest::MakeBuffer(kMeasKlox, [&](MeasDef& def) {
      def.settings.klox.kloxSampleRate = fs;
      def.settings.klox.sampleCount = static_cast<std::int32_t>(count);
      def.settings.klox.detector = detector;
    });
    EXPECT_TRUE(buffer->Allocate(static_cast<int>(count)));
    processor = std::make_unique<DataProcessorKloxNew>();
    processor->acChannels = {1};
    // Raw() multiplies the tapped samples by the same 2.0; change both together.
    processor->acFactors = {2.0};
    std::uint32_t status = 0;
    std::vector<CString> errors;
    EXPECT_TRUE(processor->AttachOutputBuffer(buffer.get(), status, errors, nullptr));
    processor->BindOutput(buffer.get(), count, 0.0);
    rig.feed.Setup(mode, percent);
    const bool prepared = processor->PrepareAll(&rig.feed.streams, 0);
    // The request the processor makes, for the tap.
    float fmax = 0.0f;
    int fmaxRate = 0;
    SampleRateToFmax(kRate, fmax, fmaxRate);
    tap = std::make_unique<StreamTap>(ChannelRequest(1, kRate, buffer->GetMeasDef().GetLowFrequency(), fmax, 0));
    EXPECT_TRUE(tap->Attach(rig.feed.streams));
    return prepared;
  }

  const double* Values() { return static_cast<m7100::DataBufferKloxNew&>(*buffer).GetSamples(); }
  const BYTE* Flags() { return static_cast<m7100::DataBufferKloxNew&>(*buffer).GetStatusBytes(); }

  // The scaled raw samples of the groups from..from + groups.
  std::vector<double> Raw() const {
    std::vector<double> x = tap->samples;
    for (double& v : x) v *= 2.0;
    return x;
  }

  // Members are destroyed in reverse order, so the tap and the processor go before the buffer and
  // the rig they were connected to.
  Rig rig{kBlock, kRate};
  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<DataProcessorKloxNew> processor;
  std::unique_ptr<StreamTap> tap;
};

// The group sizes fit twice the stream rate over FS, with half of FS cut to a whole number: 1024
// gives 65536 / 512 = 128, and 3 gives 65536 / 1 = 65536. A group needs at least two samples, so
// 131072, which would give one, is refused.
TEST_F(KloxTest, GroupSizeFromFsAndTheStreamRate) {
  struct Case {
    float fs;
    bool prepared;
    std::uint32_t group;
  };
  // FS 0 and 1 leave no half to divide by; FS above the stream rate gives groups of one sample or none.
  for (const Case& c : {Case{1024.0f, true, 128}, Case{3.0f, true, 65536}, Case{65536.0f, true, 2},
                        Case{0.0f, false, 0}, Case{1.0f, false, 0}, Case{1.9f, false, 0},
                        Case{131072.0f, false, 0}, Case{262144.0f, false, 0}}) {
    SCOPED_TRACE(c.fs);
    EXPECT_EQ(Prepare(c.fs, 64), c.prepared);
    if (c.prepared) {
      EXPECT_EQ(processor->GetGroupSize(), c.group);
    }
  }
}

TEST_F(KloxTest, RmsDetectorKeepsTheRmsOfTheRawSamples) {
  ASSERT_TRUE(Prepare(1024.0f, 64));  // groups of 128 samples, 32 groups a block
  rig.signal = [](int c, long n) { return c == 1 ? std::sin(2 * kPi * 3000.0 * n / kRate) * (1 + n % 7) : 0.0; };
  ASSERT_EQ(rig.RunUntilNewData(*processor, *buffer, 8, tap.get()), 4);
  const std::vector<double> x = Raw();
  const std::vector<double> curve = ReferenceCurve(x, 0, 32, 128);
  double raw = 0, stored = 0, reference = 0;
  for (int i = 0; i < 4096; ++i) raw += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
  for (int i = 0; i < 64; ++i) {
    stored += Values()[i] * Values()[i];
    reference += curve[static_cast<std::size_t>(i)] * curve[static_cast<std::size_t>(i)];
  }
  // 64 values stand for 64 * 64 = 4096 raw samples, so both sides are RMS values over the same
  // stretch of signal.
  EXPECT_NEAR(std::sqrt(stored / 64), std::sqrt(raw / (64 * 64)), 1e-9);
  // The factor comes from the stored values themselves, so the loop below proves only the shape of
  // the curve; the absolute level is settled by the check above.
  const double k = std::sqrt(stored / reference);
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(Values()[i], k * curve[static_cast<std::size_t>(i)], 1e-9) << i;
  MeasHeader::Bytes bytes;
  buffer->GetHeader().ToBytes(bytes);
  EXPECT_EQ(bytes[86], 1);
  EXPECT_EQ(buffer->GetHeader().valueCount, 64u);
  EXPECT_DOUBLE_EQ(static_cast<m7100::DataBufferKloxNew&>(*buffer).GetMaximum(), *std::max_element(Values(), Values() + 64));
  // The -1 presets make it visible that ComputeOverall writes both numbers, including the zero.
  buffer->GetOnlineValues().assign(1, {-1.0, -1.0});
  processor->ComputeOverall();
  EXPECT_NEAR(buffer->GetOnlineValues()[0].first, std::sqrt(stored / 64), 1e-12);
  EXPECT_EQ(buffer->GetOnlineValues()[0].second, 0.0);
}

TEST_F(KloxTest, PeakDetectorKeepsTheLargestMagnitude) {
  ASSERT_TRUE(Prepare(1024.0f, 64, 0, DataProcessorKloxNew::kDetectorPeak));
  rig.signal = [](int c, long n) { return c == 1 ? std::sin(2 * kPi * 5000.0 * n / kRate) * (1 + n % 5) : 0.0; };
  ASSERT_EQ(rig.RunUntilNewData(*processor, *buffer, 8, tap.get()), 4);
  const std::vector<double> x = Raw();
  // The curve values are signed, so magnitudes are compared on both sides.
  double largest = 0.0;
  for (int i = 0; i < 4096; ++i) largest = std::max(largest, std::fabs(x[static_cast<std::size_t>(i)]));
  double stored = 0.0;
  for (int i = 0; i < 64; ++i) stored = std::max(stored, std::fabs(Values()[i]));
  EXPECT_NEAR(stored, largest, 1e-12);
}

TEST_F(KloxTest, OnlyTheFirstValueOfAGroupCarriesItsPulses) {
  ASSERT_TRUE(Prepare(1024.0f, 64));
  rig.signal = [](int c, long n) { return c == 1 ? std::sin(2 * kPi * 3000.0 * n / kRate) : 0.0; };
  // Sample 100 of every 256 lies in the even groups, so 16 of the 32 groups hold a pulse.
  rig.pulse = [](long n) { return n % 256 == 100; };  // every second group
  ASSERT_EQ(rig.RunUntilNewData(*processor, *buffer, 8, tap.get()), 4);
  int flagged = 0;
  for (int i = 0; i < 64; ++i) {
    if (i % 2 == 1) {
      EXPECT_EQ(Flags()[i], 0) << i;
    }
    flagged += Flags()[i] != 0;
  }
  EXPECT_EQ(flagged, 16);
}

TEST_F(KloxTest, APretriggerBlockStartsWithTheGroupsBeforeTheTrigger) {
  // 25 percent of 64 values is 16, and two values per group make that 8 groups.
  ASSERT_TRUE(Prepare(1024.0f, 64, 25, 0, 1));  // 16 values, 8 groups before the trigger
  EXPECT_EQ(processor->GetPretriggerLength(), 16u);
  rig.signal = [](int c, long n) { return c == 1 ? std::sin(2 * kPi * 3000.0 * n / kRate) * (n < 2500 ? 1 : 3) : 0.0; };
  rig.trigger = [](long n) { return n == 2500; };
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 12, tap.get()), 0);
  const std::vector<double> x = Raw();
  // Groups run back to back from the preparation; the block holds the 8 before the trigger's group, that group
  // and the 23 after it.
  const std::size_t triggerGroup = 2500 / 128;
  const std::vector<double> curve = ReferenceCurve(x, (triggerGroup - 8) * 128, 32, 128);
  double raw = 0, stored = 0, reference = 0;
  for (std::size_t i = (triggerGroup - 8) * 128; i < (triggerGroup + 24) * 128; ++i) raw += x[i] * x[i];
  for (int i = 0; i < 64; ++i) {
    stored += Values()[i] * Values()[i];
    reference += curve[static_cast<std::size_t>(i)] * curve[static_cast<std::size_t>(i)];
  }
  EXPECT_NEAR(std::sqrt(stored / 64), std::sqrt(raw / (64 * 64)), 1e-9);
  const double k = std::sqrt(stored / reference);
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(Values()[i], k * curve[static_cast<std::size_t>(i)], 1e-9) << i;
  // Value 15 is the last of group 18, before the amplitude triples; value 40 belongs to group 31,
  // well after it. The factor 2 leaves room below the expected 3.
  EXPECT_LT(std::fabs(Values()[15]) * 2, std::fabs(Values()[40]));  // the quiet part before the trigger
  MeasHeader::Bytes bytes;
  buffer->GetHeader().ToBytes(bytes);
  std::int32_t offset = 0;
  std::memcpy(&offset, &bytes[25], 4);
  // The offset counts curve values, not groups or raw samples.
  EXPECT_EQ(offset, 16);
}

TEST_F(KloxTest, AnOddCountPublishesWhenTheFirstValueFillsTheBlock) {
  ASSERT_TRUE(Prepare(1024.0f, 63));  // 31 whole groups and the first value of the 32nd
  rig.signal = [](int c, long n) { return c == 1 ? std::sin(2 * kPi * 3000.0 * n / kRate) * (1 + n % 3) : 0.0; };
  ASSERT_EQ(rig.RunUntilNewData(*processor, *buffer, 8, tap.get()), 4);
  const std::vector<double> x = Raw();
  // All 32 groups are rebuilt, but the loops stop at 63 and leave out the second value of the last
  // one.
  const std::vector<double> curve = ReferenceCurve(x, 0, 32, 128);
  double raw = 0, stored = 0, reference = 0;
  for (int i = 0; i < 31 * 128; ++i) raw += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
  double last = 0;
  for (int i = 31 * 128; i < 32 * 128; ++i) last += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
  for (int i = 0; i < 63; ++i) {
    stored += Values()[i] * Values()[i];
    reference += curve[static_cast<std::size_t>(i)] * curve[static_cast<std::size_t>(i)];
  }
  const double k = std::sqrt(stored / reference);
  for (int i = 0; i < 63; ++i) EXPECT_NEAR(Values()[i], k * curve[static_cast<std::size_t>(i)], 1e-9) << i;
  // The dropped value takes half of its group's energy with it.
  EXPECT_NEAR(std::sqrt(stored / 63), std::sqrt((raw + last / 2) / (63 * 64)), 1e-9);
}

}  // namespace
