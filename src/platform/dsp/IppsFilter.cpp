// FIR and biquad filters, sample-rate steps, the Goertzel term and the tone generator.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/dsp/VectorLoops.h"
#include "platform/dsp/IppsLanes.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Samples filtered per pass of the FIR; bounds the scratch line while keeping the inner loop long.
constexpr int kFirChunk = 4096;

// One chunk's outputs of symmetric taps (see FoldedKept): the outputs at x, x + step, ... (outputs of them),
// each over taps samples, of which available lie in x; the scratch arrays are aligned to a vector. The chunk's
// input is not copied behind the delay line: x is the line's first inLine samples from the first output's
// window on, followed by the chunk's input (input), read where it lies. Once the samples are laid out, before
// any output is written (the input may be the output), the line takes the last history samples of the two.
struct FoldedJob {
  const double* h;
  int taps;
  const double* x;
  int inLine;
  const double* input;
  double* line;
  int history;
  int count;  // the chunk's input samples
  int available;
  int step;
  int outputs;
  int perLane;
  bool halfBand;  // every other tap zero, see IppsFIRState_64f
  double* samples;
  double* laneOutputs;
  double* dst;
  const double* ahead;  // the next chunk's input
  int aheadCount;
};

// The kernel of one vector unit.
struct FoldedKernel {
  int lanes;  // outputs side by side in one vector
  void (*run)(const FoldedJob& job);
};

}  // namespace

struct IppsFIRState_64f {
  // Taps reversed, so that output i is the dot product of them with line[i .. i + taps).
  std::vector<double> reversedTaps;
  // Zero taps at both ends are left out of every sum: the outputs run over reversedTaps[lead .. lead + span)
  // and the samples from lead on. A short filter padded with zeros keeps the delay of a longer one at its cost.
  int lead = 0;
  int span = 0;
  // Taps equal to their reverse (the program's low-pass tables): each output adds the two samples that one tap
  // weights before multiplying, half the products.
  bool symmetric = false;
  // Symmetric taps whose every other tap is zero, counted from the middle one (a half-band low-pass): only the
  // others are multiplied.
  bool halfBand = false;
  // The last taps - 1 inputs (the delay line), followed by room for one chunk of new input.
  std::vector<double> line;
  // Multi-rate states keep every downFactor-th output; phase is the index, counted from the next input, of
  // the next output kept.
  int downFactor = 1;
  int phase = 0;
  // Symmetric taps: the kernel of the widest vector unit at set-up, and the sizes of its scratch (the samples
  // of one chunk lane by lane, then its outputs lane by lane), each with room to align it to a vector.
  const FoldedKernel* kernel = nullptr;
  std::size_t laneSamples = 0;
  std::size_t laneOutputs = 0;
};

struct IppsIIRState_64f {
  struct Section {
    double b0, b1, b2, a1, a2;  // divided by a0
    double z1, z2;              // transposed direct form II state
  };
  std::vector<Section> sections;
};

// The plain FIR outputs and the biquad lanes are hot loops (see VectorLoops.h): four doubles per operation,
// 256-bit registers in the AVX2 build, pairs of 128-bit ones in the baseline build, and the same results in
// every build (no FMA in any; every sum in an order written out below).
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

constexpr int kLineSamples = 64 / sizeof(double);
// How far ahead of the samples at hand the fused lanes fetch their input's and their outputs' lines: the chain
// of the sections leaves time for it, and in the live loop the block's arrays lie beyond the second-level cache.
constexpr int kLaneFetchAhead = 64 * kLineSamples;

