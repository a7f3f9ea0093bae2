// The project module bases with a test page and window registered for row 19 of the test's
// own main window and opened from that tile: the project list and its commands, the name
// entry, the questions, opening and closing a project, the keys and buttons of each state,
// the measurement road on the software boards with the demonstration source, the common
// font of the window's displays, and the bad input a user or a module can bring.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowScene.h"
#include "ProjectPage2.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "boards/RecordWriting.h"
#include "controls/SolidWnd.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "boards/BoardProcessValues.h"
#include "controls/keys/UsbManager.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/JobSteps.h"
#include "engine/MeasEngine.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/ScreenLauncher.h"
#include "shell/ShownHeader.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kModule = 19;

// No data volume for the lifetime of the object: the configured stand-in folder is emptied.
class NoDataVolume {
 public:
  NoDataVolume() : saved_(Paths().FlashDiscDir) { Paths().FlashDiscDir.clear(); }
  ~NoDataVolume() { Paths().FlashDiscDir = saved_; }
  NoDataVolume(const NoDataVolume&) = delete;
  NoDataVolume& operator=(const NoDataVolume&) = delete;

 private:
  static AppPaths& Paths() { return const_cast<AppPaths&>(AppPaths::Get()); }
  std::wstring saved_;
};

class ProjectPage2Test : public MainWindowScene {
 protected:
  explicit ProjectPage2Test(int style = 2) : MainWindowScene(style) {}

  void SetUp() override {
    MainWindowScene::SetUp();
    CKT9Dlg::RegisterModulePage(kModule, [this](const CString& argument) {
      auto made = std::make_unique<TestProjectPage>();
      made->SetStartProject(argument);
      made->usesPreview = usesPreview;
      made->failOpen = failOpen;
      made->whileOpening = whileOpening;
      made->configure = configure;
      return made;
    });
    Make();
  }

  void TearDown() override {
    Destroy();
    fs::remove(fs::path(AppPaths::Get().GetDemoPath()) / "fifty.txt");
    MainWindowScene::TearDown();
  }

  fs::path ModuleFolder() const { return fs::path(AppPaths::Get().DataDir) / "KT9testproject"; }
  fs::path DiscFolder() const { return fs::path(AppPaths::Get().FlashDiscDir) / "KT9testproject"; }

  // A project with its settings and, when measured, one data file.
  void MakeProject(const std::string& name, bool measured = false) {
    WriteTextFile((ModuleFolder() / name / "settings.txt").wstring(), "speed 1480");
    if (measured) WriteTextFile((ModuleFolder() / name / "data" / "run1.bin").wstring(), "0123");
  }

  // Focuses the row 19 tile of the launcher and presses Enter, as a user opens the page.
  void OpenFromTile() {
    ScreenLauncher* launcher = dlg->GetLauncher();
    ASSERT_NE(launcher, nullptr);
    int index = -1;
    for (int i = 0; i < launcher->GetIconCount(); ++i)
      if (launcher->GetIconModule(i) == kModule) index = i;
    ASSERT_GE(index, 0);
    launcher->SetFocusIcon(index);
    Key(VK_RETURN);
    page = dynamic_cast<TestProjectPage*>(dlg->GetModulePage());
    ASSERT_NE(page, nullptr);
  }

  MySelectDlg* List() const { return page->GetProjectList(); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    if (List() == nullptr) return rows;
    for (UINT i = 0; i < List()->GetCellCount(); ++i) {
      CString text;
      List()->GetRowText(i, text);
      rows.push_back(ProjectNarrow(text));
    }
    return rows;
  }
  std::string Current() const { return List() != nullptr ? ProjectNarrow(List()->GetCurText()) : std::string(); }
  void Check(const char* name) {
    const int row = List()->FindRowByText(CString(fs::path(name).wstring()));
    ASSERT_GE(row, 0) << name;
    List()->GetCell(static_cast<UINT>(row))->checkMark = 1;
  }

  // The module menu's rows as "text=id", a "-" after a disabled one.
  std::vector<std::string> Menu() {
    MyListBox menu;
    page->FillModuleMenu(&menu);
    std::vector<std::string> rows;
    for (UINT i = 0; i < menu.GetCellCount(); ++i) {
      rows.push_back(ProjectNarrow(menu.GetCell(i)->GetText()) + "=" + std::to_string(menu.GetCell(i)->id) +
                     (menu.GetCell(i)->canTakeFocus ? "" : "-"));
    }
    return rows;
  }
  void Command(int id) {
    CString text;
    page->OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }

