#pragma once
// The signal-processing calls the program makes, under their ipps names, argument order and status codes
// (double precision). Every call checks its pointers (ippStsNullPtrErr) and its lengths (ippStsSizeErr for a
// length <= 0) before it touches anything, so a failed call leaves all outputs as they were.
// Input and output may be the same array wherever an element's result depends only on that element.

#include <cstdint>

using Ipp8u = std::uint8_t;
using Ipp64f = double;

struct Ipp64fc {
  Ipp64f re;
  Ipp64f im;
};

// Negative values are errors, positive ones warnings (the call did its work). Callers compare with
// ippStsNoErr only; the values below the common ones are this layer's own.
enum IppStatus : int {
  ippStsMaskSizeErr = -35,
  ippStsToneFreqErr = -34,
  ippStsTonePhaseErr = -33,
  ippStsToneMagnErr = -32,
  ippStsRelFreqErr = -31,
  ippStsSampleFactorErr = -30,
  ippStsSamplePhaseErr = -29,
  ippStsContextMatchErr = -17,
  ippStsFftFlagErr = -16,
  ippStsFftOrderErr = -15,
  ippStsDivByZeroErr = -10,
  ippStsMemAllocErr = -9,
  ippStsNullPtrErr = -8,
  ippStsSizeErr = -6,
  ippStsBadArgErr = -5,
  ippStsNoErr = 0,
  ippStsSqrtNegArg = 3,
  ippStsEvenMedianMaskSize = 4,
};

// Comparisons of the threshold calls.
enum IppCmpOp : int {
  ippCmpLess = 0,
  ippCmpLessEq = 1,
  ippCmpEq = 2,
  ippCmpGreaterEq = 3,
  ippCmpGreater = 4,
};

enum IppHintAlgorithm : int {
  ippAlgHintNone = 0,
  ippAlgHintFast = 1,
  ippAlgHintAccurate = 2,
};

// Scaling flags of the transforms: which direction is divided by N (or both by sqrt N, or neither).
constexpr int IPP_FFT_DIV_FWD_BY_N = 1;
constexpr int IPP_FFT_DIV_INV_BY_N = 2;
constexpr int IPP_FFT_DIV_BY_SQRTN = 4;
constexpr int IPP_FFT_NODIV_BY_ANY = 8;

// Opaque transform descriptions and filter states; made by the InitAlloc calls, freed by the Free calls (null is
// accepted and ignored by every Free call).
struct IppsFFTSpec_R_64f;
struct IppsFFTSpec_C_64f;
struct IppsDFTSpec_R_64f;
struct IppsFIRState_64f;
struct IppsIIRState_64f;

// ---- Memory --------------------------------------------------------------------------------------------
// Aligned block of len bytes; null for len <= 0 or when memory runs out. Freed with ippsFree (null ignored).
Ipp8u* ippsMalloc_8u(int len);
void ippsFree(void* ptr);

// ---- Transforms ----------------------------------------------------------------------------------------
// Real forward transforms write the CCS packing: re/im of line 0, line 1, ... line N/2, that is N + 2 values
// for even N (N + 1 for odd N); the imaginary parts of line 0 and (even N) line N/2 are 0.
// The work buffer may be null (the call then finds its own scratch). A real transform's set-up with
// ippAlgHintNone is immediate; with the other hints it measures the fastest way once per length in the process
// (up to seconds for the largest lengths). Both give the same values.
IppStatus ippsFFTInitAlloc_R_64f(IppsFFTSpec_R_64f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint);
IppStatus ippsFFTInitAlloc_C_64f(IppsFFTSpec_C_64f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint);
IppStatus ippsFFTGetBufSize_R_64f(const IppsFFTSpec_R_64f* pFFTSpec, int* pBufferSize);
IppStatus ippsFFTGetBufSize_C_64f(const IppsFFTSpec_C_64f* pFFTSpec, int* pBufferSize);
IppStatus ippsFFTFwd_RToCCS_64f(const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec,
                                Ipp8u* pBuffer);
