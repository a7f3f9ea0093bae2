/*
 * Checks how the instrument's settings travel between the process-wide Instrument and a settings
 * file. The fixture registers the sections with a store, and each test writes a file text, loads
 * it through the store or a single section's load function, and compares the Instrument; saving is
 * checked on the file's text. Load(true) resets values before reading and Load(false) does not,
 * which decides what a missing key leaves behind. The Instrument is shared, so it is replaced
 * before each test and restored afterwards.
 */
#include "boards/InstrumentSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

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
    // Starts from a fresh Instrument, since values left by other tests would pass for loaded ones.
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(1, 1);
  }
  void TearDown() override {
    GetInstrument() = saved_;
    SettingsStoreTest::TearDown();
  }

  Instrument& I() { return GetInstrument(); }

 private:
  // Copied while the fixture is constructed, which is before SetUp replaces the shared Instrument.
  const Instrument saved_ = GetInstrument();
};

TEST_F(InstrumentSettingsTest, TheFixtureWithTheInstrumentSectionsLoadsAndSavesByteForByte) {
  // Works on a copy, because the Save below writes to the store's own file.
  WriteFileBytes(Path(), ReadFileBytes(kFixture));
  store_.Init(WPath(), WPath("Profiles"));
  store_.Load(true);
  ASSERT_TRUE(store_.IsOwnFileOpen());
  EXPECT_STREQ(I().GetAcSensorConfig(0)->name, "Motor DE");
  EXPECT_EQ(I().GetChannelOptions(0)->group, 2);
  EXPECT_EQ(I().GetChannelOptions(0)->foundation, 1);
  ASSERT_TRUE(I().FindMeasSettings(0)->speedSource);
  EXPECT_EQ(SerializeSpeedSourceParam(I().FindMeasSettings(0)->speedSource.get()), R"({"type":"value","value":25.0})");
  // An ASSERT, since the next lines index the first element.
  ASSERT_EQ(I().recentBearings.size(), 1u);
  EXPECT_EQ(I().recentBearings[0].name, L"6205");
  EXPECT_EQ(I().recentBearings[0].ballCount, 9.0);
  EXPECT_EQ(I().phaseShiftFrequencies, (std::vector<double>{50.0, 25.0}));
  store_.Save();
  EXPECT_EQ(Bytes(), ReadFileBytes(kFixture));
}

TEST_F(InstrumentSettingsTest, ChannelSectionsStartFromTheBuiltInRecordsOnReset) {
  InitWith(L"[MACHINE SETTINGS1]\r\ngroup=7\r\n[MACHINE SETTINGS2]\r\ngroup=4\r\n[BEARING1]\r\nrot out=1\r\n");
  // These values differ from the built-in ones, and the file has no sensor section, so only the
  // reset can bring back icp 1 and sensitivity 100.
  I().GetAcSensorConfig(0)->sensitivity = 5.0f;
  I().GetAcSensorConfig(0)->icp = 0;
  I().GetChannelOptions(1)->foundation = 1;
  store_.Load(true);
  const AcSensor& s = *I().GetAcSensorConfig(0);
  EXPECT_EQ(s.icp, 1);
  EXPECT_EQ(s.sensitivity, 100.0f);
  EXPECT_EQ(s.position, kSensorNoValue);
  EXPECT_EQ(s.dcGapChannel, kNoGapChannel);
  EXPECT_EQ(I().GetChannelOptions(0)->group, 0);       // 7 is no group
  EXPECT_EQ(I().GetChannelOptions(1)->group, 4);
  EXPECT_EQ(I().GetChannelOptions(1)->foundation, 0);  // missing: the built-in pair, reset or not
  EXPECT_EQ(I().GetChannelBearing(0)->outerRingRotates, 1);
  EXPECT_EQ(I().GetChannelBearing(0)->kind, Bearing::kDefault);
  // The file gave no kind, so saving adds the default one as source=2 behind the key that was
  // already in the section.
  SaveBearings(store_);
  EXPECT_NE(Text().find(L"[BEARING1]\r\nrot out=1\r\nsource=2\r\n"), std::wstring::npos);
  store_.Load(false);
  EXPECT_EQ(I().GetChannelBearing(0)->outerRingRotates, 1);
}

