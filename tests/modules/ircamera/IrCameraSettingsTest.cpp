/*
 * After a round trip of the stored fixture, checks that a plain load changes the value the text
 * names and keeps the rest, while a load with reset goes back to the defaults.
 */
#include "modules/ircamera/IrCameraSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class IrCameraSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterIrCameraSettings(store_);
  }
  void TearDown() override {
    GetIrCameraSettings() = IrCameraSettings();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(IrCameraSettingsTest, TheFixtureLoadsAndSavesByteForByteAndResetGivesTheDefaults) {
  ExpectFixtureRoundTrip();
  EXPECT_EQ(GetIrCameraSettings().colorSpectrum, 3);
  InitWith(L"[IR CAMERA]\r\nemissivity=0.5\r\n");
  store_.Load(false);
  // The section names emissivity alone, so colorSpectrum keeps the 3 of the fixture while
  // emissivity takes the 0.5, which a float holds exactly.
  EXPECT_EQ(GetIrCameraSettings().colorSpectrum, 3);
  EXPECT_EQ(GetIrCameraSettings().emissivity, 0.5f);
  store_.Load(true);
  EXPECT_EQ(GetIrCameraSettings().colorSpectrum, 0);
  EXPECT_EQ(GetIrCameraSettings().scaleMinimum, 273.15);
  EXPECT_EQ(GetIrCameraSettings().scaleMaximum, 373.15);
}

}  // namespace
