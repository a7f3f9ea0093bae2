/*
 * Drives the project page, from list to open project and back, against folders in a temporary
 * directory and checks what it shows and what it asks of its project manager. One test double
 * carries out the requests on disk and logs them, another logs the page's open and close hooks, so
 * tests compare both the resulting files and the order of calls. Commands open dialogs while they
 * run, so key presses and probes are queued on the scene's script before the command is issued,
 * and the expectations follow once it has returned.
 */
#include "shell/ScreenModulProject.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModulScene.h"
#include "common/SeenBoxes.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/UtilsError.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/JobSteps.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/DataVolume.h"
#include "settings/InstrumentGlobals.h"
#include "shell/ProjectManager.h"

namespace {

namespace fs = std::filesystem;

// Projects are the folders of a temporary root; a project has content when it holds "data".
class FolderManager : public ProjectManager {
 public:
  // Tests flip this between steps. It adds the Export Data row to the menu and makes a Yes on
  // closing export the data instead of copying the project to disc.
  bool discData = false;
  // Requests in the order they arrive, logged before the work is done, so refused and failing ones
  // appear too. Tests clear it just before the step they want to compare.
  std::vector<std::string> calls;
  std::string failClearOf;  // ClearProject of this name fails with 24

  bool OffersDiscExport() const override { return true; }
  bool OffersDiscData() const override { return discData; }
  void ListProjects(MySelectDlg& list) override {
    std::vector<std::string> names;
    // Only direct subfolders count as projects; loose files in the root are passed over.
    for (const auto& entry : fs::directory_iterator(rootFolder))
      if (entry.is_directory()) names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, while the tests compare rows by position and rely
    // on Fan coming before Pump.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) AddProjectOption(list, fs::path(name).wstring());
  }
  m7100::Ret CreateProject(const std::wstring& name) override {
    calls.push_back("create " + Narrow(name));
    // create_directory returns false without an error when the folder is already there, and that
    // becomes the refusal code.
    return fs::create_directory(Path(name)) ? m7100::NoError : m7100::ItemExists;
  }
  m7100::Ret CopyProject(const std::wstring& source, const std::wstring& target) override {
    calls.push_back("copy " + Narrow(source) + " " + Narrow(target));
    // Tested first because a recursive copy into an existing folder would mix both projects, or
    // throw at the first file name they share.
    if (fs::exists(Path(target))) return m7100::ItemExists;
    fs::copy(Path(source), Path(target), fs::copy_options::recursive);
    return m7100::NoError;
  }
  m7100::Ret RenameProject(const std::wstring& oldName, const std::wstring& newName) override {
    calls.push_back("rename " + Narrow(oldName) + " " + Narrow(newName));
    // The target is tested before the rename, as some platforms let a rename replace an empty
    // folder. Renaming a project to its own name is therefore refused as well.
    if (fs::exists(Path(newName))) return m7100::ItemExists;
    fs::rename(Path(oldName), Path(newName));
    return m7100::NoError;
  }
  m7100::Ret DeleteProject(const std::wstring& name) override {
    calls.push_back("delete " + Narrow(name));
    fs::remove_all(Path(name));
    return m7100::NoError;
  }
  m7100::Ret ClearProject(const std::wstring& name) override {
    calls.push_back("clear " + Narrow(name));
    // Returns before the file is touched, so a project that fails to clear keeps its content, yet
    // its "clear" entry is already in the log.
    if (Narrow(name) == failClearOf) return m7100::Write;
    // Removes just the content file; the folder and whatever else it holds stay. A project without
    // "data" also reports success, since removing a file that does not exist is no error here.
    fs::remove(Path(name) / "data");
    return m7100::NoError;
  }
  bool HasContent(const std::wstring& name) override { return fs::exists(Path(name) / "data"); }
  int ImportFromDisc() override {
    calls.push_back("import");
    return m7100::NoError;
  }
  bool CanExportData(const std::wstring& name) override { return HasContent(name); }
  void ExportData(const std::vector<std::wstring>& names) override { Record("export data", names); }
  bool CanCopyToDisc(const std::wstring&) override { return true; }
  int CopyToDisc(const std::vector<std::wstring>& names) override {
    Record("copy to disc", names);
    return m7100::NoError;
  }
  void PrepareDiscFolder(const std::wstring& name) override { calls.push_back("prepare " + Narrow(name)); }