// Complex transforms on split arrays (real parts and imaginary parts apart, 2^order values each).
IppStatus ippsFFTFwd_CToC_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              const IppsFFTSpec_C_64f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_CToC_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              const IppsFFTSpec_C_64f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_CToC_64f_I(Ipp64f* pSrcDstRe, Ipp64f* pSrcDstIm, const IppsFFTSpec_C_64f* pFFTSpec,
                                Ipp8u* pBuffer);
IppStatus ippsFFTFree_R_64f(IppsFFTSpec_R_64f* pFFTSpec);
IppStatus ippsFFTFree_C_64f(IppsFFTSpec_C_64f* pFFTSpec);

// Real transform of any length.
IppStatus ippsDFTInitAlloc_R_64f(IppsDFTSpec_R_64f** ppDFTSpec, int length, int flag, IppHintAlgorithm hint);
IppStatus ippsDFTGetBufSize_R_64f(const IppsDFTSpec_R_64f* pDFTSpec, int* pBufferSize);
IppStatus ippsDFTFwd_RToCCS_64f(const Ipp64f* pSrc, Ipp64f* pDst, const IppsDFTSpec_R_64f* pDFTSpec,
                                Ipp8u* pBuffer);
IppStatus ippsDFTFree_R_64f(IppsDFTSpec_R_64f* pDFTSpec);

namespace pm {

// True when an array starts where the transforms' SIMD plans can run on it. Every ippsMalloc_8u block does,
// and so does every block of the C++ allocator (std::vector, new[]), so the program's sample buffers run the
// fast plans; an array starting at an odd double inside such a block runs the slower unaligned plan.
bool IsSimdAligned(const void* p);

enum class TransformPlan { kNone, kSimd, kUnaligned };
// The plan the calling thread's last transform ran (kNone before its first). A real transform runs the SIMD
// plan when its input and output are both SIMD-aligned, the unaligned plan otherwise; a complex transform
// always runs the SIMD plan, on its aligned copy in the work buffer.
TransformPlan LastTransformPlan();

// The transform plans made so far in the process. A plan is made once per length, kind and alignment and kept
// for the rest of the process, whatever the specs set up and freed.
int TransformPlansMade();

}  // namespace pm

// ---- Filters -------------------------------------------------------------------------------------------
// FIR: y[n] = sum over k of pTaps[k] * x[n - k]. pDlyLine (tapsLen values, oldest first, the last one the
// sample just before the first input) or null for a zero delay line. The delay line is kept across calls, so
// consecutive blocks filter as one signal. Each output's sum runs in partial sums, not in tap order, and taps
// equal to their reverse are folded (the two samples a tap weights added first, then, on processors with fused
// multiply-add, multiplied and added with one rounding): an output differs from the sum in tap order by at
// most 1e-12 of the sum of |pTaps[k] x[n - k]|. The plain and the multi-rate filter give the same values for
// the same outputs, whatever the blocks.
IppStatus ippsFIRInitAlloc_64f(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen,
                               const Ipp64f* pDlyLine);
IppStatus ippsFIR_64f(const Ipp64f* pSrc, Ipp64f* pDst, int numIters, IppsFIRState_64f* pState);
IppStatus ippsFIR_64f_I(Ipp64f* pSrcDst, int numIters, IppsFIRState_64f* pState);
IppStatus ippsFIRFree_64f(IppsFIRState_64f* pState);
// New taps, as many as the state was set up with, for the outputs from now on; the delay line and the phase
// stay, so the signal goes on without a break. Zero taps at either end cost nothing (a short filter padded with
// zeros keeps the delay of a longer one), nor do the zero taps of a half-band low-pass.
IppStatus ippsFIRSetTaps_64f(const Ipp64f* pTaps, IppsFIRState_64f* pState);
// Multi-rate FIR: the filter of ippsFIRInitAlloc_64f whose output keeps only samples downPhase,
// downPhase + downFactor, ... of the full-rate output, computing no other. ippsFIR_64f on such a state reads
// numIters x downFactor inputs and writes numIters outputs; the delay line and the phase carry across calls.
// This stand-in decimates only: upFactor must be 1 and upPhase 0 (else ippStsSampleFactorErr or
// ippStsSamplePhaseErr); 0 <= downPhase < downFactor.
IppStatus ippsFIRMRInitAlloc_64f(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen, int upFactor,
                                 int upPhase, int downFactor, int downPhase, const Ipp64f* pDlyLine);

