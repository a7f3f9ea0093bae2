#pragma once
// The signal-processing vector operations the program calls, under their ipps names,
// argument order and status codes (double precision). Every call checks its pointers
// (ippStsNullPtrErr) and its length (ippStsSizeErr for len <= 0) before it touches
// anything, so a failed call leaves all outputs as they were.

using Ipp64f = double;

struct Ipp64fc {
  Ipp64f re;
  Ipp64f im;
};

enum IppStatus : int {
  ippStsNullPtrErr = -8,
  ippStsSizeErr = -6,
  ippStsNoErr = 0,
};

IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);

// pDst[i] = pSrc[i] * val; the _I forms work in place.
IppStatus ippsMulC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsMulC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);
// pDst[i] = pSrc[i] + val.
IppStatus ippsAddC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsAddC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);

// sqrt(re^2 + im^2), without overflow for large parts.
IppStatus ippsMagnitude_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len);
// atan2(im, re) in radians, -pi to pi.
IppStatus ippsPhase_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len);
// re = magn * cos(phase), im = magn * sin(phase); phase in radians.
IppStatus ippsPolarToCart_64f(const Ipp64f* pSrcMagn, const Ipp64f* pSrcPhase, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              int len);

// Smallest and largest element.
IppStatus ippsMinMax_64f(const Ipp64f* pSrc, int len, Ipp64f* pMin, Ipp64f* pMax);
