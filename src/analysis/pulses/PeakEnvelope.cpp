/*
 * Outputs a higher sample unchanged and otherwise shrinks the last output by a fixed factor, as it
 * also does for a NaN sample.
 */
#include "analysis/pulses/PeakEnvelope.h"

#include <cmath>

void PeakEnvelope::Init(double sampleRate) {
  value_ = 0.0;
  // At 10000 samples per second the factor is exp(-0.02128), about 0.979 per sample.
  decay_ = std::exp(-212.7659574468085 / sampleRate);
}

double PeakEnvelope::Next(double sample) {
  value_ = sample > value_ ? sample : value_ * decay_;
  return value_;
}

void PeakEnvelope::ProcessInPlace(double* samples, int n) {
  if (!samples) return;
  for (int i = 0; i < n; ++i) samples[i] = Next(samples[i]);
}
