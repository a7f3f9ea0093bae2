#pragma once
// The linear-phase FIR behind an integrating high-pass. The high-pass integrates by the trapezoidal rule, whose
// gain falls as (x / tan x)^k toward the top of the band (x = pi f / rate, k integrations): a tenth low at half
// the top of a band, half at 0.9 of it. This stage multiplies by (tan x / x)^k up to the band's top, so the pair
// integrates as 1 / (2 pi f) does, at every rate the tree runs at. Its taps are symmetric: the phase stays that of
// the trapezoidal rule (-90 degrees per integration) once the stage's own delay is counted, which it adds to
// delay so that trigger marks follow it.

#include "analysis/fft/IppFirState.h"
#include "analysis/filters/FilterStage.h"

class IntegrationStage : public FilterStage {
 public:
  IntegrationStage() = default;
  ~IntegrationStage();

  void Release();
  // False (nothing built) unless the parent's working integration is 1 or 2.
  bool Init(FilterStage* from);
  void Process();
  // The taps for an integration count at a working rate: the top band's wider tables at 196608 Hz.
  static const double* Taps(int integration, int rate);
  static int TapCount(int rate);

  bool built = false;
  IppFirState state;
};
