// Speed of the special analyses as a board module drives them: a prepared board block view of 24576 samples on
// 4 channels at the top board rate, read through the real stream manager with its filter stages. Counter
// realtime = seconds of signal at 196608 Hz per second of work; allocations = global allocations in the timed
// blocks after the warm-up (every processor has published by then).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ProcessorScene.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardBlockView.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "engine/DataProcessorDensity.h"
#include "engine/DataProcessorKloxNew.h"
#include "engine/DataProcessorKovan.h"
#include "engine/DataProcessorMca.h"
#include "engine/DataProcessorOctave.h"
#include "engine/DataProcessorUltrasound.h"
#include "engine/DataProcessorWideband.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 196608;
// One block is 24576 / 196608 = 0.125 s of signal, so the warm-up counts given to Run() are
// eighths of a second: 40 blocks are 5 s.
constexpr int kBlock = 24576;  // three frames: the board's block at its top rate
constexpr int kChannels = 4;
constexpr double kPi = 3.141592653589793;


using Edit = std::function<void(MeasDef&)>;
// Binds a processor to its buffer without the board checks.
using Bind = std::function<bool(DataProcessor&, m7100::DataBuffer&)>;

// A value count of zero or less is raised to 1 before the cast; a negative count would otherwise
// turn into a huge unsigned one.
bool BindPlain(DataProcessor& processor, m7100::DataBuffer& buffer) {
  return pm::bench::AttachAndBind(processor, buffer,
                                  static_cast<std::uint32_t>(std::max(1, buffer.GetMeasDef().GetValueCount())));
}

// One block of signal, filled once by the constructor and presented again at each Step(), with the
// processors and buffers that Add() collects. The order is Add() for each processor, then
// Prepare(), then Step().
struct Scene : pm::bench::ProcessorRun {
  Scene() : arrays(view, kBlock, kRate) {
    modul.speed = 25.0;
    SetFilterCoefFolder(PM_COEF_DIR_W);
    // Supply-like currents with harmonics and a little of everything else, 120 degrees apart.
    for (int c = 0; c < kChannels; ++c) {
      double* samples = arrays.Samples(c);
      for (int i = 0; i < kBlock; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Each component fits a whole number of periods into the block (48 Hz: 6, 144 Hz: 18,
        // 40000 Hz: 5000), so the repeated block joins its own end without a jump. A frequency
        // that is not a multiple of 8 Hz would add a step every 0.125 s. The shift of 2.1 rad is
        // about 120 degrees, which brings channel 3 (6.3 rad) almost back in phase with channel 0.
        samples[i] = std::sin(2 * kPi * 48.0 * t - c * 2.1) + 0.1 * std::sin(2 * kPi * 144.0 * t) +
                     0.01 * std::sin(2 * kPi * 40000.0 * t + c);
      }
    }
  }

  // Describes a measurement in a temporary item, creates the buffer from it and lets bind connect
  // the processor. On failure the buffer entry, possibly null, stays in the list without a
  // processor, so the caller must give the scene up, as Run() dereferences every entry.
  bool Add(std::unique_ptr<DataProcessor> processor, MeasType type, int channel, const Edit& edit, const Bind& bind) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = static_cast<std::uint32_t>(buffers.size() + 1);
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    const std::uint8_t ch = static_cast<std::uint8_t>(channel);
    def.SetChannel(&ch);
    // The edit comes after the type and channel, so it has the last word, and before the buffer is
    // created from the item, so the buffer is made from the edited definition.
    if (edit) edit(def);
    buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
    if (buffers.back() == nullptr) return false;
    processor->acChannels = {ch};
    processor->acFactors = {1.0, 1.0, 1.0};
    processor->acOrders = {0};
    processor->SetPlaceSpeedFlag(true);
    if (!bind(*processor, *buffers.back())) return false;
    processors.push_back(std::move(processor));
    return true;
  }

  bool Prepare() { return ProcessorRun::Prepare(&view); }
  void Step() { ProcessorRun::Step(BlockStatusOf(view), kBlock); }

  // Must stay declared before arrays: members are constructed in this order, and arrays receives
  // view in its constructor.
  BoardBlockView view;
  BoardBlockArrays arrays;
};

// Warms the scene up, checks that every buffer has data and then measures. Any failure marks the
// benchmark as skipped and returns before the timed loop.
void Run(benchmark::State& state, Scene& scene, int warmUpBlocks) {
  if (!scene.Prepare()) {
    state.SkipWithError("prepare failed");
    return;
  }
  for (int i = 0; i < warmUpBlocks; ++i) scene.Step();
  long long results = 0;
  for (auto& buffer : scene.buffers) {
    results += buffer->HasData() ? 1 : 0;
    // Results of the warm-up must not count as new in the first measured block.
    buffer->SetNewData(false);
  }
  if (results < static_cast<long long>(scene.buffers.size())) {
    state.SkipWithError("a processor had no result in the warm-up");
    return;
  }
  results = 0;
  // This count spans the whole loop, while the time in spent covers Step() alone.
  const long long before = AllocationCount();
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    scene.Step();
    spent += Clock::now() - start;
    for (auto& buffer : scene.buffers) {
      if (buffer->IsNewData()) {
        // The flag is looked at once per block, so a buffer adds at most one here, however many
        // results it published within the block.
        ++results;
        buffer->SetNewData(false);
      }
    }
  }
  const long long allocations = AllocationCount() - before;
  const double seconds = std::chrono::duration<double>(spent).count();
  // For example, 80 iterations are 80 * 0.125 = 10 s of signal; if they took 0.5 s of work,
  // realtime is 20.
  const double signal = static_cast<double>(state.iterations()) * kBlock / kRate;
  state.counters["realtime"] = signal / seconds;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["results"] = static_cast<double>(results);
}