  // Names are appended to the root unchecked, so rootFolder must be set before a project is
  // addressed; with an empty root the path would be relative to the working directory.
  fs::path Path(const std::wstring& name) const { return fs::path(rootFolder) / name; }

 private:
  static std::string Narrow(const std::wstring& text) { return fs::path(text).string(); }
  // Joins the action and its projects into one entry, so a call for Pump and Fan would read
  // "export data Pump Fan".
  void Record(const char* what, const std::vector<std::wstring>& names) {
    std::string line = what;
    for (const std::wstring& name : names) line += " " + Narrow(name);
    calls.push_back(line);
  }
};

// A page without real project files: it logs the open and close hooks and lets a test decide what
// happens in the middle of opening. The name "Broken" stands for a project that fails to open.
class ProjectPage : public ScreenModulProject {
 public:
  explicit ProjectPage(FolderManager* manager) { SetProjectManager(manager); }
  std::vector<std::string> events;
  // Stays true in these tests, which steer the question on closing through exportQuestion and the
  // force argument instead.
  bool needsExport = true;

  bool ProjectNeedsExport() override { return needsExport; }
  // Runs in OpenProjectFiles, as a module that asks for settings while its project opens.
  std::function<void()> whileOpening;

  bool OpenProjectFiles(const CString& name) override {
    // Logged before whileOpening runs, so the attempt is on record even when the callback destroys
    // the page's window.
    events.push_back("open " + pm::test::Narrow(name));
    if (whileOpening) whileOpening();
    return name != L"Broken";
  }
  void OnProjectOpened() override { events.push_back("opened"); }
  void CloseProjectFiles(bool force) override { events.push_back(force ? "close forced" : "close"); }
  void StopMeasurement() override {}
  void OnMeasStopped() override {}
  CString GetTitle() override { return GetProjectName(); }
  void SetupSoftKeys() override {
    // The soft keys follow what is on display: while the list window exists its own set is used,
    // otherwise the default set.
    if (GetListWindow() != nullptr) {
      SetListSoftKeys(false);
    } else {
      SetDefaultSoftKeys();
    }
  }
  void SetupButtons() override {}
  void UpdateHeader() override {}
};

// Gives each test a fresh project root with three projects and one page on the scene's main
// window, plus helpers that read the list, the menu and open dialogs as plain strings.
class ScreenModulProjectTest : public pm::test::ScreenScene {
 protected:
  ScreenModulProjectTest() : pm::test::ScreenScene(2, 1225, 864) {}

  void SetUp() override {
    pm::test::ScreenScene::SetUp();
    manager_.rootFolder = (fs::path(root_.path()) / "projects").wstring();
    manager_.discFolderName = L"KT9test";
    manager_.listTitle = L"Test Projects";
    // Creates the root along the way. Pump has content and a subfolder, Fan has no content, and
    // Pump_copy01 occupies the first copy number; the tests depend on these differences.
    fs::create_directories(manager_.Path(L"Pump") / "sub");
    std::ofstream(manager_.Path(L"Pump") / "data") << "values";
    fs::create_directories(manager_.Path(L"Fan"));
    fs::create_directories(manager_.Path(L"Pump_copy01"));
    std::ofstream(manager_.Path(L"Pump_copy01") / "data") << "values";
    // The setting is global to the process, so it is kept here and put back in TearDown, or one
    // test's choice would carry over into the next.
    savedExportQuestion_ = GetInstrumentGlobals().exportQuestion;
  }
  void TearDown() override {
    projectPage_.DestroyWindow();
    GetInstrumentGlobals().exportQuestion = savedExportQuestion_;
    // Closing or copying can leave a folder on the flash disc, outside the temporary root. The
    // name must match discFolderName from SetUp.
    fs::remove_all(fs::path(WaitForFlashDisc()) / "KT9test");
    pm::test::ScreenScene::TearDown();
  }

