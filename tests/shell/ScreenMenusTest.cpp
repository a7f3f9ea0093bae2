// The settings commands: their list and enable rules, the shortcuts, the commands' own steps
// with scripted dialogs, the help lookup and the language switch.

#include <filesystem>
#include <fstream>

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/ModalGuards.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/UsbManager.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "platform/base/Volumes.h"
#include "files/MeasPlaceSetup.h"
#include "settings/texts/TextsMenus.h"
#include "shell/ScreenScene.h"
#include "settings/SettingsStore.h"
#include "texts/MeasNames.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path, const std::string& bytes = "\xFF\xFE") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct EnableCase {
  const char* name;
  bool instrumentMode;
  int style;
  bool graphSettings;
  bool item11;
  bool touchscreen;
  // Enabled, in the list's order of ids (id 22, the help file, is checked apart).
  std::vector<int> enabled;
};

TEST_F(SoftKeyPage, SettingsItemsComeInTheirOrderWithTheEnabledColumn) {
  OpenPage();
  const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                  16, 30, 17, 18, 19, 28, 20, 21, 22, 23, 27, 24, 25, 26, 29};
  //  ids:                   0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 30 17 18 19 28 20 21 23 27 24 25 26 29
  const EnableCase cases[] = {
      {"instrument, style 2", true, 2, true, true, true,
       {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0}},
      {"desktop, style 1, no graphs, no source", false, 1, false, false, true,
       {1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0}},
      {"desktop, style 2, touch off", false, 2, true, true, false,
       {1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0}},
      {"instrument, style 2, touch off", true, 2, true, true, false,
       {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0}},
  };
  InstrumentGlobals& g = GetInstrumentGlobals();
  for (const EnableCase& c : cases) {
    SCOPED_TRACE(c.name);
    g.virtualUseWindow = !c.instrumentMode;
    g.interfaceStyle = c.style;
    g.enableTouchscreen = c.touchscreen;
    page.graphSettings = c.graphSettings;
    page.item11 = c.item11;
    std::vector<SettingsItem> items;
    page.GetSettingsItems(items);
    ASSERT_EQ(items.size(), 31u);
    std::size_t k = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].id, order[i]);
      EXPECT_EQ(items[i].allowed, items[i].id == 11 ? c.item11 : true) << items[i].id;
      if (items[i].id == 22) continue;
      EXPECT_EQ(items[i].enabled, c.enabled[k++] != 0) << "id " << items[i].id;
    }
  }
  // The speed check follows its option or its settings.
  g.enableSpeedCheck = true;
  EXPECT_TRUE(page.IsSettingsItemEnabled(15));
}

TEST_F(ButtonPage, SettingsMenuListsItsCommandsAndRunsTheChosenOne) {
  OpenPage();
  GetStandardPanel().ResetEnabled(1);
  Key(VK_F8);
  ASSERT_NE(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 4);
  std::vector<UINT> ids;
  // Help (22) is listed when a help page lies beside the test program, where the help tests,
  // running at the same time in other processes, write and remove pages: it is checked there.
  for (UINT i = 0; i < page.GetMenuList()->GetCellCount(); ++i) {
    if (page.GetMenuList()->GetItemId(i) != 22) ids.push_back(page.GetMenuList()->GetItemId(i));
  }
  EXPECT_EQ(ids, (std::vector<UINT>{12, 1, 6, 13, 14, 9, 8, 7, 24, 23, 11}));
  CString last;
  page.GetMenuList()->GetRowText(page.GetMenuList()->GetCellCount() - 1, last);
  EXPECT_EQ(last, L"Signal Source = Live");
  Screenshot("settings-menu-style1");
  // Down to "Global Settings" and Enter: the command runs through the settings handler.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.Last(), "settings 1 1 Global Settings");
}

