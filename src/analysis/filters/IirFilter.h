#pragma once
// Five biquad sections from the coefficient files (or the caller), with input and output gains and the
// integration gain correction: the filter of the DC channel block, the noise generators, the AC speed
// source and the stethoscope. A filter whose coefficients could not be loaded passes samples through.

#include <string>

#include "analysis/fft/IppIirState.h"
#include "analysis/filters/FilterCoefs.h"

class IirFilter {
 public:
  bool InitHighPass(int sampleRate, float cutOff, int integration, double singleGain, double doubleGain);
  bool InitLowPass(int sampleRate, float cutOff);
  // The equal or nearer section; none above the last.
  bool InitFromFile(const std::wstring& path, float frequency);
  bool InitFromCoefs(const double* coefs, double inputGain, double outputGain);
  // Quiet: false when the file is missing, nothing fits or the section is cut short.
  bool LoadCoefs(const std::wstring& path, float frequency, float& found, bool acceptLower);
  bool Build();
  void Filter(const double* in, double* out, int n);
  void FilterInPlace(double* block, int n);
  bool IsBuilt() const { return state_.State() != nullptr; }

  int integration = 0;
  double integrationGain = 1.0;
  double inputGain = 1.0;
  double outputGain = 1.0;
  double coefficients[kBiquadCoefCount] = {};

 private:
  IppIirState state_;
};
