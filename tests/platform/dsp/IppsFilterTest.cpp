#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dsp/FirKernels.h"
#include "platform/dsp/IppsLanes.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kPi = 3.141592653589793;

std::vector<double> TestSignal(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::sin(0.21 * i) + 0.3 * ((i * 37) % 11 - 5) / 5.0;
  return x;
}

// y[n] = sum of h[k] x[n - k] with x before the start taken as 0.
std::vector<double> Convolve(const std::vector<double>& x, const std::vector<double>& h) {
  std::vector<double> y(x.size(), 0.0);
  for (std::size_t n = 0; n < x.size(); ++n)
    for (std::size_t k = 0; k < h.size() && k <= n; ++k) y[n] += h[k] * x[n - k];
  return y;
}

// Direct form I cascade, each section a0 y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
std::vector<double> BiquadCascade(std::vector<double> x, const std::vector<double>& taps) {
  for (std::size_t s = 0; s < taps.size() / 6; ++s) {
    const double* t = &taps[6 * s];
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
      const double y = (t[0] * v + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2) / t[3];
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = y;
    }
  }
  return x;
}

// Filters x in blocks of the given sizes (cycled) through a fresh FIR state.
std::vector<double> FirInBlocks(const std::vector<double>& x, const std::vector<double>& taps,
                                const std::vector<int>& blocks, bool inPlace) {
  IppsFIRState_64f* state = nullptr;
  EXPECT_EQ(ippsFIRInitAlloc_64f(&state, taps.data(), static_cast<int>(taps.size()), nullptr), ippStsNoErr);
  std::vector<double> y = inPlace ? x : std::vector<double>(x.size(), 0.0);
  std::size_t done = 0;
  for (std::size_t b = 0; done < x.size(); ++b) {
    const int count = std::min<int>(blocks[b % blocks.size()], static_cast<int>(x.size() - done));
    const IppStatus status = inPlace ? ippsFIR_64f_I(y.data() + done, count, state)
                                     : ippsFIR_64f(x.data() + done, y.data() + done, count, state);
    EXPECT_EQ(status, ippStsNoErr);
    done += count;
  }
  ippsFIRFree_64f(state);
  return y;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

}  // namespace

TEST(IppsFilter, FirMatchesConvolutionWithDelayLineKeptAcrossBlocks) {
  const std::vector<double> x = TestSignal(10000);
  std::vector<double> taps87(87);
  for (int k = 0; k < 87; ++k) taps87[k] = std::sin(0.1 * (k + 1)) / (k + 1);
  std::vector<double> symmetric130(130);  // equal to their reverse: the folded kernels
  for (int k = 0; k < 65; ++k) symmetric130[k] = symmetric130[129 - k] = std::cos(0.05 * k) / (k + 2);
  struct Case {
    std::vector<double> taps;
    std::vector<int> blocks;
    bool inPlace;
  };
  const Case cases[] = {
      {{0.5}, {10000}, false},
      {{1.0, -2.0, 0.25}, {1, 2, 3}, false},
      {taps87, {10000}, false},
      {taps87, {1, 7, 86, 87, 4097, 5000}, false},  // blocks shorter than the filter and past the inner chunk
      {taps87, {333}, true},
      // In place, over several inner chunks in one call and in blocks shorter than the delay line.
      {symmetric130, {10000}, true},
      {symmetric130, {1, 7, 129, 130, 4097, 5000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.taps.size() << " taps, first block " << c.blocks[0]);
    ExpectNear(FirInBlocks(x, c.taps, c.blocks, c.inPlace), Convolve(x, c.taps), 1e-12);
  }
}

TEST(IppsFilter, BiquadCascadeMatchesDirectFormWithStateKeptAcrossBlocks) {
  // Five sections with a0 other than 1 (the taps are divided by it), including a resonant one.
  const std::vector<double> taps = {
      0.2, 0.4, 0.2, 1.0, -0.5, 0.3,     //
      1.0, -2.0, 1.0, 2.0, -1.8, 0.9,    //
      0.5, 0.0, -0.5, 1.0, -1.9, 0.95,   //
      2.0, 1.0, 0.5, 4.0, 0.2, 0.1,      //
      1.0, 0.3, 0.0, 1.0, -0.1, 0.0,     //
  };
  const std::vector<double> x = TestSignal(5000);
  const std::vector<double> expected = BiquadCascade(x, taps);

  IppsIIRState_64f* state = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&state, taps.data(), 5, nullptr), ippStsNoErr);
  std::vector<double> y(x.size());
  ASSERT_EQ(ippsIIR_64f(x.data(), y.data(), 1, state), ippStsNoErr);
  ASSERT_EQ(ippsIIR_64f(x.data() + 1, y.data() + 1, 1999, state), ippStsNoErr);
  std::copy(x.begin() + 2000, x.end(), y.begin() + 2000);
  ASSERT_EQ(ippsIIR_64f_I(y.data() + 2000, 3000, state), ippStsNoErr);
  ippsIIRFree_64f(state);
  ExpectNear(y, expected, 1e-10);

  // The first output for a unit impulse is the product of b0 / a0 over the sections.
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&state, taps.data(), 5, nullptr), ippStsNoErr);
  const double one = 1.0;
  double first = 0.0;
  ASSERT_EQ(ippsIIR_64f(&one, &first, 1, state), ippStsNoErr);
  EXPECT_DOUBLE_EQ(first, 0.2 * 0.5 * 0.5 * 0.5 * 1.0);
  ippsIIRFree_64f(state);
}

