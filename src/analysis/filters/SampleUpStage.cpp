/*
 * Stretches the parent's block into a buffer factor times as long, adjusting rate and ratio to
 * match.
 */
#include "analysis/filters/SampleUpStage.h"

#include "platform/dsp/ipps.h"

SampleUpStage::~SampleUpStage() { Release(); }

void SampleUpStage::Release() {
  if (!built) return;
  FreeOutput();
  built = false;
}

bool SampleUpStage::Init(FilterStage* from, int upFactor) {
  Release();
  factor = upFactor;
  InheritSpec(from);
  AllocateOutput(from->length * factor);
  spec.WorkingRate() *= factor;
  // Undoes an earlier decimation where it can: numerator 6 with factor 2 becomes 3, otherwise the
  // denominator grows.
  if (ratioNum % factor == 0)
    ratioNum /= factor;
  else
    ratioDen *= factor;
  phase = 0;
  built = true;
  return true;
}

void SampleUpStage::Process() {
  int produced = 0;
  ippsSampleUp_64f(parent->output, parent->length, output, &produced, factor, &phase);
  ippsMulC_64f_I(static_cast<double>(factor), output, length);
}
