// The axis: mapping a million values through a six-step chain against the same arithmetic
// written inline, a linear tick layout on a cache miss measured in a real font, and a
// draw on a cache hit, which must allocate nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/transforms/TransformLin1.h"
#include "analysis/transforms/TransformLin2.h"
#include "analysis/transforms/TransformLin3.h"
#include "analysis/transforms/TransformLog1.h"
#include "analysis/transforms/TransformPhase.h"
#include "analysis/transforms/TransformSqr.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"

namespace {

constexpr int kValues = 1'000'000;

std::vector<double> Values() {
  std::vector<double> v(kValues);
  for (int i = 0; i < kValues; ++i) v[i] = std::sin(i * 0.001) * 10.0;
  return v;
}

// Scale 2 and offset 0.1, phase wrap, square, factor 1.5, decibels, pixels.
void BM_MapSixStepChain(benchmark::State& state) {
  const std::vector<double> values = Values();
  const TransformLin2 scale(2.0, 0.1);
  const TransformPhase phase(&scale);
  const TransformSqr square(&phase);
  const TransformLin1 factor(1.5, 0.0, &square);
  const TransformLog1 decibels(10.0, 1e-6, &factor);
  const TransformLin3 pixels(3.5, 20.0, &decibels);
  for (auto _ : state) {
    double sum = 0;
    for (double x : values) sum += pixels.Apply(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MapSixStepChain)->Unit(benchmark::kMillisecond);

// The reference: the same six steps as one expression, with the same no-value test.
void BM_MapInlineReference(benchmark::State& state) {
  const std::vector<double> values = Values();
  for (auto _ : state) {
    double sum = 0;
    for (double x : values) {
      double y = (x + 0.1) * 2.0;
      if (y < 0) y += 360.0;
      y = y * y * 1.5;
      y = y > 0 ? 10.0 * std::log10(y / 1e-6) : 1.7976931348623157e308;
      sum += 3.5 * y + 20.0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MapInlineReference)->Unit(benchmark::kMillisecond);

// Every iteration lays out a new range (a cache miss) over 600 pixels in Arial 9 pt.
// A memory device context with Arial 9 pt selected, measuring for an axis of 600 pixels.
struct ArialAxis {
  ArialAxis() {
    dc.CreateCompatibleDC(nullptr);
    font.CreatePointFont(90, L"Arial");
    old = dc.SelectObject(&font);
    axis.SetPixelSpan(0, 600);
  }
  ~ArialAxis() { dc.SelectObject(old); }
  void Draw() {
    axis.Draw(measure);
    benchmark::DoNotOptimize(axis.GetLabels().GetLabels().data());
  }
  CDC dc;
  CFont font;
  CFont* old = nullptr;
  const DcTextMeasure measure{&dc};
  Axe axis;
};

void BM_LinearLayoutOnCacheMiss(benchmark::State& state) {
  ArialAxis scene;
  double top = 100.0;
  for (auto _ : state) {
    top = top > 1e6 ? 100.0 : top * 1.37;
    scene.axis.SetFixedRange(-0.3 * top, top);
    scene.Draw();
  }
}
BENCHMARK(BM_LinearLayoutOnCacheMiss)->Unit(benchmark::kMicrosecond);

void BM_DrawOnCacheHit(benchmark::State& state) {
  ArialAxis scene;
  scene.axis.SetFixedRange(0, 250);
  scene.Draw();
  const long long before = AllocationCount();
  for (auto _ : state) scene.Draw();
  state.counters["allocations"] = static_cast<double>(AllocationCount() - before);
}
BENCHMARK(BM_DrawOnCacheHit);

}  // namespace
