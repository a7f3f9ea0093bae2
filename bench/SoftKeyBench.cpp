// The soft-key bar in the UI scene program: a page's 19 keys set and shown (against the full
// page repaint of the scene), a refresh with nothing changed, a dialog's save and restore of
// three text-entry layers (against one copy of such a key set, with the allocations counted)
// and a bound key's handling (against a map look-up and a virtual call).

#include <benchmark/benchmark.h>

#include <array>
#include <map>

#include "AllocationCounter.h"
#include "KeyBarScene.h"
#include "controls/Theme.h"
#include "controls/keys/Ftion.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

struct Counter {
  long runs = 0;
  void Run() { ++runs; }
};

struct BarScene : pm::bench::KeyBarScene {
  BarScene() : KeyBarScene(Theme::kSkinBackgroundBrush, false) {}
};

void ReportRepaint(benchmark::State& state, const pm::PaintStats& before) {
  const pm::PaintStats after = pm::GetPaintStats();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["repainted_px"] = static_cast<double>(after.pixels - before.pixels) / iterations;
  state.counters["paints"] = static_cast<double>(after.paints - before.paints) / iterations;
}

// A page installs its 19 keys (texts that change every time) and the bar is repainted.
void BM_SoftKeysSetAndShow(benchmark::State& state) {
  BarScene scene;
  SoftKeyBar& bar = GetSoftKeyBar();
  Counter counter;
  FtionVoid<Counter> cb{&counter, &Counter::Run, true};
  std::array<std::array<CString, 19>, 2> texts;
  for (int i = 0; i < 19; ++i) {
    texts[0][static_cast<std::size_t>(i)].Format(L"Key %d", i);
    texts[1][static_cast<std::size_t>(i)].Format(L"Cmd %d", i);
  }
  std::size_t set = 0;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    set ^= 1;
    for (int i = 0; i < 19; ++i) bar.SetKeyLabel(i, texts[set][static_cast<std::size_t>(i)], true, nullptr, &cb);
    bar.RefreshKeys();
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_SoftKeysSetAndShow)->Unit(benchmark::kMillisecond);

void BM_SoftKeysRefreshUnchanged(benchmark::State& state) {
  BarScene scene;
  SoftKeyBar& bar = GetSoftKeyBar();
  for (int i = 0; i < 19; ++i) bar.SetKeyLabel(i, L"Key", true, nullptr, nullptr);
  scene.ui.RunUntilIdle();
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    bar.RefreshKeys();
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_SoftKeysRefreshUnchanged)->Unit(benchmark::kMicrosecond);

// A dialog over a text entry: save the three layers, get them back. The bar works without
// windows here, so only its own work is measured.
void BM_SoftKeysPushPopTextEntry(benchmark::State& state) {
  g_TextCatalogue.RegisterAll();
  SoftKeyBar bar(true);
  Counter counter;
  FtionVoid<Counter> cb{&counter, &Counter::Run, true};
  bar.RebuildLayers(CString(), true, true, true, false, false);
  for (int layer = 0; layer < 3; ++layer) {
    bar.SetLayer(layer);
    for (UINT code = 'A'; code <= 'Z'; ++code) bar.BindKeyCode(code, true, &cb);
  }
  bar.PushLayerSet();  // the first pair makes the storage
  bar.PopLayerSet();
  const long long allocations = AllocationCount();
  for (auto _ : state) {
    bar.PushLayerSet();
    bar.PopLayerSet();
  }
  state.counters["allocations"] =
      static_cast<double>(AllocationCount() - allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SoftKeysPushPopTextEntry);

// The reference: one copy of a key set of three text-entry layers (19 entries, 10 captions
// and a binding per key code each, and the five pair labels) into storage that exists.
void BM_SoftKeysCopyOfAKeySet(benchmark::State& state) {
  g_TextCatalogue.RegisterAll();
  SoftKeyBar source(true);
  source.RebuildLayers(CString(), true, true, true, false, false);
  struct Layer {
    std::array<ButtonPanelEntry, 19> entries;
    std::array<KeyCaption, 10> captions;
    std::array<FtionRef, 256> keyMap{};
  };
  struct Set {
    std::array<Layer, 3> layers;
    std::array<CString, 5> labels;
  };
  Set from;
  for (int layer = 0; layer < 3; ++layer) {
    source.SetLayer(layer);
    for (int i = 0; i < 19; ++i) from.layers[static_cast<std::size_t>(layer)].entries[static_cast<std::size_t>(i)] = *source.GetEntry(i);
    for (int i = 0; i < 10; ++i) from.layers[static_cast<std::size_t>(layer)].captions[static_cast<std::size_t>(i)] = *source.GetCaption(i);
  }
  Set to = from;
  for (auto _ : state) {
    to = from;
    benchmark::DoNotOptimize(to);
  }
}
BENCHMARK(BM_SoftKeysCopyOfAKeySet);

void BM_SoftKeysHandleBoundKey(benchmark::State& state) {
  SoftKeyBar bar(true);
  Counter counter;
  FtionVoid<Counter> cb{&counter, &Counter::Run, false};
  bar.SetKey(3, nullptr, true, nullptr, &cb);
  for (auto _ : state) benchmark::DoNotOptimize(bar.HandleKey(VK_F5, 1));
  benchmark::DoNotOptimize(counter.runs);
}
BENCHMARK(BM_SoftKeysHandleBoundKey);

// The reference: a look-up in an ordered map of the bar's 19 codes and a virtual call.
void BM_SoftKeysMapLookupAndCall(benchmark::State& state) {
  Counter counter;
  FtionVoid<Counter> cb{&counter, &Counter::Run, false};
  std::map<UINT, Ftion*> map;
  for (UINT code : SoftKeyBar::kKeyCodes) map[code] = &cb;
  Ftion* volatile keep = nullptr;
  for (auto _ : state) {
    auto it = map.find(VK_F5);
    if (it != map.end()) {
      keep = it->second;
      keep->Invoke();
    }
  }
  benchmark::DoNotOptimize(counter.runs);
}
BENCHMARK(BM_SoftKeysMapLookupAndCall);

}  // namespace
