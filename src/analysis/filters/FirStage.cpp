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
  const int count = TapCount(factor);
  state.InitFirState(Taps(factor), count);
  delay = delay + count / 2 * ratioNum / ratioDen;
  built = true;
  return true;
}

const double* FirStage::Taps(int factor) { return factor == 3 ? kDecimateBy3Taps : kDecimateBy2Taps; }

int FirStage::TapCount(int factor) { return factor == 3 ? kDecimateBy3TapCount : kDecimateBy2TapCount; }

void FirStage::Process() { state.Filter(parent->output, output, length); }
