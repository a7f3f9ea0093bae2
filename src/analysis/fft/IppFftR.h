#pragma once
#include "analysis/fft/IppBuffer.h"
#include "analysis/fft/IppSpec.h"

// Real forward FFT of 2^order samples.
class IppFftR : public IppSpec {
 public:
  IppFftR() = default;
  // ippAlgHintNone: set up at once, without measuring (see ipps.h).
  explicit IppFftR(int order, IppHintAlgorithm hint = ippAlgHintFast);
  ~IppFftR() override;

  // Replaces the current transform by one of 2^order samples; a failure leaves the holder empty.
  void Init(int order, IppHintAlgorithm hint = ippAlgHintFast);
  void Release();
  bool Forward(const double* src, double* dst) override;

 private:
  IppBuffer buffer_;
  IppsFFTSpec_R_64f* spec_ = nullptr;
};
