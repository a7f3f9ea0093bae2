/*
 * Thins the parent's output into its own buffer and keeps the rate and the step ratio in line with
 * it.
 */
#include "analysis/filters/SampleDownStage.h"

#include "core/log/Logger.h"
#include "platform/dsp/ipps.h"

SampleDownStage::~SampleDownStage() { Release(); }

void SampleDownStage::Release() {
  if (!built) return;
  FreeOutput();
  built = false;
}

bool SampleDownStage::Init(FilterStage* from, int downFactor) {
  Release();
  factor = downFactor;
  InheritSpec(from);
  if (factor <= 0 || from->length % factor != 0) {
    MainLog.WriteLog(0, L"FILTER DECIMATOR ERROR: block of %d samples cannot be divided by %d", from->length,
                     factor);
    return false;
  }
  AllocateOutput(from->length / factor);
  spec.WorkingRate() /= factor;
  // The ratio stays in whole numbers: with factor 2, a denominator of 2 becomes 1, while 1 or 3
  // stays and the numerator doubles.
  if (ratioDen % factor == 0)
    ratioDen /= factor;
  else
    ratioNum *= factor;
  phase = 0;
  built = true;
  return true;
}

void SampleDownStage::Process() {
  int produced = 0;
  ippsSampleDown_64f(parent->output, parent->length, output, &produced, factor, &phase);
}
