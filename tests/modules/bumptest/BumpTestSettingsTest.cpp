/*
 * Checks how one settings section is read from and written to the store, using the settings object
 * that GetBumpTestSettings() shares across the program. InitWith gives the store its text,
 * LoadBumpTest and SaveBumpTest move the values between store and object, and Text() shows what
 * the store then holds. The object outlives a single store, so values loaded from one text can be
 * saved into the next. For the same reason the fixture and the tests put back the shared state
 * they change.
 */
#include "modules/bumptest/BumpTestSettings.h"

#include <gtest/gtest.h>

#include "boards/Instrument.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStoreFixture.h"

namespace {

class BumpTestSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  void TearDown() override {
    // Without this reset, the hits and units loaded by one test would be the starting values of
    // the next.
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
  // The section has no Prefix, trig level or range line; these checks show what a missing key
  // gives: 4, 25 and 400.
  EXPECT_EQ(GetBumpTestSettings().unit.prefix, 4u);
  EXPECT_EQ(GetBumpTestSettings().pretrigger, 10);
  EXPECT_EQ(GetBumpTestSettings().triggerLevel, 25);
  EXPECT_EQ(GetBumpTestSettings().range, 400.0f);

  // The new text has no bump test section, so hits=6 and pretrig 10 below can come only from the
  // shared object, which InitWith leaves alone.
  InitWith(L"[PROFILE]\r\nname=\r\n");
  SaveBumpTest(store_);
  EXPECT_NE(Text().find(L"[BUMP TEST]\r\nchannel=0\r\nhits=6\r\nrange[Hz]=400.000000\r\nUnitId=9\r\nPrefix=4\r\n"
                        L"UserUnit=\r\nUserUnit Code Page=0\r\nneg averaging=off\r\npretrig[%]=10\r\n"
                        L"trig level[%]=25\r\n"),
            std::wstring::npos);
  // A whole save must not add the section again: a second heading would make the first and last
  // positions differ.
  store_.Save();
  EXPECT_EQ(Text().find(L"[BUMP TEST]\r\n"), Text().rfind(L"[BUMP TEST]\r\n"));
}

// A damaged or hand-edited section gives the default of each field that makes no sense and
// keeps the others; the file is not written by a load.
TEST_F(BumpTestSettingsTest, ValuesThatMakeNoSenseTakeTheirDefaults) {
  // One line of the section and the five values expected after loading it, four of them untouched
  // by that line.
  struct Case {
    const wchar_t* line;
    int channel;
    int hits;
    float range;
    int pretrigger;
    int level;
  };
  const Case cases[] = {
      {L"range[Hz]=nan", 0, 4, 400.0f, 25, 25},
      {L"range[Hz]=inf", 0, 4, 400.0f, 25, 25},
      {L"range[Hz]=-400", 0, 4, 400.0f, 25, 25},
      {L"range[Hz]=0", 0, 4, 400.0f, 25, 25},
      {L"range[Hz]=1e30", 0, 4, 400.0f, 25, 25},
      {L"range[Hz]=100.9", 0, 4, 100.9f, 25, 25},
      {L"hits=0", 0, 4, 400.0f, 25, 25},
      {L"hits=255", 0, 255, 400.0f, 25, 25},
      {L"channel=200", 0, 4, 400.0f, 25, 25},
      {L"channel=3", 3, 4, 400.0f, 25, 25},
      {L"pretrig[%]=-5", 0, 4, 400.0f, 25, 25},
      {L"pretrig[%]=400", 0, 4, 400.0f, 25, 25},
      {L"trig level[%]=-1", 0, 4, 400.0f, 25, 25},
      {L"trig level[%]=5", 0, 4, 400.0f, 25, 5},
      {L"trig level[%]=2000000", 0, 4, 400.0f, 25, 25},
  };
  // One board of four AC channels.
  const std::uint32_t boards = GetInstrument().totalBoards;
  // With one board channel=3 is kept, while channel=200 falls back to 0.
  GetInstrument().totalBoards = 1;
  for (const Case& c : cases) {
    const std::wstring text = std::wstring(L"[BUMP TEST]\r\n") + c.line + L"\r\n[OTHER]\r\nkey=1\r\n";
    // The settings are not reset between cases: after hits=255 the next case expects 4 again, so a
    // load must also set the keys it doesn't find.
    InitWith(text.c_str());
    LoadBumpTest(store_, true);
    const BumpTestSettings& s = GetBumpTestSettings();
    EXPECT_EQ(s.channel, c.channel) << pm::WideToUtf8(c.line);
    EXPECT_EQ(s.hits, c.hits) << pm::WideToUtf8(c.line);
    // Exact comparison also catches a NaN that slipped through, since NaN equals nothing.
    EXPECT_EQ(s.range, c.range) << pm::WideToUtf8(c.line);
    EXPECT_EQ(s.pretrigger, c.pretrigger) << pm::WideToUtf8(c.line);
    EXPECT_EQ(s.triggerLevel, c.level) << pm::WideToUtf8(c.line);
    EXPECT_EQ(Text(), text) << "a load writes nothing";
  }
  // The loop uses EXPECT_ checks, which don't return early, so a failing case still gets here and
  // the board count is put back.
  GetInstrument().totalBoards = boards;
}

TEST_F(BumpTestSettingsTest, TheUnitIsTheStoredOneElseTheDefaultOfTheUnitSystem) {
  const int system = GetInstrumentGlobals().unitsType;
  BumpTestSettings settings;
  GetInstrumentGlobals().unitsType = 0;
  // No unit is stored yet, so the answer follows the unit system at the time of the call: the same
  // object gives mm/s for 0 and in/s for 1.
  EXPECT_EQ(settings.GetUnit(), m7100::kUnitMmPerS);
  GetInstrumentGlobals().unitsType = 1;
  EXPECT_EQ(settings.GetUnit(), m7100::kUnitInPerS);
  settings.unit = m7100::kUnitGAcc;
  EXPECT_EQ(settings.GetUnit(), m7100::kUnitGAcc);
  GetInstrumentGlobals().unitsType = system;
}

}  // namespace
