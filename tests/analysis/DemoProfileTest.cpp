/*
 * Feeds short texts to DemoProfile and compares the value pairs it plays back. Each text line
 * holds a time in milliseconds and two values; the constructor parses them at a given sample rate
 * and throws on a bad line, and Next then steps through the ramps and loops.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/simulation/DemoProfile.h"

namespace {

using Pair = std::pair<double, double>;

std::vector<Pair> Calls(DemoProfile& profile, int count) {
  std::vector<Pair> values;
  for (int k = 0; k < count; ++k) {
    // The pair is copied out before Next is called again, so nothing depends on the pointer
    // staying valid.
    const double* v = profile.Next();
    values.emplace_back(v[0], v[1]);
  }
  return values;
}

std::vector<Pair> Calls(const std::string& text, int rate, int count) {
  std::istringstream in(text);
  DemoProfile profile(rate, in);
  return Calls(profile, count);
}

std::string ErrorOf(const std::string& text, int rate = 4) {
  std::istringstream in(text);
  try {
    DemoProfile profile(rate, in);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST(DemoProfile, RampsFromPointToPointAndRoundAgain) {
  // At rate 4, 1000 ms is four steps, so the first ramp climbs from 0 by 2.5 and 0.25 a call.
  // After (20, 2) the profile heads back to the first point, not to zero.
  const std::vector<Pair> expected = {{0, 0},      {2.5, 0.25},  {5, 0.5},    {7.5, 0.75}, {10, 1},
                                      {12.5, 1.25}, {15, 1.5},   {17.5, 1.75}, {20, 2},    {17.5, 1.75}};
  for (const char* text : {"1000 10 1\n1000 20 2", "1000 10 1\n1000 20 2\n", "1000 10 1 trailing text\r\n1000 20 2"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Calls(text, 4, 10), expected);
  }
}

TEST(DemoProfile, PointsOfNoTimeAreJumpedTo) {
  EXPECT_EQ(Calls("0 50 1", 4, 5), std::vector<Pair>(5, Pair(50, 1)));
  // Both points are passed within one call, so the last one's values win.
  EXPECT_EQ(Calls("0 50 1\n0 60 2", 4, 3), std::vector<Pair>(3, Pair(60, 2)));
  // From the first sample on at the first point's values, then ramping to the second;
  // once there, the first point (of no time) is jumped to at once.
  EXPECT_EQ(Calls("0 10 1\n1000 20 3", 2, 5), (std::vector<Pair>{{10, 1}, {15, 2}, {10, 1}, {15, 2}, {10, 1}}));
  EXPECT_EQ(Calls("", 4, 2), std::vector<Pair>(2, Pair(0, 0)));
  // A rate of 0 makes every point one of no time.
  EXPECT_EQ(Calls("1000 10 1\n1000 20 2", 0, 3), std::vector<Pair>(3, Pair(20, 2)));
}

TEST(DemoProfile, LongTimesAtHighRatesDoNotOverflow) {
  std::istringstream in("2147483647 10 1");
  DemoProfile profile(196608, in);
  const double* v = profile.Next();
  EXPECT_EQ(v[0], 0.0);
  v = profile.Next();
  // The product is about 4.2e14, far beyond 32 bits; the first step is about 2.4e-11.
  EXPECT_NEAR(v[0], 10.0 / (2147483647.0 * 196608 / 1000), 1e-18);
  EXPECT_GT(v[0], 0.0);
}

TEST(DemoProfile, LinesThatDoNotParseAreRefusedWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"abc 1 2", "error reading line 1"},
      {"1000 10 1\n1000 20", "error reading line 2"},
      {"1000 10 1\n\n1000 20 2", "error reading line 2"},
      {"1000 10 1\n1000 20 2\n\n", "error reading line 3"},
      // A negative time would keep the previous ramp going for ever.
      {"1000 10 1\n-5 20 2", "error reading line 2"},
      {"1000 x 1", "error reading line 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

}  // namespace
