// FIR and biquad filters, sample-rate steps, the Goertzel term and the tone generator.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/dsp/VectorLoops.h"
#include "platform/dsp/IppsLanes.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Samples filtered per pass of the FIR; bounds the scratch line while keeping the inner loop long.
constexpr int kFirChunk = 4096;

}  // namespace

struct IppsFIRState_64f {
  // Taps reversed, so that output i is the dot product of them with line[i .. i + taps).
  std::vector<double> reversedTaps;
  // Taps equal to their reverse (the program's low-pass tables): each output adds the two samples that one tap
  // weights before multiplying, half the products.
  bool symmetric = false;
  // The last taps - 1 inputs (the delay line), followed by room for one chunk of new input.
  std::vector<double> line;
  // Multi-rate states keep every downFactor-th output; phase is the index, counted from the next input, of
  // the next output kept.
  int downFactor = 1;
  int phase = 0;
  // Scratch of the folded outputs: the line split into its downFactor phases, and per folded tap where its
  // front and back samples of the first output's window lie in them.
  std::vector<double> phaseLines;
  std::vector<const double*> fronts;
  std::vector<const double*> backs;
};

struct IppsIIRState_64f {
  struct Section {
    double b0, b1, b2, a1, a2;  // divided by a0
    double z1, z2;              // transposed direct form II state
  };
  std::vector<Section> sections;
};

// The FIR outputs and the biquad lanes are hot loops (see VectorLoops.h): four doubles per operation (eight in
// the folded FIR outputs, whose AVX-512 build takes them in one register), 256-bit registers in the AVX2 build,
// pairs of 128-bit ones in the baseline build, and the same results in every build (no FMA in any; every sum
// in an order written out below).
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize", "fp-contract=off")

