// The launcher: the icon grid and its pages, the arrow walk through columns and pages, the
// icons file that hides modules, the dots, swipes and dot taps, the refocused last module,
// the module request to the main window and the terminating shortcut.

#include "shell/ScreenLauncher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "controls/dialogs/SystemPowerManagement.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "core/MainLogCapture.h"
#include "core/fs/Paths.h"
#include "shell/ScreenScene.h"
#include "settings/SettingsStore.h"
#include "shell/ShellState.h"
#include "texts/MeasNames.h"

namespace {

using pm::test::MainLogCapture;

void WriteText(const std::wstring& path, const std::string& text) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out << text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class LauncherScene : public pm::test::ScreenScene {
 protected:
  explicit LauncherScene(int style = 2) : ScreenScene(style, 1280, 1024) {}

  void SetUp() override {
    ScreenScene::SetUp();
    iconsFile_ = JoinPath(AppPaths::Get().DataDir, L"icons.json");
    savedPageArea_ = PageArea;
    LastLauncherModul = 0;
    ShutdownBlocked = false;
  }
  void TearDown() override {
    launcher.reset();
    PageArea = savedPageArea_;
    std::filesystem::remove(std::filesystem::path(iconsFile_));
    LastLauncherModul = 0;
    ShutdownBlocked = false;
    ScreenScene::TearDown();
  }

  // A page area of room for 3 columns and 4 rows of the skin's icons.
  void UseThreeByFourArea() {
    const Skin& skin = GetSkin();
    const int width = 3 * (skin.iconWidth + skin.iconSpaceX) + skin.iconSpaceX / 2;
    const int top = std::max(skin.iconTop, GetPageAreaTop() - static_cast<int>(PageArea.top) + 6);
    const int height = top + skin.iconSpaceY + 4 * skin.iconHeight + skin.iconHeight / 2;
    PageArea = RECT{PageArea.left, PageArea.top, PageArea.left + width, PageArea.top + height};
  }

  void Open() {
    launcher = std::make_unique<ScreenLauncher>();
    ASSERT_TRUE(launcher->CreatePage(&main));
    ui.RunUntilIdle();
  }

  // A key as the main window hands it to the page (whichever icon has the focus).
  void PageKey(UINT vk) {
    launcher->OnKey(vk, 0);
    ui.RunUntilIdle();
  }

  void Close() {
    launcher->DestroyWindow();
    launcher.reset();
    ui.RunUntilIdle();
  }

  std::vector<int> Modules() const {
    std::vector<int> out;
    for (int i = 0; i < launcher->GetIconCount(); ++i) out.push_back(launcher->GetIconModule(i));
    return out;
  }

  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "launcher";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  // The profile list and the sensor menu opened from the launcher take the arrows, Enter and
  // Escape while they are open; Escape gives the focus back to the tile that had it and no key
  // opens a module meanwhile.
  void ExpectListsAnswerTheKeys() {
    Open();
    launcher->SetFocusIcon(2);
    ui.RunUntilIdle();
    main.posted.clear();
    CString text;
    launcher->OnSettingsMenu(0, 7, text);
    ui.RunUntilIdle();
    launcher->UpdateSoftKeys();
    MySelectDlg* profiles = launcher->GetSecondList();
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->GetCurItemId(), 3u);  // "Factory"
    PageKey(VK_UP);
    ASSERT_EQ(launcher->GetSecondList(), profiles);
    EXPECT_EQ(profiles->GetCurItemId(), 2u) << "Up moves to the row above";
    Shot("profiles-" + std::to_string(GetInstrumentGlobals().interfaceStyle));
    // Enter chooses "Save settings as new profile": the name entry opens (Escape leaves it).
    ui.ScriptKey(VK_ESCAPE);
    PageKey(VK_RETURN);
    EXPECT_EQ(ui.ScriptLeft(), 0u) << "Enter opened the name entry";
    EXPECT_EQ(launcher->GetSecondList(), profiles);
    PageKey(VK_ESCAPE);
    EXPECT_EQ(launcher->GetSecondList(), nullptr) << "Escape closes the list";

    launcher->OnSettingsMenu(0, 16, text);
    ui.RunUntilIdle();
    launcher->UpdateSoftKeys();
    MyListBox* sensors = launcher->GetMenuList();
    ASSERT_NE(sensors, nullptr);
    const UINT row = sensors->GetCurIndex();
    Shot("sensor-menu-" + std::to_string(GetInstrumentGlobals().interfaceStyle));
    PageKey(VK_DOWN);
    EXPECT_NE(sensors->GetCurIndex(), row) << "Down moves in the sensor menu";
    PageKey(VK_ESCAPE);
    EXPECT_EQ(launcher->GetMenuList(), nullptr) << "Escape closes the sensor menu";

    EXPECT_EQ(main.Count(0x800A), 0) << "no module was opened";
    EXPECT_EQ(launcher->GetFocusedIndex(), 2);
    main.posted.clear();
    PageKey(VK_RETURN);
    EXPECT_EQ(main.Count(0x800A), 1) << "the tiles have Enter back";
  }

