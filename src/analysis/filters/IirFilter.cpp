/*
 * Runs blocks through a biquad cascade between an input and an output gain. The Init methods fetch
 * coefficients from a file or the caller, and Build hands them to state_, whose presence decides
 * whether Filter filters or copies. The file-based ones drop the old state first, so a refused or
 * failed call leaves a filter that copies.
 */
#include "analysis/filters/IirFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/dsp/ipps.h"

namespace {

// The cut-off scaled to the 65536 Hz designs: 100 Hz at a rate of 32768 Hz is looked up as 200 Hz.
float DesignFrequency(int fs, float cutOff) { return static_cast<float>(65536.0 / fs * cutOff); }

}  // namespace

bool IirFilter::LoadCoefs(const std::wstring& path, float frequency, float& found, bool acceptLower) {
  BiquadCoefs coefs;
  // Read into a local first, so a failed read leaves the gains and coefficients as they were.
  if (ReadCoefSection(path, frequency, acceptLower, coefs) != CoefReadResult::kOk) return false;
  found = coefs.frequency;
  inputGain = coefs.inputGain;
  outputGain = coefs.outputGain;
  std::copy(std::begin(coefs.coefficients), std::end(coefs.coefficients), coefficients);
  return true;
}

bool IirFilter::Build() {
  for (int s = 0; s < kBiquadSections; ++s) {
    double* section = coefficients + 6 * s;
    // A section left all zero becomes b0 = a0 = 1, which passes its input on unchanged.
    if (section[0] == 0.0) section[0] = 1.0;
    if (section[3] == 0.0) section[3] = 1.0;
  }
  state_.InitBiquad(coefficients, kBiquadSections);
  return true;
}

bool IirFilter::InitHighPass(int sampleRate, float cutOff, int integrationType, double singleGain,
                             double doubleGain) {
  state_.ReleaseIirState();
  integration = integrationType;
  integrationGain = 1.0;
  // The negated comparison also turns away a cut-off that is not a number.
  if (sampleRate <= 0 || !(cutOff >= 0.0f) || std::isinf(cutOff)) return false;
  const wchar_t* file = integration == 1   ? kSingleIntegrationCoefFile
                        : integration == 2 ? kDoubleIntegrationCoefFile
                                           : kHighPassCoefFile;
  float found = 0.0f;
  const bool loaded = LoadCoefs(GetFilterCoefPath(file), DesignFrequency(sampleRate, cutOff), found, true);
  if (loaded) Build();
  // Corrects the integration step for the rate: at 32768 Hz k is 2, so a single integration gains
  // a factor of 2 and a double one 4.
  const double k = 65536.0 / sampleRate;
  if (integration == 1) {
    integrationGain = singleGain;
    outputGain *= singleGain * k;
  } else if (integration == 2) {
    integrationGain = doubleGain;
    outputGain *= doubleGain * k * k;
  }
  return loaded;
}

bool IirFilter::InitLowPass(int sampleRate, float cutOff) {
  state_.ReleaseIirState();
  integration = 0;
  integrationGain = 1.0;
  // The ratio must exceed 2.5: 30000 Hz at a rate of 65536 Hz gives about 2.18, so no filter is
  // built and samples are copied.
  if (!(cutOff > 0.0f) || !(static_cast<float>(sampleRate) / cutOff > 2.5f)) return false;
  float found = 0.0f;
  const bool loaded =
      LoadCoefs(GetFilterCoefPath(kLowPassCoefFile), DesignFrequency(sampleRate, cutOff), found, true);
  if (loaded) Build();
  return loaded;
}

bool IirFilter::InitFromFile(const std::wstring& path, float frequency) {
  state_.ReleaseIirState();
  float found = 0.0f;
  const bool loaded = LoadCoefs(path, frequency, found, false);
  if (loaded) Build();
  return loaded;
}

bool IirFilter::InitFromCoefs(const double* coefs, double input, double output) {
  // coefs must hold kBiquadCoefCount values; Build may then replace zeros in the member copy, not
  // in the caller's array.
  std::copy(coefs, coefs + kBiquadCoefCount, coefficients);
  inputGain = input;
  outputGain = output;
  return Build();
}

void IirFilter::Filter(const double* in, double* out, int n) {
  // Without a state the gains are skipped too.
  if (!IsBuilt()) {
    ippsCopy_64f(in, out, n);
    return;
  }
  ippsMulC_64f(in, inputGain, out, n);
  state_.FilterInPlace(out, n);
  ippsMulC_64f_I(outputGain, out, n);
}

void IirFilter::FilterInPlace(double* block, int n) { Filter(block, block, n); }