  template <class T>
  T* FindOpen() {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
  }
  // Records the open entry's text or the open box's caption when the script gets there.
  void ReadOpen(std::vector<std::string>& seen, const std::string& shot = std::string()) {
    ui.ScriptCall([this, &seen, shot] {
      if (!shot.empty()) Shot(shot);
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen.push_back("box " + ProjectNarrow(box->CaptionLabel().GetStoredText()));
      } else if (auto* entry = FindOpen<CTextEditDlg>()) {
        seen.push_back("entry " + ProjectNarrow(GetWindowTextOf(&entry->Edit())));
      }
    });
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
  }
  void ClearEntry() {
    for (int i = 0; i < 60; ++i) ui.ScriptKey(VK_BACK);
  }
  void FinishJobDialog() {
    ui.ScriptCall([this] {
      if (auto* dialog = FindOpen<GuiLongProcessDlg>()) {
        ASSERT_TRUE(WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
      }
    });
  }

  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "project-page";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(*dlg, (dir / (name + ".png")).wstring())) << name;
  }

  // The boards play the 50 Hz demonstration signal.
  void DemonstrationSource() {
    GetInstrument().InitCnt(2, 2);
    SetFilterCoefFolder(CommittedCoefFolder());
    GetUsbManager() = UsbManager();
    KeypadBusy::SetBusy(false);
    const fs::path demo(AppPaths::Get().GetDemoPath());
    fs::create_directories(demo);
    fs::copy_file(fs::path(PM_TEST_DATA_DIR).parent_path() / "engine" / "fifty.txt", demo / "fifty.txt",
                  fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"fifty.txt"));
  }
  // Polls until the engine has ended by itself (real time as a guard only).
  // Polls until the measurement has ended. Real time is a guard against one that never ends,
  // nothing more: a loaded machine takes many polls for what takes a few alone.
  void MeasureToTheEnd() {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (page->IsMeasuring() && std::chrono::steady_clock::now() < guard) {
      ui.AdvanceClock(125);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(page->IsMeasuring()) << "the measurement did not end";
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& line : page->log) n += line == call ? 1 : 0;
    return n;
  }

  TestProjectPage* page = nullptr;
  bool usesPreview = false;
  std::set<std::wstring> failOpen;
  std::function<void(TestProjectWnd&)> configure;
  std::function<void()> whileOpening;
};

TEST_F(ProjectPage2Test, AnEmptyModuleFolderGivesAnEmptyListWithOnlyNew) {
  fs::create_directories(ModuleFolder());
  OpenFromTile();
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(ProjectNarrow(List()->options.title), "Project List");
  EXPECT_TRUE(List()->IsCheckOnSelect());
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
  EXPECT_EQ(Menu(), (std::vector<std::string>{"New=1", "Copy=5-", "Rename=6-", "Delete=7-", "Clear Data=8-",
                                              "Export=11-"}));
  // Soft key 6 opens the list's module menu, labelled "Project"; the list's keys are its own.
  EXPECT_EQ(ProjectNarrow(GetSoftKeyBar().GetKeyText(6)), "Project");
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(9));
  EXPECT_FALSE(GetSoftKeyBar().IsKeyIndexEnabled(8));
  Shot("empty-list");
}

TEST_F(ProjectPage2Test, AStartProjectThatOpensSkipsTheListAndOneThatFailsShowsTheError) {
  MakeProject("Rotor01");
  MakeProject("Fan");
  failOpen = {L"Fan"};
  dlg->OpenModule(kModule, L"Rotor01");
  ui.RunUntilIdle();
  page = dynamic_cast<TestProjectPage*>(dlg->GetModulePage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(List(), nullptr);
  ASSERT_NE(page->Window(), nullptr);
  EXPECT_EQ(ProjectNarrow(page->GetTitle()), "Rotor01");
  EXPECT_EQ(ProjectNarrow(page->StatusBar().GetPane(0).mainText), "Rotor Rotor01");
  EXPECT_EQ(page->log, (std::vector<std::string>{"CreateProjectWindow Rotor01", "OnProjectOpened", "SetupSoftKeys"}));
  // The window fills the work area below the header.
  const CRect work = page->GetWorkRect();
  CRect placed;
  page->Window()->GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed, work);
  Shot("open-window");

  std::vector<std::string> seen;
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);
  dlg->OpenModule(kModule, L"Fan");
  ui.RunUntilIdle();
  page = dynamic_cast<TestProjectPage*>(dlg->GetModulePage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Error while opening project"}));
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan", "Rotor01"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ProjectPage2Test, EnterOpensTheRowAndStopReturnsToTheListWithThatRowSelected) {
  MakeProject("Alpha");
  MakeProject("Rotor01");
  MakeProject("Zeta");
  OpenFromTile();
  List()->SelectByText(L"Rotor01");
  Key(VK_RETURN);
  ASSERT_NE(page->Window(), nullptr);
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(ProjectNarrow(page->GetTitle()), "Rotor01");
  // Escape reaches the page's stop key; the window does not handle it.
  page->log.clear();
  Key(VK_ESCAPE);
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
  EXPECT_EQ(Current(), "Rotor01");
  EXPECT_EQ(page->log, (std::vector<std::string>{"OnStopKey", "CloseProject"}));
  // A busy window, or one that handles the stop key itself, keeps the project open.
  for (bool busy : {true, false}) {
    List()->SelectByText(L"Zeta");
    Key(VK_RETURN);
    ASSERT_NE(page->Window(), nullptr);
    page->Window()->busy = busy;
    page->Window()->handlesStop = !busy;
    Key(VK_ESCAPE);
    ASSERT_NE(page->Window(), nullptr) << busy;
    // Exit asks only whether the window is busy.
    EXPECT_TRUE(page->Exit());
    ASSERT_EQ(page->Window() != nullptr, busy);
    if (page->Window() == nullptr) continue;
    page->Window()->busy = false;
    EXPECT_TRUE(page->Exit());
    EXPECT_EQ(page->Window(), nullptr);
    EXPECT_EQ(Current(), "Zeta");
  }
  // Escape in the list leaves the page for the launcher.
  Key(VK_ESCAPE);
  EXPECT_NE(dlg->GetLauncher(), nullptr);
}