// Biquad cascade: six taps per section, b0 b1 b2 a0 a1 a2, with
// a0 y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]; a0 = 0 is ippStsDivByZeroErr.
// pDlyLine (two values per section, the transposed-form state) or null for a zero start.
IppStatus ippsIIRInitAlloc_BiQuad_64f(IppsIIRState_64f** ppState, const Ipp64f* pTaps, int numBq,
                                      const Ipp64f* pDlyLine);
IppStatus ippsIIR_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len, IppsIIRState_64f* pState);
IppStatus ippsIIR_64f_I(Ipp64f* pSrcDst, int len, IppsIIRState_64f* pState);
IppStatus ippsIIRFree_64f(IppsIIRState_64f* pState);

namespace pm {

// The most cascades IIRLanes_64f_I runs side by side.
inline constexpr int kIirLanes = 4;

// count (1 .. kIirLanes) biquad cascades of the same section count, each over its own block of len samples in
// place, run side by side, a vector lane per cascade: a cascade alone waits on its own feedback, so up to four
// take about the time of one. Each cascade's outputs and delay line are those ippsIIR_64f_I gives, bit for bit
// (per lane the same operations in the same order). ippStsSizeErr for another count, len <= 0 or differing
// section counts; ippStsBadArgErr for a state given twice; nothing is touched on an error.
IppStatus IIRLanes_64f_I(Ipp64f* const* pSrcDst, IppsIIRState_64f* const* pStates, int count, int len);

}  // namespace pm

// Keeps every factor-th sample starting at *pPhase (0 <= phase < factor); *pDstLen receives the count and
// *pPhase the phase that continues the sequence in the next block.
IppStatus ippsSampleDown_64f(const Ipp64f* pSrc, int srcLen, Ipp64f* pDst, int* pDstLen, int factor, int* pPhase);
// Writes srcLen * factor values: each input at position phase + i * factor, zeros between.
IppStatus ippsSampleUp_64f(const Ipp64f* pSrc, int srcLen, Ipp64f* pDst, int* pDstLen, int factor, int* pPhase);

// One DFT term: *pVal = sum of pSrc[n] * exp(-j 2 pi rFreq n), 0 <= rFreq < 1.
IppStatus ippsGoertz_64f(const Ipp64f* pSrc, int len, Ipp64fc* pVal, Ipp64f rFreq);
// pDst[n] = magn * exp(j (2 pi rFreq n + phase)); magn > 0, 0 <= rFreq < 1, 0 <= phase < 2 pi. *pPhase
// becomes the phase of the sample after the last one (wrapped into [0, 2 pi)).
IppStatus ippsTone_Direct_64fc(Ipp64fc* pDst, int len, Ipp64f magn, Ipp64f rFreq, Ipp64f* pPhase,
                               IppHintAlgorithm hint);

// Running median: pDst[i] is the median of the mask of maskSize values centred on i; near the ends the mask
// is shortened to the values that exist (an even count gives the mean of its two middle values). An even
// mask size is taken one smaller (warning ippStsEvenMedianMaskSize); a mask size below 1 is
// ippStsMaskSizeErr. NaN counts as larger than every number. pSrc and pDst may be the same array.
// O(len log maskSize).
IppStatus ippsFilterMedian_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len, int maskSize);

// ---- Vector arithmetic ---------------------------------------------------------------------------------
// The _I forms work in place: pSrcDst op= pSrc (or val).
IppStatus ippsMul_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len);
IppStatus ippsMul_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len);
IppStatus ippsMul_64fc(const Ipp64fc* pSrc1, const Ipp64fc* pSrc2, Ipp64fc* pDst, int len);
IppStatus ippsMul_64fc_I(const Ipp64fc* pSrc, Ipp64fc* pSrcDst, int len);
IppStatus ippsMulC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsMulC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);
IppStatus ippsAdd_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len);
IppStatus ippsAdd_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len);
IppStatus ippsAdd_64fc_I(const Ipp64fc* pSrc, Ipp64fc* pSrcDst, int len);
// pSrcDst -= pSrc.
IppStatus ippsSub_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len);
IppStatus ippsAddC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsAddC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);
// val = 0 is ippStsDivByZeroErr (nothing written).
IppStatus ippsDivC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsDivC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);
IppStatus ippsSqr_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsSqr_64f_I(Ipp64f* pSrcDst, int len);
// A negative input gives NaN in its place and the warning ippStsSqrtNegArg.
IppStatus ippsSqrt_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsSqrt_64f_I(Ipp64f* pSrcDst, int len);
IppStatus ippsAbs_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsAbs_64f_I(Ipp64f* pSrcDst, int len);
// ippCmpLess: every value below level becomes level; ippCmpGreater: every value above it. NaN stays. Other
// comparisons are ippStsBadArgErr (nothing written).
IppStatus ippsThreshold_64f_I(Ipp64f* pSrcDst, int len, Ipp64f level, IppCmpOp relOp);