TEST(IppsFilter, FilterSetUpRejectsBadTaps) {
  const double taps[6] = {1.0, 0.0, 0.0, 0.0, 0.5, 0.0};  // a0 = 0
  IppsIIRState_64f* iir = nullptr;
  IppsFIRState_64f* fir = nullptr;
  EXPECT_EQ(ippsIIRInitAlloc_BiQuad_64f(&iir, taps, 1, nullptr), ippStsDivByZeroErr);
  EXPECT_EQ(ippsIIRInitAlloc_BiQuad_64f(&iir, taps, 0, nullptr), ippStsSizeErr);
  EXPECT_EQ(ippsIIRInitAlloc_BiQuad_64f(&iir, nullptr, 1, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsFIRInitAlloc_64f(&fir, taps, 0, nullptr), ippStsSizeErr);
  EXPECT_EQ(ippsFIRInitAlloc_64f(&fir, nullptr, 3, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsFIRInitAlloc_64f(nullptr, taps, 3, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(iir, nullptr);
  EXPECT_EQ(fir, nullptr);

  double block[4] = {1, 2, 3, 4};
  EXPECT_EQ(ippsFIR_64f(block, block, 4, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsIIR_64f_I(block, 4, nullptr), ippStsNullPtrErr);
  ASSERT_EQ(ippsFIRInitAlloc_64f(&fir, taps, 2, nullptr), ippStsNoErr);
  EXPECT_EQ(ippsFIR_64f_I(block, 0, fir), ippStsSizeErr);
  EXPECT_EQ(ippsFIR_64f(nullptr, block, 4, fir), ippStsNullPtrErr);
  EXPECT_EQ(block[3], 4.0);
  EXPECT_EQ(ippsFIRFree_64f(fir), ippStsNoErr);
  EXPECT_EQ(ippsFIRFree_64f(nullptr), ippStsNoErr);
  EXPECT_EQ(ippsIIRFree_64f(nullptr), ippStsNoErr);
}

TEST(IppsFilter, SampleDownCarriesThePhaseFromBlockToBlock) {
  const double src[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    int factor, phase, length;
    std::vector<double> out;
    int nextPhase;
  };
  const Case cases[] = {
      {2, 0, 10, {0, 2, 4, 6, 8}, 0},
      {2, 0, 5, {0, 2, 4}, 1},
      {2, 1, 5, {1, 3}, 0},
      {3, 1, 10, {1, 4, 7}, 0},
      {3, 2, 10, {2, 5, 8}, 1},
      {4, 3, 2, {}, 1},
      {1, 0, 3, {0, 1, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "factor " << c.factor << " phase " << c.phase << " length " << c.length);
    std::vector<double> dst(10, -1.0);
    int length = -1;
    int phase = c.phase;
    ASSERT_EQ(ippsSampleDown_64f(src, c.length, dst.data(), &length, c.factor, &phase), ippStsNoErr);
    EXPECT_EQ(std::vector<double>(dst.begin(), dst.begin() + length), c.out);
    EXPECT_EQ(phase, c.nextPhase);
  }
  // Two blocks of 5 with the phase carried give the decimation of the whole 10.
  std::vector<double> dst(10);
  int phase = 0, first = 0, second = 0;
  ippsSampleDown_64f(src, 5, dst.data(), &first, 2, &phase);
  ippsSampleDown_64f(src + 5, 5, dst.data() + first, &second, 2, &phase);
  EXPECT_EQ(std::vector<double>(dst.begin(), dst.begin() + first + second), (std::vector<double>{0, 2, 4, 6, 8}));

  int length = 7;
  phase = 2;
  EXPECT_EQ(ippsSampleDown_64f(src, 10, dst.data(), &length, 2, &phase), ippStsSamplePhaseErr);
  phase = 0;
  EXPECT_EQ(ippsSampleDown_64f(src, 10, dst.data(), &length, 0, &phase), ippStsSampleFactorErr);
  EXPECT_EQ(ippsSampleDown_64f(src, 0, dst.data(), &length, 2, &phase), ippStsSizeErr);
  EXPECT_EQ(ippsSampleDown_64f(src, 10, dst.data(), nullptr, 2, &phase), ippStsNullPtrErr);
  EXPECT_EQ(length, 7);
}

TEST(IppsFilter, SampleUpInsertsZerosAtThePhase) {
  const double src[] = {1, 2, 3};
  struct Case {
    int factor, phase;
    std::vector<double> out;
  };
  const Case cases[] = {
      {2, 0, {1, 0, 2, 0, 3, 0}},
      {2, 1, {0, 1, 0, 2, 0, 3}},
      {3, 2, {0, 0, 1, 0, 0, 2, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    std::vector<double> dst(9, -1.0);
    int length = 0;
    int phase = c.phase;
    ASSERT_EQ(ippsSampleUp_64f(src, 3, dst.data(), &length, c.factor, &phase), ippStsNoErr);
    EXPECT_EQ(std::vector<double>(dst.begin(), dst.begin() + length), c.out) << "factor " << c.factor;
    EXPECT_EQ(phase, c.phase);
  }
  std::vector<double> dst(6);
  int length = 0, phase = 2;
  EXPECT_EQ(ippsSampleUp_64f(src, 3, dst.data(), &length, 2, &phase), ippStsSamplePhaseErr);
  phase = 0;
  EXPECT_EQ(ippsSampleUp_64f(src, 3, dst.data(), &length, -1, &phase), ippStsSampleFactorErr);
  EXPECT_EQ(ippsSampleUp_64f(nullptr, 3, dst.data(), &length, 2, &phase), ippStsNullPtrErr);
}

TEST(IppsFilter, GoertzelGivesTheDftTerm) {
  // A cosine of amplitude 3 with phase 0.4 at bin 5 of 64: the term is 3 * 64 / 2 * exp(j 0.4).
  std::vector<double> x(64);
  for (int n = 0; n < 64; ++n) x[n] = 3.0 * std::cos(2 * kPi * 5 * n / 64 + 0.4) + 1.0;
  Ipp64fc value{};
  ASSERT_EQ(ippsGoertz_64f(x.data(), 64, &value, 5.0 / 64), ippStsNoErr);
  EXPECT_NEAR(value.re, 96.0 * std::cos(0.4), 1e-11);
  EXPECT_NEAR(value.im, 96.0 * std::sin(0.4), 1e-11);
  ASSERT_EQ(ippsGoertz_64f(x.data(), 64, &value, 0.0), ippStsNoErr);
  EXPECT_NEAR(value.re, 64.0, 1e-11);
  EXPECT_NEAR(value.im, 0.0, 1e-11);
  // Between bins it is still the plain sum.
  const double f = 0.1234;
  double re = 0, im = 0;
  for (int n = 0; n < 64; ++n) {
    re += x[n] * std::cos(2 * kPi * f * n);
    im -= x[n] * std::sin(2 * kPi * f * n);
  }
  ASSERT_EQ(ippsGoertz_64f(x.data(), 64, &value, f), ippStsNoErr);
  EXPECT_NEAR(value.re, re, 1e-11);
  EXPECT_NEAR(value.im, im, 1e-11);

  Ipp64fc untouched{7, 7};
  EXPECT_EQ(ippsGoertz_64f(x.data(), 64, &untouched, 1.0), ippStsRelFreqErr);
  EXPECT_EQ(ippsGoertz_64f(x.data(), 64, &untouched, -0.1), ippStsRelFreqErr);
  EXPECT_EQ(ippsGoertz_64f(x.data(), 0, &untouched, 0.1), ippStsSizeErr);
  EXPECT_EQ(ippsGoertz_64f(nullptr, 64, &untouched, 0.1), ippStsNullPtrErr);
  EXPECT_EQ(untouched.re, 7.0);
}

TEST(IppsFilter, ToneIsContinuousAcrossBlocks) {
  // Quarter-rate tone from phase pi/2: j, -1, -j, 1, and the phase comes back to pi/2.
  std::vector<Ipp64fc> tone(4);
  double phase = kPi / 2;
  ASSERT_EQ(ippsTone_Direct_64fc(tone.data(), 4, 1.0, 0.25, &phase, ippAlgHintNone), ippStsNoErr);
  const double expected[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(tone[n].re, expected[n][0], 1e-15) << n;
    EXPECT_NEAR(tone[n].im, expected[n][1], 1e-15) << n;
  }
  EXPECT_NEAR(phase, kPi / 2, 1e-15);

  std::vector<Ipp64fc> whole(1000), parts(1000);
  double p1 = 1.0, p2 = 1.0;
  ASSERT_EQ(ippsTone_Direct_64fc(whole.data(), 1000, 2.5, 0.0123, &p1, ippAlgHintNone), ippStsNoErr);
  ASSERT_EQ(ippsTone_Direct_64fc(parts.data(), 333, 2.5, 0.0123, &p2, ippAlgHintNone), ippStsNoErr);
  ASSERT_EQ(ippsTone_Direct_64fc(parts.data() + 333, 667, 2.5, 0.0123, &p2, ippAlgHintNone), ippStsNoErr);
  for (int n = 0; n < 1000; ++n) {
    ASSERT_NEAR(parts[n].re, whole[n].re, 1e-12) << n;
    ASSERT_NEAR(parts[n].im, whole[n].im, 1e-12) << n;
    ASSERT_NEAR(whole[n].re, 2.5 * std::cos(2 * kPi * 0.0123 * n + 1.0), 1e-12) << n;
  }
  EXPECT_NEAR(p1, p2, 1e-12);

  phase = 0.0;
  EXPECT_EQ(ippsTone_Direct_64fc(tone.data(), 4, 0.0, 0.25, &phase, ippAlgHintNone), ippStsToneMagnErr);
  EXPECT_EQ(ippsTone_Direct_64fc(tone.data(), 4, 1.0, 1.0, &phase, ippAlgHintNone), ippStsToneFreqErr);
  phase = 2 * kPi;
  EXPECT_EQ(ippsTone_Direct_64fc(tone.data(), 4, 1.0, 0.25, &phase, ippAlgHintNone), ippStsTonePhaseErr);
  EXPECT_EQ(ippsTone_Direct_64fc(tone.data(), 4, 1.0, 0.25, nullptr, ippAlgHintNone), ippStsNullPtrErr);
}

TEST(IppsFilter, DecimatingFirKeepsExactlyTheSamplesOfFirThenSampleDown) {
  const std::vector<double> x = TestSignal(12000);
  std::vector<double> taps(87);
  for (int k = 0; k < 87; ++k) taps[k] = std::sin(0.37 * k + 0.1) / (k + 1);
  for (const int factor : {2, 3, 5}) {
    for (const int phase : {0, factor - 1}) {
      const std::vector<double> full = FirInBlocks(x, taps, {12000}, false);
      std::vector<double> expected;
      for (std::size_t i = phase; i < full.size(); i += factor) expected.push_back(full[i]);
      IppsFIRState_64f* state = nullptr;
      ASSERT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), 87, 1, 0, factor, phase, nullptr), ippStsNoErr);
      std::vector<double> got(x.size() / factor + 1, 0.0);
      // Blocks of whole iterations of various sizes, one longer than the internal chunk.
      std::size_t done = 0, produced = 0;
      for (std::size_t call = 0;; ++call) {
        const int iterations = std::vector<int>{7, 1, 2000, 300, 1}[call % 5];
        if (done + iterations * factor > x.size()) break;
        ASSERT_EQ(ippsFIR_64f(x.data() + done, got.data() + produced, iterations, state), ippStsNoErr);
        done += iterations * factor;
        produced += iterations;
      }
      ippsFIRFree_64f(state);
      ASSERT_GT(produced, 2000u);
      for (std::size_t i = 0; i < produced; ++i) ASSERT_EQ(got[i], expected[i]) << factor << "/" << phase << " " << i;
    }
  }
  IppsFIRState_64f* state = nullptr;
  EXPECT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), 87, 2, 0, 2, 0, nullptr), ippStsSampleFactorErr);
  EXPECT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), 87, 1, 0, 2, 2, nullptr), ippStsSamplePhaseErr);
  EXPECT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), 87, 1, 0, 0, 0, nullptr), ippStsSampleFactorErr);
  EXPECT_EQ(state, nullptr);
}

