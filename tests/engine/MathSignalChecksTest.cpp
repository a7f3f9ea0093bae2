// The signals of the math board through the real stream manager with its filter stages (decimation, high-pass,
// low-pass) into the spectrum and overall-value processors: the figures a user of the instrument checks it with.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorWideband.h"
#include "ProcessorRig.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRate = 65536;
constexpr double kAmplitude = 141.4213562373095;  // mV

// Channel 0 of the math board: 30 Hz with side lines at 29.8 and 30.2 Hz, 450 Hz, and noise of 0 to 10 mV.
class MathChannel0 {
 public:
  double operator()(long long n) {
    const double t = static_cast<double>(n) / kRate;
    const double noise = static_cast<double>(random_() % 32768) * 10.0 / 32767.0;
    return kAmplitude * std::cos(2.0 * kPi / 180.0 + 2 * kPi * 30.0 * t) +
           0.25144717138993633 * std::cos(2 * kPi * 29.8 * t) + 0.07947880220536796 * std::cos(2 * kPi * 30.2 * t) +
           2.8284271247461903 * std::cos(2 * kPi * 450.0 * t) + 0.008 * std::cos(2 * kPi * 745.0 * t) + noise;
  }

 private:
  std::minstd_rand random_{7};
};

// Channel 3: 14.9 Hz.
double MathChannel3(long long n) { return kAmplitude * std::cos(2 * kPi * 14.9 * static_cast<double>(n) / kRate); }

TEST(MathSignalChecks, SpectrumOfChannel0) {
  // 2 to 200 Hz, 400 lines of 0.5 Hz, hanning, 4 linear averages; 100 mV per unit.
  auto buffer = ProcessorRig::MakeBuffer(kMeasSpectrum, [](MeasDef& def) {
    const float low = 2.0f;
    const float high = 200.0f;
    const std::int32_t lines = 400;
    const std::uint32_t averages = 4;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetLines(&lines);
    def.SetAverageCount(&averages);
  });
  ASSERT_NE(buffer, nullptr);
  ASSERT_DOUBLE_EQ(buffer->GetMeasDef().GetAbscissaStep(), 0.5);
  DataProcessorSpec processor;
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {1.0 / 100.0}));
  ProcessorRig rig(8192);
  rig.Setup(kRate);
  ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
  MathChannel0 channel0;
  const auto signal = [&](int channel, long long n) { return channel == 0 ? channel0(n) : 0.0; };
  for (int b = 0; b < 40; ++b) rig.Feed({}, signal);  // the filters settle before the measurement starts
  for (int b = 0; b < 80 && !buffer->IsFinal(); ++b) rig.Feed({&processor}, signal);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 4u);
  const double* a = static_cast<m7100::DataBufferSpec&>(*buffer).GetArrayA();
  EXPECT_NEAR(a[60], kAmplitude / std::sqrt(2.0) / 100.0, 0.01);
  EXPECT_LT(a[58], a[60] * 0.01);
  EXPECT_LT(a[62], a[60] * 0.01);
}

TEST(MathSignalChecks, OverallValuesOfChannel3) {
  struct Case {
    std::uint32_t detection;
    double expected;
  };
  const Case cases[] = {{kDetectRms, 0.7071}, {kDetectTruePeak, 1.0}, {kDetectTruePeakToPeak, 2.0},
                        {kDetectCrest, 1.414}, {kDetectKurtosis, 1.5},  {kDetectMeanAbs, 0.6366},
                        {kDetectScaledPeak, 1.0}, {kDetectScaledPeakToPeak, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detection);
    // 1 to 1000 Hz, 16384 samples; 141.42 mV per unit.
    auto buffer = ProcessorRig::MakeBuffer(kMeasStat, [&](MeasDef& def) {
      def.settings.stat.detection = c.detection;
      def.settings.stat.lowFrequency = 1.0f;
      def.settings.stat.highFrequency = 1000.0f;
      def.settings.stat.sampleCount = 16384;
    });
    DataProcessorWideband processor;
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {3}, {1.0 / kAmplitude}));
    ProcessorRig rig(8192);
    rig.Setup(kRate);
    ASSERT_TRUE(processor.PrepareAll(&rig.streams, 0));
    const auto signal = [](int channel, long long n) { return channel == 3 ? MathChannel3(n) : 0.0; };
    for (int b = 0; b < 40; ++b) rig.Feed({}, signal);
    for (int b = 0; b < 80 && !buffer->HasData(); ++b) rig.Feed({&processor}, signal);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(), c.expected, c.expected * 0.01);
  }
}

}  // namespace
