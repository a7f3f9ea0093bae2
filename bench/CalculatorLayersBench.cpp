// The calculator's tools in the scene of the new look (1280 x 1024, the soft-key bar), each
// over the page area as its dialog shows it: a tool opened to its first painted frame, a full
// repaint of the scientific keypad (48 keys), one key press to its repainted pixels, the
// scientific layer's size change with its font fitting, and a units-converter type change.
// The last two are read as ratios to BM_ScientificFullRepaint of the same run.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BenchTempFolder.h"
#include "KeyBarScene.h"

#include "core/fs/Paths.h"
#include "modules/calculator/BearingsLayer.h"
#include "modules/calculator/BeltLayer.h"
#include "modules/calculator/GearLayer.h"
#include "modules/calculator/ScienCalculatorLayer.h"
#include "modules/calculator/UnitsLayer.h"
#include "modules/calculator/VibrationsLayer.h"
#include "platform/base/TextCodec.h"

namespace {

struct ToolScene : pm::bench::KeyBarScene {
  ToolScene() : KeyBarScene(Theme::kPageBackgroundBrush, true), folder(MakeBenchFolder()) {}
  ~ToolScene() { std::filesystem::remove_all(folder); }
  std::wstring UnitsPath() const { return pm::Utf8ToWide(folder) + L"/units"; }
  void Open(CalculatorLayer& layer) {
    const CRect page(PageArea);
    layer.Create(nullptr, L"tool", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, page, &main, 0);
    layer.MoveWindow(page.left, page.top, page.Width(), page.Height(), TRUE);
  }
  std::string folder;
};

std::unique_ptr<CalculatorLayer> MakeTool(int tool, const std::wstring& unitsPath) {
  switch (tool) {
    case 0: return std::make_unique<StdCalculatorLayer>();
    case 1: return std::make_unique<ScienCalculatorLayer>();
    case 2: return std::make_unique<UnitsLayer>(unitsPath);
    case 3: return std::make_unique<VibrationsLayer>();
    case 4: return std::make_unique<BearingsLayer>();
    case 5: return std::make_unique<BeltLayer>();
    default: return std::make_unique<GearLayer>();
  }
}

const char* const kToolNames[] = {"standard", "scientific", "units", "vibration", "bearings", "belt", "gear"};

void BM_OpenToolToFirstFrame(benchmark::State& state) {
  ToolScene scene;
  const int tool = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto layer = MakeTool(tool, scene.UnitsPath());
    scene.Open(*layer);
    scene.ui.RunUntilIdle();  // laid out and painted onto the screen
    state.PauseTiming();
    layer->DestroyWindow();
    layer.reset();
    scene.ui.RunUntilIdle();
    state.ResumeTiming();
  }
  state.SetLabel(kToolNames[tool]);
}
BENCHMARK(BM_OpenToolToFirstFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ScientificFullRepaint(benchmark::State& state) {
  ToolScene scene;
  ScienCalculatorLayer layer;
  scene.Open(layer);
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    layer.Invalidate(FALSE);
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_ScientificFullRepaint)->Unit(benchmark::kMillisecond);

void BM_KeyPressToPixels(benchmark::State& state) {
  ToolScene scene;
  ScienCalculatorLayer layer;
  scene.Open(layer);
  scene.ui.RunUntilIdle();
  auto centre = [&](const wchar_t* label) {
    const RECT r = layer.FindKey(label)->GetRect();
    CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    layer.ClientToScreen(&p);
    return p;
  };
  const CPoint seven = centre(L"7");
  const CPoint clear = centre(L"C");
  bool digit = true;
  for (auto _ : state) {
    const CPoint p = digit ? seven : clear;
    digit = !digit;
    scene.ui.PressAt(p);
    scene.ui.ReleaseAt(p);
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_KeyPressToPixels)->Unit(benchmark::kMillisecond);

void BM_ScientificOnSize(benchmark::State& state) {
  ToolScene scene;
  ScienCalculatorLayer layer;
  scene.Open(layer);
  scene.ui.RunUntilIdle();
  const CRect page(PageArea);
  bool small = true;
  for (auto _ : state) {
    const int w = small ? page.Width() - 40 : page.Width();
    small = !small;
    layer.MoveWindow(page.left, page.top, w, page.Height(), FALSE);  // the size handling alone
  }
}
BENCHMARK(BM_ScientificOnSize)->Unit(benchmark::kMillisecond);

void BM_UnitsTypeChange(benchmark::State& state) {
  ToolScene scene;
  UnitsLayer layer(scene.UnitsPath());
  scene.Open(layer);
  scene.ui.RunUntilIdle();
  const m7100::UnitQuantity types[] = {m7100::QuantityVelocity, m7100::QuantityVolume};
  int i = 0;
  for (auto _ : state) {
    layer.TypeChoice().SetValue(types[i++ % 2]);
    layer.UpdateUnits();
    layer.AlignDisplays();
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_UnitsTypeChange)->Unit(benchmark::kMillisecond);

}  // namespace
