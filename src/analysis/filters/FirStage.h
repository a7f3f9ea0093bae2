#pragma once
// The anti-alias (or anti-image) low-pass of a decimator or interpolator, at the higher of its two rates.

#include "analysis/fft/IppFirState.h"
#include "analysis/filters/FilterStage.h"

class FirStage : public FilterStage {
 public:
  FirStage() = default;
  ~FirStage();

  void Release();
  // The 175-tap table for factor 3, the 117-tap one otherwise. Records the band limit of the lower rate as the
  // working low-pass and adds the filter's group delay, in channel samples, to delay.
  bool Init(FilterStage* from, int factor);
  void Process();
  // The low-pass of a factor: the 175-tap table for 3, the 117-tap one otherwise.
  static const double* Taps(int factor);
  static int TapCount(int factor);
  // The low-pass of a cascade's step by the factor (see FilterTables.h) in the middle of TapCount(factor) taps,
  // zeros around it: the delay of Taps(factor) at the cost of the short filter.
  static const double* CascadeStepTaps(int factor);

  bool built = false;
  IppFirState state;
};