namespace {

// The filter as it summed before: output n is the taps, last first, times the window of the input ending at
// n (zeros before the start), added one product at a time in that order.
std::vector<double> FirInTapOrder(const std::vector<double>& x, const std::vector<double>& taps) {
  const std::size_t count = taps.size();
  std::vector<double> padded(count - 1, 0.0);
  padded.insert(padded.end(), x.begin(), x.end());
  std::vector<double> y(x.size());
  for (std::size_t n = 0; n < x.size(); ++n) {
    double sum = 0.0;
    for (std::size_t k = 0; k < count; ++k) sum += taps[count - 1 - k] * padded[n + k];
    y[n] = sum;
  }
  return y;
}

// The same windows' sums of |tap x sample|: what the order of the additions may change a sum by is bounded
// by a multiple of it.
std::vector<double> AbsoluteTermSums(const std::vector<double>& x, const std::vector<double>& taps) {
  std::vector<double> absX(x.size()), absTaps(taps.size());
  for (std::size_t i = 0; i < x.size(); ++i) absX[i] = std::fabs(x[i]);
  for (std::size_t k = 0; k < taps.size(); ++k) absTaps[k] = std::fabs(taps[k]);
  return FirInTapOrder(absX, absTaps);
}

// A low-pass of the given length, symmetric as the program's tables are: windowed sinc.
std::vector<double> SymmetricLowPass(int count, double cutOff) {
  std::vector<double> taps(count);
  const double middle = (count - 1) / 2.0;
  for (int k = 0; k < count; ++k) {
    const double t = k - middle;
    const double sinc = t == 0.0 ? 2 * cutOff : std::sin(2 * kPi * cutOff * t) / (kPi * t);
    taps[k] = sinc * (0.54 + 0.46 * std::cos(2 * kPi * t / count));  // of |t| only: equal to its mirror bit for bit
  }
  return taps;
}

// The filter run over x in calls of the given sizes in turn, as many as fit; with inPlace every other call of a
// plain filter works in place. The outputs in order; none when a call fails.
std::vector<double> FilterInBlocks(IppsFIRState_64f* state, const std::vector<double>& x, int factor,
                                   const std::vector<int>& sizes, bool inPlace) {
  std::vector<double> got;
  std::size_t done = 0;
  for (std::size_t call = 0;; ++call) {
    const int iterations = sizes[call % sizes.size()];
    if (done + static_cast<std::size_t>(iterations) * factor > x.size()) return got;
    const std::size_t produced = got.size();
    got.resize(produced + iterations);
    IppStatus status = ippStsNoErr;
    if (inPlace && factor == 1 && call % 2 == 1) {
      std::copy(x.begin() + done, x.begin() + done + iterations, got.begin() + produced);
      status = ippsFIR_64f_I(got.data() + produced, iterations, state);
    } else {
      status = ippsFIR_64f(x.data() + done, got.data() + produced, iterations, state);
    }
    EXPECT_EQ(status, ippStsNoErr) << "call " << call;
    if (status != ippStsNoErr) return {};
    done += static_cast<std::size_t>(iterations) * factor;
  }
}

}  // namespace

