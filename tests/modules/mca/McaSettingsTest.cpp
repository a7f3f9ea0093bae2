/*
 * Checks how the MCA settings are read from the settings store and which text a save writes back.
 * The tests change the object behind GetMcaSettings(), so the fixture restores it after each one.
 */
#include "modules/mca/McaSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class McaSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterMcaSettings(store_);
  }
  void TearDown() override {
    GetMcaSettings() = saved_;
    SettingsStoreTest::TearDown();
  }

 private:
  // Copied while the fixture is constructed, hence before SetUp registers or loads anything.
  const McaSettings saved_ = GetMcaSettings();
};

TEST_F(McaSettingsTest, TheFixtureLoadsAndSavesByteForByte) {
  ExpectFixtureRoundTrip();
  EXPECT_TRUE(GetMcaSettings().threeChannels);
  EXPECT_EQ(GetMcaSettings().polePairs, 2);
  EXPECT_EQ(GetMcaSettings().rotorBars, 28);
  EXPECT_EQ(GetMcaSettings().lineFrequency, 50.0f);
}

TEST_F(McaSettingsTest, ThreeChannelFlagIsWrittenAsANumberAndReadInEveryForm) {
  InitWith(L"[MCA]\r\n3 ch=on\r\nch1=300\r\n[MCA SENSOR 2]\r\nsensitivity=10\r\n");
  LoadMca(store_, true);
  EXPECT_TRUE(GetMcaSettings().threeChannels);
  EXPECT_EQ(GetMcaSettings().ch1, 44);  // an 8-bit value keeps its low byte
  EXPECT_EQ(GetMcaSettings().ch3, 2);
  // Section numbers start at 1 and the array at 0, so [MCA SENSOR 2] fills sensors[1]; sensors[0],
  // not in the text, reads 100.
  EXPECT_EQ(GetMcaSettings().sensors[1].sensitivity, 10.0f);
  EXPECT_EQ(GetMcaSettings().sensors[0].sensitivity, 100.0f);
  GetMcaSettings().threeChannels = false;
  SaveMca(store_);
  EXPECT_EQ(Stored(L"MCA", L"3 ch"), L"0");
  EXPECT_EQ(Stored(L"MCA SENSOR 4", L"ICP"), L"on");
  LoadMca(store_, true);
  EXPECT_FALSE(GetMcaSettings().threeChannels);
}

}  // namespace
