// The FFT and DFT calls over FFTW3. FFTW's planner is not thread-safe, so every plan is made under one lock;
// plans are shared per length, kind and alignment by every spec that needs them and executed with the
// new-array functions, which are safe from any thread. A plan, once made, stays for the rest of the process:
// every measurement sets its transforms up again, and a plan released with its last spec would be made again
// (measured again) by the next measurement. The program meets a handful of lengths.
//
// A plan runs only on arrays with the alignment it was made for. Arrays that start where FFTW's SIMD code
// wants them (every ippsMalloc_8u block and every block of the C++ allocator) run a measured SIMD plan; a
// real transform on arrays that start anywhere else runs an FFTW_UNALIGNED plan, which takes any address but
// turns the SIMD code off (about half the speed). Measuring costs up to a few seconds for the largest lengths,
// once per length in a process: FFTW keeps what it learnt for the next plan of that length. A real transform
// set up with ippAlgHintNone is not measured: its plans are estimated at once, for callers that cannot wait
// (a user-interface thread showing a block of a length it has not seen); they give the same values.
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

constexpr int kMaxOrder = 26;
constexpr unsigned kSimdFlags = FFTW_MEASURE;
constexpr unsigned kEstimatedSimdFlags = FFTW_ESTIMATE;
constexpr unsigned kUnalignedFlags = FFTW_ESTIMATE | FFTW_UNALIGNED;
// Work buffers are used from their first address at the ippsMalloc_8u alignment.
constexpr int kBufferAlignSlack = 64;

// FFTW's SIMD code wants 16-byte boundaries; the tests check that at run time.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "sample vectors must start at a SIMD boundary");

thread_local pm::TransformPlan t_lastPlan = pm::TransformPlan::kNone;

enum class PlanKind { kRealForward, kComplexForward, kComplexInverse };
// How a plan is made: the SIMD plan measured or estimated, or the unaligned plan (always estimated).
enum class PlanMode { kMeasuredSimd, kEstimatedSimd, kUnaligned };
using PlanKey = std::tuple<PlanKind, int, PlanMode>;


std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// Never destroyed: a transform may still run on a thread that outlives the statics at exit.
std::map<PlanKey, fftw_plan>& PlanCache() {
  static auto* cache = new std::map<PlanKey, fftw_plan>;
  return *cache;
}

int plansMade = 0;  // under the planner lock

unsigned PlanFlags(PlanMode mode) {
  switch (mode) {
    case PlanMode::kMeasuredSimd: return kSimdFlags;
    case PlanMode::kEstimatedSimd: return kEstimatedSimdFlags;
    case PlanMode::kUnaligned: break;
  }
  return kUnalignedFlags;
}

// The planning arrays come from fftw_alloc, so a SIMD plan is made for FFTW's own alignment.
fftw_plan MakePlan(PlanKind kind, int n, PlanMode mode) {
  const unsigned flags = PlanFlags(mode);
  if (kind == PlanKind::kRealForward) {
    double* in = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = (in && out) ? fftw_plan_dft_r2c_1d(n, in, out, flags) : nullptr;
    fftw_free(in);
    fftw_free(out);
    return plan;
  }
  // Complex plans run in place on the interleaved copy in the work buffer.
  fftw_complex* data = fftw_alloc_complex(static_cast<std::size_t>(n));
  const int sign = kind == PlanKind::kComplexForward ? FFTW_FORWARD : FFTW_BACKWARD;
  fftw_plan plan = data ? fftw_plan_dft_1d(n, data, data, sign, flags) : nullptr;
  fftw_free(data);
  return plan;
}

// The plan of the key, made on first use; null when FFTW cannot make it (nothing is kept then).
fftw_plan AcquirePlan(PlanKind kind, int n, PlanMode mode) {
  std::lock_guard<std::mutex> guard(PlannerLock());
  const PlanKey key{kind, n, mode};
  const auto found = PlanCache().find(key);
  if (found != PlanCache().end()) return found->second;
  fftw_plan plan = MakePlan(kind, n, mode);
  if (!plan) return nullptr;
  ++plansMade;
  PlanCache().emplace(key, plan);
  return plan;
}

