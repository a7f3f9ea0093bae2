/*
 * Checks the packed real transform and the complex transform against cosines and a complex
 * exponential whose lines are known in advance. Real spectra are read as pairs, with line k's real
 * part at 2k and its imaginary part at 2k + 1. The angle option is reached through a reader
 * function installed globally, so a test that needs it on holds a scope object around the
 * transform call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/fft/AnglesCounting.h"
#include "analysis/fft/FftSpectrum.h"
#include "analysis/fft/RealFft.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool AnglesOn() { return true; }

// Restores the option off at the end of a test.
struct AnglesCountingScope {
  AnglesCountingScope() { pm::SetAnglesCountingReader(AnglesOn); }
  // Runs even when a failed ASSERT returns early from the test, so the option cannot leak into
  // later tests.
  ~AnglesCountingScope() { pm::SetAnglesCountingReader(nullptr); }
};

// amplitude * cos(2 pi line i / n + phase).
std::vector<double> Tone(int n, int line, double amplitude, double phase) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = amplitude * std::cos(kTwoPi * line * i / n + phase);
  return x;
}

}  // namespace

TEST(RealFft, PowersOfTwoUseTheFftAndOtherLengthsTheDft) {
  RealFft fft;
  // Length 1024 yields 513 lines of two values, hence 1026.
  std::vector<double> out(1026, 0.0);
  ASSERT_TRUE(fft.Transform(Tone(1000, 5, 2.0, 0.0).data(), out.data(), 1000));
  EXPECT_FALSE(fft.UsesFft());
  EXPECT_NEAR(out[10], 1.0, 1e-12);  // line 5, divided by the length
  EXPECT_NEAR(out[11], 0.0, 1e-12);

  ASSERT_TRUE(fft.Transform(Tone(1024, 7, 2.0, 0.0).data(), out.data(), 1024));
  EXPECT_TRUE(fft.UsesFft());
  EXPECT_EQ(fft.GetCreatedCount(), 2);
  ASSERT_TRUE(fft.Transform(Tone(1024, 7, 2.0, 0.0).data(), out.data(), 1024));
  EXPECT_EQ(fft.GetCreatedCount(), 2);  // the same length reuses the transform
  EXPECT_NEAR(out[14], 1.0, 1e-12);
}

TEST(RealFft, AngleCountingMirrorsEveryPhase) {
  // Odd lengths end on a line with an imaginary part of its own at position n; even
  // lengths end on the Nyquist line, whose zero imaginary part turns -0 like line 0's.
  for (int n : {64, 63, 15, 1024, 1000}) {
    SCOPED_TRACE(n);
    const std::vector<double> block = Tone(n, 3, 1.0, 0.5);
    // 64 gives 33 lines and 66 values; 63 gives 32 lines and 64 values, so n + 2 holds both.
    const std::size_t packed = static_cast<std::size_t>(n / 2 + 1) * 2;
    std::vector<double> normal(static_cast<std::size_t>(n) + 2, 0.0);
    std::vector<double> mirrored(static_cast<std::size_t>(n) + 2, 0.0);
    RealFft fft;
    ASSERT_TRUE(fft.Transform(block.data(), normal.data(), n));
    {
      AnglesCountingScope on;
      ASSERT_TRUE(fft.Transform(block.data(), mirrored.data(), n));
    }
    EXPECT_NEAR(std::atan2(normal[7], normal[6]), 0.5, 1e-12);
    EXPECT_NEAR(std::atan2(mirrored[7], mirrored[6]), -0.5, 1e-12);
    for (std::size_t i = 0; i < packed; i += 2) EXPECT_EQ(mirrored[i], normal[i]) << i;
    for (std::size_t i = 1; i < packed; i += 2) {
      EXPECT_EQ(mirrored[i], -normal[i]) << i;
      // EXPECT_EQ treats 0 and -0 as equal, so the sign bit needs its own check.
      EXPECT_NE(std::signbit(mirrored[i]), std::signbit(normal[i])) << i;
    }
  }
}

TEST(RealFft, BadLengthsFail) {
  RealFft fft;
  double in[2] = {1.0, 2.0};
  double out[4] = {9.0, 9.0, 9.0, 9.0};
  EXPECT_FALSE(fft.Transform(in, out, 0));
  EXPECT_FALSE(fft.Transform(in, out, -4));
  EXPECT_FALSE(fft.Transform(nullptr, out, 2));
  // The refused calls leave the output's first value as it was.
  EXPECT_EQ(out[0], 9.0);
}

TEST(FftSpectrum, ComplexTransformAndOrderChanges) {
  FftSpectrum fft;
  const int n = 16;
  std::vector<double> re(n);
  std::vector<double> im(n);
  for (int i = 0; i < n; ++i) {
    re[i] = std::cos(kTwoPi * 2 * i / n);
    im[i] = std::sin(kTwoPi * 2 * i / n);
  }
  std::vector<double> reOut(n, 0.0);
  std::vector<double> imOut(n, 0.0);
  ASSERT_TRUE(fft.Transform(re.data(), im.data(), reOut.data(), imOut.data(), n));
  EXPECT_EQ(fft.GetOrder(), 4);
  // A complex exponential puts its whole amplitude on one line, so nothing is halved here.
  EXPECT_NEAR(reOut[2], 1.0, 1e-12);
  EXPECT_NEAR(imOut[2], 0.0, 1e-12);
  {
    AnglesCountingScope on;
    for (int i = 0; i < n; ++i) im[i] = 0.5 * re[i];
    ASSERT_TRUE(fft.Transform(re.data(), im.data(), reOut.data(), imOut.data(), n));
    EXPECT_NEAR(imOut[2], -0.25, 1e-12);
  }
  EXPECT_FALSE(fft.Transform(re.data(), im.data(), reOut.data(), imOut.data(), 12));  // not a power of two
  EXPECT_FALSE(fft.Transform(re.data(), im.data(), reOut.data(), imOut.data(), 0));
  // The refused lengths keep the order of 16 = 2^4.
  EXPECT_EQ(fft.GetOrder(), 4);
}
