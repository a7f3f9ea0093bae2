/*
 * Takes the stethoscope's settings and its output values through the settings store, with a round
 * trip and with both kinds of load. Both objects outlive a test, so TearDown puts defaults back
 * into them.
 */
#include "modules/stethoscope/StethoscopeSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class StethoscopeSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterStethoscopeSettings(store_);
  }
  void TearDown() override {
    GetStethoscopeSettings() = StethoscopeSettings();
    GetStethoscopeOutput() = StethoscopeOutput();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(StethoscopeSettingsTest, TheFixtureLoadsAndSavesByteForByte) {
  ExpectFixtureRoundTrip();
  EXPECT_TRUE(GetStethoscopeSettings().stereo);
}

TEST_F(StethoscopeSettingsTest, AResetLoadResetsTheOutputToo) {
  InitWith(L"");
  // Gain 4.0 and stereo true differ from the defaults 1.0 and false, so kept and reset values can
  // be told apart.
  GetStethoscopeOutput().gain = 4.0;
  GetStethoscopeSettings().stereo = true;
  store_.Load(false);
  EXPECT_EQ(GetStethoscopeOutput().gain, 4.0);
  EXPECT_TRUE(GetStethoscopeSettings().stereo);
  store_.Load(true);
  EXPECT_EQ(GetStethoscopeOutput().gain, 1.0);
  EXPECT_EQ(GetStethoscopeOutput().outputMode, 0);
  EXPECT_FALSE(GetStethoscopeSettings().stereo);
}

}  // namespace