void BM_KloxOnFourChannels(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    const Edit edit = [](MeasDef& def) {
      def.settings.klox.kloxSampleRate = 1024.0f;
      def.settings.klox.sampleCount = 4096;
    };
    if (!scene.Add(std::make_unique<DataProcessorKloxNew>(), kMeasKlox, c, edit, BindPlain)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  // The 4 s fill 32 blocks, so 40 leave 1 s to spare for the first result.
  Run(state, scene, 40);  // a block of 4096 values at FS 1024 is 4 s
}
BENCHMARK(BM_KloxOnFourChannels)->Unit(benchmark::kMillisecond);

void BM_KovanOnFourChannels(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    const Bind bind = [](DataProcessor& p, m7100::DataBuffer& buffer) {
      auto& kovan = static_cast<DataProcessorKovan&>(p);
      // The output is bound only if the sub-processors were; the comma expression then yields
      // true, whatever BindOutput() does.
      return kovan.BindSubProcessors(&buffer, true, true) && (kovan.BindOutput(&buffer, 1, 0.0), true);
    };
    if (!scene.Add(std::make_unique<DataProcessorKovan>(), kMeasKovan, c, nullptr, bind)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  Run(state, scene, 60);
}
BENCHMARK(BM_KovanOnFourChannels)->Unit(benchmark::kMillisecond);

void BM_ThreePhaseMcsa(benchmark::State& state) {
  Scene scene;
  const Edit edit = [](MeasDef& def) {
    // The line frequency has to match the 48 Hz fundamental that Scene generates. With 2 pole
    // pairs the synchronous speed is 48 / 2 = 24 Hz, so 23.5 Hz stands for a slip of about 2 %.
    def.settings.mcsa.lineFrequency = 48.0f;
    def.settings.mcsa.speedFrequency = 23.5f;
    def.settings.mcsa.polePairs = 2;
    def.settings.mcsa.rotorBars = 28;
  };
  const Bind bind = [](DataProcessor& p, m7100::DataBuffer& buffer) {
    auto& mca = static_cast<DataProcessorMca&>(p);
    return mca.BindSubProcessors(&buffer) && (mca.BindOutput(&buffer, 1, 0.0), true);
  };
  // Only one processor is added here, so realtime is not per four channels as in the other
  // benchmarks.
  if (!scene.Add(std::make_unique<DataProcessorMca>(), kMeasMcsa, 0, edit, bind)) {
    state.SkipWithError("set-up failed");
    return;
  }
  // 120 blocks are 15 s, and the 8 s record is complete after 64 of them.
  Run(state, scene, 120);  // the main spectrum's record is 8 s
}
BENCHMARK(BM_ThreePhaseMcsa)->Unit(benchmark::kMillisecond);

void BM_TwentyFourthOctavesOnFourChannels(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    const Edit edit = [](MeasDef& def) { def.settings.octave.bandFraction = 3; };
    if (!scene.Add(std::make_unique<DataProcessorOctave>(), kMeasOctave, c, edit, BindPlain)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  Run(state, scene, 40);
}
BENCHMARK(BM_TwentyFourthOctavesOnFourChannels)->Unit(benchmark::kMillisecond);

void BM_UltrasoundOnFourChannels(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < kChannels; ++c) {
    const Bind bind = [](DataProcessor& p, m7100::DataBuffer& buffer) {
      auto& ultrasound = static_cast<DataProcessorUltrasound&>(p);
      return ultrasound.BindChildren(&buffer) && (ultrasound.BindOutput(&buffer, 1, 0.0), true);
    };
    if (!scene.Add(std::make_unique<DataProcessorUltrasound>(), kMeasUltrasound, c, nullptr, bind)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  Run(state, scene, 40);
}
BENCHMARK(BM_UltrasoundOnFourChannels)->Unit(benchmark::kMillisecond);

// The RMS overall values alone and the densities over the same RMS values: the density's own cost is the
// difference.
void BM_RmsOnFourChannels(benchmark::State& state, bool density) {
  Scene scene;
  // Shared by both variants, so that the RMS values come from the same 4096-sample setting whether
  // they are the measurement itself or the inner one of the density.
  const Edit edit = [](MeasDef& def) {
    def.settings.stat.sampleCount = 4096;
    def.innerType = kMeasStat;
    def.innerParams.density.duration = 3600;
  };
  // Fits the density variant only: the cast requires a DataProcessorDensity, so the wideband
  // processor goes through BindPlain instead.
  const Bind bind = [](DataProcessor& p, m7100::DataBuffer& buffer) {
    auto& d = static_cast<DataProcessorDensity&>(p);
    return d.BindInner(&buffer) && (d.BindOutput(&buffer, 1, 0.0), true);
  };
  for (int c = 0; c < kChannels; ++c) {
    const bool added =
        density ? scene.Add(std::make_unique<DataProcessorDensity>(), kMeasDensity, c, edit, bind)
                : scene.Add(std::make_unique<DataProcessorWideband>(), kMeasStat, c, edit, BindPlain);
    if (!added) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  Run(state, scene, 40);
}
// Compare the two variants by time, not by subtracting realtime, which is a reciprocal: values of
// 20 and 16 mean 1/16 - 1/20 = 0.0125 s of extra work per second of signal.
BENCHMARK_CAPTURE(BM_RmsOnFourChannels, alone, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RmsOnFourChannels, density, true)->Unit(benchmark::kMillisecond);

}  // namespace
