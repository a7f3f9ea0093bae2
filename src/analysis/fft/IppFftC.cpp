/*
 * Ties an IPP complex FFT specification to its work buffer, which the forward and both inverse
 * calls share, so one object serves one thread at a time.
 */
#include "analysis/fft/IppFftC.h"

IppFftC::~IppFftC() { Release(); }

void IppFftC::Init(int order) {
  Release();
  ippsFFTInitAlloc_C_64f(&spec_, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast);
  // Starts at 0, so a size query that writes nothing leads to a null buffer.
  int size = 0;
  ippsFFTGetBufSize_C_64f(spec_, &size);
  buffer_.Resize(size);
}

void IppFftC::Release() {
  IppsFFTSpec_C_64f* spec = spec_;
  spec_ = nullptr;
  ippsFFTFree_C_64f(spec);
  buffer_.Resize(0);
}

bool IppFftC::Forward(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm) {
  return ippsFFTFwd_CToC_64f(srcRe, srcIm, dstRe, dstIm, spec_, buffer_.Data()) == ippStsNoErr;
}

// Forward has already divided by N, so Forward followed by Inverse gives the input back apart from
// rounding.
bool IppFftC::Inverse(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm) {
  return ippsFFTInv_CToC_64f(srcRe, srcIm, dstRe, dstIm, spec_, buffer_.Data()) == ippStsNoErr;
}

bool IppFftC::InverseInPlace(double* re, double* im) {
  return ippsFFTInv_CToC_64f_I(re, im, spec_, buffer_.Data()) == ippStsNoErr;
}
