/*
 * Owns one IPP biquad state, which the block, in-place and single-sample calls all advance, so
 * they can be mixed on one signal in time order.
 */
#include "analysis/fft/IppIirState.h"

IppIirState::~IppIirState() { ReleaseIirState(); }

void IppIirState::InitBiquad(const double* taps, int sectionCount) {
  ReleaseIirState();
  ippsIIRInitAlloc_BiQuad_64f(&state_, taps, sectionCount, nullptr);
}

void IppIirState::ReleaseIirState() {
  ippsIIRFree_64f(state_);
  // Cleared so that a later release does not free the same state again.
  state_ = nullptr;
}

bool IppIirState::Filter(const double* src, double* dst, int count) {
  return ippsIIR_64f(src, dst, count, state_) == ippStsNoErr;
}

bool IppIirState::FilterInPlace(double* srcDst, int count) {
  return ippsIIR_64f_I(srcDst, count, state_) == ippStsNoErr;
}

bool IppIirState::FilterSample(const double* src, double* dst) { return Filter(src, dst, 1); }
