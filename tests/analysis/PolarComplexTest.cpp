// Complex values to and from magnitude and angle in degrees.

#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "analysis/PolarComplex.h"

namespace {

// The range is half open: negative angles gain 360, so (0, -1) gives 270. The tiny negative
// imaginary part of the last case gives -180 first and must end at 180.
TEST(PolarComplexTest, AngleInDegreesFrom0To360) {
  struct Case {
    std::complex<double> value;
    double degrees;
  };
  const Case cases[] = {{{0, -1}, 270.0}, {{-1, 0}, 180.0}, {{0, 0}, 0.0},     {{1, 1}, 45.0},
                        {{1, -1}, 315.0}, {{0, 1}, 90.0},   {{-1, -1e-300}, 180.0}};
  for (const Case& c : cases) {
    const double got = ComplexAngleDegrees(c.value);
    EXPECT_NEAR(got, c.degrees, 1e-12) << c.value;
    EXPECT_GE(got, 0.0);
    EXPECT_LT(got, 360.0);
  }
  EXPECT_TRUE(std::isnan(ComplexAngleDegrees({NAN, 1.0})));
}

// Squaring 1e300 directly would exceed the largest double, about 1.8e308.
TEST(PolarComplexTest, MagnitudeWithoutOverflow) {
  EXPECT_EQ(ComplexAbs({3, 4}), 5.0);
  const double big = ComplexAbs({1e300, 1e300});
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_NEAR(big / 1e300, 1.4142135623730951, 1e-15);
}

TEST(PolarComplexTest, FromPolar) {
  const std::complex<double> up = ComplexFromPolar(2, 90);
  // pi / 2 is rounded in binary, so its cosine is about 6e-17, not 0.
  EXPECT_EQ(up.real(), 2 * std::cos(M_PI / 2));
  EXPECT_NEAR(up.real(), 1.2e-16, 1e-17);
  EXPECT_EQ(up.imag(), 2.0);
  // (-3, 4) lies in the second quadrant, so a lost sign would show.
  const std::complex<double> back = ComplexFromPolar(ComplexAbs({-3, 4}), ComplexAngleDegrees({-3, 4}));
  EXPECT_NEAR(back.real(), -3.0, 1e-12);
  EXPECT_NEAR(back.imag(), 4.0, 1e-12);
}

}  // namespace
