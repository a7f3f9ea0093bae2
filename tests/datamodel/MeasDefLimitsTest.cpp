/*
 * Exercises the limits record from three sides: its default lists, its checks on single settings,
 * and its rules for units, windows and integration. A check receives a pointer to the setting and
 * an options object. When reporting, it appends a violation with a kind, a setting number and
 * sometimes a bound, and returns false; when correcting, it overwrites the setting in place and
 * returns true. Several tests collect violations from a run of calls in one list, so the indexes
 * they read afterwards depend on the order of those calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/units/Unit.h"

namespace {

// NaN compares false with everything, so a range test made only of "below" and "above" would let
// it pass. The cases that use it pin down what happens instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The options hold the address of the list beside them, so a copy of this struct would go on
// reporting into the original's list. Each test therefore builds its own and uses it in place.
struct Reporting {
  std::vector<SettingViolation> list;
  ValidationOptions options{&list, false};
};

// Same pairing with the correct flag set. A successful correction leaves the list empty, so these
// tests look at the changed setting rather than at violations.
struct Correcting {
  std::vector<SettingViolation> list;
  ValidationOptions options{&list, true};
};

// The bound is stored through a base type, and the cast yields null both when there is no bound
// and when it holds another value type. Callers name the exact type: the overlap limit, for
// example, is an int although the setting is a std::uint8_t.
template <class T>
const m7100::LimitValueTempl<T>* BoundOf(const SettingViolation& v) {
  return dynamic_cast<const m7100::LimitValueTempl<T>*>(v.bound.get());
}

}  // namespace

// ---- The record and its per-type limits

TEST(MeasDefLimits, DefaultsAndListsOfTheRecord) {
  const MeasDefLimits limits;
  EXPECT_EQ(limits.acChannelCount, 4);
  EXPECT_EQ(limits.binaryInputCount, 8);
  EXPECT_EQ(limits.maxDuration, 3600000u);
  EXPECT_EQ(limits.samplingFrequenciesOffered.size(), 12u);
  EXPECT_EQ(limits.samplingFrequenciesAccepted.size(), 13u);
  // The accepted list is one entry longer than the offered one and ends in 0, which is also the
  // value a corrected sampling frequency falls back to further down.
  EXPECT_EQ(limits.samplingFrequenciesAccepted.back(), 0.0f);
  EXPECT_EQ(limits.sampleCounts.front(), 64);
  // From 64 = 2^6 to 8388608 = 2^23 there are 18 powers of two, which agrees with the size
  // expected here. The longest line count below is this block size divided by 2.56: 8388608 / 2.56
  // = 3276800.
  EXPECT_EQ(limits.sampleCounts.back(), 8388608);
  EXPECT_EQ(limits.sampleCounts.size(), 18u);
  EXPECT_EQ(limits.lineCounts.back(), 3276800);
  EXPECT_EQ(limits.lineCounts29.size(), 11u);
  EXPECT_EQ(limits.lineCounts29.back(), 25600);
  EXPECT_EQ(limits.highFrequencies29.front(), 90000.0f);
  EXPECT_EQ(limits.highFrequencies5.front(), 25600.0f);
  EXPECT_EQ(limits.orderCounts.front(), 6.25f);
}

TEST(MeasDefLimits, ChannelCountByType) {
  MeasDefLimits limits;
  // Set to 2 so that an answer taken from the DC count cannot be confused with the 4 AC channels
  // or the 8 binary inputs.
  limits.dcChannelCount = 2;
  ASSERT_NE(limits.GetChannelCount(1), nullptr);
  EXPECT_EQ(*limits.GetChannelCount(1), 4);
  EXPECT_EQ(*limits.GetChannelCount(15), 2);
  EXPECT_EQ(*limits.GetChannelCount(16), 2);
  EXPECT_EQ(*limits.GetChannelCount(18), 8);
  EXPECT_EQ(*limits.GetChannelCount(32), 4);
  // Types without a channel count, the unknown type 1000 among them, give a null pointer and not a
  // zero, so a caller must test the pointer before reading through it.
  for (MeasType none : {0u, 6u, 19u, 20u, 21u, 25u, 26u, 27u, 30u, 31u, 34u, 46u, 1000u})
    EXPECT_EQ(limits.GetChannelCount(none), nullptr) << none;
}

// ---- Channels

TEST(MeasDefLimits, ChannelIndexesAndEqualChannels) {
  const MeasDefLimits limits;  // four AC channels
  struct Case {
    std::uint8_t a;
    int b;  // -1: no second channel
    int kind;
    int setting;
  };
  // Four channels make 0 to 3 the valid indexes: 3 passes and 4 fails. Kind 1 is an index outside
  // the range, with setting 7 for the first channel and 8 for the second; kind 7 says that both
  // channels are the same.
  const Case cases[] = {
      {3, -1, 0, 0}, {4, -1, 1, 7}, {0, 4, 1, 8}, {2, 2, 7, 7},
      {4, 4, 7, 7},  // both outside and equal: only the later problem
      {9, 1, 1, 7},  {0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Reporting r;
    std::uint8_t a = c.a;
    // For -1 this wraps to 255, which does no harm because the check then gets a null pointer in
    // place of b.
    std::uint8_t b = static_cast<std::uint8_t>(c.b);
    EXPECT_EQ(limits.CheckChannels(3, &a, c.b < 0 ? nullptr : &b, nullptr, nullptr, r.options), c.kind == 0);
    if (c.kind == 0) {
      EXPECT_TRUE(r.list.empty());
      continue;
    }
    ASSERT_EQ(r.list.size(), 1u) << int(c.a) << " " << c.b;
    EXPECT_EQ(r.list[0].kind, c.kind);
    EXPECT_EQ(r.list[0].setting, c.setting);
    // Only the "same channel" problem concerns two settings, so the second number stays 0 for the
    // others.
    EXPECT_EQ(r.list[0].setting2, c.kind == 7 ? 8 : 0);
  }
}

TEST(MeasDefLimits, ChannelCountZeroRejectsEveryIndexAndCorrectingTakesTheFallbacks) {
  MeasDefLimits limits;
  // With no channels even index 0 lies outside the range.
  limits.acChannelCount = 0;
  std::uint8_t a = 0;
  Reporting r;
  EXPECT_FALSE(limits.CheckChannels(1, &a, nullptr, nullptr, nullptr, r.options));

  limits.acChannelCount = 4;
  a = 7;
  std::uint8_t b = 7;
  // The fallbacks differ on purpose: equal ones would turn two bad indexes into a pair that breaks
  // the rule against equal channels.
  const std::uint8_t fallbackA = 0;
  const std::uint8_t fallbackB = 1;
  Correcting c;
  EXPECT_TRUE(limits.CheckChannels(3, &a, &b, &fallbackA, &fallbackB, c.options));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(c.list.empty());

  // The speed input is not limited.
  a = 200;
  // Type 6 has no channel count, as the null in the count test shows, so there is nothing to
  // compare 200 with.
  EXPECT_TRUE(limits.CheckChannels(6, &a, nullptr, nullptr, nullptr, r.options));
}

TEST(MeasDefLimits, ThreeChannelsReportTheLastProblemAndCorrectTo012) {
  const MeasDefLimits limits;
  // Both 5s are outside 0 to 3 and also equal. One violation remains, the comparison of the first
  // and third channel, with settings 7 and 9.
  std::uint8_t a = 5;
  std::uint8_t b = 2;
  std::uint8_t c = 5;
  Reporting r;
  EXPECT_FALSE(limits.CheckThreeChannels(32, &a, &b, &c, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, kViolationSameSettings);
  EXPECT_EQ(r.list[0].setting, 7);
  EXPECT_EQ(r.list[0].setting2, 9);

  Correcting fix;
  // The second channel was valid at 2 but still becomes 1, because correction resets all three
  // channels together. Keeping it would collide with the 2 given to the third.
  EXPECT_TRUE(limits.CheckThreeChannels(32, &a, &b, &c, fix.options));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
}

// ---- Frequencies

TEST(MeasDefLimits, LowFrequencyOfASpectrumAndOfTheSpeed) {
  const MeasDefLimits limits;
  struct Case {
    MeasType type;
    float value;
    int kind;
  };
  // For type 4 the range runs from 1 to 12800 with both ends included, and 0 is accepted besides.
  // Kind 5 means too low, 4 too high and 1 not a usable value. Type 6 is not checked at all, so
  // even NaN passes there.
  const Case cases[] = {
      {4, 0.0f, 0}, {4, 10.0f, 0}, {4, 0.5f, 5}, {4, 20000.0f, 4}, {4, 1.0f, 0}, {4, 12800.0f, 0},
      {4, kNaN, 1}, {6, -5.0f, 0}, {6, 1e9f, 0}, {6, kNaN, 0},   {5, 0.5f, 0},
  };
  for (const Case& c : cases) {
    Reporting r;
    float value = c.value;
    EXPECT_EQ(limits.CheckLowFrequency(c.type, &value, nullptr, r.options), c.kind == 0) << c.type << " " << c.value;
    if (c.kind != 0) {
      ASSERT_EQ(r.list.size(), 1u);
      EXPECT_EQ(r.list[0].kind, c.kind);
      EXPECT_EQ(r.list[0].setting, 11);
    }
  }
}

TEST(MeasDefLimits, HighFrequencyByTypeFlagAndCompanion) {
  const MeasDefLimits limits;
  const float zero = 0.0f;
  const float rate = 8192.0f;
  struct Case {
    MeasType type;
    float value;
    bool wideBand;
    const float* companion;
    int kind;
  };
  // Type 4 must match a list entry, so 3200 passes and 5000 does not, and 80000 passes only with
  // the wide-band flag. Type 2 has a range from which 20 and 95000 fall out. A high frequency of 0
  // is fine for it unless the companion is given and is 0 too. Type 29 takes 90000 even without
  // the flag.
  const Case cases[] = {
      {4, 80000.0f, true, nullptr, 0},  {4, 5000.0f, true, nullptr, 1}, {4, 3200.0f, true, nullptr, 0},
      {4, 80000.0f, false, nullptr, 1}, {2, 20.0f, true, nullptr, 5},   {2, 95000.0f, true, nullptr, 4},
      {2, 30.0f, false, nullptr, 0},    {2, 0.0f, true, &rate, 0},      {2, 0.0f, true, nullptr, 0},
      {2, 0.0f, true, &zero, 5},        {5, 90000.0f, false, nullptr, 1}, {29, 90000.0f, false, nullptr, 0},
      {13, 1234.0f, false, nullptr, 0}, {4, kNaN, true, nullptr, 1},
  };
  for (const Case& c : cases) {
    Reporting r;
    float value = c.value;
    EXPECT_EQ(limits.CheckHighFrequency(c.type, &value, nullptr, r.options, c.wideBand, c.companion), c.kind == 0)
        << c.type << " " << c.value;
    if (c.kind == 0) continue;
    ASSERT_EQ(r.list.size(), 1u);
    EXPECT_EQ(r.list[0].kind, c.kind);
    EXPECT_EQ(r.list[0].setting, 15);
  }
  Reporting r;
  float value = 20.0f;
  limits.CheckHighFrequency(2, &value, nullptr, r.options, false, nullptr);
  // Using at() makes a missing violation end in an exception instead of a read past the end of the
  // list.
  ASSERT_NE(BoundOf<float>(r.list.at(0)), nullptr);
  EXPECT_EQ(BoundOf<float>(r.list[0])->value, 25.0f);
  EXPECT_EQ(r.list[0].bound->valueClass, 3);
}

TEST(MeasDefLimits, EnvelopeKloxAndKovanFrequencies) {
  const MeasDefLimits limits;
  Reporting r;
  float value = 4.0f;
  EXPECT_FALSE(limits.CheckDemodLowFrequency(12, &value, nullptr, r.options));
  EXPECT_TRUE(limits.CheckDemodLowFrequency(4, &value, nullptr, r.options));  // not limited
  value = 25.0f;
  EXPECT_TRUE(limits.CheckDemodHighFrequency(14, &value, nullptr, r.options));
  value = 0.5f;
  // The required 0 acts as an upper bound, so 0.5 is reported as kind 4, too high.
  EXPECT_FALSE(limits.CheckEnvelopedLowFrequency(13, &value, nullptr, r.options));  // must be 0
  value = 1600.0f;
  EXPECT_TRUE(limits.CheckRange13(13, &value, nullptr, r.options));
  value = 12800.0f;
  EXPECT_FALSE(limits.CheckRange13(13, &value, nullptr, r.options));
  value = 13000.0f;
  EXPECT_FALSE(limits.CheckKloxLowFrequency(7, &value, nullptr, r.options));
  EXPECT_TRUE(limits.CheckKloxLowFrequency(1, &value, nullptr, r.options));
  value = 1000.0f;
  EXPECT_FALSE(limits.CheckKloxSampling(8, &value, nullptr, r.options));
  value = 11.0f;
  EXPECT_FALSE(limits.CheckVelocityLowFrequency(&value, nullptr, r.options));
  value = 0.0f;
  EXPECT_TRUE(limits.CheckAccelerationLowFrequency(&value, nullptr, r.options));  // special list
  value = 0.5f;
  EXPECT_FALSE(limits.CheckAccelerationLowFrequency(&value, nullptr, r.options));
  // The seven failing calls in their order: 4 too low, 0.5 above 0, 12800 not accepted, 13000 too
  // high, 1000 not accepted, 11 too high and 0.5 too low. The passing calls between them add
  // nothing, so a new failing call above shifts these indexes.
  const std::vector<int> expected = {5, 4, 1, 4, 1, 4, 5};
  ASSERT_EQ(r.list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.list[i].kind, expected[i]) << i;
  EXPECT_EQ(r.list[2].setting, 17);
  EXPECT_EQ(r.list[3].setting, 12);
}

TEST(MeasDefLimits, FixedFrequencyOrderAndResolution) {
  const MeasDefLimits limits;
  Reporting r;
  double frequency = 0.0;
  EXPECT_TRUE(limits.CheckFrequency(&frequency, nullptr, r.options));
  frequency = 0.05;
  EXPECT_FALSE(limits.CheckFrequency(&frequency, nullptr, r.options));
  frequency = 2500.0;
  EXPECT_FALSE(limits.CheckFrequency(&frequency, nullptr, r.options));
  // Zero is valid for the fixed frequency above but not for the order, whose lower bound of 0 is
  // itself excluded. That gives kind 2 instead of kind 5.
  float order = 0.0f;
  EXPECT_FALSE(limits.CheckOrder(&order, nullptr, r.options));
  order = 7000.0f;
  EXPECT_FALSE(limits.CheckOrder(&order, nullptr, r.options));
  order = 6400.0f;
  EXPECT_TRUE(limits.CheckOrder(&order, nullptr, r.options));
  order = kNaN;
  EXPECT_FALSE(limits.CheckOrder(&order, nullptr, r.options));
  std::uint32_t revolutions = 3;
  EXPECT_FALSE(limits.CheckResolution(&revolutions, nullptr, r.options));

  ASSERT_EQ(r.list.size(), 6u);
  EXPECT_EQ(r.list[0].kind, 5);
  EXPECT_EQ(r.list[1].kind, 4);
  EXPECT_EQ(r.list[2].kind, 2);  // order 0
  ASSERT_NE(BoundOf<float>(r.list[2]), nullptr);
  EXPECT_EQ(BoundOf<float>(r.list[2])->value, 0.0f);
  // The excluded bound 0 carries class 2, while the 25 Hz minimum in the high frequency test,
  // reported as kind 5, carries class 3.
  EXPECT_EQ(r.list[2].bound->valueClass, 2);
  EXPECT_EQ(r.list[3].kind, 4);  // order 7000
  EXPECT_EQ(BoundOf<float>(r.list[3])->value, 6400.0f);
  EXPECT_EQ(r.list[4].kind, 1);  // NaN
  EXPECT_EQ(r.list[5].kind, 5);
  ASSERT_NE(BoundOf<std::uint32_t>(r.list[5]), nullptr);
  EXPECT_EQ(BoundOf<std::uint32_t>(r.list[5])->value, 4u);
}

// ---- Counts

TEST(MeasDefLimits, SamplesTriggerCountsAndLines) {
  const MeasDefLimits limits;
  const std::int32_t fallback = 4096;
  Reporting r;
  // The last argument chooses the rule. With true the value is a trigger count, where 17 is too
  // high and 0 too low; with false it is a sample count, which type 2 takes from a list and type 1
  // only needs to be positive.
  std::int32_t count = 17;
  EXPECT_FALSE(limits.CheckSamples(1, &count, &fallback, r.options, true));
  count = 0;
  EXPECT_FALSE(limits.CheckSamples(1, &count, &fallback, r.options, true));
  count = 1000;
  EXPECT_FALSE(limits.CheckSamples(2, &count, &fallback, r.options, false));
  EXPECT_TRUE(limits.CheckSamples(1, &count, &fallback, r.options, false));  // any positive count
  count = 0;
  EXPECT_FALSE(limits.CheckSamples(1, &count, &fallback, r.options, false));
  ASSERT_EQ(r.list.size(), 4u);
  EXPECT_EQ(r.list[0].kind, 4);
  EXPECT_EQ(r.list[1].kind, 5);
  EXPECT_EQ(r.list[2].kind, 1);
  EXPECT_EQ(r.list[3].kind, 1);
  for (const SettingViolation& v : r.list) EXPECT_EQ(v.setting, 21);

  // Correcting a trigger count takes the record's default trigger count, not the
  // caller's sample-count fallback.
  Correcting c;
  count = 40;
  EXPECT_TRUE(limits.CheckSamples(1, &count, &fallback, c.options, true));
  EXPECT_EQ(count, 4);
  count = 1000;
  EXPECT_TRUE(limits.CheckSamples(2, &count, &fallback, c.options, false));
  EXPECT_EQ(count, 4096);

  // 51200 is above 25600, the last entry of the shorter list for type 29, but type 4 still accepts
  // it.
  std::int32_t lines = 51200;
  EXPECT_TRUE(limits.CheckLines(4, &lines, nullptr, r.options));
  EXPECT_FALSE(limits.CheckLines(29, &lines, nullptr, r.options));
  lines = 1000;
  EXPECT_TRUE(limits.CheckLines(9, &lines, nullptr, r.options));
}

TEST(MeasDefLimits, OverlapDetectionResultTypeAndMcsaCounts) {
  const MeasDefLimits limits;
  Reporting r;
  std::uint8_t overlap = 101;
  EXPECT_FALSE(limits.CheckOverlap(4, &overlap, nullptr, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, 4);
  ASSERT_NE(BoundOf<int>(r.list[0]), nullptr);
  EXPECT_EQ(BoundOf<int>(r.list[0])->value, 100);
  EXPECT_TRUE(limits.CheckOverlap(13, &overlap, nullptr, r.options));

  std::uint32_t code = 8;
  EXPECT_FALSE(limits.CheckDetection(&code, nullptr, r.options));
  code = 7;
  EXPECT_TRUE(limits.CheckDetection(&code, nullptr, r.options));
  code = 4;
  EXPECT_FALSE(limits.CheckResultType(&code, nullptr, r.options));
  std::uint16_t poles = 0;
  EXPECT_FALSE(limits.CheckPoles(&poles, nullptr, r.options));
  std::uint16_t bars = 501;
  EXPECT_FALSE(limits.CheckRotorBars(&bars, nullptr, r.options));
  float line = -1.0f;  // detect
  EXPECT_TRUE(limits.CheckLineFrequency(&line, nullptr, r.options));
  line = 1000.5f;
  EXPECT_FALSE(limits.CheckSpeedFrequency(&line, nullptr, r.options));
  std::uint32_t bands = 0;
  EXPECT_FALSE(limits.CheckBandsPerInterval(&bands, nullptr, r.options));
  // One above the default maximum duration of 3600000.
  std::uint32_t duration = 3600001;
  EXPECT_FALSE(limits.CheckDuration(&duration, nullptr, r.options));
  // One violation each from overlap, detection, result type, poles, rotor bars, speed frequency,
  // bands and duration. The three passing calls add none.
  EXPECT_EQ(r.list.size(), 8u);
}

TEST(MeasDefLimits, SamplingFrequencyOfAnOverallValue) {
  const MeasDefLimits limits;
  const float fallback = 0.0f;
  // Type 1 may not have a band and a sampling frequency at once: 8192 fails beside 1000 Hz and
  // passes once the band is 0. The value must still be in the accepted list, so 1000 fails even
  // without a band.
  float high = 1000.0f;
  float rate = 8192.0f;
  Reporting r;
  EXPECT_FALSE(limits.CheckSamplingFrequency(1, &rate, &high, &fallback, r.options));
  EXPECT_TRUE(limits.CheckSamplingFrequency(2, &rate, &high, &fallback, r.options));
  high = 0.0f;
  EXPECT_TRUE(limits.CheckSamplingFrequency(1, &rate, &high, &fallback, r.options));
  rate = 1000.0f;
  EXPECT_FALSE(limits.CheckSamplingFrequency(1, &rate, &high, &fallback, r.options));
  EXPECT_EQ(r.list.size(), 2u);

  Correcting c;
  high = 1000.0f;
  rate = 8192.0f;
  // Without a fallback the correction clears the sampling frequency and leaves the band as it was.
  EXPECT_TRUE(limits.CheckSamplingFrequency(1, &rate, &high, nullptr, c.options));
  EXPECT_EQ(rate, 0.0f);
}

// ---- Windows

TEST(MeasDefLimits, TimedWindowWithoutABlockIsInvalid) {
  const MeasDefLimits limits;
  for (std::uint32_t kind : {m7100::WindowSetting::kTransient, m7100::WindowSetting::kExponential}) {
    m7100::WindowSetting window;
    window.kind = kind;
    Reporting r;
    // A block of 0 samples at rate 0 has no duration from which a window length could follow, so
    // correction can only replace the kind.
    EXPECT_FALSE(limits.CheckWindow(r.options, &window, 0, 0));
    ASSERT_EQ(r.list.size(), 1u);
    EXPECT_EQ(r.list[0].kind, 1);
    EXPECT_EQ(r.list[0].setting, 34);
    Correcting c;
    EXPECT_TRUE(limits.CheckWindow(c.options, &window, 0, 0));
    EXPECT_EQ(window.kind, m7100::WindowSetting::kHanning);
  }
  // The plain kinds and unknown kinds pass the first window.
  m7100::WindowSetting window;
  Reporting r;
  for (std::uint32_t kind : {0u, 1u, 4u, 9u}) {
    window.kind = kind;
    EXPECT_TRUE(limits.CheckWindow(r.options, &window, 0, 0)) << kind;
  }
}

TEST(MeasDefLimits, WindowLengthMustBeAboveTheMinimum) {
  const MeasDefLimits limits;
  m7100::WindowSetting window;
  window.kind = m7100::WindowSetting::kTransient;
  window.length = 0.0f;
  Reporting r;
  EXPECT_FALSE(limits.CheckWindow(r.options, &window, 4096, 8192));
  // The bad length is reported first under its own setting 36, and then the window as a whole
  // under 34.
  ASSERT_EQ(r.list.size(), 2u);
  EXPECT_EQ(r.list[0].kind, 2);
  EXPECT_EQ(r.list[0].setting, 36);
  EXPECT_EQ(r.list[1].kind, 1);
  EXPECT_EQ(r.list[1].setting, 34);

  // Half the block duration (4096 / 8192 s = 500 ms), the shift half of that.
  Correcting c;
  EXPECT_TRUE(limits.CheckWindow(c.options, &window, 4096, 8192));
  EXPECT_EQ(window.kind, m7100::WindowSetting::kTransient);
  EXPECT_FLOAT_EQ(window.length, 250.0f);
  EXPECT_FLOAT_EQ(window.shift, 125.0f);
  EXPECT_TRUE(c.list.empty());

  window.length = kNaN;
  // Drops the two earlier entries so that the count below belongs to the second window alone,
  // which reports only its length.
  r.list.clear();
  EXPECT_FALSE(limits.CheckWindow2(r.options, &window, 4096, 8192));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].setting, 39);
}

TEST(MeasDefLimits, SecondWindowKindOutsideTheTable) {
  const MeasDefLimits limits;
  m7100::WindowSetting window;
  // The second window rejects unknown kinds, whereas the first lets even 9 pass.
  window.kind = 5;
  Reporting r;
  EXPECT_FALSE(limits.CheckWindow2(r.options, &window, 0, 0));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].setting, 37);
  Correcting c;
  EXPECT_TRUE(limits.CheckWindow2(c.options, &window, 0, 0));
  EXPECT_EQ(window.kind, 0u);
  // A timed second window is judged by its length whatever the block.
  window.kind = m7100::WindowSetting::kExponential;
  window.length = 10.0f;
  EXPECT_TRUE(limits.CheckWindow2(r.options, &window, 0, 0));
}

// ---- Units

TEST(MeasDefLimits, SpeedTakesNoMillivoltsAndCorrectsToRpm) {
  const MeasDefLimits limits;
  m7100::Unit unit = m7100::kUnitMillivolt;
  std::vector<SettingViolation> list;
  // After the list and the correct flag come the unit system, the input units and whether DC
  // inputs deliver speed. Millivolts are the input's own unit here, and the speed still refuses
  // them.
  ValidationOptions options{&list, false, 0, {&m7100::kUnitMillivolt}, false};
  EXPECT_FALSE(limits.CheckUnit(6, &unit, options));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, 1);
  EXPECT_EQ(list[0].setting, 28);
  options.correct = true;
  EXPECT_TRUE(limits.CheckUnit(6, &unit, options));
  EXPECT_EQ(unit, m7100::kUnitRpm);
}

TEST(MeasDefLimits, UnitsMustFollowTheInputsByIntegrationOrQuantity) {
  const MeasDefLimits limits;
  // The list may be null because IsUnitAllowed only answers yes or no and has nothing to record.
  const ValidationOptions fromG{nullptr, false, 0, {&m7100::kUnitGAcc}, false};
  struct Case {
    MeasType type;
    m7100::Unit unit;
    bool allowed;
  };
  const Case cases[] = {
      {1, m7100::kUnitMmPerS, true},      // integrated once
      {1, m7100::kUnitMicrometer, true},  // twice
      {1, m7100::kUnitMillivolt, true},   // raw volts are always possible
      {1, m7100::kUnitPascal, false},
      {12, m7100::kUnitMmPerS, false},  // envelope: acceleration or voltage only
      {12, m7100::kUnitGAcc, true},
      {20, m7100::kUnitGAcc, false},  // sound: pressure only
      {6, m7100::kUnitRpm, false},    // the speed does not come from an accelerometer
      {15, m7100::kUnitRpm, false},
  };
  for (const Case& c : cases) EXPECT_EQ(limits.IsUnitAllowed(c.type, c.unit, fromG), c.allowed) << c.type;

  // DC inputs that deliver speed allow units of speed on DC measurements.
  const ValidationOptions dcSpeed{nullptr, false, 0, {&m7100::kUnitMillivolt}, true};
  EXPECT_TRUE(limits.IsUnitAllowed(15, m7100::kUnitRpm, dcSpeed));
  // The flag for DC speed inputs opens units of speed to DC types only, so type 1 still refuses
  // rpm.
  EXPECT_FALSE(limits.IsUnitAllowed(1, m7100::kUnitRpm, dcSpeed));
  // No inputs: every unit fits but the quantity lists still count.
  const ValidationOptions none;
  EXPECT_TRUE(limits.IsUnitAllowed(1, m7100::kUnitPascal, none));
  EXPECT_FALSE(limits.IsUnitAllowed(21, m7100::kUnitMmPerS, none));
  EXPECT_TRUE(m7100::IsAmplitudeUnitAllowed(21, m7100::kUnitPascal, none));
  // A missing input unit fits nothing but the always-possible units.
  const ValidationOptions nullInput{nullptr, false, 0, {nullptr}, false};
  EXPECT_FALSE(limits.IsUnitAllowed(1, m7100::kUnitMmPerS, nullInput));
}

TEST(MeasDefLimits, DefaultUnitBySystemAndInputs) {
  const MeasDefLimits limits;
  // The default is found in steps: the unit that the type and unit system prefer, then the input's
  // own unit if the preferred one cannot be derived, and millivolts if that does not suit the type
  // either. The imperial setting made below stays in force to the end of the test.
  ValidationOptions options;
  EXPECT_EQ(limits.GetDefaultUnit(2, options), m7100::kUnitMmPerS);
  EXPECT_EQ(limits.GetDefaultUnit(3, options), m7100::kUnitMicrometer);
  EXPECT_EQ(limits.GetDefaultUnit(12, options), m7100::kUnitGAcc);
  EXPECT_EQ(limits.GetDefaultUnit(21, options), m7100::kUnitPascal);
  options.unitSystem = m7100::SystemImperial;
  EXPECT_EQ(limits.GetDefaultUnit(2, options), m7100::kUnitInPerS);
  EXPECT_EQ(limits.GetDefaultUnit(17, options), m7100::kUnitMil);
  EXPECT_EQ(limits.GetDefaultUnit(6, options), m7100::kUnitRpm);
  // in/s does not follow from a pressure sensor: the input's own unit does.
  options.allowedUnits = {&m7100::kUnitPascal};
  EXPECT_EQ(limits.GetDefaultUnit(2, options), m7100::kUnitPascal);
  // g does not follow from a velocity sensor and velocity is no envelope unit: mV.
  options.allowedUnits = {&m7100::kUnitMmPerS};
  EXPECT_EQ(limits.GetDefaultUnit(13, options), m7100::kUnitMillivolt);
}

TEST(MeasDefLimits, LowFrequencyIsRaisedForIntegration) {
  const MeasDefLimits limits;
  const std::vector<const m7100::Unit*> accelerometer = {&m7100::kUnitGAcc};
  float low = 0.5f;
  // Integration brings the low edge into the range 1 to 12800: 0.5 rises to 1, and 20000 further
  // down falls to 12800. The value is set anew before the next call because this one overwrites
  // it.
  limits.ClampLowFrequencyForIntegration(1, &low, &m7100::kUnitMicrometer, accelerometer);  // twice
  EXPECT_EQ(low, 1.0f);
  low = 0.5f;
  limits.ClampLowFrequencyForIntegration(1, &low, &m7100::kUnitMmPerS, accelerometer);  // once
  EXPECT_EQ(low, 1.0f);
  low = 20000.0f;
  limits.ClampLowFrequencyForIntegration(4, &low, &m7100::kUnitMmPerS, accelerometer);
  EXPECT_EQ(low, 12800.0f);
  low = 0.5f;
  limits.ClampLowFrequencyForIntegration(1, &low, &m7100::kUnitGAcc, accelerometer);  // no integration
  EXPECT_EQ(low, 0.5f);
  limits.ClampLowFrequencyForIntegration(12, &low, &m7100::kUnitMmPerS, accelerometer);  // type without it
  EXPECT_EQ(low, 0.5f);
  // There is no expectation to check: the call passes by returning from a null value pointer.
  limits.ClampLowFrequencyForIntegration(1, nullptr, &m7100::kUnitMmPerS, accelerometer);
}

TEST(MeasDefLimits, TypePredicates) {
  EXPECT_TRUE(MeasTypeIsDensityInner(26));
  EXPECT_FALSE(MeasTypeIsDensityInner(4));
  EXPECT_TRUE(MeasTypeIsMinMaxInner(29));
  EXPECT_FALSE(MeasTypeIsMinMaxInner(1));
  EXPECT_FALSE(MeasTypeIsAcSignal(16));
  EXPECT_TRUE(MeasTypeIsAcSignal(17));
  EXPECT_TRUE(MeasTypeAllowsIntegration(29));
  EXPECT_FALSE(MeasTypeAllowsIntegration(12));
  EXPECT_TRUE(MeasTypeHasOrderOption(4));
  EXPECT_FALSE(MeasTypeIsOrderBased(4));
  // NaN >= 0 is false, so the answer is no; a test written as "not below 0" would say yes.
  EXPECT_FALSE(IsNonNegative(kNaN));
  EXPECT_TRUE(IsNonNegative(0.0f));
}
