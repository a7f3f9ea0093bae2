/*
 * Checks how the signals of two probes at given angles become x and y, for single points, for
 * arrays and for the samples of full spectra. The angles must be accepted before a conversion
 * gives values; with parallel probes the results are undefined values instead. The expected
 * numbers all rest on a division by the sine of the angle between the probes, which is why angles
 * close to collinear are refused. The last test covers the separate question of which probe leads.
 */
#include "engine/OrbitConverter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/values/ValueFunctions.h"

namespace {

// The sine and cosine of 45 degrees, for the 45/135 pair.
constexpr double kHalfRoot2 = 0.7071067811865476;

TEST(OrbitConverter, ConvertsAlongTheProbeDirections) {
  struct Case {
    double a, b, p, q, x, y;
  };
  // The expected values follow x = (q cos a - p cos b) / sin(a - b) and y = (p sin b - q sin a) /
  // sin(a - b). For 0/120 with p = q = 1 this gives x = 1.5 / -0.866 = -1.732 and y = -1.
  const Case cases[] = {
      {0, 90, 2, 3, -3, -2},  // x = -q, y = -p: the orientation stored orbits rely on
      {0, 90, -1, 0, 0, 1},
      {45, 135, 2, 3, -(kHalfRoot2 * 3 + kHalfRoot2 * 2), -(kHalfRoot2 * 2 - kHalfRoot2 * 3)},
      {90, 0, 2, 3, -2, -3},
      {0, 120, 1, 1, (1 - std::cos(2.0943951023931953)) / std::sin(-2.0943951023931953),
       (std::sin(2.0943951023931953)) / std::sin(-2.0943951023931953)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
    OrbitConverter converter;
    ASSERT_TRUE(converter.SetAngles(c.a, c.b));
    double x = 0.0;
    double y = 0.0;
    converter.ConvertPoint(c.p, c.q, x, y);
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
    // The arrays give the same points.
    const double first[3] = {c.p, 0.0, -c.p};
    // The arrays hold the point, the origin and the mirrored point, so an added offset would show
    // up as well as a wrong factor.
    const double second[3] = {c.q, 0.0, -c.q};
    ASSERT_TRUE(converter.Init(first, second, 3, c.a, c.b));
    double xs[3];
    double ys[3];
    converter.ConvertArrays(xs, ys, 3);
    EXPECT_NEAR(xs[0], c.x, 1e-12);
    EXPECT_NEAR(ys[0], c.y, 1e-12);
    EXPECT_EQ(xs[1], 0.0);
    EXPECT_NEAR(xs[2], -c.x, 1e-12);
    EXPECT_NEAR(ys[2], -c.y, 1e-12);
  }
}

TEST(OrbitConverter, ParallelProbesGiveNoConversion) {
  const double first[2] = {1.0, 2.0};
  const double second[2] = {3.0, 4.0};
  // Probes 180 degrees apart are parallel too. For 10/190 the sine computed in doubles is about
  // 1e-16 and not 0, so a plain comparison with zero would let the pair through.
  for (const auto& [a, b] : {std::pair{30.0, 30.0}, std::pair{0.0, 0.0}, std::pair{10.0, 190.0},
                             std::pair{std::nan(""), 90.0}}) {
    SCOPED_TRACE(testing::Message() << a << "/" << b);
    OrbitConverter converter;
    EXPECT_FALSE(converter.SetAngles(a, b));
    EXPECT_FALSE(converter.Init(first, second, 2, a, b));
    EXPECT_FALSE(converter.HasWorkArray());
    double x = 0.0;
    double y = 0.0;
    converter.ConvertPoint(1.0, 1.0, x, y);
    EXPECT_TRUE(m7100::IsUndefined(x));
    EXPECT_TRUE(m7100::IsUndefined(y));
    // The 5.0 filled in beforehand proves that the conversion overwrites the arrays and does not
    // just leave them alone.
    double xs[2] = {5.0, 5.0};
    double ys[2] = {5.0, 5.0};
    converter.ConvertArrays(xs, ys, 2);
    EXPECT_TRUE(m7100::IsUndefined(xs[0]) && m7100::IsUndefined(xs[1]));
    EXPECT_TRUE(m7100::IsUndefined(ys[0]) && m7100::IsUndefined(ys[1]));
  }
  // Without arrays Init fails even for good angles; a conversion after it writes no values, not garbage.
  OrbitConverter converter;
  EXPECT_FALSE(converter.Init(nullptr, second, 2, 0.0, 90.0));
  double xs[2] = {5.0, 5.0};
  double ys[2] = {5.0, 5.0};
  converter.ConvertArrays(xs, ys, 2);
  EXPECT_TRUE(m7100::IsUndefined(xs[0]));
}

// The measure is the size of the sine of the angle between the probes: sin 20 = 0.342 is below
// 0.5, while sin 30 and sin 150 are 0.5. The limit is a little under 0.5 because the computed sine
// may fall just short of it.
TEST(OrbitConverter, HowFarApart) {
  OrbitConverter converter;
  converter.SetAngles(0.0, 20.0);
  EXPECT_FALSE(converter.IsApartBy(0.5));
  converter.SetAngles(0.0, 30.0);
  EXPECT_TRUE(converter.IsApartBy(0.4999999));
  converter.SetAngles(0.0, 150.0);
  EXPECT_TRUE(converter.IsApartBy(0.4999999));
}

// The full spectra take a pair only with two valid angles at least 30 degrees from collinear.
TEST(OrbitConverter, SpectrumAngles) {
  struct Case {
    double angleA, angleB;
    bool usable;
    double u, v;  // of a = 2, b = 3
  };
  // The pair 0/400 would pass by its sine, as |sin 400| is 0.643; it is the range of the angle
  // that rules it out.
  const Case cases[] = {
      {0, 90, true, -3, -2},   // D = sin(-90) = -1: u = -b, v = -a
      {90, 0, true, -2, -3},   // D = 1: u = -a, v = -b
      {0, 20, false, 0, 0},    // |sin 20| below 0.5
      {10, 190, false, 0, 0},  // sin 180 = 0
      {0, 400, false, 0, 0},   // not an angle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angleA << "/" << c.angleB);
    OrbitConverter p;
    EXPECT_EQ(p.SetSpectrumAngles(c.angleA, c.angleB), c.usable);
    EXPECT_EQ(p.CanConvert(), c.usable);
    double u = 0.0;
    double v = 0.0;
    EXPECT_EQ(p.ConvertSample(2.0, 3.0, u, v), c.usable);
    EXPECT_NEAR(u, c.u, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
    // An undefined sample is refused even where the angles are good.
    EXPECT_FALSE(p.ConvertSample(m7100::UndefinedValue(), 3.0, u, v));
  }
}

TEST(OrbitConverter, ProbeOrientation) {
  struct Case {
    double a, b;
    bool reversed;
  };
  // The result is true when b lies less than half a turn ahead of a, counted around the circle.
  // For 170/-170 the difference -340 becomes +20, so true; for -170/170 it becomes -20, so false;
  // 450 counts as 90. An undefined angle gives false.
  for (const Case& c : {Case{0, 90, true}, Case{90, 0, false}, Case{170, -170, true}, Case{-170, 170, false},
                        Case{0, 450, true}, Case{m7100::UndefinedValue(), 90, false}}) {
    EXPECT_EQ(ProbeOrientation(c.a, c.b), c.reversed) << c.a << "/" << c.b;
  }
}

}  // namespace
