#pragma once
#include "platform/dsp/ipps.h"

// Owns the state of a biquad cascade; the delay line carries over between blocks.
class IppIirState {
 public:
  IppIirState() = default;
  ~IppIirState();
  IppIirState(const IppIirState&) = delete;
  IppIirState& operator=(const IppIirState&) = delete;

  // Six taps per section, b0 b1 b2 a0 a1 a2; the delay line starts at zero. A failure leaves the holder
  // empty.
  void InitBiquad(const double* taps, int sectionCount);
  void ReleaseIirState();
  bool Filter(const double* src, double* dst, int count);
  bool FilterInPlace(double* srcDst, int count);
  // One sample through the cascade, the state carried on.
  bool FilterSample(const double* src, double* dst);
  IppsIIRState_64f* State() const { return state_; }

 private:
  IppsIIRState_64f* state_ = nullptr;
};
