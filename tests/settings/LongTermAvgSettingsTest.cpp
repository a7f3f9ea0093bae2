/*
 * Checks that the long term average section is read from the settings file into one shared record
 * but not added to a file on saving. The record outlives a test, so TearDown sets it back to its
 * defaults.
 */
#include "settings/LongTermAvgSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class LongTermAvgSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    // Registering has to come before a test loads, as the store handles the sections it has been
    // told of.
    RegisterLongTermAvgSettings(store_);
  }
  void TearDown() override {
    GetLongTermAvgSettings() = LongTermAvgSettings();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(LongTermAvgSettingsTest, TheSectionIsOnlyRead) {
  ExpectFixtureRoundTrip();
  EXPECT_EQ(GetLongTermAvgSettings().report, 1);

  // Missing keys keep the current values, with reset too; a file without the section
  // never gets it.
  InitWith(L"[LONG TERM AVG]\r\ninterval2 [sec]=60\r\n");
  GetLongTermAvgSettings().interval1 = 5;
  store_.Load(true);
  EXPECT_EQ(GetLongTermAvgSettings().interval1, 5u);
  EXPECT_EQ(GetLongTermAvgSettings().interval2, 60u);
  InitWith(L"[PROFILE]\r\nname=\r\n");
  store_.Load(true);
  store_.Save();
  EXPECT_EQ(Text().find(L"LONG TERM AVG"), std::wstring::npos);
}

}  // namespace