namespace {

using V4 = double __attribute__((vector_size(32)));

// The helpers take and give vectors by reference: a vector passed by value would take another calling
// convention in each build.
[[gnu::always_inline]] inline void Load4(V4& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }

// h[0..3] x w[0..3] added to a.
[[gnu::always_inline]] inline void AddPlain4(V4& a, const double* h, const double* w) {
  V4 taps, samples;
  Load4(taps, h);
  Load4(samples, w);
  a += taps * samples;
}

[[gnu::always_inline]] inline double Sum4(const V4& v) { return (v[0] + v[2]) + (v[1] + v[3]); }

// One output of any taps: the plain dot product, in eight partial sums.
[[gnu::always_inline]] inline double PlainOutput(const double* h, int taps, const double* w) {
  V4 a0 = {};
  V4 a1 = {};
  int k = 0;
  for (; k + 8 <= taps; k += 8) {
    AddPlain4(a0, h + k, w + k);
    AddPlain4(a1, h + k + 4, w + k + 4);
  }
  if (k + 4 <= taps) {
    AddPlain4(a0, h + k, w + k);
    k += 4;
  }
  double y = Sum4(a0 + a1);
  for (; k < taps; ++k) y += h[k] * w[k];
  return y;
}

// Symmetric taps: output o is the sum over the first half of h[k] (front[k][o] + back[k][o]), front[k][o] and
// back[k][o] the two samples tap k weights, plus h[half] middle[o] for an odd count. Every output sums its
// products in tap order in two partial sums (even and odd k) and adds the middle product last, whichever
// lanes it is computed in, so the plain and the decimating filter give the same values for the same input.
// Against the unfolded sum in tap order the difference stays within a few units of rounding of
// sum |h[k] w[k]| (at most taps x 2^-52 of it), far below 1e-12 of it. Sixteen outputs share a pass over
// the taps: each tap's samples for them are consecutive in the phase lines, so no horizontal sums.
constexpr int kFoldedLanes = 16;

using V8 = double __attribute__((vector_size(64)));

[[gnu::always_inline]] inline void Load8(V8& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }

PM_WIDE_VECTOR_CLONES void FoldedOutputs(const double* h, int taps, const double* const* fronts,
                                         const double* const* backs, int outputs, double* dst) {
  const int half = taps / 2;
  const double* middle = taps % 2 != 0 ? fronts[half] : nullptr;
  int o = 0;
  for (; o + kFoldedLanes <= outputs; o += kFoldedLanes) {
    V8 even0 = {}, even1 = {}, odd0 = {}, odd1 = {};
    int k = 0;
    for (; k + 2 <= half; k += 2) {
      V8 f0, f1, b0, b1, g0, g1, c0, c1;
      Load8(f0, fronts[k] + o);
      Load8(f1, fronts[k] + o + 8);
      Load8(b0, backs[k] + o);
      Load8(b1, backs[k] + o + 8);
      Load8(g0, fronts[k + 1] + o);
      Load8(g1, fronts[k + 1] + o + 8);
      Load8(c0, backs[k + 1] + o);
      Load8(c1, backs[k + 1] + o + 8);
      even0 += h[k] * (f0 + b0);
      even1 += h[k] * (f1 + b1);
      odd0 += h[k + 1] * (g0 + c0);
      odd1 += h[k + 1] * (g1 + c1);
    }
    if (k < half) {
      V8 f0, f1, b0, b1;
      Load8(f0, fronts[k] + o);
      Load8(f1, fronts[k] + o + 8);
      Load8(b0, backs[k] + o);
      Load8(b1, backs[k] + o + 8);
      even0 += h[k] * (f0 + b0);
      even1 += h[k] * (f1 + b1);
    }
    V8 y0 = even0 + odd0, y1 = even1 + odd1;
    if (middle) {
      V8 m0, m1;
      Load8(m0, middle + o);
      Load8(m1, middle + o + 8);
      y0 += h[half] * m0;
      y1 += h[half] * m1;
    }
    __builtin_memcpy(dst + o, &y0, sizeof y0);
    __builtin_memcpy(dst + o + 8, &y1, sizeof y1);
  }
  // The last outputs one at a time, by the same operations in the same order.
  for (; o < outputs; ++o) {
    double even = 0.0, odd = 0.0;
    for (int k = 0; k < half; ++k) {
      const double term = h[k] * (fronts[k][o] + backs[k][o]);
      if (k % 2 == 0)
        even += term;
      else
        odd += term;
    }
    double y = even + odd;
    if (middle) y += h[half] * middle[o];
    dst[o] = y;
  }
}

// The outputs at first, first + step, ... below count, output i the taps over x[i .. i + taps); returns how
// many were written. Each output is computed alone, so the filter and the decimating filter give the same
// values for the same input.
PM_VECTOR_CLONES int PlainOutputs(const double* h, int taps, const double* x, int first, int step, int count,
                                  double* dst) {
  int produced = 0;
  for (int i = first; i < count; i += step) dst[produced++] = PlainOutput(h, taps, x + i);
  return produced;
}

// Four cascades' taps and delay lines, a lane each. Lanes without a cascade have zero taps and stay 0.
struct alignas(32) LaneSection {
  V4 b0, b1, b2, a1, a2;
  V4 z1, z2;
};

// Samples interleaved lane by lane per pass of the lanes: bounds the scratch while keeping the loop long.
constexpr int kLaneChunk = 256;

// One sample of every lane through one section: per lane the operations of RunIir in the same order.
[[gnu::always_inline]] inline void LaneStep(const LaneSection& c, V4& z1, V4& z2, V4& v) {
  const V4 x = v;
  const V4 y = c.b0 * x + z1;
  z1 = c.b1 * x - c.a1 * y + z2;
  z2 = c.b2 * x - c.a2 * y;
  v = y;
}

// The delay lines stay in registers across the samples: a count known at compile time unrolls the sections
// (the filter tree's cascades have five, the boards' DC-removing high-passes one); 0 takes the count at run
// time.
template <int Fixed>
[[gnu::always_inline]] inline void LanesBody(LaneSection* sections, int sectionCount, V4* samples, int len) {
  if constexpr (Fixed > 0) {
    V4 z1[Fixed], z2[Fixed];
    for (int s = 0; s < Fixed; ++s) {
      z1[s] = sections[s].z1;
      z2[s] = sections[s].z2;
    }
    for (int n = 0; n < len; ++n) {
      V4 v = samples[n];
      for (int s = 0; s < Fixed; ++s) LaneStep(sections[s], z1[s], z2[s], v);
      samples[n] = v;
    }
    for (int s = 0; s < Fixed; ++s) {
      sections[s].z1 = z1[s];
      sections[s].z2 = z2[s];
    }
  } else {
    for (int n = 0; n < len; ++n) {
      V4 v = samples[n];
      for (int s = 0; s < sectionCount; ++s) LaneStep(sections[s], sections[s].z1, sections[s].z2, v);
      samples[n] = v;
    }
  }
}

PM_VECTOR_CLONES void RunLanes(LaneSection* sections, int sectionCount, V4* samples, int len) {
  if (sectionCount == 5)
    LanesBody<5>(sections, sectionCount, samples, len);
  else if (sectionCount == 1)
    LanesBody<1>(sections, sectionCount, samples, len);
  else
    LanesBody<0>(sections, sectionCount, samples, len);
}

}  // namespace

