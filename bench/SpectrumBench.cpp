// Speed of the live spectrum path as a board module drives it: board blocks of 24576 samples on 4 channels at
// 196608 Hz through the real stream manager (decimation to 65536 Hz and the 25600 Hz low-pass included), per
// channel a 25600-line spectrum (65536 points, 50 % overlap, hanning, 4 linear averages) and an overall RMS
// value. Counter realtime = seconds of signal per second of work. Beside it the spectrum processor alone on an
// unfiltered stream, per record of 32768 new samples, against FFTW's best real transform of 65536 points run
// directly: counter record_vs_fftw = the processor's time per record / the transform's; and a waveform processor
// per record against a plain copy of its samples (record_vs_memcpy). runs:1 hands the processors the samples by
// runs as the board module does, runs:0 sample by sample (the reference path). The global operator new
// is replaced to count allocations: after the first results nothing is allocated per record.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ProcessorScene.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorTime.h"
#include "engine/DataProcessorWideband.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoardRate = 196608;
constexpr int kBlock = 24576;  // three frames: the board's block at its top rate
constexpr int kChannels = 4;
constexpr int kPoints = 65536;
constexpr int kWaveformSamples = 8192;


struct Scene : pm::bench::ProcessorRun {
  Scene() {
    SetFilterCoefFolder(PM_COEF_DIR_W);
    // The same block again and again: the work measured is the processors', not a signal generator's.
    for (int c = 0; c < kChannels; ++c) {
      samples[c].resize(kBlock);
      for (int i = 0; i < kBlock; ++i) {
        const double t = static_cast<double>(i) / kBoardRate;
        samples[c][static_cast<std::size_t>(i)] = std::sin(2 * 3.141592653589793 * (96.0 * (c + 1)) * t);
      }
      block.channels[c] = samples[c].data();
    }
    marks.assign(kBlock, 0);
    block.triggerMarks = marks.data();
    block.sampleCount = kBlock;
    block.sampleRate = kBoardRate;
  }

  std::unique_ptr<m7100::DataBuffer> Buffer(MeasType type, float high) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = static_cast<std::uint32_t>(buffers.size() + 1);
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    const float zero = 0.0f;
    const std::uint32_t averages = 4;
    def.SetLowFrequency(&zero);
    def.SetHighFrequency(&high);
    def.SetAverageCount(&averages);
    if (type == kMeasTime) {
      const std::int32_t samples = kWaveformSamples;
      const std::uint32_t one = 1;
      def.SetSampleCount(&samples);
      def.SetAverageCount(&one);
    } else if (type == kMeasSpectrum) {
      const std::int32_t lines = 25600;
      const std::uint8_t overlap = 50;
      def.SetLines(&lines);
      def.SetOverlap(&overlap);
    } else {
      def.settings.stat.sampleCount = 65536;
      def.settings.stat.averages = 1;
    }
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  bool Add(std::unique_ptr<DataProcessor> processor, MeasType type, int channel, float high) {
    buffers.push_back(Buffer(type, high));
    m7100::DataBuffer& buffer = *buffers.back();
    processor->acChannels = {static_cast<std::uint8_t>(channel)};
    processor->acFactors = {1.0};
    processor->acOrders = {0};
    if (!pm::bench::AttachAndBind(*processor, buffer, static_cast<std::uint32_t>(buffer.GetMeasDef().GetValueCount()))) {
      return false;
    }
    processors.push_back(std::move(processor));
    return true;
  }

  bool Prepare() { return ProcessorRun::Prepare(&block); }
  void Step() { ProcessorRun::Step(modul.status, kBlock); }

  BoardBlockRecord block;
  std::vector<double> samples[kChannels];
  std::vector<std::uint8_t> marks;
};

