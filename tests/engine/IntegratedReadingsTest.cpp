// Acceleration, velocity and displacement read from an accelerometer's recording, made by the recorder project's
// own writer and replayed, through the real stream manager and the spectrum, overall-value and waveform
// processors: tones from 5 % to 90 % of fmax in a low, a middle and the top normal band, the 90000 Hz band and
// an overall value whose fmax (1000 Hz) is not a band's, against the physics (a / (2 pi f)^k).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ProcessorRig.h"
#include "RecordedInput.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/TempDir.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorTime.h"
#include "engine/DataProcessorWideband.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kAmplitude = 1000.0;  // mV, 0-P
constexpr int kRecord = 1024;          // samples of a spectrum record (400 lines), a waveform and an overall value
constexpr int kUnits = 3;              // acceleration, velocity, displacement: 0, 1, 2 integrations
const char* const kUnitNames[kUnits] = {"acceleration", "velocity", "displacement"};

struct Band {
  float fmax;
  int boardRate;
  float low;       // the high-pass corner: a third of the lowest tone or less
  double settle;   // seconds the filters run before the processors start
  bool spectrum;   // a band value: spectra and waveforms beside the overall value
};

// A tone of each percentage of fmax, on a line of the band's 400-line spectrum (the line at or below it).
const double kPercents[] = {5, 10, 25, 50, 75, 80, 90};
constexpr int kTones = 7;

// The readings of one tone in one unit, each over the ideal.
struct Reading {
  double spectrum = 0.0;
  double overall = 0.0;
  double waveform = 0.0;
};

// Amplitude (0-P) of the tone at frequency f in samples x at rate: whole periods, so the projections are exact.
double ToneAmplitude(const double* x, int n, double f, int rate) {
  double c = 0.0, s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double phase = 2.0 * kPi * f * i / rate;
    c += x[i] * std::cos(phase);
    s += x[i] * std::sin(phase);
  }
  return 2.0 * std::hypot(c, s) / n;
}

class IntegratedReadings : public ::testing::Test {
 protected:
  static int BandRate(const Band& band) { return SampleRateOfFmax(band.fmax); }
  static double Spacing(const Band& band) { return static_cast<double>(BandRate(band)) / kRecord; }
  static double ToneFrequency(const Band& band, int tone) {
    return std::floor(kPercents[tone] / 100.0 * band.fmax / Spacing(band)) * Spacing(band);
  }

  // Channel c carries tones[c] (a frequency; 0 for silence), faded in over the first third of the settling time
  // so that the high-passes start without a jolt.
  std::vector<std::vector<double>> Record(const Band& band, const std::vector<double>& tones, int frames,
                                          const std::wstring& name) {
    const double fade = band.settle / 3.0;
    return pm::test::RecordAndReplay(dir_.wpath(), name, band.boardRate, frames, [&](int c, double t) {
      if (c >= static_cast<int>(tones.size()) || tones[c] == 0.0) return 0.0;
      const double gain = t < fade ? 0.5 - 0.5 * std::cos(kPi * t / fade) : 1.0;
      return gain * kAmplitude * std::cos(2.0 * kPi * tones[c] * t);
    });
  }

  static std::unique_ptr<m7100::DataBuffer> Buffer(MeasType type, const Band& band) {
    return ProcessorRig::MakeBuffer(type, [&](MeasDef& def) {
      const float high = band.fmax;
      const float low = band.low;
      const std::uint32_t averages = 1;
      def.SetHighFrequency(&high);
      def.SetLowFrequency(&low);
      def.SetAverageCount(&averages);
      if (type == kMeasSpectrum) {
        const std::int32_t lines = 400;
        def.SetLines(&lines);
      } else if (type == kMeasStat) {
        def.settings.stat.detection = kDetectRms;
        def.settings.stat.sampleCount = kRecord;
        def.settings.stat.averages = 1;
        def.settings.stat.lowFrequency = low;
        def.settings.stat.highFrequency = high;
        def.settings.stat.samplingFrequency = 0.0f;
      } else {
        const std::int32_t samples = kRecord;
        def.SetSampleCount(&samples);
      }
    });
  }