TEST_F(SoftKeyPage, MainMenuOfTheNewLookRunsTheChosenCommand) {
  OpenPage();
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_TRUE(page.OpenMainMenu());
  EXPECT_EQ(page.Last(), "Activate") << "left without a choice";
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(page.OpenMainMenu());
  const std::string last = page.Last();
  ASSERT_EQ(last.rfind("settings 0 ", 0), 0u) << last;
  const int id = std::stoi(last.substr(11));
  EXPECT_TRUE(page.IsSettingsItemEnabled(static_cast<unsigned>(id))) << id;
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(SoftKeyPage, ShortcutsLabelRunAndOpenTheirDialog) {
  OpenPage();
  InstrumentGlobals& g = GetInstrumentGlobals();
  g.shortcuts = InstrumentGlobals::DefaultShortcuts();
  EXPECT_EQ(g.shortcuts, (std::vector<std::uint32_t>{26, 0, 0, 0, 0, 0, 0, 16, 0}));
  EXPECT_EQ(GetShortcutLabel(1), L".");
  EXPECT_EQ(GetShortcutLabel(0), GetMenuItemLabel(26));
  EXPECT_EQ(GetShortcutLabel(40), L".");

  int editedKey = -2;
  std::size_t offered = 0;
  GetSettingsDialogs().shortcuts = [&](std::vector<std::uint32_t>& table, const std::vector<SettingsItem>& items,
                                       int index) {
    editedKey = index;
    offered = items.size();
    table[static_cast<std::size_t>(index)] = 23;
    return true;
  };
  page.OnShortcut(1);
  EXPECT_EQ(editedKey, 1);
  EXPECT_EQ(offered, 31u);
  EXPECT_EQ(g.shortcuts[1], 23u);
  EXPECT_NE(SettingsBytes().find("\x32\x00\x33\x00", 0), std::string::npos) << "the table is saved";

  // Key 7 runs its command: the sensor menu opens.
  page.passMenus = true;
  page.OnButton7();
  ASSERT_NE(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 2);
  page.CloseViews();

  // A shortcut to the signal source on a page that refuses it does not run.
  g.shortcuts[2] = 11;
  page.item11 = false;
  EXPECT_FALSE(IsShortcutUsable(page, 2));
  page.OnShortcut(2);
  EXPECT_EQ(page.GetSecondList(), nullptr);
  page.item11 = true;
  EXPECT_TRUE(IsShortcutUsable(page, 2));
  EXPECT_FALSE(IsShortcutUsable(page, 1 + 2));  // no command
}

TEST_F(SoftKeyPage, AppearanceWithANewStyleSavesItAndAsksForARestart) {
  OpenPage();
  page.passMenus = true;
  GetSettingsDialogs().appearance = [](InstrumentGlobals&, int& style, bool& right) {
    style = 1;
    right = true;
    return true;
  };
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    RestartRequested = false;
    main.posted.clear();
    page.settingsChanged = 0;
    ui.ScriptKey(yes ? VK_F2 : VK_F3);
    CString empty;
    page.OnSettingsMenu(0, 6, empty);
    ui.RunUntilIdle();
    EXPECT_EQ(GetSettingsStore().GetInt(L"globals", L"facelift", -1), 1);
    EXPECT_TRUE(GetSettingsStore().GetBool(L"globals", L"use right buttons", false));
    EXPECT_EQ(RestartRequested, yes);
    EXPECT_EQ(main.Count(WM_CLOSE), yes ? 1 : 0);
    EXPECT_EQ(page.settingsChanged, 1);
    EXPECT_EQ(GetInstrumentGlobals().interfaceStyle, 2) << "the running style stays";
  }
  RestartRequested = false;
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A style answered "No" at the restart question waits in the settings file for the next
// start: the dialog opens on it, not on the running style, and choosing the running style
// back stores that, without a question (the program already runs in it).
TEST_F(SoftKeyPage, AppearanceOpensOnTheStoredStyleSoThatAChoiceCanBeTakenBack) {
  OpenPage();
  page.passMenus = true;
  struct Step {
    int offered;  // the style the dialog opens on
    int chosen;
    bool asked;
  };
  const Step steps[] = {{2, 1, true}, {1, 2, false}, {2, 2, false}};
  std::vector<int> offered;
  int chosen = 0;
  GetSettingsDialogs().appearance = [&](InstrumentGlobals&, int& style, bool&) {
    offered.push_back(style);
    style = chosen;
    return true;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.chosen);
    chosen = step.chosen;
    if (step.asked) ui.ScriptKey(VK_F3);  // No
    CString empty;
    page.OnSettingsMenu(0, 6, empty);
    ui.RunUntilIdle();
    EXPECT_EQ(offered.back(), step.offered);
    EXPECT_EQ(GetSettingsStore().GetInt(L"globals", L"facelift", -1), step.chosen);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "a question without its answer";
    EXPECT_EQ(ui.ScriptLeft(), 0u) << "no question";
  }
  EXPECT_FALSE(RestartRequested);
  EXPECT_EQ(GetInstrumentGlobals().interfaceStyle, 2);
}

