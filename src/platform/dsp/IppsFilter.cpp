// FIR and biquad filters, sample-rate steps, the Goertzel term and the tone generator.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Samples filtered per pass of the FIR; bounds the scratch line while keeping the inner loop long.
constexpr int kFirChunk = 4096;

}  // namespace

struct IppsFIRState_64f {
  // Taps reversed, so that output i is the plain dot product of them with line[i .. i + taps).
  std::vector<double> reversedTaps;
  // The last taps - 1 inputs (the delay line), followed by room for one chunk of new input.
  std::vector<double> line;
  // Multi-rate states keep every downFactor-th output; phase is the index, counted from the next input, of
  // the next output kept.
  int downFactor = 1;
  int phase = 0;
};

struct IppsIIRState_64f {
  struct Section {
    double b0, b1, b2, a1, a2;  // divided by a0
    double z1, z2;              // transposed direct form II state
  };
  std::vector<Section> sections;
};

namespace {

// Dot products of the reversed taps with `count` consecutive windows of the line, four outputs at a time so
// the sums vectorise without reordering any one output's additions.
void FirChunk(const IppsFIRState_64f& state, int count, double* dst) {
  const double* h = state.reversedTaps.data();
  const int taps = static_cast<int>(state.reversedTaps.size());
  const double* x = state.line.data();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    double y0 = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0;
    const double* w = x + i;
    for (int k = 0; k < taps; ++k) {
      const double c = h[k];
      y0 += c * w[k];
      y1 += c * w[k + 1];
      y2 += c * w[k + 2];
      y3 += c * w[k + 3];
    }
    dst[i] = y0;
    dst[i + 1] = y1;
    dst[i + 2] = y2;
    dst[i + 3] = y3;
  }
  for (; i < count; ++i) {
    double y = 0.0;
    for (int k = 0; k < taps; ++k) y += h[k] * x[i + k];
    dst[i] = y;
  }
}

// The outputs at phase, phase + step, ... below count of FirChunk, with each output's sum in the same order.
int FirChunkKept(const IppsFIRState_64f& state, int phase, int step, int count, double* dst) {
  const double* h = state.reversedTaps.data();
  const int taps = static_cast<int>(state.reversedTaps.size());
  const double* x = state.line.data();
  int produced = 0;
  int i = phase;
  for (; i + 3 * step < count; i += 4 * step) {
    double y0 = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0;
    const double* w0 = x + i;
    const double* w1 = w0 + step;
    const double* w2 = w1 + step;
    const double* w3 = w2 + step;
    for (int k = 0; k < taps; ++k) {
      const double c = h[k];
      y0 += c * w0[k];
      y1 += c * w1[k];
      y2 += c * w2[k];
      y3 += c * w3[k];
    }
    dst[produced++] = y0;
    dst[produced++] = y1;
    dst[produced++] = y2;
    dst[produced++] = y3;
  }
  for (; i < count; i += step) {
    double y = 0.0;
    for (int k = 0; k < taps; ++k) y += h[k] * x[i + k];
    dst[produced++] = y;
  }
  return produced;
}

IppStatus RunFirDecimating(const Ipp64f* src, Ipp64f* dst, int iterations, IppsFIRState_64f* state) {
  const long long total = static_cast<long long>(iterations) * state->downFactor;
  if (total > 0x7FFFFFFF) return ippStsSizeErr;
  const int len = static_cast<int>(total);
  const int history = static_cast<int>(state->reversedTaps.size()) - 1;
  double* line = state->line.data();
  int produced = 0;
  for (int done = 0; done < len; done += kFirChunk) {
    const int count = std::min(kFirChunk, len - done);
    std::copy(src + done, src + done + count, line + history);
    const int kept = FirChunkKept(*state, state->phase, state->downFactor, count, dst + produced);
    state->phase += kept * state->downFactor - count;
    produced += kept;
    std::copy(line + count, line + count + history, line);
  }
  return ippStsNoErr;
}

IppStatus RunFir(const Ipp64f* src, Ipp64f* dst, int len, IppsFIRState_64f* state) {
  if (!src || !dst || !state) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  if (state->downFactor > 1) return RunFirDecimating(src, dst, len, state);
  const int history = static_cast<int>(state->reversedTaps.size()) - 1;
  double* line = state->line.data();
  for (int done = 0; done < len; done += kFirChunk) {
    const int count = std::min(kFirChunk, len - done);
    // The input is copied before any output of this chunk is written, which makes in-place filtering safe.
    std::copy(src + done, src + done + count, line + history);
    FirChunk(*state, count, dst + done);
    std::copy(line + count, line + count + history, line);
  }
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
    state->line.assign(static_cast<std::size_t>(tapsLen - 1 + kFirChunk), 0.0);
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
