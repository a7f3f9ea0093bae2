/*
 * Ties an IPP real DFT specification to the work buffer it needs; Init builds both, Forward uses
 * both and Release drops both.
 */
#include "analysis/fft/IppDftR.h"

IppDftR::IppDftR(int length, IppHintAlgorithm hint) { Init(length, hint); }

IppDftR::~IppDftR() { Release(); }

void IppDftR::Init(int length, IppHintAlgorithm hint) {
  // Freeing first means a second Init without Release loses nothing.
  Release();
  ippsDFTInitAlloc_R_64f(&spec_, length, IPP_FFT_DIV_FWD_BY_N, hint);
  int size = 0;
  ippsDFTGetBufSize_R_64f(spec_, &size);
  buffer_.Resize(size);
}

void IppDftR::Release() {
  IppsDFTSpec_R_64f* spec = spec_;
  spec_ = nullptr;
  ippsDFTFree_R_64f(spec);
  buffer_.Resize(0);
}

// The work buffer is scratch space of each call, so one object must not run in two threads at
// once.
bool IppDftR::Forward(const double* src, double* dst) {
  return ippsDFTFwd_RToCCS_64f(src, dst, spec_, buffer_.Data()) == ippStsNoErr;
}
