#include "analysis/filters/FilterDecimator.h"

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
  fir.Init(input, factor);
  initialised = down.Init(&fir, factor);
  if (initialised) {
    // The stage's filter state is not run: the decimating one below replaces fir and down together.
    fir.state.ReleaseFirState();
    kept_.InitDecimatingState(FirStage::Taps(factor), FirStage::TapCount(factor), factor);
  }
  return initialised;
}

void FilterDecimator::Process() { kept_.Filter(fir.parent->output, down.output, down.length); }
