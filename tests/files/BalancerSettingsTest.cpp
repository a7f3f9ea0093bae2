/*
 * Checks the balancer settings object: its defaults, what Init restores, how the mode number
 * determines plane count and basic mode, the default unit sets, and equality. The tests are mostly
 * tables whose rows pair a pointer to member or a small change function with the expected outcome,
 * and one loop runs them all. Equality ignores the owner and counts NaN as equal to NaN, so
 * comparisons with a fresh object need a separate check of the owner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "files/BalancerSettings.h"

namespace {

using m7100::Unit;

// One expected unit: the pointer to member picks which unit of the settings is read, so a single
// loop can check them all. The name serves only for the failure message.
struct UnitCase {
  const char* name;
  Unit BalancerSettings::*unit;
  std::uint32_t id;
  std::uint32_t prefix;
};

// Plain means that, besides the matching id and prefix, no user-defined name and no code page are
// left over from earlier use.
void ExpectPlainUnit(const Unit& unit, std::uint32_t id, std::uint32_t prefix, const char* name) {
  EXPECT_EQ(unit.id, id) << name;
  EXPECT_EQ(unit.prefix, prefix) << name;
  EXPECT_EQ(unit.UserName(), "") << name;
  EXPECT_EQ(unit.codePage, 0u) << name;
}

TEST(BalancerSettingsTest, DefaultsAndInitWithItsOwner) {
  const BalancerSettings fresh;
  EXPECT_EQ(fresh.mode, 4u);
  EXPECT_EQ(fresh.rotationDirection, 2u);
  EXPECT_EQ(fresh.setting32, 1u);
  EXPECT_EQ(fresh.amplitudeMode, 0);
  EXPECT_EQ(fresh.averageCountByte, 1);
  EXPECT_EQ(fresh.averageCount, 1u);
  EXPECT_EQ(fresh.nominalSpeedHz, 0.0);
  // Joining both halves with OR gives zero only if each of them is zero.
  EXPECT_EQ(fresh.time.dwLowDateTime | fresh.time.dwHighDateTime, 0u);
  EXPECT_EQ(fresh.owner, nullptr);
  const UnitCase units[] = {
      {"amplitude", &BalancerSettings::amplitudeUnit, 5, 5}, {"speed", &BalancerSettings::speedUnit, 14, 4},
      {"mass", &BalancerSettings::massUnit, 18, 4},          {"rotor mass", &BalancerSettings::rotorMassUnit, 18, 3},
      {"radius", &BalancerSettings::radiusUnit, 2, 5},       {"unbalance", &BalancerSettings::unbalanceUnit, 110, 4},
  };
  for (const UnitCase& c : units) ExpectPlainUnit(fresh.*c.unit, c.id, c.prefix, c.name);

  BalancerSettings changed;
  changed.mode = 7;
  changed.radius2Mm = 12.5;
  changed.time.dwHighDateTime = 9;
  // A user name is set on top of the unit to show that Init restores the whole unit, not just its
  // id and prefix.
  changed.unbalanceUnit.SetUserName(L"kg cm");
  changed.averageCount = 5;
  int owner = 0;
  changed.Init(&owner);
  EXPECT_EQ(changed, fresh);
  // Equality skips the owner, so the comparison above can't show that Init stored the pointer it
  // was given.
  EXPECT_EQ(changed.owner, &owner);
  ExpectPlainUnit(changed.unbalanceUnit, 110, 4, "unbalance after Init");
}

// Modes 0, 1 and 4 have one plane and every other listed number has two, including the
// out-of-range 0xFFFFFFFF. Basic mode is a separate property: mode 4 has one plane but isn't
// basic, while mode 6 has two and is. The member functions and their static counterparts must give
// the same answers.
TEST(BalancerSettingsTest, PlaneCountAndBasicModeByMode) {
  struct Case {
    std::uint32_t mode;
    int planes;
    bool basic;
  };
  const Case cases[] = {{0, 1, true},  {1, 1, true},  {2, 2, false}, {3, 2, false}, {4, 1, false},
                        {5, 2, false}, {6, 2, true},  {7, 2, false}, {0xFFFFFFFFu, 2, false}};
  for (const Case& c : cases) {
    BalancerSettings settings;
    settings.mode = c.mode;
    EXPECT_EQ(settings.PlaneCount(), c.planes) << c.mode;
    EXPECT_EQ(BalancerSettings::PlaneCountOfMode(c.mode), c.planes) << c.mode;
    EXPECT_EQ(settings.IsBasicMode(), c.basic) << c.mode;
    EXPECT_EQ(BalancerSettings::IsBasicModeNumber(c.mode), c.basic) << c.mode;
  }
}

TEST(BalancerSettingsTest, DefaultUnitSetsClearUserNames) {
  struct Case {
    const char* name;
    Unit BalancerSettings::*unit;
    Unit metric;
    Unit imperial;
  };
  // The metric column holds the same ids and prefixes that DefaultsAndInitWithItsOwner expects of
  // a fresh object, so a change to the default units has to be made in both tables.
  const Case cases[] = {
      {"amplitude", &BalancerSettings::amplitudeUnit, {5, 5}, {6, 4}},     // mm/s, ips
      {"speed", &BalancerSettings::speedUnit, {14, 4}, {14, 4}},           // RPM in both
      {"mass", &BalancerSettings::massUnit, {18, 4}, {26, 4}},             // g, oz
      {"rotor mass", &BalancerSettings::rotorMassUnit, {18, 3}, {47, 4}},  // kg, lb
      {"radius", &BalancerSettings::radiusUnit, {2, 5}, {3, 4}},           // mm, in
      {"unbalance", &BalancerSettings::unbalanceUnit, {110, 4}, {112, 4}}, // g·m, oz·m
  };
  for (const bool imperial : {true, false}) {
    BalancerSettings settings;
    // Every unit is first given a user name, a code page and prefix 9, a prefix that appears in
    // neither set. A unit that SetDefaultUnits skipped or only partly overwrote would then fail,
    // even the speed unit, which is the same in both sets.
    for (const Case& c : cases) {
      (settings.*c.unit).SetUserName("user", 1250);
      (settings.*c.unit).prefix = 9;
    }
    settings.SetDefaultUnits(imperial);
    for (const Case& c : cases) {
      const Unit& expected = imperial ? c.imperial : c.metric;
      ExpectPlainUnit(settings.*c.unit, expected.id, expected.prefix, c.name);
    }
  }
}

TEST(BalancerSettingsTest, InitUnitsEmptiesEveryUnitButTheUnbalanceUnit) {
  BalancerSettings settings;
  // The imperial set makes the last check meaningful: the unbalance unit becomes 112 here, whereas
  // a fresh object has 110, so a kept unit can be told from one put back to its default.
  settings.SetDefaultUnits(true);
  settings.speedUnit.SetUserName("turns", 0);
  settings.InitUnits();
  for (const Unit* unit : {&settings.amplitudeUnit, &settings.speedUnit, &settings.massUnit,
                           &settings.rotorMassUnit, &settings.radiusUnit}) {
    // An emptied unit has id 0 but prefix 4, not 0.
    ExpectPlainUnit(*unit, 0, 4, "emptied");
  }
  ExpectPlainUnit(settings.unbalanceUnit, 112, 4, "unbalance kept");  // oz·m as set before
}

// Each row changes one field of a default object, so its value must differ from the default, such
// as run count 3 against 1. A field added to the comparison needs a row here. Row names appear
// only in failure messages and may differ from the member name: "display detector" changes
// amplitudeMode.
TEST(BalancerSettingsTest, EqualityComparesEveryFieldButTheOwner) {
  using Change = std::function<void(BalancerSettings&)>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<const char*, Change>> changes = {
      {"mode", [](BalancerSettings& s) { s.mode = 0; }},
      {"angle mode", [](BalancerSettings& s) { s.rotationDirection = 1; }},
      {"two-valued option", [](BalancerSettings& s) { s.twoValuedOption = 1; }},
      {"32-bit setting", [](BalancerSettings& s) { s.setting32 = 0; }},
      {"display detector", [](BalancerSettings& s) { s.amplitudeMode = 3; }},
      {"measurement byte", [](BalancerSettings& s) { s.measurementByte = 1; }},
      {"nominal speed", [](BalancerSettings& s) { s.nominalSpeedHz = 25.0; }},
      {"nominal speed NaN", [nan](BalancerSettings& s) { s.nominalSpeedHz = nan; }},
      {"fixed positions 1", [](BalancerSettings& s) { s.fixedPositions1 = 3; }},
      {"run count byte", [](BalancerSettings& s) { s.averageCountByte = 2; }},
      {"amplitude unit", [](BalancerSettings& s) { s.amplitudeUnit = m7100::kUnitInPerS; }},
      {"speed unit", [](BalancerSettings& s) { s.speedUnit = m7100::kUnitHz; }},
      {"mass unit", [](BalancerSettings& s) { s.massUnit = m7100::kUnitOunce; }},
      {"rotor mass", [](BalancerSettings& s) { s.rotorMassKg = 100.0; }},
      {"radius 1", [](BalancerSettings& s) { s.radius1Mm = 50.0; }},
      {"keep flags", [](BalancerSettings& s) { s.keepFlags = 2; }},
      {"quality grade", [](BalancerSettings& s) { s.qualityGrade = 6.3; }},
      {"correction by removal", [](BalancerSettings& s) { s.correctionByRemoval = 1; }},
      {"time low", [](BalancerSettings& s) { s.time.dwLowDateTime = 1; }},
      {"time high", [](BalancerSettings& s) { s.time.dwHighDateTime = 1; }},
      {"fixed positions 2", [](BalancerSettings& s) { s.fixedPositions2 = 1; }},
      {"radius 2", [](BalancerSettings& s) { s.radius2Mm = 40.0; }},
      {"rotor-mass unit", [](BalancerSettings& s) { s.rotorMassUnit = m7100::kUnitPound; }},
      {"radius unit", [](BalancerSettings& s) { s.radiusUnit = m7100::kUnitInch; }},
      {"angle counting", [](BalancerSettings& s) { s.angleCounting = 1; }},
      {"fixed speed", [](BalancerSettings& s) { s.fixedSpeedHz = 24.75; }},
      {"unbalance unit", [](BalancerSettings& s) { s.unbalanceUnit = m7100::kUnitOunceMeter; }},
      {"second keep option", [](BalancerSettings& s) { s.keepOption2 = 1; }},
      {"run count", [](BalancerSettings& s) { s.averageCount = 3; }},
  };
  for (const auto& [name, change] : changes) {
    const BalancerSettings base;
    BalancerSettings other;
    change(other);
    EXPECT_FALSE(base == other) << name;
    EXPECT_TRUE(base != other) << name;
    // The comparison is repeated with the sides swapped because a NaN on one side only must give a
    // difference in either order.
    EXPECT_FALSE(other == base) << name;
  }

  BalancerSettings a, b;
  int ownerA = 0, ownerB = 0;
  a.Init(&ownerA);
  b.Init(&ownerB);
  EXPECT_TRUE(a == b);  // owners differ only
  EXPECT_FALSE(a != b);
  // All six fields become NaN in both objects, so the equality below fails if even one of them is
  // compared with the plain operator.
  for (double BalancerSettings::*field : {&BalancerSettings::nominalSpeedHz, &BalancerSettings::rotorMassKg,
                                          &BalancerSettings::radius1Mm, &BalancerSettings::qualityGrade,
                                          &BalancerSettings::radius2Mm, &BalancerSettings::fixedSpeedHz}) {
    a.*field = nan;
    b.*field = nan;
  }
  EXPECT_TRUE(a == b);  // NaN equals NaN here
  // One number against NaN must still count as a difference, although the other five fields remain
  // NaN on both sides.
  b.fixedSpeedHz = 0.0;
  EXPECT_FALSE(a == b);
}

}  // namespace
