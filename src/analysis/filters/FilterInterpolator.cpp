/*
 * Raises the rate of a parent's block by a factor in two linked steps, each with its own output
 * block.
 */
#include "analysis/filters/FilterInterpolator.h"

FilterInterpolator::~FilterInterpolator() {
  if (!initialised) return;
  fir.Release();
  up.Release();
}

bool FilterInterpolator::Init(FilterStage* input, int factor) {
  if (initialised) {
    fir.Release();
    up.Release();
  }
  up.Init(input, factor);
  // up comes first, since fir sizes its block from up's length.
  fir.Init(&up, factor);
  initialised = true;
  return true;
}

void FilterInterpolator::Process() {
  up.Process();
  fir.Process();
}
