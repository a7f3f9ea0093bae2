/*
 * Runs element-wise arithmetic, copies, fills, statistics and complex-number conversions on arrays
 * of doubles, complex pairs and bytes. A call first turns its pointers and length into a status
 * with one of the Check overloads, then hands the work to ForEach with a lambda, to MoveBytes, or
 * to a loop of its own. Many in-place forms simply call the two-array form with the same array as
 * source and destination, so those loops must keep tolerating that overlap. The loops for
 * products, square roots and scaling sit in separately compiled blocks and do no checking, relying
 * on their public callers for it. No state is kept between calls.
 */
#include "platform/dsp/ipps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/dsp/VectorLoops.h"

namespace {

// 64 bytes is the width of an AVX-512 vector, so a block also suits the narrower AVX2 and baseline
// loads. It must stay a power of two for aligned_alloc.
constexpr std::size_t kAlignment = 64;

// The pointer is tested before the length, so a null array with length 0 reports ippStsNullPtrErr,
// not ippStsSizeErr. Taking void pointers lets the same overloads serve byte, real and complex
// arrays.
IppStatus Check(int len, const void* a) {
  if (!a) return ippStsNullPtrErr;
  return len <= 0 ? ippStsSizeErr : ippStsNoErr;
}

IppStatus Check(int len, const void* a, const void* b) {
  if (!a || !b) return ippStsNullPtrErr;
  return len <= 0 ? ippStsSizeErr : ippStsNoErr;
}

// Only the two innermost overloads look at the length; the wider ones peel off one pointer and
// delegate. A null in any position therefore still wins over a bad length.
IppStatus Check(int len, const void* a, const void* b, const void* c) {
  if (!c) return ippStsNullPtrErr;
  return Check(len, a, b);
}

IppStatus Check(int len, const void* a, const void* b, const void* c, const void* d) {
  if (!d) return ippStsNullPtrErr;
  return Check(len, a, b, c);
}

// Checks, then applies `op` to each index; the element-wise calls all take this shape.
template <typename Op>
IppStatus ForEach(IppStatus status, int len, Op op) {
  // The status was computed while the caller's arguments were evaluated, so op, which dereferences
  // the caller's pointers, runs only once they are known to be non-null and len to be positive.
  if (status != ippStsNoErr) return status;
  for (int i = 0; i < len; ++i) op(i);
  return ippStsNoErr;
}

// Shared body of the copy and move calls; memmove gives the right result when the two ranges
// overlap, which memcpy does not promise.
IppStatus MoveBytes(const void* src, void* dst, int len, std::size_t elementSize) {
  if (const IppStatus status = Check(len, src, dst); status != ippStsNoErr) return status;
  // The length is widened before the multiplication: 200,000,000 complex values of 16 bytes are
  // 3.2e9 bytes, more than an int holds.
  std::memmove(dst, src, static_cast<std::size_t>(len) * elementSize);
  return ippStsNoErr;
}

}  // namespace

Ipp8u* ippsMalloc_8u(int len) {
  if (len <= 0) return nullptr;
  // Rounds up to a whole number of alignment units, as aligned_alloc may demand: 100 gives 163 /
  // 64 * 64 = 128, while 64 stays 64. The cast comes first so that a length near the int limit
  // does not overflow when 63 is added. The block's contents are not initialised.
  const std::size_t size = (static_cast<std::size_t>(len) + kAlignment - 1) / kAlignment * kAlignment;
  return static_cast<Ipp8u*>(std::aligned_alloc(kAlignment, size));
}

// Memory from aligned_alloc goes back through plain free, so blocks from ippsMalloc_8u need no
// header or stored offset.
void ippsFree(void* ptr) { std::free(ptr); }

IppStatus ippsCopy_64fc(const Ipp64fc* pSrc, Ipp64fc* pDst, int len) {
  return MoveBytes(pSrc, pDst, len, sizeof(Ipp64fc));
}

IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len) { return MoveBytes(pSrc, pDst, len, 1); }

IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  return MoveBytes(pSrc, pDst, len, sizeof(Ipp64f));
}