  // The start project has to be set first, because creating the page already enters it; an empty
  // name leads to the list. A failed assertion here leaves only this helper, and the calling test
  // goes on.
  void Enter(const CString& start = CString()) {
    projectPage_.SetStartProject(start);
    ASSERT_TRUE(projectPage_.CreatePage(&main));  // enters the page
    ui.RunUntilIdle();
  }
  MySelectDlg* List() { return projectPage_.GetListWindow(); }
  // Gives an empty vector both when no list is open and when the list has no rows; tests that care
  // check List() separately.
  std::vector<std::string> ListTexts() {
    std::vector<std::string> texts;
    if (List() == nullptr) return texts;
    for (UINT i = 0; i < List()->GetCellCount(); ++i) {
      CString text;
      List()->GetRowText(i, text);
      texts.push_back(pm::test::Narrow(text));
    }
    return texts;
  }
  std::string Current() { return List() != nullptr ? pm::test::Narrow(List()->GetCurText()) : std::string(); }
  // Needs an open list, as the pointer is used without a check.
  void Select(const wchar_t* name) { List()->SelectByText(name); }
  // The module menu's rows as "text=id" with a "-" for a disabled one.
  std::vector<std::string> Menu() {
    MyListBox menu;
    projectPage_.FillModuleMenu(&menu);
    std::vector<std::string> rows;
    for (UINT i = 0; i < menu.GetCellCount(); ++i) {
      rows.push_back(pm::test::Narrow(menu.GetCell(i)->GetText()) + "=" + std::to_string(menu.GetCell(i)->id) +
                     (menu.GetCell(i)->canTakeFocus ? "" : "-"));
    }
    return rows;
  }
  // Runs a menu command by its id with an empty text. Dialogs it opens are answered from the
  // script, so the answers must be queued before this call.
  void Command(int id) {
    CString text;
    projectPage_.OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  // Records the open entry's text or the open box's caption when the script gets there.
  void ReadOpen(std::vector<std::string>& seen) {
    // The probe runs later and writes through the reference, so the vector must outlive the
    // script. A message box is looked for before an entry, so it is the one recorded if both are
    // open; with neither, nothing is added.
    ui.ScriptCall([this, &seen] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen.push_back("box " + pm::test::Narrow(box->CaptionLabel().GetStoredText()));
      } else if (auto* entry = FindOpen<CTextEditDlg>()) {
        seen.push_back("entry " + pm::test::Narrow(GetWindowTextOf(&entry->Edit())));
      }
    });
  }
  template <class T>
  T* FindOpen() {
    // Searches the windows below the main window and takes the first of the wanted type, or
    // returns null when no such dialog is open.
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
  }
  void ClearEntry() {
    // Sixty presses are more than the 49 characters a name can hold, so the entry ends up empty
    // whatever it started with.
    for (int i = 0; i < 60; ++i) ui.ScriptKey(VK_BACK);
  }

  pm::test::TempDir root_;
  // Declared before the page, which is given its address, so it is constructed earlier and
  // destroyed later than the page.
  FolderManager manager_;
  ProjectPage projectPage_{&manager_};
  bool savedExportQuestion_ = false;
};

TEST_F(ScreenModulProjectTest, EntryShowsTheListOrOpensTheHandedOverProject) {
  Enter();
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Fan", "Pump", "Pump_copy01"}));
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->GetDlgCtrlID(), ScreenModulProject::kProjectList);
  EXPECT_EQ(pm::test::Narrow(List()->options.title), "Test Projects");
  EXPECT_TRUE(List()->IsCheckOnSelect());
  EXPECT_EQ(manager_.calls.front(), "import");  // the data volume is there
  // The title stands centred in the header, as a menu's does, not at the foot of its left end.
  EXPECT_TRUE(projectPage_.StatusBarNew().IsWindowVisible());
  EXPECT_EQ(pm::test::Narrow(projectPage_.StatusBarNew().GetTitle()), "Test Projects");
  Screenshot("project-list");
}

TEST_F(ScreenModulProjectTest, AHandedOverNameOpensWithoutTheListAndAFailingOneShowsIt) {
  Enter(L"Pump");
  EXPECT_EQ(projectPage_.events, (std::vector<std::string>{"open Pump", "opened"}));
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(pm::test::Narrow(projectPage_.GetProjectName()), "Pump");
  // The first page goes before a second one is created on the same main window. There "Broken"
  // makes OpenProjectFiles return false, so no "opened" follows, the name is empty and the list
  // appears.
  projectPage_.DestroyWindow();
  ProjectPage other(&manager_);
  other.SetStartProject(L"Broken");
  ASSERT_TRUE(other.CreatePage(&main));
  EXPECT_EQ(other.events, (std::vector<std::string>{"open Broken"}));
  ASSERT_NE(other.GetListWindow(), nullptr);
  EXPECT_TRUE(other.GetProjectName().IsEmpty());
  other.DestroyWindow();
}

