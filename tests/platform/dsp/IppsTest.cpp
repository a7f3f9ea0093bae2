/*
 * Checks the signal routines declared in platform/dsp/ipps.h, mostly on short arrays with results
 * worked out by hand. Each test fills its own buffers, so tests share no state and can run in any
 * order. Within a test, calls often build on one another: the output of one is the input of the
 * next, or elements beyond the given length are left from an earlier call, so moving a call can
 * change the values expected after it. Many outputs start at a marker such as 99 or 7, which shows
 * whether a call wrote to them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <iterator>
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
  // 0.0 * -2.0 is -0.0, but -0.0 and 0.0 compare equal, so this check accepts either sign of zero.
  // The inputs are exact in binary, so no tolerance is needed.
  EXPECT_EQ(dst, (std::vector<double>{-3.0, 4.0, -0.0, -8.0}));
  EXPECT_EQ(ippsAddC_64f(src.data(), 0.5, dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{2.0, -1.5, 0.5, 4.5}));
  // The 4.5 expected in the last place is left from the ippsAddC_64f call above, so this check
  // depends on the order of the two calls.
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
  // The phase must use the signs of both parts. For (-1, -1) the quotient im / re is 1, whose
  // plain arctangent is pi/4, while the expected angle is -3 pi/4. A negative real number with im
  // = 0.0 gives +pi, and the zero vector is given phase 0.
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

// Both outputs need both inputs of an element, so each pair must be read before either part is
// stored. With magnitude 2 and phase pi/2, storing the real part first would replace the 2 by
// nearly 0, and the imaginary part would come out near 0 instead of 2.
TEST(Ipps, PolarToCartMayWriteOverItsInputs) {
  std::vector<double> magnitude = {2.0, 1.0, 4.0};
  std::vector<double> phase = {kPi / 2, kPi, -kPi / 2};
  // Real part into the magnitude array, imaginary part into the phase array.
  EXPECT_EQ(ippsPolarToCart_64f(magnitude.data(), phase.data(), magnitude.data(), phase.data(), 3), ippStsNoErr);
  // kPi is rounded, so the cosine of kPi / 2 is about 6e-17 and not 0. EXPECT_DOUBLE_EQ allows
  // only 4 units in the last place, which next to 0 is far too narrow, hence the absolute
  // tolerance.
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
  // With one element, that element is both minimum and maximum. Both outputs must change from the
  // values the call before left in them.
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
  // Only the second output is null here, yet low must stay 42 too: the arguments are checked
  // before the first result is written.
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
  // dst is a valid output in this call, but it must keep its 7s because its partner is null. The
  // checks at the end cover all the calls above them at once.
  EXPECT_EQ(ippsPolarToCart_64f(src, src, dst, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsPolarToCart_64f(src, src, dst, other, 0), ippStsSizeErr);
  EXPECT_EQ(dst[0], 7.0);
  EXPECT_EQ(dst[1], 7.0);
  EXPECT_EQ(other[0], 7.0);
}

TEST(Ipps, ElementWiseArithmetic) {
  const std::vector<double> a = {1.5, -2.0, 0.0, 4.0};
  const std::vector<double> b = {2.0, 3.0, -1.0, 0.25};
  std::vector<double> dst(4, 99.0);

  EXPECT_EQ(ippsMul_64f(a.data(), b.data(), dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{3.0, -6.0, -0.0, 1.0}));
  EXPECT_EQ(ippsAdd_64f(a.data(), b.data(), dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{3.5, 1.0, -1.0, 4.25}));
  EXPECT_EQ(ippsDivC_64f(a.data(), 4.0, dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{0.375, -0.5, 0.0, 1.0}));
  EXPECT_EQ(ippsSqr_64f(a.data(), dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{2.25, 4.0, 0.0, 16.0}));
  EXPECT_EQ(ippsAbs_64f(a.data(), dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{1.5, 2.0, 0.0, 4.0}));
  const std::vector<double> squares = {2.25, 16.0, 0.0, 0.0625};
  EXPECT_EQ(ippsSqrt_64f(squares.data(), dst.data(), 4), ippStsNoErr);
  EXPECT_EQ(dst, (std::vector<double>{1.5, 4.0, 0.0, 0.25}));

  std::vector<double> io = a;
  EXPECT_EQ(ippsMul_64f_I(b.data(), io.data(), 4), ippStsNoErr);
  EXPECT_EQ(io, (std::vector<double>{3.0, -6.0, -0.0, 1.0}));
  // From here each call works on the result of the one before. The product {3, -6, -0, 1} plus b
  // gives {5, -3, -1, 1.25}, and the subtraction below takes b off again, which is exact for these
  // values.
  EXPECT_EQ(ippsAdd_64f_I(b.data(), io.data(), 4), ippStsNoErr);
  EXPECT_EQ(io, (std::vector<double>{5.0, -3.0, -1.0, 1.25}));
  EXPECT_EQ(ippsSub_64f_I(b.data(), io.data(), 4), ippStsNoErr);  // io - b
  EXPECT_EQ(io, (std::vector<double>{3.0, -6.0, -0.0, 1.0}));
  // Adding b again restores {5, -3, -1, 1.25}, so that the division by -2 has a mix of signs to
  // work on and gives {-2.5, 1.5, 0.5, -0.625}.
  EXPECT_EQ(ippsAdd_64f_I(b.data(), io.data(), 4), ippStsNoErr);
  EXPECT_EQ(ippsDivC_64f_I(-2.0, io.data(), 4), ippStsNoErr);
  EXPECT_EQ(io, (std::vector<double>{-2.5, 1.5, 0.5, -0.625}));
  EXPECT_EQ(ippsAbs_64f_I(io.data(), 4), ippStsNoErr);
  // Only the first two elements are squared, 2.5 to 6.25 and 1.5 to 2.25. The last two keep their
  // absolute values, which shows that the length is respected in place.
  EXPECT_EQ(ippsSqr_64f_I(io.data(), 2), ippStsNoErr);
  EXPECT_EQ(io, (std::vector<double>{6.25, 2.25, 0.5, 0.625}));
  EXPECT_EQ(ippsSqrt_64f_I(io.data(), 2), ippStsNoErr);
  EXPECT_EQ(io, (std::vector<double>{2.5, 1.5, 0.5, 0.625}));

  // Division by zero writes nothing; a negative square root gives NaN and a warning, the rest is done.
  dst.assign(4, 99.0);
  EXPECT_EQ(ippsDivC_64f(a.data(), 0.0, dst.data(), 4), ippStsDivByZeroErr);
  EXPECT_EQ(ippsDivC_64f_I(0.0, dst.data(), 4), ippStsDivByZeroErr);
  EXPECT_EQ(dst, std::vector<double>(4, 99.0));
  // The -2.0 at index 1 causes the warning. Index 3 lies after it, so its root 2.0 shows that the
  // call goes on past a negative input.
  EXPECT_EQ(ippsSqrt_64f(a.data(), dst.data(), 4), ippStsSqrtNegArg);
  EXPECT_DOUBLE_EQ(dst[0], std::sqrt(1.5));
  EXPECT_TRUE(std::isnan(dst[1]));
  EXPECT_EQ(dst[3], 2.0);
}

// Longer than a vector register: a negative input anywhere gives NaN in its place and the warning; NaN and
// -0 inputs are no negative numbers.
TEST(Ipps, SquareRootsOfLongArrays) {
  // 37 is no multiple of 2, 4 or 8, so a loop working in blocks of such a size leaves a remainder.
  // Index 36 falls into that remainder, 0 is the first element and 17 lies in the middle; -1
  // stands for no negative input.
  constexpr int kLength = 37;
  for (int negativeAt : {-1, 0, 17, 36}) {
    std::vector<double> src(kLength);
    // Squares of multiples of one half are exact here, and so are their roots: i = 3 gives 1.5 *
    // 1.5 = 2.25 and back 1.5. This allows comparison without a tolerance.
    for (int i = 0; i < kLength; ++i) src[i] = (i * 0.5) * (i * 0.5);
    // These two are set in each round, also when negativeAt is -1 and ippStsNoErr is expected, so
    // that round shows that neither of them raises the warning. The negative positions avoid 5 and
    // 9, which keeps the cases apart.
    src[5] = -0.0;
    src[9] = std::nan("");
    if (negativeAt >= 0) src[negativeAt] = -4.0;
    const IppStatus expected = negativeAt >= 0 ? ippStsSqrtNegArg : ippStsNoErr;
    std::vector<double> dst(kLength, 99.0);
    std::vector<double> io = src;
    EXPECT_EQ(ippsSqrt_64f(src.data(), dst.data(), kLength), expected) << negativeAt;
    EXPECT_EQ(ippsSqrt_64f_I(io.data(), kLength), expected) << negativeAt;
    for (int i = 0; i < kLength; ++i) {
      for (double root : {dst[i], io[i]}) {
        if (i == negativeAt || i == 9) {
          EXPECT_TRUE(std::isnan(root)) << negativeAt << " " << i;
        } else {
          EXPECT_EQ(root, i == 5 ? 0.0 : i * 0.5) << negativeAt << " " << i;
          // The root of -0.0 is -0.0. The comparison above cannot tell it from 0.0, so the sign
          // bit is checked on its own; the other roots must have it clear.
          EXPECT_EQ(std::signbit(root), i == 5) << negativeAt << " " << i;
        }
      }
    }
  }
}

TEST(Ipps, Statistics) {
  const std::vector<double> values = {3.0, -5.0, 7.5, 0.0, 7.5, -1.0};
  double result = 0.0;
  int index = -1;
  EXPECT_EQ(ippsSum_64f(values.data(), 6, &result), ippStsNoErr);
  // 3 - 5 + 7.5 + 0 + 7.5 - 1 = 12, and divided by the six values this gives the mean 2 checked
  // below.
  EXPECT_EQ(result, 12.0);
  EXPECT_EQ(ippsMean_64f(values.data(), 6, &result), ippStsNoErr);
  EXPECT_EQ(result, 2.0);
  EXPECT_EQ(ippsDotProd_64f(values.data(), values.data(), 6, &result), ippStsNoErr);
  EXPECT_EQ(result, 9.0 + 25.0 + 56.25 + 56.25 + 1.0);
  EXPECT_EQ(ippsMax_64f(values.data(), 6, &result), ippStsNoErr);
  EXPECT_EQ(result, 7.5);
  EXPECT_EQ(ippsMin_64f(values.data(), 6, &result), ippStsNoErr);
  EXPECT_EQ(result, -5.0);
  EXPECT_EQ(ippsMaxIndx_64f(values.data(), 6, &result, &index), ippStsNoErr);
  EXPECT_EQ(result, 7.5);
  EXPECT_EQ(index, 2);  // the first of two equal maxima
  // The index counts from the pointer passed in, not from the start of values, so the single
  // element at values + 3 is reported as 0.
  EXPECT_EQ(ippsMaxIndx_64f(values.data() + 3, 1, &result, &index), ippStsNoErr);
  EXPECT_EQ(index, 0);
}

TEST(Ipps, NormL2) {
  struct Case {
    std::vector<double> values;
    double norm;
  };
  const Case cases[] = {
      {{3.0, -4.0}, 5.0},
      {{2.0}, 2.0},
      {{0.0, 0.0, 0.0}, 0.0},
      {{1e200, 1e200}, 1.4142135623730951e200},    // squares would overflow
      {{3e-200, 4e-200}, 5e-200},                  // squares would underflow to 0
      {{1.0, 2.0, 2.0, 4.0}, 5.0},
  };
  for (const Case& c : cases) {
    double norm = -1.0;
    EXPECT_EQ(ippsNorm_L2_64f(c.values.data(), static_cast<int>(c.values.size()), &norm), ippStsNoErr);
    // The tolerance scales with the expected norm. For 5e-200 it is about 5e-215, so a result that
    // underflowed to 0 fails, and for the zero vector it is 0, so the norm must be exactly 0.
    EXPECT_NEAR(norm, c.norm, c.norm * 1e-15) << c.values[0];
  }
  const double withInf[] = {1.0, INFINITY};
  double norm = 0.0;
  // Dividing by the largest magnitude is a common way to avoid overflow, but here it would compute
  // infinity / infinity, which is NaN. The norm must still come out infinite.
  ippsNorm_L2_64f(withInf, 2, &norm);
  EXPECT_TRUE(std::isinf(norm));
  const double withNan[] = {1.0, NAN};
  ippsNorm_L2_64f(withNan, 2, &norm);
  EXPECT_TRUE(std::isnan(norm));
}

TEST(Ipps, ComplexValues) {
  const std::vector<Ipp64fc> a = {{1.0, 2.0}, {3.0, -4.0}, {0.0, 0.0}};
  const std::vector<Ipp64fc> b = {{3.0, 4.0}, {0.0, 1.0}, {5.0, 5.0}};
  std::vector<Ipp64fc> product(3);
  EXPECT_EQ(ippsMul_64fc(a.data(), b.data(), product.data(), 3), ippStsNoErr);
  // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i, and (3 - 4i) * i = 4 + 3i.
  EXPECT_EQ(product[0].re, -5.0);
  EXPECT_EQ(product[0].im, 10.0);
  EXPECT_EQ(product[1].re, 4.0);
  EXPECT_EQ(product[1].im, 3.0);
  std::vector<Ipp64fc> io = b;
  EXPECT_EQ(ippsMul_64fc_I(a.data(), io.data(), 3), ippStsNoErr);
  EXPECT_EQ(io[0].re, -5.0);
  EXPECT_EQ(io[1].im, 3.0);
  // io now holds the products, and a is added to the first two: -5 + 10i plus 1 + 2i is -4 + 12i,
  // and 4 + 3i plus 3 - 4i is 7 - i. The conjugation below then turns the imaginary parts into -12
  // and 1.
  EXPECT_EQ(ippsAdd_64fc_I(a.data(), io.data(), 2), ippStsNoErr);
  EXPECT_EQ(io[0].re, -4.0);
  EXPECT_EQ(io[0].im, 12.0);
  EXPECT_EQ(ippsConj_64fc_I(io.data(), 3), ippStsNoErr);
  EXPECT_EQ(io[0].im, -12.0);
  EXPECT_EQ(io[1].im, 1.0);

  std::vector<double> out(3);
  EXPECT_EQ(ippsPowerSpectr_64fc(a.data(), out.data(), 3), ippStsNoErr);
  // The power is re * re + im * im without a root: 1 + 4 = 5 and 9 + 16 = 25.
  EXPECT_EQ(out, (std::vector<double>{5.0, 25.0, 0.0}));
  EXPECT_EQ(ippsMagnitude_64fc(b.data(), out.data(), 3), ippStsNoErr);
  EXPECT_EQ(out[0], 5.0);
  EXPECT_EQ(out[1], 1.0);
  EXPECT_DOUBLE_EQ(out[2], 5.0 * std::sqrt(2.0));
  EXPECT_EQ(ippsPhase_64fc(b.data(), out.data(), 3), ippStsNoErr);
  EXPECT_DOUBLE_EQ(out[1], kPi / 2);
  EXPECT_DOUBLE_EQ(out[2], kPi / 4);
  EXPECT_EQ(ippsReal_64fc(a.data(), out.data(), 3), ippStsNoErr);
  EXPECT_EQ(out, (std::vector<double>{1.0, 3.0, 0.0}));
  EXPECT_EQ(ippsImag_64fc(a.data(), out.data(), 3), ippStsNoErr);
  EXPECT_EQ(out, (std::vector<double>{2.0, -4.0, 0.0}));

  const std::vector<double> re = {1.0, 2.0};
  const std::vector<double> im = {-1.0, 0.5};
  // Starting at 9 shows that a null imaginary input really writes zeros and does not just leave
  // the old parts in place.
  std::vector<Ipp64fc> joined(2, {9.0, 9.0});
  EXPECT_EQ(ippsRealToCplx_64f(re.data(), nullptr, joined.data(), 2), ippStsNoErr);  // imaginary parts 0
  EXPECT_EQ(joined[1].re, 2.0);
  EXPECT_EQ(joined[1].im, 0.0);
  EXPECT_EQ(ippsRealToCplx_64f(re.data(), im.data(), joined.data(), 2), ippStsNoErr);
  std::vector<double> backRe(2), backIm(2);
  EXPECT_EQ(ippsCplxToReal_64fc(joined.data(), backRe.data(), backIm.data(), 2), ippStsNoErr);
  EXPECT_EQ(backRe, re);
  EXPECT_EQ(backIm, im);
  // Only the imaginary input may be left out. Without the real one the call is refused.
  EXPECT_EQ(ippsRealToCplx_64f(nullptr, nullptr, joined.data(), 2), ippStsNullPtrErr);
}

TEST(Ipps, CopyMoveSetZeroAndMemory) {
  std::vector<double> d = {1, 2, 3, 4, 5};
  // The target starts one element after the source. A plain forward copy would read values it had
  // already overwritten and spread the first one, giving {1, 1, 1, 1, 1}.
  EXPECT_EQ(ippsMove_64f(d.data(), d.data() + 1, 4), ippStsNoErr);  // overlapping
  EXPECT_EQ(d, (std::vector<double>{1, 1, 2, 3, 4}));
  EXPECT_EQ(ippsSet_64f(-2.5, d.data() + 3, 2), ippStsNoErr);
  EXPECT_EQ(ippsZero_64f(d.data(), 1), ippStsNoErr);
  EXPECT_EQ(d, (std::vector<double>{0, 1, 2, -2.5, -2.5}));

  std::vector<Ipp64fc> c(3, {1.0, 1.0});
  EXPECT_EQ(ippsSet_64fc({2.0, -3.0}, c.data(), 2), ippStsNoErr);
  EXPECT_EQ(ippsCopy_64fc(c.data(), c.data() + 1, 2), ippStsNoErr);
  EXPECT_EQ(c[2].im, -3.0);
  EXPECT_EQ(ippsZero_64fc(c.data(), 1), ippStsNoErr);
  EXPECT_EQ(c[0].re, 0.0);
  // Moves towards the front this time, again overlapping. c[0] was just zeroed, so finding 2.0
  // there proves that the move reached it.
  EXPECT_EQ(ippsMove_64fc(c.data() + 1, c.data(), 2), ippStsNoErr);
  EXPECT_EQ(c[0].re, 2.0);

  Ipp8u bytes[6] = {1, 2, 3, 4, 5, 6};
  // The bytes become {3, 4, 5, 6, 5, 6}. The copy then puts 3, 4 into the last two places, the set
  // overwrites the first two and the zero clears index 2, which gives the expected array below.
  EXPECT_EQ(ippsMove_8u(bytes + 2, bytes, 4), ippStsNoErr);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[3], 6);
  EXPECT_EQ(ippsCopy_8u(bytes, bytes + 4, 2), ippStsNoErr);
  EXPECT_EQ(bytes[5], 4);
  EXPECT_EQ(ippsSet_8u(0xAB, bytes, 2), ippStsNoErr);
  EXPECT_EQ(ippsZero_8u(bytes + 2, 1), ippStsNoErr);
  const Ipp8u expected[6] = {0xAB, 0xAB, 0, 6, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;

  Ipp8u* block = ippsMalloc_8u(100);
  ASSERT_NE(block, nullptr);
  // The block must start at a multiple of 32 bytes, and memory from ippsMalloc_8u is given back
  // with ippsFree. A size of zero or less yields null, which ippsFree accepts.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
  EXPECT_EQ(ippsSet_8u(1, block, 100), ippStsNoErr);
  ippsFree(block);
  EXPECT_EQ(ippsMalloc_8u(0), nullptr);
  EXPECT_EQ(ippsMalloc_8u(-4), nullptr);
  ippsFree(nullptr);
}

// Every call of this group refuses a zero length and null pointers and writes nothing then.
TEST(Ipps, BadArgumentsOfTheWholeSetLeaveOutputsAlone) {
  double src[2] = {1.0, 2.0};
  double dst[2] = {7.0, 7.0};
  Ipp64fc csrc[2] = {{1, 1}, {2, 2}};
  Ipp64fc cdst[2] = {{7, 7}, {7, 7}};
  Ipp8u bytes[2] = {7, 7};
  double value = 7.0;
  int index = 7;
  // Elements of a braced list are evaluated from left to right, so all calls have run before the
  // first check. They share the same outputs, and the checks at the end show that none of them
  // wrote.
  const IppStatus statuses[] = {
      ippsMul_64f(src, src, dst, 0),          ippsMul_64f(src, nullptr, dst, 2),
      ippsMul_64f_I(nullptr, dst, 2),         ippsMul_64fc(csrc, csrc, cdst, 0),
      ippsMul_64fc_I(csrc, nullptr, 2),       ippsAdd_64f(src, src, nullptr, 2),
      ippsAdd_64f_I(src, dst, -1),            ippsAdd_64fc_I(nullptr, cdst, 2),
      ippsDivC_64f(src, 2.0, dst, 0),         ippsDivC_64f_I(2.0, nullptr, 2),
      ippsSqr_64f(src, dst, 0),               ippsSqr_64f_I(nullptr, 2),
      ippsSqrt_64f(nullptr, dst, 2),          ippsSqrt_64f_I(dst, 0),
      ippsAbs_64f(src, nullptr, 2),           ippsAbs_64f_I(dst, 0),
      ippsSum_64f(src, 0, &value),            ippsSum_64f(src, 2, nullptr),
      ippsMean_64f(src, 0, &value),           ippsMean_64f(nullptr, 2, &value),
      ippsDotProd_64f(src, nullptr, 2, &value), ippsDotProd_64f(src, src, 0, &value),
      ippsNorm_L2_64f(src, 0, &value),        ippsNorm_L2_64f(nullptr, 2, &value),
      ippsMax_64f(src, 0, &value),            ippsMin_64f(nullptr, 2, &value),
      ippsMaxIndx_64f(src, 2, &value, nullptr), ippsMaxIndx_64f(src, 0, &value, &index),
      ippsMagnitude_64fc(csrc, dst, 0),       ippsPhase_64fc(nullptr, dst, 2),
      ippsPowerSpectr_64fc(csrc, nullptr, 2), ippsConj_64fc_I(cdst, 0),
      ippsRealToCplx_64f(src, src, nullptr, 2), ippsCplxToReal_64fc(csrc, dst, nullptr, 2),
      ippsReal_64fc(csrc, dst, 0),            ippsImag_64fc(nullptr, dst, 2),
      ippsCopy_64fc(csrc, cdst, 0),           ippsCopy_8u(nullptr, bytes, 2),
      ippsMove_64f(src, dst, 0),              ippsMove_64fc(csrc, nullptr, 2),
      ippsMove_8u(bytes, bytes, -2),          ippsSet_64f(1.0, dst, 0),
      ippsSet_64fc({1, 1}, nullptr, 2),       ippsSet_8u(1, bytes, 0),
      ippsZero_64f(nullptr, 2),               ippsZero_64fc(cdst, 0),
      ippsZero_8u(nullptr, 2),               ippsSub_64f_I(src, dst, 0),
      ippsSub_64f_I(nullptr, dst, 2),         ippsThreshold_64f_I(dst, 0, 0.0, ippCmpLess),
      ippsThreshold_64f_I(nullptr, 2, 0.0, ippCmpGreater), ippsPowerSpectr_64f(src, nullptr, dst, 2),
      ippsPowerSpectr_64f(src, src, dst, -1), ippsFlip_64f_I(dst, 0),
      ippsFlip_64f_I(nullptr, 2),
  };
  // Either error code passes here; only the first two calls are tied to an exact one. The list has
  // two calls per row, so "call 7" in a failure message is the second of the fourth row,
  // ippsAdd_64fc_I with a null source.
  for (std::size_t i = 0; i < std::size(statuses); ++i)
    EXPECT_TRUE(statuses[i] == ippStsSizeErr || statuses[i] == ippStsNullPtrErr) << "call " << i;
  EXPECT_EQ(statuses[0], ippStsSizeErr);
  EXPECT_EQ(statuses[1], ippStsNullPtrErr);
  EXPECT_EQ(dst[0], 7.0);
  EXPECT_EQ(dst[1], 7.0);
  EXPECT_EQ(cdst[0].re, 7.0);
  EXPECT_EQ(cdst[1].im, 7.0);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(value, 7.0);
  EXPECT_EQ(index, 7);
}

TEST(Ipps, SubtractionThresholdPowerAndFlip) {
  std::vector<double> spectrum = {5.0, 1.0, -0.5, 3.0};
  const std::vector<double> background = {1.0, 2.0, 0.5, 3.5};
  // The first argument is taken off the second, in place: 5 - 1 = 4, 1 - 2 = -1, -0.5 - 0.5 = -1
  // and 3 - 3.5 = -0.5.
  EXPECT_EQ(ippsSub_64f_I(background.data(), spectrum.data(), 4), ippStsNoErr);
  EXPECT_EQ(spectrum, (std::vector<double>{4.0, -1.0, -1.0, -0.5}));

  struct Case {
    IppCmpOp op;
    std::vector<double> expected;
    IppStatus status;
  };
  const double nan = std::nan("");
  // With level 0, ippCmpLess raises values below the level to it, so -1 and -0.5 become 0, while
  // ippCmpGreater lowers those above it, so 2 becomes 0. NaN is neither less nor greater and stays
  // as it is.
  const Case cases[] = {
      {ippCmpLess, {0.0, 0.0, 2.0, 0.0}, ippStsNoErr},
      {ippCmpGreater, {-1.0, 0.0, 0.0, -0.5}, ippStsNoErr},
      {ippCmpEq, {-1.0, 0.0, 2.0, -0.5}, ippStsBadArgErr},  // not supported: nothing written
  };
  for (const Case& c : cases) {
    std::vector<double> values = {-1.0, 0.0, 2.0, -0.5, nan};
    EXPECT_EQ(ippsThreshold_64f_I(values.data(), 5, 0.0, c.op), c.status) << c.op;
    // Stops before the NaN at index 4, which equals nothing, not even itself, and so needs isnan.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(values[i], c.expected[i]) << c.op << " " << i;
    EXPECT_TRUE(std::isnan(values[4])) << "a value without a number stays";
  }

  const double re[] = {3.0, -1.0, 0.0};
  const double im[] = {4.0, 0.0, -2.0};
  std::vector<double> power(3, 9.0);
  EXPECT_EQ(ippsPowerSpectr_64f(re, im, power.data(), 3), ippStsNoErr);
  EXPECT_EQ(power, (std::vector<double>{25.0, 1.0, 4.0}));

  // Covers odd and even lengths. With 5 the middle value stays while the pairs around it swap, {0,
  // 1, 2, 3, 4} to {4, 3, 2, 1, 0}; with 1 nothing changes.
  for (int n : {1, 2, 5, 6}) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(ippsFlip_64f_I(values.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], n - 1 - i) << n;
  }
}