// Symmetric taps are folded and every sum runs in partial sums: the outputs stay within 1e-12 of the sum of
// the terms' magnitudes from those summed in tap order, for the program's table lengths and the lengths
// around every remainder of the vector loops, plain and decimating, across block boundaries, in place too,
// with every kernel the processor has.
TEST(IppsFilter, FirOutputsStayWithinTheBoundOfTheSumsInTapOrder) {
  std::vector<double> x = TestSignal(9000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= 1.0 + 1000.0 * ((i / 700) % 2);  // loud and quiet stretches
  std::vector<std::vector<double>> tables;
  for (const int count : {87, 130, 31, 325}) tables.push_back(SymmetricLowPass(count, 0.18));
  for (int count = 1; count <= 20; ++count) tables.push_back(SymmetricLowPass(count, 0.2));
  for (const std::vector<double>& taps : tables)
    ASSERT_TRUE(std::equal(taps.begin(), taps.end(), taps.rbegin())) << taps.size() << " taps not symmetric";
  std::vector<double> skewed = SymmetricLowPass(87, 0.18);
  skewed[3] += 1e-3;  // one tap off its mirror: not folded
  tables.push_back(skewed);
  for (int count : {5, 12, 19}) {
    std::vector<double> odd(count);
    for (int k = 0; k < count; ++k) odd[k] = std::cos(0.7 * k) / (k + 2);
    tables.push_back(odd);
  }
  std::vector<std::vector<double>> references, magnitudes;
  for (const std::vector<double>& taps : tables) {
    references.push_back(FirInTapOrder(x, taps));
    magnitudes.push_back(AbsoluteTermSums(x, taps));
  }
  int checked = 0;
  const int kernels = pm::test::ForEachFirKernel([&](int) {
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const std::vector<double>& taps = tables[t];
      const std::vector<double>& reference = references[t];
      const std::vector<double>& magnitude = magnitudes[t];
      for (const int factor : {1, 2, 3}) {
        for (const int phase : {0, factor - 1}) {
          SCOPED_TRACE(::testing::Message() << taps.size() << " taps, factor " << factor << ", phase " << phase);
          IppsFIRState_64f* state = nullptr;
          ASSERT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), static_cast<int>(taps.size()), 1, 0, factor, phase,
                                           nullptr),
                    ippStsNoErr);
          const std::vector<double> got = FilterInBlocks(state, x, factor, {1, 13, 1500, 2, 4099}, true);
          ippsFIRFree_64f(state);
          const std::size_t produced = got.size();
          ASSERT_GT(produced, 1000u);
          for (std::size_t i = 0; i < produced; ++i) {
            const std::size_t n = phase + i * factor;
            ASSERT_LE(std::fabs(got[i] - reference[n]), 1e-12 * magnitude[n]) << "output " << i;
            ++checked;
          }
        }
      }
    }
  });
  EXPECT_GE(kernels, 1);
  EXPECT_GT(checked, 100000 * kernels);
}

