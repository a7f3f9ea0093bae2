/*
 * Checks the copying of records, routes, projects and stored runs between the program's folders
 * and the data volume, and the writing of the online script. A test writes projects to disk, opens
 * the page, queues the input for the coming windows and then issues the command, which runs those
 * windows before it returns. Copies run as jobs behind a progress dialog, so the script waits for
 * the job's end message before going on. Results are read from the files and from the captions and
 * texts shown. Failures are brought about by a fault hook or by spoiling the volume, and a sink
 * collects what the user would be told.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "controls/JobSteps.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MyListBoxCell.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/UtilsError.h"
#include "graphs/window/CGraphWnd.h"
#include "platform/base/FaultHooks.h"
#include "projects/OrnatScript.h"
#include "projects/Processor.h"

namespace {

namespace fs = std::filesystem;

// The two stamps sort as text in time order, so the newer record stands in the last row of a list.
constexpr const char* kOlder = "2024_03_01_10_00_00";
constexpr const char* kNewer = "2024_03_01_11_30_00";

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record measurement of AC 1 on the given board.
ProjectItem RecordOn(std::uint32_t id, std::uint32_t parent, int board) {
  ProjectItem item = pm::test::Measurement(id, parent, "Rec", kMeasRecord);
  RecordSettings& record = item.node.measurement.definition.settings.record;
  // The board index is kept in tailWord. It comes back as a letter in the proposed folder names: 0
  // gives A and 1 gives B.
  record.recording.tailWord = board;
  record.recording.acOn[0] = 1;
  return item;
}

// The failures that progress dialogs show, as heading and details.
struct ShownFailures {
  // The sink captures this object, so it has to stay in place while commands run. The destructor
  // puts the previous sink back, which ends the collecting at the end of the test's scope.
  ShownFailures() {
    previous_ = utils::SetShowSink([this](const CString& heading, const CString& body) {
      texts.push_back(pm::test::Narrow(heading) + " | " + pm::test::Narrow(body));
    });
  }
  ~ShownFailures() { utils::SetShowSink(previous_); }
  std::vector<std::string> texts;

 private:
  utils::ShowSink previous_;
};

class AnalyserTransfers : public pm::test::AnalyserPageScene {
 protected:
  // An empty volume path would turn the targets below it into relative ones, so the setup stops
  // there and the test body is not run.
  void SetUp() override {
    AnalyserPageScene::SetUp();
    SetTryExternalFlash(false);
    disc_ = fs::path(WaitForFlashDisc());
    ASSERT_FALSE(disc_.empty());
  }
  void TearDown() override {
    // Faults are cleared here as well as in the tests, because a failed ASSERT leaves a test
    // before its own reset.
    pm::ResetFaults();
    fs::remove_all(AppPaths::Get().RecorderDir);
    fs::remove_all(disc_);
    AnalyserPageScene::TearDown();
  }

  // Analyser project "Pump" (a machine at its root) with point "pointName" holding a record
  // measurement on the board, and record folders of that measurement, each with a data file.
  void WriteRecordProject(int board, const char* pointName, const std::vector<std::string>& records) {
    WriteProject(AppPaths::Get().AnalyserDir, L"Pump",
                 {pm::test::Item(1, 0, kNodeMachine, "Pump"), pm::test::Item(2, 1, kNodeMeasPlace, pointName),
                  RecordOn(3, 2, board)});
    for (const std::string& record : records) {
      const fs::path folder = RecordsFolder() / record;
      fs::create_directories(folder);
      // The content names its record, so a copy shows which record it came from.
      std::ofstream(folder / "record.bin", std::ios::binary) << "data of " << record;
    }
  }
  static fs::path RecordsFolder() {
    // The folder name carries the id of the record measurement, 3, padded to five digits.
    return fs::path(AppPaths::Get().AnalyserDir) / "Pump" / "records" / "Records_00003";
  }
  // Opens the project's only point in graphs, the record graph selected.
  void OpenPoint() {
    Enter(1, L"Pump");
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
    Page().GetListWindow()->SelectCell(0, true);
    EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
    ui.RunUntilIdle();
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    ASSERT_TRUE(Page().GetGraphWindow()->HasSelectedGraph());
  }
  MySelectDlg* RecordList() { return Page().GetSecondList(); }

  // Lets the next progress dialog's job end before its modal loop looks for input.
  void ScriptJobEnd() {
    // Serves one progress dialog and does nothing if none is open, so a command that shows two in
    // turn needs two of these steps.
    ui.ScriptCall([this] {
      if (auto* dialog = FindOpen<GuiLongProcessDlg>()) {
        ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
      }
    });
  }
  void Module(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  // A project without a row gives "no row", which keeps it apart from a row whose mark is empty.
  std::wstring DiscMark(const wchar_t* project) {
    MySelectDlg* list = Page().GetListWindow();
    const int row = list->FindRowByText(project);
    return row < 0 ? std::wstring(L"no row") : list->GetRow(static_cast<UINT>(row))->secondText.str();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    MySelectDlg* list = Page().GetListWindow();
    for (UINT i = 0; list != nullptr && i < list->GetCellCount(); ++i) {
      CString text;
      list->GetRowText(i, text);
      rows.push_back(pm::test::Narrow(text));
    }
    return rows;
  }
  // The caption and text of the message box open when the script gets there, closed with Enter.
  void ScriptBoxTexts(std::vector<std::string>& seen) {
    // The vector is filled when the script reaches this step, not now, so it must outlive the
    // command that follows.
    ui.ScriptCall([this, &seen] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()) + " / " +
                       pm::test::Narrow(box->TextLabel().GetStoredText()));
      }
    });
    ui.ScriptKey(VK_RETURN);
  }
  // The caption of the message box open when the script gets there, closed with Enter.
  void ScriptBox(std::vector<std::string>& seen) {
    ui.ScriptCall([this, &seen] {
      if (auto* box = FindOpen<CMsgDlg>()) seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()));
    });
    ui.ScriptKey(VK_RETURN);
  }
  // The text the open name prompt proposes, then the typed text (or the proposal) with Enter.
  void ScriptName(std::string& proposed, const std::wstring& typed = std::wstring()) {
    // The proposal is read before any key is sent, because typing changes the entry.
    ui.ScriptCall([this, &proposed] {
      if (auto* entry = FindOpen<CTextEditDlg>()) {
        CString text;
        entry->Edit().GetWindowText(text);
        proposed = pm::test::Narrow(text);
      }
    });
    // Typed characters replace the proposal instead of following it: "Kept" typed over a proposed
    // name gives a folder called just "Kept". With nothing typed, Enter accepts the proposal.
    for (wchar_t c : typed) ui.ScriptChar(c);
    ui.ScriptKey(VK_RETURN);
  }
  fs::path disc_;
};

TEST_F(AnalyserTransfers, TwoCheckedRecordsOfATwoBoardInstrumentGoToTheRecordsFolderWithoutAQuestion) {
  WriteRecordProject(1, "P01", {kOlder, kNewer});
  // A record whose data file is shorter than its header says is copied as it stands.
  std::ofstream(RecordsFolder() / kOlder / "record.bin", std::ios::binary | std::ios::trunc) << "\x83\x00";
  OpenPoint();
  Tools(14);
  MySelectDlg* list = RecordList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetDlgCtrlID(), ScreenModulAnalyser::kRecordListToRecords);
  EXPECT_EQ(pm::test::Narrow(list->options.title), "Record List");
  ASSERT_EQ(list->GetCellCount(), 2u);
  EXPECT_EQ(pm::test::Narrow(list->GetCurText()), kNewer);  // the last row is current
  Shot("record-list");
  // In mark mode both rows are checked, so the Enter below takes the two records and not just the
  // current one.
  list->ToggleMarkMode();
  list->SelectCell(0, true);
  list->SelectCell(1, true);
  // Queued before Enter because the copying runs inside HandleKey. One step is queued for both
  // records.
  ScriptJobEnd();
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetSecondList(), nullptr);
  const fs::path target(AppPaths::Get().RecorderDir);
  for (const char* record : {kOlder, kNewer}) {
    // For the older record the folder is Pump_P01_B_2024_03_01_10_00_00: project, point, board
    // letter and stamp.
    const fs::path copy = target / (std::string("Pump_P01_B_") + record) / "record.bin";
    EXPECT_EQ(ReadAll(copy), ReadAll(RecordsFolder() / record / "record.bin")) << copy;
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);  // nothing was asked
}

TEST_F(AnalyserTransfers, OneRecordIsNamedByTheUserAndATakenNameIsAskedAgain) {
  struct Case {
    int boards;
    int board;
    const char* point;
    std::string proposal;
  };
  const std::string stamp = kNewer;
  // Names from the desktop database lose what would lead out of the target folder.
  const Case cases[] = {{2, 0, "P01", "Pump_P01_A_" + stamp},
                        {1, 0, "P01", "Pump_P01_" + stamp},
                        {2, 1, "../P\x01:0*1", "Pump_P01_B_" + stamp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposal);
    // The board count has to be set before the export, as it decides whether the proposal has a
    // letter.
    GetInstrument().InitCnt(c.boards, c.boards);
    WriteRecordProject(c.board, c.point, {kNewer});
    OpenPoint();
    const fs::path target = disc_ / "KT9recorder";
    fs::create_directories(target / c.proposal);  // the proposed name is taken
    std::string proposed, again;
    std::vector<std::string> seen;
    // The steps follow the windows: the prompt with its proposal, the box saying the name is
    // taken, the prompt again with a new name, then the progress dialog.
    ui.ScriptCall([this] { Shot("record-name-prompt"); });
    ScriptName(proposed);
    ScriptBox(seen);
    ScriptName(again, L"Kept");
    ScriptJobEnd();
    Tools(15);  // one record folder: no list, straight to the name
    EXPECT_EQ(Page().GetSecondList(), nullptr);
    EXPECT_EQ(proposed, c.proposal);
    EXPECT_EQ(seen, std::vector<std::string>{"Item exists"});
    EXPECT_EQ(ReadAll(target / "Kept" / "record.bin"), "data of " + stamp);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    // The page is closed before its project is deleted. The volume is emptied as well, because
    // "Kept" from this round would be a taken name in the next.
    analyser_.reset();
    fs::remove_all(disc_);
    fs::remove_all(fs::path(AppPaths::Get().AnalyserDir) / "Pump");
  }
}

TEST_F(AnalyserTransfers, AFullDiscIsToldByTheProgressDialogAndLeavesTheRecordUntouched) {
  WriteRecordProject(1, "P01", {kOlder, kNewer});
  const std::string before = ReadAll(RecordsFolder() / kNewer / "record.bin");
  OpenPoint();
  Tools(15);
  ASSERT_NE(RecordList(), nullptr);
  // Armed after the list is open, so that the failure falls into the export itself.
  pm::FailCall("CopyFileData", 1, ERROR_DISK_FULL, 10);
  std::string proposed;
  ShownFailures shown;
  // Accepts the proposal for the current row. That is the newer record, which is why the checks
  // below look at that one.
  ScriptName(proposed);
  ScriptJobEnd();
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  pm::ResetFaults();
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_NE(shown.texts.front().find(proposed), std::string::npos) << shown.texts.front();  // the target
  EXPECT_EQ(ReadAll(RecordsFolder() / kNewer / "record.bin"), before);
  // No partial data file may be left under the target name.
  EXPECT_FALSE(fs::exists(disc_ / "KT9recorder" / proposed / "record.bin"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTransfers, ADataVolumeRemovedDuringTheExportIsToldAndNothingIsLost) {
  WriteRecordProject(1, "P01", {kOlder, kNewer});
  OpenPoint();
  Tools(15);
  ASSERT_NE(RecordList(), nullptr);
  std::string proposed;
  ShownFailures shown;
  // The volume goes while the name is being typed: its mount point cannot be written.
  ui.ScriptCall([this] {
    fs::remove_all(disc_);
    std::ofstream(disc_) << "";
  });
  ScriptName(proposed);
  ScriptJobEnd();
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  EXPECT_EQ(shown.texts.size(), 1u);
  EXPECT_TRUE(fs::exists(RecordsFolder() / kNewer / "record.bin"));
  EXPECT_FALSE(fs::exists(disc_ / "KT9recorder" / proposed / "record.bin"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTransfers, ExportCopiesTheRouteToTheVolumeAndRefreshesItsDiscMark) {
  GetInstrumentGlobals().virtualUseWindow = false;  // the instrument shows disc marks
  Enter(2);
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  // The cross marks a project with no whole copy on the volume; an empty text means the copy is
  // there.
  EXPECT_EQ(DiscMark(L"Route01"), L"\u2717");  // not on the volume yet
  ScriptJobEnd();
  Module(11);
  const fs::path copy = disc_ / "KT9route" / "Route01";
  EXPECT_TRUE(fs::exists(copy / "script"));
  EXPECT_EQ(ReadAll(copy / "script"), ReadAll(fs::path(AppPaths::Get().RouteDir) / "Route01" / "script"));
  EXPECT_EQ(DiscMark(L"Route01"), L"");  // a whole copy is there now
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  // A locked project is not exported: no dialog, nothing copied.
  fs::remove_all(copy);
  std::ofstream(fs::path(AppPaths::Get().RouteDir) / "Route01" / "lock") << "";
  Module(11);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  // The one-project export that closing offers does the same for the named project.
  fs::remove(fs::path(AppPaths::Get().RouteDir) / "Route01" / "lock");
  ScriptJobEnd();
  Page().ExportProjectToDisc(L"Route01");
  EXPECT_TRUE(fs::exists(copy / "script"));
  EXPECT_EQ(DiscMark(L"Route01"), L"");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTransfers, ProjectsMoveBetweenTheAnalyserAndRunupFoldersAndTheListStays) {
  struct Case {
    int module;
    int command;
    std::wstring from;
    std::wstring to;
  };
  const AppPaths& paths = AppPaths::Get();
  WriteProject(paths.RunupDir, L"Run01", pm::test::Set01());
  // Command 15 in module 1 goes from the analyser folder to the run-up folder, and command 14 in
  // module 3 goes the other way. The source must still be there afterwards, so the project is
  // copied and not taken away.
  const Case cases[] = {{1, 15, paths.AnalyserDir, paths.RunupDir}, {3, 14, paths.RunupDir, paths.AnalyserDir}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Enter(c.module);
    // Taken from the row that is current on entry, since the command acts on that row and the test
    // selects none itself.
    const std::string name = Current();
    const std::vector<std::string> before = Rows();
    ScriptSavingEnd();
    Module(c.command);
    EXPECT_TRUE(fs::exists(fs::path(c.to) / name / "script")) << name;
    EXPECT_TRUE(fs::exists(fs::path(c.from) / name / "script"));
    EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
  fs::remove_all(paths.RunupDir);
}

TEST_F(AnalyserTransfers, TheOnlineScriptHoldsEveryBoardWithAllChannelsAndEveryMeasurement) {
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  // Three projects that must be refused: one whose root is a machine and not a place, one whose
  // place holds no measurement, and one with a lock file.
  WriteProject(folder, L"Machine", {pm::test::Item(1, 0, kNodeMachine, "Machine"),
                                    pm::test::Item(2, 1, kNodeMeasPlace, "P01")});
  WriteProject(folder, L"Empty", {pm::test::Item(1, 0, kNodeMeasPlace, "Empty")});
  WriteProject(folder, L"Locked", pm::test::Set01());
  std::ofstream(fs::path(folder) / "Locked" / "lock") << "";
  const fs::path script = fs::path(AppPaths::Get().DataDir) / "script.m52";
  // Any script from before is deleted, so finding the file later proves that the command wrote it.
  // After each refusal it must still be absent.
  fs::remove(script);
  struct Case {
    const wchar_t* project;
    const char* told;
  };
  const Case cases[] = {{L"Machine", "Error while reading project / Wrong Level"},
                        {L"Empty", "Error while reading project / Empty project"},
                        {L"Locked", "Cannot open / The project is locked"}};
  Enter(1);
  for (const Case& c : cases) {
    Page().GetListWindow()->SelectByText(c.project);
    std::vector<std::string> seen;
    ScriptBoxTexts(seen);
    Module(48);
    EXPECT_EQ(seen, std::vector<std::string>{c.told});
    EXPECT_FALSE(fs::exists(script));
  }
  const std::vector<std::string> before = Rows();
  // The accepted case queues no input, so a message box here would show up in the exhausted count.
  Page().GetListWindow()->SelectByText(L"Set01");
  Module(48);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(Rows(), before);
  OrnatScript read;
  ASSERT_EQ(read.Load(script.wstring()), 0);
  EXPECT_EQ(read.name, L"Set01");
  EXPECT_EQ(read.GetFlag(), 0);
  ASSERT_EQ(read.points.size(), 2u);  // one entry per board
  for (int b = 0; b < 2; ++b) {
    // Each channel mask of both boards must be 1, whichever channels the measurements of the set
    // use.
    for (std::uint8_t mask : read.points[b].masks) EXPECT_EQ(mask, 1);
    EXPECT_TRUE(read.points[b].setup == *GetInstrument().GetMeasSettings(b));
  }
  const std::vector<ProjectItem> set = pm::test::Set01();
  // The set's first item is the place itself and is not written as a measurement, so entry 0 of
  // the script matches item 1 of the set, and so on.
  ASSERT_EQ(read.items.size(), set.size() - 1);  // every measurement of the set
  for (std::size_t i = 0; i < read.items.size(); ++i) EXPECT_TRUE(read.items[i].item == set[i + 1]) << i;
}

TEST_F(AnalyserTransfers, CheckedStoredRunsGoToTheVolumeUnderTheProjectName) {
  const std::wstring folder = AppPaths::Get().RunupDir;
  WriteProject(folder, L"Set01", pm::test::Set01());
  // A stored run is a project of its own inside the project's folder, named by its time stamp.
  for (const char* run : {kOlder, kNewer}) {
    WriteProject(folder + L"/Set01", fs::path(run).wstring(), pm::test::Set01());
  }
  Enter(3, L"Set01");
  Page().ViewTrend();
  ui.RunUntilIdle();
  MySelectDlg* list = Page().GetSecondList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetDlgCtrlID(), ScreenModulAnalyser::kTrendList);
  ASSERT_EQ(list->GetCellCount(), 2u);
  list->ToggleMarkMode();
  list->SelectCell(0, true);
  list->SelectCell(1, true);
  // Each run gets a progress dialog of its own, hence two steps for two checked runs.
  ScriptJobEnd();
  ScriptJobEnd();
  Module(39);
  for (const char* run : {kOlder, kNewer}) {
    EXPECT_TRUE(fs::exists(disc_ / "KT9runup" / "Set01" / run / "script")) << run;
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  // A copy that fails stops the runs after it.
  fs::remove_all(disc_ / "KT9runup" / "Set01");
  ShownFailures shown;
  pm::FailCall("CopyFileData", 1, ERROR_DISK_FULL);
  // One step is enough here: the first copy fails, and the second run is not started. The rows are
  // still checked from the first export, so the command is simply given again.
  ScriptJobEnd();
  Module(39);
  pm::ResetFaults();
  EXPECT_EQ(shown.texts.size(), 1u);
  // The older run is copied first, so the missing folder of the newer one shows that the export
  // stopped after the failure.
  EXPECT_FALSE(fs::exists(disc_ / "KT9runup" / "Set01" / kNewer));
  EXPECT_TRUE(fs::exists(fs::path(folder) / "Set01" / kOlder / "script"));  // the source stays
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // The page holds the project open, so it is closed before the folder is deleted.
  analyser_.reset();
  fs::remove_all(folder);
}

}  // namespace
