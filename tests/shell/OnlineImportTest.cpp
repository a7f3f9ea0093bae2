// The on-line measurement script taken in as route projects of the analyser and the run-up:
// the questions, the projects made (measurements only), the volume folders, the settings of
// "scriptEx.cfg", and names from the script that would leave the projects folder.

#include <gtest/gtest.h>

#include "platform/base/FaultHooks.h"

#include "common/SeenBoxes.h"

#include "common/SaveSweepChecks.h"

#include "boards/Instrument.h"
#include "boards/OnlineScriptReader.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/log/Ret.h"
#include "platform/base/TextCodec.h"
#include "projects/OrnatScript.h"
#include "projects/ProjectAnalyser.h"
#include "shell/MainWindowScene.h"

namespace {

using pm::test::HasLineStarting;
using pm::test::KillAtEachCall;
using pm::test::KillRun;
using pm::test::MainLogCapture;
using pm::test::MainWindowScene;
using pm::test::TempDir;
using pm::test::WriteTextFile;

namespace fs = std::filesystem;

ProjectItem Item(std::uint32_t id, std::uint32_t nodeType, bool valid = true) {
  ProjectItem item;
  if (nodeType == kNodeMeasurement) item.MakeMeasurement();
  if (nodeType == kNodeMeasPlace) item.MakeMeasPlace();
  item.id = id;
  item.node.measurement.valid = valid ? 1 : 0;
  return item;
}

class OnlineImport : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    SetTryExternalFlash(false);
    GetInstrument().InitCnt(1, 1);
    GetInstrument().GetMeasSettings(0)->options.runUpMode = 1;
    Make();
  }

  void TearDown() override {
    MainWindowScene::TearDown();
    GetInstrument() = Instrument();
  }

  // The on-line system's script: one board, the given items.
  void WriteScript(const std::wstring& name, const std::vector<ProjectItem>& items) {
    OrnatScript script;
    script.name = name;
    OrnatPoint point;
    std::fill(std::begin(point.masks), std::end(point.masks), std::uint8_t{1});
    script.points.push_back(point);
    for (const ProjectItem& item : items) {
      OrnatItemEntry entry;
      entry.item = item;
      script.items.push_back(entry);
    }
    ASSERT_EQ(script.SaveVerified(JoinPath(paths.DataDir, OnlineScriptReader::kOrnatScriptName)), m7100::NoError);
  }

  // The ids of the project's items other than the root, or nothing when it does not open.
  static std::vector<std::uint32_t> ProjectIds(const std::wstring& folder, const std::wstring& name) {
    m7100::ProjectAnalyser project;
    std::vector<std::uint32_t> ids;
    if (project.Open(folder, name, true) != m7100::NoError) return ids;
    for (const ProjectItem* item : project.GetItems()) {
      if (item->node.nodeType != kNodeRoot) ids.push_back(item->id);
    }
    return ids;
  }

  const AppPaths& paths = pm::test::WorkLayout();
};

TEST_F(OnlineImport, NoForTheAnalyserYesForTheRunUpMakesOnlyTheRunUpProjectAndAppliesTheScript) {
  WriteScript(L"Plant A", {Item(11, kNodeMeasurement), Item(12, kNodeMeasurement, false),
                           Item(13, kNodeMeasPlace), Item(14, kNodeMeasurement)});
  WriteTextFile(JoinPath(paths.DataDir, L"scriptEx.cfg"), "[globals]\r\nlanguage=POL\r\n");
  MainLogCapture log;
  ui.ScriptKey(VK_F3);  // No: analyser
  ui.ScriptKey(VK_F2);  // Yes: run-up
  dlg->ImportOnlineScripts();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  EXPECT_FALSE(fs::exists(fs::path(JoinPath(paths.AnalyserDir, L"Online_Plant A"))));
  EXPECT_EQ(ProjectIds(paths.RunupDir, L"Online_Plant A"), (std::vector<std::uint32_t>{11, 14}));
  EXPECT_TRUE(fs::is_directory(fs::path(JoinPath(paths.FlashDiscDir, L"KT9runup/Online_Plant A"))));
  EXPECT_FALSE(fs::exists(fs::path(JoinPath(paths.FlashDiscDir, L"KT9analyser/Online_Plant A"))));
  EXPECT_EQ(GetInstrument().GetMeasSettings(0)->options.runUpMode, 3u);
  EXPECT_EQ(GetInstrumentGlobals().language, L"POL");
}

