// The analyser's switch of continuous saving: stopping one part and starting the next
// over a point of 16 measurements, as the page does at every split.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchTempFolder.h"
#include "analyser/AnalyzerCore.h"
#include "datamodel/records/TrendTimer.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"

namespace {

constexpr int kMeasurements = 16;

// A one-point project of 16 RMS measurements in the folder; false when it cannot be made.
bool MakePoint(const std::wstring& folder) {
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  ProjectItem place;
  place.MakeMeasPlace();
  place.id = 1;
  place.SetName("Point", 0);
  project.AppendItem(place);
  for (int i = 0; i < kMeasurements; ++i) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = static_cast<std::uint32_t>(i + 2);
    item.parentId = 1;
    item.node.measurement.definition.SetType(kMeasStat);
    item.node.measurement.valid = 1;
    item.SetDefaultName(0);
    project.AppendItem(item);
  }
  std::filesystem::create_directories(std::filesystem::path(pm::WideToUtf8(folder)) / "Point");
  return project.SaveAs(folder, L"Point") == m7100::NoError;
}

void BM_ContinuousSavingSwitch(benchmark::State& state) {
  const bool separateRuns = state.range(0) != 0;
  const std::string base = MakeBenchFolder();
  const std::wstring folder = pm::Utf8ToWide(base);
  AnalyzerCore core;
  int code = 0;
  AnalyzerCore::MessageList messages;
  if (base.empty() || !MakePoint(folder) || !core.OpenProjectByPath(folder.c_str(), L"Point", code, messages) ||
      !core.LoadSetById(1)) {
    state.SkipWithError("no project");
    return;
  }
  TrendTimer::Global().Setup(true, 0, 0, false);
  TrendTimer::Global().Start(FILETIME{0x12345678u, 0x01DA0000u});
  core.StartContinuousSaving(separateRuns);
  for (auto _ : state) {
    core.StopContinuousSaving();
    core.StartContinuousSaving(separateRuns);
  }
  core.StopContinuousSaving();
  core.CloseAll();
  TrendTimer::Global().Setup(false, 0, 0, false);
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_ContinuousSavingSwitch)->Arg(0)->Arg(1)->ArgName("separate_runs")->Unit(benchmark::kMillisecond);

}  // namespace