// The lines the lanes fetch while they run a chunk: each lane's input of the next chunk and the lines the
// chunk's outputs go to (see kLaneFetchAhead).
struct LaneFetch {
  const double* in[4];
  double* out[4];
};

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
[[gnu::always_inline]] inline void LanesBody(LaneSection* sections, int sectionCount, V4* samples, int len,
                                             const LaneFetch* fetch) {
  if constexpr (Fixed > 0) {
    V4 z1[Fixed], z2[Fixed];
    for (int s = 0; s < Fixed; ++s) {
      z1[s] = sections[s].z1;
      z2[s] = sections[s].z2;
    }
    for (int n = 0; n < len; ++n) {
      if (fetch && n % kLineSamples == 0) {
#pragma GCC unroll 4
        for (int l = 0; l < 4; ++l) {
          __builtin_prefetch(fetch->in[l] + n);
          __builtin_prefetch(fetch->out[l] + n, 1);
        }
      }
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

PM_VECTOR_CLONES void RunLanes(LaneSection* sections, int sectionCount, V4* samples, int len,
                               const LaneFetch* fetch) {
  if (sectionCount == 5)
    LanesBody<5>(sections, sectionCount, samples, len, fetch);
  else if (sectionCount == 1)
    LanesBody<1>(sections, sectionCount, samples, len, fetch);
  else
    LanesBody<0>(sections, sectionCount, samples, len, fetch);
}

}  // namespace

#pragma GCC pop_options

// Symmetric taps: output o is the sum over the first half of h[k] (front + back), front and back the two
// samples tap k weights, plus h[half] middle for an odd count. Every output sums its terms in tap order in two
// partial sums (even and odd k), adds them, then the middle term, whichever lane it is computed in, so the
// plain and the decimating filter give the same values for the same input, whatever the blocks. The AVX2 and
// AVX-512 kernels fuse each multiplication with its addition (one rounding for both), the baseline (on 128-bit
// vectors) rounds the product first: against the unfolded sum in tap order an output differs by a few units of
// rounding of sum |h[k] w[k]| (at most taps x 2^-52 of it), far below 1e-12 of it, either way.
//
// The outputs are computed side by side, one per lane of a vector: a chunk's outputs are split into as many
// consecutive runs as the vector has lanes, and the samples of the runs laid out lane by lane (samples[n][l]
// is sample n of run l's stretch of the line). Every term of several outputs then is one operation on aligned
// whole vectors, with no horizontal sums, and one pass over the taps serves a few consecutive outputs
// of every run, each tap fetched once for them.
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "fp-contract=off", "no-predictive-commoning")

namespace {

constexpr int kFoldedRound = 6;

using V2 = double __attribute__((vector_size(16)));
using V8 = double __attribute__((vector_size(64)));

template <typename V>
[[gnu::always_inline]] inline void LoadLanes(V& v, const double* p) {
  __builtin_memcpy(&v, p, sizeof v);
}

// A load whose vector stays in a register for its later uses: GCC otherwise loads a shared vector again for
// each use, as if the register were scarce. (Clang checks the register's size outside the vector unit's
// function, and refuses it.)
template <typename V>
[[gnu::always_inline]] inline void LoadShared(V& v, const double* p) {
  __builtin_memcpy(&v, p, sizeof v);
#if !defined(__clang__)
  __asm__("" : "+v"(v));
#endif
}

template <typename V>
[[gnu::always_inline]] inline void StoreLanes(double* p, const V& v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// sum + h v, by the vector type: the baseline's 128-bit vectors round the product, the wider units fuse. The
// fused ones are functions of their unit, inlined once the kernel is inlined into its unit's function (a build
// without optimisation calls them, with the same results).
[[gnu::always_inline]] inline void AddProduct(V2& sum, double h, const V2& v) { sum += h * v; }

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) inline void AddProduct(V4& sum, double h, const V4& v) {
  sum = _mm256_fmadd_pd(_mm256_set1_pd(h), v, sum);
}

__attribute__((target("avx512f"))) inline void AddProduct(V8& sum, double h, const V8& v) {
  sum = _mm512_fmadd_pd(_mm512_set1_pd(h), v, sum);
}
#endif

// Rows become columns: r[i][j] moves to r[j][i].
[[gnu::always_inline]] inline void Transpose(V2* r) {
  const V2 t0 = __builtin_shufflevector(r[0], r[1], 0, 2);
  r[1] = __builtin_shufflevector(r[0], r[1], 1, 3);
  r[0] = t0;
}

[[gnu::always_inline]] inline void Transpose(V4* r) {
  const V4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const V4 t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const V4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const V4 t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

[[gnu::always_inline]] inline void Transpose(V8* r) {
  V8 t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[i + 1] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[i + 2] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Sample at of the job's stretch (below available): in the line or in the chunk's input.
[[gnu::always_inline]] inline double SampleAt(const FoldedJob& job, std::ptrdiff_t at) {
  return at < job.inLine ? job.x[at] : job.input[at - job.inLine];
}

// A vector of samples from at on, wherever they lie.
template <typename V>
[[gnu::always_inline]] inline void LoadStretch(V& v, const FoldedJob& job, std::ptrdiff_t at) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  if (at >= job.inLine) {
    LoadLanes(v, job.input + (at - job.inLine));
  } else if (at + kLanes <= job.inLine) {
    LoadLanes(v, job.x + at);
  } else {
    for (int i = 0; i < kLanes; ++i) v[i] = SampleAt(job, at + i);
  }
}

// The delay line of the next chunk: the last history samples of the line and the chunk's input.
inline void KeepHistory(const FoldedJob& job) {
  if (job.count >= job.history) {
    __builtin_memcpy(job.line, job.input + (job.count - job.history), sizeof(double) * job.history);
    return;
  }
  __builtin_memmove(job.line, job.line + job.count, sizeof(double) * (job.history - job.count));
  __builtin_memcpy(job.line + (job.history - job.count), job.input, sizeof(double) * job.count);
}

// The runs' samples lane by lane: run l starts at x + l perLane step and spans (perLane - 1) step + taps
// samples, zeros past the available ones (they only reach outputs past the last).
template <typename V>
[[gnu::always_inline]] inline void LayOutRuns(const FoldedJob& job) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  // Runs may start far apart (a step as large as the chunk): their offsets in pointer arithmetic.
  const std::ptrdiff_t run = static_cast<std::ptrdiff_t>(job.perLane) * job.step;
  const int stretch = (job.perLane - 1) * job.step + job.taps;
  const std::ptrdiff_t inLast = job.available - (kLanes - 1) * run;  // samples of the last run, the fewest
  const int whole = inLast < 0 ? 0 : inLast < stretch ? static_cast<int>(inLast) : stretch;
  // The job's pointers in locals: the stores below could otherwise change them, as far as the compiler knows.
  double* const samples = job.samples;
  // Past the line's samples every run reads the chunk's input alone, from its own place in it.
  const int pastLine = job.inLine <= 0 ? 0 : (job.inLine + kLanes - 1) / kLanes * kLanes;
  const int mixed = pastLine < whole ? pastLine : whole;
  int n = 0;
  for (; n + kLanes <= mixed; n += kLanes) {
    V rows[kLanes];
#pragma GCC unroll 8
    for (int l = 0; l < kLanes; ++l) LoadStretch(rows[l], job, l * run + n);
    Transpose(rows);
#pragma GCC unroll 8
    for (int l = 0; l < kLanes; ++l) StoreLanes(samples + (n + l) * kLanes, rows[l]);
  }
  const double* from[kLanes];
  for (int l = 0; l < kLanes; ++l) from[l] = job.input + (l * run - job.inLine);
  for (; n + kLanes <= whole; n += kLanes) {
    V rows[kLanes];
#pragma GCC unroll 8
    for (int l = 0; l < kLanes; ++l) LoadLanes(rows[l], from[l] + n);
    Transpose(rows);
#pragma GCC unroll 8
    for (int l = 0; l < kLanes; ++l) StoreLanes(samples + (n + l) * kLanes, rows[l]);
  }
  for (; n < stretch; ++n)
    for (int l = 0; l < kLanes; ++l) {
      const std::ptrdiff_t at = l * run + n;
      job.samples[n * kLanes + l] = at < job.available ? SampleAt(job, at) : 0.0;
    }
}

// Outputs q .. q + Blocks - 1 of every run: samples at the first of their windows, outputs at the first of
// them. With the step
// known at compile time (Step > 0), the taps go in rounds of kFoldedRound: within a round every sample vector
// that the blocks share (tap k + Step of one block weights the sample of tap k of the next) is fetched once,
// and each partial sum still takes its terms in tap order.
template <typename V, int Blocks, int Step, bool HalfBand>
[[gnu::always_inline]] inline void FoldedLaneBlock(const double* h, int taps, const double* samples, int step,
                                                   double* outputs) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const int half = taps / 2;
  if constexpr (Step > 0) step = Step;
  const double* front[Blocks];
  const double* back[Blocks];
  for (int b = 0; b < Blocks; ++b) {
    front[b] = samples + static_cast<std::ptrdiff_t>(b) * step * kLanes;
    back[b] = front[b] + (taps - 1) * kLanes;
  }
  V even[Blocks], odd[Blocks];
  for (int b = 0; b < Blocks; ++b) even[b] = odd[b] = V{};
  int k = 0;
  if constexpr (Step > 0) {
    for (; k + kFoldedRound <= half; k += kFoldedRound) {
      // Block by block, so that a vector fetched for one is still at hand for the next; the offsets from
      // these two are constants, which makes the shared vectors plain to the compiler.
      const double* fronts = front[0] + k * kLanes;
      const double* backs = back[0] - k * kLanes;
#pragma GCC unroll 16
      for (int b = 0; b < Blocks; ++b) {
#pragma GCC unroll 16
        for (int j = 0; j < kFoldedRound; j += 2) {
          V f0, b0;
          LoadShared(f0, fronts + (b * Step + j) * kLanes);
          LoadShared(b0, backs + (b * Step - j) * kLanes);
          AddProduct(even[b], h[k + j], f0 + b0);
          if constexpr (!HalfBand) {
            V f1, b1;
            LoadShared(f1, fronts + (b * Step + j + 1) * kLanes);
            LoadShared(b1, backs + (b * Step - j - 1) * kLanes);
            AddProduct(odd[b], h[k + j + 1], f1 + b1);
          }
        }
      }
    }
  }
  for (; k + 2 <= half; k += 2) {
    const double h0 = h[k];
    const double h1 = h[k + 1];
    for (int b = 0; b < Blocks; ++b) {
      V f0, b0;
      LoadLanes(f0, front[b] + k * kLanes);
      LoadLanes(b0, back[b] - k * kLanes);
      AddProduct(even[b], h0, f0 + b0);
      if constexpr (!HalfBand) {
        V f1, b1;
        LoadLanes(f1, front[b] + (k + 1) * kLanes);
        LoadLanes(b1, back[b] - (k + 1) * kLanes);
        AddProduct(odd[b], h1, f1 + b1);
      }
    }
  }
  if (k < half) {
    for (int b = 0; b < Blocks; ++b) {
      V f0, b0;
      LoadLanes(f0, front[b] + k * kLanes);
      LoadLanes(b0, back[b] - k * kLanes);
      AddProduct(even[b], h[k], f0 + b0);
    }
  }
  for (int b = 0; b < Blocks; ++b) {
    // A half-band's odd sum is +0 (zero taps times finite samples): the same outputs without it.
    V y = even[b];
    if constexpr (!HalfBand) y += odd[b];
    if (taps % 2 != 0) {
      V m;
      LoadLanes(m, front[b] + half * kLanes);
      AddProduct(y, h[half], m);
    }
    StoreLanes(outputs + b * kLanes, y);
  }
}

// The lanes' outputs back in order: output q of run l to dst[l perLane + q], if below outputs.
template <typename V>
[[gnu::always_inline]] inline void GatherRuns(const FoldedJob& job) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  // In locals, as in LayOutRuns: the outputs' stores leave them be.
  const double* const laneOutputs = job.laneOutputs;
  double* const dst = job.dst;
  const int outputs = job.outputs;
  const int perLane = job.perLane;
  int q = 0;
  for (; q + kLanes <= perLane; q += kLanes) {
    V rows[kLanes];
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i) LoadLanes(rows[i], laneOutputs + (q + i) * kLanes);
    Transpose(rows);
#pragma GCC unroll 8
    for (int l = 0; l < kLanes; ++l) {
      const int at = l * perLane + q;
      if (at + kLanes <= outputs) {
        StoreLanes(dst + at, rows[l]);
      } else {
        for (int i = 0; at + i < outputs; ++i) dst[at + i] = rows[l][i];
      }
    }
  }
  for (; q < perLane; ++q)
    for (int l = 0; l < kLanes; ++l) {
      const int at = l * perLane + q;
      if (at < outputs) dst[at] = laneOutputs[q * kLanes + l];
    }
}

