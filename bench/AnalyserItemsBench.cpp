// The analyser page's item list of a route point with 500 measurements, built and painted on a
// 1225 x 864 screen; and the inversion of the complex records of a 1 000-record spectrum file
// against copying that file with the file layer's copy, in the same program.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchMainWnd.h"
#include "BenchProjectNode.h"
#include "BenchTempFolder.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileSystem.h"
#include "core/io/StreamFile.h"
#include "files/DataFileRecord.h"
#include "files/ProjectItem.h"
#include "modules/analyser/InvertedRecords.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "projects/ProjectAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kMeasurements = 500;

using pm::bench::BenchMain;

using pm::bench::ProjectNode;

// Route "Big": machine "Pump", point "P01" with 500 spectra on the four inputs.
bool MakeRoute(const std::wstring& folder) {
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  project.AppendItem(ProjectNode(1, 0, kNodeRoot, "Big"));
  project.AppendItem(ProjectNode(2, 1, kNodeMachine, "Pump"));
  project.AppendItem(ProjectNode(3, 2, kNodeMeasPlace, "P01"));
  for (int i = 0; i < kMeasurements; ++i) {
    const std::string name = "Spectrum" + std::to_string(i + 1);
    // Ids 1 to 3 are taken by the route, the machine and the point, so i = 0 becomes id 4 and i =
    // 499 id 503, all with point 3 as parent.
    ProjectItem item = ProjectNode(static_cast<std::uint32_t>(i + 4), 3, kNodeMeasurement, name.c_str());
    MeasDef& def = item.node.measurement.definition;
    def.SetType(kMeasSpectrum);
    const auto channel = static_cast<std::uint8_t>(i % 4);
    def.SetChannel(&channel);
    item.node.measurement.valid = 1;
    project.AppendItem(item);
  }
  fs::create_directories(fs::path(pm::WideToUtf8(folder)) / "Big");
  return project.SaveAs(folder, L"Big") == m7100::NoError;
}

// Sets up everything the page needs in its constructor and takes it down in its destructor. An
// early return leaves ready false and page null, so ready must be tested before page is used.
struct AnalyserScene {
  AnalyserScene() {
    work = MakeBenchFolder();
    if (work.empty()) return;
    AppPaths::Init(CString(pm::Utf8ToWide(work).c_str()));
    g_TextCatalogue.RegisterAll();
    GetInstrumentGlobals().interfaceStyle = 2;
    MainLayout& layout = GetMainLayout();
    // Starts from a fresh layout, so nothing set in the global one by an earlier benchmark carries
    // over.
    layout = MainLayout();
    layout.Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = kWidth;
    screen.screenHeight = screen.virtualHeight = kHeight;
    // The main window takes its size from the layout, so this comes before CreateEx.
    layout.Arrange(screen);
    InitGuiTheme();
    GetInstrument().InitCnt(2, 2);
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height), nullptr, 0);
    pm::SetMainWindow(&main);
    GetSoftKeyBar().CreateWindows(&main);
    const std::wstring routes = AppPaths::Get().RouteDir;
    fs::create_directories(fs::path(pm::WideToUtf8(routes)));
    if (!MakeRoute(routes)) return;
    SetCurrentModule(2);
    page = std::make_unique<ScreenModulAnalyser>();
    page->CreatePage(&main);
    ui.RunUntilIdle();
    // Stops at the first step that fails: open the route, enter machine 2, then point 3, whose 500
    // measurements make up the list.
    ready = page->OpenProject(L"Big") && page->EnterNode(2) && page->EnterNode(3);
  }
  // The page goes first, while its parent window still exists, and the folder last.
  ~AnalyserScene() {
    page.reset();
    GetSoftKeyBar().DestroyWindows();
    pm::SetMainWindow(nullptr);
    main.DestroyWindow();
    ReleaseTheme();
    if (!work.empty()) fs::remove_all(work);
  }
  // Declared first, so it is constructed before main and page and destroyed after them.
  pm::UiHarness ui{kWidth, kHeight};
  BenchMain main;
  std::unique_ptr<ScreenModulAnalyser> page;
  std::string work;
  bool ready = false;
};

