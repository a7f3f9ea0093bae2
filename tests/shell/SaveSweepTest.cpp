// The commands that write or delete a file, each with a disc that refuses it: the user sees a
// box that says what was not saved or deleted, with the system's reason; nothing says "saved";
// the files on disc are the old ones; and the page answers keys afterwards.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/McaParams.h"
#include "common/FileFaults.h"
#include "common/SaveSweepChecks.h"
#include "common/SeenBoxes.h"
#include "controls/JobSteps.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/notes/MyDialogNotices.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/log/Ret.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/UtilsError.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "settings/RunupGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/TextCatalogue.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/ProjectManagerForDirectories.h"
#include "shell/ScreenLauncher.h"
#include "shell/ScreenModulProject.h"
#include "controls/lists/MySelectDlg.h"
#include "shell/ScreenScene.h"

namespace pm::test {
namespace {

// A settings command of the menu and the dialog answer that changes what it saves.
struct SettingsSave {
  int id;
  const char* name;
  std::function<void(SettingsDialogs&, int)> answer;  // the dialog changes its record by the round
  // Where the menu offers the command: Touchscreen and Keyboard on the instrument only, Speed
  // Check once enabled.
  std::function<void(InstrumentGlobals&)> offered = [](InstrumentGlobals&) {};
};

const std::vector<SettingsSave>& SettingsSaves() {
  static const std::vector<SettingsSave> saves = {
      {1, "Global Settings",
       [](SettingsDialogs& d, int n) {
         d.globalSettings = [n](InstrumentGlobals& g) { return g.dateFormat = n % 3, true; };
       }},
      {6, "Appearance",
       [](SettingsDialogs& d, int n) {
         d.appearance = [n](InstrumentGlobals& g, int&, bool&) { return g.dateFormat = n % 3, true; };
       }},
      {9, "Date and Time",
       [](SettingsDialogs& d, int n) { d.dateTime = [n](InstrumentGlobals& g) { return g.dateFormat = n % 3, true; }; }},
      {12, "Trigger Settings",
       [](SettingsDialogs& d, int n) {
         d.measSettings = [n](MeasPlaceOptions& block) { return block.preTrigger = n, true; };
       }},
      {13, "Runup",
       [](SettingsDialogs& d, int n) { d.runup = [n](RunupGlobals& r) { return r.sizeLimit = 100 + n, true; }; }},
      {14, "Spectrum Settings",
       [](SettingsDialogs& d, int n) { d.spectrum = [n](SpecSettings& s) { return s.detect = 1 + n % 3, true; }; }},
      {2, "Touchscreen",
       [](SettingsDialogs& d, int n) { d.touchscreen = [n](InstrumentGlobals& g) { return g.dateFormat = n % 3, true; }; },
       [](InstrumentGlobals& g) { g.virtualUseWindow = false; }},
      {3, "Keyboard",
       [](SettingsDialogs& d, int) {
         d.keyboard = [](InstrumentGlobals& g) { return g.keypadBacklight = !g.keypadBacklight, true; };
       },
       [](InstrumentGlobals& g) { g.virtualUseWindow = false; }},
      {15, "Speed Check",
       [](SettingsDialogs& d, int n) { d.speedCheck = [n](McaParams& p) { return p.tolerancePercent = 5 + n, true; }; },
       [](InstrumentGlobals& g) { g.enableSpeedCheck = true; }},
  };
  return saves;
}

class SaveSweep : public SoftKeyPage {
 protected:
  void SetUp() override {
    SoftKeyPage::SetUp();
    page.bindMode1 = true;
    g_TextCatalogue.RegisterAll();
    // As the program: a failure shown through the error's Show stands in a box.
    previous_ = utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  }
  void TearDown() override {
    utils::SetShowSink(previous_);
    SoftKeyPage::TearDown();
  }

  // The page takes keys where the user left it: its first soft key shows view 1, Backspace
  // the first view again.
  void ExpectThePageAnswersKeys() {
    ASSERT_EQ(page.GetMenuList(), nullptr) << "a menu of the command is left open";
    ASSERT_EQ(page.GetListWindow(), nullptr) << "a list of the command is left open";
    ASSERT_EQ(page.GetViewMode(), 0);
    Key(VK_F2);
    EXPECT_EQ(page.GetViewMode(), 1) << "the page's first key did nothing";
    Key(VK_BACK);
    EXPECT_EQ(page.GetViewMode(), 0) << "Backspace did nothing";
  }