  // The three readings of every tone in every unit, over the ideal; tones lie on channels 0..3.
  void Measure(const Band& band, const std::vector<double>& tones, const std::wstring& name,
               std::vector<std::vector<Reading>>& out) {
    const int blockLength = band.boardRate % 3 == 0 ? 6144 : 8192;
    const double seconds = band.settle + 3.0 * kRecord / BandRate(band) + 0.5;
    const int frames = static_cast<int>(std::ceil(seconds * band.boardRate / 8192.0 / 3.0)) * 3;
    const auto channels = Record(band, tones, frames, name);
    ASSERT_EQ(channels.size(), static_cast<std::size_t>(kBoardAcChannels));

    struct Bound {
      std::unique_ptr<m7100::DataBuffer> buffer;
      std::unique_ptr<DataProcessor> processor;
      int tone, unit;
      MeasType type;
      bool read = false;
    };
    std::vector<Bound> bound;
    ProcessorRig rig(blockLength);
    rig.Setup(band.boardRate);
    for (int c = 0; c < static_cast<int>(tones.size()); ++c)
      for (int unit = 0; unit < kUnits; ++unit)
        for (MeasType type : {kMeasSpectrum, kMeasStat, kMeasTime}) {
          if (type != kMeasStat && !band.spectrum) continue;
          Bound b{Buffer(type, band), nullptr, c, unit, type};
          ASSERT_NE(b.buffer, nullptr);
          if (type == kMeasSpectrum) b.processor = std::make_unique<DataProcessorSpec>();
          if (type == kMeasStat) b.processor = std::make_unique<DataProcessorWideband>();
          if (type == kMeasTime) b.processor = std::make_unique<DataProcessorTime>();
          ASSERT_TRUE(ProcessorRig::Bind(*b.processor, *b.buffer, {static_cast<std::uint8_t>(c)}, {1.0}, {unit}));
          ASSERT_TRUE(b.processor->PrepareAll(&rig.streams, 0));
          bound.push_back(std::move(b));
        }

    const long long total = static_cast<long long>(channels[0].size());
    const long long settle = static_cast<long long>(band.settle * band.boardRate) / blockLength * blockLength;
    std::vector<DataProcessor*> running;
    for (auto& b : bound) running.push_back(b.processor.get());
    for (long long at = 0; at + blockLength <= total && !running.empty(); at += blockLength) {
      const bool measuring = at >= settle;
      rig.Feed(measuring ? running : std::vector<DataProcessor*>{},
               [&](int c, long long n) { return channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)]; });
      if (!measuring) continue;
      running.clear();
      for (auto& b : bound) {
        if (!b.read && b.buffer->HasData()) Read(band, tones, b.buffer.get(), b.type, b.tone, b.unit, out), b.read = true;
        if (!b.read) running.push_back(b.processor.get());
      }
    }
    for (const auto& b : bound) EXPECT_TRUE(b.read) << "tone " << b.tone << " unit " << b.unit << " type " << b.type;
  }

  void Read(const Band& band, const std::vector<double>& tones, m7100::DataBuffer* buffer, MeasType type, int c,
            int unit, std::vector<std::vector<Reading>>& out) {
    const double f = tones[static_cast<std::size_t>(c)];
    const double ideal = kAmplitude / std::pow(2.0 * kPi * f, unit);
    Reading& r = out[static_cast<std::size_t>(toneIndex_[c])][static_cast<std::size_t>(unit)];
    if (type == kMeasSpectrum) {
      const int line = static_cast<int>(std::lround(f / Spacing(band)));
      r.spectrum = static_cast<m7100::DataBufferSpec*>(buffer)->GetArrayA()[line] * std::sqrt(2.0) / ideal;
    } else if (type == kMeasStat) {
      r.overall = static_cast<m7100::DataBufferStatic*>(buffer)->GetValue() * std::sqrt(2.0) / ideal;
    } else {
      r.waveform = ToneAmplitude(static_cast<m7100::DataBufferTime*>(buffer)->GetSamples(), kRecord, f,
                                 BandRate(band)) / ideal;
    }
  }

  // Every tone of the band in every unit, two recordings of up to four tones each.
  std::vector<std::vector<Reading>> MeasureBand(const Band& band) {
    std::vector<std::vector<Reading>> readings(kTones, std::vector<Reading>(kUnits));
    for (int first = 0; first < kTones; first += kBoardAcChannels) {
      std::vector<double> tones;
      for (int t = first; t < kTones && t < first + kBoardAcChannels; ++t) {
        toneIndex_[tones.size()] = t;
        tones.push_back(ToneFrequency(band, t));
      }
      const std::wstring name = L"Rec" + std::to_wstring(static_cast<int>(band.fmax)) + L"_" + std::to_wstring(first);
      Measure(band, tones, name, readings);
    }
    return readings;
  }

  pm::test::TempDir dir_;
  int toneIndex_[kBoardAcChannels] = {};
};

