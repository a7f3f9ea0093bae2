#include "platform/dsp/ipps.h"

#include <cmath>
#include <cstring>

namespace {

IppStatus Check(int len, const void* a, const void* b) {
  if (!a || !b) return ippStsNullPtrErr;
  return len <= 0 ? ippStsSizeErr : ippStsNoErr;
}

IppStatus Check(int len, const void* a, const void* b, const void* c) {
  if (!c) return ippStsNullPtrErr;
  return Check(len, a, b);
}

IppStatus Check(int len, const void* a, const void* b, const void* c, const void* d) {
  if (!d) return ippStsNullPtrErr;
  return Check(len, a, b, c);
}

}  // namespace

IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp64f));
  return ippStsNoErr;
}

IppStatus ippsMulC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  for (int i = 0; i < len; ++i) pDst[i] = pSrc[i] * val;
  return ippStsNoErr;
}

IppStatus ippsMulC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len) { return ippsMulC_64f(pSrcDst, val, pSrcDst, len); }

IppStatus ippsAddC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  for (int i = 0; i < len; ++i) pDst[i] = pSrc[i] + val;
  return ippStsNoErr;
}

IppStatus ippsAddC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len) { return ippsAddC_64f(pSrcDst, val, pSrcDst, len); }

IppStatus ippsMagnitude_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrcRe, pSrcIm, pDst); status != ippStsNoErr) return status;
  for (int i = 0; i < len; ++i) {
    const double re = pSrcRe[i];
    const double im = pSrcIm[i];
    const double square = re * re + im * im;
    // The plain form is the fast path; hypot only where the squares overflow.
    pDst[i] = std::isinf(square) ? std::hypot(re, im) : std::sqrt(square);
  }
  return ippStsNoErr;
}

IppStatus ippsPhase_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrcRe, pSrcIm, pDst); status != ippStsNoErr) return status;
  for (int i = 0; i < len; ++i) pDst[i] = std::atan2(pSrcIm[i], pSrcRe[i]);
  return ippStsNoErr;
}

IppStatus ippsPolarToCart_64f(const Ipp64f* pSrcMagn, const Ipp64f* pSrcPhase, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              int len) {
  if (const IppStatus status = Check(len, pSrcMagn, pSrcPhase, pDstRe, pDstIm); status != ippStsNoErr)
    return status;
  for (int i = 0; i < len; ++i) {
    // Read both inputs first: an output may share its array with an input.
    const double magnitude = pSrcMagn[i];
    const double phase = pSrcPhase[i];
    pDstRe[i] = magnitude * std::cos(phase);
    pDstIm[i] = magnitude * std::sin(phase);
  }
  return ippStsNoErr;
}

IppStatus ippsMinMax_64f(const Ipp64f* pSrc, int len, Ipp64f* pMin, Ipp64f* pMax) {
  if (const IppStatus status = Check(len, pSrc, pMin, pMax); status != ippStsNoErr) return status;
  double low = pSrc[0];
  double high = pSrc[0];
  for (int i = 1; i < len; ++i) {
    if (pSrc[i] < low) low = pSrc[i];
    if (pSrc[i] > high) high = pSrc[i];
  }
  *pMin = low;
  *pMax = high;
  return ippStsNoErr;
}
