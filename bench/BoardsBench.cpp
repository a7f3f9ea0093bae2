// Speed of the board data path. Frame decoding: one 4-channel 196608 Hz frame (99 344 bytes) per iteration,
// bytes per second, with "x_checksum" the decode time over the time of XorChecksum over the same frame, measured
// in the same run, and "allocs" the memory allocations per frame (this program counts every operator new; it
// must be 0). The block ring: blocks per second through a reader thread and a consumer. The demonstration
// source with three profiles at 65536 Hz, one channel: "realtime_x" is the signal time made per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "boards/FrameDecoder.h"
#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "boards/SignalSourceDemo.h"
#include "core/fs/AppPaths.h"
#include "core/values/FrameChecksum.h"

namespace {

RecordingSetup FourChannels() {
  RecordingSetup s;
  s.channels.sampleRate = 196608;
  for (int c = 0; c < 4; ++c) {
    s.channels.acOn[c] = 1;
    s.acSensors[c].sensitivity = 100.0f;
  }
  s.channelNumbers[0] = 2;
  s.channelNumbers[2] = 0;
  return s;
}

std::vector<BYTE> RandomFrame(const RecordingSetup& s) {
  std::vector<BYTE> frame(static_cast<std::size_t>(s.BlockBytes()));
  std::mt19937 random(7);
  for (BYTE& b : frame) b = static_cast<BYTE>(random());
  BYTE* head = frame.data() + s.GroupsBytes();
  head[0] = 'K';
  head[1] = 'T';
  head[2] = '9';
  head[15] = XorChecksum(head, 15);
  return frame;
}

double ChecksumSecondsPerFrame(const std::vector<BYTE>& frame) {
  constexpr int kRounds = 2000;
  BYTE sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    sum ^= XorChecksum(frame.data(), frame.size());
    benchmark::DoNotOptimize(sum);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// The tacho bytes of the decoded frame: random (flags in every group), a pulse every 4096 samples as a
// machine's tacho gives them (through the 196608 Hz board's delay line), none (no tacho sensor), or pulses every
// 4096 samples left undecoded (nothing of the measurement reads the tacho).
enum TachoPattern { kRandomTacho, kSparseTacho, kNoTacho, kSkippedTacho };

void BM_FrameDecode(benchmark::State& state) {
  RecordingSetup s = FourChannels();
  std::vector<BYTE> frame = RandomFrame(s);
  const auto pattern = static_cast<TachoPattern>(state.range(0));
  if (pattern != kRandomTacho) {
    s.rateCode = 5;
    const auto groupBytes = static_cast<std::size_t>(s.GroupBytes());
    for (std::size_t g = 0; g < 1024; ++g) frame[(g + 1) * groupBytes - 1] = pattern != kNoTacho && g % 512 == 0 ? 1 : 0;
  }
  FrameDecoder decoder;
  decoder.SetTachoSkipped(pattern == kSkippedTacho);
  if (!decoder.Setup(s, false, true, true)) {
    state.SkipWithError("set-up refused");
    return;
  }
  const double checksum = ChecksumSecondsPerFrame(frame);
  const long long before = AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    decoder.Decode(frame.data());
    benchmark::DoNotOptimize(decoder.GetSamples(0));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long allocations = AllocationCount() - before;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["x_checksum"] = seconds / static_cast<double>(state.iterations()) / checksum;
  if (allocations != 0) state.SkipWithError("decoding allocated");
}
BENCHMARK(BM_FrameDecode)
    ->ArgName("tacho")
    ->Arg(kRandomTacho)
    ->Arg(kSparseTacho)
    ->Arg(kNoTacho)
    ->Arg(kSkippedTacho)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_XorChecksumReference(benchmark::State& state) {
  const std::vector<BYTE> frame = RandomFrame(FourChannels());
  for (auto _ : state) benchmark::DoNotOptimize(XorChecksum(frame.data(), frame.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_XorChecksumReference)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A reader that hands out blocks without writing them: the ring's own cost.
class EmptySource : public SignalSource {
 public:
  ~EmptySource() override { StopReading(); }
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool SetChannels(const ChannelSetup&) override { return true; }
  bool Setup() override { return true; }
  bool StartTransfer(std::uint32_t) override { return StartReading(); }
  bool StopTransfer() override {
    RequestStop();
    return true;
  }
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }

 protected:
  bool ReadBlock(BYTE* block, std::uint32_t) override {
    block[0] = 1;
    return running_ != 0;
  }
  bool OnReadingStart() override { return true; }
  void OnReadingStop() override {}
  bool OnInputBufferFull() override { return true; }
};

void BM_RingBlocks(benchmark::State& state) {
  EmptySource source;
  source.AllocRing(31744, 31744 * 15, 0, 0);
  source.StartTransfer(0);
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  for (auto _ : state) {
    if (!source.GetBlock(block, length)) {
      state.SkipWithError("no block");
      break;
    }
  }
  source.StopReading();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RingBlocks)->UseRealTime();

void BM_DemoSourceThreeProfiles(benchmark::State& state) {
  static const std::string folder = MakeBenchFolder();
  if (folder.empty()) {
    state.SkipWithError("no folder");
    return;
  }
  AppPaths::Init(CString(std::filesystem::path(folder).wstring().c_str()));
  const AppPaths& paths = AppPaths::Get();
  std::filesystem::create_directories(std::filesystem::path(paths.GetDemoPath()));
  const char* profile = "2000 50 1\n3000 120 2\n1000 80 0.5";
  std::ofstream(std::filesystem::path(paths.GetDemoPath()) / "bench.txt") << profile;
  std::ofstream(std::filesystem::path(paths.DataDir) / "demo1.txt") << profile;
  std::ofstream(std::filesystem::path(paths.DataDir) / "demo2.txt") << profile;
  BoardConfig board;
  board.status.Init(0);
  board.SetDemoSource(CString(L"bench.txt"));
  SignalSourceDemo source;
  source.AttachBoard(&board);
  ChannelSetup channels;
  channels.sampleRate = 65536;
  source.SetChannels(channels);
  if (!source.Connect() || !source.Setup() || !source.StartTransfer(0)) {
    state.SkipWithError("the source did not start");
    return;
  }
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  for (auto _ : state) {
    if (!source.GetBlock(block, length)) {
      state.SkipWithError("no block");
      break;
    }
  }
  source.StopTransfer();
  source.Disconnect();
  state.counters["realtime_x"] = benchmark::Counter(8192.0 / 65536.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoSourceThreeProfiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
