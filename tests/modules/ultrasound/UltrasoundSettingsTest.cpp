/*
 * Takes the ultrasound settings, the nested sensor included, through a round trip and through a
 * load with and without reset. Tests change the one shared settings object, which is put back
 * afterwards.
 */
#include "modules/ultrasound/UltrasoundSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class UltrasoundSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterUltrasoundSettings(store_);
  }
  void TearDown() override {
    GetUltrasoundSettings() = saved_;
    SettingsStoreTest::TearDown();
  }

 private:
  // Copied while the fixture is constructed, so before SetUp registers anything or a load changes
  // the values.
  const UltrasoundSettings saved_ = GetUltrasoundSettings();
};

TEST_F(UltrasoundSettingsTest, TheFixtureLoadsAndSavesByteForByte) {
  ExpectFixtureRoundTrip();
  EXPECT_EQ(GetUltrasoundSettings().dbMin, 10);
  EXPECT_EQ(GetUltrasoundSettings().sensor.sensitivity, 200.0f);
}

TEST_F(UltrasoundSettingsTest, ResetGivesItsOwnSensor) {
  InitWith(L"[ULTRASOUND]\r\ndb max=90\r\n");
  // Sensitivity and minimum are not in the text: Load(false) keeps 1 and 5, Load(true) brings back
  // 200 and 0.
  GetUltrasoundSettings().sensor.sensitivity = 1.0f;
  GetUltrasoundSettings().dbMin = 5;
  store_.Load(false);
  EXPECT_EQ(GetUltrasoundSettings().dbMax, 90);
  EXPECT_EQ(GetUltrasoundSettings().dbMin, 5);
  EXPECT_EQ(GetUltrasoundSettings().sensor.sensitivity, 1.0f);
  store_.Load(true);
  EXPECT_EQ(GetUltrasoundSettings().dbMin, 0);
  EXPECT_EQ(GetUltrasoundSettings().sensor.sensitivity, 200.0f);
  EXPECT_EQ(GetUltrasoundSettings().sensor.unit.id, 20u);
  EXPECT_EQ(GetUltrasoundSettings().sensor.unit.prefix, 4u);
  EXPECT_EQ(GetUltrasoundSettings().sensor.icp, 1);
}

}  // namespace
