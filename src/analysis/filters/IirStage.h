#pragma once
// A five-section biquad stage of the filter tree: a high-pass (with none, single or double integration) or a
// low-pass, from the coefficient files. The files hold designs for 65536 Hz; at rate fs the design for
// cut-off x 65536 / fs serves.

#include <string>

#include "analysis/fft/IppIirState.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/FilterStage.h"

class IirStage : public FilterStage {
 public:
  IirStage() = default;
  ~IirStage();

  void Release();
  // False (nothing changed) for cut-off 0 without integration, and for a cut-off below 0 or not a number.
  // Integration other than 0, 1, 2: "HP I ERR" in the main log and a runtime error. The integration gains
  // correct the output gain by 65536 / fs once (single) or twice (double).
  bool InitHighPass(FilterStage* from, float cutOff, int integration, double integrationFactor1,
                    double integrationFactor2);
  // False unless cutOff > 0 and rate / cutOff > 2.5.
  bool InitLowPass(FilterStage* from, float cutOff);
  void Process();
  // Fills the gains and coefficients from the section for frequency. A file that cannot be opened or a
  // section cut short is logged and thrown (runtime error with an empty text); false when none fits.
  bool LoadCoefs(const std::wstring& path, float frequency, bool allowLast);

  bool built = false;
  double inputGain = 1.0;
  double outputGain = 1.0;
  double coefficients[kBiquadCoefCount] = {};
  IppIirState state;

 private:
  bool Build();
};
