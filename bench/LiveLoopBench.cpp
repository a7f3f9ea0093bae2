// The live set through the whole device loop, as a user measures it: the software board at its real rate
// (paced by the clock) with 4 AC channels at 196608 Hz and its option byte set, so every frame is read by the
// link's thread, put through the block ring, checked, decoded and conditioned (the rate high-pass on), then
// the filter tree and the processors of the set, restarted without end as the live pages run them. Per
// channel: a spectrum of 3200 lines 0..25600 Hz (8192 points, hanning, 50 % overlap, 4 averages), an overall
// RMS value 10..1000 Hz and a waveform of 8192 samples in a 90 kHz band.
//
// Counted: the CPU time of the whole process while the measurement runs, less what the board stand-in's reads
// take (making the signal, waiting for it), over the seconds of signal the loop finished in that time. The
// benchmark's own thread sleeps until the loop's block count reaches the end of the stretch: each wake-up of a
// sleeping thread costs some 20 us of CPU, which a poll every few milliseconds would add to the program's figure.
// cpu_ms_per_s = program CPU milliseconds per second of signal; realtime_x = seconds of signal per CPU second;
// allocations_per_block = allocations the loop's thread made per block of the stretch (the thread that hands
// the finished blocks to their sinks, between two of them: decoding, conditioning, filter tree, processors).
// bits: the widest vector unit the FIR filters may use, 512 or 256 (skipped where the processor has no such unit).
// bench/live_set_script.py does the same live set as a plain numpy/scipy script and prints its cpu_ms_per_s: the
// program's figure over the script's is the program's share of a script's CPU.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <time.h>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardStatus.h"
#include "boards/FrameSink.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/fs/AppPaths.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineModul.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "platform/dsp/IppsLanes.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr int kChannels = 4;
constexpr double kBoardRate = 196608.0;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the samples of the finished blocks of channel 0, and the allocations of the thread that finishes them,
// and wakes a waiter once the samples reach its target.
class SampleCounter : public FrameSink {
 public:
  int GetChannel() const override { return 0; }
  void Block(const double*, std::int32_t length) override {
    const long long made = ThreadAllocationCount();
    {
      std::lock_guard<std::mutex> guard(lock_);
      samples += length;
      ++blocks;
      allocations += made - lastCount_;
    }
    lastCount_ = made;
    if (samples >= target_) reached_.notify_all();
  }
  // True once `target` samples are counted; false when `alive` turns false first or after 30 s.
  template <class Alive>
  bool WaitFor(long long target, Alive alive) {
    target_ = target;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::unique_lock<std::mutex> lock(lock_);
    while (samples < target) {
      if (!alive() || std::chrono::steady_clock::now() > limit) return false;
      reached_.wait_for(lock, std::chrono::milliseconds(250));
    }
    return true;
  }
  std::atomic<long long> samples{0};
  std::atomic<long long> blocks{0};
  std::atomic<long long> allocations{0};

 private:
  std::mutex lock_;
  std::condition_variable reached_;
  std::atomic<long long> target_{0};
  long long lastCount_ = 0;  // the loop thread's own
};

class LiveLoop {
 public:
  LiveLoop() {
    static const std::string work = MakeBenchFolder();
    AppPaths::Init(CString(std::wstring(work.begin(), work.end()).c_str()));
    SetFilterCoefFolder(PM_COEF_DIR_W);
    g_TextsMessages.BindTexts();
    GetEngineState().Reset();
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    pm::SoftwareBoard& soft = pm::SoftwareBoard::Get();
    soft.Reset();
    soft.AddBoard(0);
    GetInstrumentGlobals().remeasuring = true;  // a board cycle that ends starts again
    GetInstrumentGlobals().fastMultipleChannels = true;
    instrument_.InitCnt(1, 1);
    instrument_.boards[0].SetHwSource();
    limits_.acChannelCount = kChannels;
    limits_.dcChannelCount = kChannels;
    limits_.boardCount = 1;
    std::uint32_t id = 1;
    for (std::uint8_t c = 0; c < kChannels; ++c) {
      buffers_.push_back(Make(id++, kMeasSpectrum, c, 0.0f, 25600.0f));
      buffers_.push_back(Make(id++, kMeasStat, c, 10.0f, 1000.0f));
      buffers_.push_back(Make(id++, kMeasTime, c, 0.0f, 90000.0f));
    }
    engine_ = std::make_unique<MeasEngine>(ProcessorSetupContext{&instrument_, &globals_, &limits_});
  }
  ~LiveLoop() {
    engine_->Stop(0, false);
    engine_->Close();
    pm::SoftwareBoard::Get().Reset();
    UnloadFtdiDriver();
  }
  LiveLoop(const LiveLoop&) = delete;
  LiveLoop& operator=(const LiveLoop&) = delete;