  utils::ShowSink previous_;
  FaultScope faults_;
};

class SettingsSaveSweep : public SaveSweep {};

TEST_F(SettingsSaveSweep, EverySettingsSaveTheDiscRefusesIsToldAndTheFileStaysOld) {
  OpenPage();
  page.passMenus = true;
  const std::wstring file = settingsFile_.wstring();
  int round = 0;
  for (const SettingsSave& save : SettingsSaves()) {
    for (const FileFault fault : {FileFault::PermissionDenied, FileFault::NoSpace, FileFault::FileWhereFolder}) {
      SCOPED_TRACE(std::string(save.name) + ", fault " + std::to_string(static_cast<int>(fault)));
      save.answer(GetSettingsDialogs(), ++round);
      const InstrumentGlobals globals = GetInstrumentGlobals();
      save.offered(GetInstrumentGlobals());
      const std::string before = SettingsBytes();
      std::vector<SeenBox> boxes;
      ScriptBoxes(ui, boxes);
      const int exhausted = ui.ScriptExhaustedCount();
      page.SetFocus();
      FailFileStep(FileStep::Write, fault);
      CString text;
      page.OnSettingsMenu(0, save.id, text);
      ui.RunUntilIdle();
      ResetFaults();
      EXPECT_EQ(ui.ScriptLeft(), 0u) << "no box came";
      EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box more than one";
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, L"Settings not saved");
      EXPECT_NE(boxes[0].text.find(file), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
      const std::wstring reason = pm::Win32ErrorMessage(CodeOf(FileStep::Write, fault));
      EXPECT_NE(boxes[0].text.find(reason), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
      EXPECT_FALSE(SaysSaved(boxes[0].All()));
      EXPECT_EQ(SettingsBytes(), before);
      // The page is back: no modal window of the command is left open.
      EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted);
      GetInstrumentGlobals() = globals;
      ExpectThePageAnswersKeys();
    }
  }
}


namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A command of the save sweep's table, given on the test page: what it leaves on disc to
// compare, how the user gives it (the keys of its dialogs scripted before), and a text the box
// must hold to say what was not saved.
struct CommandRun {
  const char* command;  // the row of the sweep's table (SaveSweepTable.cpp)
  const char* how;
  std::function<std::vector<fs::path>()> prepare;  // makes the old files; returns what to compare
  std::function<void()> keys;                       // the keys of its dialogs before the box
  std::function<void()> give;
  std::wstring what;  // the file or item the box names
  // The steps of the file layer the disc refuses: a save's own, or a delete's.
  std::vector<FileStep> steps = {FileStep::Write, FileStep::Copy, FileStep::Rename, FileStep::MakeFolder};
  std::function<void()> after = [] {};  // the keys after the box (an entry asked again)
  bool onProjects = false;              // given on the project page, not the test page
  int boxCount = 1;                     // the failure's box first, then any summary after it
};

// A project page over folders, as the route and run-up pages keep their projects.
class FolderProjects : public ScreenModulProject {
 public:
  explicit FolderProjects(ProjectManager* manager) { SetProjectManager(manager); }
  bool ProjectNeedsExport() override { return false; }
  bool OpenProjectFiles(const CString&) override { return true; }
  void OnProjectOpened() override {}
  void CloseProjectFiles(bool) override {}
  void StopMeasurement() override {}
  void OnMeasStopped() override {}
  CString GetTitle() override { return GetProjectName(); }
  void SetupSoftKeys() override {
    if (GetListWindow() != nullptr) {
      SetListSoftKeys(false);
    } else {
      SetDefaultSoftKeys();
    }
  }
  void SetupButtons() override {}
  void UpdateHeader() override {}
};

class SaveCommandSweep : public SaveSweep {
 protected:
  void SetUp() override {
    SaveSweep::SetUp();
    SetTryExternalFlash(false);
    volume_ = fs::path(WaitForFlashDisc());
  }
  void TearDown() override {
    ForgetSharedList();
    launcher_.reset();
    projects_.reset();
    for (const fs::path& made : made_) fs::remove_all(made);
    SaveSweep::TearDown();
  }
  // The projects "Fan" and "Pump" (with data), and a copy of each on the volume.
  std::vector<fs::path> MakeProjects() {
    projects_.reset();
    const fs::path root = fs::path(work_.path()) / "projects";
    const fs::path disc = Made(volume_ / "KT9test");
    for (const fs::path& top : {root, disc}) {
      fs::remove_all(top);
      WriteBytes(top / "Pump" / "data", "values");
      fs::create_directories(top / "Fan");
    }
    manager_.rootFolder = root.wstring();
    manager_.discFolderName = L"KT9test";
    manager_.listTitle = L"Projects";
    return {root, disc};
  }
  // The project page entered, "Pump" chosen.
  void Enter() {
    // A new page each time, as the main window makes one for each visit: its lists go with it.
    projects_ = std::make_unique<FolderProjects>(&manager_);
    EXPECT_TRUE(projects_->CreatePage(&main));
    ui.RunUntilIdle();
    EXPECT_NE(projects_->GetListWindow(), nullptr);
    if (projects_->GetListWindow() != nullptr) projects_->GetListWindow()->SelectByText(L"Pump");
  }
  std::vector<fs::path> EnterProjects() {
    std::vector<fs::path> made = MakeProjects();
    Enter();
    return made;
  }
  void Project(int id) {
    CString text;
    projects_->OnModuleMenu(0, id, text);
  }
  // The project list takes keys where the user left it: Up and Down move its choice.
  void ExpectTheProjectListAnswersKeys() {
    MySelectDlg* list = projects_->GetListWindow();
    ASSERT_NE(list, nullptr) << "the project list is gone";
    const CString chosen = list->GetCurText();
    Key(chosen == L"Fan" ? VK_DOWN : VK_UP);
    EXPECT_NE(list->GetCurText(), chosen) << "the list's cursor key did nothing";
    Key(chosen == L"Fan" ? VK_UP : VK_DOWN);
    EXPECT_EQ(list->GetCurText(), chosen);
  }
  void ClearEntry() {
    for (int i = 0; i < 60; ++i) ui.ScriptKey(VK_BACK);
  }
  // A path the sweep makes outside its own work folder, removed at the end.
  fs::path Made(const fs::path& path) {
    made_.push_back(path);
    return path;
  }
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
  }
  // Lets a progress dialog's job end before its modal loop looks for input.
  void ScriptJobEnd() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* dialog = dynamic_cast<GuiLongProcessDlg*>(w)) {
          ASSERT_TRUE(WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
        }
      }
    });
  }
  void Menu(int id) {
    page.passMenus = true;
    CString text;
    page.OnSettingsMenu(0, id, text);
  }

  fs::path volume_;
  std::vector<fs::path> made_;
  ProjectManagerForDirectories manager_;
  std::unique_ptr<FolderProjects> projects_;
  std::unique_ptr<ScreenLauncher> launcher_;
};

