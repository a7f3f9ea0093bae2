#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/transforms/TransformIdentity.h"
#include "analysis/transforms/TransformLin1.h"
#include "analysis/transforms/TransformLin2.h"
#include "analysis/transforms/TransformLin3.h"
#include "analysis/transforms/TransformLog1.h"
#include "analysis/transforms/TransformPhase.h"
#include "analysis/transforms/TransformSqr.h"
#include "core/values/ValueFunctions.h"

namespace {

const double kNoValue = m7100::UndefinedValue();
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kLargestFloat = std::numeric_limits<float>::max();

// Every kind, forward and back over a table of values: the forward value, and the value
// the inverse brings back (the input itself for the monotonic kinds inside their domain).
TEST(TransformChain, ForwardAndInverseOfEveryKind) {
  const TransformIdentity identity;
  const TransformLin1 lin1(2.5, -1.0);
  const TransformLin2 lin2(2.0, 0.25);
  const TransformLin3 lin3(-4.0, 10.0);
  const TransformLog1 log(20.0, 1e-6);
  const TransformPhase phase;
  const TransformSqr sqr;
  const struct {
    const Transform* t;
    double x, forward, back;
  } cases[] = {
      {&identity, -3.25, -3.25, -3.25},
      {&lin1, 4.0, 9.0, 4.0},
      {&lin1, -2.0, -6.0, -2.0},
      {&lin2, 0.75, 2.0, 0.75},
      {&lin2, -0.25, 0.0, -0.25},
      {&lin3, 2.0, 2.0, 2.0},
      {&lin3, -1.5, 16.0, -1.5},
      {&log, 1e-3, 60.0, 1e-3},
      {&log, 1e-6, 0.0, 1e-6},
      {&log, 0.0, kNoValue, kNoValue},
      {&log, -1.0, kNoValue, kNoValue},
      {&phase, -90.0, 270.0, 270.0},  // a wrapped angle is not unwrapped again
      {&phase, 90.0, 90.0, 90.0},
      {&sqr, 3.0, 9.0, 3.0},
      {&sqr, -3.0, 9.0, 3.0},  // the root is the positive one
  };
  for (const auto& c : cases) {
    const double y = c.t->Apply(c.x);
    EXPECT_NEAR(y, c.forward, std::fabs(c.forward) * 1e-12 + 1e-12) << c.x;
    EXPECT_NEAR(c.t->ApplyInverse(y), c.back, std::fabs(c.back) * 1e-12 + 1e-12) << c.x;
  }
  // The no-value marks pass every kind unchanged, in both directions.
  for (const Transform* t : std::vector<const Transform*>{&identity, &lin1, &lin2, &lin3, &log, &phase, &sqr}) {
    for (double marker : {kNoValue, kInf, kLargestFloat}) {
      EXPECT_EQ(t->Apply(marker), marker);
      EXPECT_EQ(t->ApplyInverse(marker), marker);
    }
  }
  EXPECT_TRUE(identity.IsMonotonic() && lin1.IsMonotonic() && lin2.IsMonotonic() && lin3.IsMonotonic());
  EXPECT_TRUE(log.IsMonotonic() && sqr.IsMonotonic());
  EXPECT_FALSE(phase.IsMonotonic());
}

TEST(TransformChain, ValuesWithoutPreimageGiveNoValue) {
  // A zero-width axis maps everything to one pixel; no pixel maps back to a value.
  const TransformLin3 flat(0.0, 5.0);
  EXPECT_EQ(flat.Apply(123.0), 5.0);
  EXPECT_EQ(flat.ApplyInverse(5.0), kNoValue);
  EXPECT_EQ(TransformLin3(1.0, 2.0, 1.0, 6.0).ApplyInverse(2.0), kNoValue);
  EXPECT_EQ(TransformLin1(0.0, 1.0).ApplyInverse(1.0), kNoValue);
  EXPECT_EQ(TransformLin2(0.0, 1.0).ApplyInverse(0.0), kNoValue);
  // A negative power has no root: no value, not NaN.
  EXPECT_EQ(TransformSqr().ApplyInverse(-4.0), kNoValue);
  // An inner mapping is not asked to invert what the outer one could not.
  const TransformLin1 inner(2.0, 1.0);
  const TransformSqr outer(&inner);
  EXPECT_EQ(outer.ApplyInverse(-1.0), kNoValue);
  EXPECT_NEAR(outer.ApplyInverse(25.0), 2.0, 1e-12);
}

// Scale 2, phase wrap, square, factor 1.5, decibels (factor 10 for powers) and a pixel
// line of slope 10 and intercept 100, built as an axis builds it: each step borrows the
// one before.
TEST(TransformChain, SixStepChainToThePixel) {
  const TransformLin2 scale(2.0, 0.0);
  const TransformPhase phase(&scale);
  const TransformSqr square(&phase);
  const TransformLin1 factor(1.5, 0.0, &square);
  const TransformLog1 decibels(10.0, 1.0, &factor);
  const TransformLin3 pixels(10.0, 100.0, &decibels);
  // 0.5 -> 1 -> 1 -> 1 -> 1.5 -> 1.7609 dB -> 117.609.
  EXPECT_NEAR(pixels.Apply(0.5), 117.60912590556812, 1e-9);
  EXPECT_EQ(pixels.ApplyToPixel(0.5), 118);
  EXPECT_NEAR(pixels.ApplyInverse(117.60912590556812), 0.5, 1e-12);
  // -0.5 -> -1 -> 359 -> 128881 -> 193321.5 -> 52.8628 dB -> 628.628 with slope 10.
  EXPECT_NEAR(pixels.Apply(-0.5), 628.62801562123195, 1e-9);
  // Two chains sharing the same inner steps see the same values.
  const TransformLin3 otherPixels(-1.0, 0.0, &decibels);
  EXPECT_NEAR(otherPixels.Apply(0.5), -1.7609125905568124, 1e-12);
  // 0 has no level: the chain gives no value and no pixel.
  int pixel = -7;
  EXPECT_EQ(pixels.Apply(0.0), kNoValue);
  EXPECT_FALSE(pixels.MapToPixel(0.0, pixel));
  EXPECT_EQ(pixel, -7);
}

TEST(TransformChain, CheckedPixelMapping) {
  const TransformLin3 line(2.0, 1.0);
  const struct {
    double x;
    bool mapped;
    int pixel;
  } cases[] = {{2.25, true, 6},         {-2.25, true, -4},    {1e9, true, 10000},     {-1e9, true, -10000},
               {kNoValue, false, 0},    {kInf, false, 0},     {-kInf, false, 0},      {kNaN, false, 0},
               {kLargestFloat, false, 0}};
  for (const auto& c : cases) {
    int pixel = 0;
    EXPECT_EQ(line.MapToPixel(c.x, pixel), c.mapped) << c.x;
    EXPECT_EQ(pixel, c.pixel) << c.x;
  }
  // The unchecked form clamps: what renderers must not draw.
  EXPECT_EQ(line.ApplyToPixel(kNoValue), 10000);
  EXPECT_EQ(line.ApplyToPixel(kNaN), 0);
}


// Many values mapped at once give each the pixel (or none) that MapToPixel gives it alone:
// chains of plain arithmetic steps, of steps mapped one by one, and values on the halves,
// at the clamp, without a value or a pixel.
TEST(TransformChain, ManyValuesMapAsEachAlone) {
  const TransformIdentity identity;
  const TransformLin1 factor(1.5, 0.25, &identity);
  const TransformLin3 linearPixels(-3.3, 200.0, &factor);
  const TransformLog1 decibels(20.0, 1e-3, &factor);
  const TransformLin3 levelPixels(7.0, -40.0, &decibels);
  const TransformLin3 halves(1.0, 0.0);
  std::vector<double> values = {0.0,  0.5,  -0.5,  1.5,   -1.5,      2.5,     -2.5,     0.49999999999999994,
                                1e-9, -1e-9, 9999.5, -9999.5, 10000.5, 1e300, -1e300, 3.14159,
                                -60.6, kNoValue, kNaN, kInf, -kInf, kLargestFloat, 123456.789, -0.0};
  for (int i = 0; i < 200; ++i) values.push_back(std::sin(i * 0.37) * std::pow(10.0, i % 9 - 4));
  for (const Transform* chain : {static_cast<const Transform*>(&linearPixels), static_cast<const Transform*>(&levelPixels),
                                 static_cast<const Transform*>(&halves)}) {
    std::vector<double> mapped = values;
    std::vector<int> pixels(values.size(), 12345);
    chain->MapToPixels(mapped, pixels.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
      int alone = Transform::kNoPixel;
      chain->MapToPixel(values[i], alone);
      EXPECT_EQ(pixels[i], alone) << "value " << values[i];
    }
  }
}

}  // namespace
