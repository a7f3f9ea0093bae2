#pragma once
#include "platform/dsp/ipps.h"

// Owns an FIR filter state; its delay line carries over between blocks, so consecutive blocks filter as one
// signal.
class IppFirState {
 public:
  IppFirState() = default;
  ~IppFirState();
  IppFirState(const IppFirState&) = delete;
  IppFirState& operator=(const IppFirState&) = delete;

  // Replaces the state by one for these taps with a zero delay line; a failure leaves the holder empty.
  void InitFirState(const double* taps, int tapCount);
  // A state that keeps every factor-th output (the first, then every factor-th) and computes no other:
  // Filter(src, dst, n) reads n x factor samples and writes n.
  void InitDecimatingState(const double* taps, int tapCount, int factor);
  // Taps of the same count for the outputs from now on; the delay line goes on.
  bool SetTaps(const double* taps);
  void ReleaseFirState();
  void FreeFirState();
  bool Filter(const double* src, double* dst, int count);
  bool FirFilterInPlace(double* srcDst, int count);

 private:
  IppsFIRState_64f* state_ = nullptr;
};
