// Speed of the data-processor pipeline as a board module drives it: a prepared board block view of 8192
// samples on 4 channels read through the real stream manager, with requests that need no filter stage (the
// figure is the pipeline's, not the filters'). Counter realtime = seconds of signal at 196608 Hz per second
// of work.
// The global operator new is replaced to count allocations: after the first results, the per-block path
// (ProcessBlock, UpdateProgress and the publications they make) allocates nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "boards/BoardBlockView.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "engine/DataProcessorDc.h"
#include "engine/DataProcessorTime.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 196608;
constexpr int kBlock = 8192;
constexpr int kChannels = 4;

class BenchModul : public ProcessorModul {
 public:
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override {
    time = U64ToFileTime(133485408000000000ull + block * 416666ull);
    blockIndex = block;
  }
  std::uint32_t GetBlockIndex() const override { return block; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  double GetDcValue(int) const override { return 0.0; }
  double GetSpeedAt(std::uint32_t) const override { return 0.0; }
  m7100::DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }
  std::uint32_t block = 0;
  ModulBlockStatus status;
};

struct Scene {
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

  bool Attach(std::unique_ptr<DataProcessor> processor, std::uint32_t length) {
    m7100::DataBuffer* buffer = buffers.back().get();
    std::uint32_t status = 0;
    std::vector<CString> errors;
    if (!buffer->Allocate(static_cast<int>(length)) ||
        !processor->AttachOutputBuffer(buffer, status, errors, nullptr)) {
      return false;
    }
    processor->BindOutput(buffer, length, 0.0);
    processors.push_back(std::move(processor));
    return true;
  }

  bool Prepare(int mode, int percent) {
    streams.Setup(&view, 0, mode, percent);
    for (auto& p : processors) {
      if (!p->PrepareAll(&streams, 0)) {
        return false;
      }
    }
    return true;
  }

  void Step() {
    streams.BeginCycle();
    for (auto& p : processors) {
      if (p->IsDone()) {
        p->StartMeasurement(&modul);
      }
    }
    const ModulBlockStatus status = BlockStatusOf(view);
    for (auto& p : processors) {
      p->SetBlockContext(status);
    }
    for (int i = 0; i < kBlock; ++i) {
      for (auto& p : processors) {
        p->ProcessBlock();
      }
      streams.AdvanceSample();
    }
    for (auto& p : processors) {
      p->UpdateProgress();
    }
    ++modul.block;
  }

  BoardBlockView view;
  BoardBlockArrays arrays;
  ChannelStreamManager streams;
  BenchModul modul;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
  std::vector<std::unique_ptr<DataProcessor>> processors;
};

void Run(benchmark::State& state, Scene& scene) {
  for (int i = 0; i < 16; ++i) {
    scene.Step();  // first results: every averager and buffer has reached its size
  }
  const long long before = AllocationCount();
  Clock::duration spent{};
  long long results = 0;
  for (auto _ : state) {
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
  const double signal = static_cast<double>(state.iterations()) * kBlock / kRate;
  state.counters["realtime"] = signal / seconds;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["results/block"] = static_cast<double>(results) / static_cast<double>(state.iterations());
  if (scene.view.sampleRate != kRate) state.SkipWithError("the waveforms do not run at the top board rate");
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

}  // namespace