TEST_F(InstrumentSettingsTest, SpeedSourceTexts) {
  // A bare number is the older form of the setting and JSON the newer. Text that starts with a
  // number counts as one, so " 5xyz" gives a new value source at 0.0, while "abc" and an empty
  // text keep the previous source. JSON with an unknown type leaves no source at all. The expected
  // texts have their keys in alphabetical order.
  const struct {
    const wchar_t* text;
    const char* expected;  // the board's source afterwards, as JSON; "" none
  } cases[] = {
      {L"speed source=2\r\nspeed source dc channel=3", R"({"dc channel":3,"type":"dc"})"},
      {L"speed source= 5xyz", R"({"type":"value","value":0.0})"},
      {L"speed source={\"type\":\"ac signal\",\"ac channel\":2}", R"({"ac channel":2,"type":"ac signal"})"},
      {L"speed source=abc", R"({"type":"value","value":7.0})"},
      {L"speed source=", R"({"type":"value","value":7.0})"},
      {L"speed source={\"type\":\"warp drive\"}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.text));
    auto previous = std::make_unique<m7100::SpeedSourceValueParam>();
    // 7.0 tells a source that was kept from a newly made one, which starts at 0.0.
    previous->value = 7.0;
    I().FindMeasSettings(0)->speedSource = std::move(previous);
    InitWith(std::wstring(L"[meas settings]\r\n") + c.text + L"\r\n");
    LoadMeasSettings(store_, false);
    EXPECT_EQ(SerializeSpeedSourceParam(I().FindMeasSettings(0)->speedSource.get()), c.expected);
  }
  // A DC source keeps its channel when the file gives none.
  auto dc = std::make_unique<m7100::SpeedSourceDcParam>();
  dc->channel = 2;
  I().FindMeasSettings(0)->speedSource = std::move(dc);
  // Here 2 is the number for a DC source; the channel 2 expected below comes from the previous
  // source.
  InitWith(L"[meas settings]\r\nspeed source=2\r\n");
  LoadMeasSettings(store_, false);
  EXPECT_EQ(SerializeSpeedSourceParam(I().FindMeasSettings(0)->speedSource.get()), R"({"dc channel":2,"type":"dc"})");
  // Written as JSON through the configuration; the channel key is never written.
  SaveMeasSettings(store_);
  EXPECT_NE(Text().find(L"speed source={\"dc channel\":2,\"type\":\"dc\"}\r\n"), std::wstring::npos);
  EXPECT_EQ(Text().find(L"speed source dc channel"), std::wstring::npos);
  // Saves once more through the store, which must give the same text as the direct section save.
  store_.Save();
  EXPECT_NE(Text().find(L"speed source={\"dc channel\":2,\"type\":\"dc\"}\r\n"), std::wstring::npos);
}

TEST_F(InstrumentSettingsTest, SurplusRecentBearingsAreRemovedForGood) {
  std::wstring text;
  for (int n = 1; n <= 10; ++n) text += L"[BEARING RECENTLY USED " + std::to_wstring(n) + L"]\r\ntype=B" + std::to_wstring(n) + L"\r\nNb=" + std::to_wstring(n) + L"\r\n";
  InitWith(text + L"[other]\r\nk=v\r\n");
  store_.Load(true);
  ASSERT_EQ(I().recentBearings.size(), 10u);
  // Leaves eight sections in the file without an entry in the list; the save has to delete them,
  // or the next load would read them back.
  I().recentBearings.resize(2);
  SaveRecentBearings(store_);
  std::wstring saved = Text();
  EXPECT_NE(saved.find(L"[BEARING RECENTLY USED 2]\r\ntype=B2\r\n"), std::wstring::npos);
  for (int n = 3; n <= 10; ++n) EXPECT_EQ(saved.find(L"[BEARING RECENTLY USED " + std::to_wstring(n) + L"]"), std::wstring::npos) << n;
  // Later saves do not bring them back.
  store_.Save();
  // Reads the file again with a reset, so the count of two comes from the file and not from the
  // list in memory.
  store_.Load(true);
  EXPECT_EQ(I().recentBearings.size(), 2u);
  EXPECT_EQ(Text().find(L"[BEARING RECENTLY USED 3]"), std::wstring::npos);
  EXPECT_NE(Text().find(L"[other]\r\nk=v\r\n"), std::wstring::npos);

  // Never read from nor written into another file than the own one.
  Write(L"[BEARING RECENTLY USED 1]\r\ntype=Other\r\n", "merge.cfg");
  store_.MergeFile(WPath("merge.cfg"), false);
  EXPECT_EQ(I().recentBearings.size(), 2u);
  ASSERT_TRUE(store_.SaveProfile(L"p"));
  EXPECT_EQ(Text("Profiles/p.cfg").find(L"BEARING RECENTLY USED"), std::wstring::npos);
}

TEST_F(InstrumentSettingsTest, RecentListsFollowTheirAddRule) {
  // Loading adds the values one by one under the list's own rule. Zero and unreadable values are
  // skipped, a gap in the numbering does not end the reading, and a repeated value moves to the
  // end: 10, 20, 10 gives 20, 10.
  const struct {
    const wchar_t* text;
    std::vector<double> expected;
  } cases[] = {
      {L"1=50\r\n3=0\r\n4=25\r\n", {50.0, 25.0}},
      {L"1=50\r\n2=50\r\n", {50.0}},
      {L"1=10\r\n2=20\r\n3=10\r\n", {20.0, 10.0}},
      {L"1=x\r\n5=7.5\r\n", {7.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.text));
    InitWith(std::wstring(L"[PHASE SHIFT FREQUENCIES]\r\n") + c.text);
    LoadPhaseShiftFrequencies(store_);
    // The list holds only what this text gives: after the first case left 50 and 25, the second
    // yields just 50.
    EXPECT_EQ(I().phaseShiftFrequencies, c.expected);
  }
  I().phaseShiftFrequencies.clear();
  // The list holds five values. Adding 6 drops the oldest, 1, leaving 2 3 4 5 6; adding 2 again
  // moves it to the end, giving 3 4 5 6 2.
  for (double f : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2.0}) I().AddPhaseShiftFrequency(f);
  EXPECT_EQ(I().phaseShiftFrequencies, (std::vector<double>{3.0, 4.0, 5.0, 6.0, 2.0}));
  // Key 7 lies beyond the five that are written, so it would survive a save that only overwrote
  // single keys.
  InitWith(L"[PHASE SHIFT FREQUENCIES]\r\n1=9\r\n7=stale\r\n[after]\r\nk=v\r\n");
  SavePhaseShiftFrequencies(store_);
  // The section is replaced whole: it moves to the end.
  EXPECT_LT(Text().find(L"[after]"), Text().find(L"[PHASE SHIFT FREQUENCIES]"));
  EXPECT_NE(Text().find(L"[PHASE SHIFT FREQUENCIES]\r\n1=3.000000\r\n2=4.000000\r\n3=5.000000\r\n"
                        L"4=6.000000\r\n5=2.000000\r\n"),
            std::wstring::npos);
  EXPECT_EQ(Text().find(L"stale"), std::wstring::npos);
}