// The notes of an item as the user adds one: a new note, its text, Escape, Yes to saving.
constexpr const wchar_t* kNote = L"Oil leak";

TEST_F(SaveCommandSweep, EveryCommandTheDiscRefusesIsToldAndLeavesTheOldFiles) {
  OpenPage();
  const AppPaths& paths = AppPaths::Get();
  const fs::path templates = paths.TemplatesDir;
  const fs::path route = fs::path(work_.path()) / "Route" / "Pump";
  const fs::path updates = fs::path(work_.path()) / "update";
  const fs::path batch = fs::path(paths.ProgramDir) / "u72.bat";
  const fs::path rootBatch = fs::path(paths.RootDir) / "u72.bat";
  const fs::path analyser = fs::path(paths.DataDir) / "KT9analyser";
  auto addNote = [this] {
    ui.ScriptKey(VK_F2);
    ui.ScriptKey(VK_F3);
    Type(kNote);
    ui.ScriptKey(VK_ESCAPE);
    ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
    ui.ScriptKey(VK_F2);      // yes
    ui.ScriptKey(VK_ESCAPE);
  };
  const std::vector<CommandRun> runs = {
      {"User notices, Notes", "the user notices of the settings menu",
       [&] {
         fs::create_directories(templates);
         WriteBytes(Made(templates / "user_notices.txt"), std::string("\xFF\xFEo\0l\0d\0", 8));
         Made(templates / "user_notices.txt.backup");
         return std::vector<fs::path>{templates};
       },
       [&] {
         ui.ScriptKey(VK_RETURN);  // the first row of the factory list into the text
         ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
         ui.ScriptKey(VK_F2);      // yes
       },
       [&] { Menu(8); },
       L"user_notices.txt"},
      {"User notices, Notes", "the user notices emptied",
       [&] {
         fs::create_directories(templates);
         WriteBytes(Made(templates / "user_notices.txt"), std::string("\xFF\xFEo\0l\0d\0", 8));
         return std::vector<fs::path>{templates};
       },
       [&] {
         ui.ScriptCall([&] {  // the text emptied in the dialog's field
           for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
             if (auto* dialog = dynamic_cast<MyDialogNotices*>(w)) dialog->TextField().SetTextIfChanged(L"");
         });
         ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
         ui.ScriptKey(VK_F2);      // yes
       },
       [&] { Menu(8); },
       L"user_notices.txt",
       {FileStep::Delete}},
      {"User notices, Notes", "a note of an item",
       [&] {
         fs::remove_all(route);
         fs::create_directories(route);
         addNote();
         bool changed = false;
         page.EditFolderNotes(route.wstring().c_str(), 17, L"Pump", changed, L"", FILETIME{});
         EXPECT_TRUE(fs::exists(route / "notices" / "Notices_00017.txt"));
         return std::vector<fs::path>{route};
       },
       addNote,
       [&] {
         bool changed = false;
         page.EditFolderNotes(route.wstring().c_str(), 17, L"Pump", changed, L"", FILETIME{});
       },
       L"Notices_00017.txt"},
      {"Update", "a package chosen in the update list",
       [&] {
         WriteBytes(updates / "a.up3", "package");
         GetInstrumentGlobals().updatePath = updates.wstring().c_str();
         WriteBytes(Made(batch), "echo update");
         fs::remove(Made(rootBatch));
         PendingUpdateCommand.clear();
         return std::vector<fs::path>{batch, rootBatch, updates};
       },
       [] {},
       [&] {
         page.passMenus = true;
         page.OpenFileList();  // the launcher's settings menu offers it
         ASSERT_NE(page.GetListWindow(), nullptr);
         CString package = L"a.up3";  // Enter on the list's first row
         page.OnUpdateCommand(MyCellBox::kNoticeEnter, Screen::kUpdateList, 0, 0, package);
         EXPECT_TRUE(PendingUpdateCommand.empty());
       },
       L"u72.bat"},
      {"Screenshot", "the settings menu's screenshot",
       [&] {
         fs::create_directories(volume_ / "images");  // the name is asked for in it
         return std::vector<fs::path>{volume_};
       },
       [&] { ui.ScriptKey(VK_RETURN); },  // the proposed name
       [&] { Menu(23); },
       L"images"},
      {"Export All", "the settings menu's Export All",
       [&] {
         // The one project to export, into the volume's module folder made by an earlier export.
         for (const char* module : {"KT9analyser", "KT9octave", "KT9route", "KT9runup"}) {
           fs::remove_all(Made(fs::path(paths.DataDir) / module));
           fs::remove_all(Made(volume_ / module));
         }
         WriteBytes(analyser / "P1" / "script", "local");
         fs::create_directories(volume_ / "KT9analyser");
         GetSettingsDialogs().copyDataFolders = [] { CopyDataFoldersWithProgress(); };
         return std::vector<fs::path>{volume_, analyser};
       },
       [&] { ScriptJobEnd(); },
       [&] { Menu(27); },
       L"P1",
       {FileStep::Write, FileStep::Copy, FileStep::Rename, FileStep::MakeFolder},
       [] {},
       false,
       2},  // the failure, then what was copied: "0 of 1 projects copied."
      {"New project, Copy of a project", "Copy on the project page",
       [&] { return EnterProjects(); },
       [&] { ui.ScriptKey(VK_RETURN); },  // the proposed name
       [&] { Project(ScreenModulProject::kCopy); },
       L"Pump",
       {FileStep::Write, FileStep::Copy, FileStep::Rename, FileStep::MakeFolder},
       [&] { ui.ScriptKey(VK_ESCAPE); },  // the name asked again
       true},
      {"Rename of a project or job", "Rename on the project page",
       [&] { return EnterProjects(); },
       [&] {
         ClearEntry();
         Type(L"Blower");
         ui.ScriptKey(VK_RETURN);
       },
       [&] { Project(ScreenModulProject::kRename); },
       L"Blower",
       {FileStep::Write, FileStep::Copy, FileStep::Rename, FileStep::MakeFolder},
       [&] { ui.ScriptKey(VK_ESCAPE); },
       true},
      {"Clear of project data", "Clear on the project page",
       [&] { return EnterProjects(); },
       [&] { ui.ScriptKey(VK_RETURN); },  // Yes to "Clear Pump?"
       [&] { Project(ScreenModulProject::kClearData); },
       L"Pump",
       {FileStep::Delete, FileStep::Rename},
       [] {},
       true},
      {"Template lists: save, share", "the basic measurements saved after a change (the analyser's templates)",
       [&] {
         ForgetSharedList();
         LoadSharedList();
         SaveSharedList();
         Made(paths.GetMeasTemplatesPath());
         Made(paths.GetMeasTemplatesPath() + L".backup");
         return std::vector<fs::path>{templates};
       },
       [] {},
       [&] { SaveSharedList(); },
       L"KT9template"},
      {"Export configuration (held export keys)", "the launcher's export of the settings",
       [&] {
         launcher_ = std::make_unique<ScreenLauncher>();
         EXPECT_TRUE(launcher_->CreatePage(&main));
         ui.RunUntilIdle();
         fs::remove(Made(volume_ / "KT9.cfg.cpy"));
         return std::vector<fs::path>{volume_};  // the settings are saved first, as asked
       },
       [&] { ui.ScriptKey(VK_F2); },  // Yes to the export
       [&] { launcher_->ExportConfig(); },
       L"KT9.cfg.cpy",
       {FileStep::Copy}},  // the volume refuses; the settings are saved on the instrument's own disc
      {"Import from the volume", "a project offered on the volume, on entering the project page",
       [&] {
         std::vector<fs::path> made = MakeProjects();
         WriteBytes(made[1] / "Offered" / "script.hwb", "");
         WriteBytes(made[1] / "Offered" / "script", "items");
         return made;
       },
       [&] { ScriptJobEnd(); },
       [&] { Enter(); },
       L"Offered",
       {FileStep::Write, FileStep::Copy, FileStep::Rename, FileStep::MakeFolder},
       [] {},
       true},
      {"Export of projects, records and jobs to the volume", "Export on the project page",
       [&] { return EnterProjects(); },
       [&] { ScriptJobEnd(); },
       [&] { Project(ScreenModulProject::kExport); },
       L"Pump",
       {FileStep::Write, FileStep::Copy, FileStep::Rename, FileStep::MakeFolder},
       [] {},
       true},
  };
  for (const CommandRun& run : runs) {
    for (const FileFault fault : kFileFaults) {
      SCOPED_TRACE(std::string(run.command) + ", " + run.how + ", fault " + std::to_string(static_cast<int>(fault)));
      const std::vector<fs::path> watched = run.prepare();
      ui.RunUntilIdle();
      ASSERT_EQ(ui.ScriptLeft(), 0u);
      const std::map<std::string, std::string> before = FilesUnder(watched);
      if (!run.onProjects && !launcher_) page.SetFocus();
      for (FileStep step : run.steps) FailFileStep(step, fault);
      std::vector<SeenBox> boxes;
      const int exhausted = ui.ScriptExhaustedCount();
      // The box comes after the command's own dialogs: recorded as it waits.
      run.keys();
      // The box of the first fault as the user sees it.
      if (fault == FileFault::PermissionDenied) {
        const std::string shot = "save-sweep-" + std::to_string(&run - runs.data());
        ui.ScriptCall([this, shot, &run, fault] {
          // The picture is written with the disc's faults left aside for it.
          ResetFaults();
          Screenshot(shot);
          for (FileStep step : run.steps) FailFileStep(step, fault);
        });
      }
      ScriptBoxes(ui, boxes, run.boxCount);
      run.after();
      run.give();
      ui.RunUntilIdle();
      ResetFaults();
      EXPECT_EQ(ui.ScriptLeft(), 0u) << "no box came";
      EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box more than one";
      ASSERT_EQ(boxes.size(), static_cast<std::size_t>(run.boxCount));
      for (const SeenBox& box : boxes) {
        EXPECT_FALSE(SaysSaved(box.All())) << pm::WideToUtf8(box.All());
        EXPECT_EQ(CodeNamesIn(box.All()), "") << pm::WideToUtf8(box.All());
      }
      const std::wstring all = boxes[0].All();
      EXPECT_TRUE(TellsTheFault(all, fault)) << pm::WideToUtf8(all);
      EXPECT_NE(all.find(run.what), std::wstring::npos) << pm::WideToUtf8(all);
      EXPECT_EQ(FilesUnder(watched), before);
      if (run.onProjects) {
        ExpectTheProjectListAnswersKeys();
        projects_.reset();
        ui.RunUntilIdle();
      }
      if (launcher_) {
        // The launcher's cursor keys move the focus between its icons.
        CWnd* icon = CWnd::GetFocus();
        Key(VK_RIGHT);
        EXPECT_NE(CWnd::GetFocus(), icon) << "the launcher's cursor key did nothing";
        launcher_.reset();
        ui.RunUntilIdle();
      }
      ExpectThePageAnswersKeys();
    }
  }
}
}  // namespace
}  // namespace pm::test
