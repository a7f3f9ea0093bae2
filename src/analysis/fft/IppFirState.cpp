/*
 * Owns one IPP FIR state, either plain or decimating, and filters through it; both set-ups free
 * the previous state first.
 */
#include "analysis/fft/IppFirState.h"

IppFirState::~IppFirState() { FreeFirState(); }

void IppFirState::InitFirState(const double* taps, int tapCount) {
  FreeFirState();
  ippsFIRInitAlloc_64f(&state_, taps, tapCount, nullptr);
}

void IppFirState::InitDecimatingState(const double* taps, int tapCount, int factor) {
  FreeFirState();
  // Up-factor 1 with both phases 0 means pure decimation: with factor 4, a Filter count of 100
  // consumes 400 samples and writes 100.
  ippsFIRMRInitAlloc_64f(&state_, taps, tapCount, 1, 0, factor, 0, nullptr);
}

bool IppFirState::SetTaps(const double* taps) { return ippsFIRSetTaps_64f(taps, state_) == ippStsNoErr; }

void IppFirState::ReleaseFirState() {
  ippsFIRFree_64f(state_);
  // Cleared so that the destructor or a later set-up does not free the state twice.
  state_ = nullptr;
}

void IppFirState::FreeFirState() { ReleaseFirState(); }

bool IppFirState::Filter(const double* src, double* dst, int count) {
  return ippsFIR_64f(src, dst, count, state_) == ippStsNoErr;
}

bool IppFirState::FirFilterInPlace(double* srcDst, int count) {
  return ippsFIR_64f_I(srcDst, count, state_) == ippStsNoErr;
}
