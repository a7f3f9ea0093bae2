/*
 * Compares DivideComplexScaled with the library's complex division over ordinary and extreme
 * magnitudes, then checks that zero, infinite and NaN divisors give NaN in both parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "analysis/ComplexDivision.h"

namespace {

using Complex = std::complex<double>;

TEST(ComplexDivisionTest, ScaledDivisionAgreesWithStdComplex) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Complex d;
    Complex t;
  };
  // Squaring divisor parts of 1e300 overflows and of 1e-300 underflows to zero, though the
  // quotient may be ordinary: (1 + 3i) / (2 + i) is 1 + i at either scale.
  const Case cases[] = {
      {{1.0, 2.0}, {3.0, 4.0}},          {{1.0, 2.0}, {4.0, 3.0}},          {{-5.0, 0.5}, {0.25, -8.0}},
      {{1e-300, 3e-300}, {2e-300, 1e-300}}, {{1e300, 1e300}, {1e300, -1e300}}, {{1e-300, 1e-300}, {1e300, 2e300}},
      {{0.0, 5.0}, {2.0, 0.0}},          {{3.0, 0.0}, {0.0, 4.0}},          {{0.0, 0.0}, {1.0, 1.0}},
      {{1e154, -1e154}, {1e-154, 3e-154}},
  };
  for (const Case& c : cases) {
    const Complex expected = c.d / c.t;
    const Complex actual = DivideComplexScaled(c.d, c.t);
    // The floor keeps the tolerance above zero when the expected quotient is 0.
    const double scale = std::max(std::abs(expected), 1e-300);
    EXPECT_NEAR(actual.real(), expected.real(), 1e-14 * scale) << c.d << " / " << c.t;
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-14 * scale) << c.d << " / " << c.t;
  }
  // Divisors no quotient can come from.
  for (const Complex t : {Complex(0.0, 0.0), Complex(inf, 1.0), Complex(1.0, -inf), Complex(std::nan(""), 1.0)}) {
    const Complex q = DivideComplexScaled(Complex(1.0, 1.0), t);
    EXPECT_TRUE(std::isnan(q.real()) && std::isnan(q.imag())) << t;
  }
}

}  // namespace
