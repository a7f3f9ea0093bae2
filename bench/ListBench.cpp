// The list of the new look in the dialog scene: adding 10 000 rows to a list whose window exists
// against adding them before the window exists, Down with its repaint, painting a 10 000-row and
// a 50-row list of the same size, and the prefix search over 20 000 rows against a plain
// case-insensitive prefix loop over the same labels.

#include <benchmark/benchmark.h>

#include <cwctype>
#include <memory>
#include <vector>

#include "KeyBarScene.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/lists/MyListBox.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

// The lists in a 600 x 600 place.
struct ListScene : pm::bench::MainWindowScene {
  void Open(MyListBox& list) { OpenList(list, 600); }
};

CString Label(int i) {
  CString s;
  s.Format(L"Record %05d", i);
  return s;
}

void AddRows(MyListBox& list, int count) {
  for (int i = 0; i < count; ++i) list.AddCommandItem(Label(i), static_cast<UINT>(i));
}

void BM_ListAddRowsWithWindow(benchmark::State& state) {
  ListScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<MyListBox>();
    scene.Open(*list);
    state.ResumeTiming();
    AddRows(*list, static_cast<int>(state.range(0)));
    list->UpdateWindow();  // the rows laid out and painted
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ListAddRowsWithWindow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListAddRowsBeforeWindow(benchmark::State& state) {
  ListScene scene;
  for (auto _ : state) {
    auto list = std::make_unique<MyListBox>();
    AddRows(*list, static_cast<int>(state.range(0)));
    scene.Open(*list);
    list->UpdateWindow();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ListAddRowsBeforeWindow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListDownRepaint(benchmark::State& state) {
  ListScene scene;
  MyListBox list;
  AddRows(list, 10000);
  scene.Open(list);
  list.UpdateScroll(false);
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    list.OnKeyDown();
    list.UpdateWindow();
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_ListDownRepaint)->Unit(benchmark::kMicrosecond);

void BM_ListPaint(benchmark::State& state) {
  ListScene scene;
  MyListBox list;
  AddRows(list, static_cast<int>(state.range(0)));
  scene.Open(list);
  list.UpdateScroll(false);
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    list.Invalidate(FALSE);
    list.UpdateWindow();
  }
}
BENCHMARK(BM_ListPaint)->Arg(50)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ListFindText(benchmark::State& state) {
  ListScene scene;
  MyListBox list;
  AddRows(list, 20000);
  const CString wanted = L"record 19999";
  for (auto _ : state) benchmark::DoNotOptimize(list.FindText(wanted));
}
BENCHMARK(BM_ListFindText)->Unit(benchmark::kMicrosecond);

// The reference: the same labels in a vector, compared without regard to case.
void BM_PlainPrefixLoop(benchmark::State& state) {
  std::vector<CString> labels;
  for (int i = 0; i < 20000; ++i) labels.push_back(Label(i));
  const CString wanted = L"record 19999";
  for (auto _ : state) {
    int found = -1;
    for (std::size_t i = 0; i < labels.size() && found < 0; ++i) {
      const CString& l = labels[i];
      if (l.GetLength() < wanted.GetLength()) continue;
      bool same = true;
      for (int k = 0; k < wanted.GetLength() && same; ++k) {
        same = std::towlower(static_cast<wint_t>(l[k])) == std::towlower(static_cast<wint_t>(wanted[k]));
      }
      if (same) found = static_cast<int>(i);
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainPrefixLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
