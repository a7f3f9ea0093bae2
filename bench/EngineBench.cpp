// Speed of the data-processor pipeline as a board module drives it: one board block of 8192 samples on 4
// channels through the real stream manager. The waveform and DC scenes make requests that need no filter stage
// (the figure is the pipeline's, not the filters'); the two-channel and order scenes take the streams their
// definitions ask for. Counter realtime = seconds of signal at 196608 Hz per second of work.
// The global operator new is replaced to count allocations: after the first results, the per-block path
// (ProcessBlock, UpdateProgress and the publications they make) allocates nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ProcessorScene.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "boards/BoardBlockView.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "analysis/filters/FilterCoefs.h"
#include "datamodel/sensors/Sensors.h"
#include "engine/DataProcessorDc.h"
#include "engine/DataProcessorFresp.h"
#include "engine/DataProcessorOrbit.h"
#include "engine/DataProcessorOrda.h"
#include "engine/DataProcessorOrdSpec.h"
#include "engine/DataProcessorRealSmax.h"
#include "engine/DataProcessorTime.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 196608;
constexpr int kBlock = 8192;
constexpr int kChannels = 4;


struct Scene : pm::bench::ProcessorRun {
  Scene() : arrays(view, kBlock, kRate) {
    for (int c = 0; c < kChannels; ++c) {
      double* samples = arrays.Samples(c);
      for (int i = 0; i < kBlock; ++i) {
        samples[i] = std::sin(0.001 * i * (c + 1));
      }
      view.dc[static_cast<std::size_t>(c)] = c + 1.0;
    }
  }

  std::unique_ptr<m7100::DataBuffer> Buffer(MeasType type, std::uint32_t averages, std::uint32_t id) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    const float zero = 0.0f;
    const float top = 90000.0f;  // the band of the top board rate, 196608 Hz: no filter stage
    def.SetLowFrequency(&zero);
    def.SetHighFrequency(&top);
    def.SetAverageCount(&averages);
    if (type == kMeasTime) {
      view.sampleRate = def.GetSampleRate();
    }
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  bool AddTime(int channel, std::uint32_t length, std::uint32_t averages) {
    buffers.push_back(Buffer(kMeasTime, averages, static_cast<std::uint32_t>(buffers.size() + 1)));
    auto processor = std::make_unique<DataProcessorTime>();
    processor->acChannels = {static_cast<std::uint8_t>(channel)};
    processor->acFactors = {1.0};
    return Attach(std::move(processor), length);
  }

  bool AddDc(int channel) {
    buffers.push_back(Buffer(kMeasDc, 4, static_cast<std::uint32_t>(buffers.size() + 1)));
    auto processor = std::make_unique<DataProcessorDc>();
    processor->dcChannels = {static_cast<std::uint8_t>(channel)};
    processor->dcFactors = {1.0};
    processor->dcOffsets = {0.0};
    return Attach(std::move(processor), 1);
  }

  // A processor on a buffer of the type, the definition edited, probes at 0 and 90 degrees.
  template <class Processor, class Edit>
  bool AddTwoChannel(MeasType type, int first, int second, Edit edit, std::uint32_t length) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = static_cast<std::uint32_t>(buffers.size() + 1);
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    edit(def);
    buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
    if (buffers.back() == nullptr) return false;
    AcSensor a;
    a.position = 0.0f;
    AcSensor b;
    b.position = 90.0f;
    buffers.back()->SetAcChannelDescriptor(0, a);
    buffers.back()->SetAcChannelDescriptor(1, b);
    auto processor = std::make_unique<Processor>();
    processor->acChannels = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
    processor->acFactors = {1.0, 1.0};
    processor->acOrders = {0, 0};
    if (length == 0) length = static_cast<std::uint32_t>(std::max(1, def.GetValueCount()));
    return Attach(std::move(processor), length);
  }

  // Tacho pulses every period samples, continuing across blocks.
  void Pulses(double period) { pulsePeriod = period; }

  void FillMarks() {
    if (pulsePeriod <= 0.0) return;
    for (int i = 0; i < kBlock; ++i) {
      const double n = static_cast<double>(modul.block) * kBlock + i;
      // The tacho pulses are both the pulse flags and the trigger bytes, as in tacho trigger mode.
      const BYTE pulse = std::floor(n / pulsePeriod) != std::floor((n - 1) / pulsePeriod) ? 1 : 0;
      arrays.Trigger()[i] = pulse;
      arrays.SpeedUpdate()[i] = pulse;
    }
  }

  bool Attach(std::unique_ptr<DataProcessor> processor, std::uint32_t length) {
    if (!pm::bench::AttachAndBind(*processor, *buffers.back(), length)) {
      return false;
    }
    processors.push_back(std::move(processor));
    return true;
  }

  bool Prepare(int mode, int percent) { return ProcessorRun::Prepare(&view, mode, percent); }
  void Step() { ProcessorRun::Step(BlockStatusOf(view), kBlock); }

  BoardBlockView view;
  BoardBlockArrays arrays;
  double pulsePeriod = 0.0;
  int rate = kRate;  // of the board, for the realtime figure
};