  std::wstring iconsFile_;
  RECT savedPageArea_{};
  std::unique_ptr<ScreenLauncher> launcher;
};

// The style-2 module list has 14 modules; hiding one leaves 13.
constexpr char kHideMcsa[] = R"({"hidden": {"MCSA": true}})";

TEST_F(LauncherScene, ThirteenIconsInThreeByFourMakeTwoPagesAndTheArrowsWalkColumnsAndPages) {
  WriteText(iconsFile_, kHideMcsa);
  UseThreeByFourArea();
  Open();
  ASSERT_EQ(launcher->GetIconCount(), 13);
  EXPECT_EQ(launcher->GetColumns(), 3);
  EXPECT_EQ(launcher->GetRows(), 4);
  EXPECT_EQ(launcher->GetIconsPerPage(), 12);
  EXPECT_EQ(launcher->GetPageCount(), 2);
  EXPECT_EQ(launcher->GetFocusedIndex(), 0);
  ASSERT_EQ(launcher->GetDotRects().size(), 2u);
  // Only the first page's icons are shown.
  EXPECT_TRUE(launcher->GetIcon(11)->IsWindowVisible());
  EXPECT_FALSE(launcher->GetIcon(12)->IsWindowVisible());

  struct Step {
    int from;
    UINT key;
    int to;
  };
  const Step steps[] = {
      {11, VK_DOWN, 12},   // row 3, column 2 of page 0: the first icon of page 1
      {12, VK_DOWN, 0},    // the cells after it are empty: back to page 0
      {12, VK_RIGHT, 0},   // after the last icon
      {0, VK_LEFT, 12},    // before the first
      {0, VK_DOWN, 3},     // the next row of the same column
      {9, VK_DOWN, 1},     // from the last row to the first row of the next column
      {1, VK_UP, 9},       // and back
      {0, VK_UP, 12},      // from page 0 up wraps to the last page's last icon that exists
      {4, VK_RIGHT, 5},
  };
  for (const Step& s : steps) {
    launcher->SetFocusIcon(s.from);
    ui.RunUntilIdle();
    PageKey(s.key);
    EXPECT_EQ(launcher->GetFocusedIndex(), s.to) << "from " << s.from << " key " << s.key;
    EXPECT_EQ(launcher->GetPageOnView(), s.to / 12);
    EXPECT_EQ(launcher->GetIcon(s.to)->IsWindowVisible(), TRUE);
  }
  launcher->SetFocusIcon(12);
  ui.RunUntilIdle();
  EXPECT_FALSE(launcher->GetIcon(0)->IsWindowVisible());
  Shot("page-2-with-dots");
}

TEST_F(LauncherScene, TheIconsFileHidesOnlyModulesMappedToTrue) {
  struct Case {
    const char* json;
    bool routeShown;
  };
  const Case cases[] = {
      {R"({"hidden": {"route": true}})", false},
      {R"({"hidden": {"route": false}})", true},
      {R"({"hidden": {"route": "yes"}})", true},
      {R"({"hidden": {"route": )", true},  // broken file
      {R"({"shown": {"route": true}})", true},
      {"", true},
  };
  for (const Case& c : cases) {
    WriteText(iconsFile_, c.json);
    Open();
    const std::vector<int> modules = Modules();
    EXPECT_EQ(std::count(modules.begin(), modules.end(), 2) == 1, c.routeShown) << c.json;
    EXPECT_EQ(modules.size(), c.routeShown ? 14u : 13u) << c.json;
    Close();
  }
}

