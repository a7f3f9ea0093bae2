#include "analysis/filters/FirStage.h"

#include <algorithm>

#include "analysis/filters/FilterTables.h"

FirStage::~FirStage() { Release(); }

void FirStage::Release() {
  if (!built) return;
  FreeOutput();
  state.ReleaseFirState();
  built = false;
}

bool FirStage::Init(FilterStage* from, int factor) {
  Release();
  InheritSpec(from);
  AllocateOutput(from->length);
  const int r = spec.WorkingRate() / factor;
  // The top band of the board (196608 Hz) is specified to 90000 Hz, not to rate / 2.56.
  const float limit = r == 196608 ? 90000.0f : static_cast<float>(r / 2.56);
  spec.WorkingLowPass() = std::min(spec.WorkingLowPass(), limit);
  const double* taps = factor == 3 ? kDecimateBy3Taps : kDecimateBy2Taps;
  const int count = factor == 3 ? kDecimateBy3TapCount : kDecimateBy2TapCount;
  state.InitFirState(taps, count);
  delay = delay + count / 2 * ratioNum / ratioDen;
  built = true;
  return true;
}

void FirStage::Process() { state.Filter(parent->output, output, length); }
