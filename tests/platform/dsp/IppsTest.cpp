#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

TEST(Ipps, ScalarOperationsPerElement) {
  const std::vector<double> src = {1.5, -2.0, 0.0, 4.0};
  std::vector<double> dst(4, 99.0);

  EXPECT_EQ(ippsMulC_64f(src.data(), -2.0, dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{-3.0, 4.0, -0.0, -8.0}));
  EXPECT_EQ(ippsAddC_64f(src.data(), 0.5, dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{2.0, -1.5, 0.5, 4.5}));
  EXPECT_EQ(ippsCopy_64f(src.data(), dst.data(), 3), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{1.5, -2.0, 0.0, 4.5}));  // only len elements

  std::vector<double> inPlace = src;
  EXPECT_EQ(ippsMulC_64f_I(10.0, inPlace.data(), 4), ippStsNoErr);
  EXPECT_EQ(inPlace, (std::vector<double>{15.0, -20.0, 0.0, 40.0}));
  EXPECT_EQ(ippsAddC_64f_I(-1.0, inPlace.data(), 2), ippStsNoErr);
  EXPECT_EQ(inPlace, (std::vector<double>{14.0, -21.0, 0.0, 40.0}));
}

TEST(Ipps, MagnitudeAndPhaseOfComplexParts) {
  struct Case {
    double re, im, magnitude, phase;
  };
  const Case cases[] = {
      {3.0, 4.0, 5.0, 0.9272952180016122},
      {-1.0, 0.0, 1.0, kPi},
      {0.0, -2.0, 2.0, -kPi / 2},
      {-1.0, -1.0, std::sqrt(2.0), -3 * kPi / 4},
      {0.0, 0.0, 0.0, 0.0},
      // Squares that overflow must not turn the magnitude into infinity.
      {1e200, 1e200, 1.4142135623730951e200, kPi / 4},
  };
  for (const Case& c : cases) {
    double magnitude = -1.0;
    double phase = -1.0;
    EXPECT_EQ(ippsMagnitude_64f(&c.re, &c.im, &magnitude, 1), ippStsNoErr);
    EXPECT_EQ(ippsPhase_64f(&c.re, &c.im, &phase, 1), ippStsNoErr);
    EXPECT_DOUBLE_EQ(magnitude, c.magnitude) << c.re << ", " << c.im;
    EXPECT_DOUBLE_EQ(phase, c.phase) << c.re << ", " << c.im;
  }
}

TEST(Ipps, PolarToCartMayWriteOverItsInputs) {
  std::vector<double> magnitude = {2.0, 1.0, 4.0};
  std::vector<double> phase = {kPi / 2, kPi, -kPi / 2};
  // Real part into the magnitude array, imaginary part into the phase array.
  EXPECT_EQ(ippsPolarToCart_64f(magnitude.data(), phase.data(), magnitude.data(), phase.data(), 3), ippStsNoErr);
  EXPECT_NEAR(magnitude[0], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(phase[0], 2.0);
  EXPECT_DOUBLE_EQ(magnitude[1], -1.0);
  EXPECT_NEAR(phase[1], 0.0, 1e-15);
  EXPECT_NEAR(magnitude[2], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(phase[2], -4.0);
}

TEST(Ipps, MinMax) {
  const std::vector<double> values = {3.0, -5.0, 7.5, 0.0, -5.0};
  double low = 0.0;
  double high = 0.0;
  EXPECT_EQ(ippsMinMax_64f(values.data(), 5, &low, &high), ippStsNoErr);
  EXPECT_EQ(low, -5.0);
  EXPECT_EQ(high, 7.5);
  EXPECT_EQ(ippsMinMax_64f(values.data(), 1, &low, &high), ippStsNoErr);
  EXPECT_EQ(low, 3.0);
  EXPECT_EQ(high, 3.0);
}

// A failed call reports why and writes nothing.
TEST(Ipps, BadArgumentsLeaveOutputsAlone) {
  const double src[2] = {1.0, 2.0};
  double dst[2] = {7.0, 7.0};
  double other[2] = {7.0, 7.0};
  double low = 42.0;
  double high = 42.0;

  EXPECT_EQ(ippsMinMax_64f(src, 0, &low, &high), ippStsSizeErr);
  EXPECT_EQ(ippsMinMax_64f(src, -3, &low, &high), ippStsSizeErr);
  EXPECT_EQ(ippsMinMax_64f(nullptr, 2, &low, &high), ippStsNullPtrErr);
  EXPECT_EQ(ippsMinMax_64f(src, 2, &low, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(low, 42.0);
  EXPECT_EQ(high, 42.0);

  EXPECT_EQ(ippsCopy_64f(src, dst, 0), ippStsSizeErr);
  EXPECT_EQ(ippsCopy_64f(nullptr, dst, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsMulC_64f(src, 2.0, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsMulC_64f_I(2.0, dst, -1), ippStsSizeErr);
  EXPECT_EQ(ippsAddC_64f(src, 2.0, dst, 0), ippStsSizeErr);
  EXPECT_EQ(ippsAddC_64f_I(2.0, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsMagnitude_64f(src, nullptr, dst, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsPhase_64f(src, src, dst, 0), ippStsSizeErr);
  EXPECT_EQ(ippsPolarToCart_64f(src, src, dst, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsPolarToCart_64f(src, src, dst, other, 0), ippStsSizeErr);
  EXPECT_EQ(dst[0], 7.0);
  EXPECT_EQ(dst[1], 7.0);
  EXPECT_EQ(other[0], 7.0);
}