namespace {

// Symmetric taps' outputs as the filter documents their sums: the window's mirrored samples added, times the
// tap, into an even and an odd partial sum in tap order, those two added, then the middle term; fused
// rounds each product with its addition once.
std::vector<double> FoldedInDocumentedOrder(const std::vector<double>& x, const std::vector<double>& taps,
                                            bool fused) {
  const std::size_t count = taps.size();
  const std::size_t half = count / 2;
  std::vector<double> padded(count - 1, 0.0);
  padded.insert(padded.end(), x.begin(), x.end());
  auto addProduct = [fused](double sum, double a, double b) { return fused ? std::fma(a, b, sum) : sum + a * b; };
  std::vector<double> y(x.size());
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double* w = padded.data() + n;
    double sums[2] = {0.0, 0.0};
    for (std::size_t k = 0; k < half; ++k) sums[k % 2] = addProduct(sums[k % 2], taps[k], w[k] + w[count - 1 - k]);
    double sum = sums[0] + sums[1];
    if (count % 2 != 0) sum = addProduct(sum, taps[half], w[half]);
    y[n] = sum;
  }
  return y;
}

}  // namespace

// Every kernel gives symmetric taps' outputs bit for bit as their documented sums (the baseline's products
// rounded on their own, the vector units' fused), plain or decimating, in one call or in blocks that end
// anywhere in a window and carry the delay line and the phase over, past the internal chunk too.
TEST(IppsFilter, SymmetricFirGivesItsDocumentedSumsBitForBitWhateverTheBlocks) {
  std::vector<double> x = TestSignal(9000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= 1.0 + 1000.0 * ((i / 700) % 2);
  std::vector<std::vector<double>> tables;
  for (const int count : {87, 130, 31, 325}) tables.push_back(SymmetricLowPass(count, 0.18));
  for (int count = 1; count <= 20; ++count) tables.push_back(SymmetricLowPass(count, 0.2));
  int checked = 0;
  const int kernels = pm::test::ForEachFirKernel([&](int bits) {
    for (const std::vector<double>& taps : tables) {
      const std::vector<double> expected = FoldedInDocumentedOrder(x, taps, bits > 0);
      const int count = static_cast<int>(taps.size());
      IppsFIRState_64f* whole = nullptr;
      ASSERT_EQ(ippsFIRInitAlloc_64f(&whole, taps.data(), count, nullptr), ippStsNoErr);
      std::vector<double> once(x.size());
      ASSERT_EQ(ippsFIR_64f(x.data(), once.data(), static_cast<int>(x.size()), whole), ippStsNoErr);
      ippsFIRFree_64f(whole);
      ASSERT_EQ(std::memcmp(once.data(), expected.data(), sizeof(double) * x.size()), 0) << count << " taps";
      for (const int factor : {1, 2, 3}) {
        for (const int phase : {0, factor - 1}) {
          SCOPED_TRACE(::testing::Message() << count << " taps, factor " << factor << ", phase " << phase);
          IppsFIRState_64f* state = nullptr;
          ASSERT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), count, 1, 0, factor, phase, nullptr), ippStsNoErr);
          const std::vector<double> got = FilterInBlocks(state, x, factor, {1, 13, 1500, 2, 4099, 7}, false);
          ippsFIRFree_64f(state);
          const std::size_t produced = got.size();
          ASSERT_GT(produced, 1000u);
          for (std::size_t i = 0; i < produced; ++i) {
            const double want = expected[phase + i * factor];
            ASSERT_EQ(std::memcmp(&got[i], &want, sizeof want), 0) << "output " << i << ": " << got[i] << " " << want;
          }
          checked += static_cast<int>(produced);
        }
      }
    }
  });
  EXPECT_GE(kernels, 1);
  EXPECT_GT(checked, 100000 * kernels);
}

namespace {

// A half-band low-pass (cut-off at a quarter of the rate): the taps at even distances from the middle but the
// middle itself exactly zero, the middle exactly 1/2.
std::vector<double> HalfBandLowPass(int count) {
  std::vector<double> taps = SymmetricLowPass(count, 0.25);
  const int middle = count / 2;
  for (int k = 0; k < count; ++k)
    if ((k - middle) % 2 == 0) taps[k] = 0.0;
  taps[middle] = 0.5;
  return taps;
}

}  // namespace