// The page is left while its project opens (its window destroyed under a module's question,
// on the row's Enter or on entry with a handed-over name): it goes on with nothing.
TEST_F(ScreenModulProjectTest, APageLeftWhileItsProjectOpensGoesOnWithNothing) {
  GetInstrumentGlobals().exportQuestion = false;
  projectPage_.whileOpening = [this] { projectPage_.DestroyWindow(); };
  Enter();
  Select(L"Pump");
  EXPECT_TRUE(projectPage_.HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  EXPECT_EQ(projectPage_.events, (std::vector<std::string>{"open Pump"}));
  EXPECT_EQ(projectPage_.GetSafeHwnd(), nullptr);

  ProjectPage other(&manager_);
  other.whileOpening = [&other] { other.DestroyWindow(); };
  other.SetStartProject(L"Pump");
  // The result is not asserted, because the callback destroys the window while CreatePage is still
  // running.
  other.CreatePage(&main);
  ui.RunUntilIdle();
  EXPECT_EQ(other.events, (std::vector<std::string>{"open Pump"}));
  EXPECT_EQ(other.GetListWindow(), nullptr);
}

TEST_F(ScreenModulProjectTest, EnterOpensExitClosesToTheListWithTheProjectSelected) {
  // With the question off, Exit opens no box, so this test needs no scripted answer.
  GetInstrumentGlobals().exportQuestion = false;
  Enter();
  Select(L"Pump");
  EXPECT_TRUE(projectPage_.HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  EXPECT_EQ(projectPage_.events, (std::vector<std::string>{"open Pump", "opened"}));
  EXPECT_EQ(List(), nullptr);
  EXPECT_TRUE(projectPage_.Exit());
  EXPECT_EQ(projectPage_.events.back(), "close");
  EXPECT_TRUE(projectPage_.GetProjectName().IsEmpty());
  EXPECT_EQ(Current(), "Pump");
  // With the export question off the volume folder is only prepared; nothing is copied.
  EXPECT_EQ(manager_.calls.back(), "prepare Pump");
}

// Yes without disc data copies the whole project and prepares nothing. Yes with disc data exports
// the data and then prepares the folder. No only prepares it.
TEST_F(ScreenModulProjectTest, TheExportQuestionCopiesOrPreparesByTheAnswer) {
  GetInstrumentGlobals().exportQuestion = true;
  struct Case {
    bool discData;
    UINT key;
    std::vector<std::string> calls;
  } cases[] = {
      {false, VK_RETURN, {"copy to disc Pump"}},
      {true, VK_RETURN, {"export data Pump", "prepare Pump"}},
      {false, VK_ESCAPE, {"prepare Pump"}},
  };
  Enter();
  for (const Case& c : cases) {
    manager_.discData = c.discData;
    ASSERT_TRUE(projectPage_.OpenProject(L"Pump"));
    // Emptied after opening, so that the comparison covers the closing alone.
    manager_.calls.clear();
    ui.ScriptKey(c.key);  // Yes, or No
    projectPage_.CloseProject(false);
    EXPECT_EQ(manager_.calls, c.calls);
  }
  // Closing by force does not ask.
  ASSERT_TRUE(projectPage_.OpenProject(L"Pump"));
  manager_.calls.clear();
  projectPage_.Close(true);
  EXPECT_EQ(manager_.calls, (std::vector<std::string>{"prepare Pump"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ScreenModulProjectTest, TheCopyProposalSkipsNumbersThatExist) {
  Enter();
  Select(L"Pump");
  std::vector<std::string> seen;
  // Queued ahead of Enter, so it reads the proposal before it is accepted. Pump_copy01 exists from
  // SetUp, hence the expected number is 02.
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);  // take the proposal
  Command(ScreenModulProject::kCopy);
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Pump_copy02"}));
  EXPECT_TRUE(fs::exists(manager_.Path(L"Pump_copy02") / "data"));
  EXPECT_EQ(Current(), "Pump_copy02");
  EXPECT_EQ(manager_.calls.back(), "prepare Pump_copy02");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The manager refuses Pump because that folder exists, which brings up the box. After OK the entry
// returns with the refused name still in it, so it is cleared before Blower is typed and accepted.
TEST_F(ScreenModulProjectTest, ARefusedNameShowsTheCodeAndAsksAgain) {
  Enter();
  Select(L"Fan");
  std::vector<std::string> seen;
  ClearEntry();
  Type(L"Pump");  // taken
  ui.ScriptKey(VK_RETURN);
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);  // OK on the box
  ReadOpen(seen);
  ClearEntry();
  Type(L"Blower");
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject::kRename);
  // Fatal on purpose, since the next lines index both elements.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "box Item exists");
  EXPECT_EQ(seen[1], "entry Pump");
  EXPECT_TRUE(fs::exists(manager_.Path(L"Blower")));
  EXPECT_FALSE(fs::exists(manager_.Path(L"Fan")));
  EXPECT_EQ(Current(), "Blower");
}

TEST_F(ScreenModulProjectTest, NamesKeepToFortyNineCharactersWithoutRefusedOnes) {
  Enter();
  Select(L"Fan");
  ClearEntry();
  // One character over the limit: of 50 typed, the folder name keeps 49.
  Type(std::wstring(50, L'x'));
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject::kRename);
  EXPECT_TRUE(fs::exists(manager_.Path(std::wstring(49, L'x'))));

  Select(std::wstring(49, L'x').c_str());
  std::vector<std::string> seen;
  ClearEntry();
  // Ten refused characters, one between each pair of neighbouring letters, so exactly the eleven
  // letters a to k should remain.
  Type(L"a/b\\c:d*e?f\"g<h>i|j.k");
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulProject::kRename);
  for (const auto& entry : fs::directory_iterator(manager_.rootFolder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find_first_of("./\\|?*<>:\""), std::string::npos) << name;
    EXPECT_LE(name.size(), 49u) << name;
  }
  // Typed on a keyboard beside the entry keys, they are left out as they are typed.
  EXPECT_EQ(seen, (std::vector<std::string>{"entry abcdefghijk"}));
  EXPECT_TRUE(fs::exists(manager_.Path(L"abcdefghijk")));
}

TEST_F(ScreenModulProjectTest, TheMenuNamesTheExportByWhatTheManagerOffers) {
  Enter();
  Select(L"Fan");
  // Fan has no content, so Clear Data is disabled. Without disc data there is a single Export row,
  // with id 13; with it, that row becomes Export Project and Export Data joins as 12.
  EXPECT_EQ(Menu(), (std::vector<std::string>{"Copy=5", "Rename=6", "Delete=7", "Clear Data=8-", "Export=13"}));
  manager_.discData = true;
  Select(L"Pump");
  EXPECT_EQ(Menu(), (std::vector<std::string>{"Copy=5", "Rename=6", "Delete=7", "Clear Data=8", "Export Data=12",
                                              "Export Project=13"}));
  projectPage_.CloseViews();  // no list: nothing enabled
  EXPECT_EQ(Menu(), (std::vector<std::string>{"Copy=5-", "Rename=6-", "Delete=7-", "Clear Data=8-",
                                              "Export Data=12-", "Export Project=13-"}));
}

TEST_F(ScreenModulProjectTest, ClearStopsAtTheFirstFailure) {
  // Added before the page is entered so that the list includes it; it sorts last, behind the
  // project that is made to fail.
  fs::create_directories(manager_.Path(L"Zed"));
  std::ofstream(manager_.Path(L"Zed") / "data") << "values";
  manager_.failClearOf = "Pump_copy01";
  Enter();
  for (UINT i = 0; i < List()->GetCellCount(); ++i) {
    CString text;
    List()->GetRowText(i, text);
    // Ticks Pump, Pump_copy01 and Zed, so the command works on three checked rows rather than on
    // the current one.
    if (text != L"Fan") List()->GetCell(i)->checkMark = 1;
  }
  std::vector<std::string> seen;
  ui.ScriptKey(VK_RETURN);  // Yes to "Clear (3 items)?"
  ReadOpen(seen);
  ui.ScriptKey(VK_RETURN);  // OK on the failure
  manager_.calls.clear();
  Command(ScreenModulProject::kClearData);
  // Pump is cleared and its disc folder prepared, then Pump_copy01 fails: no prepare follows for
  // it, and Zed gets no call.
  EXPECT_EQ(manager_.calls, (std::vector<std::string>{"clear Pump", "prepare Pump", "clear Pump_copy01"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"box Cannot clear item"}));
  EXPECT_FALSE(fs::exists(manager_.Path(L"Pump") / "data"));
  EXPECT_TRUE(fs::exists(manager_.Path(L"Zed") / "data"));  // not reached
  EXPECT_EQ(Current(), "Pump");  // the first chosen row
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ScreenModulProjectTest, DeleteAsksAndRemovesTheChosenProjects) {
  Enter();
  Select(L"Pump_copy01");
  std::vector<std::string> seen;
  ui.ScriptCall([this, &seen] {
    if (auto* box = FindOpen<CMsgDlg>()) seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()));
  });
  ui.ScriptKey(VK_RETURN);  // Yes
  // The deletion runs as a job behind a progress dialog. Waiting for its end message keeps the
  // script from moving on while files are still being removed.
  ui.ScriptCall([this] {
    if (auto* dialog = FindOpen<GuiLongProcessDlg>()) {
      ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
    }
  });
  Command(ScreenModulProject::kDelete);
  EXPECT_EQ(seen, (std::vector<std::string>{"Delete Pump_copy01?"}));
  EXPECT_FALSE(fs::exists(manager_.Path(L"Pump_copy01")));
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Fan", "Pump"}));
  EXPECT_EQ(Current(), "Pump");  // the list became shorter: the last row
}