TEST_F(SoftKeyPage, GlobalSettingsCopyBackSaveAndTellTheKeypadAndTheMainWindow) {
  OpenPage();
  page.passMenus = true;
  GetInstrumentGlobals().keypadBacklight = false;
  GetSettingsDialogs().globalSettings = [](InstrumentGlobals& g) {
    g.keypadBacklight = true;
    g.dateFormat = 2;
    return true;
  };
  CString empty;
  page.OnSettingsMenu(0, 1, empty);
  ui.RunUntilIdle();
  EXPECT_TRUE(GetInstrumentGlobals().keypadBacklight);
  EXPECT_EQ(GetInstrumentGlobals().dateFormat, 2);
  EXPECT_TRUE(GetSettingsStore().GetBool(L"globals", L"backlight", false)) << "saved with the globals";
  EXPECT_EQ(main.Count(0x8021), 1);
  EXPECT_TRUE(GetUsbManager().IsSending() || GetUsbManager().GetQueuedArgument(3) == 3);
  EXPECT_EQ(page.settingsChanged, 1);

  // Cancelled: nothing is copied; a colour scheme the dialog changed on the way is still
  // applied and saved.
  GetSettingsDialogs().globalSettings = [](InstrumentGlobals& g) {
    g.dateFormat = 0;
    GetInstrumentGlobals().colorScheme = 1;
    return false;
  };
  page.OnSettingsMenu(0, 1, empty);
  EXPECT_EQ(GetInstrumentGlobals().dateFormat, 2);
  EXPECT_EQ(GetSettingsStore().GetInt(L"globals", L"color scheme", -1), 1);
  EXPECT_EQ(page.settingsChanged, 2);
}

TEST_F(SoftKeyPage, TheDataVolumeLookupFollowsTheOptionAtOnce) {
  OpenPage();
  page.passMenus = true;
  pm::test::TempDir dir;
  const std::string byLabel = dir.File("by-label");
  std::filesystem::create_directory(byLabel);
  std::filesystem::create_symlink("/dev/pmfake2", byLabel + "/KT9_DISC");
  std::ofstream(dir.File("mountinfo")) << "32 1 8:2 / /media/kt9 rw - vfat /dev/pmfake2 rw\n";
  pm::VolumeTablesScope tables(pm::VolumeTables{dir.File("mountinfo"), byLabel});
  GetInstrumentGlobals().tryExternalFlash = false;
  SetTryExternalFlash(false);
  EXPECT_NE(GetFlashDiscPath(), L"/media/kt9");
  for (const bool on : {true, false}) {
    GetSettingsDialogs().globalSettings = [on](InstrumentGlobals& g) {
      g.tryExternalFlash = on;
      return true;
    };
    CString empty;
    page.OnSettingsMenu(0, 1, empty);
    EXPECT_EQ(GetFlashDiscPath() == L"/media/kt9", on) << on;
  }
}

TEST_F(SoftKeyPage, TriggerSettingsGoIntoEveryBoardAndAreSaved) {
  OpenPage();
  page.passMenus = true;
  GetSettingsDialogs().measSettings = [](MeasPlaceOptions& block) {
    block.triggerMode = 2;
    block.thresholdLevel = 0.25f;
    return true;
  };
  CString empty;
  page.OnSettingsMenu(0, 12, empty);
  for (int board = 0; board < 2; ++board) {
    EXPECT_EQ(GetInstrument().GetBoardMeasBlock(board)->triggerMode, 2u) << board;
    EXPECT_FLOAT_EQ(GetInstrument().GetBoardMeasBlock(board)->thresholdLevel, 0.25f) << board;
  }
  // Cancelled: nothing changes.
  GetSettingsDialogs().measSettings = [](MeasPlaceOptions& block) {
    block.triggerMode = 3;
    return false;
  };
  page.OnSettingsMenu(0, 12, empty);
  EXPECT_EQ(GetInstrument().GetBoardMeasBlock(1)->triggerMode, 2u);
}

