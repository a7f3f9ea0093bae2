#include "analysis/filters/RateBiquad.h"

double RateBiquad::PoleForRate(int sampleRate) {
  if (sampleRate <= 32768) return 0.9999808254239848;
  if (sampleRate <= 65536) return 0.9999904126660344;
  return 0.9999968042117985;
}

void RateBiquad::InitForRate(int sampleRate) {
  const double taps[6] = {1.0, -1.0, 0.0, 1.0, -PoleForRate(sampleRate), 0.0};
  state_.InitBiquad(taps, 1);
}

void RateBiquad::InitForChannel(double* samples, int length, int sampleRate) {
  samples_ = samples;
  length_ = length;
  InitForRate(sampleRate);
}

void RateBiquad::FilterRange(double* begin, double* end) {
  if (!begin || end <= begin) return;
  state_.FilterInPlace(begin, static_cast<int>(end - begin));
}

void RateBiquad::FilterBuffer() {
  if (samples_) FilterRange(samples_, samples_ + length_);
}
