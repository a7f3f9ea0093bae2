/*
 * Exercises the holder classes around transform and filter state, mostly with inputs small enough
 * to work out by hand. Forward transforms are expected to divide by N and to store each line as a
 * real and imaginary pair, which is checked against a direct sum. A holder that is empty, released
 * or wrongly set up is expected to report false from its run methods. The FIR and IIR holders
 * carry their delay lines from one call to the next, so the order of the filter calls inside a
 * test matters. Output arrays are often one element too long and filled with 777, which shows
 * where writing stopped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/fft/IppBuffer.h"
#include "analysis/fft/IppDftR.h"
#include "analysis/fft/IppFftC.h"
#include "analysis/fft/IppFftR.h"
#include "analysis/fft/IppFirState.h"
#include "analysis/fft/IppIirState.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Line k of the real DFT of x divided by N, by direct summation.
void PlainLine(const std::vector<double>& x, int k, double& re, double& im) {
  const int n = static_cast<int>(x.size());
  re = im = 0.0;
  for (int i = 0; i < n; ++i) {
    // Taking k * i modulo n in integers keeps the angle within one turn, so large products add no
    // rounding error of their own. Dividing each term by n gives the same 1/N scale that the
    // holders' Forward is checked for.
    re += x[i] * std::cos(2 * kPi * ((k * i) % n) / n) / n;
    im -= x[i] * std::sin(2 * kPi * ((k * i) % n) / n) / n;
  }
}

}  // namespace

TEST(IppHolders, BufferResizeGivesZeroedBytesOrNull) {
  IppBuffer empty(0);
  EXPECT_EQ(empty.Data(), nullptr);
  IppBuffer buffer(16);
  ASSERT_NE(buffer.Data(), nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer.Data()[i], 0);
  // A nonzero byte inside the old range, so that the loop after Resize(40) would notice contents
  // carried over instead of cleared.
  buffer.Data()[3] = 0x55;
  buffer.Resize(40);
  ASSERT_NE(buffer.Data(), nullptr);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(buffer.Data()[i], 0) << i;
  buffer.Resize(0);
  EXPECT_EQ(buffer.Data(), nullptr);
}

TEST(IppHolders, RealTransformOfEightSamplesScaledAndPacked) {
  const std::vector<double> x = {2.0, -1.0, 0.5, 3.0, 1.0, 0.0, -2.0, 4.5};
  // The FFT holder takes an order and the DFT holder a length: order 3 means 2^3 = 8 samples, so
  // both transform the same block.
  IppFftR fft(3);
  IppDftR dft(8);
  std::vector<double> a(11, 777.0), b(11, 777.0);
  ASSERT_TRUE(fft.Forward(x.data(), a.data()));
  ASSERT_TRUE(dft.Forward(x.data(), b.data()));
  // Line 0 real = mean of the input = 8 / 8; the imaginary parts of lines 0 and 4 are 0; 10 values written.
  EXPECT_DOUBLE_EQ(a[0], 1.0);
  EXPECT_EQ(a[1], 0.0);
  EXPECT_EQ(a[9], 0.0);
  EXPECT_EQ(a[10], 777.0);
  EXPECT_EQ(b[10], 777.0);
  for (int k = 0; k <= 4; ++k) {
    double re = 0, im = 0;
    PlainLine(x, k, re, im);
    EXPECT_NEAR(a[2 * k], re, 1e-15) << k;
    EXPECT_NEAR(a[2 * k + 1], im, 1e-15) << k;
    EXPECT_NEAR(b[2 * k], a[2 * k], 1e-15) << k;
    EXPECT_NEAR(b[2 * k + 1], a[2 * k + 1], 1e-15) << k;
  }
}

TEST(IppHolders, OtherLengthsGoThroughTheDftBehindTheCommonBase) {
  // 6400 = 256 * 25 is not a power of two, so no FFT order describes it.
  const int n = 6400;
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = 3.0 * std::cos(2 * kPi * 50 * i / n) + 0.5;
  std::unique_ptr<IppSpec> spec = std::make_unique<IppDftR>(n);
  std::vector<double> out(n + 2);
  ASSERT_TRUE(spec->Forward(x.data(), out.data()));
  EXPECT_NEAR(out[0], 0.5, 1e-12);
  EXPECT_NEAR(out[100], 1.5, 1e-12);  // amplitude 3 split over lines +50 and -50
  EXPECT_NEAR(out[101], 0.0, 1e-12);
  EXPECT_NEAR(out[102], 0.0, 1e-12);
  spec.reset();  // through the virtual destructor
}

TEST(IppHolders, EmptyOrReleasedHoldersRefuseToRun) {
  // Ten output values are needed because the order 3 transform that does run below writes N + 2 of
  // them.
  std::vector<double> src(8, 1.0), dst(10, 5.0);
  IppDftR dft;
  EXPECT_FALSE(dft.Forward(src.data(), dst.data()));
  IppFftR fft;
  EXPECT_FALSE(fft.Forward(src.data(), dst.data()));
  fft.Init(3);
  EXPECT_TRUE(fft.Forward(src.data(), dst.data()));
  fft.Release();
  EXPECT_FALSE(fft.Forward(src.data(), dst.data()));
  fft.Release();  // harmless twice
  // A bad order or length does not make construction throw here; it shows up as false from
  // Forward.
  IppFftR badOrder(-2);
  EXPECT_FALSE(badOrder.Forward(src.data(), dst.data()));
  IppDftR badLength(0);
  EXPECT_FALSE(badLength.Forward(src.data(), dst.data()));
  IppFftC complex;
  EXPECT_FALSE(complex.Forward(src.data(), src.data(), dst.data(), dst.data()));
  IppFirState fir;
  EXPECT_FALSE(fir.Filter(src.data(), dst.data(), 8));
  IppIirState iir;
  EXPECT_FALSE(iir.FilterSample(src.data(), dst.data()));
  EXPECT_EQ(iir.State(), nullptr);
}

TEST(IppHolders, DftCanBeInitialisedAgainForAnotherLength) {
  IppDftR dft(6);
  dft.Init(5);  // no Release in between
  const std::vector<double> x = {1, 2, 3, 4, 5};
  std::vector<double> out(7, 777.0);
  ASSERT_TRUE(dft.Forward(x.data(), out.data()));
  EXPECT_DOUBLE_EQ(out[0], 3.0);
  EXPECT_EQ(out[6], 777.0);  // odd length: N + 1 values
}

TEST(IppHolders, ComplexFftForwardScaledInverseNot) {
  IppFftC fft;
  fft.Init(2);
  const std::vector<double> re = {1, 0, 0, 0}, im = {0, 0, 0, 0};
  std::vector<double> outRe(4), outIm(4);
  ASSERT_TRUE(fft.Forward(re.data(), im.data(), outRe.data(), outIm.data()));
  EXPECT_EQ(outRe, std::vector<double>(4, 0.25));  // an impulse spreads evenly, divided by N
  EXPECT_EQ(outIm, std::vector<double>(4, 0.0));
  // Source and destination are the same arrays, so the inverse must cope with overwriting its
  // input. It adds four lines of 0.25 to 1 at index 0; a second division by N would give 0.25.
  ASSERT_TRUE(fft.Inverse(outRe.data(), outIm.data(), outRe.data(), outIm.data()));
  EXPECT_NEAR(outRe[0], 1.0, 1e-15);
  EXPECT_NEAR(outRe[1], 0.0, 1e-15);
  std::vector<double> ioRe = {0.25, 0.25, 0.25, 0.25}, ioIm = {0, 0, 0, 0};
  ASSERT_TRUE(fft.InverseInPlace(ioRe.data(), ioIm.data()));
  EXPECT_NEAR(ioRe[0], 1.0, 1e-15);
  EXPECT_NEAR(ioRe[3], 0.0, 1e-15);
}

TEST(IppHolders, FirKeepsItsDelayLineUntilInitialisedAgain) {
  const double taps[3] = {0.5, 0.25, 0.125};
  IppFirState fir;
  fir.InitFirState(taps, 3);
  std::vector<double> block = {1, 0};
  ASSERT_TRUE(fir.FirFilterInPlace(block.data(), 2));
  EXPECT_EQ(block, (std::vector<double>{0.5, 0.25}));
  // Feeding zeros exposes the stored inputs: the third output is 0.5 * 0 + 0.25 * 0 + 0.125 * 1 =
  // 0.125. FirFilterInPlace and Filter therefore work on the same delay line.
  std::vector<double> next = {0, 0}, out(2);
  ASSERT_TRUE(fir.Filter(next.data(), out.data(), 2));
  EXPECT_EQ(out, (std::vector<double>{0.125, 0.0}));  // the impulse's tail from the block before
  block = {1, 0};
  fir.InitFirState(taps, 3);
  ASSERT_TRUE(fir.Filter(next.data(), out.data(), 2));
  EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));  // a new state starts from zero
  fir.ReleaseFirState();
  EXPECT_FALSE(fir.Filter(next.data(), out.data(), 2));
}

TEST(IppHolders, BiquadFilterSampleGivesTheCascadesFirstOutput) {
  // Two sections: y = (2x + x1 - 0.5 y1) / 2 and y = (3x - 0.25 y1) / 1.
  const double taps[12] = {2.0, 1.0, 0.0, 2.0, 0.5, 0.0, 3.0, 0.0, 0.0, 1.0, 0.25, 0.0};
  IppIirState iir;
  // Each section takes six taps in the order b0, b1, b2, a0, a1, a2, and a0 divides the whole sum.
  // The count passed is sections, not taps, so 2 goes with 12 values.
  iir.InitBiquad(taps, 2);
  ASSERT_NE(iir.State(), nullptr);
  const double one = 1.0, zero = 0.0;
  double y = 0.0;
  ASSERT_TRUE(iir.FilterSample(&one, &y));
  EXPECT_DOUBLE_EQ(y, 3.0);  // 1 through the first section, 3 through the second
  // Next sample 0: first section (0 + 1 - 0.5) / 2 = 0.25, second 3 * 0.25 - 0.25 * 3 = 0.
  ASSERT_TRUE(iir.FilterSample(&zero, &y));
  EXPECT_DOUBLE_EQ(y, 0.0);
  // Zeros in do not give zeros out, because the block goes on from the state the FilterSample
  // calls left. The first section still holds y1 = 0.25, hence (0 - 0.5 * 0.25) / 2 = -0.0625.
  std::vector<double> block = {0.0, 0.0};
  ASSERT_TRUE(iir.FilterInPlace(block.data(), 2));
  // First section: -0.0625, 0.015625; second: 3 * -0.0625 - 0 = -0.1875, 3 * 0.015625 + 0.25 * 0.1875.
  EXPECT_DOUBLE_EQ(block[0], -0.1875);
  EXPECT_DOUBLE_EQ(block[1], 0.09375);
  iir.ReleaseIirState();
  EXPECT_EQ(iir.State(), nullptr);
  EXPECT_FALSE(iir.Filter(block.data(), block.data(), 2));
}
