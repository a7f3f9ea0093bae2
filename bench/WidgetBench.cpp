// The always-drawn widgets in the UI scene program: status-bar updates (unchanged texts
// against one changed pane, with the repainted pixels counted), a value tile's paint against
// drawing its six texts alone, a clock tick within the minute, and reading the power status
// of a fake power-supply folder against reading its files in a plain loop.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "KeyBarScene.h"
#include "controls/Theme.h"
#include "controls/tiles/McaPhaseTiles.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/widgets/ClockBar.h"
#include "platform/system/PowerStatus.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WndDc.h"

namespace {

// Times the drawing of on-screen widgets and the reading of the power status. Scenes and folders
// are built before the timed loop, so set-up stays out of the figures. The status-bar and clock
// cases drain pending messages, take a PaintStats snapshot, run the loop and hand the snapshot to
// ReportRepaint, which divides the growth in pixels and paints by the iterations; an earlier
// snapshot would count the first paint too. The tile and power cases are paired with a plain
// reference over the same scene or tree.
void ReportRepaint(benchmark::State& state, const pm::PaintStats& before) {
  const pm::PaintStats after = pm::GetPaintStats();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["repainted_px"] = static_cast<double>(after.pixels - before.pixels) / iterations;
  state.counters["paints"] = static_cast<double>(after.paints - before.paints) / iterations;
}

// The bar belongs to the derived scene, so it is destroyed before the base scene that supplies its
// parent window.
struct StatusScene : pm::bench::KeyBarScene {
  StatusScene() : KeyBarScene(Theme::kPageBackgroundBrush, true) {
    Theme& theme = GetTheme();
    bar.CreateBar(&main, &theme.Font(Theme::kLargeStatusFont), &theme.Font(Theme::kStatusFont), 2, PageArea.left,
                  PageArea.top, PageArea.right - PageArea.left);
    bar.SetPaneTextAndPaint(L"Route 1/Machine 4/Point 2/Spectrum", 0, CMyStatusBar::kMainText);
    bar.SetPaneTextAndPaint(L"Graph 1/5", 1, CMyStatusBar::kRightText);
    ui.RunUntilIdle();
  }
  CMyStatusBar bar;
};

void BM_StatusBarUnchangedTexts(benchmark::State& state) {
  StatusScene scene;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    // Both texts equal those set by the scene's constructor, so any repainted pixels reported here
    // come from updates that change nothing.
    scene.bar.SetPaneTextAndPaint(L"Route 1/Machine 4/Point 2/Spectrum", 0, CMyStatusBar::kMainText);
    scene.bar.SetPaneTextAndPaint(L"Graph 1/5", 1, CMyStatusBar::kRightText);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_StatusBarUnchangedTexts)->Unit(benchmark::kMicrosecond);

// One pane's right text changes every time; the bar alone is repainted (bar_px is its area).
void BM_StatusBarOneChangedPane(benchmark::State& state) {
  StatusScene scene;
  const CString texts[2] = {L"Graph 1/5", L"Graph 2/5"};
  std::size_t i = 0;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    // The bar starts with "Graph 1/5", so the index flips before its first use: the first round
    // writes "Graph 2/5", the next "Graph 1/5". Starting with texts[0] would make the first round
    // an unchanged update.
    i ^= 1;
    scene.bar.SetPaneTextAndPaint(texts[i], 1, CMyStatusBar::kRightText);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
  CRect client;
  scene.bar.GetClientRect(&client);
  // Read this beside repainted_px: a larger repainted_px means that an update painted more than
  // the bar's own area.
  state.counters["bar_px"] = static_cast<double>(client.Width() * client.Height());
}
BENCHMARK(BM_StatusBarOneChangedPane)->Unit(benchmark::kMicrosecond);

struct ValueTileScene {
  ValueTileScene() {
    pm::bench::ArrangeNewLook();
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, 400, 120);
    dc.SelectObject(&bitmap);
    tile.SetFramed(true);
    tile.SetRect(CRect(0, 0, 400, 120));
    tile.SetTexts(L"I", L"1");
    tile.SetUnit(L"A");
    tile.SetColour(RGB(255, 255, 0));
    // One paint before timing keeps first-paint work out of the loop. The reference benchmark
    // paints no value itself and draws what the items hold after this call.
    PaintDisplayValue(tile, &dc, 12.345);
  }
  ~ValueTileScene() { ReleaseTheme(); }
  CDC dc;
  CBitmap bitmap;
  McaPhaseTiles tile;
};