// A module asks for settings while its project opens, and the page is left meanwhile (Home in
// the question, or the module switched): the question ends, and the page opens and shows
// nothing more.
TEST_F(ProjectPage2Test, APageLeftWhileItsProjectOpensOpensAndShowsNothingMore) {
  whileOpening = [] { ShowMessage(L"Basic Settings", L"A question of the module"); };
  MakeProject("Rotor01");
  OpenFromTile();
  List()->SelectByText(L"Rotor01");
  ui.ScriptCall([this] { dlg->PostMessage(Screen::kLeaveMessage, 0, 0); });
  Key(VK_RETURN);
  ui.RunUntilIdle();
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "no box is shown over the launcher";
  EXPECT_EQ(dlg->GetModulePage(), nullptr);
  ASSERT_NE(dlg->GetLauncher(), nullptr);
  EXPECT_EQ(CurrentPage, dlg->GetLauncher());
  // Nothing of the page is left over the launcher.
  for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true)) {
    EXPECT_EQ(dynamic_cast<MySelectDlg*>(w), nullptr);
    EXPECT_EQ(dynamic_cast<Project2Wnd*>(w), nullptr);
  }
  Shot("left-while-opening");
}

TEST_F(ProjectPage2Test, TheModuleMenuOffersWhatTheCheckedRowsAndTheVolumeAllow) {
  MakeProject("Blower", true);
  MakeProject("Fan");
  MakeProject("Pump");
  MakeProject("Wrecked");
  // Its data cannot be read: the module's reader throws.
  fs::create_directories(ModuleFolder() / "Wrecked");
  WriteTextFile((ModuleFolder() / "Wrecked" / "data").wstring(), "not a folder");
  OpenFromTile();
  struct Case {
    const char* name;
    std::vector<const char*> checked;
    const char* current;
    bool volume;
    std::vector<std::string> menu;
  } cases[] = {
      {"current row measured", {}, "Blower", true,
       {"New=1", "Copy=5", "Rename=6", "Delete=7", "Clear Data=8", "Export=11"}},
      {"current row without data", {}, "Fan", true,
       {"New=1", "Copy=5", "Rename=6", "Delete=7", "Clear Data=8-", "Export=11"}},
      {"one checked without data", {"Pump"}, "Blower", true,
       {"New=1", "Copy=5-", "Rename=6-", "Delete=7", "Clear Data=8-", "Export=11"}},
      {"two checked, one measured", {"Fan", "Blower"}, "Fan", true,
       {"New=1", "Copy=5-", "Rename=6-", "Delete=7", "Clear Data=8", "Export=11"}},
      {"unreadable data", {"Wrecked"}, "Fan", true,
       {"New=1", "Copy=5-", "Rename=6-", "Delete=7", "Clear Data=8-", "Export=11"}},
      {"no data volume", {}, "Blower", false, {"New=1", "Copy=5", "Rename=6", "Delete=7", "Clear Data=8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (UINT i = 0; i < List()->GetCellCount(); ++i) List()->GetCell(i)->checkMark = 0;
    for (const char* name : c.checked) Check(name);
    List()->SelectByText(CString(fs::path(c.current).wstring()));
    if (c.volume) {
      EXPECT_EQ(Menu(), c.menu);
    } else {
      NoDataVolume none;
      EXPECT_EQ(Menu(), c.menu);
    }
  }
  // The page's menu key opens it over the list.
  for (UINT i = 0; i < List()->GetCellCount(); ++i) List()->GetCell(i)->checkMark = 0;
  EXPECT_TRUE(page->OpenModuleMenu());
  ui.RunUntilIdle();
  ASSERT_NE(page->GetMenuList(), nullptr);
  Shot("list-module-menu");
  Key(VK_ESCAPE);
  EXPECT_EQ(page->GetMenuList(), nullptr);
}

TEST_F(ProjectPage2Test, NewProposesTheFirstFreeNumberAndAFailureAsksAgainWithTheTypedText) {
  fs::create_directories(ModuleFolder());
  OpenFromTile();
  std::vector<std::string> seen;
  ReadOpen(seen, "name-entry");
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject2::kNew);
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Rotor01" / "settings.txt"));
  EXPECT_EQ(Current(), "Rotor01");

  ReadOpen(seen);
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulProject2::kNew);
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Rotor01", "entry Rotor02"}));

  // A failing create: the error, then the entry again with what was typed.
  seen.clear();
  page->failCreate = true;
  ClearEntry();
  Type(L"Rig A");
  ui.ScriptKey(VK_RETURN);
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);  // OK on the error
  ReadOpen(seen);
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulProject2::kNew);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Error while creating project", "entry Rig A"}));
  EXPECT_FALSE(fs::exists(ModuleFolder() / "Rig A"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Rotor01"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A box raised by a menu command stands under the page's header, not under the caption of the
// menu that closed: "Error while creating project" after New leaves the list's header in sight.
TEST_F(ProjectPage2Test, TheBoxOfAMenuCommandStandsUnderThePagesHeader) {
  MakeProject("Rotor", true);
  OpenFromTile();
  page->UpdateHeader();
  ui.RunUntilIdle();
  const std::vector<std::string> header = ShownHeader(*page);
  ASSERT_TRUE(page->OpenModuleMenu());
  page->UpdateSoftKeys();
  page->UpdateHeader();
  ui.RunUntilIdle();
  ASSERT_NE(page->GetMenuList(), nullptr);
  ASSERT_NE(ShownHeader(*page), header) << "the menu shows no caption of its own";
  ASSERT_TRUE(page->GetMenuList()->SelectById(ScreenModulProject2::kNew));
  page->failCreate = true;
  std::vector<std::string> seen;
  std::vector<std::string> underBox;
  ClearEntry();
  Type(L"Rig A");
  ui.ScriptKey(VK_RETURN);
  ReadOpen(seen, "create-error-header");
  ui.ScriptCall([&] { underBox = ShownHeader(*page); });
  ui.ScriptKey(VK_RETURN);  // OK on the error
  ui.ScriptKey(VK_ESCAPE);  // the entry again: left
  page->SendMessage(Screen::kMenuNotice, 1, Screen::kModuleMenu);
  ui.RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"box Error while creating project"}));
  EXPECT_EQ(underBox, header);
  EXPECT_EQ(ShownHeader(*page), header);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(ProjectPage2Test, CopyProposesACopyNameAndLeavesTheDataBehind) {
  MakeProject("Rotor", true);
  OpenFromTile();
  List()->SelectByText(L"Rotor");
  std::vector<std::string> seen;
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject2::kCopy);
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Rotor_copy01"}));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Rotor_copy01" / "settings.txt"));
  EXPECT_FALSE(fs::exists(ModuleFolder() / "Rotor_copy01" / "data"));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Rotor" / "data" / "run1.bin"));
  EXPECT_EQ(Current(), "Rotor_copy01");
}