TEST_F(OnlineImport, YesReplacesAnEarlierImportAndNoToBothLeavesTheInstrumentAlone) {
  WriteScript(L"Plant A", {Item(21, kNodeMeasurement)});
  const std::wstring old = JoinPath(paths.AnalyserDir, L"Online_Plant A");
  WriteTextFile(JoinPath(old, L"stale.txt"), "from the last import");

  ui.ScriptKey(VK_F3);
  ui.ScriptKey(VK_F3);
  dlg->ImportOnlineScripts();
  EXPECT_TRUE(fs::exists(fs::path(JoinPath(old, L"stale.txt"))));
  EXPECT_EQ(GetInstrument().GetMeasSettings(0)->options.runUpMode, 1u);

  ui.ScriptKey(VK_F2);
  ui.ScriptKey(VK_F3);
  dlg->ImportOnlineScripts();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_FALSE(fs::exists(fs::path(JoinPath(old, L"stale.txt"))));
  EXPECT_EQ(ProjectIds(paths.AnalyserDir, L"Online_Plant A"), (std::vector<std::uint32_t>{21}));
  EXPECT_FALSE(fs::exists(fs::path(JoinPath(paths.RunupDir, L"Online_Plant A"))));
}

// An import the disc refuses, after Yes: the box names the project and the disc's reason,
// nothing says "saved", the earlier import stays as it was, and the launcher answers keys.
TEST_F(OnlineImport, AnImportTheDiscRefusesIsToldAndTheEarlierImportStays) {
  WriteScript(L"Plant A", {Item(21, kNodeMeasurement)});
  const std::wstring old = JoinPath(paths.AnalyserDir, L"Online_Plant A");
  WriteTextFile(JoinPath(old, L"stale.txt"), "from the last import");
  const std::vector<fs::path> watched{fs::path(paths.AnalyserDir), fs::path(paths.FlashDiscDir)};
  for (const pm::test::FileFault fault : pm::test::kFileFaults) {
    SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)));
    const auto before = pm::test::FilesUnder(watched);
    std::vector<pm::test::SeenBox> boxes;
    ui.ScriptKey(VK_F2);  // Yes: analyser
    pm::test::ScriptBoxes(ui, boxes);
    ui.ScriptKey(VK_F3);  // No: run-up
    pm::FaultScope faults;
    for (auto step : {pm::test::FileStep::Write, pm::test::FileStep::Copy, pm::test::FileStep::Rename,
                      pm::test::FileStep::MakeFolder})
      pm::test::FailFileStep(step, fault);
    dlg->ImportOnlineScripts();
    ui.RunUntilIdle();
    pm::ResetFaults();
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    const std::wstring all = boxes[0].All();
    EXPECT_TRUE(pm::test::TellsTheFault(all, fault)) << pm::WideToUtf8(all);
    EXPECT_NE(all.find(L"Online_Plant A"), std::wstring::npos) << pm::WideToUtf8(all);
    EXPECT_FALSE(pm::test::SaysSaved(all)) << pm::WideToUtf8(all);
    EXPECT_EQ(pm::test::CodeNamesIn(all), "") << pm::WideToUtf8(all);
    EXPECT_EQ(pm::test::FilesUnder(watched), before);
    // The launcher's cursor keys move the focus between its icons.
    CWnd* icon = CWnd::GetFocus();
    ui.PostKey(VK_RIGHT);
    ui.RunUntilIdle();
    EXPECT_NE(CWnd::GetFocus(), icon) << "the launcher's cursor key did nothing";
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Replacing an earlier import is whole or nothing: killed before any file call, the
// analyser's next listing finds the old route or the new one under the name, and nothing
// else beside it.
TEST_F(OnlineImport, ReplacingAnEarlierImportLeavesTheOldOrTheNewRouteWhereverItIsKilled) {
  const std::wstring name = L"Online_Plant A";
  WriteScript(L"Plant A", {Item(41, kNodeMeasurement)});
  ui.ScriptKey(VK_F2);  // Yes: analyser
  ui.ScriptKey(VK_F3);  // No: run-up
  dlg->ImportOnlineScripts();
  const std::vector<std::uint32_t> old{41}, fresh{51, 52};
  ASSERT_EQ(ProjectIds(paths.AnalyserDir, name), old);
  TempDir saved;
  const fs::path earlier = fs::path(saved.path()) / "earlier";
  fs::copy(fs::path(JoinPath(paths.AnalyserDir, name)), earlier, fs::copy_options::recursive);
  WriteScript(L"Plant A", {Item(51, kNodeMeasurement), Item(52, kNodeMeasurement)});

  TempDir runs(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      runs.path(),
      [&](const std::string& root) {
        fs::create_directories(root);
        fs::remove_all(fs::path(paths.AnalyserDir));
        fs::create_directories(fs::path(paths.AnalyserDir));
        fs::copy(earlier, fs::path(JoinPath(paths.AnalyserDir, name)), fs::copy_options::recursive);
      },
      [&](const std::string&) {
        ui.ScriptKey(VK_F2);
        ui.ScriptKey(VK_F3);
        dlg->ImportOnlineScripts();
        return true;
      },
      [&](const KillRun& run) {
        std::vector<WIN32_FIND_DATAW> listing;
        ListFolderDropBroken(listing, paths.AnalyserDir, std::wstring(), L"*");
        std::vector<std::wstring> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(paths.AnalyserDir))) {
          names.push_back(entry.path().filename().wstring());
        }
        EXPECT_EQ(names, std::vector<std::wstring>{name}) << "killed at " << run.killedAt;
        const std::vector<std::uint32_t> ids = ProjectIds(paths.AnalyserDir, name);
        EXPECT_TRUE(ids == old || ids == fresh) << "killed at " << run.killedAt << ": " << ids.size() << " items";
        if (run.killedAt == 0) {
          EXPECT_EQ(ids, fresh);
        }
      });
  EXPECT_GE(kills, 10u);
}

