// The power status from a fake power-supply folder: mains state, the charge from energy or
// capacity, charging, and junk or missing files read as no reading.

#include "platform/system/PowerStatus.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/FakePowerSupply.h"

namespace {

using pm::test::FakePowerSupply;

// One folder of the fake tree, with its files given as name and contents.
struct Supply {
  const char* name;
  FakePowerSupply::Attributes attributes;
};

// A set of supplies and the three status fields expected from it. In line and percent 255 means
// unknown; in flag 128 means no battery and 8 means charging.
struct Case {
  const char* what;
  std::vector<Supply> supplies;
  int line;
  int percent;
  int flag;
};

TEST(PowerStatusTest, ReadsMainsChargeAndChargingFromTheSupplies) {
  // Energies go before capacity: (30000 + 50000) / 200000 gives 40 percent, and the 90 in BAT0 is
  // ignored. Without energies the mean counts, rounded up from 50.5 to 51. A capacity of 99999
  // ends at 254, because 255 would read as unknown. Junk in "online" counts as offline, while a
  // battery with unreadable numbers is still a battery, so its flag is 0 and not 128.
  const Case cases[] = {
      {"nothing", {}, 255, 255, 128},
      {"mains online, battery capacity",
       {{"AC", {{"type", "Mains"}, {"online", "1"}}},
        {"BAT0", {{"type", "Battery"}, {"capacity", "52"}, {"status", "Discharging"}}}},
       1, 52, 0},
      {"mains and usb offline",
       {{"AC", {{"type", "Mains"}, {"online", "0"}}},
        {"usb", {{"type", "USB"}, {"online", "0"}}},
        {"BAT0", {{"type", "Battery"}, {"capacity", "6"}}}},
       0, 6, 0},
      {"usb online, no battery", {{"usb", {{"type", "USB"}, {"online", "1"}}}}, 1, 255, 128},
      {"energies summed over the batteries",
       {{"BAT0", {{"type", "Battery"}, {"energy_now", "30000"}, {"energy_full", "100000"}, {"capacity", "90"}}},
        {"BAT1", {{"type", "Battery"}, {"energy_now", "50000"}, {"energy_full", "100000"}}}},
       255, 40, 0},
      {"mean capacity without energies",
       {{"BAT0", {{"type", "Battery"}, {"capacity", "40"}}}, {"BAT1", {{"type", "Battery"}, {"capacity", "61"}}}},
       255, 51, 0},
      {"capacity above 100 passed on", {{"BAT0", {{"type", "Battery"}, {"capacity", "150"}}}}, 255, 150, 0},
      {"capacity too large for a byte", {{"BAT0", {{"type", "Battery"}, {"capacity", "99999"}}}}, 255, 254, 0},
      {"empty energy_full falls back to capacity",
       {{"BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}, {"capacity", "77"}}}}, 255, 77, 0},
      {"charging", {{"BAT0", {{"type", "Battery"}, {"capacity", "20"}, {"status", "Charging"}}}}, 255, 20, 8},
      {"junk everywhere",
       {{"AC", {{"type", "Mains"}, {"online", "yes"}}},
        {"BAT0", {{"type", "Battery"}, {"capacity", "abc"}, {"energy_now", "-5"}, {"energy_full", "1e5"},
                  {"status", "charging?"}}}},
       0, 255, 0},
      {"unknown supply kinds ignored", {{"ups", {{"type", "UPS"}, {"online", "1"}, {"capacity", "50"}}},
                                        {"untyped", {{"capacity", "50"}}}},
       255, 255, 128},
  };
  for (const Case& c : cases) {
    // A new tree for each case, so no supply is left over from the one before.
    FakePowerSupply tree;
    for (const Supply& s : c.supplies) tree.Set(s.name, s.attributes);
    SYSTEM_POWER_STATUS status;
    // No case expects 17, so a call that leaves the field alone is noticed.
    status.BatteryLifePercent = 17;
    ASSERT_TRUE(GetSystemPowerStatus(&status)) << c.what;
    EXPECT_EQ(status.ACLineStatus, c.line) << c.what;
    EXPECT_EQ(status.BatteryLifePercent, c.percent) << c.what;
    EXPECT_EQ(status.BatteryFlag, c.flag) << c.what;
  }
}

TEST(PowerStatusTest, MissingFolderGivesUnknownAndNullIsRefused) {
  FakePowerSupply tree;
  // A missing folder isn't an error: the call succeeds and reports everything as unknown, with no
  // battery.
  pm::SetPowerSupplyRoot(tree.Dir().wpath() + L"/missing");
  SYSTEM_POWER_STATUS status;
  EXPECT_TRUE(GetSystemPowerStatus(&status));
  EXPECT_EQ(status.ACLineStatus, 255);
  EXPECT_EQ(status.BatteryLifePercent, 255);
  EXPECT_EQ(status.BatteryFlag, 128);
  EXPECT_FALSE(GetSystemPowerStatus(nullptr));
  // An empty path brings back the system's own folder, which also keeps the changed root from
  // reaching later tests.
  pm::SetPowerSupplyRoot(L"");
  EXPECT_EQ(pm::GetPowerSupplyRoot(), L"/sys/class/power_supply");
}

}  // namespace