// Zeros at both ends of the taps only delay the outputs (a short filter padded to the delay of a longer one), and
// a half-band's zero taps are skipped: every kernel gives such taps' outputs bit for bit as it gives the taps
// without the zero ends, their documented sums (the skipped terms add +0), delayed by the leading zeros; plain
// or decimating, whatever the blocks.
TEST(IppsFilter, ZeroEndsAndHalfBandZerosOnlyDelayTheDocumentedSums) {
  std::vector<double> x = TestSignal(9000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= 1.0 + 1000.0 * ((i / 700) % 2);
  struct Case {
    std::vector<double> core;  // no zero at either end
    int zeros;                 // put at both ends
  };
  std::vector<Case> cases;
  for (const int count : {3, 7, 11, 23, 27, 39}) {
    cases.push_back({HalfBandLowPass(count), 0});
    cases.push_back({HalfBandLowPass(count), 45});
  }
  cases.push_back({HalfBandLowPass(27), 1});
  cases.push_back({SymmetricLowPass(39, 0.1), 68});  // the step by 3 in the place of 175 taps
  cases.push_back({SymmetricLowPass(20, 0.2), 3});   // even count
  for (const Case& c : cases) ASSERT_NE(c.core.front(), 0.0) << c.core.size();
  int checked = 0;
  const int kernels = pm::test::ForEachFirKernel([&](int bits) {
    for (const Case& c : cases) {
      std::vector<double> taps(c.zeros, 0.0);
      taps.insert(taps.end(), c.core.begin(), c.core.end());
      taps.insert(taps.end(), c.zeros, 0.0);
      const std::vector<double> core = FoldedInDocumentedOrder(x, c.core, bits > 0);
      std::vector<double> expected(c.zeros, 0.0);
      expected.insert(expected.end(), core.begin(), core.end() - c.zeros);
      for (const int factor : {1, 2, 3}) {
        for (const int phase : {0, factor - 1}) {
          SCOPED_TRACE(::testing::Message() << c.core.size() << " taps within " << taps.size() << ", factor "
                                            << factor << ", phase " << phase);
          IppsFIRState_64f* state = nullptr;
          ASSERT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), static_cast<int>(taps.size()), 1, 0, factor, phase,
                                           nullptr),
                    ippStsNoErr);
          const std::vector<double> got = FilterInBlocks(state, x, factor, {1, 13, 1500, 2, 4099, 7}, false);
          ippsFIRFree_64f(state);
          ASSERT_GT(got.size(), 1000u);
          for (std::size_t i = 0; i < got.size(); ++i) {
            const double want = expected[phase + i * factor];
            ASSERT_EQ(std::memcmp(&got[i], &want, sizeof want), 0) << "output " << i << ": " << got[i] << " " << want;
          }
          checked += static_cast<int>(got.size());
        }
      }
    }
  });
  EXPECT_GE(kernels, 1);
  EXPECT_GT(checked, 100000 * kernels);
}

// New taps take over at the next output with the delay line and the phase as they were: the outputs after the
// change are bit for bit those of a filter that had the new taps from the start, whichever way the taps change
// (full, padded half-band, back).
TEST(IppsFilter, NewTapsGoOnWithTheDelayLineAndThePhase) {
  const std::vector<double> x = TestSignal(12000);
  std::vector<double> full = SymmetricLowPass(117, 0.2);
  std::vector<double> step(45, 0.0);
  const std::vector<double> half = HalfBandLowPass(27);
  step.insert(step.end(), half.begin(), half.end());
  step.insert(step.end(), 45, 0.0);
  ASSERT_EQ(step.size(), full.size());
  std::vector<double> skewed = full;
  skewed[5] += 1e-3;  // not symmetric: the plain outputs
  const std::vector<std::vector<double>*> sets[] = {{&full, &step}, {&step, &full}, {&full, &skewed}};
  pm::test::ForEachFirKernel([&](int) {
    for (const auto& set : sets) {
      for (const int factor : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "factor " << factor);
        IppsFIRState_64f* changed = nullptr;
        IppsFIRState_64f* fromStart = nullptr;
        ASSERT_EQ(ippsFIRMRInitAlloc_64f(&changed, set[0]->data(), 117, 1, 0, factor, factor - 1, nullptr),
                  ippStsNoErr);
        ASSERT_EQ(ippsFIRMRInitAlloc_64f(&fromStart, set[1]->data(), 117, 1, 0, factor, factor - 1, nullptr),
                  ippStsNoErr);
        // 1001 outputs before the change, the rest after it.
        const int before = 1001;
        const int after = static_cast<int>(x.size()) / factor - before;
        std::vector<double> got(before + after), want(before + after);
        ASSERT_EQ(ippsFIR_64f(x.data(), got.data(), before, changed), ippStsNoErr);
        ASSERT_EQ(ippsFIRSetTaps_64f(set[1]->data(), changed), ippStsNoErr);
        ASSERT_EQ(ippsFIR_64f(x.data() + before * factor, got.data() + before, after, changed), ippStsNoErr);
        ASSERT_EQ(ippsFIR_64f(x.data(), want.data(), before + after, fromStart), ippStsNoErr);
        ippsFIRFree_64f(changed);
        ippsFIRFree_64f(fromStart);
        for (int i = before; i < before + after; ++i) ASSERT_EQ(got[i], want[i]) << "output " << i;
      }
    }
  });
  EXPECT_EQ(ippsFIRSetTaps_64f(nullptr, nullptr), ippStsNullPtrErr);
}