TEST_F(SoftKeyPage, CommandsWithoutTheirDialogOrSubsystemDoNothing) {
  OpenPage();
  page.passMenus = true;
  for (int id : {1, 2, 4, 9, 12, 13, 14, 27, 28, 30}) {
    CString empty;
    page.OnSettingsMenu(0, id, empty);
  }
  EXPECT_EQ(page.settingsChanged, 0);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "no dialog was started";
}

// The stethoscope page of the seam: a kind of its own, as the real one is.
class StethoscopeStandIn : public pm::test::TestPage {};

// The stethoscope of the settings menu, chosen again from its own settings menu, is the one
// already open: no second one stacks over it (which one Escape would not leave).
TEST_F(SoftKeyPage, TheStethoscopeOfTheSettingsMenuDoesNotOpenFromInsideItself) {
  OpenPage();
  page.passMenus = true;
  int made = 0;
  int madeInside = -1;
  GetSettingsDialogs().makeStethoscopePage = [&made]() -> Screen* {
    ++made;
    auto* stethoscope = new StethoscopeStandIn();
    stethoscope->passMenus = true;
    return stethoscope;
  };
  ui.ScriptCall([] {
    CString empty;
    ASSERT_NE(CurrentPage, nullptr);
    CurrentPage->OnSettingsMenu(0, 30, empty);
  });
  ui.ScriptCall([&] {
    madeInside = made;
    EndModalRuns();
  });
  CString empty;
  page.OnSettingsMenu(0, 30, empty);
  ui.RunUntilIdle();
  EXPECT_EQ(madeInside, 1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  GetSettingsDialogs().makeStethoscopePage = nullptr;
}

// A stethoscope opened from its launcher tile (not by the menu) is the one open too: its own
// menu's Stethoscope opens no second page over it.
TEST_F(SoftKeyPage, TheStethoscopeOpenedFromItsTileDoesNotOpenASecondOne) {
  StethoscopeStandIn stethoscope;
  ASSERT_TRUE(stethoscope.CreatePage(&main));
  stethoscope.passMenus = true;
  int made = 0;
  GetSettingsDialogs().makeStethoscopePage = [&made]() -> Screen* {
    ++made;
    return new StethoscopeStandIn();
  };
  CString empty;
  stethoscope.OnSettingsMenu(0, 30, empty);
  ui.RunUntilIdle();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "no second page ran modally";
  // Any other page still opens it.
  OpenPage();
  page.passMenus = true;
  ui.ScriptCall([] { EndModalRuns(); });
  page.OnSettingsMenu(0, 30, empty);
  ui.RunUntilIdle();
  EXPECT_EQ(made, 2);
  EXPECT_EQ(ui.ScriptLeft(), 0u) << "the page opened from another page ran";
  GetSettingsDialogs().makeStethoscopePage = nullptr;
}

TEST_F(SoftKeyPage, UserExitOutsideInstrumentModeClosesWithoutAQuestion) {
  OpenPage();
  LogOffRequested = true;
  page.UserExit(false);
  ui.RunUntilIdle();
  EXPECT_FALSE(LogOffRequested);
  EXPECT_EQ(main.Count(WM_CLOSE), 1);
  // In instrument mode the question decides; it is the box's text under an empty caption.
  GetInstrumentGlobals().virtualUseWindow = false;
  std::vector<std::pair<CString, CString>> boxes;
  auto look = [&] {
    ui.ScriptCall([&] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* box = dynamic_cast<CMsgDlg*>(w))
          boxes.emplace_back(box->CaptionLabel().GetStoredText(), box->TextLabel().GetStoredText());
    });
  };
  for (bool logOff : {true, false}) {
    look();
    ui.ScriptKey(VK_F3);
    page.UserExit(logOff);
    ui.RunUntilIdle();
  }
  EXPECT_EQ(boxes, (std::vector<std::pair<CString, CString>>{{CString(), CString(L"Log off?")},
                                                             {CString(), CString(L"Power off the instrument?")}}));
  EXPECT_EQ(main.Count(WM_CLOSE), 1);
  ui.ScriptKey(VK_F2);
  page.UserExit(true);
  ui.RunUntilIdle();
  EXPECT_TRUE(LogOffRequested);
  EXPECT_EQ(main.Count(WM_CLOSE), 2);
  LogOffRequested = false;
}

