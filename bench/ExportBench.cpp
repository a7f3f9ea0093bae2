// The record and buffer exports against the plainest way of writing the same bytes:
// - a 60 s, 4-channel, 65 536 Hz record to WAV against copying its "data" file with the
//   file layer's copy;
// - a 65 536-value time signal to UFF against writing the values with "%13.5E" into a
//   buffered file;
// - the 60 s record to raw CSV against writing the same doubles with a stream's default
//   output alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "core/fs/FileOps.h"
#include "core/values/FrameChecksum.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/Conversion.h"
#include "projects/ProjectRecorder.h"
#include "records/RecordConverter.h"
#include "records/UffConvertor.h"
#include "records/WavExportSettings.h"
#include "records/tools/EncoderCsv.h"
#include "records/tools/RecordConverter.h"

namespace {

constexpr int kBlocks = 480;  // 60 s of 8192 samples at 65 536 Hz

// The folder of the benchmark's files, removed when the program ends.
struct BenchFolder {
  std::string root = MakeBenchFolder();
  // The error_code overload keeps a failed removal from throwing out of a destructor, and an empty
  // root is left alone.
  ~BenchFolder() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
};

// The record, written once per process by the recorder project's own writer.
const std::string& RecordFolder() {
  // Constructed before the folder string that is built from it, on the first call; its destructor
  // runs at program exit, after the benchmarks have used the files.
  static const BenchFolder bench;
  // The lambda runs on the first call only. Callers fetch the folder before their timed loop, so
  // writing the record is not measured.
  static const std::string folder = [] {
    const std::string root = bench.root;
    const std::wstring records = pm::Utf8ToWide(root + "/records");
    std::filesystem::create_directories(root + "/records");
    CreateRecorderProject(records, L"rec");
    m7100::ProjectRecorder project;
    project.Open(records, L"rec");
    RecordingSetup setup;
    for (int c = 0; c < 4; ++c) {
      setup.channels.acOn[c] = 1;
      setup.acSensors[c].sensitivity = 100.0f;
    }
    project.StartRecording(setup, FILETIME{}, 0);
    // One frame serves all blocks: samples and head are overwritten each time, and bytes not set
    // below stay zero.
    std::vector<BYTE> frame(static_cast<std::size_t>(setup.BlockBytes()), 0);
    const int groupBytes = setup.GroupBytes();
    for (int b = 0; b < kBlocks; ++b) {
      // 1024 groups of 8 sampling instants make the 8192 samples of a block. An instant takes 12
      // bytes, 3 for each of the 4 channels, and groupBytes is the step from one group to the
      // next.
      for (int g = 0; g < 1024; ++g)
        for (int k = 0; k < 8; ++k)
          for (int c = 0; c < 4; ++c) {
            // The running sample number includes the block, so each channel's sine continues
            // across block borders. The peak of 400000 fits a signed 24-bit sample, and channel c
            // has c + 1 times the base frequency.
            const auto code = static_cast<std::int32_t>(
                400000.0 * std::sin(0.001 * ((b * 8192 + g * 8 + k) * (c + 1))));
            BYTE* p = frame.data() + g * groupBytes + k * 12 + c * 3;
            // Low byte first, in two's complement: a code of -2 is stored as FE FF FF.
            p[0] = static_cast<BYTE>(code);
            p[1] = static_cast<BYTE>(code >> 8);
            p[2] = static_cast<BYTE>(code >> 16);
          }
      // The block's 16-byte head lies behind all sample groups.
      BYTE* head = frame.data() + setup.GroupsBytes();
      head[0] = 'K';
      head[1] = 'T';
      head[2] = '9';
      // Only the low byte of the block number is kept, so it starts again at 0 with block 256.
      head[3] = static_cast<BYTE>(b);
      // Must come after the other head bytes are set: the sum covers bytes 0 to 14 and is stored
      // in byte 15.
      head[15] = XorChecksum(head, 15);
      project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size()));
    }
    // Closes the recording before the path is returned, so that the exports start from a finished
    // record.
    project.Finish(RecorderTail());
    return root;
  }();
  return folder;
}

void BM_RecordToWav(benchmark::State& state) {
  const std::string root = RecordFolder();
  // These settings are shared state; resetting them makes the figure independent of whatever was
  // set before.
  GetWavExportSettings() = WavExportSettings();
  for (auto _ : state) {
    RecordConverter job(pm::Utf8ToWide(root + "/records"), pm::Utf8ToWide(root), {L"rec"}, nullptr);
    // Each iteration exports to the same target, so from the second one on the file already exists
    // and has to be replaced.
    job.SetOverwriteQuestion([](const std::wstring&) { return true; });
    if (job.Run() != 0) state.SkipWithError("export failed");
  }
  // Counts the size of the source data, not of the WAV, so that the throughput compares directly
  // with that of BM_RecordDataCopy.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(root + "/records/rec/data")));
}
BENCHMARK(BM_RecordToWav)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordDataCopy(benchmark::State& state) {
  const std::string root = RecordFolder();
  const std::wstring source = pm::Utf8ToWide(root + "/records/rec/data");
  const std::wstring target = pm::Utf8ToWide(root + "/copy");
  for (auto _ : state) {
    if (CopyFileWithFlags(source, target, false) != m7100::NoError) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(root + "/records/rec/data")));
}
BENCHMARK(BM_RecordDataCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordToRawCsv(benchmark::State& state) {
  const std::string root = RecordFolder();
  for (auto _ : state) {
    auto creator = std::make_shared<Tools::RecordConverterCreator>(std::make_shared<Tools::EcoderCsvCreator>());
    creator->SetOverwriteQuestion([](const std::wstring&) { return true; });
    // The class keyword makes the name refer to the type even where a function or variable of the
    // same name would hide it.
    class m7100::Conversion conversion(pm::Utf8ToWide(root + "/records"), pm::Utf8ToWide(root), {L"rec"}, creator,
                                       nullptr);
    if (conversion.Run() != 0) state.SkipWithError("export failed");
  }
}
BENCHMARK(BM_RecordToRawCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DoublesByStream(benchmark::State& state) {
  const std::string root = RecordFolder();
  // The same values the CSV holds: every sample of the four channels in the sensors' unit.
  std::vector<double> values(static_cast<std::size_t>(kBlocks) * 8192 * 4);
  // Interleaved by channel like the frames: i = 5 is instant 1 of channel 1. 8388608 is 2^23, the
  // full scale of a 24-bit sample, and 100 matches the sensitivity given to the sensors, so the
  // peak is about 6.58.
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = 400000.0 * std::sin(0.001 * static_cast<double>((i / 4) * (i % 4 + 1))) * 13800.0 / 8388608.0 / 100.0;
  for (auto _ : state) {
    // Opened inside the loop, so each iteration truncates the file, and the flush and close at the
    // end of the scope are timed too.
    std::ofstream out(root + "/plain.csv", std::ios::binary | std::ios::trunc);
    for (double v : values) out << v;
  }
}
BENCHMARK(BM_DoublesByStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds a published time signal of 65536 values. Both callers declare the item before the buffer,
// so the item is destroyed last.
std::unique_ptr<m7100::DataBuffer> TimeSignal(ProjectItem& item) {
  item.MakeMeasurement();
  item.id = 7;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasTime);
  std::int32_t n = 65536;
  def.SetSampleCount(&n);
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  // Comes before the samples are filled and before the live header's value count is read below.
  buffer->Allocate(65536);
  // A cast to a reference throws std::bad_cast if the factory made another buffer type, rather
  // than going on with a wrong pointer.
  auto& time = dynamic_cast<m7100::DataBufferTime&>(*buffer);
  // A sine of amplitude 3 on a ramp that climbs to 65.535, so the text conversion meets differing
  // signs and exponents.
  for (int i = 0; i < 65536; ++i) time.GetSamples()[i] = 3.0 * std::sin(i / 10.0) + 1e-3 * i;
  MeasHeader header;
  header.itemId = 7;
  header.valueCount = buffer->GetLiveHeader().valueCount;
  buffer->NewData(header, true, false);
  return buffer;
}

void BM_TimeSignalToUff(benchmark::State& state) {
  const std::string root = RecordFolder();
  ProjectItem item;
  auto buffer = TimeSignal(item);
  for (auto _ : state) {
    UffConvertor job;
    job.SetJob(buffer.get(), pm::Utf8ToWide(root + "/time.uff"));
    // Creating the job is timed together with the writing, and every iteration goes to the same
    // path.
    job.WriteDatasets(*buffer, 0, pm::Utf8ToWide(root + "/time.uff"));
  }
}
BENCHMARK(BM_TimeSignalToUff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValuesBySnprintf(benchmark::State& state) {
  const std::string root = RecordFolder();
  ProjectItem item;
  auto buffer = TimeSignal(item);
  const double* values = buffer->GetValues();
  for (auto _ : state) {
    std::FILE* out = std::fopen((root + "/plain.uff").c_str(), "wb");
    char text[32];
    for (int i = 0; i < 65536; ++i) {
      // The width of 13 is a minimum: 3.0 becomes two blanks and 3.00000E+00. The 32-byte buffer
      // leaves room for longer exponents.
      const int n = std::snprintf(text, sizeof(text), "%13.5E", values[i]);
      std::fwrite(text, 1, static_cast<std::size_t>(n), out);
    }
    // Closing inside the loop makes the flush of the last buffered bytes part of the measured
    // time.
    std::fclose(out);
  }
}
BENCHMARK(BM_ValuesBySnprintf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
