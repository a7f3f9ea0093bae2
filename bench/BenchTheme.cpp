// Creating the theme's fonts: the sixteen fonts of the appearance set-up (with the number
// fonts and the ladders, as start-up makes them) and the two 30-font ladders alone.

#include <benchmark/benchmark.h>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "settings/InstrumentGlobals.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"

namespace {

void PrepareStyle(int style) {
  GetInstrumentGlobals().interfaceStyle = style;
  GetMainLayout().Init(style, false);
  GetTheme().faceName = style >= 2 ? L"Calibri" : L"Arial";
}

// The whole appearance set-up: palette objects, the 16 fonts, the number fonts and the
// two ladders, measured metrics and layout.
void BM_InitGuiTheme(benchmark::State& state) {
  PrepareStyle(static_cast<int>(state.range(0)));
  for (auto _ : state) InitGuiTheme();
  ReleaseTheme();
}
BENCHMARK(BM_InitGuiTheme)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Fonts 0 to 12, the number fonts and the two ladders.
void BM_CreateThemeFonts(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  PrepareStyle(style);
  for (auto _ : state) CreateThemeFonts(style, 15);
  ReleaseTheme();
}
BENCHMARK(BM_CreateThemeFonts)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The normal and the bold ladder of 30 fonts each.
void BM_BuildFontLadders(benchmark::State& state) {
  for (auto _ : state) {
    BuildFontTable(NormalFontTable(), L"Calibri", FW_NORMAL);
    BuildFontTable(BoldFontTable(), L"Calibri", FW_BOLD);
  }
  DeleteFontTable(NormalFontTable());
  DeleteFontTable(BoldFontTable());
}
BENCHMARK(BM_BuildFontLadders)->Unit(benchmark::kMicrosecond);

}  // namespace
