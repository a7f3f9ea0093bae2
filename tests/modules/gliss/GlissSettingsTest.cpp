/*
 * Runs the settings record through the stored fixture, then tells the two kinds of load apart:
 * after InitWith has replaced the text, Load(false) leaves the channel at 2 and Load(true) puts it
 * back to 0.
 */
#include "modules/gliss/GlissSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class GlissSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterGlissSettings(store_);
  }
  void TearDown() override {
    // Assigning through the accessor overwrites the shared record, which outlives this fixture
    // object.
    GetGlissSettings() = GlissSettings();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(GlissSettingsTest, TheFixtureLoadsAndSavesByteForByteAndResetClearsTheRecord) {
  ExpectFixtureRoundTrip();
  EXPECT_EQ(GetGlissSettings().channel, 2);
  InitWith(L"");
  store_.Load(false);
  EXPECT_EQ(GetGlissSettings().channel, 2);
  store_.Load(true);
  EXPECT_EQ(GetGlissSettings().channel, 0);
}

}  // namespace