// ---- Statistics ----------------------------------------------------------------------------------------
IppStatus ippsSum_64f(const Ipp64f* pSrc, int len, Ipp64f* pSum);
IppStatus ippsMean_64f(const Ipp64f* pSrc, int len, Ipp64f* pMean);
IppStatus ippsDotProd_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, int len, Ipp64f* pDp);
// sqrt(sum of squares), scaled so that large or tiny values neither overflow nor underflow.
IppStatus ippsNorm_L2_64f(const Ipp64f* pSrc, int len, Ipp64f* pNorm);
IppStatus ippsMax_64f(const Ipp64f* pSrc, int len, Ipp64f* pMax);
IppStatus ippsMin_64f(const Ipp64f* pSrc, int len, Ipp64f* pMin);
IppStatus ippsMinMax_64f(const Ipp64f* pSrc, int len, Ipp64f* pMin, Ipp64f* pMax);
// Largest value and the index of its first occurrence.
IppStatus ippsMaxIndx_64f(const Ipp64f* pSrc, int len, Ipp64f* pMax, int* pIndx);

// ---- Complex values ------------------------------------------------------------------------------------
// sqrt(re^2 + im^2), without overflow for large parts.
IppStatus ippsMagnitude_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len);
IppStatus ippsMagnitude_64fc(const Ipp64fc* pSrc, Ipp64f* pDst, int len);
// atan2(im, re) in radians, -pi to pi.
IppStatus ippsPhase_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len);
IppStatus ippsPhase_64fc(const Ipp64fc* pSrc, Ipp64f* pDst, int len);
// re^2 + im^2.
IppStatus ippsPowerSpectr_64fc(const Ipp64fc* pSrc, Ipp64f* pDst, int len);
IppStatus ippsPowerSpectr_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDst, int len);
IppStatus ippsConj_64fc_I(Ipp64fc* pSrcDst, int len);
// re = magn * cos(phase), im = magn * sin(phase); phase in radians.
IppStatus ippsPolarToCart_64f(const Ipp64f* pSrcMagn, const Ipp64f* pSrcPhase, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              int len);
// Either source may be null (its parts are then 0), not both.
IppStatus ippsRealToCplx_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64fc* pDst, int len);
IppStatus ippsCplxToReal_64fc(const Ipp64fc* pSrc, Ipp64f* pDstRe, Ipp64f* pDstIm, int len);
IppStatus ippsReal_64fc(const Ipp64fc* pSrc, Ipp64f* pDstRe, int len);
IppStatus ippsImag_64fc(const Ipp64fc* pSrc, Ipp64f* pDstIm, int len);

// ---- Copy and fill -------------------------------------------------------------------------------------
// Copy and Move both allow overlapping arrays.
IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsCopy_64fc(const Ipp64fc* pSrc, Ipp64fc* pDst, int len);
IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsMove_64fc(const Ipp64fc* pSrc, Ipp64fc* pDst, int len);
IppStatus ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsSet_64fc(Ipp64fc val, Ipp64fc* pDst, int len);
IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len);
IppStatus ippsZero_64f(Ipp64f* pDst, int len);
IppStatus ippsZero_64fc(Ipp64fc* pDst, int len);
IppStatus ippsZero_8u(Ipp8u* pDst, int len);
// The order of the values reversed in place.
IppStatus ippsFlip_64f_I(Ipp64f* pSrcDst, int len);