TEST_F(IntegratedReadings, EveryUnitFollowsThePhysicsAcrossTheBand) {
  const Band bands[] = {
      {200.0f, 65536, 2.0f, 6.0, true},
      {1600.0f, 65536, 10.0f, 1.5, true},
      {25600.0f, 65536, 10.0f, 1.5, true},
      {90000.0f, 196608, 10.0f, 1.0, true},
      {1000.0f, 65536, 10.0f, 1.5, false},  // not a band's fmax: the overall value runs at 4096 Hz
  };
  for (const Band& band : bands) {
    const auto readings = MeasureBand(band);
    for (int t = 0; t < kTones; ++t) {
      const double f = ToneFrequency(band, t);
      std::printf("fmax %6.0f  %3.0f %%  %8.1f Hz", band.fmax, kPercents[t], f);
      for (int unit = 0; unit < kUnits; ++unit) {
        const Reading& r = readings[static_cast<std::size_t>(t)][static_cast<std::size_t>(unit)];
        if (band.spectrum)
          std::printf("  %c %.4f %.4f %.4f", kUnitNames[unit][0], r.spectrum, r.overall, r.waveform);
        else
          std::printf("  %c %.4f", kUnitNames[unit][0], r.overall);
        SCOPED_TRACE(testing::Message() << "fmax " << band.fmax << ", " << f << " Hz, " << kUnitNames[unit]);
        const Reading& a = readings[static_cast<std::size_t>(t)][0];
        if (unit == 0) {
          // Acceleration keeps its response: within 0.5 %, but for the 10th-order low-pass at an fmax that is no
          // band's, 2 % down at 0.9 of it.
          const bool lowPassEdge = !band.spectrum && kPercents[t] > 80.0;
          EXPECT_NEAR(r.overall, lowPassEdge ? 0.98 : 1.0, lowPassEdge ? 0.01 : 0.005);
          if (!band.spectrum) continue;
          EXPECT_NEAR(r.spectrum, 1.0, 0.005);
          EXPECT_NEAR(r.waveform, 1.0, 0.005);
        } else {
          // Integrated: 1 % to 0.8 fmax, 2 % above, of the ideal through the acceleration's own response; in a
          // band, of the ideal itself.
          const double tolerance = kPercents[t] <= 80.0 ? 0.01 : 0.02;
          EXPECT_NEAR(r.overall / a.overall, 1.0, tolerance);
          if (!band.spectrum) continue;
          EXPECT_NEAR(r.overall, 1.0, tolerance);
          EXPECT_NEAR(r.spectrum, 1.0, tolerance);
          EXPECT_NEAR(r.waveform, 1.0, tolerance);
        }
        // The three readings of one measurement agree.
        EXPECT_NEAR(r.spectrum / r.overall, 1.0, 0.005);
        EXPECT_NEAR(r.waveform / r.overall, 1.0, 0.005);
      }
      std::printf("\n");
    }
  }
}

}  // namespace
