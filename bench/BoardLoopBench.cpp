// Speed of a board's whole data path: the software board streaming as fast as it is read,
// 4 channels at 196608 Hz, through the link's reading thread, the block ring, the device
// loop's frame check and the block conditioner, 200 output blocks (25 s of signal) per
// iteration. The time is the data loop's, from its start to the last block (manual
// time). "realtime_x" is the signal time per second of it; "x_decode" that time over the
// time FrameDecoder::Decode alone takes for the same frames, measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <random>
#include <vector>

#include "boards/FrameDecoder.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/KT9Device.h"
#include "boards/SignalSource.h"
#include "core/values/FrameChecksum.h"
#include "platform/base/WinTime.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlocks = 200;

class TimedDevice : public KT9Device {
 public:
  void OnSetup() override { SetInitialBlocks(0); }
  void OnDataStart() override { start = Clock::now(); }
  void OnFinished() override {
    if (++finished == kBlocks) {
      end = Clock::now();
      Terminate(false);
    }
  }
  std::atomic<int> finished{0};
  Clock::time_point start, end;
};

std::vector<BYTE> RandomFrame(const RecordingSetup& s) {
  std::vector<BYTE> frame(static_cast<std::size_t>(s.BlockBytes()));
  std::mt19937 random(7);
  for (auto& b : frame) b = static_cast<BYTE>(random());
  BYTE* head = frame.data() + s.GroupsBytes();
  head[0] = 'K', head[1] = 'T', head[2] = '9';
  head[15] = XorChecksum(head, 15);
  return frame;
}

void BM_BoardLoopUnpaced(benchmark::State& state) {
  pm::RegisterSoftwareBoard();
  LoadFtdiDriver(pm::kSoftwareBoardLibrary);
  pm::SoftwareBoard& soft = pm::SoftwareBoard::Get();
  soft.Reset();
  soft.SetUnpaced(true);
  soft.AddBoard(0);
  pm::SoftwareBoard::Signal signal;
  signal.tachoPeriod = 4096;
  soft.SetSignal(0, signal);
  GetInstrumentGlobals().remeasuring = false;
  GetInstrumentGlobals().fastMultipleChannels = true;

  BoardConfig board;
  for (int c = 0; c < 4; ++c) board.setup.ac[c].sensitivity = 100.0f;
  ChannelSetup channels;
  channels.sampleRate = 196608;
  channels.flagByte = 0;
  for (int c = 0; c < 4; ++c) channels.acOn[c] = 1;
  TimedDevice device;
  device.settings.trigger.tachoInput = true;
  if (!device.CreateSignalSource(&board, false)) {
    state.SkipWithError("no hardware source");
    return;
  }

  FrameDecoder decoder;
  RecordingSetup stream;
  stream.channels = channels;
  for (int c = 0; c < 4; ++c) stream.acSensors[c].sensitivity = 100.0f;
  decoder.Setup(stream, false, true, true);
  const std::vector<BYTE> frame = RandomFrame(stream);
  const int frames = kBlocks * decoder.GetMultiple();

  double loopSeconds = 0.0;
  double decodeSeconds = 0.0;
  for (auto _ : state) {
    device.finished = 0;
    device.GetSource()->SetChannels(channels);
    device.StartMeasLoop();
    while (device.IsAlive()) Sleep(1);
    device.StopMeasLoop();
    if (device.finished < kBlocks) {
      state.SkipWithError("the loop ended early");
      break;
    }
    const double seconds = std::chrono::duration<double>(device.end - device.start).count();
    state.SetIterationTime(seconds);
    loopSeconds += seconds;

    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) decoder.Decode(frame.data());
    benchmark::DoNotOptimize(decoder.GetSamples(0));
    decodeSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double signalSeconds = static_cast<double>(frames) * 8192.0 / 196608.0 * static_cast<double>(state.iterations());
  if (loopSeconds > 0.0) state.counters["realtime_x"] = signalSeconds / loopSeconds;
  if (decodeSeconds > 0.0) state.counters["x_decode"] = loopSeconds / decodeSeconds;
  soft.Reset();
  UnloadFtdiDriver();
}
BENCHMARK(BM_BoardLoopUnpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