IppStatus ippsMove_64fc(const Ipp64fc* pSrc, Ipp64fc* pDst, int len) {
  return MoveBytes(pSrc, pDst, len, sizeof(Ipp64fc));
}

IppStatus ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len) { return MoveBytes(pSrc, pDst, len, 1); }

IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pDst), len, [&](int i) { pDst[i] = val; });
}

IppStatus ippsSet_64fc(Ipp64fc val, Ipp64fc* pDst, int len) {
  return ForEach(Check(len, pDst), len, [&](int i) { pDst[i] = val; });
}

IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len) {
  if (const IppStatus status = Check(len, pDst); status != ippStsNoErr) return status;
  std::memset(pDst, val, static_cast<std::size_t>(len));
  return ippStsNoErr;
}

IppStatus ippsZero_64f(Ipp64f* pDst, int len) { return ippsSet_64f(0.0, pDst, len); }

IppStatus ippsZero_64fc(Ipp64fc* pDst, int len) { return ippsSet_64fc({0.0, 0.0}, pDst, len); }

IppStatus ippsZero_8u(Ipp8u* pDst, int len) { return ippsSet_8u(0, pDst, len); }

#pragma GCC push_options
#pragma GCC optimize("tree-vectorize")

namespace {

// Products of whole records (a time window on its samples): bound by the stores, as the scaled copy below.
PM_WIDE_VECTOR_CLONES void Products(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len) {
  // The pointers carry no promise of being distinct, because ippsMul_64f_I passes the same array
  // as pSrc2 and pDst. Adding a restrict qualifier here would break that call.
  for (int i = 0; i < len; ++i) pDst[i] = pSrc1[i] * pSrc2[i];
}

}  // namespace

#pragma GCC pop_options

IppStatus ippsMul_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc1, pSrc2, pDst); status != ippStsNoErr) return status;
  Products(pSrc1, pSrc2, pDst, len);
  return ippStsNoErr;
}

IppStatus ippsMul_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len) { return ippsMul_64f(pSrc, pSrcDst, pSrcDst, len); }

IppStatus ippsMul_64fc(const Ipp64fc* pSrc1, const Ipp64fc* pSrc2, Ipp64fc* pDst, int len) {
  return ForEach(Check(len, pSrc1, pSrc2, pDst), len, [&](int i) {
    // Both factors are copied whole before the store, so the result may replace either of them, as
    // ippsMul_64fc_I needs. For (1 + 2j)(3 + 4j) the parts are 3 - 8 = -5 and 4 + 6 = 10.
    const Ipp64fc a = pSrc1[i];
    const Ipp64fc b = pSrc2[i];
    pDst[i] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  });
}

IppStatus ippsMul_64fc_I(const Ipp64fc* pSrc, Ipp64fc* pSrcDst, int len) {
  return ippsMul_64fc(pSrc, pSrcDst, pSrcDst, len);
}

IppStatus ippsAdd_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pSrc1, pSrc2, pDst), len, [&](int i) { pDst[i] = pSrc1[i] + pSrc2[i]; });
}

IppStatus ippsAdd_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len) { return ippsAdd_64f(pSrc, pSrcDst, pSrcDst, len); }

IppStatus ippsSub_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len) {
  return ForEach(Check(len, pSrc, pSrcDst), len, [&](int i) { pSrcDst[i] -= pSrc[i]; });
}

IppStatus ippsThreshold_64f_I(Ipp64f* pSrcDst, int len, Ipp64f level, IppCmpOp relOp) {
  if (const IppStatus status = Check(len, pSrcDst); status != ippStsNoErr) return status;
  // The comparison is chosen once, outside the loops. With level 2, the values 1, 2, 3 become 2,
  // 2, 3 for ippCmpLess and 1, 2, 2 for ippCmpGreater. A NaN fails both tests, which is why it
  // survives.
  if (relOp == ippCmpLess) {
    for (int i = 0; i < len; ++i)
      if (pSrcDst[i] < level) pSrcDst[i] = level;
  } else if (relOp == ippCmpGreater) {
    for (int i = 0; i < len; ++i)
      if (pSrcDst[i] > level) pSrcDst[i] = level;
  } else {
    return ippStsBadArgErr;
  }
  return ippStsNoErr;
}