void BM_PaintDisplayValue(benchmark::State& state) {
  ValueTileScene scene;
  double value = 10.0;
  for (auto _ : state) {
    value += 0.125;
    // 0.125 is exact in binary, so the painted values run 10.125, 10.25 and so on up to 99.0; the
    // next sum, 99.125, returns to 10.0. The value differs each round but keeps two digits before
    // the point.
    if (value > 99.0) value = 10.0;
    PaintDisplayValue(scene.tile, &scene.dc, value);
  }
}
BENCHMARK(BM_PaintDisplayValue)->Unit(benchmark::kMicrosecond);

// The reference: the same six texts in the same fonts and rectangles, DrawText alone.
void BM_DrawSixTextsReference(benchmark::State& state) {
  ValueTileScene scene;
  scene.dc.SetBkMode(TRANSPARENT);
  for (auto _ : state) {
    for (int i = 0; i < DisplayValue::kItemCount; ++i) {
      DisplayTextItem& item = scene.tile.Item(i);
      scene.dc.SelectObject(item.font);
      // DrawText takes a writable rectangle, so it gets a copy and the tile's item stays as it
      // was.
      CRect rect = item.rect;
      scene.dc.DrawText(item.text, &rect, item.format | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
}
BENCHMARK(BM_DrawSixTextsReference)->Unit(benchmark::kMicrosecond);

// Timer ticks within one minute: nothing is drawn or painted.
void BM_ClockTickWithinTheMinute(benchmark::State& state) {
  pm::bench::KeyBarScene scene(Theme::kPageBackgroundBrush, true);
  ClockBar clock;
  clock.CreateInParent(&scene.main);
  scene.ui.RunUntilIdle();
  const std::uint64_t start = scene.ui.Clock().NowUtcFileTime();
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    // Putting the clock back to the same instant before each tick keeps a long run from crossing
    // into the next minute, which would bring in a real redraw.
    scene.ui.Clock().SetUtcFileTime(start);
    // SendMessage runs the handler directly, without waiting for a timer to expire; the drain
    // below then includes any paint the tick asked for.
    clock.SendMessage(WM_TIMER, ClockBar::kTimerId, 0);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_ClockTickWithinTheMinute)->Unit(benchmark::kMicrosecond);

// A laptop's folder: mains, a USB port, two batteries with energies.
struct PowerTree {
  PowerTree() : root(MakeBenchFolder()) {
    Write("AC", {{"type", "Mains"}, {"online", "1"}});
    Write("ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "0"}});
    // Energies agree with the capacities: 26000000 of 50000000 is 52 percent, and for BAT1
    // 40000000 of 50000000 is 80 percent.
    Write("BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "52"}, {"energy_now", "26000000"},
                   {"energy_full", "50000000"}});
    Write("BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "80"}, {"energy_now", "40000000"},
                   {"energy_full", "50000000"}});
    pm::SetPowerSupplyRoot(std::filesystem::path(root).wstring());
  }
  ~PowerTree() {
    // The root is moved off this folder before the folder is deleted, so later status reads are
    // not pointed at a removed path.
    pm::SetPowerSupplyRoot(L"");
    // The error_code overload reports failure without throwing; a filesystem exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void Write(const std::string& supply, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::filesystem::path folder = std::filesystem::path(root) / supply;
    std::filesystem::create_directories(folder);
    for (const auto& [name, value] : files) {
      // The temporary stream closes at the end of this statement, so the value is flushed before
      // the path is recorded.
      std::ofstream((folder / name).string()) << value << "\n";
      paths.push_back((folder / name).string());
    }
  }
  std::string root;
  std::vector<std::string> paths;
};

void BM_GetSystemPowerStatus(benchmark::State& state) {
  PowerTree tree;
  SYSTEM_POWER_STATUS status;
  for (auto _ : state) {
    GetSystemPowerStatus(&status);
    benchmark::DoNotOptimize(status.BatteryLifePercent);
  }
}
BENCHMARK(BM_GetSystemPowerStatus)->Unit(benchmark::kMicrosecond);

// The reference: the folder listed and every file of the tree opened and read once.
void BM_PowerFilesPlainLoop(benchmark::State& state) {
  PowerTree tree;
  char buffer[128];
  for (auto _ : state) {
    long total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.root)) benchmark::DoNotOptimize(entry);
    for (const std::string& path : tree.paths) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      // The longest value written is "Discharging" with its newline, 12 bytes, so one read into
      // the 128-byte buffer takes a whole file.
      total += ::read(fd, buffer, sizeof buffer);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PowerFilesPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
