/*
 * Checks the processors that reduce blocks of samples to a single value: RMS, peaks, crest factor,
 * kurtosis and mean magnitude, over a fixed number of samples or a number of shaft revolutions.
 * Prepare makes the buffer from a StatOptions, binds a processor to channel 3 and connects it to a
 * fresh rig; Feed then pushes 4096 samples through it and the result is read from the buffer. On
 * top of the detectors the tests cover averaging, triggers, low speed, ISO zones, text export and
 * bad input.
 */
#include "engine/DataProcessorWideband.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/RecordStatus.h"
#include "ProcessorRig.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRate = 65536;

// Settings of one measurement. The tests fill it by position, as in {kDetectRms, 2, 1, true}, so
// the order of the fields matters. samples is the block length, or the number of revolutions when
// speedControlled is set.
struct StatOptions {
  std::uint32_t detection = kDetectRms;
  std::int32_t samples = 4096;
  std::uint32_t averages = 1;
  bool speedControlled = false;
  // Without a band the stream is the board's samples unchanged.
  float low = 0.0f;
  float high = 0.0f;
};

std::unique_ptr<m7100::DataBuffer> Stat(const StatOptions& o) {
  return ProcessorRig::MakeBuffer(kMeasStat, [&](MeasDef& def) {
    StatSettings& s = def.settings.stat;
    s.detection = o.detection;
    s.sampleCount = o.samples;
    s.averages = o.averages;
    s.triggerControl = o.speedControlled ? 1 : 0;
    s.lowFrequency = o.low;
    s.highFrequency = o.high;
    // Without an upper band limit the sampling rate is named outright, to match the rate the rig
    // runs at; with a band it stays 0.
    s.samplingFrequency = o.high == 0.0f ? static_cast<float>(kRate) : 0.0f;
  });
}

// A cosine of amplitude 1 with 64 samples per period: whole periods in every block, sampled on its peaks.
double Cosine(int, long long n) { return std::cos(2 * kPi * static_cast<double>(n) / 64.0); }

class WidebandTest : public ::testing::Test {
 protected:
  // Each call replaces both the buffer and the rig, so sample numbers start again and stream
  // settings made on the old rig are gone. A processor prepared earlier has lost its output and
  // must not be fed any more.
  bool Prepare(DataProcessorWideband& processor, const StatOptions& options, double factor = 1.0, int mode = 0,
               std::uint32_t freeRunWord = 0) {
    buffer = Stat(options);
    if (buffer == nullptr) {
      return false;
    }
    buffer->SetFreeRun(freeRunWord);
    if (!ProcessorRig::Bind(processor, *buffer, {3}, {factor})) {
      return false;
    }
    rig = std::make_unique<ProcessorRig>(4096);
    rig->Setup(kRate, mode);
    return processor.PrepareAll(&rig->streams, 0);
  }
  m7100::DataBufferStatic& Static() { return static_cast<m7100::DataBufferStatic&>(*buffer); }

  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<ProcessorRig> rig;
};

TEST_F(WidebandTest, DetectorsOfAWholePeriodCosine) {
  struct Case {
    std::uint32_t detection;
    double factor;
    double expected;
    int onlineValues;
  };
  const double rms = 1.0 / std::sqrt(2.0);
  // The expected values follow from the cosine: the kurtosis is the mean fourth power 3/8 over the
  // squared mean square 1/4, which is 1.5, and the crest factor is 1 / 0.7071. Those two are
  // ratios, so a factor cancels out, and they offer no online value.
  const Case cases[] = {
      {kDetectRms, 1.0, rms, 1},          {kDetectTruePeak, 1.0, 1.0, 1},
      {kDetectTruePeakToPeak, 1.0, 2.0, 1}, {kDetectCrest, 1.0, std::sqrt(2.0), 0},
      {kDetectKurtosis, 1.0, 1.5, 0},     {kDetectMeanAbs, 1.0, 2.0 / kPi, 1},
      {kDetectScaledPeak, 1.0, 1.0, 1},   {kDetectScaledPeakToPeak, 1.0, 2.0, 1},
      // A negative factor acts as its magnitude; crest factor and kurtosis do not depend on it.
      {kDetectRms, -2.0, 2.0 * rms, 1},   {kDetectTruePeakToPeak, -2.0, 4.0, 1},
      {kDetectCrest, -2.0, std::sqrt(2.0), 0}, {kDetectKurtosis, -2.0, 1.5, 0},
      {kDetectScaledPeak, -2.0, 2.0, 1},  {9, 1.0, 0.0, 1},  // an unknown code gives 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.detection << " x " << c.factor);
    DataProcessorWideband processor;
    ASSERT_TRUE(Prepare(processor, {c.detection}, c.factor));
    EXPECT_EQ(processor.GetOnlineValueCount(), c.onlineValues);
    rig->Feed({&processor}, Cosine);
    ASSERT_TRUE(buffer->HasData());
    // The tolerance is relative above 1 and absolute below, so the expected 0 of the unknown code
    // still gets a margin. With 64 samples per period the mean magnitude lies about 0.0005 below 2
    // / pi, which a much tighter limit would reject.
    EXPECT_NEAR(Static().GetValue(), c.expected, std::max(c.expected, 1.0) * 1e-3);
    EXPECT_TRUE(buffer->IsFinal());
  }
}

