#include "analysis/filters/FilterDecimator.h"

#include <algorithm>
#include <vector>

#include "analysis/filters/FilterTables.h"

namespace {

// The cascade's low-pass of a factor in the middle of as many taps as fir's table, zeros around it.
const double* PaddedCascadeTaps(int factor) {
  static const std::vector<double> by2 = [] {
    std::vector<double> taps(kDecimateBy2TapCount, 0.0);
    std::copy(kHalfBandTaps, kHalfBandTaps + kHalfBandTapCount,
              taps.begin() + (kDecimateBy2TapCount - kHalfBandTapCount) / 2);
    return taps;
  }();
  static const std::vector<double> by3 = [] {
    std::vector<double> taps(kDecimateBy3TapCount, 0.0);
    std::copy(kCascadeBy3Taps, kCascadeBy3Taps + kCascadeBy3TapCount,
              taps.begin() + (kDecimateBy3TapCount - kCascadeBy3TapCount) / 2);
    return taps;
  }();
  return factor == 3 ? by3.data() : by2.data();
}

}  // namespace

FilterDecimator::~FilterDecimator() {
  if (!initialised) return;
  down.Release();
  fir.Release();
}

bool FilterDecimator::Init(FilterStage* input, int factor) {
  if (initialised) {
    down.Release();
    fir.Release();
  }
  read_ = false;
  cascadeStep_ = false;
  fir.Init(input, factor);
  initialised = down.Init(&fir, factor);
  if (initialised) {
    // The stage's filter state is not run: the decimating one below replaces fir and down together.
    fir.state.ReleaseFirState();
    kept_.InitDecimatingState(FirStage::Taps(factor), FirStage::TapCount(factor), factor);
  }
  return initialised;
}

void FilterDecimator::FeedsDecimator() {
  if (!initialised || read_ || cascadeStep_ || (down.factor != 2 && down.factor != 3)) return;
  cascadeStep_ = kept_.SetTaps(PaddedCascadeTaps(down.factor));
}

void FilterDecimator::IsRead() {
  read_ = true;
  if (!initialised || !cascadeStep_) return;
  kept_.SetTaps(FirStage::Taps(down.factor));
  cascadeStep_ = false;
}

void FilterDecimator::Process() { kept_.Filter(fir.parent->output, down.output, down.length); }
