/*
 * A tree stage that scales its parent's block into its own, runs the biquad cascade there in place
 * and scales the result. An Init method takes over the parent's description, records the new
 * cut-off in it, loads the coefficients and only then builds the block and filter state. Process
 * needs a stage that was built.
 */
#include "analysis/filters/IirStage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"

namespace {

// A null result marks an unsupported integration, which InitHighPass turns into a log line and an
// exception.
const wchar_t* HighPassFile(int integration) {
  switch (integration) {
    case 0:
      return kHighPassCoefFile;
    case 1:
      return kSingleIntegrationCoefFile;
    case 2:
      return kDoubleIntegrationCoefFile;
    default:
      return nullptr;
  }
}

// The cut-off of the 65536 Hz design that serves cutOff at rate fs, in single precision as the tables are
// looked up.
float DesignFrequency(int fs, float cutOff) { return static_cast<float>(65536.0 / fs * cutOff); }

}  // namespace

IirStage::~IirStage() { Release(); }

void IirStage::Release() {
  if (!built) return;
  FreeOutput();
  state.ReleaseIirState();
  built = false;
}

bool IirStage::Build() {
  // The block takes the parent's length at this moment, so parent must be set by then, and a
  // parent that changes its length calls for a new Init.
  AllocateOutput(parent->length);
  state.InitBiquad(coefficients, kBiquadSections);
  built = true;
  return true;
}

bool IirStage::InitHighPass(FilterStage* from, float cutOff, int integration, double integrationFactor1,
                            double integrationFactor2) {
  // This check and the next come before Release, so a call refused here leaves an earlier filter
  // in working order.
  if (cutOff == 0.0f && integration == 0) return false;
  if (!(cutOff >= 0.0f) || std::isinf(cutOff) || !from) return false;
  Release();
  InheritSpec(from);
  const int fs = spec.WorkingRate();
  // Recorded before the file is read, so the description carries the new cut-off even when no
  // section fits.
  spec.WorkingHighPass() = cutOff;
  spec.WorkingIntegration() = integration;
  const wchar_t* file = HighPassFile(integration);
  if (!file) {
    MainLog.WriteLog(0, L"HP I ERR");
    throw std::runtime_error("");
  }
  if (fs <= 0) return false;
  const bool loaded = LoadCoefs(GetFilterCoefPath(file), DesignFrequency(fs, cutOff), true);
  if (loaded) Build();
  // Comes after LoadCoefs, which sets outputGain afresh from the file. At 16384 Hz k is 4: a
  // single integration is scaled by 4, a double one by 16, besides its own factor.
  const double k = 65536.0 / static_cast<double>(fs);
  if (integration == 1) outputGain = outputGain * integrationFactor1 * 65536.0 / static_cast<double>(fs);
  if (integration == 2) outputGain = outputGain * k * integrationFactor2 * k;
  return loaded;
}

bool IirStage::InitLowPass(FilterStage* from, float cutOff) {
  if (!from) return false;
  Release();
  InheritSpec(from);
  const int fs = spec.WorkingRate();
  spec.WorkingLowPass() = cutOff;
  // Unlike in InitHighPass, the old filter is already released here and spec holds the refused
  // cut-off; the stage stays unbuilt.
  if (!(cutOff > 0.0f) || !(static_cast<float>(fs) / cutOff > 2.5f)) return false;
  const bool loaded = LoadCoefs(GetFilterCoefPath(kLowPassCoefFile), DesignFrequency(fs, cutOff), true);
  if (loaded) Build();
  return loaded;
}

void IirStage::Process() {
  ippsMulC_64f(parent->output, inputGain, output, length);
  state.FilterInPlace(output, length);
  ippsMulC_64f_I(outputGain, output, length);
}

bool IirStage::LoadCoefs(const std::wstring& path, float frequency, bool allowLast) {
  BiquadCoefs coefs;
  // Members change only on kOk. A missing section is an ordinary false, while an unreadable or
  // malformed file ends in an exception that callers must expect.
  switch (ReadCoefSection(path, frequency, allowLast, coefs)) {
    case CoefReadResult::kOk:
      inputGain = coefs.inputGain;
      outputGain = coefs.outputGain;
      std::copy(std::begin(coefs.coefficients), std::end(coefs.coefficients), coefficients);
      return true;
    case CoefReadResult::kCannotOpen:
      MainLog.WriteLog(0, L"ERROR READ FILTER COEFS %s (%s)", path, GetLastErrorText());
      throw std::runtime_error("");
    case CoefReadResult::kFormat:
      MainLog.WriteLog(0, L"ERROR READ FILTER COEFS %s FORMAT", path);
      throw std::runtime_error("");
    case CoefReadResult::kNoSection:
      break;
  }
  return false;
}
