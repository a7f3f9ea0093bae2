#include "boards/InstrumentSettings.h"

#include <gtest/gtest.h>

#include "boards/Instrument.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "settings/SettingsStoreFixture.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::Utf16File;
using pm::test::WriteFileBytes;

const std::string kFixture = PM_SETTINGS_FIXTURE;

class InstrumentSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    RegisterInstrumentSettings(store_);
    GetInstrument() = Instrument();
  }
  void TearDown() override {
    GetInstrument() = saved_;
    SettingsStoreTest::TearDown();
  }
  std::wstring Text(const std::string& name = "KT9.cfg") const { return pm::Utf16LEBytesToWide(Bytes(name).substr(2)); }

  Instrument& I() { return GetInstrument(); }

 private:
  const Instrument saved_ = GetInstrument();
};

TEST_F(InstrumentSettingsTest, TheFixtureWithTheInstrumentSectionsLoadsAndSavesByteForByte) {
  WriteFileBytes(Path(), ReadFileBytes(kFixture));
  store_.Init(WPath(), WPath("Profiles"));
  store_.Load(true);
  ASSERT_TRUE(store_.IsOwnFileOpen());
  EXPECT_STREQ(I().acSensors[0].name, "Motor DE");
  EXPECT_EQ(I().channelOptions[0].group, 2);
  EXPECT_EQ(I().channelOptions[0].foundation, 1);
  ASSERT_TRUE(I().measSettings[0].speedSource);
  EXPECT_EQ(SerializeSpeedSourceParam(I().measSettings[0].speedSource.get()), R"({"type":"value","value":25.0})");
  ASSERT_EQ(I().recentBearings.size(), 1u);
  EXPECT_EQ(I().recentBearings[0].name, L"6205");
  EXPECT_EQ(I().recentBearings[0].ballCount, 9.0);
  EXPECT_EQ(I().phaseShiftFrequencies, (std::vector<double>{50.0, 25.0}));
  store_.Save();
  EXPECT_EQ(Bytes(), ReadFileBytes(kFixture));
}

TEST_F(InstrumentSettingsTest, ChannelSectionsStartFromTheBuiltInRecordsOnReset) {
  InitWith(L"[MACHINE SETTINGS1]\r\ngroup=7\r\n[MACHINE SETTINGS2]\r\ngroup=4\r\n[BEARING1]\r\nrot out=1\r\n");
  I().acSensors[0].sensitivity = 5.0f;
  I().acSensors[0].icp = 0;
  I().channelOptions[1].foundation = 1;
  store_.Load(true);
  const AcSensor& s = I().acSensors[0];
  EXPECT_EQ(s.icp, 1);
  EXPECT_EQ(s.sensitivity, 100.0f);
  EXPECT_EQ(s.position, kSensorNoValue);
  EXPECT_EQ(s.dcGapChannel, kNoGapChannel);
  EXPECT_EQ(I().channelOptions[0].group, 0);       // 7 is no group
  EXPECT_EQ(I().channelOptions[1].group, 4);
  EXPECT_EQ(I().channelOptions[1].foundation, 0);  // missing: the built-in pair, reset or not
  EXPECT_EQ(I().bearings[0].outerRingRotates, 1);
  EXPECT_EQ(I().bearings[0].kind, Bearing::kDefault);
  SaveBearings(store_);
  EXPECT_NE(Text().find(L"[BEARING1]\r\nrot out=1\r\nsource=2\r\n"), std::wstring::npos);
  store_.Load(false);
  EXPECT_EQ(I().bearings[0].outerRingRotates, 1);
}

}  // namespace
