#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datamodel/records/ValueCondition.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(ValueCondition, AcceptsValuesByType) {
  struct Case {
    std::uint32_t type;
    double threshold, high, x;
    bool accepted;
  };
  const Case cases[] = {
      {0, 10, 20, -1e9, true},  {0, 10, 20, kNaN, true},  {1, 10, 20, 10, true},
      {1, 10, 20, 10.001, false}, {1, 10, 20, -kInf, true}, {2, 10, 20, 10, true},
      {2, 10, 20, 9.999, false}, {2, 10, 20, kInf, true},  {4, 10, 20, 10, true},
      {4, 10, 20, 20, true},    {4, 10, 20, 20.5, false}, {4, 10, 20, 9.5, false},
      {1, 10, 20, kNaN, false}, {2, 10, 20, kNaN, false}, {4, 10, 20, kNaN, false},
      {3, 10, 20, 15, false},   {5, 10, 20, 15, false},   {4, kNaN, 20, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " x " << c.x);
    EXPECT_EQ(ValueCondition(c.type, c.threshold, c.high).Accepts(c.x), c.accepted);
  }
}

TEST(ValueCondition, AcceptsStatesByType) {
  struct Case {
    std::uint32_t type;
    double threshold, high;
    std::uint8_t b;
    bool accepted;
  };
  const Case cases[] = {
      {0, 0, 0, 7, true},     {1, 99, 0, 0, true},    {1, 99, 0, 1, false},  {2, 99, 0, 0, false},
      {2, 99, 0, 255, true},  {4, 2, 200, 200, true}, {4, 2, 200, 1, false}, {4, 2, 200, 201, false},
      {3, 0, 255, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " b " << int(c.b));
    EXPECT_EQ(ValueCondition(c.type, c.threshold, c.high).AcceptsState(c.b), c.accepted);
  }
}

TEST(ValueCondition, EqualityTakesNaNAsEqualAndIgnoresTheTag) {
  ValueCondition a(4, kNaN, 3.0);
  ValueCondition b(4, kNaN, 3.0);
  b.tag = 9;
  EXPECT_TRUE(a == b);
  b.label = L"x";
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(ValueCondition(1, 2.0) == ValueCondition(2, 2.0));
  EXPECT_FALSE(ValueCondition(1, 0.0) == ValueCondition(1, -1e-300));
  EXPECT_TRUE(ValueCondition().high == m7100::UndefinedValue());
}
