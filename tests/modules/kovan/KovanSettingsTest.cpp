/*
 * After the round trip of the stored fixture, loads a section whose fmin is no number: the plain
 * load gives 10 and keeps the channel, the load with reset restores the defaults.
 */
#include "modules/kovan/KovanSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class KovanSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterKovanSettings(store_);
  }
  void TearDown() override {
    // The record is the type in namespace kovan; the global type of the same name is the
    // measurement block.
    GetKovanSettings() = kovan::KovanSettings();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(KovanSettingsTest, TheFixtureLoadsAndSavesByteForByteAndResetGivesTheDefaults) {
  ExpectFixtureRoundTrip();
  EXPECT_EQ(GetKovanSettings().channel, 1);
  EXPECT_EQ(GetKovanSettings().accelerationCoef, 2.0f);
  InitWith(L"[KOVAN]\r\nfmin=abc\r\n");
  store_.Load(false);
  EXPECT_EQ(GetKovanSettings().channel, 1);
  EXPECT_EQ(GetKovanSettings().fmin, 10.0f);
  store_.Load(true);
  EXPECT_EQ(GetKovanSettings().channel, 0);
  EXPECT_EQ(GetKovanSettings().accelerationFmin, 500.0f);
  EXPECT_EQ(GetKovanSettings().accelerationCoef, 1.0f);
}

}  // namespace