IppStatus ippsFlip_64f_I(Ipp64f* pSrcDst, int len) {
  if (const IppStatus status = Check(len, pSrcDst); status != ippStsNoErr) return status;
  // Swaps inwards from both ends until the indices meet: five values swap 0 with 4 and 1 with 3,
  // leaving the middle one alone. A single value makes no pass.
  for (int i = 0, j = len - 1; i < j; ++i, --j) {
    const double t = pSrcDst[i];
    pSrcDst[i] = pSrcDst[j];
    pSrcDst[j] = t;
  }
  return ippStsNoErr;
}

IppStatus ippsAdd_64fc_I(const Ipp64fc* pSrc, Ipp64fc* pSrcDst, int len) {
  return ForEach(Check(len, pSrc, pSrcDst), len, [&](int i) {
    pSrcDst[i].re += pSrc[i].re;
    pSrcDst[i].im += pSrc[i].im;
  });
}

IppStatus ippsDivC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  // Negative zero compares equal to 0.0 and is refused too. The test follows Check, so a null
  // pointer or bad length is reported ahead of a zero divisor.
  if (val == 0.0) return ippStsDivByZeroErr;
  // Divides each element instead of multiplying by 1 / val, which would round twice and could
  // change the last bits. The checks are already done, hence the constant status.
  return ForEach(ippStsNoErr, len, [&](int i) { pDst[i] = pSrc[i] / val; });
}

IppStatus ippsDivC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len) { return ippsDivC_64f(pSrcDst, val, pSrcDst, len); }

IppStatus ippsSqr_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pSrc, pDst), len, [&](int i) { pDst[i] = pSrc[i] * pSrc[i]; });
}

IppStatus ippsSqr_64f_I(Ipp64f* pSrcDst, int len) { return ippsSqr_64f(pSrcDst, pSrcDst, len); }

#pragma GCC push_options
#pragma GCC optimize("tree-vectorize")

namespace {

// Square roots of whole spectra: with this file built without errno (no ipps call sets it) the lanes run
// side by side; the count of negative inputs needs AVX2's 64-bit lanes.
PM_VECTOR_CLONES long SqrtCountingNegatives(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  long negatives = 0;
  for (int i = 0; i < len; ++i) {
    // The sign is tested before the root is stored because ippsSqrt_64f_I passes one array for
    // both. After the store a negative input would already be NaN, which is not below 0.0, and the
    // warning would be lost. Negative zero and NaN inputs are not counted.
    negatives += pSrc[i] < 0.0;
    pDst[i] = std::sqrt(pSrc[i]);
  }
  return negatives;
}

}  // namespace

#pragma GCC pop_options

IppStatus ippsSqrt_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  // The warning is raised only after the whole array has been written, so the roots of the other
  // elements are valid even when it is returned.
  return SqrtCountingNegatives(pSrc, pDst, len) > 0 ? ippStsSqrtNegArg : ippStsNoErr;
}

IppStatus ippsSqrt_64f_I(Ipp64f* pSrcDst, int len) { return ippsSqrt_64f(pSrcDst, pSrcDst, len); }

IppStatus ippsAbs_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pSrc, pDst), len, [&](int i) { pDst[i] = std::fabs(pSrc[i]); });
}

IppStatus ippsAbs_64f_I(Ipp64f* pSrcDst, int len) { return ippsAbs_64f(pSrcDst, pSrcDst, len); }

IppStatus ippsSum_64f(const Ipp64f* pSrc, int len, Ipp64f* pSum) {
  if (const IppStatus status = Check(len, pSrc, pSum); status != ippStsNoErr) return status;
  // Adds strictly from first to last into a local. Regrouping the additions could change the
  // rounding of the result.
  double sum = 0.0;
  for (int i = 0; i < len; ++i) sum += pSrc[i];
  *pSum = sum;
  return ippStsNoErr;
}