TEST_F(InstrumentSettingsTest, TachoAndDcCountsFollowTheMultiplexer) {
  // With 2 and 4 here, the AC count is 4 * 4 = 16. The DC and tacho counts go by the 2 while
  // multiplexing is off, giving 8 and 2, and by the 4 while it is on, giving 16 and 4.
  I().InitCnt(2, 4);
  std::wstring text;
  for (int n = 1; n <= 4; ++n) text += L"[tacho sensor" + std::to_wstring(n) + L"]\r\ntrig_th=" + std::to_wstring(n) + L"\r\n";
  InitWith(text + L"[MULTIPLEXER]\r\ndc and tacho multiplexed=off\r\n");
  store_.Load(true);  // the multiplexer is read after the tacho inputs: this load still counts four
  EXPECT_EQ(I().GetTachoSensorConfig(3)->triggerLevel, 4.0f);
  EXPECT_EQ(I().GetTachoCount(), 2);
  EXPECT_EQ(I().GetDcChannelCount(), 8);
  EXPECT_EQ(I().GetAcChannelCount(), 16);
  // A marker the file does not contain. The second load counts two inputs, so it neither resets
  // nor reads the fourth.
  I().GetTachoSensorConfig(3)->triggerLevel = 0.5f;
  store_.Load(true);
  EXPECT_EQ(I().GetTachoSensorConfig(1)->triggerLevel, 2.0f);
  EXPECT_EQ(I().GetTachoSensorConfig(3)->triggerLevel, 0.5f);  // not read: only two inputs count
  GetInstrumentGlobals().dcAndTachoMultiplexed = true;
  EXPECT_EQ(I().GetTachoCount(), 4);
  EXPECT_EQ(I().GetDcChannelCount(), 16);
}

