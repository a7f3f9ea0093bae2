// The sensor menu: its rows for one and two boards, the channel edits with their saves,
// the record check and the settling prolongation; the recent-bearing rule.

#include <cmath>
#include <cstring>
#include <limits>

#include "files/MeasPlaceSetup.h"
#include "settings/texts/TextsMenus.h"
#include "shell/ChannelSettings.h"
#include "shell/ScreenScene.h"
#include "texts/ChannelTexts.h"
#include "texts/SensorTexts.h"

namespace pm::test {
namespace {

// Runs the page's sensor menu and channel edits against a two-board instrument, with the settings
// dialog replaced by a script. A test first opens the page, then scripts the dialog or queues
// keys, and only then calls the edit, because the edit consumes that input while it runs. Results
// are read back from the instrument, the settings file's bytes and the page's change counter. A
// separate table test covers the rule for which bearings are remembered.
class SensorPage : public SoftKeyPage {
 protected:
  void SetUp() override {
    SoftKeyPage::SetUp();
    InstallBoardCountsReader();
  }
  static void Name(AcSensor& sensor, const char* name, std::uint32_t axis) {
    // Copying one byte less than the field leaves its last byte untouched, so a name that fills
    // the field ends properly only if that byte was already zero.
    std::strncpy(sensor.name, name, sizeof(sensor.name) - 1);
    sensor.axis = axis;
  }
  // The dialog of the AC channel, scripted: records the call and applies the edit.
  void ScriptAcPoint(std::function<void(AcPointEdit&)> edit, bool ok = true) {
    // The edit is captured by value because the dialog runs after this method has returned. SetUp
    // resets the dialogs, so scripting must come after it.
    GetSettingsDialogs().acPoint = [this, edit, ok](AcPointEdit& e) {
      acCalls.push_back(Narrow(e.caption) + "/" + std::to_string(e.channel));
      // Passing nullptr gives an empty function, and calling that would throw.
      if (edit) edit(e);
      return ok;
    };
  }
  std::vector<std::string> acCalls;
};

TEST_F(SensorPage, MenuRowsForTwoBoards) {
  Name(*GetInstrument().GetAcSensor(0), "Motor DE", 1);
  OpenPage();
  // Bound by hand, since the test page sets no soft keys of its own while neither a menu nor a
  // list is open.
  GetSoftKeyBar().SetKey(7, &g_TextsMenu.Sensors, true, nullptr, &page.ftSensorMenu);
  Key(VK_F9);  // soft key 7 opens the sensor menu
  page.UpdateSoftKeys();
  ui.RunUntilIdle();
  Screenshot("sensor-menu");
  ASSERT_NE(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 2);
  const std::vector<std::string> rows = MenuRows();
  // Four AC and four DC channels per board, plus the collective rows: 24 rows, indexes 0 to 23.
  ASSERT_EQ(rows.size(), 8u + 3u + 8u + 1u + 2u + 1u + 1u);
  EXPECT_EQ(rows[0], Narrow(FormatAcChannelByIndex(0)) + " - Motor DE A=1") << "the axis text after \" - \"";
  // An id is the command plus 256 times the index: channel 1 under command 1 gives 1 + 256 = 257,
  // and board 1 under command 7 gives 263.
  EXPECT_EQ(rows[1], Narrow(FormatAcChannelByIndex(1)) + "=257") << "no axis text, no \" - \"";
  EXPECT_EQ(rows[7], Narrow(FormatAcChannelByIndex(7)) + "=" + std::to_string(1 + 7 * 256));
  EXPECT_EQ(rows[8], "All AC=2");
  EXPECT_EQ(rows[9], "All Bearings=3");
  EXPECT_EQ(rows[10], "All ISO=4");
  EXPECT_EQ(rows[11], Narrow(FormatDcChannelByIndex(0)) + "=5");
  EXPECT_EQ(rows[18], Narrow(FormatDcChannelByIndex(7)) + "=" + std::to_string(5 + 7 * 256));
  EXPECT_EQ(rows[19], "All DC=6");
  EXPECT_EQ(rows[20], Narrow(FormatBoardName(0)) + "=7");
  EXPECT_EQ(rows[21], Narrow(FormatBoardName(1)) + "=263");
  EXPECT_EQ(rows[22], "All Tacho / Extrernal=8");
  EXPECT_EQ(rows[23], "Settling Prolongation=9");
}

TEST_F(SensorPage, MenuRowsForOneBoard) {
  GetInstrument() = Instrument();
  GetInstrument().InitCnt(1, 1);
  OpenPage();
  page.OpenSensorMenu();
  const std::vector<std::string> rows = MenuRows();
  // With one board the collective tacho row is absent, so ids go from 7 straight to 9 and the
  // tacho row stands at 4 + 3 + 4 + 1 = 12.
  ASSERT_EQ(rows.size(), 4u + 3u + 4u + 1u + 1u + 1u);
  EXPECT_EQ(rows[12], "Tacho / External=7");
  EXPECT_EQ(rows[13], "Settling Prolongation=9");
}

TEST_F(SensorPage, ChoosingARowRunsItsCommandOnItsChannel) {
  OpenPage();
  // Without this the page only records the choice and the base handler that opens the dialog is
  // not reached.
  page.passMenus = true;
  ScriptAcPoint(nullptr, false);
  page.OpenSensorMenu();
  page.GetMenuList()->SelectCell(1, false);
  // Sent rather than posted, so the choice is handled before the checks below. The 2 matches the
  // menu's control id.
  page.SendMessage(0x8005, 1, 2);
  EXPECT_EQ(page.GetMenuList(), nullptr);
  EXPECT_EQ(acCalls, std::vector<std::string>{Narrow(FormatAcChannelByIndex(1)) + "/1"});
}

TEST_F(SensorPage, OnlyChangedOptionsSaveOnlyTheMachineSettings) {
  OpenPage();
  ScriptAcPoint([](AcPointEdit& e) { e.options->group = 3; });
  page.EditChannel(2);
  EXPECT_EQ(GetInstrument().GetChannelOptions(2)->group, 3);
  EXPECT_EQ(page.sensorsChanged, 1);
  const std::string bytes = SettingsBytes();
  auto has = [&](const char* ascii) {
    std::string wide;
    // The file holds two bytes per character, so "[M" is searched as 5B 00 4D 00.
    for (const char* c = ascii; *c; ++c) wide += std::string{*c, '\0'};
    return bytes.find(wide) != std::string::npos;
  };
  EXPECT_TRUE(has("[MACHINE SETTINGS3]"));
  // The closing bracket is left out so that a section with any number after this prefix would be
  // found.
  EXPECT_FALSE(has("[sensor")) << "no AC sensor section";
  EXPECT_FALSE(has("[BEARING")) << "no bearing section";

  // Nothing changed: nothing saved, no notice to the page.
  const std::string before = SettingsBytes();
  ScriptAcPoint(nullptr);
  page.EditChannel(2);
  // The counter still holds the 1 from the first edit.
  EXPECT_EQ(page.sensorsChanged, 1);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(SensorPage, WhileARecordReplaysAnEditIsToldAndNothingIsSaved) {
  OpenPage();
  // Only the second board replays a record, yet the edit of channel 0 must not be saved either.
  GetInstrument().boards[1].sourceKind = kSourceRecord;
  const std::string before = SettingsBytes();
  ScriptAcPoint([](AcPointEdit& e) {
    e.sensor->sensitivity *= 2;
    e.options->foundation = 1;
  });
  ui.ScriptKey(VK_RETURN);  // the notice
  page.EditChannel(0);
  EXPECT_EQ(ui.ScriptLeft(), 0u) << "the notice was shown once";
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(page.sensorsChanged, 1) << "the analysis still takes the edit";
  EXPECT_EQ(GetInstrument().GetChannelOptions(0)->foundation, 1);
}

TEST_F(SensorPage, AllChannelEditsCopyOnlyChangedRowsAndNeedAChange) {
  OpenPage();
  ScriptAcPoint([](AcPointEdit& e) {
    ASSERT_NE(e.states, nullptr);
    ASSERT_NE(e.options, nullptr);
    // Changes the shared options but marks no row in the states, so OK has nothing to copy to the
    // channels.
    e.options->group = 4;
  });
  page.EditChannelOptions();
  EXPECT_EQ(page.sensorsChanged, 0) << "OK without a changed row changes nothing";
  EXPECT_EQ(GetInstrument().GetChannelOptions(5)->group, 0);
  EXPECT_EQ(acCalls, std::vector<std::string>{"All ISO/-1"});
}

TEST_F(SensorPage, SettlingProlongationTakesTheLeadingNumberForEveryBoard) {
  OpenPage();
  struct Case {
    const wchar_t* typed;
    std::uint32_t seconds;
  };
  for (const Case& c : {Case{L"12s", 12}, Case{L"", 0}, Case{L" 7", 7}}) {
    SCOPED_TRACE(Narrow(c.typed));
    // Starts from 5, which differs from each expected result, so a value left unchanged fails the
    // check.
    GetInstrument().SetBoardsMeasValue(5);
    // With no characters to type, Backspace has to clear the old value before Return confirms it.
    if (*c.typed == L'\0') ui.ScriptKey(VK_BACK);
    for (const wchar_t* p = c.typed; *p; ++p) ui.ScriptChar(*p);
    ui.ScriptKey(VK_RETURN);
    page.EditSettlingProlongation();
    for (int board = 0; board < 2; ++board) {
      EXPECT_EQ(GetInstrument().GetMeasSettings(board)->settlingProlongation, c.seconds) << board;
    }
  }
  // Cancelled: unchanged.
  GetInstrument().SetBoardsMeasValue(5);
  ui.ScriptKey(VK_ESCAPE);
  page.EditSettlingProlongation();
  EXPECT_EQ(GetInstrument().GetMeasSettings(1)->settlingProlongation, 5u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST(RecentBearing, OnlyListBearingsWithNumbersAreRemembered) {
  struct Case {
    std::uint8_t kind;
    double ballCount;
    double bpfi;
    bool candidate;
  };
  // NaN compares unequal to zero, so an entry with 0 balls and a NaN bpfi still counts as having
  // numbers.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {Bearing::kFromList, 9, 5.4, true},   {Bearing::kFromList, 0, 0, false}, {Bearing::kGeometry, 9, 5.4, false},
      {Bearing::kDefault, 0, 0, false},     {Bearing::kFromList, 0, nan, true}, {Bearing::kGeometry, 0, 0, false},
  };
  for (const Case& c : cases) {
    Bearing bearing;
    bearing.kind = c.kind;
    bearing.entry = BearingEntry{};
    bearing.entry.ballCount = c.ballCount;
    bearing.entry.bpfi = c.bpfi;
    // The kind is widened to int because a uint8_t would be streamed as a character.
    EXPECT_EQ(ChannelSettings::IsRecentCandidate(bearing), c.candidate)
        << int{c.kind} << " " << c.ballCount << " " << c.bpfi;
  }
}

TEST_F(SensorPage, ABearingFromTheListGoesIntoTheRecentBearings) {
  OpenPage();
  const std::size_t before = GetInstrument().recentBearings.size();
  ScriptAcPoint([](AcPointEdit& e) {
    e.bearing->kind = Bearing::kFromList;
    e.bearing->entry.name = L"6205";
    e.bearing->entry.ballCount = 9;
  });
  page.EditChannel(1);
  // Stops the test here on a wrong size, since back() on an empty list is undefined.
  ASSERT_EQ(GetInstrument().recentBearings.size(), before + 1);
  EXPECT_EQ(GetInstrument().recentBearings.back().name, L"6205");
  EXPECT_EQ(GetInstrument().GetChannelBearing(1)->entry.name, L"6205");
}

}  // namespace
}  // namespace pm::test
