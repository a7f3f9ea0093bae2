#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "datamodel/measdef/MeasDef.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectRange(double lo, double hi, double expectedLo, double expectedHi, const char* what) {
  EXPECT_NEAR(lo, expectedLo, 1e-9 * (1 + std::fabs(expectedLo))) << what;
  EXPECT_NEAR(hi, expectedHi, 1e-9 * (1 + std::fabs(expectedHi))) << what;
}

TEST(Axe, NewAxisMapsItsFixedRangeOntoItsPixels) {
  Axe axis;
  EXPECT_EQ(axis.GetDataToPixel()->ApplyToPixel(0.0), 0);
  EXPECT_EQ(axis.GetDataToPixel()->ApplyToPixel(0.9), 1);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0.0, 0.9, "full");
  axis.SetPixelSpan(10, 190);
  axis.SetPixelOrigin(5);
  EXPECT_EQ(axis.GetDataToPixel()->ApplyToPixel(0.45), 105);
  EXPECT_EQ(axis.GetDisplayToPixel()->ApplyToPixel(0.9), 195);
  // A value outside the shown range maps outside the pixel span.
  EXPECT_GT(axis.GetDataToPixel()->ApplyToPixel(1.8), 195);
}

TEST(Axe, FixedRanges) {
  const struct {
    double a, b, lo, hi;
  } cases[] = {{5, 5, 4.95, 5.05}, {0, 0, -1, 1}, {-2, -2, -2.02, -1.98}, {-3, 8, -3, 8}};
  for (const auto& c : cases) {
    Axe axis;
    axis.SetFixedRange(c.a, c.b);
    ExpectRange(axis.GetFixedMin(), axis.GetFixedMax(), c.lo, c.hi, "fixed");
    ExpectRange(axis.GetFullMin(), axis.GetFullMax(), c.lo, c.hi, "full");
  }
  // Ends that are no numbers of a float are ignored: the range stays.
  for (double bad : {kNaN, kInf, -kInf, DBL_MAX, static_cast<double>(FLT_MAX)}) {
    Axe axis;
    axis.SetFixedRange(1, 2);
    axis.SetFixedRange(bad, 3);
    axis.SetFixedRange(0, bad);
    ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 1, 2, "ignored");
  }
  // The top extension is added to the upper end.
  Axe axis;
  axis.SetTopExtension(0.5);
  axis.SetFixedRange(0, 2);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0, 2.5, "extended");
}

TEST(Axe, AutomaticLinearRanges) {
  const struct {
    const char* name;
    int mode;
    double min, max;
    bool includeZero;
    double offset, margin;
    double lo, hi;
  } cases[] = {
      {"zero rule and widening", 1, 0.3, 7.2, true, 0, 1, 0, 8},
      {"symmetric about zero", 1, -3, 7.5, true, 0, 1, -10, 10},
      {"all negative", 1, -7.2, -0.3, true, 0, 1, -8, 0},
      {"without zero", 1, 2, 9, false, 0, 1, 1.5, 10},
      {"margin about the centre", 1, 0.3, 7.2, true, 0, 1.5, -2, 10},
      {"no data yet: both zero", 1, 0, 0, true, 0, 1, 0, 1},
      // The offset is taken off before rounding and added back after.
      {"offset", 1, 0.3, 7.2, false, 100, 1, 100.25, 108},
  };
  for (const auto& c : cases) {
    Axe axis;
    axis.SetIncludeZero(c.includeZero);
    axis.SetMarginFactor(c.margin);
    axis.SetRangeMode(c.mode);
    axis.SetOffset(c.offset);
    axis.SetDataRange(c.min, c.max, DBL_MAX, DBL_MAX);
    ExpectRange(axis.GetFullMin(), axis.GetFullMax(), c.lo, c.hi, c.name);
    ExpectRange(axis.GetShownMin(), axis.GetShownMax(), c.lo, c.hi, c.name);
  }
}

TEST(Axe, AccumulatedRangeGrowsUntilReset) {
  Axe axis;
  axis.SetRangeMode(0);
  axis.SetDataRange(0.3, 7.2, DBL_MAX, DBL_MAX);
  axis.SetDataRange(0.1, 2.0, DBL_MAX, DBL_MAX);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0, 8, "accumulated");
  // Current mode follows the last data range only.
  axis.SetRangeMode(1);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0, 2.5, "current");
  // Data ranges that are no numbers change nothing.
  axis.SetDataRange(kNaN, 50, DBL_MAX, DBL_MAX);
  axis.SetDataRange(0, kInf, DBL_MAX, DBL_MAX);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0, 2.5, "bad data");
  axis.SetRangeMode(0);
  axis.ResetDataRange();
  axis.SetDataRange(0.5, 3.5, DBL_MAX, DBL_MAX);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0, 4, "after reset");
}