TEST_F(ProjectPage2Test, RenameToTheSameTextEndsAndBadNamesAreRefused) {
  MakeProject("Fan");
  OpenFromTile();
  List()->SelectByText(L"Fan");
  ui.ScriptKey(VK_RETURN);  // the proposal is the old name
  Command(ScreenModulProject2::kRename);
  EXPECT_EQ(Count("RenameProject Fan Fan"), 0);
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Fan"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  // Fifty characters typed: the entry keeps forty-nine.
  ClearEntry();
  Type(std::wstring(50, L'x'));
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject2::kRename);
  EXPECT_TRUE(fs::exists(ModuleFolder() / std::string(49, 'x')));
  EXPECT_EQ(Current(), std::string(49, 'x'));

  // The refused characters, typed from a keyboard beside the entry keys too, are left out as
  // they are typed.
  ClearEntry();
  Type(L"a/b\\c:d*e?f\"g<h>i|j.k");
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject2::kRename);
  EXPECT_EQ(Current(), "abcdefghijk");
  // A name of nothing but them is empty and never reaches the module: the error, then the
  // entry again.
  {
    std::vector<std::string> seen;
    ClearEntry();
    Type(L"..");
    ui.ScriptKey(VK_RETURN);
    ReadOpen(seen);
    ui.ScriptKey(VK_RETURN);
    ReadOpen(seen);
    ui.ScriptKey(VK_ESCAPE);
    const std::size_t before = page->log.size();
    Command(ScreenModulProject2::kRename);
    EXPECT_EQ(page->log.size(), before);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "box Error while renaming project");
    EXPECT_EQ(seen[1], "entry ");
  }
  // A trailing blank is refused with its reason, not dropped behind the user's back (no
  // folder on the volume could carry it); the entry comes back with the name as typed.
  {
    std::vector<std::string> seen;
    ClearEntry();
    Type(L"Fan 2 ");
    ui.ScriptKey(VK_RETURN);
    ui.ScriptCall([&] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen.push_back(ProjectNarrow(box->CaptionLabel().GetStoredText()) + "|" +
                       ProjectNarrow(box->TextLabel().GetStoredText()));
        Shot("name-with-trailing-blank");
      }
    });
    ui.ScriptKey(VK_RETURN);
    ReadOpen(seen);
    Type(L"Fan 2");  // the refused name is selected: typing replaces it
    ui.ScriptKey(VK_RETURN);
    Command(ScreenModulProject2::kRename);
    EXPECT_EQ(seen, (std::vector<std::string>{"Invalid name.|A name cannot end with a blank or a dot", "entry Fan 2 "}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan 2"}));
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ProjectPage2Test, DeleteAsksByCountAndRemovesLocallyAndOnTheVolume) {
  for (const char* name : {"Blower", "Fan", "Pump"}) {
    MakeProject(name);
    WriteTextFile((DiscFolder() / name / "script.hwb").wstring(), "");
  }
  OpenFromTile();
  Check("Blower");
  Check("Pump");
  std::vector<std::string> seen;
  ReadOpen(seen, "delete-question");
  ui.ScriptKey(VK_RETURN);  // Yes
  FinishJobDialog();
  Command(ScreenModulProject2::kDelete);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Delete (2 items)?"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan"}));
  EXPECT_FALSE(fs::exists(DiscFolder() / "Blower"));
  EXPECT_FALSE(fs::exists(DiscFolder() / "Pump"));
  EXPECT_TRUE(fs::exists(DiscFolder() / "Fan"));

  // One row; No keeps it.
  seen.clear();
  ReadOpen(seen);
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulProject2::kDelete);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Delete Fan?"}));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Fan"));
}

