// The page base on a 1225 x 864 screen in the new look: a key through Screen::OnKey until its
// pixels are repainted, opening and closing the settings menu, and a key refresh with nothing
// changed, each against one full repaint of the page in the same program.

#include <benchmark/benchmark.h>

#include "BenchMainWnd.h"
#include "BenchPage.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/lists/MyListBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"
#include "shell/Screen.h"

namespace {

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;

using pm::bench::BenchMain;

// The page with the keys of the page base's menus.
class MenuPage : public pm::bench::BenchPage {
 public:
  void SetupSoftKeys() override {
    SoftKeyBar& bar = GetSoftKeyBar();
    if (GetMenuList() != nullptr) {
      SetDefaultSoftKeys();
      return;
    }
    bar.SetKeyLabel(6, L"Sensors", true, nullptr, &ftSensorMenu);
    bar.SetKeyLabel(8, L"Menu", true, nullptr, &ftMainMenu);
  }
};

struct PageScene {
  PageScene() {
    g_TextCatalogue.RegisterAll();
    InstrumentGlobals& globals = GetInstrumentGlobals();
    globals.interfaceStyle = 2;
    MainLayout& layout = GetMainLayout();
    layout = MainLayout();
    layout.Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = kWidth;
    screen.screenHeight = screen.virtualHeight = kHeight;
    layout.Arrange(screen);
    InitGuiTheme();
    GetInstrument().InitCnt(2, 2);
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height), nullptr, 0);
    pm::SetMainWindow(&main);
    GetSoftKeyBar().CreateWindows(&main);
    page.CreatePage(&main);
    page.UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ~PageScene() {
    page.DestroyWindow();
    GetSoftKeyBar().DestroyWindows();
    pm::SetMainWindow(nullptr);
    main.DestroyWindow();
    ReleaseTheme();
  }
  pm::UiHarness ui{kWidth, kHeight};
  BenchMain main;
  MenuPage page;
};

void ReportRepaint(benchmark::State& state, const pm::PaintStats& before) {
  const pm::PaintStats after = pm::GetPaintStats();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["repainted_px"] = static_cast<double>(after.pixels - before.pixels) / iterations;
}

// The reference: the page and everything on it painted anew.
void BM_PageFullRepaint(benchmark::State& state) {
  PageScene scene;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    scene.main.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_PageFullRepaint)->Unit(benchmark::kMillisecond);

// Down in the open sensor menu: the key through the bar and the menu, the keys re-installed,
// the header refreshed and the changed rows repainted.
void BM_PageKeyToPixels(benchmark::State& state) {
  PageScene scene;
  scene.page.OpenSensorMenu();
  scene.page.UpdateSoftKeys();
  scene.ui.RunUntilIdle();
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    scene.page.OnKey(VK_DOWN, 0);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_PageKeyToPixels)->Unit(benchmark::kMillisecond);

// The settings menu of the new look opened and left with Esc.
void BM_SettingsMenuOpenClose(benchmark::State& state) {
  PageScene scene;
  for (auto _ : state) {
    scene.ui.ScriptKey(VK_ESCAPE);
    scene.page.OpenMainMenu();
    scene.ui.RunUntilIdle();
  }
  if (scene.ui.ScriptExhaustedCount() != 0) state.SkipWithError("the menu did not take its key");
}
BENCHMARK(BM_SettingsMenuOpenClose)->Unit(benchmark::kMillisecond);

// The keys installed again with nothing changed: nothing may be repainted.
void BM_UpdateSoftKeysUnchanged(benchmark::State& state) {
  PageScene scene;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    scene.page.UpdateSoftKeys();
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_UpdateSoftKeysUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