// Four channels, each with its spectrum and its overall RMS value, from the board's rate.
void BM_LiveSpectraAndOverallValues(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    if (!scene.Add(std::make_unique<DataProcessorSpec>(), kMeasSpectrum, c, 25600.0f) ||
        !scene.Add(std::make_unique<DataProcessorWideband>(), kMeasStat, c, 25600.0f)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  if (!scene.Prepare()) {
    state.SkipWithError("prepare failed");
    return;
  }
  // Past the first complete averaging of every spectrum: every array has its size.
  while (scene.buffers[0]->GetHeader().averages < 4 || !scene.buffers[0]->IsFinal()) scene.Step();
  const long long before = AllocationCount();
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    scene.Step();
    spent += Clock::now() - start;
  }
  const long long allocations = AllocationCount() - before;
  const double signal = static_cast<double>(state.iterations()) * kBlock / kBoardRate;
  state.counters["realtime"] = signal / std::chrono::duration<double>(spent).count();
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("the per-record path allocated");
}
BENCHMARK(BM_LiveSpectraAndOverallValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// FFTW's best plan of the record length, measured on its own aligned arrays.
class FftwBest {
 public:
  FftwBest() : x_(fftw_alloc_real(kPoints)), out_(fftw_alloc_complex(kPoints / 2 + 1)) {
    plan_ = fftw_plan_dft_r2c_1d(kPoints, x_, out_, FFTW_MEASURE);
    for (int i = 0; i < kPoints; ++i) x_[i] = std::sin(0.01 * i);
  }
  ~FftwBest() {
    fftw_destroy_plan(plan_);
    fftw_free(x_);
    fftw_free(out_);
  }
  FftwBest(const FftwBest&) = delete;
  FftwBest& operator=(const FftwBest&) = delete;
  void Run() {
    fftw_execute(plan_);
    benchmark::DoNotOptimize(out_);
  }

 private:
  double* x_;
  fftw_complex* out_;
  fftw_plan plan_ = nullptr;
};

// One spectrum processor on a stream without filter stage (the top band): the work of its records alone.
void BM_SpectrumRecordAgainstFftw(benchmark::State& state) {
  Scene scene;
  if (!scene.Add(std::make_unique<DataProcessorSpec>(), kMeasSpectrum, 0, 90000.0f) || !scene.Prepare()) {
    state.SkipWithError("set-up failed");
    return;
  }
  scene.SetRuns(state.range(0) != 0);
  while (!scene.buffers[0]->IsFinal()) scene.Step();
  FftwBest fftw;
  const long long before = AllocationCount();
  Clock::duration spent{};
  Clock::duration transforms{};
  std::uint64_t records = 0;
  std::uint32_t lastAverages = scene.buffers[0]->GetHeader().averages;
  for (auto _ : state) {
    const auto start = Clock::now();
    scene.Step();
    const auto middle = Clock::now();
    fftw.Run();
    transforms += Clock::now() - middle;
    spent += middle - start;
    const std::uint32_t averages = scene.buffers[0]->GetHeader().averages;
    if (averages != lastAverages) ++records;
    lastAverages = averages;
  }
  const long long allocations = AllocationCount() - before;
  const double perRecord = std::chrono::duration<double>(spent).count() / static_cast<double>(std::max<std::uint64_t>(records, 1));
  const double perTransform = std::chrono::duration<double>(transforms).count() / static_cast<double>(state.iterations());
  state.counters["record_us"] = perRecord * 1e6;
  state.counters["fftw_us"] = perTransform * 1e6;
  state.counters["record_vs_fftw"] = perRecord / perTransform;
  state.counters["records"] = static_cast<double>(records);
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("the per-record path allocated");
}
BENCHMARK(BM_SpectrumRecordAgainstFftw)->ArgName("runs")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One waveform processor on an unfiltered stream, a record of 8192 samples per block (one average: the rest of
// the block waits for the next start), against a plain copy of the record's samples: counter record_vs_memcpy =
// the processor's time per record (the stream manager's cycle not counted) / the copy's.
void BM_WaveformRecordAgainstMemcpy(benchmark::State& state) {
  Scene scene;
  if (!scene.Add(std::make_unique<DataProcessorTime>(), kMeasTime, 0, 90000.0f) || !scene.Prepare()) {
    state.SkipWithError("set-up failed");
    return;
  }
  scene.SetRuns(state.range(0) != 0);
  for (int i = 0; i < 3; ++i) scene.Step();
  std::vector<double> copy(kWaveformSamples);
  const long long before = AllocationCount();
  Clock::duration spent{};
  Clock::duration copies{};
  std::uint64_t records = 0;
  std::uint64_t lastTime = FileTimeToU64(scene.buffers[0]->GetHeader().time);
  for (auto _ : state) {
    scene.streams.BeginCycle();
    const auto start = Clock::now();
    scene.StepProcessors(scene.modul.status, kBlock);
    const auto middle = Clock::now();
    std::memcpy(copy.data(), scene.samples[0].data() + (records % 2) * kWaveformSamples, kWaveformSamples * sizeof(double));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copies += Clock::now() - middle;
    spent += middle - start;
    const std::uint64_t time = FileTimeToU64(scene.buffers[0]->GetHeader().time);
    if (time != lastTime) ++records;
    lastTime = time;
  }
  const long long allocations = AllocationCount() - before;
  const double perRecord = std::chrono::duration<double>(spent).count() / static_cast<double>(std::max<std::uint64_t>(records, 1));
  const double perCopy = std::chrono::duration<double>(copies).count() / static_cast<double>(state.iterations());
  state.counters["record_us"] = perRecord * 1e6;
  state.counters["memcpy_us"] = perCopy * 1e6;
  state.counters["record_vs_memcpy"] = perRecord / perCopy;
  state.counters["records"] = static_cast<double>(records);
  if (allocations != 0) state.SkipWithError("the per-record path allocated");
}
BENCHMARK(BM_WaveformRecordAgainstMemcpy)->ArgName("runs")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