// The lines of an array fetched into the cache a share per pass of a loop. The folded kernels fetch the lines
// their chunk's outputs go to and the next chunk's input while the taps run: in the live loop both lie beyond
// the second-level cache (the block's other channels and filters ran since), and fetched on demand by the
// gather and the next layout they cost as much as the taps themselves (measured).
template <bool Write>
struct LineFetch {
  static constexpr int kPerLine = 64 / sizeof(double);
  LineFetch(const double* from, int count, int passes)
      : from(from), lines((count + kPerLine - 1) / kPerLine), perPass((lines + passes - 1) / passes) {}
  [[gnu::always_inline]] void Pass() {
    for (int i = 0; i < perPass && done < lines; ++i, ++done)
      __builtin_prefetch(from + done * kPerLine, Write, Write ? 3 : 2);
  }
  const double* from;
  int lines;
  int perPass;
  int done = 0;
};

template <typename V, int Blocks, int Step, bool HalfBand>
[[gnu::always_inline]] inline void FoldedBlocks(const FoldedJob& job) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(job.step) * kLanes;
  const int passes = job.perLane / Blocks + 1;
  LineFetch<true> outputs(job.dst, job.outputs, passes);
  LineFetch<false> ahead(job.ahead, job.aheadCount, passes);
  int q = 0;
  for (; q + Blocks <= job.perLane; q += Blocks) {
    outputs.Pass();
    ahead.Pass();
    FoldedLaneBlock<V, Blocks, Step, HalfBand>(job.h, job.taps, job.samples + q * stride, job.step,
                                               job.laneOutputs + q * kLanes);
  }
  for (; q < job.perLane; ++q)
    FoldedLaneBlock<V, 1, 0, HalfBand>(job.h, job.taps, job.samples + q * stride, job.step,
                                       job.laneOutputs + q * kLanes);
}