#pragma GCC pop_options

namespace {

// The line split by phase: sample n of the line is phaseLines[(n % step) * stride + n / step], so the samples
// that one tap weights for consecutive kept outputs lie side by side.
const double* PhaseSample(const IppsFIRState_64f& state, const double* phases, int stride, int n, int step) {
  return step == 1 ? state.line.data() + n : phases + (n % step) * stride + n / step;
}

int FoldedKept(IppsFIRState_64f& state, int first, int step, int count, double* dst) {
  if (first >= count) return 0;
  const int taps = static_cast<int>(state.reversedTaps.size());
  const int length = taps - 1 + count;
  const int stride = (length + step - 1) / step;
  double* phases = state.phaseLines.data();
  if (step > 1) {
    const double* line = state.line.data();
    for (int r = 0; r < step; ++r) {
      double* to = phases + r * stride;
      for (int n = r, m = 0; n < length; n += step, ++m) to[m] = line[n];
    }
  }
  for (int k = 0; k <= taps / 2; ++k) {
    state.fronts[static_cast<std::size_t>(k)] = PhaseSample(state, phases, stride, first + k, step);
    state.backs[static_cast<std::size_t>(k)] = PhaseSample(state, phases, stride, first + taps - 1 - k, step);
  }
  const int outputs = (count - first + step - 1) / step;
  FoldedOutputs(state.reversedTaps.data(), taps, state.fronts.data(), state.backs.data(), outputs, dst);
  return outputs;
}

int KeptOutputs(IppsFIRState_64f& state, int first, int step, int count, double* dst) {
  if (state.symmetric) return FoldedKept(state, first, step, count, dst);
  const double* h = state.reversedTaps.data();
  const int taps = static_cast<int>(state.reversedTaps.size());
  return PlainOutputs(h, taps, state.line.data(), first, step, count, dst);
}

// Every step-th output from state->phase on, over len inputs in chunks through the line; step 1 keeps all.
void RunFirChunks(const Ipp64f* src, Ipp64f* dst, int len, IppsFIRState_64f* state, int step) {
  const int history = static_cast<int>(state->reversedTaps.size()) - 1;
  double* line = state->line.data();
  int produced = 0;
  for (int done = 0; done < len; done += kFirChunk) {
    const int count = std::min(kFirChunk, len - done);
    // The input is copied before any output of this chunk is written, which makes in-place filtering safe.
    std::copy(src + done, src + done + count, line + history);
    const int kept = KeptOutputs(*state, state->phase, step, count, dst + produced);
    state->phase += kept * step - count;
    produced += kept;
    std::copy(line + count, line + count + history, line);
  }
}

IppStatus RunFir(const Ipp64f* src, Ipp64f* dst, int len, IppsFIRState_64f* state) {
  if (!src || !dst || !state) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  const long long total = static_cast<long long>(len) * state->downFactor;
  if (total > 0x7FFFFFFF) return ippStsSizeErr;
  RunFirChunks(src, dst, static_cast<int>(total), state, state->downFactor);
  return ippStsNoErr;
}

IppStatus RunIir(const Ipp64f* src, Ipp64f* dst, int len, IppsIIRState_64f* state) {
  if (!src || !dst || !state) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  const Ipp64f* in = src;
  // Section by section over the whole block: the first reads the input, the others work in place on dst.
  for (IppsIIRState_64f::Section& s : state->sections) {
    double z1 = s.z1;
    double z2 = s.z2;
    for (int n = 0; n < len; ++n) {
      const double x = in[n];
      const double y = s.b0 * x + z1;
      z1 = s.b1 * x - s.a1 * y + z2;
      z2 = s.b2 * x - s.a2 * y;
      dst[n] = y;
    }
    s.z1 = z1;
    s.z2 = z2;
    in = dst;
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippsFIRInitAlloc_64f(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen,
                               const Ipp64f* pDlyLine) {
  if (!ppState || !pTaps) return ippStsNullPtrErr;
  if (tapsLen <= 0) return ippStsSizeErr;
  auto* state = new (std::nothrow) IppsFIRState_64f;
  if (!state) return ippStsMemAllocErr;
  try {
    state->reversedTaps.assign(pTaps, pTaps + tapsLen);
    std::reverse(state->reversedTaps.begin(), state->reversedTaps.end());
    state->symmetric = std::equal(pTaps, pTaps + tapsLen, state->reversedTaps.begin());
    state->line.assign(static_cast<std::size_t>(tapsLen - 1 + kFirChunk), 0.0);
    state->fronts.assign(static_cast<std::size_t>(tapsLen / 2 + 1), nullptr);
    state->backs.assign(static_cast<std::size_t>(tapsLen / 2 + 1), nullptr);
  } catch (const std::bad_alloc&) {
    delete state;
    return ippStsMemAllocErr;
  }
  if (pDlyLine) std::copy(pDlyLine + 1, pDlyLine + tapsLen, state->line.begin());
  *ppState = state;
  return ippStsNoErr;
}

IppStatus ippsFIRMRInitAlloc_64f(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen, int upFactor,
                                 int upPhase, int downFactor, int downPhase, const Ipp64f* pDlyLine) {
  if (!ppState || !pTaps) return ippStsNullPtrErr;
  if (tapsLen <= 0) return ippStsSizeErr;
  if (upFactor != 1 || downFactor <= 0) return ippStsSampleFactorErr;
  if (upPhase != 0 || downPhase < 0 || downPhase >= downFactor) return ippStsSamplePhaseErr;
  IppsFIRState_64f* state = nullptr;
  const IppStatus status = ippsFIRInitAlloc_64f(&state, pTaps, tapsLen, pDlyLine);
  if (status != ippStsNoErr) return status;
  state->downFactor = downFactor;
  state->phase = downPhase;
  if (state->symmetric && downFactor > 1) {
    try {
      state->phaseLines.assign(state->line.size() + static_cast<std::size_t>(downFactor), 0.0);
    } catch (const std::bad_alloc&) {
      delete state;
      return ippStsMemAllocErr;
    }
  }
  *ppState = state;
  return ippStsNoErr;
}

IppStatus ippsFIR_64f(const Ipp64f* pSrc, Ipp64f* pDst, int numIters, IppsFIRState_64f* pState) {
  return RunFir(pSrc, pDst, numIters, pState);
}

IppStatus ippsFIR_64f_I(Ipp64f* pSrcDst, int numIters, IppsFIRState_64f* pState) {
  return RunFir(pSrcDst, pSrcDst, numIters, pState);
}

IppStatus ippsFIRFree_64f(IppsFIRState_64f* pState) {
  delete pState;
  return ippStsNoErr;
}

IppStatus ippsIIRInitAlloc_BiQuad_64f(IppsIIRState_64f** ppState, const Ipp64f* pTaps, int numBq,
                                      const Ipp64f* pDlyLine) {
  if (!ppState || !pTaps) return ippStsNullPtrErr;
  if (numBq <= 0) return ippStsSizeErr;
  for (int s = 0; s < numBq; ++s)
    if (pTaps[6 * s + 3] == 0.0) return ippStsDivByZeroErr;
  auto* state = new (std::nothrow) IppsIIRState_64f;
  if (!state) return ippStsMemAllocErr;
  try {
    state->sections.resize(static_cast<std::size_t>(numBq));
  } catch (const std::bad_alloc&) {
    delete state;
    return ippStsMemAllocErr;
  }
  for (int s = 0; s < numBq; ++s) {
    const Ipp64f* t = pTaps + 6 * s;
    const double a0 = t[3];
    state->sections[s] = {t[0] / a0, t[1] / a0, t[2] / a0, t[4] / a0, t[5] / a0,
                          pDlyLine ? pDlyLine[2 * s] : 0.0, pDlyLine ? pDlyLine[2 * s + 1] : 0.0};
  }
  *ppState = state;
  return ippStsNoErr;
}

IppStatus ippsIIR_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len, IppsIIRState_64f* pState) {
  return RunIir(pSrc, pDst, len, pState);
}

IppStatus ippsIIR_64f_I(Ipp64f* pSrcDst, int len, IppsIIRState_64f* pState) {
  return RunIir(pSrcDst, pSrcDst, len, pState);
}

IppStatus ippsIIRFree_64f(IppsIIRState_64f* pState) {
  delete pState;
  return ippStsNoErr;
}

namespace {

// The lanes' checks; true when the lanes may run.
IppStatus CheckLanes(const void* const* blocks, IppsIIRState_64f* const* states, int count, int len) {
  if (!blocks || !states) return ippStsNullPtrErr;
  if (count <= 0 || count > pm::kIirLanes || len <= 0) return ippStsSizeErr;
  for (int l = 0; l < count; ++l) {
    if (!blocks[l] || !states[l]) return ippStsNullPtrErr;
    if (states[l]->sections.size() != states[0]->sections.size()) return ippStsSizeErr;
    for (int m = 0; m < l; ++m)
      if (states[m] == states[l]) return ippStsBadArgErr;
  }
  return ippStsNoErr;
}

// Lane l reads src[l] x inGains[l] and writes its output x outGains[l] to dst[l]; gains may be null (none).
IppStatus RunLanesScaled(const Ipp64f* const* src, const Ipp64f* inGains, Ipp64f* const* dst,
                         const Ipp64f* outGains, IppsIIRState_64f* const* states, int count, int len) {
  const int sectionCount = static_cast<int>(states[0]->sections.size());
  LaneSection stackSections[8];
  std::vector<LaneSection> heapSections;
  LaneSection* sections = stackSections;
  if (sectionCount > 8) {
    try {
      heapSections.resize(static_cast<std::size_t>(sectionCount));
    } catch (const std::bad_alloc&) {
      return ippStsMemAllocErr;
    }
    sections = heapSections.data();
  }
  for (int s = 0; s < sectionCount; ++s) {
    LaneSection& c = sections[s];
    c = LaneSection{};
    for (int l = 0; l < count; ++l) {
      const IppsIIRState_64f::Section& one = states[l]->sections[static_cast<std::size_t>(s)];
      c.b0[l] = one.b0;
      c.b1[l] = one.b1;
      c.b2[l] = one.b2;
      c.a1[l] = one.a1;
      c.a2[l] = one.a2;
      c.z1[l] = one.z1;
      c.z2[l] = one.z2;
    }
  }
  alignas(32) V4 samples[kLaneChunk];
  for (int done = 0; done < len; done += kLaneChunk) {
    const int n = std::min(kLaneChunk, len - done);
    for (int i = 0; i < n; ++i) {
      V4 v = {};
      if (inGains)
        for (int l = 0; l < count; ++l) v[l] = src[l][done + i] * inGains[l];
      else
        for (int l = 0; l < count; ++l) v[l] = src[l][done + i];
      samples[i] = v;
    }
    RunLanes(sections, sectionCount, samples, n);
    for (int l = 0; l < count; ++l) {
      double* out = dst[l] + done;
      if (outGains)
        for (int i = 0; i < n; ++i) out[i] = samples[i][l] * outGains[l];
      else
        for (int i = 0; i < n; ++i) out[i] = samples[i][l];
    }
  }
  for (int s = 0; s < sectionCount; ++s)
    for (int l = 0; l < count; ++l) {
      IppsIIRState_64f::Section& one = states[l]->sections[static_cast<std::size_t>(s)];
      one.z1 = sections[s].z1[l];
      one.z2 = sections[s].z2[l];
    }
  return ippStsNoErr;
}

}  // namespace

IppStatus pm::IIRLanes_64f_I(Ipp64f* const* pSrcDst, IppsIIRState_64f* const* pStates, int count, int len) {
  const IppStatus status = CheckLanes(reinterpret_cast<const void* const*>(pSrcDst), pStates, count, len);
  if (status != ippStsNoErr) return status;
  if (count == 1) return RunIir(pSrcDst[0], pSrcDst[0], len, pStates[0]);
  return RunLanesScaled(pSrcDst, nullptr, pSrcDst, nullptr, pStates, count, len);
}

IppStatus pm::IIRLanesScaled_64f(const Ipp64f* const* pSrc, const Ipp64f* pInGains, Ipp64f* const* pDst,
                                 const Ipp64f* pOutGains, IppsIIRState_64f* const* pStates, int count, int len) {
  if (!pDst || !pInGains || !pOutGains) return ippStsNullPtrErr;
  IppStatus status = CheckLanes(reinterpret_cast<const void* const*>(pSrc), pStates, count, len);
  if (status == ippStsNoErr) status = CheckLanes(reinterpret_cast<const void* const*>(pDst), pStates, count, len);
  if (status != ippStsNoErr) return status;
  return RunLanesScaled(pSrc, pInGains, pDst, pOutGains, pStates, count, len);
}

IppStatus ippsSampleDown_64f(const Ipp64f* pSrc, int srcLen, Ipp64f* pDst, int* pDstLen, int factor, int* pPhase) {
  if (!pSrc || !pDst || !pDstLen || !pPhase) return ippStsNullPtrErr;
  if (srcLen <= 0) return ippStsSizeErr;
  if (factor <= 0) return ippStsSampleFactorErr;
  const int phase = *pPhase;
  if (phase < 0 || phase >= factor) return ippStsSamplePhaseErr;
  int count = 0;
  for (int i = phase; i < srcLen; i += factor) pDst[count++] = pSrc[i];
  *pDstLen = count;
  // The next block continues where this one's sequence would have gone on.
  *pPhase = static_cast<int>((static_cast<long long>(phase) - srcLen % factor + factor) % factor);
  return ippStsNoErr;
}

IppStatus ippsSampleUp_64f(const Ipp64f* pSrc, int srcLen, Ipp64f* pDst, int* pDstLen, int factor, int* pPhase) {
  if (!pSrc || !pDst || !pDstLen || !pPhase) return ippStsNullPtrErr;
  if (srcLen <= 0) return ippStsSizeErr;
  if (factor <= 0) return ippStsSampleFactorErr;
  const int phase = *pPhase;
  if (phase < 0 || phase >= factor) return ippStsSamplePhaseErr;
  if (static_cast<long long>(srcLen) * factor > 0x7FFFFFFF) return ippStsSizeErr;
  // Backwards, so that a destination that starts at the source still reads every input before overwriting it.
  for (int i = srcLen - 1; i >= 0; --i) {
    const double value = pSrc[i];
    for (int k = factor - 1; k >= 0; --k) pDst[i * factor + k] = k == phase ? value : 0.0;
  }
  *pDstLen = srcLen * factor;
  return ippStsNoErr;
}

IppStatus ippsGoertz_64f(const Ipp64f* pSrc, int len, Ipp64fc* pVal, Ipp64f rFreq) {
  if (!pSrc || !pVal) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  if (!(rFreq >= 0.0 && rFreq < 1.0)) return ippStsRelFreqErr;
  const double w = kTwoPi * rFreq;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0.0;
  double s2 = 0.0;
  for (int n = 0; n < len; ++n) {
    const double s = pSrc[n] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // s1 - exp(-jw) s2 is the sum of x[n] exp(jw (N - 1 - n)); turn it into the DFT term.
  const double yRe = s1 - std::cos(w) * s2;
  const double yIm = std::sin(w) * s2;
  const double turn = -w * (len - 1);
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  *pVal = {yRe * c - yIm * s, yRe * s + yIm * c};
  return ippStsNoErr;
}

IppStatus ippsTone_Direct_64fc(Ipp64fc* pDst, int len, Ipp64f magn, Ipp64f rFreq, Ipp64f* pPhase,
                               IppHintAlgorithm) {
  if (!pDst || !pPhase) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  if (!(magn > 0.0)) return ippStsToneMagnErr;
  if (!(rFreq >= 0.0 && rFreq < 1.0)) return ippStsToneFreqErr;
  const double phase = *pPhase;
  if (!(phase >= 0.0 && phase < kTwoPi)) return ippStsTonePhaseErr;
  // Each sample from its own angle, so no error builds up along a long block.
  for (int n = 0; n < len; ++n) {
    const double angle = kTwoPi * std::fmod(rFreq * n, 1.0) + phase;
    pDst[n] = {magn * std::cos(angle), magn * std::sin(angle)};
  }
  double next = std::fmod(phase + kTwoPi * std::fmod(rFreq * len, 1.0), kTwoPi);
  if (next < 0.0 || next >= kTwoPi) next = 0.0;
  *pPhase = next;
  return ippStsNoErr;
}