TEST_F(ProjectPage2Test, ClearDataGoesOnPastAFailingProjectAndShowsOneError) {
  for (const char* name : {"Blower", "Fan", "Pump"}) MakeProject(name, true);
  OpenFromTile();
  page->failClear = {L"Fan"};
  for (const char* name : {"Blower", "Fan", "Pump"}) Check(name);
  std::vector<std::string> seen;
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);  // Yes to "Clear (3 items)?"
  ReadOpen(seen);
  // The error comes as it happens: "Pump", after "Fan", is not cleared yet.
  bool pumpUntouched = false;
  ui.ScriptCall([&] { pumpUntouched = fs::exists(ModuleFolder() / "Pump" / "data"); });
  ui.ScriptKey(VK_RETURN);  // OK on the one error
  ReadOpen(seen);
  Command(ScreenModulProject2::kClearData);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Clear (3 items)?", "box Error while clearing project"}));
  EXPECT_TRUE(pumpUntouched);
  EXPECT_FALSE(fs::exists(ModuleFolder() / "Blower" / "data"));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Fan" / "data" / "run1.bin"));
  EXPECT_FALSE(fs::exists(ModuleFolder() / "Pump" / "data"));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Pump" / "settings.txt"));
  EXPECT_EQ(Current(), "Blower");
}

TEST_F(ProjectPage2Test, AModuleFolderThatCannotBeMadeIsToldAndNothingIsLost) {
  MakeProject("Fan", true);
  OpenFromTile();
  fs::remove_all(ModuleFolder());
  std::vector<std::string> seen;
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);
  {
    FaultScope faults;
    FailCall("CreateDirectoryW", 1, ERROR_ACCESS_DENIED, 8);
    Command(ScreenModulProject2::kNew);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"box Directory not created"}));
  EXPECT_EQ(Count("CreateProject Rotor01"), 0);
  EXPECT_NE(List(), nullptr);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ProjectPage2Test, PageKeysWhileADialogIsUpStayWithTheDialog) {
  MakeProject("Fan");
  OpenFromTile();
  List()->SelectByText(L"Fan");
  // The page's menu keys (soft keys 6, 7 and 9) while the entry, then the question, is up;
  // each is then left with Escape.
  const UINT pageKeys[] = {VK_F8, VK_F9, VK_F11};
  for (UINT key : pageKeys) ui.ScriptKey(key);
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulProject2::kRename);
  for (UINT key : pageKeys) ui.ScriptKey(key);
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulProject2::kDelete);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan"}));
  EXPECT_EQ(page->GetMenuList(), nullptr);
  EXPECT_EQ(dlg->GetModulePage(), page);
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  Shot("list-after-dialogs");
}

// ---- Keys per state

TEST_F(ProjectPage2Test, KeysByStateGoToThePageOrTheWindow) {
  MakeProject("Fan");
  DemonstrationSource();
  OpenFromTile();
  struct Case {
    const char* state;
    const char* key;
    std::function<bool()> press;
    bool result;
    std::vector<std::string> windowCalls;
  };
  auto caseTable = [this](const char* state) {
    return std::vector<Case>{
        {state, "graph1", [this] { return page->OnGraphKey1(); }, false, {"OnGraphKey1"}},
        {state, "graph2", [this] { return page->OnGraphKey2(); }, false, {"OnGraphKey2"}},
        {state, "graph3", [this] { return page->OnGraphKey3(); }, false, {"OnGraphKey3"}},
        {state, "graph4", [this] { return page->OnGraphKey4(); }, false, {"OnGraphKey4"}},
        {state, "left", [this] { return page->OnArrowLeft(); }, false, {"OnArrowKey 37"}},
        {state, "up", [this] { return page->OnArrowUp(); }, false, {"OnArrowKey 38"}},
        {state, "right", [this] { return page->OnArrowRight(); }, false, {"OnArrowKey 39"}},
        {state, "down", [this] { return page->OnArrowDown(); }, false, {"OnArrowKey 40"}},
    };
  };
  // The list: nothing reaches a window; graph key 3 counts as handled.
  const bool listResults[] = {false, false, true, false, false, false, false, false};
  std::vector<Case> list = caseTable("list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].key);
    page->log.clear();
    EXPECT_EQ(list[i].press(), listResults[i]);
    EXPECT_TRUE(page->log.empty());
  }
  page->log.clear();
  EXPECT_TRUE(page->OnStopKey());
  EXPECT_FALSE(page->OnStartKey());
  EXPECT_TRUE(page->log.empty());
  EXPECT_NE(List(), nullptr);

  ASSERT_TRUE(page->OpenProject(L"Fan"));
  page->CloseList(true);
  for (bool handles : {false, true}) {
    page->Window()->handlesArrows = handles;
    page->Window()->handlesGraphKeys = handles;
    for (Case& c : caseTable("open")) {
      SCOPED_TRACE(std::string(c.key) + (handles ? " handled" : " passed"));
      page->log.clear();
      EXPECT_EQ(c.press(), handles);
      EXPECT_EQ(page->log, c.windowCalls);
    }
  }
  // The start key runs the measurement road; while measuring the stop key stops the engine
  // without asking the window, and a second start does nothing.
  page->Window()->channels = {0};
  page->log.clear();
  EXPECT_FALSE(page->OnStartKey());
  ASSERT_TRUE(page->IsMeasuring());
  EXPECT_EQ(page->log, (std::vector<std::string>{"PrepareMeasurement", "ConfigureInstrument", "GetMeasurementBuffers",
                                                 "SetupSoftKeys"}));
  page->log.clear();
  EXPECT_FALSE(page->OnStartKey());  // a second start does nothing
  EXPECT_TRUE(page->OnStopKey());
  EXPECT_TRUE(page->log.empty());
  MeasureToTheEnd();
  EXPECT_FALSE(page->IsMeasuring());
  EXPECT_EQ(page->log, (std::vector<std::string>{"OnMeasurementStopped", "SetupSoftKeys"}));
  EXPECT_NE(page->Window(), nullptr);
  // Idle again: stop goes to the window first.
  page->Window()->handlesStop = true;
  page->log.clear();
  EXPECT_TRUE(page->OnStopKey());
  EXPECT_EQ(page->log, (std::vector<std::string>{"OnStopKey"}));
  EXPECT_NE(page->Window(), nullptr);
}

