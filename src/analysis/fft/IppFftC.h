#pragma once
#include "analysis/fft/IppBuffer.h"

// Complex FFT of 2^order values on split arrays (real parts and imaginary parts apart); the forward
// transform is divided by N, the inverse is not scaled.
class IppFftC {
 public:
  IppFftC() = default;
  ~IppFftC();
  IppFftC(const IppFftC&) = delete;
  IppFftC& operator=(const IppFftC&) = delete;

  // Replaces the current transform; a failure leaves the holder empty.
  void Init(int order);
  void Release();
  bool Forward(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm);
  bool Inverse(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm);
  bool InverseInPlace(double* re, double* im);

 private:
  IppBuffer buffer_;
  IppsFFTSpec_C_64f* spec_ = nullptr;
};