// Blocks outputs of each run per pass over the taps; with Rounds, in rounds for the program's steps.
template <typename V, int Blocks, bool Rounds>
[[gnu::always_inline]] inline void FoldedRuns(const FoldedJob& job) {
  LayOutRuns<V>(job);
  KeepHistory(job);
  // Half-bands decimate by 2 (the steps of a cascade) or filter at one rate.
  if (job.halfBand && Rounds && job.step == 2)
    FoldedBlocks<V, Blocks, 2, true>(job);
  else if (job.halfBand)
    FoldedBlocks<V, Blocks, 0, true>(job);
  else if (!Rounds)
    FoldedBlocks<V, Blocks, 0, false>(job);
  else if (job.step == 1)
    FoldedBlocks<V, Blocks, 1, false>(job);
  else if (job.step == 2)
    FoldedBlocks<V, Blocks, 2, false>(job);
  else if (job.step == 3)
    FoldedBlocks<V, Blocks, 3, false>(job);
  else
    FoldedBlocks<V, Blocks, 0, false>(job);
  GatherRuns<V>(job);
}

#if defined(__x86_64__)
__attribute__((target("avx512f"), flatten)) void FoldedRuns512(const FoldedJob& job) {
  FoldedRuns<V8, 5, true>(job);
}

__attribute__((target("avx2,fma"), flatten)) void FoldedRuns256(const FoldedJob& job) {
  FoldedRuns<V4, 4, false>(job);
}
#endif

