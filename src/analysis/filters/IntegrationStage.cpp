/*
 * Corrects the gain of an integrating high-pass with a short symmetric FIR chosen by integration
 * count and rate. Init builds it from the parent's description, and Process filters the parent's
 * block into its own.
 */
#include "analysis/filters/IntegrationStage.h"

#include "analysis/filters/FilterTables.h"
#include "datamodel/measdef/SampleRates.h"

IntegrationStage::~IntegrationStage() { Release(); }

void IntegrationStage::Release() {
  if (!built) return;
  FreeOutput();
  state.ReleaseFirState();
  built = false;
}

bool IntegrationStage::Init(FilterStage* from) {
  // Released before the checks, so a refused call leaves the stage unbuilt.
  Release();
  if (!from) return false;
  const int integration = from->spec.WorkingIntegration();
  if (integration != 1 && integration != 2) return false;
  InheritSpec(from);
  AllocateOutput(from->length);
  const int rate = spec.WorkingRate();
  // Taps and TapCount must get the same rate, or the count would not match the table.
  const int count = TapCount(rate);
  state.InitFirState(Taps(integration, rate), count);
  // 21 taps delay by 10 samples and 33 by 16; at a ratio of 2/1 those are 20 and 32 channel
  // samples.
  delay = delay + count / 2 * ratioNum / ratioDen;
  built = true;
  return true;
}

const double* IntegrationStage::Taps(int integration, int rate) {
  if (IsTopSampleRate(rate)) return integration == 2 ? kTopDoubleIntegrationTaps : kTopSingleIntegrationTaps;
  return integration == 2 ? kDoubleIntegrationTaps : kSingleIntegrationTaps;
}

int IntegrationStage::TapCount(int rate) { return IsTopSampleRate(rate) ? kTopIntegrationTapCount : kIntegrationTapCount; }

void IntegrationStage::Process() { state.Filter(parent->output, output, length); }