IppStatus ippsNorm_L2_64f(const Ipp64f* pSrc, int len, Ipp64f* pNorm) {
  if (const IppStatus status = Check(len, pSrc, pNorm); status != ippStsNoErr) return status;
  // The first pass finds the largest absolute value and the second sums squares relative to it.
  // For 3e200 and 4e200, whose squares overflow, the ratios are 0.75 and 1, their squares sum to
  // 1.5625, the root is 1.25 and the norm 5e200.
  double largest = 0.0;
  for (int i = 0; i < len; ++i) largest = std::max(largest, std::fabs(pSrc[i]));
  // Dividing by a largest value of zero or infinity would turn elements into NaN (0 / 0, or
  // infinity over infinity), so that value is itself returned as the norm.
  if (largest == 0.0 || !std::isfinite(largest)) {
    *pNorm = largest;
    return ippStsNoErr;
  }
  double sum = 0.0;
  for (int i = 0; i < len; ++i) {
    const double scaled = pSrc[i] / largest;
    sum += scaled * scaled;
  }
  *pNorm = largest * std::sqrt(sum);
  return ippStsNoErr;
}

IppStatus ippsMean_64f(const Ipp64f* pSrc, int len, Ipp64f* pMean) {
  double sum = 0.0;
  // The sum goes to a local, so pMean is untouched if this fails. Success also proves len
  // positive, which the division below relies on.
  if (const IppStatus status = ippsSum_64f(pSrc, len, &sum); status != ippStsNoErr) return status;
  if (!pMean) return ippStsNullPtrErr;
  *pMean = sum / len;
  return ippStsNoErr;
}

IppStatus ippsDotProd_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, int len, Ipp64f* pDp) {
  if (const IppStatus status = Check(len, pSrc1, pSrc2, pDp); status != ippStsNoErr) return status;
  double sum = 0.0;
  for (int i = 0; i < len; ++i) sum += pSrc1[i] * pSrc2[i];
  *pDp = sum;
  return ippStsNoErr;
}

IppStatus ippsMax_64f(const Ipp64f* pSrc, int len, Ipp64f* pMax) {
  int index = 0;
  if (!pMax) return ippStsNullPtrErr;
  // Shares the search of ippsMaxIndx_64f and drops the index, so both calls treat ties and NaN
  // alike.
  return ippsMaxIndx_64f(pSrc, len, pMax, &index);
}

IppStatus ippsMin_64f(const Ipp64f* pSrc, int len, Ipp64f* pMin) {
  if (const IppStatus status = Check(len, pSrc, pMin); status != ippStsNoErr) return status;
  // Starting from the first element is valid because Check has ruled out an empty array. A start
  // of 0 would wrongly win over an array of positive values.
  double low = pSrc[0];
  for (int i = 1; i < len; ++i)
    if (pSrc[i] < low) low = pSrc[i];
  *pMin = low;
  return ippStsNoErr;
}

IppStatus ippsMaxIndx_64f(const Ipp64f* pSrc, int len, Ipp64f* pMax, int* pIndx) {
  if (const IppStatus status = Check(len, pSrc, pMax, pIndx); status != ippStsNoErr) return status;
  // The strict comparison below keeps the earliest of equal maxima: 2, 5, 5 gives index 1. A NaN
  // further on is never picked, but one at index 0 stays, since nothing compares greater than it.
  int best = 0;
  for (int i = 1; i < len; ++i)
    if (pSrc[i] > pSrc[best]) best = i;
  *pMax = pSrc[best];
  *pIndx = best;
  return ippStsNoErr;
}

IppStatus ippsMagnitude_64fc(const Ipp64fc* pSrc, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pSrc, pDst), len, [&](int i) {
    const double re = pSrc[i].re;
    const double im = pSrc[i].im;
    const double square = re * re + im * im;
    // A part above about 1.3e154 has a square beyond the range of double, though the magnitude
    // itself may fit: 3e200 and 4e200 square to infinity, and hypot still gives 5e200.
    pDst[i] = std::isinf(square) ? std::hypot(re, im) : std::sqrt(square);
  });
}

IppStatus ippsPhase_64fc(const Ipp64fc* pSrc, Ipp64f* pDst, int len) {
  // atan2 takes the imaginary part first and uses both signs to find the quadrant: -1 + 0j gives
  // pi, where the arctangent of im / re would give 0. A zero real part needs no special case.
  return ForEach(Check(len, pSrc, pDst), len, [&](int i) { pDst[i] = std::atan2(pSrc[i].im, pSrc[i].re); });
}