void BM_ItemListOf500Measurements(benchmark::State& state) {
  AnalyserScene scene;
  if (!scene.ready) {
    state.SkipWithError("no route");
    return;
  }
  // The scene is built outside the timing; a pass covers the rebuild of the list and the messages
  // it leaves pending, painting included.
  for (auto _ : state) {
    scene.page->ShowItemList();
    scene.ui.RunUntilIdle();
  }
  MySelectDlg* list = scene.page->GetListWindow();
  // Checked once after the loop: a list short of 500 cells would give the time of less work.
  if (list == nullptr || list->GetCellCount() != kMeasurements) state.SkipWithError("the list is not complete");
}
BENCHMARK(BM_ItemListOf500Measurements)->Unit(benchmark::kMillisecond);

// A data file of 1 000 records of a 400-line spectrum: header, definition and two arrays.
struct SpectrumFile {
  SpectrumFile() {
    folder = MakeBenchFolder();
    if (folder.empty()) return;
    path = pm::Utf8ToWide(folder + "/Data_00004.bin");
    def = MeasDef::Default();
    def.SetType(kMeasSpectrum);
    m7100::StreamFile file;
    if (!file.Create(path.c_str())) return;
    constexpr std::uint32_t kLines = 400;
    for (int r = 0; r < 1000; ++r) {
      MeasHeader header;
      header.itemId = 4;
      header.valueCount = kLines;
      // Two arrays of 400 doubles at 8 bytes: 16 * 400 = 6400 bytes, matching the 800 values
      // written below.
      header.payloadSize = 16 * kLines;
      MeasDef written = def;
      if (AppendDataRecord(file, header, written, {}, {}) == 0) return;
      for (std::uint32_t i = 0; i < 2 * kLines; ++i) {
        // Values run from 0.5 to 12.5, so none is zero, and shift with the record: i = 2 in record
        // 3 gives 17 % 13 + 0.5 = 4.5.
        if (!file.WriteDouble(0.5 + static_cast<double>((i * 7 + static_cast<std::uint32_t>(r)) % 13))) return;
      }
    }
    // Reached only when all 1 000 records were written; after a failed write the benchmarks skip
    // the partial file.
    ready = true;
  }
  ~SpectrumFile() {
    if (!folder.empty()) fs::remove_all(folder);
  }
  std::string folder;
  std::wstring path;
  MeasDef def;
  bool ready = false;
};

void BM_InvertSelectedRecords1000(benchmark::State& state) {
  SpectrumFile data;
  if (!data.ready) {
    state.SkipWithError("no data file");
    return;
  }
  // The file is not rebuilt between passes, so each pass takes it as the previous one left it.
  for (auto _ : state) {
    if (InvertRecordsOfFile(data.path, data.def, 4) != InvertRecordsResult::kInverted) {
      state.SkipWithError("not inverted");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fs::file_size(fs::path(pm::WideToUtf8(data.path)))));
}
// Wall time is used because waiting for the disk is part of the cost, and CPU time would leave it
// out.
BENCHMARK(BM_InvertSelectedRecords1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same file copied by the file layer.
void BM_CopySpectrumFile1000(benchmark::State& state) {
  SpectrumFile data;
  if (!data.ready) {
    state.SkipWithError("no data file");
    return;
  }
  // The copy lies beside its source, so the destructor of data removes both. It stays between
  // passes, so from the second one on the target already exists.
  const std::wstring target = data.path + L".copy";
  for (auto _ : state) {
    if (!m7100::copy_file(nullptr, data.path, target, false)) {
      state.SkipWithError("not copied");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fs::file_size(fs::path(pm::WideToUtf8(data.path)))));
}
BENCHMARK(BM_CopySpectrumFile1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
