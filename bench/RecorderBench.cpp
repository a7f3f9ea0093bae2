// Recordings: appending 99 344-byte blocks (four AC channels) and their preview frames
// through the recorder project against plain write() of the same bytes (durable: with the
// files synced at the end, as Finish does), and the speed change of a 256 MB recording,
// synced by closing, against reading and writing the file block by block and a sync.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRecords.h"
#include "BenchTempFolder.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"

namespace {

// 256 blocks of 99 344 bytes make 25 432 064 bytes of data. Both append benchmarks loop over this
// count, so their rates can be compared directly.
constexpr int kAppendBlocks = 256;                 // 25 MB a run
constexpr std::int64_t kSpeedBytes = 256LL << 20;  // the speed change's recording

using pm::bench::FourChannels;

// A temporary folder with one data block and one preview frame of constant filler. Their sizes
// come from the same setup the recorder is started with, so the plain write() reference moves
// equal byte counts. The destructor removes the folder with everything in it, so the object must
// outlive whatever still uses those files.
struct RecorderFolder {
  RecorderFolder() {
    folder = MakeBenchFolder();
    wfolder = pm::Utf8ToWide(folder);
    const RecordingSetup setup = FourChannels();
    block.assign(static_cast<std::size_t>(setup.BlockBytes()), 0x5A);
    frame.assign(static_cast<std::size_t>(4 * PreviewFrameValues(setup.HasTacho(), 0, 4)), 0x3C);
  }
  ~RecorderFolder() { std::filesystem::remove_all(folder); }