IppStatus ippsPowerSpectr_64fc(const Ipp64fc* pSrc, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pSrc, pDst), len, [&](int i) {
    const double re = pSrc[i].re;
    const double im = pSrc[i].im;
    // Unlike the magnitude calls there is no fallback for overflow: the square is the result
    // itself, so one beyond the range of double comes out as infinity.
    pDst[i] = re * re + im * im;
  });
}

IppStatus ippsPowerSpectr_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len) {
  return ForEach(Check(len, pSrcRe, pSrcIm, pDst), len,
                 [&](int i) { pDst[i] = pSrcRe[i] * pSrcRe[i] + pSrcIm[i] * pSrcIm[i]; });
}

IppStatus ippsConj_64fc_I(Ipp64fc* pSrcDst, int len) {
  return ForEach(Check(len, pSrcDst), len, [&](int i) { pSrcDst[i].im = -pSrcDst[i].im; });
}

IppStatus ippsRealToCplx_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64fc* pDst, int len) {
  // Check would reject a single missing source, so the sources are tested here and only pDst goes
  // through it. With pSrcIm null, a real value 5 becomes 5 + 0j.
  if (!pSrcRe && !pSrcIm) return ippStsNullPtrErr;
  return ForEach(Check(len, pDst), len, [&](int i) {
    pDst[i] = {pSrcRe ? pSrcRe[i] : 0.0, pSrcIm ? pSrcIm[i] : 0.0};
  });
}

IppStatus ippsCplxToReal_64fc(const Ipp64fc* pSrc, Ipp64f* pDstRe, Ipp64f* pDstIm, int len) {
  return ForEach(Check(len, pSrc, pDstRe, pDstIm), len, [&](int i) {
    // The pair is copied before either store, so writing the real part cannot alter the imaginary
    // part still to be written.
    const Ipp64fc value = pSrc[i];
    pDstRe[i] = value.re;
    pDstIm[i] = value.im;
  });
}

IppStatus ippsReal_64fc(const Ipp64fc* pSrc, Ipp64f* pDstRe, int len) {
  return ForEach(Check(len, pSrc, pDstRe), len, [&](int i) { pDstRe[i] = pSrc[i].re; });
}

IppStatus ippsImag_64fc(const Ipp64fc* pSrc, Ipp64f* pDstIm, int len) {
  return ForEach(Check(len, pSrc, pDstIm), len, [&](int i) { pDstIm[i] = pSrc[i].im; });
}

IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp64f));
  return ippStsNoErr;
}

#pragma GCC push_options
#pragma GCC optimize("tree-vectorize")

namespace {

// A scaled copy is bound by its stores (a record scaled on its way into place): the widest lanes store the
// most per instruction.
PM_WIDE_VECTOR_CLONES void ScaledCopy(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len) {
  for (int i = 0; i < len; ++i) pDst[i] = pSrc[i] * val;
}

}  // namespace

#pragma GCC pop_options

IppStatus ippsMulC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len) {
  if (const IppStatus status = Check(len, pSrc, pDst); status != ippStsNoErr) return status;
  // ScaledCopy checks nothing itself, so the test above must come first. Any factor is accepted,
  // zero included.
  ScaledCopy(pSrc, val, pDst, len);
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
  // Per element this is the same calculation as ippsMagnitude_64fc, for parts held in separate
  // arrays; a change to the overflow handling belongs in both.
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
    // Magnitude 2 at phase pi / 2 gives an imaginary part of 2 and a real part of about 1.2e-16
    // rather than exactly 0, because pi / 2 is itself rounded.
    pDstRe[i] = magnitude * std::cos(phase);
    pDstIm[i] = magnitude * std::sin(phase);
  }
  return ippStsNoErr;
}

IppStatus ippsMinMax_64f(const Ipp64f* pSrc, int len, Ipp64f* pMin, Ipp64f* pMax) {
  if (const IppStatus status = Check(len, pSrc, pMin, pMax); status != ippStsNoErr) return status;
  // Both extremes start from the first element, so a single value is returned as minimum and
  // maximum alike. The results stay in locals until the scan ends: 4, 1, 7 gives 1 and 7.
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