TEST_F(WidebandTest, BlockLengthFromTheSampleCount) {
  // A count of 0 falls back to 4096 samples.
  for (const auto& [count, length] : {std::pair{4096, 4096u}, std::pair{1000, 1000u}, std::pair{0, 4096u}}) {
    SCOPED_TRACE(count);
    DataProcessorWideband processor;
    ASSERT_TRUE(Prepare(processor, {kDetectRms, count}));
    EXPECT_EQ(processor.GetBlockLength(), length);
  }
}

TEST_F(WidebandTest, FourLinearAveragesThenAFreshMean) {
  DataProcessorWideband processor;
  ASSERT_TRUE(Prepare(processor, {kDetectTruePeak, 4096, 4}));
  const double levels[] = {1, 3, 2, 6, 10};
  // The mean covers the blocks so far: 1, (1 + 3) / 2 = 2, 6 / 3 = 2, 12 / 4 = 3. The fourth block
  // is final, so the fifth starts a new mean at 10 with a count of 1.
  const double means[] = {1, 2, 2, 3, 10};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    rig->Feed({&processor}, [&](int, long long) { return levels[r]; });
    EXPECT_EQ(buffer->GetHeader().averages, static_cast<std::uint32_t>(r % 4 + 1));
    EXPECT_EQ(buffer->IsFinal(), r == 3);
    EXPECT_DOUBLE_EQ(Static().GetValue(), means[r]);
  }
}

TEST_F(WidebandTest, AZeroBlockHasNoCrestFactorAndIsNotAveraged) {
  for (const std::uint32_t detection : {kDetectCrest, kDetectKurtosis}) {
    SCOPED_TRACE(detection);
    DataProcessorWideband processor;
    ASSERT_TRUE(Prepare(processor, {detection, 4096, 2}));
    rig->Feed({&processor}, Cosine);
    // Both detectors divide by a power of the signal's RMS, which is zero here. The block shows up
    // as undefined in the buffer but leaves the running mean alone, so it takes a third block to
    // reach the two averages.
    rig->Feed({&processor}, [](int, long long) { return 0.0; });
    EXPECT_TRUE(m7100::IsUndefined(Static().GetValue()));
    EXPECT_EQ(processor.GetAverager()->count, 1u);  // the zero block was not counted
    EXPECT_FALSE(buffer->IsFinal());
    const double expected = detection == kDetectCrest ? std::sqrt(2.0) : 1.5;
    EXPECT_NEAR(Static().GetMaximumValue(), expected, 1e-3);  // the extremes saw only the cosine
    rig->Feed({&processor}, Cosine);
    EXPECT_TRUE(buffer->IsFinal());
    EXPECT_NEAR(Static().GetValue(), expected, 1e-3);
  }
}

TEST_F(WidebandTest, SpeedControlledRevolutionsAndTheirLimit) {
  struct Case {
    std::int32_t revolutions;
    std::uint32_t limit;
    double pulseHz;
    bool lowSpeed;
  };
  // Two seconds per revolution, at most 819200 samples: 10 revolutions need 48 rpm, one needs 30 rpm.
  const Case cases[] = {{10, 819200, 0.75, true}, {10, 819200, 0.85, false}, {1, 131072, 0.45, true},
                        {1, 131072, 0.55, false}};
  // Ten revolutions of 2 s would be 1310720 samples, so the cap of 819200 (12.5 s) applies and 10
  // / 12.5 s = 0.8 Hz, or 48 rpm, is the slowest speed. One revolution gets 2 * 65536 = 131072
  // samples, hence 0.5 Hz.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.revolutions << " at " << c.pulseHz * 60 << " rpm");
    DataProcessorWidebandSpeedControled processor;
    ASSERT_TRUE(Prepare(processor, {kDetectRms, c.revolutions, 1, true}, 1.0, 4));
    EXPECT_EQ(processor.GetBlockLength(), c.limit);
    // At 0.75 Hz a revolution is 87381 samples and ten of them pass 819200; at 0.85 Hz it is 77101
    // and ten fit. The cap on samples fed keeps the loop below from running forever if no result
    // comes.
    const auto period = static_cast<long long>(kRate / c.pulseHz);
    const auto pulses = [&](long long n) -> std::uint8_t { return n % period == 100 ? 1 : 0; };
    while (!buffer->HasData() && rig->SamplesFed() < 4'000'000) rig->Feed({&processor}, Cosine, pulses);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ((buffer->GetHeader().status & m7100::kStatusLowSpeed) != 0, c.lowSpeed);
    if (!c.lowSpeed) {
      EXPECT_NEAR(Static().GetValue(), 1.0 / std::sqrt(2.0), 1e-3);
    }
  }
}