TEST_F(LauncherScene, OnePageHasNoDotsAndSwipesDoNothing) {
  Open();  // the whole page area: every icon fits
  ASSERT_EQ(launcher->GetPageCount(), 1);
  EXPECT_TRUE(launcher->GetDotRects().empty());
  const CRect client = GetClientRectScreen(launcher.get());
  ui.PressAt(POINT{client.right - 20, client.bottom - 20});
  ui.MoveTo(POINT{client.left + 10, client.bottom - 20});
  ui.ReleaseAt(POINT{client.left + 10, client.bottom - 20});
  ui.RunUntilIdle();
  EXPECT_EQ(launcher->GetPageStart(), 0);
  Shot("one-page");
}

TEST_F(LauncherScene, ADragBeyondTheStripWidthAndADotTapChangeThePage) {
  WriteText(iconsFile_, kHideMcsa);
  UseThreeByFourArea();
  Open();
  ASSERT_EQ(launcher->GetPageCount(), 2);
  const CRect client = GetClientRectScreen(launcher.get());
  const int strip = launcher->GetDotStrip().Width();
  ASSERT_GT(strip, 0);
  const POINT start{client.left + strip + 40, client.top + 40};
  // A move of exactly the strip width is not enough; one pixel more is.
  ui.PressAt(start);
  ui.MoveTo(POINT{start.x - strip, start.y});
  ui.RunUntilIdle();
  EXPECT_EQ(launcher->GetPageStart(), 0);
  ui.MoveTo(POINT{start.x - strip - 1, start.y});
  ui.ReleaseAt(POINT{start.x - strip - 1, start.y});
  ui.RunUntilIdle();
  EXPECT_EQ(launcher->GetPageStart(), 12);
  EXPECT_EQ(launcher->GetFocusedIndex(), 12);

  // A tap on the first dot (its hit rectangle reaches beyond the dot) shows page 0.
  const CRect dot = launcher->GetDotRects()[0];
  const CPoint origin = client.TopLeft();
  ui.Tap(POINT{origin.x + dot.left - dot.Width() / 2, origin.y + dot.CenterPoint().y});
  ui.RunUntilIdle();
  EXPECT_EQ(launcher->GetPageStart(), 0);
  EXPECT_EQ(launcher->GetFocusedIndex(), 0);
}

TEST_F(LauncherScene, TheLastModuleIsRefocusedAndEnterAsksTheMainWindowForIt) {
  Open();
  const std::vector<int> modules = Modules();
  const int index = 4;
  launcher->SetFocusIcon(index);
  ui.RunUntilIdle();
  Close();
  EXPECT_EQ(LastLauncherModul, modules[index]);
  Open();
  EXPECT_EQ(launcher->GetFocusedIndex(), index);
  main.posted.clear();
  PageKey(VK_RETURN);
  ASSERT_EQ(main.Count(0x800A), 1);
  EXPECT_EQ(main.posted.back().w, 0u);
  EXPECT_EQ(main.posted.back().l, modules[index]);
}

// After a settings dialog opened from the launcher (here About, closed with Enter), the tile
// that had the focus has it again, and the first Enter opens its module.
TEST_F(LauncherScene, ASettingsDialogGivesTheFocusBackToTheTileThatHadIt) {
  Open();
  const std::vector<int> modules = Modules();
  launcher->SetFocusIcon(3);
  ui.RunUntilIdle();
  ui.ScriptKey(VK_RETURN);
  CString text;
  launcher->OnSettingsMenu(0, 24, text);
  ui.RunUntilIdle();
  EXPECT_EQ(ui.ScriptLeft(), 0u) << "the dialog took the key";
  EXPECT_EQ(launcher->GetFocusedIndex(), 3);
  main.posted.clear();
  PageKey(VK_RETURN);
  ASSERT_EQ(main.Count(0x800A), 1);
  EXPECT_EQ(main.posted.back().l, modules[3]);
}

