#pragma once
#include "analysis/fft/IppBuffer.h"
#include "analysis/fft/IppSpec.h"

// Real forward DFT of any length.
class IppDftR : public IppSpec {
 public:
  IppDftR() = default;
  // ippAlgHintNone: set up at once, without measuring (see ipps.h).
  explicit IppDftR(int length, IppHintAlgorithm hint = ippAlgHintFast);
  ~IppDftR() override;

  // Replaces the current transform by one of `length` samples; a failure leaves the holder empty.
  void Init(int length, IppHintAlgorithm hint = ippAlgHintFast);
  void Release();
  bool Forward(const double* src, double* dst) override;

 private:
  IppBuffer buffer_;
  IppsDFTSpec_R_64f* spec_ = nullptr;
};