bool ValidFlag(int flag) {
  return flag == IPP_FFT_DIV_FWD_BY_N || flag == IPP_FFT_DIV_INV_BY_N || flag == IPP_FFT_DIV_BY_SQRTN ||
         flag == IPP_FFT_NODIV_BY_ANY;
}

double ForwardScale(int flag, int n) {
  if (flag == IPP_FFT_DIV_FWD_BY_N) return 1.0 / n;
  return flag == IPP_FFT_DIV_BY_SQRTN ? 1.0 / std::sqrt(static_cast<double>(n)) : 1.0;
}

double InverseScale(int flag, int n) {
  if (flag == IPP_FFT_DIV_INV_BY_N) return 1.0 / n;
  return flag == IPP_FFT_DIV_BY_SQRTN ? 1.0 / std::sqrt(static_cast<double>(n)) : 1.0;
}

// Scratch of `bytes` bytes at a SIMD boundary: in the caller's work buffer when there is one, else in
// `fallback`.
void* Scratch(Ipp8u* buffer, std::size_t bytes, std::vector<double>& fallback) {
  if (!buffer) {
    fallback.resize((bytes + kBufferAlignSlack + sizeof(double) - 1) / sizeof(double));
    buffer = reinterpret_cast<Ipp8u*>(fallback.data());
  }
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t aligned = (address + kBufferAlignSlack - 1) & ~std::uintptr_t{kBufferAlignSlack - 1};
  return buffer + (aligned - address);
}

bool Overlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + bBytes && pb < pa + aBytes;
}

// A real forward transform of length n, shared by the FFT and DFT specs.
struct RealTransform {
  int n = 0;
  int flag = 0;
  PlanMode simdMode = PlanMode::kMeasuredSimd;
  fftw_plan simd = nullptr;
  fftw_plan unaligned = nullptr;

  bool Acquire() {
    simd = AcquirePlan(PlanKind::kRealForward, n, simdMode);
    unaligned = simd ? AcquirePlan(PlanKind::kRealForward, n, PlanMode::kUnaligned) : nullptr;
    return unaligned != nullptr;
  }

  void Release() { simd = unaligned = nullptr; }

  fftw_plan PlanFor(const double* src, const double* dst) const {
    const bool aligned = pm::IsSimdAligned(src) && pm::IsSimdAligned(dst);
    t_lastPlan = aligned ? pm::TransformPlan::kSimd : pm::TransformPlan::kUnaligned;
    return aligned ? simd : unaligned;
  }

  IppStatus Forward(const Ipp64f* src, Ipp64f* dst, Ipp8u* buffer) const {
    const std::size_t inBytes = static_cast<std::size_t>(n) * sizeof(double);
    const int outCount = 2 * (n / 2 + 1);
    std::vector<double> fallback;
    if (Overlap(src, inBytes, dst, static_cast<std::size_t>(outCount) * sizeof(double))) {
      auto* copy = static_cast<double*>(Scratch(buffer, inBytes, fallback));
      std::memcpy(copy, src, inBytes);
      src = copy;
    }
    fftw_execute_dft_r2c(PlanFor(src, dst), const_cast<double*>(src), reinterpret_cast<fftw_complex*>(dst));
    const double scale = ForwardScale(flag, n);
    if (scale != 1.0) ippsMulC_64f_I(scale, dst, outCount);
    return ippStsNoErr;
  }

  int BufferSize() const { return n * static_cast<int>(sizeof(double)) + kBufferAlignSlack; }
};

}  // namespace

struct IppsFFTSpec_R_64f {
  RealTransform transform;
};

struct IppsDFTSpec_R_64f {
  RealTransform transform;
};