// MENU left with Escape: the tile drawn with the focus has it, and the first Enter opens its
// module, the first arrow moves from it.
TEST_F(LauncherScene, AfterMenuIsLeftTheFirstKeyActsOnTheFocusedTile) {
  Open();
  const std::vector<int> modules = Modules();
  struct Case {
    UINT key;
    int focusedAfter;  // -1: the key asks for the tile's module
  };
  for (const Case& c : {Case{VK_RETURN, -1}, Case{VK_RIGHT, 4}}) {
    launcher->SetFocusIcon(3);
    ui.RunUntilIdle();
    ui.ScriptKey(VK_ESCAPE);
    launcher->OpenMainMenu();
    ui.RunUntilIdle();
    EXPECT_EQ(ui.ScriptLeft(), 0u) << "Escape left the menu";
    EXPECT_EQ(launcher->GetFocusedIndex(), 3) << "the tile has the focus again";
    Shot("after-menu");
    main.posted.clear();
    PageKey(c.key);
    if (c.focusedAfter < 0) {
      ASSERT_EQ(main.Count(0x800A), 1);
      EXPECT_EQ(main.posted.back().l, modules[3]);
    } else {
      EXPECT_EQ(main.Count(0x800A), 0);
      EXPECT_EQ(launcher->GetFocusedIndex(), c.focusedAfter);
    }
  }
}

TEST_F(LauncherScene, TheProfileListAndTheSensorMenuAnswerTheKeys) { ExpectListsAnswerTheKeys(); }