TEST_F(WidebandTest, SpeedControlledRevolutionCountIsLimited) {
  // A count of 0 is raised to 1 and 40 is cut to 16 when no limits table is set.
  for (const auto& [count, revolutions] : {std::pair{0, 1}, std::pair{40, 16}, std::pair{5, 5}}) {
    DataProcessorWidebandSpeedControled processor;
    ASSERT_TRUE(Prepare(processor, {kDetectRms, count, 1, true}, 1.0, 4));
    EXPECT_EQ(processor.GetRevolutions(), revolutions) << count;
  }
}

// The trigger-count limits of the instrument's table bound the revolutions, not a fixed 1 to 16.
TEST_F(WidebandTest, SpeedControlledRevolutionsWithinTheTableLimits) {
  struct Limited : DataProcessorWidebandSpeedControled {
    // Reaches the inherited context, and keeps just the pointer: the limits must outlive the
    // processor. Call it before Prepare, which works out the revolutions.
    void SetLimits(const MeasDefLimits* limits) { context_.limits = limits; }
  };
  MeasDefLimits limits;
  limits.minTriggerCount = 2;
  limits.maxTriggerCount = 8;
  for (const auto& [count, revolutions] : {std::pair{0, 2}, std::pair{40, 8}, std::pair{5, 5}}) {
    Limited processor;
    processor.SetLimits(&limits);
    ASSERT_TRUE(Prepare(processor, {kDetectRms, count, 1, true}, 1.0, 4));
    EXPECT_EQ(processor.GetRevolutions(), revolutions) << count;
  }
}

// With a new trigger asked for every average each block of the average waits for its own trigger; without,
// one trigger starts all of them.
TEST_F(WidebandTest, EachAverageWaitsForItsTriggerWhenTheModuleAsks) {
  struct Case {
    bool rearm;
    int triggers;  // one every two blocks, from sample 100 on
    std::uint32_t averages;
    bool final;
  };
  // With rearming, four triggers at samples 100, 8292, 16484 and 24676 give four blocks, the last
  // complete near sample 28772 and so within the ten blocks fed. Without it, one trigger is enough
  // for four blocks in a row, and the count staying at 4 shows that no fifth one starts.
  for (const Case& c : {Case{true, 1, 1, false}, Case{true, 3, 3, false}, Case{true, 4, 4, true},
                        Case{false, 1, 4, true}}) {
    SCOPED_TRACE(testing::Message() << c.rearm << " " << c.triggers);
    DataProcessorWideband processor;
    ASSERT_TRUE(Prepare(processor, {kDetectTruePeak, 4096, 4}, 1.0, 1));
    // Has to follow Prepare, which creates a new rig with its own stream manager.
    rig->streams.rearmPerAverage = c.rearm;
    const auto trigger = [&](long long n) -> std::uint8_t {
      return n >= 100 && (n - 100) % 8192 == 0 && (n - 100) / 8192 < c.triggers ? 1 : 0;
    };
    for (int b = 0; b < 10; ++b) rig->Feed({&processor}, Cosine, trigger);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(buffer->GetHeader().averages, c.averages);
    EXPECT_EQ(buffer->IsFinal(), c.final);
  }
}

// The output buffer's free-run word opens the gates although the module has a trigger source.
TEST_F(WidebandTest, TheBuffersFreeRunWordOpensTheGate) {
  for (const std::uint32_t word : {0u, 1u}) {
    SCOPED_TRACE(word);
    DataProcessorWideband plain;
    ASSERT_TRUE(Prepare(plain, {kDetectRms}, 1.0, 1, word));
    for (int b = 0; b < 3; ++b) rig->Feed({&plain}, Cosine);  // no trigger ever
    EXPECT_EQ(buffer->HasData(), word != 0);

    // Here the shaft pulses are the trigger: a closed gate opens at the first pulse and counts from the next,
    // an open one counts the first pulse already, so two revolutions end at the second pulse, not the third.
    DataProcessorWidebandSpeedControled revolutions;
    ASSERT_TRUE(Prepare(revolutions, {kDetectRms, 2, 1, true}, 1.0, 4, word));
    // Pulses fall on samples 100, 4196 and 8292. An open gate counts the first two and is done
    // within two blocks; a closed one is opened by the first, counts the other two and needs the
    // third block.
    const auto pulses = [](long long n) -> std::uint8_t { return n % 4096 == 100 ? 1 : 0; };
    for (int b = 0; b < 2; ++b) rig->Feed({&revolutions}, Cosine, pulses);
    EXPECT_EQ(buffer->HasData(), word != 0);
    rig->Feed({&revolutions}, Cosine, pulses);
    EXPECT_TRUE(buffer->HasData());
  }
}