// Filters run one after the other on a thread share its scratch, which grows when a longer filter comes: a
// chain of filters taking turns block by block, the shortest first, on two threads at once, gives each filter's
// outputs bit for bit as that filter gives them run alone.
TEST(IppsFilter, FiltersTakingTurnsOnThreadsGiveWhatEachGivesAlone) {
  const std::vector<double> x = TestSignal(40000);
  struct Filter {
    int taps;
    int factor;
  };
  const std::vector<Filter> chain = {{31, 2}, {87, 1}, {130, 3}, {325, 2}, {19, 3}};
  const std::vector<int> blocks = {700, 683, 1, 434};
  std::vector<std::vector<double>> alone;
  for (const Filter& f : chain) {
    const std::vector<double> taps = SymmetricLowPass(f.taps, 0.18);
    IppsFIRState_64f* state = nullptr;
    ASSERT_EQ(ippsFIRMRInitAlloc_64f(&state, taps.data(), f.taps, 1, 0, f.factor, 0, nullptr), ippStsNoErr);
    alone.push_back(FilterInBlocks(state, x, f.factor, {static_cast<int>(x.size()) / f.factor}, false));
    ippsFIRFree_64f(state);
  }
  // The whole chain block by block (six times the sizes above, whole outputs for every factor), each filter's
  // outputs gathered; false at the first failed call.
  auto inTurns = [&](std::vector<std::vector<double>>& outputs) {
    std::vector<IppsFIRState_64f*> states;
    for (const Filter& f : chain) {
      const std::vector<double> taps = SymmetricLowPass(f.taps, 0.18);
      IppsFIRState_64f* state = nullptr;
      ippsFIRMRInitAlloc_64f(&state, taps.data(), f.taps, 1, 0, f.factor, 0, nullptr);
      states.push_back(state);
    }
    outputs.assign(chain.size(), {});
    bool ok = true;
    std::size_t done = 0;
    for (std::size_t b = 0; ok; ++b) {
      const std::size_t count = static_cast<std::size_t>(blocks[b % blocks.size()]) * 6;
      if (done + count > x.size()) break;
      for (std::size_t i = 0; i < chain.size(); ++i) {
        std::vector<double>& out = outputs[i];
        const int kept = static_cast<int>(count) / chain[i].factor;
        out.resize(out.size() + kept);
        ok = ok && ippsFIR_64f(x.data() + done, out.data() + out.size() - kept, kept, states[i]) == ippStsNoErr;
      }
      done += count;
    }
    for (IppsFIRState_64f* state : states) ippsFIRFree_64f(state);
    return ok;
  };
  std::vector<std::vector<double>> first, second;
  bool firstOk = false;
  std::thread other([&] { firstOk = inTurns(first); });
  const bool secondOk = inTurns(second);
  other.join();
  ASSERT_TRUE(firstOk && secondOk);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << chain[i].taps << " taps, factor " << chain[i].factor);
    ASSERT_GT(first[i].size(), 3000u);
    for (const std::vector<double>* got : {&first[i], &second[i]}) {
      ASSERT_LE(got->size(), alone[i].size());
      ASSERT_EQ(std::memcmp(got->data(), alone[i].data(), sizeof(double) * got->size()), 0);
    }
  }
}

namespace {

// Five sections per filter, each filter's own: a resonant low-pass-like set scaled per lane.
std::vector<double> LaneTaps(int lane, int sections) {
  std::vector<double> taps;
  for (int s = 0; s < sections; ++s) {
    const double r = 0.90 + 0.015 * s + 0.01 * lane;
    const double w = 0.05 + 0.07 * s + 0.02 * lane;
    taps.insert(taps.end(), {0.1 + 0.01 * lane, 0.2, 0.1 - 0.01 * s, 1.0 + 0.5 * lane, -2 * r * std::cos(w) * (1.0 + 0.5 * lane),
                             r * r * (1.0 + 0.5 * lane)});
  }
  return taps;
}

}  // namespace

// Up to four cascades side by side give each cascade's outputs bit for bit as it gives alone, and leave each
// delay line where it alone would: the blocks after them, filtered alone, match too.
TEST(IppsFilter, BiquadLanesEqualEachCascadeAloneBitForBit) {
  for (const int sections : {5, 1, 3, 11}) {  // the trees' cascades, the boards' high-passes, and other counts
    for (int count = 1; count <= pm::kIirLanes; ++count) {
      SCOPED_TRACE(::testing::Message() << sections << " sections, " << count << " lanes");
      std::vector<std::vector<double>> taps, alone, laned;
      std::vector<IppsIIRState_64f*> single(count), lanes(count);
      for (int l = 0; l < count; ++l) {
        taps.push_back(LaneTaps(l, sections));
        std::vector<double> x = TestSignal(3000);
        for (double& v : x) v *= l + 1;
        alone.push_back(x);
        laned.push_back(x);
        ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&single[l], taps[l].data(), sections, nullptr), ippStsNoErr);
        ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&lanes[l], taps[l].data(), sections, nullptr), ippStsNoErr);
      }
      // Blocks of various lengths, one longer than the lanes' inner chunk, one of whole groups of four samples
      // and a rest; the last one each cascade alone.
      std::size_t done = 0;
      for (const int length : {1, 700, 3, 7, 1493}) {
        std::vector<double*> blocks(count);
        for (int l = 0; l < count; ++l) {
          ASSERT_EQ(ippsIIR_64f_I(alone[l].data() + done, length, single[l]), ippStsNoErr);
          blocks[l] = laned[l].data() + done;
        }
        ASSERT_EQ(pm::IIRLanes_64f_I(blocks.data(), lanes.data(), count, length), ippStsNoErr);
        done += length;
      }
      for (int l = 0; l < count; ++l) {
        ASSERT_EQ(ippsIIR_64f_I(alone[l].data() + done, 796, single[l]), ippStsNoErr);
        ASSERT_EQ(ippsIIR_64f_I(laned[l].data() + done, 796, lanes[l]), ippStsNoErr);
        for (std::size_t i = 0; i < alone[l].size(); ++i)
          ASSERT_EQ(std::memcmp(&alone[l][i], &laned[l][i], sizeof(double)), 0) << "lane " << l << " sample " << i;
        ippsIIRFree_64f(single[l]);
        ippsIIRFree_64f(lanes[l]);
      }
    }
  }
}