// A replayed record's strip, shown over the open project, takes the arrows: the window hears
// none of them and Up ends the running replay; hidden again, the arrows reach the window.
TEST_F(ProjectPage2Test, TheShownRecordStripTakesTheArrowsFromTheWindow) {
  pm::test::TempDir records;
  pm::test::WriteRecord(records.wpath(), L"replay", 8, 0b1);
  struct Replay {
    Replay() { GetInstrumentGlobals().recPreview = 4; }
    ~Replay() {
      GetInstrument().SetHwSource();
      GetInstrumentGlobals().recPreview = 0;
    }
  } replay;
  GetInstrument().InitCnt(1, 1);
  ASSERT_TRUE(GetInstrument().SetRecSource(records.wpath(), L"replay", 0));
  usesPreview = true;
  MakeProject("Fan");
  OpenFromTile();
  ASSERT_TRUE(page->OpenProject(L"Fan"));
  page->CloseList(true);
  LayerWndRecPreview* strip = page->GetRecPreview();
  ASSERT_NE(strip, nullptr);
  page->Window()->handlesArrows = true;
  page->OnGraphKey3();
  ASSERT_TRUE(strip->IsShown());
  page->Window()->channels = {0};
  page->StartMeasurement();
  ASSERT_TRUE(page->IsMeasuring());
  page->log.clear();
  EXPECT_TRUE(page->OnArrowLeft());
  EXPECT_TRUE(page->OnArrowRight());
  EXPECT_TRUE(page->OnArrowDown());
  EXPECT_TRUE(page->IsMeasuring()) << "only Up ends the replay";
  EXPECT_TRUE(page->OnArrowUp());
  MeasureToTheEnd();
  EXPECT_EQ(Count("OnArrowKey 37") + Count("OnArrowKey 38") + Count("OnArrowKey 39") + Count("OnArrowKey 40"), 0);

  page->OnGraphKey3();
  ASSERT_FALSE(strip->IsShown());
  page->log.clear();
  EXPECT_TRUE(page->OnArrowUp());
  EXPECT_EQ(page->log, (std::vector<std::string>{"OnArrowKey 38"}));
}

// ---- Soft keys and buttons

TEST_F(ProjectPage2Test, SoftKeysSixToNineByState) {
  MakeProject("Fan");
  DemonstrationSource();
  OpenFromTile();
  SoftKeyBar& bar = GetSoftKeyBar();
  auto keys = [&bar] {
    std::vector<std::string> out;
    for (int k = 6; k <= 9; ++k) out.push_back(ProjectNarrow(bar.GetKeyText(k)) + (bar.IsKeyIndexEnabled(k) ? "" : "-"));
    return out;
  };
  const std::string module7 = ProjectNarrow(GetShortcutLabel(7));
  const std::string usable7 = IsShortcutUsable(*page, 7) ? "" : "-";
  EXPECT_EQ(keys(), (std::vector<std::string>{"Project", module7 + usable7, "-", "MENU"}));
  // No list and no window: only the stop key.
  page->CloseList(true);
  page->UpdateSoftKeys();
  EXPECT_EQ(keys(), (std::vector<std::string>{"-", "-", "-", "-"}));
  EXPECT_TRUE(bar.IsKeyIndexEnabled(10));
  ASSERT_TRUE(page->OpenProject(L"Fan"));
  page->UpdateSoftKeys();
  EXPECT_EQ(keys(), (std::vector<std::string>{"Rotor", module7 + usable7, "Tools", "MENU"}));
  // The module menu open over the window (soft key 6): the window's menu keys, enabled.
  Key(VK_F8);
  ASSERT_NE(page->GetMenuList(), nullptr);
  EXPECT_EQ(keys(), (std::vector<std::string>{"Rotor", module7 + usable7, "Tools", "MENU"}));
  Shot("window-module-menu");
  Key(VK_ESCAPE);
  Shot("window-menu-closed");
  page->Window()->channels = {0, 1};
  page->StartMeasurement();
  ASSERT_TRUE(page->IsMeasuring());
  page->UpdateSoftKeys();
  EXPECT_EQ(keys(), (std::vector<std::string>{"Rotor-", module7 + "-", "Tools-", "MENU-"}));
  ui.RunUntilIdle();
  Shot("measuring");
  page->StopMeasurement();
  MeasureToTheEnd();
  EXPECT_EQ(keys(), (std::vector<std::string>{"Rotor", module7 + usable7, "Tools", "MENU"}));
}

class ProjectPage2ButtonsTest : public ProjectPage2Test {
 protected:
  ProjectPage2ButtonsTest() : ProjectPage2Test(1) {}
};

