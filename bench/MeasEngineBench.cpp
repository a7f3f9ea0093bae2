// How long a page's lock-all waits while a measurement runs: the math board at 196 608 Hz on its four AC
// channels in a continuous completion mode, unpaced (the board makes blocks as fast as they are processed),
// with one of two sets: "waveforms", a time waveform per AC channel and a DC value per DC channel; "live", the
// live pages' set per channel (a spectrum of 3 200 lines 0..25 600 Hz, 8 192 points, 50 % overlap, 4 averages;
// an RMS value 10..1 000 Hz; a waveform of 8 192 samples in a 90 kHz band). The page's poll takes LockAll,
// reads, UnlockAll; each wait is timed. The same measurement under a user-interface thread's message loop
// gives its message latency. Counters: the median, 99th percentile and largest wait, and one block's
// processing time (wall time over the blocks the board decoded while the polls ran), in microseconds; the
// waveform records the polls saw.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "BenchTempFolder.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/FrameSink.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/fs/AppPaths.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineModul.h"
#include "engine/HwModul.h"
#include "engine/MeasEngine.h"
#include "platform/base/CWinThread.h"
#include "platform/ui/Messages.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the decoded blocks of the channel it listens to.
class BlockCounter : public FrameSink {
 public:
  int GetChannel() const override { return 0; }
  void Block(const double*, std::int32_t) override { ++blocks; }
  std::atomic<long> blocks{0};
};

enum MeasSet { kWaveforms = 0, kLive = 1 };