// Help is there when the page of the current language, or the English one, is shipped in the
// style's help folder (in the language's sub-folder, where the help dialog looks), and opens
// it; a page added or removed meanwhile is seen at once.
template <class Page>
void ExpectHelpFollowsTheShippedPages(Page& page, pm::UiHarness& ui, int style) {
  const fs::path help = AppPaths::Get().GetHelpPath(style);
  struct Case {
    const char* what;
    const wchar_t* language;
    std::vector<std::string> pages;  // relative to the help folder
    bool enabled;
  };
  const Case cases[] = {
      {"no page", L"ENG", {}, false},
      {"only a page beside the language folders", L"ENG", {"help.htm"}, false},
      {"the English page", L"ENG", {"ENG/help.htm"}, true},
      {"the English page for another language", L"DEU", {"ENG/help.htm"}, true},
      {"the language's own page", L"DEU", {"DEU/help.htm"}, true},
      {"neither the language's nor the English page", L"FRA", {"DEU/help.htm"}, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(help);
    for (const std::string& page : c.pages) Touch(help / page, "<html><body>Help</body></html>");
    GetInstrumentGlobals().language = c.language;
    EXPECT_EQ(page.IsSettingsItemEnabled(22), c.enabled) << c.what;
    if (!c.enabled) continue;
    // The help dialog opens and Escape leaves it.
    ui.ScriptKey(VK_ESCAPE);
    CString empty;
    page.OnSettingsMenu(0, 22, empty);
    EXPECT_EQ(ui.ScriptLeft(), 0u) << c.what;
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << c.what;
  }
  fs::remove_all(help);
  GetInstrumentGlobals().language = L"ENG";
}

TEST_F(SoftKeyPage, HelpFollowsTheShippedPageOfTheLanguage) {
  OpenPage();
  page.passMenus = true;
  ExpectHelpFollowsTheShippedPages(page, ui, 2);
}

TEST_F(ButtonPage, HelpFollowsTheShippedPageOfTheLanguage) {
  OpenPage();
  page.passMenus = true;
  ExpectHelpFollowsTheShippedPages(page, ui, GetInstrumentGlobals().interfaceStyle);
}

TEST_F(SoftKeyPage, LanguageToggleAndSearch) {
  const fs::path lang = AppPaths::Get().LangDir;
  fs::remove_all(lang);
  OpenPage();
  InstrumentGlobals& g = GetInstrumentGlobals();
  g.language = L"ENG";
  page.ChooseLanguage();
  EXPECT_EQ(g.language, L"ENG") << "no CZE file: nothing changes";
  EXPECT_EQ(page.settingsChanged, 0);
  Touch(lang / "CZE.txt");
  page.ChooseLanguage();
  EXPECT_EQ(g.language, L"CZE");
  EXPECT_EQ(page.settingsChanged, 1);
  EXPECT_EQ(GetSettingsStore().GetString(L"globals", L"language", L""), L"CZE");
  // Any other language goes to ENG, when its file exists.
  g.language = L"DEU";
  page.ChooseLanguage();
  EXPECT_EQ(g.language, L"DEU");
  Touch(lang / "ENG.txt");
  page.ChooseLanguage();
  EXPECT_EQ(g.language, L"ENG");

  // The search: FRA is missing, the first file that loads names the language.
  fs::remove_all(lang);
  Touch(lang / "DEU_x.txt");
  g.language = L"FRA";
  EXPECT_FALSE(LoadLanguageTexts(true)) << "DEU_x names DEU, whose file is missing";
  EXPECT_EQ(g.language, L"FRA");
  Touch(lang / "DEU.txt");
  EXPECT_FALSE(LoadLanguageTexts(false));
  EXPECT_TRUE(LoadLanguageTexts(true));
  EXPECT_EQ(g.language, L"DEU");
  EXPECT_EQ(GetSettingsStore().GetString(L"globals", L"language", L""), L"DEU");
  // An option that is not a plain name counts as a missing file.
  Touch(lang / ".." / "x.txt");
  g.language = L"../x";
  EXPECT_FALSE(LoadLanguageTexts(false));
  fs::remove(lang / ".." / "x.txt");
  fs::remove_all(lang);
  g.language = L"ENG";
}

}  // namespace
}  // namespace pm::test