TEST_F(ProjectPage2ButtonsTest, FunctionButtonsByStateWithAndWithoutTheRecordPreview) {
  MakeProject("Fan");
  DemonstrationSource();
  ButtonPanel& panel = GetStandardPanel();
  auto button = [&panel](int b) {
    const ButtonPanelEntry& e = panel.GetEntry(b, 0);
    return ProjectNarrow(e.textRef != nullptr ? *e.textRef : e.text) + (e.enabled != 0 ? "" : "-");
  };
  auto buttons = [&](std::initializer_list<int> which) {
    std::vector<std::string> out;
    for (int b : which) out.push_back(button(b));
    return out;
  };
  for (bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "record preview" : "own preview");
    usesPreview = preview;
    // The classic look has no tile for the module; the main window opens it as its opener does.
    dlg->OpenModule(kModule, CString());
    ui.RunUntilIdle();
    page = dynamic_cast<TestProjectPage*>(dlg->GetModulePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(buttons({5, 6, 8, 9}), (std::vector<std::string>{"Project", "Sensors", "Global", "Main\nScreen"}));
    EXPECT_EQ(panel.GetEntry(7, 0).enabled, 0);
    ASSERT_TRUE(page->OpenProject(L"Fan"));
    page->CloseList(true);
    page->UpdateSoftKeys();
    EXPECT_EQ(buttons({5, 6, 7, 8, 9, 12, 2}), (std::vector<std::string>{"Rotor", "Sensors", "Tools", "Global",
                                                                      "Close\nProject", "START", "Close"}));
    // No record replays: the Record button is there, disabled, only with the record preview.
    if (preview) {
      EXPECT_EQ(button(4), "Record-");
    }
    page->Window()->canStart = false;
    page->UpdateSoftKeys();
    EXPECT_EQ(button(12), "START-");
    page->Window()->canStart = true;
    page->StartMeasurement();
    ASSERT_TRUE(page->IsMeasuring());
    page->UpdateSoftKeys();
    EXPECT_EQ(buttons({5, 6, 7, 8, 9, 12, 2}),
              (std::vector<std::string>{"Rotor-", "Sensors-", "Tools-", "Global-", "Close\nProject-", "START-", "STOP"}));
    if (!preview) Shot("buttons-measuring");
    page->StopMeasurement();
    MeasureToTheEnd();
    EXPECT_EQ(button(2), "Close");
    dlg->OpenLauncher();
    ui.RunUntilIdle();
  }
}

// ---- The measurement road

TEST_F(ProjectPage2Test, TheMeasurementRoadOnTheSoftwareBoards) {
  MakeProject("Fan");
  DemonstrationSource();
  OpenFromTile();
  ASSERT_TRUE(page->OpenProject(L"Fan"));
  page->CloseList(true);
  TestProjectWnd& window = *page->Window();
  {
    SCOPED_TRACE("the window refuses the start");
    MainLogCapture log;
    window.prepare = false;
    page->log.clear();
    page->StartMeasurement();
    EXPECT_EQ(page->GetEngine(), nullptr);
    EXPECT_EQ(page->log, (std::vector<std::string>{"PrepareMeasurement"}));
    EXPECT_FALSE(HasLine(log.Lines(), "Starting meas"));
    EXPECT_FALSE(HasLine(log.Lines(), "Meas stopped"));
    window.prepare = true;
  }
  {
    SCOPED_TRACE("the poll timer ticks every 125 ms of the program's clock while measuring");
    // So many averages that the engine is still measuring at the third tick however slow the
    // machine: the demonstration source is read as fast as the engine takes it.
    window.apsAverages = 100000;
    page->StartMeasurement();
    ASSERT_NE(page->GetEngine(), nullptr);
    ui.AdvanceClock(124);
    EXPECT_EQ(window.timerUpdates, 0);
    ui.AdvanceClock(1);
    EXPECT_EQ(window.timerUpdates, 1);
    ui.AdvanceClock(125);
    EXPECT_EQ(window.timerUpdates, 2);
    ui.AdvanceClock(125);
    EXPECT_EQ(window.timerUpdates, 3);
    ASSERT_TRUE(page->IsMeasuring());
    // Stopped at once: the page's graceful stop would wait for all the averages, which a
    // sanitizer build on a loaded machine takes many minutes for.
    page->GetEngine()->Stop(0, false);
    MeasureToTheEnd();
    EXPECT_EQ(page->GetEngine(), nullptr);
    window.apsAverages = 4;
    window.timerUpdates = 0;
    window.stops = 0;
  }
  {
    SCOPED_TRACE("two buffers measure to their end");
    MainLogCapture log;
    page->log.clear();
    page->StartMeasurement();
    ASSERT_NE(page->GetEngine(), nullptr);
    EXPECT_EQ(window.Buffers().size(), 2u);
    EXPECT_TRUE(HasLine(log.Lines(), "Starting meas"));
    MeasureToTheEnd();
    EXPECT_EQ(page->GetEngine(), nullptr);
    EXPECT_EQ(window.stops, 1);
    EXPECT_TRUE(window.engineGoneAtStop);
    EXPECT_TRUE(window.progressAtEachUpdate);
    EXPECT_EQ(MeasProgressUi::Get(), nullptr);
    EXPECT_TRUE(HasLine(log.Lines(), "Meas stopped"));
    for (DataBufferHolder& buffer : window.Buffers()) {
      EXPECT_TRUE(buffer.Get()->HasData());
    }
    const int updates = window.timerUpdates;
    ui.AdvanceClock(1000);
    EXPECT_EQ(window.timerUpdates, updates);  // the timer went with the engine
  }
  struct Refused {
    const char* name;
    UINT answer;
    bool measures;
    std::vector<std::string> boxes;
  } refused[] = {
      {"Run Meas goes on without the refused buffer", VK_RETURN, true, {"box Error"}},
      {"Stop Meas abandons the start", VK_ESCAPE, false, {"box Error"}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    MainLogCapture log;
    window.channels = {0, 40};  // no board has channel 40
    window.stops = 0;
    std::vector<std::string> seen;
    ReadOpen(seen, r.measures ? "refused-buffer" : std::string());
    ui.ScriptKey(r.answer);
    page->StartMeasurement();
    EXPECT_EQ(seen, r.boxes);
    EXPECT_EQ(page->IsMeasuring(), r.measures);
    MeasureToTheEnd();
    EXPECT_EQ(window.stops, 1);
    EXPECT_TRUE(HasLine(log.Lines(), "Meas stopped"));
    if (r.measures) {
      EXPECT_TRUE(window.Buffers()[0].Get()->HasData());
    }
  }
  {
    SCOPED_TRACE("every buffer refused");
    window.channels = {40};
    window.stops = 0;
    std::vector<std::string> seen;
    ReadOpen(seen);
    ui.ScriptKey(VK_RETURN);  // Run Meas
    ReadOpen(seen);
    ui.ScriptKey(VK_RETURN);  // OK
    page->StartMeasurement();
    EXPECT_EQ(seen, (std::vector<std::string>{"box Error", "box Nothing to Meas"}));
    EXPECT_FALSE(page->IsMeasuring());
    EXPECT_EQ(window.stops, 1);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ProjectPage2Test, SwitchingTheModuleWhileMeasuringStopsTheEngineBeforeTheWindowGoes) {
  MakeProject("Fan");
  DemonstrationSource();
  std::vector<std::string> destroyed;
  configure = [&destroyed](TestProjectWnd& window) {
    window.destroyNotes = &destroyed;
    window.channels = {0, 1, 2, 3};
  };
  OpenFromTile();
  ASSERT_TRUE(page->OpenProject(L"Fan"));
  page->CloseList(true);
  page->StartMeasurement();
  ASSERT_TRUE(page->IsMeasuring());
  ui.AdvanceClock(125);
  const HWND window = page->Window()->GetSafeHwnd();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"destroyed"}));
  EXPECT_EQ(MeasProgressUi::Get(), nullptr);
  EXPECT_EQ(pages[kPlainModule].calls, (std::vector<std::string>{"enter"}));
  // Timers and a message for the gone window reach nothing.
  ::PostMessage(window, WM_APP + 3, 0, 0);
  ui.AdvanceClock(1000);
  ui.RunUntilIdle();
  EXPECT_EQ(CWnd::FromHandle(window), nullptr);
}

