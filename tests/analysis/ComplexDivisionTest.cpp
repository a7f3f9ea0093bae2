#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "analysis/ComplexDivision.h"
#include "analysis/PolarValue.h"
#include "core/values/ValueFunctions.h"

namespace {

using Complex = std::complex<double>;

TEST(ComplexDivisionTest, ScaledDivisionAgreesWithStdComplex) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Complex d;
    Complex t;
  };
  const Case cases[] = {
      {{1.0, 2.0}, {3.0, 4.0}},          {{1.0, 2.0}, {4.0, 3.0}},          {{-5.0, 0.5}, {0.25, -8.0}},
      {{1e-300, 3e-300}, {2e-300, 1e-300}}, {{1e300, 1e300}, {1e300, -1e300}}, {{1e-300, 1e-300}, {1e300, 2e300}},
      {{0.0, 5.0}, {2.0, 0.0}},          {{3.0, 0.0}, {0.0, 4.0}},          {{0.0, 0.0}, {1.0, 1.0}},
      {{1e154, -1e154}, {1e-154, 3e-154}},
  };
  for (const Case& c : cases) {
    const Complex expected = c.d / c.t;
    const Complex actual = DivideComplexScaled(c.d, c.t);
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

TEST(PolarValueTest, NoValueInNoValueOut) {
  const Complex z = MakeComplexFromPolar(2.0, 90.0);
  EXPECT_NEAR(z.real(), 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(z.imag(), 2.0);
  const Complex w = MakeComplexFromPolar(5.0, -135.0);
  EXPECT_NEAR(w.real(), -5.0 / std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(w.imag(), -5.0 / std::sqrt(2.0), 1e-14);
  const double none = m7100::UndefinedValue();
  const float noneFloat = std::numeric_limits<float>::max();
  for (const Complex& u : {MakeComplexFromPolar(none, 10.0), MakeComplexFromPolar(1.0, none),
                           MakeComplexFromPolar(noneFloat, 0.0)}) {
    EXPECT_EQ(u.real(), none);
    EXPECT_EQ(u.imag(), none);
  }
}

}  // namespace
