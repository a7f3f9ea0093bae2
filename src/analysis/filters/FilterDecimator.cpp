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
  return initialised;
}

void FilterDecimator::Process() {
  fir.Process();
  down.Process();
}