// A name from the script that is not one entry of the projects folder would make the
// deletion of the earlier import reach outside it: refused, nothing asked or deleted.
TEST_F(OnlineImport, ANameThatLeavesTheProjectsFolderIsRefused) {
  const std::wstring victim = JoinPath(paths.DataDir, L"victim");
  WriteTextFile(JoinPath(victim, L"keep.txt"), "user data");
  for (const std::wstring name : {L"/../../victim", L"x/../../victim", L"x\\..\\..\\victim", L"a\nb"}) {
    SCOPED_TRACE(pm::WideToUtf8(name));
    WriteScript(name, {Item(31, kNodeMeasurement)});
    MainLogCapture log;
    // No question is put: the refusal is told, once for each of the two folders.
    std::vector<pm::test::SeenBox> boxes;
    pm::test::ScriptBoxes(ui, boxes, 2);
    dlg->ImportOnlineScripts();
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, L"Invalid name.");
    EXPECT_EQ(boxes[0].text, L"Online_" + name);
    EXPECT_TRUE(fs::exists(fs::path(JoinPath(victim, L"keep.txt"))));
    EXPECT_TRUE(HasLineStarting(log.Lines(), "Online project name refused: Online_"));
    EXPECT_EQ(GetInstrument().GetMeasSettings(0)->options.runUpMode, 1u);
  }
}

}  // namespace