// The complex transforms run on their own aligned copy in the work buffer, so they need only SIMD plans.
struct IppsFFTSpec_C_64f {
  int n = 0;
  int flag = 0;
  fftw_plan forward = nullptr;
  fftw_plan inverse = nullptr;
};

namespace {

// Makes the set-up record of a real transform of length n; *ppSpec stays untouched on failure.
template <typename Spec>
IppStatus InitReal(Spec** ppSpec, int n, int flag, IppHintAlgorithm hint) {
  if (!ValidFlag(flag)) return ippStsFftFlagErr;
  Spec* spec = new (std::nothrow) Spec;
  if (!spec) return ippStsMemAllocErr;
  spec->transform.n = n;
  spec->transform.flag = flag;
  spec->transform.simdMode = hint == ippAlgHintNone ? PlanMode::kEstimatedSimd : PlanMode::kMeasuredSimd;
  if (!spec->transform.Acquire()) {
    spec->transform.Release();
    delete spec;
    return ippStsMemAllocErr;
  }
  *ppSpec = spec;
  return ippStsNoErr;
}

template <typename Spec>
void FreeReal(Spec* spec) {
  if (!spec) return;
  spec->transform.Release();
  delete spec;
}

// Runs a complex transform: interleave into the work buffer, transform there in place, split out scaled.
IppStatus RunComplex(const Ipp64f* srcRe, const Ipp64f* srcIm, Ipp64f* dstRe, Ipp64f* dstIm,
                     const IppsFFTSpec_C_64f* spec, Ipp8u* buffer, bool forward) {
  if (!srcRe || !srcIm || !dstRe || !dstIm || !spec) return ippStsNullPtrErr;
  const int n = spec->n;
  std::vector<double> fallback;
  auto* data = static_cast<fftw_complex*>(
      Scratch(buffer, static_cast<std::size_t>(n) * sizeof(fftw_complex), fallback));
  for (int i = 0; i < n; ++i) {
    data[i][0] = srcRe[i];
    data[i][1] = srcIm[i];
  }
  t_lastPlan = pm::TransformPlan::kSimd;
  fftw_execute_dft(forward ? spec->forward : spec->inverse, data, data);
  const double scale = forward ? ForwardScale(spec->flag, n) : InverseScale(spec->flag, n);
  for (int i = 0; i < n; ++i) {
    dstRe[i] = data[i][0] * scale;
    dstIm[i] = data[i][1] * scale;
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippsFFTInitAlloc_R_64f(IppsFFTSpec_R_64f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint) {
  if (!ppFFTSpec) return ippStsNullPtrErr;
  if (order < 0 || order > kMaxOrder) return ippStsFftOrderErr;
  return InitReal(ppFFTSpec, 1 << order, flag, hint);
}

IppStatus ippsDFTInitAlloc_R_64f(IppsDFTSpec_R_64f** ppDFTSpec, int length, int flag, IppHintAlgorithm hint) {
  if (!ppDFTSpec) return ippStsNullPtrErr;
  if (length <= 0 || length > (1 << kMaxOrder)) return ippStsSizeErr;
  return InitReal(ppDFTSpec, length, flag, hint);
}

IppStatus ippsFFTInitAlloc_C_64f(IppsFFTSpec_C_64f** ppFFTSpec, int order, int flag, IppHintAlgorithm) {
  if (!ppFFTSpec) return ippStsNullPtrErr;
  if (order < 0 || order > kMaxOrder) return ippStsFftOrderErr;
  if (!ValidFlag(flag)) return ippStsFftFlagErr;
  auto* spec = new (std::nothrow) IppsFFTSpec_C_64f;
  if (!spec) return ippStsMemAllocErr;
  spec->n = 1 << order;
  spec->flag = flag;
  spec->forward = AcquirePlan(PlanKind::kComplexForward, spec->n, PlanMode::kMeasuredSimd);
  spec->inverse = spec->forward ? AcquirePlan(PlanKind::kComplexInverse, spec->n, PlanMode::kMeasuredSimd) : nullptr;
  if (!spec->inverse) {
    ippsFFTFree_C_64f(spec);
    return ippStsMemAllocErr;
  }
  *ppFFTSpec = spec;
  return ippStsNoErr;
}

IppStatus ippsFFTGetBufSize_R_64f(const IppsFFTSpec_R_64f* pFFTSpec, int* pBufferSize) {
  if (!pFFTSpec || !pBufferSize) return ippStsNullPtrErr;
  *pBufferSize = pFFTSpec->transform.BufferSize();
  return ippStsNoErr;
}

IppStatus ippsDFTGetBufSize_R_64f(const IppsDFTSpec_R_64f* pDFTSpec, int* pBufferSize) {
  if (!pDFTSpec || !pBufferSize) return ippStsNullPtrErr;
  *pBufferSize = pDFTSpec->transform.BufferSize();
  return ippStsNoErr;
}

IppStatus ippsFFTGetBufSize_C_64f(const IppsFFTSpec_C_64f* pFFTSpec, int* pBufferSize) {
  if (!pFFTSpec || !pBufferSize) return ippStsNullPtrErr;
  *pBufferSize = pFFTSpec->n * static_cast<int>(sizeof(fftw_complex)) + kBufferAlignSlack;
  return ippStsNoErr;
}

IppStatus ippsFFTFwd_RToCCS_64f(const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec,
                                Ipp8u* pBuffer) {
  if (!pSrc || !pDst || !pFFTSpec) return ippStsNullPtrErr;
  return pFFTSpec->transform.Forward(pSrc, pDst, pBuffer);
}

IppStatus ippsDFTFwd_RToCCS_64f(const Ipp64f* pSrc, Ipp64f* pDst, const IppsDFTSpec_R_64f* pDFTSpec,
                                Ipp8u* pBuffer) {
  if (!pSrc || !pDst || !pDFTSpec) return ippStsNullPtrErr;
  return pDFTSpec->transform.Forward(pSrc, pDst, pBuffer);
}

IppStatus ippsFFTFwd_CToC_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              const IppsFFTSpec_C_64f* pFFTSpec, Ipp8u* pBuffer) {
  return RunComplex(pSrcRe, pSrcIm, pDstRe, pDstIm, pFFTSpec, pBuffer, true);
}

IppStatus ippsFFTInv_CToC_64f(const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64f* pDstRe, Ipp64f* pDstIm,
                              const IppsFFTSpec_C_64f* pFFTSpec, Ipp8u* pBuffer) {
  return RunComplex(pSrcRe, pSrcIm, pDstRe, pDstIm, pFFTSpec, pBuffer, false);
}

IppStatus ippsFFTInv_CToC_64f_I(Ipp64f* pSrcDstRe, Ipp64f* pSrcDstIm, const IppsFFTSpec_C_64f* pFFTSpec,
                                Ipp8u* pBuffer) {
  return RunComplex(pSrcDstRe, pSrcDstIm, pSrcDstRe, pSrcDstIm, pFFTSpec, pBuffer, false);
}

IppStatus ippsFFTFree_R_64f(IppsFFTSpec_R_64f* pFFTSpec) {
  FreeReal(pFFTSpec);
  return ippStsNoErr;
}

IppStatus ippsDFTFree_R_64f(IppsDFTSpec_R_64f* pDFTSpec) {
  FreeReal(pDFTSpec);
  return ippStsNoErr;
}

IppStatus ippsFFTFree_C_64f(IppsFFTSpec_C_64f* pFFTSpec) {
  delete pFFTSpec;
  return ippStsNoErr;
}

namespace pm {

bool IsSimdAligned(const void* p) {
  return fftw_alignment_of(static_cast<double*>(const_cast<void*>(p))) == 0;
}

TransformPlan LastTransformPlan() { return t_lastPlan; }

int TransformPlansMade() {
  std::lock_guard<std::mutex> guard(PlannerLock());
  return plansMade;
}

}  // namespace pm
