#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/NiceNumbers.h"

namespace {

TEST(RoundToRenardSeries, NearestMemberOfTheChosenSeries) {
  const struct {
    double x;
    int bands;
    double expected;
  } cases[] = {
      {1.0, 3, 1.0},      {1.07, 3, 1.0},    {1.18, 3, 1.25},    {9.9, 3, 10.0},   {9.9, 24, 10.0},
      {1.125, 3, 1.25},   // a tie goes up
      {1.18, 6, 1.12},    {1.18, 12, 1.18},  {1.18, 24, 1.18},   {1.21, 24, 1.22},  {7.0, 1, 6.3},
      {7.0, 6, 7.1},      {118.0, 3, 125.0}, {0.0118, 3, 0.0125}, {1000.0, 3, 1000.0}, {5.0, 12, 5.0},
      // More bands than R80 has steps fall back to R80.
      {1.04, 48, 1.03},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(RoundToRenardSeries(c.x, c.bands), c.expected, c.expected * 1e-12) << c.x << " " << c.bands;
  }
}

TEST(RoundToRenardSeries, ValuesWithoutAPowerOfTenComeBackUnchanged) {
  EXPECT_EQ(RoundToRenardSeries(0.0, 3), 0.0);
  EXPECT_EQ(RoundToRenardSeries(-5.0, 3), -5.0);
  EXPECT_TRUE(std::isnan(RoundToRenardSeries(std::numeric_limits<double>::quiet_NaN(), 3)));
  EXPECT_EQ(RoundToRenardSeries(std::numeric_limits<double>::infinity(), 3), std::numeric_limits<double>::infinity());
}

TEST(FormatDoubleTrimmed, FourDecimalsWithoutTrailingZeros) {
  const struct {
    double x;
    const wchar_t* expected;
  } cases[] = {{2.5, L"2.5"}, {3.0, L"3"}, {0.00004, L"0"}, {1250.0, L"1250"}, {-0.125, L"-0.125"}, {1.23456, L"1.2346"}};
  CString out = L"old";
  for (const auto& c : cases) {
    FormatDoubleTrimmed(out, c.x);
    EXPECT_EQ(out, c.expected) << c.x;
  }
  CString text = L"100";
  TrimTrailingChar(text, L'0');
  EXPECT_EQ(text, L"1");
  text = L"000";
  TrimTrailingChar(text, L'0');
  EXPECT_EQ(text, L"");
}

}  // namespace
