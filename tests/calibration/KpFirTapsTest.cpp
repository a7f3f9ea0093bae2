// The FIR stage's taps against their promised response, by a DFT computed here.

#include "calibration/KpFirTaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// |H| at the frequency f (a fraction of the sampling rate), in dB.
double GainDb(double f) {
  std::complex<double> sum = 0.0;
  for (int n = 0; n < kKpFirTapCount; ++n) sum += KpFirTaps[n] * std::polar(1.0, -2.0 * std::numbers::pi * f * n);
  return 20.0 * std::log10(std::abs(sum));
}

TEST(KpFirTaps, SymmetricLowPassWithItsPromisedResponse) {
  ASSERT_EQ(KpFirTaps.size(), 87u);
  for (int i = 0; i < kKpFirTapCount; ++i) EXPECT_EQ(KpFirTaps[i], KpFirTaps[86 - i]) << i;
  EXPECT_DOUBLE_EQ(KpFirTaps[43], 0.4368083350639);
  EXPECT_DOUBLE_EQ(KpFirTaps[0], -7.262709252423e-06);

  double dc = 0.0;
  for (const double t : KpFirTaps) dc += t;
  EXPECT_NEAR(dc, 0.9993111, 1e-7);
  EXPECT_NEAR(GainDb(0.2), -0.155, 0.005);
  double passWorst = 0.0;
  for (double f = 0.0; f <= 0.2; f += 0.001) passWorst = std::max(passWorst, std::fabs(GainDb(f)));
  EXPECT_LT(passWorst, 0.16);
  double stopBest = -1000.0;
  for (double f = 0.25; f <= 0.5; f += 0.0005) stopBest = std::max(stopBest, GainDb(f));
  EXPECT_LT(stopBest, -98.0);
}

}  // namespace
