// Date and time, touch screen, keypad backlight and shortcuts: typed date parts repaired, the
// 12-hour clock set through the test clock, the two option lists taken on OK only, and a
// function button's command chosen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/TempDir.h"
#include "dialogs/SmallSettingsDialogs.h"
#include "dialogs/SettingsScene.h"
#include "platform/base/Clock.h"
#include "settings/SettingsStore.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// 2024-01-15 10:00 UTC: 11:00 in Berlin.
constexpr std::uint64_t kJan15 = 133497864000000000ull;

// Runs the small settings dialogs on copies of the instrument's globals or shortcuts and checks
// what they hand back. The date tests depend on the fixture's ManualClock, which ClockScope puts
// in place for the whole test, so each starts at a known local time of 11:00 unless it moves the
// clock. SetUp prepares an empty settings file and the store after the base scene. Left ends a run
// with the values taken, and Escape ends it without.
class SmallSettingsTest : public SettingsScene {
 protected:
  SmallSettingsTest() : SettingsScene("settings-menu") {}
  void SetUp() override {
    SettingsScene::SetUp();
    // Opening the stream creates the file, so an empty one exists when the store is given its
    // path.
    std::ofstream(fs::path(settingsPath())).close();
    store.Init(CString(settingsPath().c_str()), CString((fs::path(dir.path()) / "Profiles").wstring().c_str()));
  }
  std::wstring settingsPath() const { return (fs::path(dir.path()) / "KT9.cfg").wstring(); }
  std::string Bytes() const {
    std::ifstream in(fs::path(settingsPath()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Opens the row at the index (the date and time rows share one id).
  Step OpenIndex(ModalParamDlg& dialog, UINT index) {
    return [this, &dialog, index] {
      // A list left open by an earlier step is closed first, so that the Enter below opens the
      // chosen row and does not go to the list.
      if (dialog.IsChoosing()) dialog.CloseSubmenu(false);
      dialog.SelectCell(index, true);
      ui.PostKey(VK_RETURN);
    };
  }
  // Picks the entry of the choice list that has the focus.
  Step PickFocused(const CString& text) {
    return [this, text] {
      // Works without the dialog, for lists that open by themselves. The cast gives null when
      // something else has the focus, and the failed ASSERT then leaves only this step.
      auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus());
      ASSERT_NE(menu, nullptr);
      const int index = menu->FindRowByText(text);
      ASSERT_GE(index, 0);
      menu->SelectCell(static_cast<UINT>(index), true);
      ui.PostKey(VK_RETURN);
    };
  }
  TempDir dir;
  SettingsStore store;
  ManualClock clock{kJan15};
  // Declared after clock, so it is destroyed first and the clock is still there when the scope
  // ends.
  ClockScope clockScope{clock};
};

TEST_F(SmallSettingsTest, TypedDatePartsAreRepairedAgainstTheKeptDate) {
  // Row indexes in the new style: 0 date format, 1 year, 2 month, 3 day, 4 hour, 5 minute.
  struct Case {
    const char* name;
    // Row index and text, typed in this order. The order matters, because a day is fitted to the
    // year and month already entered.
    std::vector<std::pair<UINT, const wchar_t*>> typed;
    int year, month, day, hour, minute;
  };
  // Day, hour and minute are moved to the nearest allowed value, but a wrong month is dropped and
  // the old one kept. April has 30 days, so 31 becomes 30. The year 2100 is divisible by 100 and
  // not by 400, so its February ends on the 28th, while 2000 is a leap year. 65535 is the most a
  // WORD year holds.
  const Case cases[] = {
      {"31 April gives 30", {{2, L"4"}, {3, L"31"}}, 2024, 4, 30, 11, 0},
      {"29 February 2100 gives 28", {{1, L"2100"}, {2, L"2"}, {3, L"29"}}, 2100, 2, 28, 11, 0},
      {"29 February 2000 stays", {{1, L"2000"}, {2, L"2"}, {3, L"29"}}, 2000, 2, 29, 11, 0},
      {"month 0 keeps the month", {{2, L"0"}}, 2024, 1, 15, 11, 0},
      {"month 13 keeps the month", {{2, L"13"}}, 2024, 1, 15, 11, 0},
      {"minute 75 gives 59", {{5, L"75"}}, 2024, 1, 15, 11, 59},
      {"hour 30 gives 23", {{4, L"30"}}, 2024, 1, 15, 23, 0},
      {"day 0 gives 1", {{3, L"0"}}, 2024, 1, 1, 11, 0},
      {"a text without a number is refused and keeps the day", {{3, L"x"}}, 2024, 1, 15, 11, 0},
      {"a number with more after it is refused", {{3, L"3x"}}, 2024, 1, 15, 11, 0},
      {"year 0 is taken", {{1, L"0"}}, 0, 1, 15, 11, 0},
      {"year 65535 is taken", {{1, L"65535"}}, 65535, 1, 15, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDateTimeDialog dialog;
    dialog.SetGlobals(GetInstrumentGlobals());
    std::vector<Step> steps;
    bool refused = false;
    for (const auto& [index, text] : c.typed) {
      steps.push_back(OpenIndex(dialog, index));
      steps.push_back(Type(text));
      // An x in the text marks an entry that brings up a message box. Both such cases type into
      // the day row, which is why the caption searched for names the day.
      if (std::wstring(text).find(L'x') != std::wstring::npos) {
        steps.push_back([&] {
          refused = FindChildWindow(&main, L"Day: invalid value") != nullptr;
          ui.PostKey(VK_RETURN);
        });
      }
    }
    if (std::string(c.name) == "31 April gives 30") steps.push_back(Shot("date-time"));
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    const SYSTEMTIME& t = dialog.GetTime();
    EXPECT_EQ(t.wYear, c.year);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
    // The expectation is read from the case's name, so the word "refused" in a name is part of the
    // test and cannot be reworded freely.
    EXPECT_EQ(refused, std::string(c.name).find("refused") != std::string::npos);
  }
}

TEST_F(SmallSettingsTest, TheTwelveHourClockIsSetInTwentyFourHourForm) {
  struct Case {
    const wchar_t* hour;
    const wchar_t* half;  // the a.m./p.m. entry
    int localHour;
  };
  // Twelve is the special hour: 12 a.m. is 0 and 12 p.m. stays 12, while 3 p.m. is 3 + 12 = 15.
  for (const Case& c : {Case{L"3", L"p.m.", 15}, Case{L"12", L"a.m.", 0}, Case{L"12", L"p.m.", 12},
                        Case{L"11", L"a.m.", 11}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.hour) + SettingsScene::ToUtf8(c.half));
    InstrumentGlobals globals = GetInstrumentGlobals();
    // This format uses the 12-hour clock and brings the a.m./p.m. row.
    globals.dateFormat = 2;
    CDateTimeDialog dialog;
    dialog.SetGlobals(globals);
    EXPECT_EQ(dialog.GetTime().wHour, 11);  // 11 a.m.
    std::vector<UINT> ids;
    // The hour is opened by index because it shares its id with other rows; the half-day row has
    // its own id.
    EXPECT_TRUE(Run(dialog, {OpenIndex(dialog, 4), Type(c.hour), Open(dialog, CDateTimeDialog::kAfternoonRow),
                             Pick(dialog, c.half), [&] { ids = RowIds(dialog); }, Key(VK_LEFT)}));
    EXPECT_EQ(ids.back(), CDateTimeDialog::kAfternoonRow);
    InstrumentGlobals out;
    EXPECT_TRUE(dialog.SetSystemTime(out));
    EXPECT_EQ(out.dateFormat, 2);
    SYSTEMTIME now;
    // Reads the time back from the clock itself, so the check covers what was set and not just
    // what the dialog holds.
    GetLocalTime(&now);
    EXPECT_EQ(now.wHour, c.localHour);
    EXPECT_EQ(now.wDay, 15);
    // SetSystemTime has moved the clock, and the next case expects to start at 11 again.
    clock.SetUtcFileTime(kJan15);
  }
}

TEST_F(SmallSettingsTest, ChangingTheDateFormatConvertsTheHourAndAddsTheHalfDayRow) {
  clock.SetUtcFileTime(kJan15 + 6ull * 3600 * 10000000);  // 17:00 local
  CDateTimeDialog dialog;
  dialog.SetGlobals(GetInstrumentGlobals());
  std::vector<UINT> before;
  std::vector<UINT> after;
  std::wstring hour;
  std::wstring half;
  EXPECT_TRUE(Run(dialog, {[&] { before = RowIds(dialog); }, Open(dialog, CDateTimeDialog::kDateFormatRow),
                           Pick(dialog, L"mm/dd/yyyy"), [&] {
                             after = RowIds(dialog);
                             const auto rows = Rows(dialog);
                             // Index 4 is the hour. 17 - 12 gives 5, shown with two digits, and
                             // the half-day row is the last one.
                             hour = rows[4].value;
                             half = rows.back().value;
                           },
                           Shot("date-time-12-hour"), Key(VK_LEFT)}));
  EXPECT_EQ(before.size() + 1, after.size());
  EXPECT_EQ(hour, L"05");
  EXPECT_EQ(half, L"p.m.");
  // GetTime24 gives the hour in 24-hour form even though the dialog now shows 05.
  EXPECT_EQ(dialog.GetTime24().wHour, 17);
}

TEST_F(SmallSettingsTest, AFailingClockIsReportedAndTheDateFormatKept) {
  // Overrides reading and sleeping but not setting, so the base class decides how a set ends, and
  // here that is a failure.
  class Unsettable final : public Clock {
   public:
    std::uint64_t NowUtcFileTime() const override { return kJan15; }
    std::uint64_t SteadyMs() const override { return 0; }
    void SleepMs(std::uint32_t) override {}
  } fixed;
  // Replaces the fixture's clock for this test. Being a local, it ends before the fixture's own
  // scope does.
  ClockScope scope(fixed);
  InstrumentGlobals globals = GetInstrumentGlobals();
  globals.dateFormat = 1;
  CDateTimeDialog dialog;
  dialog.SetGlobals(globals);
  bool shown = false;
  InstrumentGlobals out;
  // Queued before the call, because the message box holds SetSystemTime until a key answers it.
  ui.ScriptCall(Answer(L"set time failed with error code 1314", VK_RETURN, &shown));
  EXPECT_FALSE(dialog.SetSystemTime(out));
  EXPECT_TRUE(shown);
  // The chosen format is handed over even though the call gives false.
  EXPECT_EQ(out.dateFormat, 1);
}

// The command around the list (nothing sent or saved without a change) is tested with the
// page's settings command.
TEST_F(SmallSettingsTest, BacklightOffAndOnAgainGivesTheOldValue) {
  InstrumentGlobals globals = GetInstrumentGlobals();
  globals.keypadBacklight = true;
  KeyboardDlg dialog;
  dialog.SetGlobals(globals);
  // One row: its choices are open at once.
  EXPECT_TRUE(Run(dialog, {PickFocused(L"off"), Key(VK_RETURN), PickFocused(L"on"), Key(VK_LEFT)}));
  EXPECT_TRUE(dialog.GetGlobals().keypadBacklight);

  // The dialog is used a second time, so it gets the starting values again.
  dialog.SetGlobals(globals);
  EXPECT_TRUE(Run(dialog, {PickFocused(L"off"), Shot("keyboard"), Key(VK_LEFT)}));
  EXPECT_FALSE(dialog.GetGlobals().keypadBacklight);
}

TEST_F(SmallSettingsTest, TouchscreenIsTakenOnOkOnly) {
  InstrumentGlobals globals = GetInstrumentGlobals();
  globals.enableTouchscreen = true;
  TouchscreenDlg dialog;
  dialog.SetGlobals(globals);
  EXPECT_FALSE(Run(dialog, {PickFocused(L"no"), Key(VK_ESCAPE)}));
  // Starts again from an enabled touch screen, so the final false can come only from the second
  // run.
  dialog.SetGlobals(globals);
  EXPECT_TRUE(Run(dialog, {PickFocused(L"no"), Shot("touchscreen"), Key(VK_LEFT)}));
  EXPECT_FALSE(dialog.GetGlobals().enableTouchscreen);
}

TEST_F(SmallSettingsTest, AnUnassignedButtonOpensOnlyItsRowAndTakesTheChoice) {
  // One command number per button, with index 0 for button 1. Zero means that the button is not
  // used, as for button 4 at index 3.
  GetInstrumentGlobals().shortcuts = {26, 0, 0, 0, 0, 0, 0, 16, 0};
  // Command 9 carries false and is missing from the choices checked below, which list only the
  // three entries with true.
  const std::vector<ShortcutEntry> entries = {{1, true}, {6, true}, {9, false}, {10, true}};
  ShortcutsDlg dialog;
  dialog.SetShortcuts(GetInstrumentGlobals().shortcuts, 3, entries);
  Build(dialog);
  const auto rows = Rows(dialog);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, L"4");
  EXPECT_EQ(rows[0].value, L"not used");
  // With -1 in place of a button index, all nine rows are listed.
  dialog.SetShortcuts(GetInstrumentGlobals().shortcuts, -1, entries);
  Build(dialog);
  EXPECT_EQ(Rows(dialog).size(), 9u);
  // 16 is not among the entries, yet its name is shown: the entries limit what can be chosen, not
  // what can be displayed.
  EXPECT_EQ(Rows(dialog)[7].value, L"Sensors");

  std::vector<std::wstring> choices;
  dialog.SetShortcuts(GetInstrumentGlobals().shortcuts, 3, entries);
  // With one row the choice list opens at once and has the focus. If it did not, choices would
  // stay empty and the comparison below would fail.
  const bool ok = Run(dialog, {[&] {
                                 if (auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus())) {
                                   for (UINT i = 0; i < menu->GetCellCount(); ++i) {
                                     choices.push_back(menu->GetRow(i)->label.GetString());
                                   }
                                 }
                               },
                               Shot("shortcuts"), PickFocused(L"Appearance"), Key(VK_LEFT)});
  EXPECT_TRUE(ok);
  EXPECT_EQ(choices, (std::vector<std::wstring>{L"Global Settings", L"Appearance", L"Shortcuts"}));
  EXPECT_EQ(dialog.GetShortcuts()[3], 6u);
  // Button 1 keeps its command, so the choice changed only the button that was opened.
  EXPECT_EQ(dialog.GetShortcuts()[0], 26u);
}

}  // namespace
}  // namespace pm::test
