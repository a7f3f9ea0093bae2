/*
 * Checks that the polar-to-complex conversion takes its angle in degrees and that an undefined
 * magnitude or angle makes both parts of the result undefined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "analysis/PolarComplex.h"
#include "core/values/ValueFunctions.h"

namespace {

using Complex = std::complex<double>;

TEST(MakeComplexFromPolarTest, NoValueInNoValueOut) {
  const Complex z = MakeComplexFromPolar(2.0, 90.0);
  EXPECT_NEAR(z.real(), 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(z.imag(), 2.0);
  const Complex w = MakeComplexFromPolar(5.0, -135.0);
  EXPECT_NEAR(w.real(), -5.0 / std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(w.imag(), -5.0 / std::sqrt(2.0), 1e-14);
  const double none = m7100::UndefinedValue();
  // The largest float, widened to double by the call, must also count as no value.
  const float noneFloat = std::numeric_limits<float>::max();
  for (const Complex& u : {MakeComplexFromPolar(none, 10.0), MakeComplexFromPolar(1.0, none),
                           MakeComplexFromPolar(noneFloat, 0.0)}) {
    EXPECT_EQ(u.real(), none);
    EXPECT_EQ(u.imag(), none);
  }
}

}  // namespace