  // The same path twice: narrow for open() and std::filesystem, wide for the recorder's calls.
  std::string folder;
  std::wstring wfolder;
  std::vector<unsigned char> block;
  std::vector<unsigned char> frame;
};

void BM_RecorderAppend(benchmark::State& state) {
  RecorderFolder rec;
  if (rec.folder.empty() || CreateRecorderProject(rec.wfolder, L"Rec") != m7100::NoError) {
    state.SkipWithError("no recording");
    return;
  }
  // Declared after rec, so it is destroyed before the folder is removed.
  m7100::ProjectRecorder project;
  project.Open(rec.wfolder, L"Rec");
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration starts a recording again in the one project made above. Starting stays
    // untimed, like the open() calls of the reference.
    project.StartRecording(FourChannels());
    state.ResumeTiming();
    for (int b = 0; b < kAppendBlocks; ++b) {
      if (!project.WriteData(rec.block.data(), static_cast<std::uint32_t>(rec.block.size())) ||
          !project.WritePreview(rec.frame.data(), static_cast<std::uint32_t>(rec.frame.size()))) {
        state.SkipWithError("write failed");
      }
    }
    // Finish runs in every iteration, because the next one starts a new recording. The argument
    // only decides whether its cost falls inside the timed stretch (1) or outside it (0).
    if (durable) project.Finish(RecorderTail());
    state.PauseTiming();
    if (!durable) project.Finish(RecorderTail());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kAppendBlocks *
                          static_cast<std::int64_t>(rec.block.size() + rec.frame.size()));
}
// Wall time is the measure, since waiting for the disc during a sync uses hardly any processor
// time and would be missing from the CPU clock.
BENCHMARK(BM_RecorderAppend)->Arg(0)->Arg(1)->ArgName("durable")->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same bytes into two files with write(), synced at the end when durable.
void BM_RecorderPlainWrite(benchmark::State& state) {
  RecorderFolder rec;
  const std::string data = rec.folder + "/data";
  const std::string preview = rec.folder + "/preview";
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // O_TRUNC empties both files, so each iteration extends them from zero length instead of
    // overwriting the blocks of the one before.
    const int dataFd = ::open(data.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const int previewFd = ::open(preview.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    state.ResumeTiming();
    for (int b = 0; b < kAppendBlocks; ++b) {
      // A short write counts as a failure too, as the result must equal the full size.
      if (::write(dataFd, rec.block.data(), rec.block.size()) != static_cast<ssize_t>(rec.block.size()) ||
          ::write(previewFd, rec.frame.data(), rec.frame.size()) != static_cast<ssize_t>(rec.frame.size())) {
        state.SkipWithError("write failed");
      }
    }
    if (durable) {
      ::fsync(dataFd);
      ::fsync(previewFd);
    }
    state.PauseTiming();
    // As the recorder's Finish does untimed, so that both start the next run alike.
    if (!durable) {
      ::fsync(dataFd);
      ::fsync(previewFd);
    }
    ::close(dataFd);
    ::close(previewFd);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kAppendBlocks *
                          static_cast<std::int64_t>(rec.block.size() + rec.frame.size()));
}
BENCHMARK(BM_RecorderPlainWrite)->Arg(0)->Arg(1)->ArgName("durable")->Unit(benchmark::kMillisecond)->UseRealTime();

// A 256 MB recording of four channels, made once.
struct SpeedRecording {
  SpeedRecording() {
    // An early return leaves ok false, which both users of the recording test before they start.
    if (rec.folder.empty() || CreateRecorderProject(rec.wfolder, L"Rec") != m7100::NoError) return;
    m7100::ProjectRecorder project;
    if (project.Open(rec.wfolder, L"Rec") != m7100::NoError || project.StartRecording(FourChannels()) != m7100::NoError)
      return;
    // 268 435 456 / 99 344 gives 2702 whole blocks. The remaining 7968 bytes are dropped, so the
    // data comes to 268 427 488 bytes.
    blocks = kSpeedBytes / static_cast<std::int64_t>(rec.block.size());
    for (std::int64_t b = 0; b < blocks; ++b) {
      project.WriteData(rec.block.data(), static_cast<std::uint32_t>(rec.block.size()));
      project.WritePreview(rec.frame.data(), static_cast<std::uint32_t>(rec.frame.size()));
    }
    project.Finish(RecorderTail());
    ok = true;
  }
  RecorderFolder rec;
  std::int64_t blocks = 0;
  bool ok = false;
};

SpeedRecording& TheSpeedRecording() {
  // Built on the first call, which comes before the caller's timed loop, and kept until the
  // program ends. Both benchmarks change the same files, so the later one works on what the
  // earlier one left.
  static SpeedRecording recording;
  return recording;
}

void BM_RecorderChangeSpeed(benchmark::State& state) {
  SpeedRecording& recording = TheSpeedRecording();
  m7100::ProjectRecorder project;
  if (!recording.ok || project.Open(recording.rec.wfolder, L"Rec") != m7100::NoError) {
    state.SkipWithError("no recording");
    return;
  }
  for (auto _ : state) {
    double obtained = 0;
    if (project.ChangeSpeed(25.0, obtained) != m7100::NoError) state.SkipWithError("speed change failed");
    // Closing puts the rewritten files on the disc.
    project.CloseData();
    // The next iteration calls ChangeSpeed on the same project without another Open, so it has to
    // work with both files closed.
    project.ClosePreview();
  }
  // Only data bytes are counted, without the preview frames, as in the reference below.
  state.SetBytesProcessed(state.iterations() * recording.blocks *
                          static_cast<std::int64_t>(recording.rec.block.size()));
}
BENCHMARK(BM_RecorderChangeSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: every block read and written back in place.
void BM_RecorderBlockReadWrite(benchmark::State& state) {
  SpeedRecording& recording = TheSpeedRecording();
  const std::string path = recording.rec.folder + "/Rec/data";
  const int fd = ::open(path.c_str(), O_RDWR);
  if (!recording.ok || fd < 0) {
    state.SkipWithError("no recording");
    return;
  }
  std::vector<unsigned char> block(recording.rec.block.size());
  for (auto _ : state) {
    for (std::int64_t b = 0; b < recording.blocks; ++b) {
      // Blocks lie back to back from the start of the file: block 2 begins at 198 688. The file
      // must therefore still hold all 2702 blocks when this runs after a speed change.
      const off_t offset = static_cast<off_t>(b * static_cast<std::int64_t>(block.size()));
      if (::pread(fd, block.data(), block.size(), offset) != static_cast<ssize_t>(block.size())) {
        state.SkipWithError("read failed");
        break;
      }
      // Flips the lowest bit of one byte, at index 99 327 of a 99 344-byte block, so that what is
      // written differs from what was read. A second pass flips it back.
      block[block.size() - 17] ^= 1;
      if (::pwrite(fd, block.data(), block.size(), offset) != static_cast<ssize_t>(block.size())) {
        state.SkipWithError("write failed");
        break;
      }
    }
    ::fsync(fd);
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * recording.blocks * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_RecorderBlockReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