void FoldedRunsBaseline(const FoldedJob& job) { FoldedRuns<V2, 4, false>(job); }

// Four lanes' samples from their own arrays into vectors of one sample of each lane, four samples at a time
// through a transposition, each times its lane's gain (none for null): the products of the scalar gather. The
// loops over the lanes are unrolled, so that the four rows stay in registers: rows kept in memory are stored
// in halves and read back whole, which the processor cannot forward, and every read waits.
PM_VECTOR_CLONES void GatherFourLanes(const double* const* src, const double* gains, int at, int n, V4* samples) {
  const double* from[4] = {src[0] + at, src[1] + at, src[2] + at, src[3] + at};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    V4 rows[4];
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) Load4(rows[l], from[l] + i);
    if (gains) {
#pragma GCC unroll 4
      for (int l = 0; l < 4; ++l) rows[l] *= gains[l];
    }
    Transpose(rows);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) samples[i + j] = rows[j];
  }
  for (; i < n; ++i)
    for (int l = 0; l < 4; ++l) samples[i][l] = gains ? from[l][i] * gains[l] : from[l][i];
}

// The way back: each lane's outputs, times its gain, to its own array.
PM_VECTOR_CLONES void ScatterFourLanes(const V4* samples, const double* gains, double* const* dst, int at, int n) {
  double* to[4] = {dst[0] + at, dst[1] + at, dst[2] + at, dst[3] + at};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    V4 rows[4] = {samples[i], samples[i + 1], samples[i + 2], samples[i + 3]};
    Transpose(rows);
    if (gains) {
#pragma GCC unroll 4
      for (int l = 0; l < 4; ++l) rows[l] *= gains[l];
    }
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) __builtin_memcpy(to[l] + i, &rows[l], sizeof rows[l]);
  }
  for (; i < n; ++i)
    for (int l = 0; l < 4; ++l) to[l][i] = gains ? samples[i][l] * gains[l] : samples[i][l];
}

