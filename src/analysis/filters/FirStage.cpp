/*
 * Low-pass stage that reads its parent's block and writes one of equal length. Init fixes the
 * tables, the block size and the signal description, and Process relies on all three.
 */
#include "analysis/filters/FirStage.h"

#include <algorithm>
#include <vector>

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
  // from must not be null, and the spec has to be inherited before its rate, low-pass and delay
  // are adjusted below.
  InheritSpec(from);
  AllocateOutput(from->length);
  const int r = spec.WorkingRate() / factor;
  // The top band of the board (196608 Hz) is specified to 90000 Hz, not to rate / 2.56.
  const float limit = r == 196608 ? 90000.0f : static_cast<float>(r / 2.56);
  // The minimum keeps a narrower limit set further up the tree. At 65536 Hz and factor 2, r is
  // 32768 and the limit 12800 Hz.
  spec.WorkingLowPass() = std::min(spec.WorkingLowPass(), limit);
  const int count = TapCount(factor);
  state.InitFirState(Taps(factor), count);
  // Half the taps, rounded down, is the delay at this stage's rate: 58 for 117 taps, 87 for 175.
  // The ratio turns it into channel samples, so 58 at a ratio of 2/1 adds 116.
  delay = delay + count / 2 * ratioNum / ratioDen;
  built = true;
  return true;
}

const double* FirStage::Taps(int factor) { return factor == 3 ? kDecimateBy3Taps : kDecimateBy2Taps; }

int FirStage::TapCount(int factor) { return factor == 3 ? kDecimateBy3TapCount : kDecimateBy2TapCount; }

const double* FirStage::CascadeStepTaps(int factor) {
  static const std::vector<double> by2 = [] {
    std::vector<double> taps(kDecimateBy2TapCount, 0.0);
    // 45 zeros on either side put the middle tap at 45 + 13 = 58, as in the long table.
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

void FirStage::Process() { state.Filter(parent->output, output, length); }