void Run(benchmark::State& state, Scene& scene, int warmUp = 16) {
  for (int i = 0; i < warmUp; ++i) {
    scene.FillMarks();
    scene.Step();  // first results: every averager and buffer has reached its size
  }
  const long long before = AllocationCount();
  Clock::duration spent{};
  long long results = 0;
  for (auto _ : state) {
    scene.FillMarks();
    const auto start = Clock::now();
    scene.Step();
    spent += Clock::now() - start;
    for (auto& buffer : scene.buffers) {
      if (buffer->IsNewData()) {
        ++results;
        buffer->SetNewData(false);
      }
    }
  }
  const long long allocations = AllocationCount() - before;
  const double seconds = std::chrono::duration<double>(spent).count();
  const double signal = static_cast<double>(state.iterations()) * kBlock / scene.rate;
  state.counters["realtime"] = signal / seconds;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["results/block"] = static_cast<double>(results) / static_cast<double>(state.iterations());
  if (scene.view.sampleRate != scene.rate) state.SkipWithError("the board block does not run at the scene's rate");
  if (allocations != 0) state.SkipWithError("the per-block path allocated");
}

// Four waveforms of 8192 samples with four averages, and four DC processors.
void BM_FourWaveformsAndFourDc(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    if (!scene.AddTime(c, 8192, 4) || !scene.AddDc(c)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  if (!scene.Prepare(0, 0)) {
    state.SkipWithError("prepare failed");
    return;
  }
  Run(state, scene);
}
BENCHMARK(BM_FourWaveformsAndFourDc)->Unit(benchmark::kMicrosecond);

// Sixteen waveforms with 25 % pre-trigger (four per channel); the trigger fires once per block.
void BM_SixteenWaveformsWithPretrigger(benchmark::State& state) {
  Scene scene;
  for (int k = 0; k < 16; ++k) {
    if (!scene.AddTime(k % kChannels, 8192, 1)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  scene.arrays.Trigger()[100] = 1;
  if (!scene.Prepare(1, 25)) {
    state.SkipWithError("prepare failed");
    return;
  }
  Run(state, scene);
}
BENCHMARK(BM_SixteenWaveformsWithPretrigger)->Unit(benchmark::kMicrosecond);


// The scenes of the two-channel and shaft-synchronous processors: 4 channels at 196608 Hz, bands up to the top
// rate's 76800 Hz.
constexpr float kTopBand = 76800.0f;

bool PrepareAtRate(Scene& scene, benchmark::State& state, int rate = kRate) {
  scene.rate = rate;
  scene.view.sampleRate = rate;
  SetFilterCoefFolder(PM_COEF_DIR_W);
  if (!scene.Prepare(0, 0)) {
    state.SkipWithError("prepare failed");
    return false;
  }
  return true;
}

// Two orbit pairs: records of 8192 samples, four averages.
void BM_TwoOrbitPairs(benchmark::State& state) {
  Scene scene;
  for (int k = 0; k < 2; ++k) {
    const bool ok = scene.AddTwoChannel<DataProcessorOrbit>(kMeasOrbit, 2 * k, 2 * k + 1, [](MeasDef& def) {
      const std::int32_t count = 8192;
      const std::uint32_t averages = 4;
      const float zero = 0.0f;
      def.SetSampleCount(&count);
      def.SetAverageCount(&averages);
      def.SetLowFrequency(&zero);
      def.SetHighFrequency(&kTopBand);
    }, 0);
    if (!ok) return state.SkipWithError("set-up failed");
  }
  if (PrepareAtRate(scene, state)) Run(state, scene);
}
BENCHMARK(BM_TwoOrbitPairs)->Unit(benchmark::kMicrosecond);

// Two frequency-response pairs: 3200 lines, 50 % overlap, 16 averages.
void BM_TwoFrequencyResponsePairs(benchmark::State& state) {
  Scene scene;
  for (int k = 0; k < 2; ++k) {
    const bool ok = scene.AddTwoChannel<DataProcessorFresp>(kMeasFrf, 2 * k, 2 * k + 1, [](MeasDef& def) {
      const std::int32_t lines = 3200;
      const std::uint32_t averages = 16;
      const std::uint8_t overlap = 50;
      def.SetHighFrequency(&kTopBand);
      def.SetLines(&lines);
      def.SetAverageCount(&averages);
      def.SetOverlap(&overlap);
    }, 0);
    if (!ok) return state.SkipWithError("set-up failed");
  }
  if (PrepareAtRate(scene, state)) Run(state, scene, 48);
}
BENCHMARK(BM_TwoFrequencyResponsePairs)->Unit(benchmark::kMicrosecond);

// Four order analyses: 10 orders, 8 revolutions, a tacho at 25 Hz.
void BM_FourOrderAnalyses(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    const bool ok = scene.AddTwoChannel<DataProcessorOrda>(kMeasOrda, c, c, [](MeasDef& def) {
      OrderRange range;
      range.highestOrder = 10;
      def.SetOrderRange(&range);
      *def.GetRevolutionCountPtr() = 8;
    }, 11);
    if (!ok) return state.SkipWithError("set-up failed");
  }
  scene.Pulses(kRate / 25.0);
  scene.streams.tachoLowestSpeed = 5.0;
  if (PrepareAtRate(scene, state)) Run(state, scene, 48);
}
BENCHMARK(BM_FourOrderAnalyses)->Unit(benchmark::kMicrosecond);

// Four order spectra of the definition's defaults (up to 3200 Hz), a tacho at 25 Hz. Their stream runs at eight
// times the band's rate, 65536 Hz, which halving stages cannot reach from 196608 Hz: this scene's board runs at
// 65536 Hz.
void BM_FourOrderSpectra(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    const bool ok = scene.AddTwoChannel<DataProcessorOrdSpec>(kMeasOrderSpectrum, c, c, [](MeasDef&) {}, 0);
    if (!ok) return state.SkipWithError("set-up failed");
  }
  scene.Pulses(65536 / 25.0);
  scene.streams.tachoLowestSpeed = 5.0;
  if (PrepareAtRate(scene, state, 65536)) Run(state, scene, 64);
}
BENCHMARK(BM_FourOrderSpectra)->Unit(benchmark::kMicrosecond);

// Two Smax pairs over blocks of 65536 samples.
void BM_TwoSmaxPairs(benchmark::State& state) {
  Scene scene;
  for (int k = 0; k < 2; ++k) {
    const bool ok = scene.AddTwoChannel<DataProcessorRealSmax>(kMeasSmax, 2 * k, 2 * k + 1, [](MeasDef& def) {
      const std::int32_t count = 65536;
      const float zero = 0.0f;
      def.SetSampleCount(&count);
      def.SetLowFrequency(&zero);
      def.SetHighFrequency(&kTopBand);
    }, 1);
    if (!ok) return state.SkipWithError("set-up failed");
  }
  if (PrepareAtRate(scene, state)) Run(state, scene, 24);
}
BENCHMARK(BM_TwoSmaxPairs)->Unit(benchmark::kMicrosecond);

}  // namespace
