#include "modules/bumptest/BumpTestSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"

namespace {

class BumpTestSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void TearDown() override {
    GetBumpTestSettings() = BumpTestSettings();
    SettingsStoreTest::TearDown();
  }
};

TEST_F(BumpTestSettingsTest, OnlyTheBumpTestPageReadsAndWritesIt) {
  InitWith(L"[BUMP TEST]\r\nhits=6\r\nUnitId=9\r\nUserUnit=\r\npretrig[%]=10\r\n");
  store_.Load(true);  // not among the sections of a whole load
  EXPECT_EQ(GetBumpTestSettings().hits, 4);
  LoadBumpTest(store_, true);
  EXPECT_EQ(GetBumpTestSettings().hits, 6);
  EXPECT_EQ(GetBumpTestSettings().unit.id, 9u);
  EXPECT_EQ(GetBumpTestSettings().unit.prefix, 4u);
  EXPECT_EQ(GetBumpTestSettings().pretrigger, 10);
  EXPECT_EQ(GetBumpTestSettings().triggerLevel, 25);
  EXPECT_EQ(GetBumpTestSettings().range, 400.0f);

  InitWith(L"[PROFILE]\r\nname=\r\n");
  SaveBumpTest(store_);
  EXPECT_NE(Text().find(L"[BUMP TEST]\r\nchannel=0\r\nhits=6\r\nrange[Hz]=400.000000\r\nUnitId=9\r\nPrefix=4\r\n"
                        L"UserUnit=\r\nUserUnit Code Page=0\r\nneg averaging=off\r\npretrig[%]=10\r\n"
                        L"trig level[%]=25\r\n"),
            std::wstring::npos);
  store_.Save();
  EXPECT_EQ(Text().find(L"[BUMP TEST]\r\n"), Text().rfind(L"[BUMP TEST]\r\n"));
}

}  // namespace
