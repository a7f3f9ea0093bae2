// Speed of the record writer: 4 AC channels and the tacho at 196608 Hz, one 8192-sample block per iteration
// re-encoded into a board frame and written with its preview frame into a temporary folder. "realtime" is
// the seconds of signal written per second; beside it, plain write() of the same bytes per block into the
// same folder, so that the ratio of the two is the writer's own cost. "allocs" counts the allocations of
// all the blocks together: it must be 0.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "boards/FrameDecoder.h"
#include "boards/RecordBoardModule.h"
#include "boards/RecordProcessor.h"
#include "buffers/values/DataBufferRecord.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"

namespace {

constexpr std::int32_t kRate = 196608;
constexpr std::int32_t kSamples = 8192;
constexpr int kBlocks = 400;  // per run: about 40 MB of frames

class BenchBoard : public RecordBoardModule {
 public:
  BenchBoard() {
    setup_.channels.sampleRate = kRate;
    for (int c = 0; c < 4; ++c) {
      setup_.channels.acOn[c] = 1;
      setup_.acSensors[c].sensitivity = 100.0f;
      samples_[c].resize(kSamples);
      for (int i = 0; i < kSamples; ++i) samples_[c][i] = 2000.0 * std::sin(0.002 * i * (c + 1));
    }
    setup_.channels.tachoOn = 1;
    decoder_.Setup(setup_, false, false, false);
    marks_.assign(kSamples, 0);
    marks_[100] = 1;
    state_.tachoMarks = marks_.data();
  }
  const RecordingSetup& GetRecordingSetup() const override { return setup_; }
  std::int32_t ConvertGroupsPerBlock(std::int32_t groups, std::int32_t) override { return groups; }
  const double* RequestRecordInput(int channel, std::int32_t, std::int32_t& count) override {
    count = kSamples;
    return samples_[static_cast<std::size_t>(channel)].data();
  }
  const RecordBlockState& GetRecordBlockState() const override { return state_; }
  const FrameDecoder& GetDecoder() const override { return decoder_; }
  void RaiseWriteError() override {}

 private:
  RecordingSetup setup_;
  FrameDecoder decoder_;
  std::vector<double> samples_[4];
  std::vector<BYTE> marks_;
  RecordBlockState state_;
};

double SignalSeconds(std::int64_t blocks) { return static_cast<double>(blocks) * kSamples / kRate; }

void BM_RecordWriter(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  const std::wstring wfolder = pm::Utf8ToWide(folder);
  BenchBoard board;
  std::int64_t blocks = 0;
  double seconds = 0.0;
  long long allocations = 0;
  std::size_t frameBytes = 0;
  int run = 0;
  for (auto _ : state) {
    const std::wstring name = L"rec" + std::to_wstring(run++);
    CreateRecorderProject(wfolder, name);
    m7100::ProjectRecorder recorder;
    recorder.Open(wfolder, name);
    m7100::DataBufferRecord buffer;
    RecordProcessor writer;
    writer.SetRecorder(&recorder);
    ChannelSetup channels;
    channels.sampleRate = kRate;
    for (int c = 0; c < 4; ++c) channels.acOn[c] = 1;
    channels.tachoOn = 1;
    writer.Start(&buffer, &board, AcqExtraParams(), channels);
    frameBytes = writer.GetFrameBytes();
    const FILETIME time{};
    writer.ProcessBlock(time);  // the first block opens the files
    const long long before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (int b = 1; b < kBlocks; ++b) writer.ProcessBlock(time);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += AllocationCount() - before;
    blocks += kBlocks - 1;
    writer.WriteStatus();
    recorder.Close();
    std::filesystem::remove_all(folder + "/" + pm::WideToUtf8(name));
  }
  state.counters["realtime"] = SignalSeconds(blocks) / seconds;
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["MB_per_s"] = static_cast<double>(blocks) * static_cast<double>(frameBytes) / seconds / 1e6;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordWriter)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same bytes per block (one frame and one preview frame of 4 channels and the tacho) by plain write().
void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  const std::size_t frameBytes = static_cast<std::size_t>(1024) * (8 * 3 * 4 + 1) + 16;
  const std::vector<BYTE> frame(frameBytes, 0x5A);
  const std::vector<BYTE> preview(4 * (1 + 2 * 4), 0x11);
  std::int64_t blocks = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const int data = ::open((folder + "/data").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int previewFile = ::open((folder + "/preview").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = std::chrono::steady_clock::now();
    for (int b = 1; b < kBlocks; ++b) {
      benchmark::DoNotOptimize(::write(data, frame.data(), frame.size()));
      benchmark::DoNotOptimize(::write(previewFile, preview.data(), preview.size()));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    blocks += kBlocks - 1;
    ::fsync(data);
    ::fsync(previewFile);
    ::close(data);
    ::close(previewFile);
  }
  state.counters["realtime"] = SignalSeconds(blocks) / seconds;
  state.counters["MB_per_s"] = static_cast<double>(blocks) * static_cast<double>(frameBytes) / seconds / 1e6;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