// Four lanes through their sections in one pass, four samples at a time: gathered and scaled, through every
// section, scaled and scattered. The same operations as GatherFourLanes, RunLanes and ScatterFourLanes one
// after the other, but the loads, transpositions and stores of each sample run in the shadow of the sections'
// chain of dependent operations, which bounds the loop, instead of in passes of their own.
template <int Fixed, bool kGains>
[[gnu::always_inline]] inline void FusedFourLanes(LaneSection* sections, const double* const* src,
                                                  const double* inGains, double* const* dst,
                                                  const double* outGains, int len) {
  const double* from[4] = {src[0], src[1], src[2], src[3]};
  double* to[4] = {dst[0], dst[1], dst[2], dst[3]};
  V4 z1[Fixed], z2[Fixed];
  for (int s = 0; s < Fixed; ++s) {
    z1[s] = sections[s].z1;
    z2[s] = sections[s].z2;
  }
  int i = 0;
  for (; i + 4 <= len; i += 4) {
    if (i % kLineSamples == 0) {
#pragma GCC unroll 4
      for (int l = 0; l < 4; ++l) {
        __builtin_prefetch(from[l] + i + kLaneFetchAhead);
        __builtin_prefetch(to[l] + i + kLaneFetchAhead, 1);
      }
    }
    V4 rows[4];
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
      Load4(rows[l], from[l] + i);
      if constexpr (kGains) rows[l] *= inGains[l];
    }
    Transpose(rows);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
#pragma GCC unroll 8
      for (int s = 0; s < Fixed; ++s) LaneStep(sections[s], z1[s], z2[s], rows[j]);
    Transpose(rows);
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
      if constexpr (kGains) rows[l] *= outGains[l];
      __builtin_memcpy(to[l] + i, &rows[l], sizeof rows[l]);
    }
  }
  for (; i < len; ++i) {
    V4 v;
    for (int l = 0; l < 4; ++l) v[l] = kGains ? from[l][i] * inGains[l] : from[l][i];
    for (int s = 0; s < Fixed; ++s) LaneStep(sections[s], z1[s], z2[s], v);
    for (int l = 0; l < 4; ++l) to[l][i] = kGains ? v[l] * outGains[l] : v[l];
  }
  for (int s = 0; s < Fixed; ++s) {
    sections[s].z1 = z1[s];
    sections[s].z2 = z2[s];
  }
}

// The fused pass for single sections (the boards' high-passes), whose chain leaves the vector unit idle most of
// the time; false for longer cascades, whose sections keep it busy and whose coefficients and delay lines
// already fill the registers: they take the passes one after the other (measured faster).
PM_VECTOR_CLONES bool RunFourLanes(LaneSection* sections, int sectionCount, const double* const* src,
                                   const double* inGains, double* const* dst, const double* outGains, int len) {
  const bool gains = inGains != nullptr;
  if (sectionCount == 1 && gains)
    FusedFourLanes<1, true>(sections, src, inGains, dst, outGains, len);
  else if (sectionCount == 1)
    FusedFourLanes<1, false>(sections, src, inGains, dst, outGains, len);
  else
    return false;
  return true;
}

}  // namespace

#pragma GCC pop_options

