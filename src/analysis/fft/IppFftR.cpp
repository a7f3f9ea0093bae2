/*
 * Ties an IPP real FFT specification to the work buffer that its Forward calls write to, so calls
 * on one object must not overlap.
 */
#include "analysis/fft/IppFftR.h"

IppFftR::IppFftR(int order, IppHintAlgorithm hint) { Init(order, hint); }

IppFftR::~IppFftR() { Release(); }

void IppFftR::Init(int order, IppHintAlgorithm hint) {
  Release();
  // The order is the exponent, not the length: 10 means 1024 samples.
  ippsFFTInitAlloc_R_64f(&spec_, order, IPP_FFT_DIV_FWD_BY_N, hint);
  int size = 0;
  ippsFFTGetBufSize_R_64f(spec_, &size);
  buffer_.Resize(size);
}

void IppFftR::Release() {
  IppsFFTSpec_R_64f* spec = spec_;
  spec_ = nullptr;
  ippsFFTFree_R_64f(spec);
  buffer_.Resize(0);
}

bool IppFftR::Forward(const double* src, double* dst) {
  return ippsFFTFwd_RToCCS_64f(src, dst, spec_, buffer_.Data()) == ippStsNoErr;
}
