// A batch measurement over a recording of 60 s at 65 536 Hz with four AC channels: eight
// measurements (a time waveform per AC channel, four DC values that average to the end
// of the recording), replayed unpaced through the program's engine. Counter: how many
// times faster than real time the recording is measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "BenchTempFolder.h"
#include "analyser/BatchEngine.h"
#include "analyser/BatchMeasEngine.h"
#include "analyser/RecordFixture.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kSeconds = 60;

// Builds one valid measurement under the item with id 1, which MakeRoute gives to its measuring
// place. Only a time waveform gets a band, 2 to 200, and 1024 samples; the other type keeps what
// SetType leaves.
ProjectItem Measurement(std::uint32_t id, MeasType type, std::uint8_t channel, std::uint32_t averages) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  item.parentId = 1;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  def.SetChannel(&channel);
  def.SetAverageCount(&averages);
  if (type == kMeasTime) {
    const float low = 2.0f;
    const float high = 200.0f;
    const std::int32_t samples = 1024;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetSampleCount(&samples);
  }
  item.node.measurement.valid = 1;
  item.SetDefaultName(0);
  return item;
}

// Saves one measuring place with its eight measurements as the project Route. The place has id 1,
// the waveforms on channels 0 to 3 take ids 2 to 5 and the DC values, all on channel 0, ids 6 to
// 9.
bool MakeRoute(const std::wstring& folder) {
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  ProjectItem place;
  place.MakeMeasPlace();
  place.id = 1;
  place.SetName("Point", 0);
  std::vector<ProjectItem> items;
  for (std::uint8_t c = 0; c < 4; ++c) items.push_back(Measurement(2u + c, kMeasTime, c, 1));
  for (std::uint32_t i = 0; i < 4; ++i) items.push_back(Measurement(6u + i, kMeasDc, 0, 1000000u + i));
  // The sensors take their units from the finished definitions, so the items are built first:
  // items[0] is a waveform, items[4] the first DC value.
  for (AcSensor& sensor : place.node.measPlace.ac) sensor.unit = items[0].node.measurement.definition.GetUnitOrDefault();
  place.node.measPlace.dc[0].unit = items[4].node.measurement.definition.GetUnitOrDefault();
  project.AppendItem(place);
  for (const ProjectItem& item : items) project.AppendItem(item);
  std::filesystem::create_directories(std::filesystem::path(pm::WideToUtf8(folder)) / "Route");
  return project.SaveAs(folder, L"Route") == m7100::NoError;
}

void BM_BatchOverARecording(benchmark::State& state) {
  const std::string base = MakeBenchFolder();
  const std::wstring folder = pm::Utf8ToWide(base);
  SetFilterCoefFolder(PM_COEF_DIR_W);
  g_TextCatalogue.RegisterAll();
  GetInstrument().InitCnt(1, 1);
  pm::test::RecordShape shape;
  // 60 * 65536 / 8192 divides evenly into 480 blocks, so no part of the 60 s is lost to rounding.
  shape.blocks = kSeconds * 65536 / 8192;
  shape.acChannels = 4;
  // The order counts: an empty base stops the chain before anything is written.
  if (base.empty() || !pm::test::WriteRecord(folder, L"Rec", shape) || !MakeRoute(folder)) {
    state.SkipWithError("no recording or project");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    // This clock covers building the engine and its run; the engine's destruction comes after the
    // sum is taken.
    const auto begin = std::chrono::steady_clock::now();
    BatchEngine engine(CString(folder + L"/Rec"), CString(folder + L"/Route"), 1, MakeBatchMeasEngine());
    // A run that ended early would look too fast, so reaching the end of the recording is required
    // too.
    if (engine.Run() != 0 || !engine.IsEndOfRecord()) {
      state.SkipWithError("the batch failed or did not reach the end of the recording");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  // Two passes of 60 s measured in 3 s in all would give 120 / 3 = 40; zero seconds give 0 instead
  // of a division by zero.
  state.counters["times_real_time"] =
      seconds > 0.0 ? static_cast<double>(kSeconds) * static_cast<double>(state.iterations()) / seconds : 0.0;
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_BatchOverARecording)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