TEST(IppsFilter, BiquadLanesRefuseBadSetsAndTouchNothing) {
  const std::vector<double> five = LaneTaps(0, 5);
  const std::vector<double> three = LaneTaps(1, 3);
  IppsIIRState_64f* a = nullptr;
  IppsIIRState_64f* b = nullptr;
  IppsIIRState_64f* c = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&a, five.data(), 5, nullptr), ippStsNoErr);
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&b, five.data(), 5, nullptr), ippStsNoErr);
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&c, three.data(), 3, nullptr), ippStsNoErr);
  std::vector<double> x(16, 1.0), y(16, 1.0), z(16, 1.0);
  double* blocks[] = {x.data(), y.data(), z.data(), x.data(), y.data()};
  IppsIIRState_64f* mixed[] = {a, c};
  IppsIIRState_64f* twice[] = {a, b, a};
  IppsIIRState_64f* five_[] = {a, b, a, b, a};
  EXPECT_EQ(pm::IIRLanes_64f_I(blocks, mixed, 2, 16), ippStsSizeErr);
  EXPECT_EQ(pm::IIRLanes_64f_I(blocks, twice, 3, 16), ippStsBadArgErr);
  EXPECT_EQ(pm::IIRLanes_64f_I(blocks, five_, 5, 16), ippStsSizeErr);
  EXPECT_EQ(pm::IIRLanes_64f_I(blocks, twice, 0, 16), ippStsSizeErr);
  EXPECT_EQ(pm::IIRLanes_64f_I(blocks, twice, 2, 0), ippStsSizeErr);
  EXPECT_EQ(pm::IIRLanes_64f_I(nullptr, twice, 2, 16), ippStsNullPtrErr);
  double* withNull[] = {x.data(), nullptr};
  EXPECT_EQ(pm::IIRLanes_64f_I(withNull, twice, 2, 16), ippStsNullPtrErr);
  for (const auto* v : {&x, &y, &z})
    for (double s : *v) ASSERT_EQ(s, 1.0);
  // The delay lines are untouched too: a's first output is still that of a fresh cascade.
  IppsIIRState_64f* fresh = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&fresh, five.data(), 5, nullptr), ippStsNoErr);
  ASSERT_EQ(ippsIIR_64f_I(x.data(), 16, a), ippStsNoErr);
  ASSERT_EQ(ippsIIR_64f_I(y.data(), 16, fresh), ippStsNoErr);
  EXPECT_EQ(x, y);
  for (IppsIIRState_64f* s : {a, b, c, fresh}) ippsIIRFree_64f(s);
}

// The gains folded into the lanes' pass give what the input gain, the cascades side by side and the output
// gain give one after the other, bit for bit, delay lines included: blocks of several lengths, the lanes' counts
// and section counts of the filter tree and others, gains far from 1, in place and into other blocks.
TEST(IppsFilter, ScaledBiquadLanesEqualGainsAndLanesOneAfterTheOtherBitForBit) {
  const double inGains[] = {3.7e-4, 1.0, 812.5, -0.03125};
  const double outGains[] = {2651.0, 0.999, 1.0 / 3.0, 7.25e-7};
  for (const int sections : {5, 1, 3}) {
    for (int count = 1; count <= pm::kIirLanes; ++count) {
      for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(::testing::Message() << sections << " sections, " << count << " lanes, in place " << inPlace);
        std::vector<std::vector<double>> source, scaled, reference;
        std::vector<IppsIIRState_64f*> mine(count), theirs(count);
        for (int l = 0; l < count; ++l) {
          const std::vector<double> taps = LaneTaps(l, sections);
          std::vector<double> x = TestSignal(2100);
          for (double& v : x) v *= l + 1;
          source.push_back(x);
          scaled.push_back(inPlace ? x : std::vector<double>(x.size(), -1.0));
          reference.push_back(std::vector<double>(x.size()));
          ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&mine[l], taps.data(), sections, nullptr), ippStsNoErr);
          ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&theirs[l], taps.data(), sections, nullptr), ippStsNoErr);
        }
        std::size_t done = 0;
        for (const int length : {1, 700, 3, 7, 1389}) {
          std::vector<const double*> from(count);
          std::vector<double*> to(count), ref(count);
          for (int l = 0; l < count; ++l) {
            from[l] = (inPlace ? scaled[l].data() : source[l].data()) + done;
            to[l] = scaled[l].data() + done;
            ref[l] = reference[l].data() + done;
            ASSERT_EQ(ippsMulC_64f(source[l].data() + done, inGains[l], ref[l], length), ippStsNoErr);
          }
          ASSERT_EQ(pm::IIRLanes_64f_I(ref.data(), theirs.data(), count, length), ippStsNoErr);
          for (int l = 0; l < count; ++l) ASSERT_EQ(ippsMulC_64f_I(outGains[l], ref[l], length), ippStsNoErr);
          ASSERT_EQ(pm::IIRLanesScaled_64f(from.data(), inGains, to.data(), outGains, mine.data(), count, length),
                    ippStsNoErr);
          done += length;
        }
        for (int l = 0; l < count; ++l) {
          for (std::size_t i = 0; i < reference[l].size(); ++i)
            ASSERT_EQ(std::memcmp(&reference[l][i], &scaled[l][i], sizeof(double)), 0) << "lane " << l << " " << i;
          ippsIIRFree_64f(mine[l]);
          ippsIIRFree_64f(theirs[l]);
        }
      }
    }
  }
  // Missing gains or blocks are refused before anything is touched.
  const std::vector<double> taps = LaneTaps(0, 5);
  IppsIIRState_64f* state = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_64f(&state, taps.data(), 5, nullptr), ippStsNoErr);
  std::vector<double> x(8, 1.0);
  const double* from[] = {x.data()};
  double* to[] = {x.data()};
  double* none[] = {nullptr};
  IppsIIRState_64f* states[] = {state};
  EXPECT_EQ(pm::IIRLanesScaled_64f(from, nullptr, to, outGains, states, 1, 8), ippStsNullPtrErr);
  EXPECT_EQ(pm::IIRLanesScaled_64f(from, inGains, to, nullptr, states, 1, 8), ippStsNullPtrErr);
  EXPECT_EQ(pm::IIRLanesScaled_64f(from, inGains, none, outGains, states, 1, 8), ippStsNullPtrErr);
  EXPECT_EQ(pm::IIRLanesScaled_64f(from, inGains, to, outGains, states, 1, 0), ippStsSizeErr);
  for (double v : x) EXPECT_EQ(v, 1.0);
  ippsIIRFree_64f(state);
}