TEST_F(ProjectPage2Test, AWindowThatCannotBeMadeLeavesTheListAndShowsWhy) {
  MakeProject("Fan");
  MakeProject("Pump");
  failOpen = {L"Pump"};
  OpenFromTile();
  List()->SelectByText(L"Pump");
  std::vector<std::string> seen;
  ReadOpen(seen, "open-error");
  ui.ScriptKey(VK_RETURN);
  Key(VK_RETURN);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Error while opening project"}));
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan", "Pump"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// ---- The window's common font

class ProjectWindowFontTest : public ProjectPage2Test {
 protected:
  static void Place(CWnd& window, const CRect& rect) { window.MoveWindow(&rect); }
};

TEST_F(ProjectWindowFontTest, AllVisibleDisplaysShareTheLargestFontInWhichEveryTextFits) {
  SolidWnd parent(RGB(0, 0, 0));
  ASSERT_TRUE(parent.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), dlg.get(), 77));
  std::vector<std::string> log;
  TestProjectWnd window(&parent, L"Fan", log);
  ASSERT_TRUE(window.CreateIn(&parent));
  EXPECT_EQ(window.GetParentScreen(), nullptr);
  // The second display's text fits in font 12 of its table and not in font 13.
  const CString text = L"Balance grade G2.5";
  CSize size12;
  CSize size13;
  {
    CClientDC dc(&window);
    dc.SelectObject(BoldFontTable()[12]);
    size12 = GetTextSizeInDC(&dc, text);
    dc.SelectObject(BoldFontTable()[13]);
    size13 = GetTextSizeInDC(&dc, text);
  }
  ASSERT_LT(size12.cx + 4, size13.cx);
  struct Case {
    const char* name;
    int width;  // of the second display's content
    int expected;
  } cases[] = {
      {"fits font 12 only", static_cast<int>(size12.cx) + 4, 12},
      {"fits no font", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.ClearLayout();
    Place(window.displays[0], CRect(0, 0, 880, 200));
    Place(window.displays[1], CRect(0, 220, c.width, 220 + size13.cy + 40));
    Place(window.displays[2], CRect(0, 400, 880, 600));
    window.displays[1].SetText(c.width > 2 ? text : CString(L"Balance grade G2.5 of the rotor"), false);
    window.LayoutDisplays();
    EXPECT_EQ(window.displays[0].GetStyle().font, BoldFontTable()[static_cast<std::size_t>(c.expected)]);
    EXPECT_EQ(window.displays[1].GetStyle().font, NormalFontTable()[static_cast<std::size_t>(c.expected)]);
    EXPECT_EQ(window.displays[2].GetStyle().font, NormalFontTable()[static_cast<std::size_t>(c.expected)]);
  }
  // A hidden display is passed over: its text neither lowers the size nor gets the font.
  window.displays[1].GetStyle().hidden = true;
  window.displays[1].GetStyle().font = nullptr;
  window.LayoutDisplays();
  EXPECT_EQ(window.displays[1].GetStyle().font, nullptr);
  EXPECT_NE(window.displays[2].GetStyle().font, NormalFontTable()[0]);
  window.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
}  // namespace pm::test
