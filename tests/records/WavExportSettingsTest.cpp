/*
 * Checks that the WAV export settings pass through the settings store both ways, where the number
 * of factors held at that moment, not the stored keys, decides which are read and written.
 */
#include "records/WavExportSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class WavExportSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterWavExportSettings(store_);
  }
  void TearDown() override {
    // The settings are one global object, so the next test would otherwise inherit these factors.
    GetWavExportSettings() = WavExportSettings();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(WavExportSettingsTest, TheFixtureLoadsAndSavesByteForByte) {
  ExpectFixtureRoundTrip();
  EXPECT_EQ(GetWavExportSettings().factors, (std::vector<double>{1.0, 0.5, 1.0, 1.0}));
}

TEST_F(WavExportSettingsTest, TheCurrentNumberOfFactorsIsReadAndWritten) {
  InitWith(L"[Wav Export]\r\nac1=2\r\nac6=6\r\n");
  // 0.25 marks factors without a stored key: Load(false) keeps them.
  GetWavExportSettings().factors.assign(6, 0.25);
  store_.Load(false);
  EXPECT_EQ(GetWavExportSettings().factors, (std::vector<double>{2.0, 0.25, 0.25, 0.25, 0.25, 6.0}));
  store_.Load(true);  // the defaults: four factors
  EXPECT_EQ(GetWavExportSettings().factors, (std::vector<double>{2.0, 1.0, 1.0, 1.0}));
  SaveWavExport(store_);
  EXPECT_EQ(Stored(L"Wav Export", L"ac4"), L"1.000000");
  EXPECT_EQ(Stored(L"Wav Export", L"ac6"), L"6");  // not one of the current factors: left alone
}

}  // namespace