TEST_F(WidebandTest, IsoZones) {
  IsoMachineClass machine;
  machine.group = 1;
  const double ab = machine.LimitAB();
  const double bc = machine.LimitBC();
  const double cd = machine.LimitCD();
  struct Case {
    double rms;
    unsigned zone;
    double exceeded;
  };
  // Three levels lie midway inside their zone and one is twice the highest limit. The exceeded
  // threshold is the upper limit of the zone below, and 0 in zone 1, where nothing is exceeded.
  for (const Case& c : {Case{ab / 2, 1, 0.0}, Case{(ab + bc) / 2, 2, ab}, Case{(bc + cd) / 2, 3, bc},
                        Case{cd * 2, 4, cd}}) {
    SCOPED_TRACE(c.rms);
    DataProcessorWideband processor;
    processor.SetMachineClass(machine);
    // The ISO band 10..1000 Hz in mm/s; the filters settle in the first block, the second is measured.
    ASSERT_TRUE(Prepare(processor, {kDetectRms, 4096, 1, false, 10.0f, 1000.0f}));
    // The square root of 2 turns the wanted RMS into the amplitude of the cosine; its 100 Hz lie
    // well inside the band, where the filters barely change the level.
    const auto signal = [&](int, long long n) { return c.rms * std::sqrt(2.0) * std::cos(2 * kPi * 100.0 * n / kRate); };
    for (int b = 0; b < 4 * 16; ++b) rig->Feed({&processor}, signal);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_NEAR(Static().GetValue(), c.rms, c.rms * 0.02);
    EXPECT_EQ(processor.GetZone(), c.zone);
    EXPECT_FLOAT_EQ(processor.GetExceededThreshold(), static_cast<float>(c.exceeded));
    // The header carries them on, for the evaluations that read this value.
    EXPECT_EQ(buffer->GetHeader().proc32, c.zone);
    // The header word holds the bit pattern of a float, so it has to be reinterpreted, not
    // converted as a number.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(buffer->GetHeader().proc36), static_cast<float>(c.exceeded));
  }
}

TEST_F(WidebandTest, TheTextExportHoldsTheLatestValueOnly) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pm-wideband-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  DataProcessorWideband processor;
  ASSERT_TRUE(Prepare(processor, {kDetectTruePeak}));
  EXPECT_TRUE(processor.CanExportTxt());
  ASSERT_TRUE(processor.ExportTxt(CString(folder.wstring().c_str())));
  // Fed first so that it would still be found in the text if the export appended to the file
  // instead of replacing the value.
  rig->Feed({&processor}, [](int, long long) { return 123456.0; });
  rig->Feed({&processor}, [](int, long long) { return 2.5; });
  std::ifstream file(folder / "00007.txt");
  std::stringstream text;
  text << file.rdbuf();
  char expected[64];
  std::snprintf(expected, sizeof expected, "%-32.6g\n", 2.5);
  // The value is padded to 32 characters and followed by a newline, hence 33 characters to
  // compare.
  EXPECT_EQ(text.str().substr(0, 33), expected);
  EXPECT_EQ(text.str().find("123456"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST_F(WidebandTest, BadInput) {
  DataProcessorWideband processor;
  ASSERT_TRUE(Prepare(processor, {kDetectRms}));
  rig->Feed({&processor}, [](int, long long n) { return n % 5 == 0 ? std::numeric_limits<double>::quiet_NaN() : 1.0; });
  EXPECT_TRUE(buffer->HasData());  // published, no crash

  auto other = Stat({});
  DataProcessorWideband beyond;
  // Binding accepts channel 8; it is PrepareAll that refuses it, when the streams are asked for.
  // Both kinds of processor have to report this as false.
  ASSERT_TRUE(ProcessorRig::Bind(beyond, *other, {8}, {1.0}));
  EXPECT_FALSE(beyond.PrepareAll(&rig->streams, 0));  // a channel the board does not have
  DataProcessorWidebandSpeedControled beyondRevolutions;
  ASSERT_TRUE(ProcessorRig::Bind(beyondRevolutions, *other, {8}, {1.0}));
  EXPECT_FALSE(beyondRevolutions.PrepareAll(&rig->streams, 0));
}

}  // namespace
