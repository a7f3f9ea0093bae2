/*
 * Checks the rules that accept, report or correct a measurement setting, from single bound
 * checkers up to checks on pairs of settings. Each check gets the setting's number, a pointer to
 * its value, an optional fallback and the options, which decide what happens to a bad value. With
 * correction on and a usable fallback, the fallback is stored and the check passes; otherwise it
 * fails, and an entry goes into the list if there is one. NaN is tried throughout, because it
 * compares false with everything and would slip through a careless range test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "datamodel/measdef/LimitValue.h"
#include "datamodel/measdef/SettingChecks.h"
#include "datamodel/units/Unit.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The reporting options of a test: a list, no correction.
struct Reporting {
  // The options hold the address of this very list, so the object has to be used in place: a
  // copy's options would still fill the list of the object it was copied from.
  std::vector<SettingViolation> list;
  ValidationOptions options{&list, false};
};

// Correction is on, but the list is there as well. It should stay empty after a successful
// correction and get an entry only where no correction was possible.
struct Correcting {
  std::vector<SettingViolation> list;
  ValidationOptions options{&list, true};
};

// Gives null both when the entry has no bound and when the bound holds another number type. One
// check against null therefore also proves that the bound was stored in the setting's own type.
template <class T>
const m7100::LimitValueTempl<T>* BoundOf(const SettingViolation& v) {
  return dynamic_cast<const m7100::LimitValueTempl<T>*>(v.bound.get());
}

}  // namespace

// ---- Bound checkers

TEST(Extreme, StrictAndWeakBoundsAtTheBoundItself) {
  EXPECT_EQ(m7100::StrongMin<double>(0.0).Check(0.0), 1);
  EXPECT_EQ(m7100::StrongMin<double>(0.0).Check(1e-300), 0);
  EXPECT_EQ(m7100::WeakMin<double>(0.0).Check(0.0), 0);
  EXPECT_EQ(m7100::WeakMin<double>(0.0).Check(-1e-300), 2);
  EXPECT_EQ(m7100::StrongMax<double>(5.0).Check(5.0), 3);
  EXPECT_EQ(m7100::StrongMax<double>(5.0).Check(4.999), 0);
  EXPECT_EQ(m7100::WeakMax<double>(5.0).Check(5.0), 0);
  EXPECT_EQ(m7100::WeakMax<double>(5.0).Check(5.001), 4);
  // The balancer's whole-number form.
  EXPECT_EQ(m7100::StrongMin<int>(0).Check(0), 1);
  EXPECT_EQ(m7100::WeakMax<int>(10).Check(11), 4);
}

TEST(Extreme, EveryCheckerRejectsNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(m7100::StrongMin<double>(0.0).Check(nan), 1);
  EXPECT_EQ(m7100::WeakMin<double>(0.0).Check(nan), 2);
  EXPECT_EQ(m7100::StrongMax<double>(0.0).Check(nan), 3);
  EXPECT_EQ(m7100::WeakMax<double>(0.0).Check(nan), 4);
}

TEST(Constraints, ListsGiveTheFirstCrossedBound) {
  m7100::ConstraintList list;
  // Builds two inclusive bounds, -360 and then 360. The order counts, since CheckConstraints gives
  // the code of the first bound that fails: NaN fails both and yields 2, not 4.
  MakeAngleConstraints(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(m7100::CheckConstraints(list, -360.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(list, 360.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(list, -360.5), 2);
  EXPECT_EQ(m7100::CheckConstraints(list, 360.5), 4);
  // NaN fails the first bound of the list.
  EXPECT_EQ(m7100::CheckConstraints(list, std::numeric_limits<double>::quiet_NaN()), 2);

  MakePositiveConstraints(list);  // replaces the angle bounds
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(m7100::CheckConstraints(list, 0.0), 1);
  // A left-over angle bound would also reject -400, but with code 2 if it came first. Code 1 and
  // the list size of 1 show that the old bounds are gone.
  EXPECT_EQ(m7100::CheckConstraints(list, -400.0), 1);

  MakeSymmetricConstraints(list);
  EXPECT_EQ(m7100::CheckConstraints(list, -1000.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(list, 1000.1), 4);
  MakeBoundedNonNegativeConstraints(list);
  EXPECT_EQ(m7100::CheckConstraints(list, 0.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(list, -0.1), 2);
  EXPECT_EQ(m7100::CheckConstraints(list, 1000.0), 0);
}

TEST(Constraints, FrequencyAndMassBoundsAreConvertedIntoTheTargetUnit) {
  m7100::ConstraintList list;
  MakeFrequencyConstraints(list, &m7100::kUnitRpm);  // 5000 Hz = 300000 RPM
  ASSERT_EQ(list.size(), 2u);
  // Index 1 is the upper bound, converted as 5000 * 60 = 300000. It is strict, so 300000 itself
  // fails with 3, and the lower bound of 0 is strict as well.
  EXPECT_DOUBLE_EQ(list[1]->GetBound(), 300000.0);
  EXPECT_EQ(m7100::CheckConstraints(list, 299999.0), 0);
  EXPECT_EQ(m7100::CheckConstraints(list, 300000.0), 3);
  EXPECT_EQ(m7100::CheckConstraints(list, 0.0), 1);

  MakeMassConstraints(list, &m7100::kUnitKilogram);  // 1 000 000 g = 1000 kg
  EXPECT_DOUBLE_EQ(list[1]->GetBound(), 1000.0);

  // Units that do not convert, and no unit at all, leave the bound as it is.
  MakeFrequencyConstraints(list, &m7100::kUnitGAcc);
  EXPECT_DOUBLE_EQ(list[1]->GetBound(), 5000.0);
  MakeMassConstraints(list, nullptr);
  EXPECT_DOUBLE_EQ(list[1]->GetBound(), 1000000.0);
}

// ---- Violation entries

TEST(SettingViolation, BuildersAndAssignmentReleaseTheBound) {
  const SettingViolation alone(kViolationUnchecked);
  EXPECT_EQ(alone.setting, 0);
  EXPECT_EQ(alone.bound, nullptr);
  const SettingViolation pair(kViolationBelowSecond, 11, 15);
  EXPECT_EQ(pair.setting2, 15);
  EXPECT_EQ(pair.bound, nullptr);

  auto bound = std::make_shared<m7100::LimitValueTempl<float>>(3, 25.0f);
  // Watches the bound without owning it. The bound is then moved into the entry, which leaves the
  // entry as the only owner, so the watch expires as soon as the entry is assigned over.
  std::weak_ptr<m7100::LimitValue> watch = bound;
  SettingViolation withBound(kViolationAtLeast, 15, std::move(bound));
  EXPECT_EQ(withBound.bound->valueClass, 3);
  withBound = SettingViolation(kViolationNotAllowed, 7);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(withBound.kind, kViolationNotAllowed);
  EXPECT_EQ(withBound.setting2, 0);
}

// ---- CheckRange

TEST(CheckRange, InclusiveBoundsWithTheCrossedBoundAttached) {
  const float minimum = 1.0f;
  const float maximum = 16.0f;
  struct Case {
    float value;
    bool ok;
    int kind;
    float bound;
  };
  // A kind of 5 means below the minimum and 4 above the maximum, and the last column is the bound
  // expected in the entry. Infinities count as ordinary crossings of a bound, unlike NaN.
  const Case cases[] = {
      {1.0f, true, 0, 0}, {16.0f, true, 0, 0}, {0.5f, false, 5, 1.0f}, {17.0f, false, 4, 16.0f},
      {-kInf, false, 5, 1.0f}, {kInf, false, 4, 16.0f},
  };
  for (const Case& c : cases) {
    Reporting r;
    float value = c.value;
    const float fallback = 4.0f;
    EXPECT_EQ(CheckRange(22, &value, &fallback, &minimum, &maximum, 2, r.options), c.ok) << c.value;
    // With reporting alone the value must stay untouched, even though a fallback is passed.
    EXPECT_EQ(value, c.value);
    if (c.ok) {
      EXPECT_TRUE(r.list.empty());
      continue;
    }
    ASSERT_EQ(r.list.size(), 1u) << c.value;
    EXPECT_EQ(r.list[0].kind, c.kind);
    EXPECT_EQ(r.list[0].setting, 22);
    ASSERT_NE(BoundOf<float>(r.list[0]), nullptr);
    EXPECT_EQ(BoundOf<float>(r.list[0])->value, c.bound);
    // The 2 passed to CheckRange comes back as the bound's value class, so whoever reads the entry
    // can tell how to show the bound.
    EXPECT_EQ(r.list[0].bound->valueClass, 2);
  }
}

TEST(CheckRange, NotANumberIsInvalidAndNeverPasses) {
  const double minimum = 0.1;
  const double maximum = 2000.0;
  double value = std::numeric_limits<double>::quiet_NaN();
  const double fallback = 0.0;
  Reporting r;
  EXPECT_FALSE(CheckRange(47, &value, &fallback, &minimum, &maximum, 3, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, kViolationNotAllowed);
  // NaN is neither below nor above a bound, so the entry names no bound. Code that shows
  // violations must expect a null bound here.
  EXPECT_EQ(r.list[0].bound, nullptr);

  Correcting c;
  EXPECT_TRUE(CheckRange(47, &value, &fallback, &minimum, &maximum, 3, c.options));
  // The fallback 0.0 lies below the minimum of 0.1 and is stored all the same: CheckRange does not
  // test the fallback against the bounds, so the caller has to pick a suitable one.
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(c.list.empty());
}

TEST(CheckRange, UnsignedTypesCompareUnsignedAndBoundsAreOptional) {
  const std::uint16_t maximum = 100;
  std::uint16_t poles = 0xFFFF;  // a stored -1
  const std::uint16_t fallback = 1;
  Reporting r;
  // Compared as unsigned, 65535 is above 100 and fails. Compared as -1 it would pass, since no
  // minimum is given. The type is spelled out because a null pointer gives the compiler nothing to
  // deduce it from.
  EXPECT_FALSE(CheckRange<std::uint16_t>(51, &poles, &fallback, nullptr, &maximum, 1, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, kViolationAtMost);
  ASSERT_NE(BoundOf<std::uint16_t>(r.list[0]), nullptr);
  EXPECT_EQ(BoundOf<std::uint16_t>(r.list[0])->value, 100);

  int any = -5;
  EXPECT_TRUE(CheckRange<int>(3, &any, nullptr, nullptr, nullptr, 1, r.options));
  EXPECT_TRUE(CheckRange<int>(3, nullptr, nullptr, nullptr, nullptr, 1, r.options));  // absent setting
}

TEST(CheckRange, CorrectingWinsOverTheListAndNeitherChangesNothing) {
  const int minimum = 1;
  const int maximum = 16;
  const int fallback = 4;
  int value = 40;
  Correcting c;
  EXPECT_TRUE(CheckRange(21, &value, &fallback, &minimum, &maximum, 1, c.options));
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(c.list.empty());

  value = 40;
  // Default options have neither a list nor correction, so the return value is the only sign of
  // the bad value.
  const ValidationOptions neither;
  EXPECT_FALSE(CheckRange(21, &value, &fallback, &minimum, &maximum, 1, neither));
  EXPECT_EQ(value, 40);

  // A check that cannot correct (no fallback) reports even when asked to correct.
  EXPECT_FALSE(CheckRange<int>(21, &value, nullptr, &minimum, &maximum, 1, c.options));
  EXPECT_EQ(value, 40);
  EXPECT_EQ(c.list.size(), 1u);
}

// ---- Lists

TEST(CheckRangeOrList, ListedValuesPassWhateverTheBounds) {
  const float minimum = 25.0f;
  const float maximum = 90000.0f;
  const float list[] = {12.5f};
  struct Case {
    float value;
    int kind;  // 0: accepted
  };
  // 12.5 lies below the minimum of 25 but is accepted because it is listed, while 20 is not listed
  // and fails the minimum. 30 passes on the range alone, so being in the list or in the range is
  // enough.
  const Case cases[] = {{12.5f, 0}, {20.0f, 5}, {95000.0f, 4}, {30.0f, 0}, {kNaN, 1}};
  for (const Case& c : cases) {
    Reporting r;
    float value = c.value;
    EXPECT_EQ(CheckRangeOrList(15, &value, nullptr, &minimum, &maximum, list, 1, 3, r.options), c.kind == 0);
    if (c.kind == 0) {
      EXPECT_TRUE(r.list.empty()) << c.value;
    } else {
      ASSERT_EQ(r.list.size(), 1u) << c.value;
      EXPECT_EQ(r.list[0].kind, c.kind) << c.value;
    }
  }
}

TEST(CheckRangeOrList, WithoutBoundsOnlyTheListCounts) {
  const float list[] = {100.0f, 200.0f};
  float value = 150.0f;
  Reporting r;
  EXPECT_FALSE(CheckRangeOrList(15, &value, nullptr, nullptr, nullptr, list, 2, 3, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, kViolationNotAllowed);
  EXPECT_EQ(r.list[0].bound, nullptr);
  // With no bounds and no list there is nothing to break, so even 150 passes. The same 150 failed
  // above, where a list was given that does not hold it.
  EXPECT_TRUE(CheckRangeOrList(15, &value, nullptr, nullptr, nullptr, nullptr, 0, 3, r.options));
  // A bound without a list is a plain range check.
  const float maximum = 120.0f;
  EXPECT_FALSE(CheckRangeOrList(15, &value, nullptr, nullptr, &maximum, nullptr, 0, 3, r.options));
  EXPECT_EQ(r.list.back().kind, kViolationAtMost);
}

TEST(CheckInList, ExactComparisonAndEmptyListAcceptsNothing) {
  const float list[] = {6.25f, 12.5f};
  float value = 12.5f;
  Reporting r;
  EXPECT_TRUE(CheckInList(30, &value, nullptr, list, 2, r.options));
  // Near 12.5 neighbouring floats are about 0.00000095 apart, so this is the next float up. The
  // comparison has no tolerance, and even this smallest step fails.
  value = 12.500001f;
  EXPECT_FALSE(CheckInList(30, &value, nullptr, list, 2, r.options));
  value = 6.25f;
  // 6.25 stands in the array, but a count of 0 hides it. An empty list accepts nothing here,
  // whereas CheckRangeOrList takes an empty list without bounds as no restriction.
  EXPECT_FALSE(CheckInList(30, &value, nullptr, list, 0, r.options));
  value = kNaN;
  EXPECT_FALSE(CheckInList(30, &value, nullptr, list, 2, r.options));
  EXPECT_EQ(r.list.size(), 3u);
}

// ---- CheckPositive

TEST(CheckPositive, CorrectsOnlyWithAPositiveFallback) {
  float value = -1.0f;
  const float zero = 0.0f;
  Correcting c;
  // A fallback of 0 is not positive either, so it would only replace one bad value with another.
  // The check leaves -1 in place and reports it although correction is on.
  EXPECT_FALSE(CheckPositive(58, &value, &zero, c.options));
  EXPECT_EQ(value, -1.0f);
  ASSERT_EQ(c.list.size(), 1u);
  EXPECT_EQ(c.list[0].kind, kViolationPositive);
  EXPECT_EQ(c.list[0].setting, 58);

  const float one = 1.0f;
  c.list.clear();
  EXPECT_TRUE(CheckPositive(58, &value, &one, c.options));
  EXPECT_EQ(value, 1.0f);
  EXPECT_TRUE(c.list.empty());

  Reporting r;
  value = kNaN;
  EXPECT_FALSE(CheckPositive(58, &value, &one, r.options));
  value = 0.0f;
  // Zero is not positive and fails just as NaN does. The good fallback of 1 changes nothing here,
  // because these options only report.
  EXPECT_FALSE(CheckPositive(58, &value, &one, r.options));
  EXPECT_EQ(r.list.size(), 2u);
}

// ---- Pairs

TEST(CheckOrder, FirstBelowSecondUnlessTheSecondIsUnset) {
  const float fallbackLow = 10.0f;
  const float fallbackHigh = 1000.0f;
  Reporting r;
  float low = 5000.0f;
  float high = 0.0f;
  // A second value of 0 means that it is not set, so 5000 against 0 is no violation. Without this
  // exception each low limit would clash with an unset high one.
  EXPECT_TRUE(CheckOrder(11, &low, &fallbackLow, 15, &high, &fallbackHigh, r.options));
  high = 5000.0f;  // equal is not below
  EXPECT_FALSE(CheckOrder(11, &low, &fallbackLow, 15, &high, &fallbackHigh, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, kViolationBelowSecond);
  EXPECT_EQ(r.list[0].setting, 11);
  EXPECT_EQ(r.list[0].setting2, 15);
  EXPECT_EQ(low, 5000.0f);

  Correcting c;
  EXPECT_TRUE(CheckOrder(11, &low, &fallbackLow, 15, &high, &fallbackHigh, c.options));
  // Both settings are replaced, not just one: a single fallback beside the other old value might
  // still be in the wrong order. 10 and 1000 fit together, so the caller must supply fallbacks
  // that form a valid pair.
  EXPECT_EQ(low, 10.0f);
  EXPECT_EQ(high, 1000.0f);
  EXPECT_TRUE(c.list.empty());
}

TEST(CheckAtLeastFourTimes, SecondMustHoldFourTimesTheFirst) {
  const float fallbackOrders = 25.0f;
  const std::int32_t fallbackLines = 400;
  float orders = 100.0f;
  std::int32_t lines = 400;
  Reporting r;
  // The limit itself passes: 4 * 100 = 400 lines are just enough, and 399 are one short. The two
  // settings may have different number types, here a float and a 32-bit integer.
  EXPECT_TRUE(CheckAtLeastFourTimes(30, &orders, &fallbackOrders, 22, &lines, &fallbackLines, r.options));
  lines = 399;
  EXPECT_FALSE(CheckAtLeastFourTimes(30, &orders, &fallbackOrders, 22, &lines, &fallbackLines, r.options));
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].kind, kViolationFourTimes);
  EXPECT_EQ(r.list[0].setting, 30);
  EXPECT_EQ(r.list[0].setting2, 22);

  Correcting c;
  EXPECT_TRUE(CheckAtLeastFourTimes(30, &orders, &fallbackOrders, 22, &lines, &fallbackLines, c.options));
  // The orders drop to 25 and the lines go from 399 to 400, which satisfies the rule with room to
  // spare, as 4 * 25 = 100.
  EXPECT_EQ(orders, 25.0f);
  EXPECT_EQ(lines, 400);
}

TEST(CheckNotBelow, FirstAtLeastTheSecondAndNaNFails) {
  float first = 5.0f;
  float second = 5.0f;
  Reporting r;
  // Equal values pass here, while CheckOrder rejects them.
  EXPECT_TRUE(CheckNotBelow(1, &first, nullptr, 2, &second, nullptr, r.options));
  second = 6.0f;
  EXPECT_FALSE(CheckNotBelow(1, &first, nullptr, 2, &second, nullptr, r.options));
  first = kNaN;
  // With NaN as the first value, a second value of 0 brings no exemption like the one in
  // CheckOrder, so the check still fails.
  second = 0.0f;
  EXPECT_FALSE(CheckNotBelow(1, &first, nullptr, 2, &second, nullptr, r.options));
  ASSERT_EQ(r.list.size(), 2u);
  EXPECT_EQ(r.list[0].kind, kViolationNotBelowSecond);
  // A missing first setting leaves nothing to compare, so the check passes, just as CheckRange
  // does for a null value.
  EXPECT_TRUE(CheckNotBelow(1, nullptr, nullptr, 2, &second, nullptr, r.options));
}