TEST_F(LauncherScene, TheSettingsExportNeverReplacesACopyAndSaysSo) {
  Open();
  const std::wstring disc = AppPaths::Get().FlashDiscDir;
  std::filesystem::create_directories(std::filesystem::path(disc));
  const std::wstring copy = JoinPath(disc, L"KT9.cfg.cpy");
  std::filesystem::remove(std::filesystem::path(copy));
  // What an export killed half-way left under the temporary name stands in no one's way.
  WriteText(copy + L".tmp", "a part");
  ui.ScriptKey(VK_F2);  // Yes
  EXPECT_TRUE(launcher->ExportConfig());
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(copy)));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copy + L".tmp")));
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(copy)),
            std::filesystem::file_size(std::filesystem::path(GetSettingsStore().GetOwnFile().GetString())));

  // A copy already there stays as it is, and the user is told.
  WriteText(copy, "the earlier copy");
  bool told = false;
  CString text;
  text.Format(L"%s: copy already exists", copy);
  ui.ScriptKey(VK_F2);
  ui.ScriptCall([&] { told = FindChildWindow(&main, text) != nullptr; });
  ui.ScriptKey(VK_RETURN);
  EXPECT_FALSE(launcher->ExportConfig());
  EXPECT_TRUE(told);
  std::ifstream in(std::filesystem::path(copy), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "the earlier copy");

  // No: nothing happens.
  ui.ScriptKey(VK_F3);
  EXPECT_FALSE(launcher->ExportConfig());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A shortcut key shows what it does: one whose command this machine never runs (Brightness
// without power management) looks unavailable and does nothing; one without a command opens
// the shortcuts dialog and looks available; one with a command that runs looks available.
TEST_F(LauncherScene, AShortcutKeyWhoseCommandNeverRunsLooksUnavailable) {
  struct KeepShortcuts {
    std::vector<std::uint32_t> saved = GetInstrumentGlobals().shortcuts;
    ~KeepShortcuts() { GetInstrumentGlobals().shortcuts = saved; }
  } keep;
  ASSERT_FALSE(GetPowerManagement().IsAvailable());
  std::vector<std::uint32_t>& table = GetInstrumentGlobals().shortcuts;
  ASSERT_GE(table.size(), 9u);
  table[1] = 5;   // Brightness
  table[2] = 0;   // none
  table[3] = 9;   // Date/Time
  table[4] = 17;  // Camera, never
  Open();
  launcher->UpdateSoftKeys();
  SoftKeyBar& bar = GetSoftKeyBar();
  const struct {
    int key;
    const wchar_t* label;
    bool enabled;
  } keys[] = {{1, L"Brightness", false}, {2, L".", true}, {3, L"Date/Time", true}, {4, L"Camera", false}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(bar.GetKeyText(k.key), CString(k.label));
    EXPECT_EQ(bar.IsKeyIndexEnabled(k.key), k.enabled);
  }
  Shot("shortcut-keys");
}

class ClassicLauncherScene : public LauncherScene {
 protected:
  ClassicLauncherScene() : LauncherScene(1) {}
};

TEST_F(ClassicLauncherScene, TheProfileListAndTheSensorMenuAnswerTheKeys) { ExpectListsAnswerTheKeys(); }

// The function button with the start picture opens the focused module, and says so.
TEST_F(ClassicLauncherScene, TheStartButtonIsLabelledForWhatItDoes) {
  Open();
  launcher->UpdateSoftKeys();
  const ButtonPanelEntry& start = GetStandardPanel().GetEntry(12, 0);
  EXPECT_EQ(start.ShownText(), CString(L"START"));
  EXPECT_NE(start.enabled, 0);
  main.posted.clear();
  PageKey(VK_RETURN);
  EXPECT_EQ(main.Count(0x800A), 1) << "the focused module was asked for";
  Shot("classic-start-button");
}

// F10 and Escape held with the sensor key hide the mouse cursor and show it again, though the
// start-up raised the display count; the cursor's own state decides, not what the launcher
// did last (another launcher may have shown it meanwhile).
TEST_F(ClassicLauncherScene, TheServiceCombinationHidesAndShowsTheMouseCursor) {
  Open();
  const auto count = [] {
    const int raised = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return raised - 1;
  };
  const int before = count();
  ShowCursor(TRUE);  // as the start-up does
  ui.PostKeyDown(VK_F10);
  ui.PostKeyDown(VK_ESCAPE);
  ui.RunUntilIdle();
  ASSERT_TRUE(pm::IsCursorShown());
  EXPECT_TRUE(launcher->OpenSensorMenu());
  EXPECT_FALSE(pm::IsCursorShown());
  while (ShowCursor(TRUE) < 0) {
  }
  EXPECT_TRUE(launcher->OpenSensorMenu());
  EXPECT_FALSE(pm::IsCursorShown());
  EXPECT_TRUE(launcher->OpenSensorMenu());
  EXPECT_TRUE(pm::IsCursorShown());
  EXPECT_EQ(launcher->GetMenuList(), nullptr) << "the combination opens no sensor menu";
  ui.PostKeyUp(VK_ESCAPE);
  ui.PostKeyUp(VK_F10);
  ui.RunUntilIdle();
  for (int now = count(); now != before; now = count()) ShowCursor(now < before ? TRUE : FALSE);
}

TEST_F(ClassicLauncherScene, FTenAndEscapeHeldWithTheExitKeyLogTheTerminatingShortcut) {
  Open();
  {
    MainLogCapture log;
    PageKey(VK_F9);  // the exit key alone
    EXPECT_TRUE(Contains(log.Lines(), "exit button pressed"));
    EXPECT_FALSE(ShutdownBlocked);
  }
  EXPECT_EQ(main.Count(0x800A), 1);
  MainLogCapture log;
  ui.PostKeyDown(VK_F10);
  ui.PostKeyDown(VK_ESCAPE);
  ui.RunUntilIdle();
  PageKey(VK_F9);
  ui.PostKeyUp(VK_ESCAPE);
  ui.PostKeyUp(VK_F10);
  ui.RunUntilIdle();
  EXPECT_TRUE(Contains(log.Lines(), "terminating shortcut pressed"));
  EXPECT_TRUE(ShutdownBlocked);
  // Like the plain exit it asks the main window to close the program.
  EXPECT_EQ(main.Count(0x800A), 2);
  EXPECT_EQ(main.posted.back().l, 0);
  Shot("classic");
}

}  // namespace