TEST_F(InstrumentSettingsTest, UserUnitNamesGoThroughTheirCodePage) {
  InitWith(L"[sensor1]\r\nUnitId=1\r\nUserUnit=\u017Eg\r\nUserUnit Code Page=1250\r\n"
           L"[sensor2]\r\nUnitId=1\r\nUserUnit=\u017Eg\r\nUserUnit Code Page=1252\r\n"
           L"[sensor3]\r\nUnitId=1\r\nUserUnit=\r\n");
  // An empty UserUnit in the file must not wipe out a name that is already there.
  std::strcpy(I().GetAcSensorConfig(2)->unit.name, "kept");
  store_.Load(false);
  // The file holds Unicode, but the name in memory is bytes in the sensor's code page. The hex
  // escape ends before the g only because g is no hex digit; a letter from a to f would become
  // part of it.
  EXPECT_STREQ(I().GetAcSensorConfig(0)->unit.name, "\x9Eg");  // z caron in code page 1250
  EXPECT_EQ(I().GetAcSensorConfig(1)->unit.name[1], 'g');      // 1252 holds no z caron: replaced
  EXPECT_STREQ(I().GetAcSensorConfig(2)->unit.name, "kept");
  SaveAcSensors(store_);
  // Saving converts the bytes back through the same code page, so the file shows the original
  // character again.
  EXPECT_NE(Text().find(L"[sensor1]\r\nUnitId=1\r\nUserUnit=\u017Eg\r\nUserUnit Code Page=1250\r\n"), std::wstring::npos);
}

TEST_F(InstrumentSettingsTest, WrongJsonTypesNeverThrow) {
  // Covers JSON that is no object, a type that is no string, members of the wrong type, a negative
  // channel, an unknown number, a number one below the 32-bit minimum and JSON that is cut off.
  const wchar_t* const texts[] = {
      L"[1,2]", L"\"dc\"", L"{\"type\":5}", L"{\"type\":[\"dc\"]}", L"{\"type\":\"dc\",\"dc channel\":\"x\"}",
      L"{\"type\":\"value\",\"value\":{}}", L"{\"type\":\"dc\",\"dc channel\":-1}", L"99", L"-2147483649", L"{",
  };
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(pm::WideToUtf8(text));
    InitWith(std::wstring(L"[meas settings]\r\nspeed source=") + text + L"\r\nspeed source dc channel=abc\r\n");
    EXPECT_NO_THROW(store_.Load(false));
    // Saving is tried as well, since whatever source the load left behind must still be writable.
    // Only the absence of exceptions is checked, not the resulting source.
    EXPECT_NO_THROW(store_.Save());
  }
}

}  // namespace
