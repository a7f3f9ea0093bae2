// The display chain of a frequency-response buffer: real and imaginary parts to
// amplitude and phase, the amplitude in the view unit (with one integration), its phase
// view, and the amplitude in decibels; 3 201 lines on 4 channels, recomputed after new
// parts arrive. Beside it, a chain whose conversions are all the identity, which must
// cost only the bookkeeping (no values copied).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "datamodel/signals/SignalSet.h"
#include "datamodel/signals/SignalTransform.h"
#include "datamodel/signals/TransformUnit.h"

namespace {

// Measures how fast values pulled from the end of a transform chain are brought up to date after
// its input is edited. Each transform is built on the output of an earlier signal set, so an edit
// at the input reaches the results when Update is called on the last outputs. Both benchmarks
// share the fill helper and the same loop shape: nudge one value in each channel, then update and
// read channel by channel.
constexpr int kLines = 3201;
constexpr int kChannels = 4;

std::shared_ptr<const m7100::SignalUnit> Frf(const m7100::Unit& first, const m7100::Unit& second, int mode = 0) {
  return std::make_shared<const m7100::SignalUnitFrf>(first, second, mode);
}

void FillChannels(m7100::SignalSet& set, double seed) {
  for (int channel = 0; channel < kChannels; ++channel) {
    std::vector<double>& values = set.ResizeValues(channel, kLines);
    // The sine is lifted by 1.5, so values stay between 0.5 and 2.5 and never reach zero.
    for (int i = 0; i < kLines; ++i) values[i] = std::sin(seed + 0.01 * i + channel) + 1.5;
  }
}

std::shared_ptr<const m7100::SignalAbscissa> Frequencies() {
  auto abscissa = std::make_shared<m7100::SignalAbscissa>();
  abscissa->start = 0.0;
  // With 3201 lines from 0.0 in steps of 0.5, the last line lies at 3200 * 0.5 = 1600.
  abscissa->step = 0.5;
  return abscissa;
}

struct FrfChain {
  FrfChain()
      : re(L"Re", std::make_shared<m7100::SignalCharacteristicsCommon>(), nullptr),
        im(L"Im", std::make_shared<m7100::SignalCharacteristicsCommon>(), nullptr),
        polar(re, im),
        view(polar.GetFirstOutput()),
        phaseView(polar.GetSecondOutput(), view),
        display(view.GetOutput()) {
    re.SetUnit(Frf(m7100::kUnitMPerS2, m7100::kUnitNewton));
    re.SetAbscissa(Frequencies());
    // The imaginary part takes unit and abscissa from re through links, so they are set in one
    // place.
    im.SetUnitLink(&re);
    im.SetAbscissaLink(&re);
    FillChannels(re, 0.0);
    FillChannels(im, 1.0);
    // Acceleration into velocity in mm/s (one integration), then decibels against 1e-6.
    view.SetOutputUnit(Frf(m7100::kUnitMmPerS, m7100::kUnitNewton));
    display.SetOutputUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS, 3, 2, 1e-6));
  }

  // Declaration order matters: members are constructed in this order, and each transform's
  // constructor uses sets or transforms declared above it.
  m7100::SignalSet re;
  m7100::SignalSet im;
  m7100::TransformAmplPhase polar;
  m7100::TransformFrfViewUnit view;
  m7100::TransformPhaseViewUnit phaseView;
  m7100::TransformAmplDisplayUnit display;
};

void BM_FrfChainRecompute(benchmark::State& state) {
  FrfChain chain;
  for (auto _ : state) {
    // Only the real part is edited; 1e-9 is small enough that even a million iterations shift the
    // value by just 0.001.
    for (int channel = 0; channel < kChannels; ++channel) chain.re.EditValues(channel)[0] += 1e-9;
    for (int channel = 0; channel < kChannels; ++channel) {
      benchmark::DoNotOptimize(chain.display.GetOutput().Update(channel).GetValues(channel));
      benchmark::DoNotOptimize(chain.phaseView.GetOutput().Update(channel).GetValues(channel));
      benchmark::DoNotOptimize(chain.display.GetOutput().GetCharacteristics(channel)->GetMaxAbs());
    }
  }
  // One item is one line of one channel, 3201 * 4 = 12804 per iteration, although several results
  // are read for it.
  state.SetItemsProcessed(state.iterations() * kLines * kChannels);
}
BENCHMARK(BM_FrfChainRecompute);

void BM_IdentityChainNoCopy(benchmark::State& state) {
  m7100::SignalSet input(L"Spectrum", std::make_shared<m7100::SignalCharacteristicsAmpl>(), nullptr);
  input.SetUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS));
  FillChannels(input, 0.0);
  m7100::TransformAmplViewUnit view(input);
  m7100::TransformAmplDisplayUnit display(view.GetOutput());
  view.SetOutputUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS));
  display.SetOutputUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS));
  // Checked once before timing, on channel 0 only: a difference between what output and input
  // return counts as a copy and skips the benchmark.
  if (display.GetOutput().Update(0).GetValues(0) != input.GetValues(0)) {
    state.SkipWithError("the identity chain copied the values");
    return;
  }
  for (auto _ : state) {
    for (int channel = 0; channel < kChannels; ++channel) input.EditValues(channel)[0] += 1e-9;
    for (int channel = 0; channel < kChannels; ++channel)
      benchmark::DoNotOptimize(display.GetOutput().Update(channel).GetValues(channel));
  }
  state.SetItemsProcessed(state.iterations() * kLines * kChannels);
}
BENCHMARK(BM_IdentityChainNoCopy);

}  // namespace