  // Empty once the loop has finished `samples` samples of a channel, else what failed.
  std::string Start(long long samples) {
    if (!engine_->Open(std::make_shared<InitConditions>())) return "the engine did not open";
    // After the open, whose reset puts the board's run state back to mode 0. Live: every
    // result starts again when it is complete, without end.
    instrument_.boards[0].trigMode = 2;
    for (auto& buffer : buffers_) {
      std::uint32_t code = 0;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      if (!engine_->AddBuffer(buffer.get(), nullptr, code, errors, warnings)) return "a buffer was refused";
    }
    if (engine_->GetModules().size() != 1) return "not one board";
    engine_->GetModules()[0]->AddBlockSink(counter_);
    std::vector<CString> errors;
    if (!engine_->EndInitialisation(errors, 0) || !engine_->Start()) return "the measurement did not start";
    if (instrument_.boards[0].trigMode != 2) return "the board does not run in the live trigger mode";
    if (!WaitFor(samples)) return "no blocks";
    return std::string();
  }
  // True once the loop has finished `samples` samples of a channel; false if it stopped first.
  bool WaitFor(long long samples) {
    return counter_->WaitFor(samples, [this] { return engine_->IsThreadAlive(); });
  }
  bool Running() const { return engine_->IsThreadAlive(); }
  // Why the loop stopped early, as the board tells it.
  std::string Failure() const {
    const BoardStatus& status = instrument_.boards[0].status;
    return "the measurement stopped after " + std::to_string(static_cast<double>(Samples()) / kBoardRate) +
           " s of signal, board error " + std::to_string(status.GetError());
  }
  long long Samples() const { return counter_->samples; }
  long long Blocks() const { return counter_->blocks; }
  long long Allocations() const { return counter_->allocations; }

 private:
  std::unique_ptr<m7100::DataBuffer> Make(std::uint32_t id, MeasType type, std::uint8_t channel, float low,
                                          float high) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    def.SetChannel(&channel);
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    const std::uint32_t averages = type == kMeasSpectrum ? 4 : 1;
    def.SetAverageCount(&averages);
    if (type == kMeasSpectrum) {
      const std::int32_t lines = 3200;
      const std::uint8_t overlap = 50;
      def.SetLines(&lines);
      def.SetOverlap(&overlap);
    } else if (type == kMeasStat) {
      def.settings.stat.sampleCount = 8192;
      def.settings.stat.averages = 1;
    } else {
      const std::int32_t samples = 8192;
      def.SetSampleCount(&samples);
    }
    AcSensor sensor = *instrument_.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = 100.0f;
    instrument_.SetAcSensor(channel, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  Instrument instrument_;
  InstrumentGlobals globals_;
  MeasDefLimits limits_;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers_;
  std::unique_ptr<MeasEngine> engine_;
  std::shared_ptr<SampleCounter> counter_ = std::make_shared<SampleCounter>();
};

// One iteration: a measurement started, then a second and a half of its signal past the board's settling.
void BM_LiveDeviceLoop(benchmark::State& state) {
  struct Restore {
    ~Restore() { pm::LimitFirVectorWidth(512); }
  } restore;
  const int bits = static_cast<int>(state.range(0));
  if (pm::LimitFirVectorWidth(bits) != bits) {
    state.SkipWithError("no such vector unit");
    return;
  }
  constexpr long long kFrom = static_cast<long long>(1.2 * kBoardRate);
  constexpr long long kTo = static_cast<long long>(2.7 * kBoardRate);
  pm::SoftwareBoard& soft = pm::SoftwareBoard::Get();
  double programCpu = 0.0;
  double signal = 0.0;
  long long blocks = 0;
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LiveLoop loop;
    const std::string failure = loop.Start(kFrom);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
    const double cpu0 = ProcessCpuSeconds();
    const double board0 = soft.ReadCpuSeconds();
    const long long samples0 = loop.Samples();
    const long long blocks0 = loop.Blocks();
    const long long allocations0 = loop.Allocations();
    const bool reached = loop.WaitFor(kTo);
    const double cpu = (ProcessCpuSeconds() - cpu0) - (soft.ReadCpuSeconds() - board0);
    const double seconds = static_cast<double>(loop.Samples() - samples0) / kBoardRate;
    blocks += loop.Blocks() - blocks0;
    allocations += loop.Allocations() - allocations0;
    if (!reached) {
      state.SkipWithError(loop.Failure().c_str());
      return;
    }
    state.SetIterationTime(cpu);
    programCpu += cpu;
    signal += seconds;
    state.ResumeTiming();
  }
  state.counters["cpu_ms_per_s"] = programCpu / signal * 1e3;
  state.counters["realtime_x"] = signal / programCpu;
  state.counters["allocations_per_block"] = blocks > 0 ? static_cast<double>(allocations) / blocks : 0.0;
}
BENCHMARK(BM_LiveDeviceLoop)
    ->ArgName("bits")
    ->Arg(512)
    ->Arg(256)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace
