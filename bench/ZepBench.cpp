// ZEP data files and machine models against the plain work of the same bytes: the scan of
// a project's data file against one read of the file, the in-place rewrite of a record
// against a positioned write and sync of the same bytes, and the loading of a model
// against a bare parse of its text.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <json/json.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "core/io/StreamFile.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/TextCodec.h"
#include "zep/MeshModel.h"
#include "zep/Project.h"
#include "zep/Record.h"

namespace {

// Compares the ZEP data-file and model code with bare file or parser work on the same content.
// FrespProject and ModelFile are built on the first call of Get, before that benchmark's timed
// loop, and then shared, since the library may run a benchmark function several times while it
// settles the iteration count. The project benchmarks test ok() first and skip when the set-up
// failed. They also share one data file on disk, so a benchmark that writes to it must leave it
// usable for the others.
constexpr int kDirections = 200;
// SetLines takes a pointer, so this constant is typed as std::int32_t and passed by address.
constexpr std::int32_t kLines = 3200;
constexpr int kModelSize = 2000;

// A frequency-response project of 200 directions of 3 200 lines, made once.
class FrespProject {
 public:
  // The static is constructed once; a failed set-up is not tried again, and ok() then stays false
  // for the whole run.
  static FrespProject& Get() {
    static FrespProject project;
    return project;
  }
  bool ok() const { return ok_; }
  const std::wstring& folder() const { return folder_; }
  std::string dataPath() const { return pm::WideToUtf8(project_.GetRecordFilePath()); }
  zep::Project& project() { return project_; }
  zep::RecordFresp& record() { return *record_; }

 private:
  FrespProject() {
    const std::string base = MakeBenchFolder();
    if (base.empty()) return;
    folder_ = pm::Utf8ToWide(base + "/zep");
    try {
      project_.Create(folder_);
      // This is a copy of the project's setup: the edits below reach the project through
      // SetMeasurementSetup.
      MeasurementSetup setup = project_.GetMeasItem().node.measurement;
      setup.definition.SetType(kMeasFrf);
      setup.definition.SetLines(&kLines);
      *setup.definition.GetFrfEstimatorPtr() = 1;
      project_.SetMeasurementSetup(setup);
      // The definition is read back from the project, so the value count and the record follow
      // what the project holds after the change.
      const MeasDef& def = project_.GetMeasItem().node.measurement.definition;
      const auto n = static_cast<std::uint32_t>(def.GetValueCount());
      record_ = std::make_unique<zep::RecordFresp>(n);
      record_->GetMeasDef() = def;
      std::vector<double> input(n, 1.5);
      // Each of the three arrays gets its own offset: element 500 is 0.5 in array 0, 1.5 in array
      // 1 and 2.5 in array 2.
      for (std::uint32_t j = 0; j < 3; ++j)
        for (std::uint32_t i = 0; i < n; ++i) record_->GetArray(j)[i] = 0.001 * i + j;
      record_->GetHeader().itemId = zep::kMeasItemId;
      record_->GetHeader().valueCount = n;
      // Directions 2 to 201 get the same record; direction 1 gets none.
      for (int d = 2; d < 2 + kDirections; ++d) project_.AddRecord(d, *record_, input.data(), MeasPlaceSetup());
      // Closing and opening again makes the benchmarks work on a project loaded from disk, not on
      // the state left by building it.
      project_.Close();
      project_.Open(folder_);
      // Set last, so a standard exception from any step above leaves it false and the benchmarks
      // skip.
      ok_ = true;
    } catch (const std::exception&) {
    }
  }

  bool ok_ = false;
  std::wstring folder_;
  zep::Project project_;
  std::unique_ptr<zep::RecordFresp> record_;
};

void BM_ZepScanData(benchmark::State& state) {
  FrespProject& fixture = FrespProject::Get();
  if (!fixture.ok()) {
    state.SkipWithError("no project");
    return;
  }
  for (auto _ : state) {
    fixture.project().ScanData();
    benchmark::DoNotOptimize(fixture.project().GetRecordTable().size());
  }
}
BENCHMARK(BM_ZepScanData)->Unit(benchmark::kMillisecond);

void BM_ZepPlainReadOfTheDataFile(benchmark::State& state) {
  FrespProject& fixture = FrespProject::Get();
  if (!fixture.ok()) {
    state.SkipWithError("no project");
    return;
  }
  // Declared outside the loop so that its memory is reused: later rounds time the file calls, not
  // a fresh allocation.
  std::vector<char> bytes;
  for (auto _ : state) {
    const int fd = ::open(fixture.dataPath().c_str(), O_RDONLY);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(size));
    // pread takes its own offset, so the position left at the end by lseek does not matter.
    const ssize_t read = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ZepPlainReadOfTheDataFile)->Unit(benchmark::kMillisecond);

void BM_ZepRewriteRecordInPlace(benchmark::State& state) {
  FrespProject& fixture = FrespProject::Get();
  if (!fixture.ok()) {
    state.SkipWithError("no project");
    return;
  }
  m7100::StreamFile stream;
  const std::wstring path = fixture.project().GetRecordFilePath();
  stream.OpenReadWrite(path.c_str());
  // A copy, so whatever the call may write to its entry argument stays out of the project's table.
  zep::RecordEntry entry = fixture.project().GetRecordTable().at(100);
  for (auto _ : state) fixture.project().WriteRecordFile(stream, 100, fixture.record(), entry);
}
BENCHMARK(BM_ZepRewriteRecordInPlace)->Unit(benchmark::kMicrosecond);

void BM_ZepPlainWriteAndSyncOfTheRecord(benchmark::State& state) {
  FrespProject& fixture = FrespProject::Get();
  if (!fixture.ok()) {
    state.SkipWithError("no project");
    return;
  }
  const zep::RecordEntry& entry = fixture.project().GetRecordTable().at(100);
  // The record ends after three arrays of 8-byte values: with an array length of 3200 that is 3 *
  // 3200 * 8 = 76800 bytes past dataPos. The 3ull keeps the product in 64 bits.
  const std::uint64_t end = entry.dataPos + 3ull * fixture.record().GetArrayLength() * 8;
  std::vector<char> bytes(end - entry.headerPos, 1);
  // The record's present bytes replace the fill, so the loop writes back what the file already
  // holds, from the header to the end of the arrays.
  const int fd = ::open(fixture.dataPath().c_str(), O_RDONLY);
  ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(entry.headerPos));
  ::close(fd);
  const int out = ::open(fixture.dataPath().c_str(), O_WRONLY);
  for (auto _ : state) {
    // The offset is fixed, so the file does not grow; the sync in each round puts the storage cost
    // into the time.
    benchmark::DoNotOptimize(::pwrite(out, bytes.data(), bytes.size(), static_cast<off_t>(entry.headerPos)));
    ::fsync(out);
  }
  ::close(out);
}
BENCHMARK(BM_ZepPlainWriteAndSyncOfTheRecord)->Unit(benchmark::kMicrosecond);

// A model of 2 000 vertices, edges and directions, with units, as a file and as text.
class ModelFile {
 public:
  static const ModelFile& Get() {
    static ModelFile file;
    return file;
  }
  const std::string& text() const { return text_; }
  const std::wstring& path() const { return path_; }

 private:
  ModelFile() {
    std::ostringstream out;
    out << R"({"vertices":[)";
    // The loader meets both number forms: x and z are objects with a unit, y is a plain number.
    // Vertex 3 has x 3 mm, y 1.5 and z 1.25 in.
    for (int i = 0; i < kModelSize; ++i)
      out << (i ? "," : "") << R"({"id":"v)" << i << R"(","x":{"u":"mm","v":)" << i << R"(},"y":)" << 0.5 * i
          << R"(,"z":{"u":"in","v":1.25}})";
    out << R"(],"edges":[)";
    // The modulo closes the ring: the last edge joins v1999 to v0.
    for (int i = 0; i < kModelSize; ++i)
      out << (i ? "," : "") << R"({"a":"v)" << i << R"(","b":"v)" << (i + 1) % kModelSize << R"("})";
    out << R"(],"dirs":[)";
    // Direction numbers start at 1 but vertex names at v0, so direction 1 sits on v0 and direction
    // 2000 on v1999.
    for (int i = 0; i < kModelSize; ++i)
      out << (i ? "," : "") << R"({"id":)" << i + 1 << R"(,"vert_id":"v)" << i
          << R"(","azim":{"u":"deg","v":90},"elev":0.25})";
    out << R"(],"camera":{"azimuth":0.5,"elevation":0.2,"scale":1,"shift_x":0,"shift_y":0}})";
    text_ = out.str();
    const std::string folder = MakeBenchFolder();
    path_ = pm::Utf8ToWide(folder + "/model.json");
    const int fd = ::open((folder + "/model.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The file gets the same bytes as text_, so the loader and the bare parser work on identical
    // input.
    benchmark::DoNotOptimize(::write(fd, text_.data(), text_.size()));
    ::close(fd);
  }

  std::string text_;
  std::wstring path_;
};

void BM_ZepLoadModel(benchmark::State& state) {
  const ModelFile& file = ModelFile::Get();
  for (auto _ : state) {
    // The model lives for one round, so the time covers its destruction as well as the loading.
    const MeshModel model = MeshModel::LoadFile(file.path());
    benchmark::DoNotOptimize(model.dirs.size());
  }
}
BENCHMARK(BM_ZepLoadModel)->Unit(benchmark::kMillisecond);

void BM_ZepBareJsonParseOfTheModel(benchmark::State& state) {
  const ModelFile& file = ModelFile::Get();
  Json::CharReaderBuilder builder;
  // The reader is made once, outside the loop; the value and error string are new in each round.
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    Json::Value value;
    std::string errors;
    reader->parse(file.text().data(), file.text().data() + file.text().size(), &value, &errors);
    // For an object, size() counts the top-level members, here 4: vertices, edges, dirs and
    // camera.
    benchmark::DoNotOptimize(value.size());
  }
}
BENCHMARK(BM_ZepBareJsonParseOfTheModel)->Unit(benchmark::kMillisecond);

}  // namespace