std::unique_ptr<m7100::DataBuffer> MakeBuffer(Instrument& instrument, std::uint32_t id, MeasType type,
                                              std::uint8_t channel) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  def.SetChannel(&channel);
  const std::uint32_t averages = type == kMeasSpectrum ? 4 : 1;
  def.SetAverageCount(&averages);
  if (type == kMeasSpectrum || type == kMeasStat) {
    const float low = type == kMeasSpectrum ? 0.0f : 10.0f;
    const float high = type == kMeasSpectrum ? 25600.0f : 1000.0f;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    if (type == kMeasSpectrum) {
      const std::int32_t lines = 3200;
      const std::uint8_t overlap = 50;
      def.SetLines(&lines);
      def.SetOverlap(&overlap);
    } else {
      def.settings.stat.sampleCount = 8192;
      def.settings.stat.averages = 1;
    }
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    instrument.SetAcSensor(channel, &sensor);
  } else if (type == kMeasTime) {
    const float low = 0.0f;
    const float high = 90000.0f;  // the high band: the board runs at 196 608 Hz
    const std::int32_t samples = 8192;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetSampleCount(&samples);
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    instrument.SetAcSensor(channel, &sensor);
  } else {
    DcSensor sensor = *instrument.GetDcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    instrument.SetDcSensor(channel, &sensor);
  }
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// The math board at 196 608 Hz with one of the sets per channel, every result complete and started
// again, unpaced. The first buffer is channel 0's waveform.
struct MathMeasurement {
  explicit MathMeasurement(MeasSet set = kWaveforms) {
    static const std::string work = MakeBenchFolder();
    AppPaths::Init(CString(std::wstring(work.begin(), work.end()).c_str()));
    SetFilterCoefFolder(PM_COEF_DIR_W);
    g_TextsMessages.BindTexts();
    instrument.InitCnt(1, 1);
    instrument.boards[0].SetMathSource();
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    for (std::uint8_t c = 0; c < 4; ++c) {
      buffers.push_back(MakeBuffer(instrument, 1u + c, kMeasTime, c));
      if (set == kLive) {
        buffers.push_back(MakeBuffer(instrument, 11u + c, kMeasSpectrum, c));
        buffers.push_back(MakeBuffer(instrument, 21u + c, kMeasStat, c));
      } else {
        buffers.push_back(MakeBuffer(instrument, 11u + c, kMeasDc, c));
      }
    }
    engine = std::make_unique<MeasEngine>(ProcessorSetupContext{&instrument, &globals, &limits});
  }
  ~MathMeasurement() {
    engine->Stop(0, false);
    engine->Close();
  }
  // Empty when it runs past its initial blocks, else what failed.
  std::string Start() {
    engine->Open(std::make_shared<InitConditions>());
    for (auto& buffer : buffers) {
      std::uint32_t code = 0;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      if (!engine->AddBuffer(buffer.get(), nullptr, code, errors, warnings)) return "a buffer was refused";
    }
    instrument.boards[0].trigMode = 2;  // every result complete: all processors start again, without end
    engine->GetModules()[0]->AddBlockSink(counter);
    std::vector<CString> errors;
    if (!engine->EndInitialisation(errors, 0) || !engine->Start()) return "the measurement did not start";
    while (counter->blocks < 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the initial blocks
    }
    return std::string();
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
  std::unique_ptr<MeasEngine> engine;
  std::shared_ptr<BlockCounter> counter = std::make_shared<BlockCounter>();
};

void BM_LockAllWhileMeasuring(benchmark::State& state) {
  MathMeasurement m(static_cast<MeasSet>(state.range(0)));
  const std::string failure = m.Start();
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  MeasEngine& engine = *m.engine;
  auto& buffers = m.buffers;
  auto& counter = m.counter;
  std::vector<double> waits;
  std::uint64_t lastShown = 0;
  long records = 0;
  const long blocksBefore = counter->blocks;
  const Clock::time_point begin = Clock::now();
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    engine.LockAll();
    const Clock::time_point t1 = Clock::now();
    const std::uint64_t shown = FileTimeToU64(buffers[0]->GetHeader().measTime);
    engine.UnlockAll();
    if (shown != lastShown) {
      ++records;
      lastShown = shown;
    }
    waits.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
  const long blocks = counter->blocks - blocksBefore;
  const int rate = static_cast<const HwModul&>(*engine.GetModules()[0]).GetSampleRate();
  std::sort(waits.begin(), waits.end());
  state.counters["median_wait_us"] = waits.empty() ? 0.0 : waits[waits.size() / 2];
  state.counters["p99_wait_us"] = waits.empty() ? 0.0 : waits[waits.size() * 99 / 100];
  state.counters["max_wait_us"] = waits.empty() ? 0.0 : waits.back();
  state.counters["block_us"] = blocks > 0 ? elapsed / static_cast<double>(blocks) : 0.0;
  state.counters["board_rate"] = rate;
  // New waveform records the polls saw: the processors do work while the page waits.
  state.counters["records_seen"] = static_cast<double>(records);
}
BENCHMARK(BM_LockAllWhileMeasuring)
    ->Arg(kWaveforms)
    ->Arg(kLive)
    ->ArgName("live")
    ->UseManualTime()
    ->Iterations(1500)
    ->Unit(benchmark::kMicrosecond);

// The user-interface thread's message latency: another thread posts a stamped message every
// millisecond; this thread takes them out, and every 125 ms polls the buffers under the
// engine's lock-all as a page's timer does. Counters: the 99th percentile and the largest
// latency in milliseconds, with the engine idle (the reference) and measuring either set.
void BM_UiLatencyWhileMeasuring(benchmark::State& state) {
  constexpr int kMessages = 3000;
  constexpr UINT kStamp = 0x8000 + 0x77;
  MathMeasurement m(static_cast<MeasSet>(state.range(1)));
  const bool measuring = state.range(0) != 0;
  if (measuring) {
    const std::string failure = m.Start();
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue
  const DWORD ui = GetCurrentThreadId();
  std::vector<double> latencies;
  for (auto _ : state) {
    latencies.clear();
    std::thread poster([ui] {
      for (int i = 0; i < kMessages; ++i) {
        const auto stamp = Clock::now().time_since_epoch().count();
        PostThreadMessage(ui, kStamp, 0, static_cast<LPARAM>(stamp));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    Clock::time_point nextPoll = Clock::now();
    while (static_cast<int>(latencies.size()) < kMessages && GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == kStamp) {
        const Clock::time_point sent{Clock::duration(static_cast<Clock::rep>(msg.lParam))};
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      }
      if (measuring && Clock::now() >= nextPoll) {
        m.engine->LockAll();
        benchmark::DoNotOptimize(m.buffers[0]->GetHeader().measTime);
        m.engine->UnlockAll();
        nextPoll += std::chrono::milliseconds(125);
      }
    }
    poster.join();
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["p99_ms"] = latencies.empty() ? 0.0 : latencies[latencies.size() * 99 / 100];
  state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
}
BENCHMARK(BM_UiLatencyWhileMeasuring)
    ->Args({0, kWaveforms})
    ->Args({1, kWaveforms})
    ->Args({1, kLive})
    ->ArgNames({"measuring", "live"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
