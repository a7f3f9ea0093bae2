#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/DataProcessorAps.h"
#include "engine/DataProcessorCeps.h"
#include "ProcessorRig.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The top band needs no low-pass stage, so the processor sees the board's samples unchanged.
constexpr int kTopRate = 196608;

std::unique_ptr<m7100::DataBuffer> Cepstrum(std::int32_t lines, std::uint32_t averages, std::uint8_t overlap) {
  return ProcessorRig::MakeBuffer(kMeasCepstrum, [&](MeasDef& def) {
    const float high = 90000.0f;
    const float low = 0.0f;
    def.SetHighFrequency(&high);
    def.SetLowFrequency(&low);
    def.SetLines(&lines);
    def.SetAverageCount(&averages);
    def.SetOverlap(&overlap);
    m7100::WindowSetting rectangular;
    rectangular.kind = m7100::WindowSetting::kRectangular;
    def.SetWindow(&rectangular);
  });
}

double Comb(int, long long n) { return std::cos(2 * kPi * n / 16.0) + 0.5 * std::cos(2 * kPi * n / 8.0 + 0.3); }

TEST(DataProcessorCeps, OverlapAndAveragingPublishEveryRecordAndTheLastIsDone) {
  auto buffer = Cepstrum(100, 3, 50);  // 100 lines: records of 256 samples
  ASSERT_NE(buffer, nullptr);
  DataProcessorCeps processor;
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
  ProcessorRig rig(64);
  rig.Setup(kTopRate);
  ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
  ASSERT_EQ(processor.GetBlockLength(), 256);
  struct Step {
    long long samples;       // fed so far
    std::uint32_t averages;  // of the latest result, 0: none yet
    bool final;
  };
  // The first record takes 256 samples, each further one 128 new ones (the other half overlaps).
  const Step steps[] = {{192, 0, false}, {256, 1, false}, {320, 1, false}, {384, 2, false},
                        {448, 2, false}, {512, 3, true}};
  for (const Step& step : steps) {
    while (rig.SamplesFed() < step.samples) rig.Feed({&processor}, Comb);
    SCOPED_TRACE(step.samples);
    EXPECT_EQ(buffer->HasData(), step.averages > 0);
    if (step.averages > 0) {
      EXPECT_EQ(buffer->GetHeader().averages, step.averages);
      EXPECT_EQ(buffer->IsFinal(), step.final);
    }
  }
}

TEST(DataProcessorCeps, TheRecordReachesTheCalculatorInOrderWithTheCalibration) {
  auto buffer = Cepstrum(100, 1, 0);
  DataProcessorCeps processor;
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {2}, {-3.0}));
  ProcessorRig rig(64);
  rig.Setup(kTopRate);
  ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
  for (int b = 0; b < 4; ++b) rig.Feed({&processor}, Comb);
  ASSERT_TRUE(buffer->HasData());

  std::vector<double> record(256);
  for (int i = 0; i < 256; ++i) record[static_cast<std::size_t>(i)] = Comb(2, i);
  CepstrumCalc reference;
  m7100::WindowSetting rectangular;
  rectangular.kind = m7100::WindowSetting::kRectangular;
  reference.Init(100, &rectangular, 1.0 / kTopRate, 0, -3.0, 1);
  reference.Compute(record.data());
  const int n = buffer->GetValueCount();
  ASSERT_GT(n, 10);
  std::vector<double> expected(static_cast<std::size_t>(n));
  reference.GetMagnitude(expected.data(), n);
  auto& ceps = static_cast<m7100::DataBufferCeps&>(*buffer);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(ceps.GetCepstrum()[i], expected[static_cast<std::size_t>(i)], 1e-12) << i;
  }
}

TEST(DataProcessorCeps, PrepareFailsWithoutAStreamOrABlock) {
  auto buffer = Cepstrum(100, 1, 0);
  ProcessorRig rig(64);
  rig.Setup(kTopRate);
  DataProcessorCeps noChannel;
  ASSERT_TRUE(ProcessorRig::Bind(noChannel, *buffer, {9}, {1.0}));  // a channel the board does not have
  EXPECT_FALSE(noChannel.PrepareAll(&rig.streams, 0));

  auto noLines = Cepstrum(0, 1, 0);
  DataProcessorCeps empty;
  ASSERT_TRUE(ProcessorRig::Bind(empty, *noLines, {0}, {1.0}));
  EXPECT_FALSE(empty.PrepareAll(&rig.streams, 0));
}

// ---- amplitude and phase of an order

constexpr int kApsRate = 65536;
constexpr int kRevolution = 512;  // samples: 128 Hz