// A project with a file that cannot be deleted: the box says that it was deleted in part and
// why, and the project stays in the list with what is left of it on disc.
TEST_F(ScreenModulProjectTest, ADeleteThatCannotFinishSaysWhatIsLeftAndKeepsItListed) {
  // Sends error reports to a real message box, so that the scripted box reader can collect the
  // text. The previous sink is kept to be restored.
  const utils::ShowSink previous =
      utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  // Together with "data" this makes three files, so a failure at the second leaves one deleted
  // before it and one still to come.
  for (const char* file : {"a", "b"}) std::ofstream(manager_.Path(L"Pump_copy01") / file) << file;
  Enter();
  Select(L"Pump_copy01");
  std::vector<pm::test::SeenBox> boxes;
  ui.ScriptKey(VK_RETURN);  // Yes
  ui.ScriptCall([this] {
    if (auto* dialog = FindOpen<GuiLongProcessDlg>()) {
      ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
    }
  });
  pm::test::ScriptBoxes(ui, boxes);
  pm::FaultScope faults;
  // Armed only after setup and entry, so that the count starts with the deletion itself: the first
  // DeleteFileW call works and the second is denied.
  pm::FailCall("DeleteFileW", 2, ERROR_ACCESS_DENIED);  // the project's second file
  Command(ScreenModulProject::kDelete);
  // Faults and sink are reset before the first fatal assertion; an early return there would
  // otherwise leave the replaced sink in place for later tests.
  pm::ResetFaults();
  utils::SetShowSink(previous);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(L"Permission denied"), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
  EXPECT_NE(boxes[0].text.find(L"Deleted in part, the rest is kept: Pump_copy01"), std::wstring::npos)
      << pm::WideToUtf8(boxes[0].All());
  ASSERT_TRUE(fs::is_directory(manager_.Path(L"Pump_copy01")));
  // Of its three files, the first went and the one that cannot go stayed; no marker is left.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(manager_.Path(L"Pump_copy01")))
    left.push_back(entry.path().filename().string());
  // The denied file must remain. The third may be gone or not, depending on whether deletion
  // continues past the failure, so one or two files are accepted.
  EXPECT_TRUE(left.size() == 1 || left.size() == 2) << left.size();
  EXPECT_EQ(std::count(left.begin(), left.end(), "error.kt9"), 0);
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Fan", "Pump", "Pump_copy01"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