TEST(Axe, LevelAxes) {
  // Decibels of 0.5 (about -6 dB) rounded up on the 20 dB grid of a 60 dB span.
  Axe db;
  db.SetScaleKind(2, false);
  db.SetRangeMode(1);
  db.SetDynamicRange(60);
  db.SetDataRange(0.01, 0.5, DBL_MAX, DBL_MAX);
  ExpectRange(db.GetFullMin(), db.GetFullMax(), -60, 0, "decibels");
  EXPECT_EQ(db.GetDataToPixel()->ApplyToPixel(1.0), 1);  // 0 dB at the top pixel
  // A decibel axis without a dynamic range goes down to the data minimum.
  Axe dbFree;
  dbFree.SetScaleKind(2, false);
  dbFree.SetRangeMode(1);
  dbFree.SetDataRange(0.001, 0.5, DBL_MAX, DBL_MAX);
  // Without a span the grid is 1 dB: -6.02 goes up to -5.
  ExpectRange(dbFree.GetFullMin(), dbFree.GetFullMax(), -60, -5, "decibels from the data");

  // Logarithmic axis, fixed range reaching 0: the lower end is 1 divided by ten until it
  // lies below the top.
  Axe log;
  log.SetScaleKind(1, false);
  log.SetFixedRange(0, 0.02);
  ExpectRange(log.GetFullMin(), log.GetFullMax(), 0.01, 0.02, "logarithmic");
  // The pixel is linear in the logarithm: the geometric middle maps to the middle pixel.
  log.SetPixelSpan(0, 100);
  EXPECT_EQ(log.GetDataToPixel()->ApplyToPixel(std::sqrt(0.01 * 0.02)), 50);
  int pixel = 0;
  EXPECT_FALSE(log.GetDataToPixel()->MapToPixel(0.0, pixel));
  EXPECT_FALSE(log.GetDataToPixel()->MapToPixel(-1.0, pixel));

  // A top of 0 (or below, or not finite) takes the reference: no endless division.
  for (double top : {0.0, -5.0}) {
    Axe zeroTop;
    zeroTop.SetScaleKind(1, false);
    zeroTop.SetRangeMode(1);
    zeroTop.SetDataRange(top, top, DBL_MAX, DBL_MAX);
    EXPECT_TRUE(std::isfinite(zeroTop.GetFullMin()) && zeroTop.GetFullMin() > 0) << top;
    EXPECT_LT(zeroTop.GetFullMin(), zeroTop.GetFullMax()) << top;
    Axe zeroDb;
    zeroDb.SetScaleKind(2, false);
    zeroDb.SetRangeMode(1);
    zeroDb.SetDataRange(top, top, DBL_MAX, DBL_MAX);
    EXPECT_TRUE(std::isfinite(zeroDb.GetFullMin()) && std::isfinite(zeroDb.GetFullMax())) << top;
  }

  // A linear axis anchored at the top keeps a fixed span below it.
  Axe top;
  top.SetScaleKind(2, true);
  EXPECT_EQ(top.GetScaleKind(), 0);
  EXPECT_TRUE(top.IsTopAnchored());
  top.SetDynamicRange(30);
  top.SetRangeMode(1);
  top.SetDataRange(-50, 47, DBL_MAX, DBL_MAX);
  // 47 rounded up on the 15 grid of a 30 span.
  ExpectRange(top.GetFullMin(), top.GetFullMax(), 30, 60, "top anchored");
}

TEST(Axe, RebuildsCarryTheViewOver) {
  Axe axis;
  axis.SetPixelSpan(0, 100);
  axis.SetFixedRange(0, 10);
  axis.SetShownRange(5, 10);
  axis.SetScale(2);
  ExpectRange(axis.GetFullMin(), axis.GetFullMax(), 0, 20, "full doubles");
  ExpectRange(axis.GetShownMin(), axis.GetShownMax(), 10, 20, "still the second half");
  // A view that showed everything keeps showing everything.
  Axe all;
  all.SetFixedRange(0, 10);
  all.SetFixedRange(0, 30);
  ExpectRange(all.GetShownMin(), all.GetShownMax(), 0, 30, "everything");
  // A negative scale turns the range around; the full range stays ascending.
  Axe negative;
  negative.SetFixedRange(2, 10);
  negative.SetScale(-1);
  ExpectRange(negative.GetFullMin(), negative.GetFullMax(), -10, -2, "negative scale");
  // The shown range is moved into the full range, keeping its width.
  axis.SetShownRange(15, 25);
  ExpectRange(axis.GetShownMin(), axis.GetShownMax(), 10, 20, "moved down");
  axis.SetShownRange(-30, 50);
  ExpectRange(axis.GetShownMin(), axis.GetShownMax(), 0, 20, "cut to the limits");
  axis.SetShownRange(kNaN, 5);
  ExpectRange(axis.GetShownMin(), axis.GetShownMax(), 0, 20, "NaN ignored");
  // An index axis runs from first to last + 1.
  Axe index;
  index.SetIndexRange(3, 7);
  ExpectRange(index.GetFullMin(), index.GetFullMax(), 3, 8, "indexes");
  EXPECT_EQ(index.GetPixelOrigin(), 1);
}

TEST(Axe, DrawableRange) {
  Axe axis;
  axis.SetPixelSpan(0, 500);
  axis.SetFixedRange(0, 10);
  EXPECT_TRUE(axis.IsRangeDrawable());
  Axe flat;
  flat.SetPixelSpan(0, 0);
  flat.SetFixedRange(0, 10);
  EXPECT_TRUE(flat.IsRangeDrawable());
  Axe huge;
  huge.SetPixelSpan(0, 200000);
  EXPECT_FALSE(huge.IsRangeDrawable());
  Axe shifted;
  shifted.SetPixelSpan(0, 500);
  shifted.SetPixelOrigin(-150000);
  EXPECT_FALSE(shifted.IsRangeDrawable());
}

}  // namespace