std::unique_ptr<m7100::DataBuffer> OrderOf(float order, double fixedFrequency = 0.0, std::uint32_t averages = 1,
                                           std::uint32_t revolutions = 4) {
  return ProcessorRig::MakeBuffer(kMeasAps, [&](MeasDef& def) {
    def.settings.aps.revolutions = revolutions;
    def.settings.aps.fixedFrequency = fixedFrequency;
    def.settings.aps.order = order;
    def.settings.aps.averages = averages;
  });
}

std::uint8_t Pulses(long long n) { return n % kRevolution == 0 ? 1 : 0; }

TEST(DataProcessorAps, AnOrderOfTheSpeedGivesItsRmsAmplitude) {
  auto buffer = OrderOf(1.0f);
  ASSERT_NE(buffer, nullptr);
  DataProcessorAps processor;
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {2.0}));
  ProcessorRig rig(4096);
  rig.Setup(kApsRate);
  ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
  const auto signal = [](int, long long n) { return 3.0 * std::cos(2 * kPi * n / kRevolution); };
  for (int b = 0; b < 4 && !buffer->HasData(); ++b) rig.Feed({&processor}, signal, Pulses);
  ASSERT_TRUE(buffer->HasData());
  const auto& aps = static_cast<const m7100::DataBufferAps&>(*buffer);
  EXPECT_NEAR(aps.GetAmplitude(), 3.0 * 2.0 / std::sqrt(2.0), 0.05);
  EXPECT_FALSE(m7100::IsUndefined(aps.GetPhase()));
  EXPECT_NEAR(buffer->GetHeader().speed, 128.0, 0.5);
  EXPECT_EQ(buffer->GetHeader().status, 0u);
  EXPECT_TRUE(buffer->IsFinal());
}

// The first order against the physics: a tone turning with the shaft, one tacho mark at the first sample of
// every turn, read as acceleration, velocity and displacement (the tone's RMS over (2 pi f)^k). Over the
// speeds of the pages that read the first order (balancing, KOVAN, ZEP: a slow run-down to 400 Hz) and the
// revolution counts of a set, every reading lies within 0.1 % of the physics at the speed shown. That speed
// counts whole samples between the marks: it is off by at most one sample over the set's turns.
TEST(DataProcessorAps, TheFirstOrderReadsItsAmplitudeOverTheSpeedRange) {
  constexpr double kAmplitude = 1000.0;  // 0-P
  const double speeds[] = {2.0, 5.0, 12.5, 25.0, 33.09, 50.0, 100.0, 157.0, 400.0};
  for (const std::uint32_t revolutions : {1u, 4u, 16u}) {
    for (const double f : speeds) {
      SCOPED_TRACE(testing::Message() << f << " Hz, " << revolutions << " revolutions");
      std::unique_ptr<m7100::DataBuffer> buffers[3];
      DataProcessorAps processors[3];
      ProcessorRig rig(4096);
      rig.Setup(kApsRate);
      for (int k = 0; k < 3; ++k) {
        buffers[k] = OrderOf(1.0f, 0.0, 1, revolutions);
        ASSERT_TRUE(ProcessorRig::Bind(processors[k], *buffers[k], {0}, {1.0}, {k}));
        ASSERT_TRUE(processors[k].PrepareAll(&rig.streams, 0));
      }
      const auto turn = [f](long long n) { return std::floor(static_cast<double>(n) * f / kApsRate); };
      const auto signal = [f](int, long long n) { return kAmplitude * std::cos(2 * kPi * f * n / kApsRate + 0.3); };
      const auto marks = [&](long long n) -> std::uint8_t { return turn(n) != turn(n - 1) ? 1 : 0; };
      for (int b = 0; b < 2000 && !buffers[2]->HasData(); ++b) {
        rig.Feed({&processors[0], &processors[1], &processors[2]}, signal, marks);
      }
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(buffers[k]->HasData());
        const double shown = buffers[k]->GetHeader().speed;
        EXPECT_NEAR(shown, f, f * f / (revolutions * kApsRate) + 1e-9);
        const double expected = kAmplitude / std::sqrt(2.0) / std::pow(2 * kPi * shown, k);
        EXPECT_NEAR(static_cast<const m7100::DataBufferAps&>(*buffers[k]).GetAmplitude() / expected, 1.0, 0.001);
      }
    }
  }
}

