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
  cascadeStep_ = kept_.SetTaps(FirStage::CascadeStepTaps(down.factor));
}

void FilterDecimator::IsRead() {
  read_ = true;
  if (!initialised || !cascadeStep_) return;
  kept_.SetTaps(FirStage::Taps(down.factor));
  cascadeStep_ = false;
}

void FilterDecimator::Process() { kept_.Filter(fir.parent->output, down.output, down.length); }