namespace {

constexpr FoldedKernel kFoldedBaseline = {2, FoldedRunsBaseline};
#if defined(__x86_64__)
constexpr FoldedKernel kFolded256 = {4, FoldedRuns256};
constexpr FoldedKernel kFolded512 = {8, FoldedRuns512};
#endif

std::atomic<int> foldedWidthLimit{512};

// The kernel of the widest unit the processor has, within the limit in force.
const FoldedKernel* PickFoldedKernel() {
#if defined(__x86_64__)
  // A filter set up by a static constructor may come before the processor's features are read.
  static const bool read = (__builtin_cpu_init(), true);
  static const bool has512 = read && __builtin_cpu_supports("avx512f") != 0;
  static const bool has256 = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  const int limit = foldedWidthLimit.load(std::memory_order_relaxed);
  if (has512 && limit >= 512) return &kFolded512;
  if (has256 && limit >= 256) return &kFolded256;
#endif
  return &kFoldedBaseline;
}

int FoldedWidth(const FoldedKernel* kernel) {
#if defined(__x86_64__)
  if (kernel == &kFolded512) return 512;
  if (kernel == &kFolded256) return 256;
#endif
  return 0;
}

// The most outputs of one run in a chunk.
int MostPerLane(int lanes, int step) {
  const int outputs = (kFirChunk + step - 1) / step;
  return (outputs + lanes - 1) / lanes;
}

// The scratch of the folded kernels, one per thread and shared by every filter the thread runs: the chain of a
// live channel runs several filters block after block, and scratch of each filter's own would push the one
// just used out of the first-level cache before the next filter writes it again (measured: the loop's FIR
// cost nearly twice its rate on a filter alone). It grows to the largest filter run, once.
struct FoldedScratch {
  std::vector<double> samples;
  std::vector<double> outputs;
};

// The thread's scratch, large enough for state; null when it cannot grow.
FoldedScratch* ScratchFor(const IppsFIRState_64f& state) {
  thread_local FoldedScratch scratch;
  try {
    if (scratch.samples.size() < state.laneSamples) scratch.samples.resize(state.laneSamples);
    if (scratch.outputs.size() < state.laneOutputs) scratch.outputs.resize(state.laneOutputs);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &scratch;
}

double* AlignedToVector(std::vector<double>& v) {
  const auto address = reinterpret_cast<std::uintptr_t>(v.data());
  return v.data() + ((64 - address % 64) % 64) / sizeof(double);
}

// The outputs at first, first + step, ... below count of symmetric taps over the line and the chunk's input
// (not copied behind it), split into runs, one per lane; the line then holds the next chunk's history.
int FoldedKept(IppsFIRState_64f& state, FoldedScratch& scratch, const double* input, int first, int step,
               int count, double* dst, const double* ahead, int aheadCount) {
  FoldedJob job;
  job.ahead = ahead;
  job.aheadCount = aheadCount;
  job.h = state.reversedTaps.data() + state.lead;
  job.taps = state.span;
  job.history = static_cast<int>(state.reversedTaps.size()) - 1;
  job.line = state.line.data();
  job.input = input;
  job.count = count;
  if (first >= count) {
    KeepHistory(job);
    return 0;
  }
  // The windows start lead samples on: the zero taps before them weight nothing.
  job.x = state.line.data() + first + state.lead;
  job.inLine = job.history - first - state.lead;
  job.available = job.history + count - first - state.lead;
  job.halfBand = state.halfBand;
  job.step = step;
  job.outputs = (count - first + step - 1) / step;
  job.perLane = (job.outputs + state.kernel->lanes - 1) / state.kernel->lanes;
  job.samples = AlignedToVector(scratch.samples);
  job.laneOutputs = AlignedToVector(scratch.outputs);
  job.dst = dst;
  state.kernel->run(job);
  return job.outputs;
}

// The outputs of plain taps over the line, the chunk's input copied behind the delay line first.
int PlainKept(IppsFIRState_64f& state, const double* input, int first, int step, int count, double* dst) {
  const int history = static_cast<int>(state.reversedTaps.size()) - 1;
  double* line = state.line.data();
  // The input is copied before any output of this chunk is written, which makes in-place filtering safe.
  std::copy(input, input + count, line + history);
  const int kept =
      PlainOutputs(state.reversedTaps.data() + state.lead, state.span, line + state.lead, first, step, count, dst);
  std::copy(line + count, line + count + history, line);
  return kept;
}

// Every step-th output from state->phase on, over len inputs in chunks; step 1 keeps all.
IppStatus RunFirChunks(const Ipp64f* src, Ipp64f* dst, int len, IppsFIRState_64f* state, int step) {
  FoldedScratch* scratch = state->symmetric ? ScratchFor(*state) : nullptr;
  if (state->symmetric && !scratch) return ippStsMemAllocErr;
  int produced = 0;
  for (int done = 0; done < len; done += kFirChunk) {
    const int count = std::min(kFirChunk, len - done);
    const int next = std::min(kFirChunk, len - done - count);
    const int kept = scratch ? FoldedKept(*state, *scratch, src + done, state->phase, step, count, dst + produced,
                                          src + done + count, next)
                             : PlainKept(*state, src + done, state->phase, step, count, dst + produced);
    state->phase += kept * step - count;
    produced += kept;
  }
  return ippStsNoErr;
}

IppStatus RunFir(const Ipp64f* src, Ipp64f* dst, int len, IppsFIRState_64f* state) {
  if (!src || !dst || !state) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  const long long total = static_cast<long long>(len) * state->downFactor;
  if (total > 0x7FFFFFFF) return ippStsSizeErr;
  return RunFirChunks(src, dst, static_cast<int>(total), state, state->downFactor);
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

namespace {

// The taps of a state and what follows from them: the zero ends left out, the symmetry, the half-band form and
// the kernel with its scratch. The line and the phase stay.
void SetTapsOf(IppsFIRState_64f& state, const Ipp64f* pTaps, int tapsLen) {
  state.reversedTaps.assign(pTaps, pTaps + tapsLen);
  std::reverse(state.reversedTaps.begin(), state.reversedTaps.end());
  state.symmetric = std::equal(pTaps, pTaps + tapsLen, state.reversedTaps.begin());
  const double* h = state.reversedTaps.data();
  int lead = 0;
  while (lead < tapsLen && h[lead] == 0.0) ++lead;
  int end = tapsLen;
  while (end > lead && h[end - 1] == 0.0) --end;
  // All zero: the whole taps, as they are.
  state.lead = end > lead ? lead : 0;
  state.span = end > lead ? end - lead : tapsLen;
  // Zeros at the even distances from the middle tap but the middle itself: with the outer taps nonzero (at an
  // even distance from the middle), these are the odd positions from the first, which the kernels skip.
  const int middle = state.span / 2;
  state.halfBand = state.symmetric && state.span % 2 == 1 && state.span >= 3 && middle % 2 == 1;
  for (int k = 1; state.halfBand && k < middle; k += 2)
    if (h[state.lead + k] != 0.0) state.halfBand = false;
  state.kernel = nullptr;
  if (state.symmetric) {
    state.kernel = PickFoldedKernel();
    const int lanes = state.kernel->lanes;
    const int perLane = MostPerLane(lanes, state.downFactor);
    const long long stretch = static_cast<long long>(perLane - 1) * state.downFactor + tapsLen;
    state.laneSamples = static_cast<std::size_t>(lanes * stretch + 8);
    state.laneOutputs = static_cast<std::size_t>(lanes * perLane + 8);
  }
}

IppStatus InitFir(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen, int downFactor, int downPhase,
                  const Ipp64f* pDlyLine) {
  if (!ppState || !pTaps) return ippStsNullPtrErr;
  if (tapsLen <= 0) return ippStsSizeErr;
  auto* state = new (std::nothrow) IppsFIRState_64f;
  if (!state) return ippStsMemAllocErr;
  state->downFactor = downFactor;
  state->phase = downPhase;
  try {
    SetTapsOf(*state, pTaps, tapsLen);
    state->line.assign(static_cast<std::size_t>(tapsLen - 1 + kFirChunk), 0.0);
  } catch (const std::bad_alloc&) {
    delete state;
    return ippStsMemAllocErr;
  }
  if (pDlyLine) std::copy(pDlyLine + 1, pDlyLine + tapsLen, state->line.begin());
  *ppState = state;
  return ippStsNoErr;
}

}  // namespace

IppStatus ippsFIRInitAlloc_64f(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen,
                               const Ipp64f* pDlyLine) {
  return InitFir(ppState, pTaps, tapsLen, 1, 0, pDlyLine);
}

IppStatus ippsFIRMRInitAlloc_64f(IppsFIRState_64f** ppState, const Ipp64f* pTaps, int tapsLen, int upFactor,
                                 int upPhase, int downFactor, int downPhase, const Ipp64f* pDlyLine) {
  if (!ppState || !pTaps) return ippStsNullPtrErr;
  if (tapsLen <= 0) return ippStsSizeErr;
  if (upFactor != 1 || downFactor <= 0) return ippStsSampleFactorErr;
  if (upPhase != 0 || downPhase < 0 || downPhase >= downFactor) return ippStsSamplePhaseErr;
  return InitFir(ppState, pTaps, tapsLen, downFactor, downPhase, pDlyLine);
}

IppStatus ippsFIRSetTaps_64f(const Ipp64f* pTaps, IppsFIRState_64f* pState) {
  if (!pTaps || !pState) return ippStsNullPtrErr;
  try {
    SetTapsOf(*pState, pTaps, static_cast<int>(pState->reversedTaps.size()));
  } catch (const std::bad_alloc&) {
    return ippStsMemAllocErr;
  }
  return ippStsNoErr;
}

int pm::LimitFirVectorWidth(int bits) {
  foldedWidthLimit.store(bits, std::memory_order_relaxed);
  return FoldedWidth(PickFoldedKernel());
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
  // Gains come in pairs (IIRLanesScaled) or not at all (IIRLanes_64f_I).
  const bool fused = count == 4 && RunFourLanes(sections, sectionCount, src, inGains, dst, outGains, len);
  alignas(32) V4 samples[kLaneChunk];
  for (int done = 0; !fused && done < len; done += kLaneChunk) {
    const int n = std::min(kLaneChunk, len - done);
    if (count == 4) {
      GatherFourLanes(src, inGains, done, n, samples);
      const LaneFetch fetch = {{src[0] + done + n, src[1] + done + n, src[2] + done + n, src[3] + done + n},
                               {dst[0] + done, dst[1] + done, dst[2] + done, dst[3] + done}};
      RunLanes(sections, sectionCount, samples, n, &fetch);
      ScatterFourLanes(samples, outGains, dst, done, n);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      V4 v = {};
      if (inGains)
        for (int l = 0; l < count; ++l) v[l] = src[l][done + i] * inGains[l];
      else
        for (int l = 0; l < count; ++l) v[l] = src[l][done + i];
      samples[i] = v;
    }
    RunLanes(sections, sectionCount, samples, n, nullptr);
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