// The on-line pair is the complex value of amplitude and phase; a phase or an amplitude with no value gives the
// no-value mark in both halves, never the cosine and sine of the mark.
TEST(DataProcessorAps, TheOnlinePairOfAPhaseWithNoValueIsTheNoValueMark) {
  auto buffer = OrderOf(1.0f);
  ASSERT_NE(buffer, nullptr);
  DataProcessorAps processor;
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {1.0}));
  const double none = m7100::UndefinedValue();
  struct Case {
    double amplitude, phase, re, im;
  } cases[] = {{2.0, 90.0, 0.0, 2.0}, {2.0, -180.0, -2.0, 0.0}, {2.0, none, none, none}, {none, 30.0, none, none},
               {2.0, static_cast<double>(std::numeric_limits<float>::max()), none, none}};
  auto& aps = static_cast<m7100::DataBufferAps&>(*buffer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    aps.SetAmplitudePhase(c.amplitude, c.phase);
    buffer->GetOnlineValues().assign(1, {0.0, 0.0});
    processor.ComputeOverall();
    EXPECT_NEAR(buffer->GetOnlineValues()[0].first, c.re, 1e-12);
    EXPECT_NEAR(buffer->GetOnlineValues()[0].second, c.im, 1e-12);
  }
}

TEST(DataProcessorAps, AFractionalOrderKeepsItsPhaseOnlyWithTheKeepPhaseFlag) {
  const auto signal = [](int, long long n) { return std::cos(2 * kPi * 1.5 * n / kRevolution); };
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    auto buffer = OrderOf(1.5f);
    DataProcessorAps processor(keep);
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {1.0}));
    ProcessorRig rig(4096);
    rig.Setup(kApsRate);
    ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
    EXPECT_EQ(processor.GetOrderBin(), 6);
    EXPECT_EQ(processor.IsPhaseValid(), keep);
    for (int b = 0; b < 4 && !buffer->HasData(); ++b) rig.Feed({&processor}, signal, Pulses);
    ASSERT_TRUE(buffer->HasData());
    const auto& aps = static_cast<const m7100::DataBufferAps&>(*buffer);
    EXPECT_NEAR(aps.GetAmplitude(), 1.0 / std::sqrt(2.0), 0.02);
    EXPECT_EQ(m7100::IsUndefined(aps.GetPhase()), !keep);
  }
}

TEST(DataProcessorAps, AFixedFrequencyLimitsTheInputRate) {
  struct Case {
    double frequency;
    int rate;
  };
  // 100 Hz: a band of 1200 Hz, whose tabled rate is 4096 (fmax 1600); without a fixed frequency the board's.
  for (const Case& c : {Case{100.0, 4096}, Case{0.0, kApsRate}, Case{5000.0, kApsRate}}) {
    SCOPED_TRACE(c.frequency);
    auto buffer = OrderOf(1.0f, c.frequency);
    DataProcessorAps processor;
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {1.0}));
    ProcessorRig rig(4096);
    rig.Setup(kApsRate);
    ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
    EXPECT_EQ(processor.GetInputRate(), c.rate);
  }
}

TEST(DataProcessorAps, RejectedRevolutionsArePublishedWithAStatusBit) {
  struct Case {
    int pulseEvery;  // samples; 0: no pulses
    std::uint32_t bit;
  };
  // No revolution within two seconds (the sensor's least speed 0.5 Hz): too slow; revolutions shorter than the
  // band allows: too fast.
  for (const Case& c : {Case{0, m7100::kStatusLowSpeed}, Case{8, m7100::kStatusHighSpeed}}) {
    SCOPED_TRACE(c.pulseEvery);
    auto buffer = OrderOf(1.0f);
    DataProcessorAps processor;
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {1.0}));
    ProcessorRig rig(4096);
    rig.Setup(kApsRate);
    ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
    const auto marks = [&](long long n) -> std::uint8_t { return c.pulseEvery > 0 && n % c.pulseEvery == 0; };
    for (int b = 0; b < 40 && (buffer->GetHeader().status & c.bit) == 0; ++b) {
      rig.Feed({&processor}, [](int, long long n) { return std::sin(n * 0.01); }, marks);
    }
    EXPECT_EQ(buffer->GetHeader().status & (m7100::kStatusLowSpeed | m7100::kStatusHighSpeed), c.bit);
    EXPECT_TRUE(buffer->IsNewData());
  }
}

TEST(DataProcessorAps, PrepareFailsWithoutAStream) {
  auto buffer = OrderOf(1.0f);
  DataProcessorAps processor;
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {7}, {1.0}));
  ProcessorRig rig(4096);
  rig.Setup(kApsRate);
  EXPECT_FALSE(processor.PrepareAll(&rig.streams, 0));
}

}  // namespace
