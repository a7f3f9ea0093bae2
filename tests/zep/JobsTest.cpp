/*
 * Runs the manager's data export, model import and project operations against a real temporary
 * tree, in which root holds the projects and disc/KT9zep plays the removable disc. Most tests
 * build the tree, take a job from the manager, run it to its end with RunAnswering and compare
 * both the questions it asked and the bytes left on each side. A job lists its source files when
 * it is made, so files are written before that, and a disc that disappears is played by removing
 * its folder between making the job and starting it. Other failures come from the fault hooks,
 * which make the file copy call fail while the job runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Ret.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/Clock.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "zep/Binder.h"
#include "zep/Exporter.h"
#include "zep/Importer.h"
#include "zep/Manager.h"
#include "zep/Project.h"
#include "zep/ZepFixture.h"

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

namespace {

// One question as the job showed it, copied while it was pending so that text and button mask can
// still be compared after the job has ended.
struct Question {
  std::wstring text;
  int buttons = 0;
};

// Runs the job and answers the questions with the answers given in turn, the last one
// for every question after it. The notify count tells a new question from the one just
// answered.
std::vector<Question> RunAnswering(fstask::Copy& job, const std::vector<int>& answers) {
  // Atomic because the job's side raises it while the loop below reads it.
  std::atomic<std::size_t> notified{0};
  // Set before Start so that the first question is counted too. The callback refers to a local
  // variable, so the job must not notify after this function returns; the loop is left only once
  // the job has stopped running.
  job.SetNotify([&notified] { ++notified; });
  std::vector<Question> asked;
  EXPECT_TRUE(job.Start());
  while (job.IsRunning()) {
    // Both tests are needed. After the first answer one question is stored and the count is 1, so
    // the loop waits for a second notification even if the answered question still shows as
    // pending. This relies on one notification for each question.
    if (notified.load() == asked.size() || !job.IsQuestionPending()) {
      std::this_thread::yield();
      continue;
    }
    asked.push_back({job.GetQuestionText().str(), job.GetButtons()});
    // The question was stored just above, so its number is asked.size(). With two answers,
    // question 1 takes index 0, question 2 takes index 1, and question 3 takes min(3, 2) - 1 = 1
    // again. The list must not be empty, or the index would wrap round.
    job.SetAnswer(answers[std::min(asked.size(), answers.size()) - 1]);
  }
  return asked;
}

std::vector<Question> RunAnswering(fstask::Copy& job, int answer) {
  return RunAnswering(job, std::vector<int>{answer});
}

// Builds the expected failure text. The second line is asked from GetRetText, so a test names only
// the return code and does not depend on its wording.
std::wstring CannotCopy(const wchar_t* name, m7100::Ret code) {
  return std::wstring(L"Cannot copy item (") + name + L")\n" + GetRetText(code).str();
}

// Gives each test its own folders and manager. The manager is constructed before SetUp runs, so it
// is given the path of a root folder that does not exist yet.
class ZepJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bound before any job runs, because the tests compare the questions word for word.
    g_TextsCommon.BindTexts();
    g_TextsMessages.BindTexts();
    g_TextsZEP.BindTexts();
    std::filesystem::create_directories(dir_.File("root"));
    std::filesystem::create_directories(dir_.File("disc/KT9zep"));
  }

  // A type-10 project with one record.
  void MakeProjectWithData(const std::wstring& name) {
    // The project is a local object, so it is gone before a test lets the manager or a job work on
    // the same folder.
    zep::Project project;
    zeptest::MakeProject(project, JoinPath(Root(), name), kMeasAps);
    zep::BinderAps binder(project.GetMeasItem());
    zeptest::FillHeader(binder, 1);
    binder.GetArray(0)[0] = 3.0;
    binder.GetArray(1)[0] = 45.0;
    // The record is what gives the project its data/Data_00002.bin, the file that the export tests
    // name directly.
    project.AddRecord(3, binder, nullptr, MeasPlaceSetup());
  }

  std::wstring Root() const { return dir_.WFile(L"root"); }
  std::wstring Disc() const { return dir_.WFile(L"disc"); }

  // Declared before the scope that refers to it: members are built in this order and destroyed in
  // reverse, so the clock outlives its scope.
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  TempDir dir_;
  // Must stay below dir_, whose path its initializer uses.
  zep::Manager manager_{dir_.WFile(L"root"), L"KT9zep"};
};

}  // namespace

TEST_F(ZepJobs, ExportCopiesTheDataFileOfEachProjectWithDataAndReplacesAnOldExport) {
  MakeProjectWithData(L"A");
  ASSERT_EQ(manager_.CreateProject(L"B"), 0);
  // A subfolder and two .err files lie beside the real data file. None of them may reach the disc,
  // and the end of the test checks that they are still in the project.
  std::filesystem::create_directories(dir_.File("root/A/data/sub"));
  WriteFileBytes(dir_.File("root/A/data/x.err"), "left over");
  // A whole older copy that a copy or delete set aside: no data export of its own.
  WriteFileBytes(dir_.File("root/A/data/Data_00002.bin.err"), "set aside");
  EXPECT_FALSE(manager_.CanExportData(L"B"));
  EXPECT_TRUE(manager_.CanExportData(L"A"));
  EXPECT_EQ(manager_.MakeDataExport({L"B"}, Disc()), nullptr) << "nothing to export shows no job";

  // The second round finds the A.qvr of the first one on the disc. It must be replaced without a
  // question, so the list of questions is empty in both rounds.
  for (int round = 0; round < 2; ++round) {
    auto job = manager_.MakeDataExport({L"A", L"B"}, Disc());
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(RunAnswering(*job, Processor::kCancel).empty()) << round;
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("disc/KT9zep/A.qvr")), ReadFileBytes(dir_.File("root/A/data/Data_00002.bin")));
  std::vector<std::string> exported;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File("disc/KT9zep")))
    exported.push_back(entry.path().filename().string());
  EXPECT_EQ(exported, std::vector<std::string>{"A.qvr"}) << "only the data file goes to the disc, nothing for B";
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("root/A/data/sub")));
  EXPECT_EQ(ReadFileBytes(dir_.File("root/A/data/x.err")), "left over");
  EXPECT_EQ(ReadFileBytes(dir_.File("root/A/data/Data_00002.bin.err")), "set aside");
}

TEST_F(ZepJobs, TheDataFileIsExportedUnderTheProjectsOwnNameWhateverTheFolderListsFirst) {
  // The copies that a damaged end or a cut rewrite leave beside the data file are made
  // before and after it: the folder's own order puts one of them first.
  const std::string data = dir_.File("root/A/data/");
  // A bare data folder is enough here: the exporter is only asked for its list, and the project is
  // not opened.
  std::filesystem::create_directories(data);
  WriteFileBytes(data + "Data_00002.bin.damaged", "damaged");
  WriteFileBytes(data + "Data_00002.bin", "data");
  WriteFileBytes(data + "Data_00002.bin.tmp", "cut");
  // Built directly rather than through the manager and never started. The targets therefore lie
  // straight under the folder passed in, without KT9zep.
  const zep::Exporter job(Root(), Disc(), {L"A"});
  const std::wstring folder = zep::JoinData(JoinPath(Root(), L"A"));
  // The vector comparison checks the order as well. The plain data file comes first and takes the
  // name A.qvr; the two copies follow as A_1.qvr and A_2.qvr, so no target is used twice.
  const std::vector<fstask::Copy::Item> expected{
      {JoinPath(folder, L"Data_00002.bin"), JoinPath(Disc(), L"A.qvr")},
      {JoinPath(folder, L"Data_00002.bin.damaged"), JoinPath(Disc(), L"A_1.qvr")},
      {JoinPath(folder, L"Data_00002.bin.tmp"), JoinPath(Disc(), L"A_2.qvr")}};
  EXPECT_EQ(job.GetItems(), expected);
}

TEST_F(ZepJobs, ImportInstallsTheModelAsMeshAndRemovesItFromTheDisc) {
  const std::string model = R"({"vertices":[{"id":"a","x":1,"y":2,"z":3}]})";
  WriteFileBytes(dir_.File("disc/KT9zep/pump.zep"), model);
  // The file's name without its extension becomes the project: pump.zep ends up as root/pump/mesh.
  auto job = manager_.MakeModelImport(Disc());
  ASSERT_NE(job, nullptr);
  EXPECT_TRUE(RunAnswering(*job, Processor::kCancel).empty());
  EXPECT_EQ(ReadFileBytes(dir_.File("root/pump/mesh")), model);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("disc/KT9zep/pump.zep")));
  // The import writes the mesh and nothing else, neither settings nor script. Opening such a
  // folder must still work and give default settings, as the next lines check.
  EXPECT_EQ(zeptest::Snapshot(dir_.File("root/pump")).size(), 1u);
  zep::Project opened;
  opened.Open(dir_.WFile(L"root/pump"));
  EXPECT_EQ(opened.GetSettings(), zep::ZepSettings());
}

TEST_F(ZepJobs, AnExistingModelIsAskedAboutAndSkippingKeepsBoth) {
  std::filesystem::create_directories(dir_.File("root/pump"));
  WriteFileBytes(dir_.File("root/pump/mesh"), "old model");
  WriteFileBytes(dir_.File("disc/KT9zep/pump.zep"), "new model");
  auto job = manager_.MakeModelImport(Disc());
  ASSERT_NE(job, nullptr);
  const auto asked = RunAnswering(*job, Processor::kSkip);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, L"Project \"pump\" exists.\nRewrite the geometry?");
  EXPECT_EQ(asked[0].buttons, 0x1801);
  EXPECT_EQ(ReadFileBytes(dir_.File("root/pump/mesh")), "old model");
  EXPECT_EQ(ReadFileBytes(dir_.File("disc/KT9zep/pump.zep")), "new model");

  // The skipped model still lies on the disc, so a new job lists it again. This time Rewrite
  // replaces the mesh and takes the file off the disc.
  auto again = manager_.MakeModelImport(Disc());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RunAnswering(*again, Processor::kRewrite).size(), 1u);
  EXPECT_EQ(ReadFileBytes(dir_.File("root/pump/mesh")), "new model");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("disc/KT9zep/pump.zep")));
}

TEST_F(ZepJobs, ModelNamesThatCannotNameAProjectAreLeftOnTheDisc) {
  // What counts is the part before the last ".zep". "..zep" leaves "." and "...zep" leaves "..",
  // "trail .zep" ends in a space and "dot..zep" in a dot, and the others hold characters that
  // Windows does not allow in file names.
  const char* names[] = {"..zep", "...zep", "a:b.zep", "a*b.zep", "a?.zep", "lt<.zep", "trail .zep", "dot..zep",
                         "q\".zep", "pipe|.zep"};
  for (const char* name : names) WriteFileBytes(dir_.File(std::string("disc/KT9zep/") + name), "m");
  WriteFileBytes(dir_.File("disc/KT9zep/good.zep"), "m");
  // A folder with the right extension is not a model and must be neither listed nor removed.
  std::filesystem::create_directories(dir_.File("disc/KT9zep/folder.zep"));
  zep::Importer job({dir_.WFile(L"disc/KT9zep")}, Root());
  ASSERT_EQ(job.GetItems().size(), 1u);
  EXPECT_EQ(job.GetItems()[0].second, JoinPath(JoinPath(Root(), L"good"), L"mesh"));
  RunAnswering(job, Processor::kCancel);
  for (const char* name : names)
    EXPECT_TRUE(std::filesystem::exists(dir_.File(std::string("disc/KT9zep/") + name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("disc/KT9zep/folder.zep")));
  EXPECT_EQ(zeptest::Snapshot(dir_.File("root")).size(), 2u) << "good and good/mesh only";
}

TEST_F(ZepJobs, ManagerCreatesCopiesAndClearsProjects) {
  EXPECT_EQ(manager_.CreateProject(L"P"), 0);
  const auto created = zeptest::Snapshot(dir_.File("root/P"));
  // Creating a project that exists is refused by return code, and the snapshot shows that no file
  // of it was touched.
  EXPECT_EQ(manager_.CreateProject(L"P"), m7100::ItemExists);
  EXPECT_EQ(zeptest::Snapshot(dir_.File("root/P")), created);

  MakeProjectWithData(L"A");
  {
    zep::Project project;
    project.Open(dir_.WFile(L"root/A"));
    zep::ZepSettings settings = project.GetSettings();
    settings.referenceDirection = 3;
    settings.vibrationScale = 0.75;
    project.SetSettings(settings);
    // The record is added after SetSettings because a changed referenceDirection deletes the
    // project's data, and A needs data for the checks on copying and clearing.
    zep::BinderAps binder(project.GetMeasItem());
    zeptest::FillHeader(binder, 1);
    project.AddRecord(5, binder, nullptr, MeasPlaceSetup());
  }
  WriteFileBytes(dir_.File("root/A/mesh"), "{}");
  EXPECT_EQ(manager_.CopyProject(L"A", L"P"), m7100::ItemExists);
  ASSERT_EQ(manager_.CopyProject(L"A", L"C"), 0);
  for (const char* name : {"zep", "script", "info", "mesh"})
    EXPECT_TRUE(std::filesystem::exists(dir_.File(std::string("root/C/") + name))) << name;
  // A copy takes settings, script, info and mesh but no measured data, so it opens with the same
  // measurement type and no point with data.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("root/C/data")));
  EXPECT_EQ(ReadFileBytes(dir_.File("root/C/zep")), ReadFileBytes(dir_.File("root/A/zep")));
  zep::Project copy;
  copy.Open(dir_.WFile(L"root/C"));
  EXPECT_TRUE(copy.GetIdsWithData().empty());
  EXPECT_EQ(copy.GetMeasItem().node.measurement.definition.type, static_cast<MeasType>(kMeasAps));

  EXPECT_TRUE(manager_.HasContent(L"A"));
  EXPECT_EQ(manager_.ClearProject(L"A"), 0);
  // The mesh written above is still there after clearing, so a model alone does not count as
  // content.
  EXPECT_FALSE(manager_.HasContent(L"A"));
  EXPECT_FALSE(manager_.CanExportData(L"A"));
  EXPECT_EQ(ReadFileBytes(dir_.File("root/A/mesh")), "{}");
  zep::Project cleared;
  cleared.Open(dir_.WFile(L"root/A"));
  EXPECT_EQ(cleared.GetSettings().referenceDirection, 3u);
  EXPECT_EQ(cleared.GetSettings().vibrationScale, 0.75);
  EXPECT_EQ(cleared.GetMeasItem().node.measurement.definition.type, static_cast<MeasType>(kMeasAps));
  EXPECT_EQ(cleared.GetMeasItem().node.measurement.stateFlags & 1, 0);
  EXPECT_TRUE(cleared.GetChannels().empty());
}

// The disc pulled out while its models are imported: a copy that fails after Rewrite keeps
// the project's model, a model for a new project leaves no empty project behind, and a
// model gone from the disc since it was listed is told, not counted as imported. Each
// model stays on the disc for the next import.
TEST_F(ZepJobs, AModelThatCannotBeReadFromTheDiscLeavesTheProjectsAsTheyWere) {
  struct Case {
    const char* what;
    bool existing;           // "pump" has a model of its own
    bool discGone;           // the disc's folder goes after the listing, else the copy fails
    std::vector<int> answers;
    std::vector<std::wstring> asked;
  };
  const std::wstring exists = L"Project \"pump\" exists.\nRewrite the geometry?";
  // A failing copy is told as Write, a vanished source as Read. In "rewrite fails" the first
  // answer goes to the question about the existing model and Skip to the failure that follows. In
  // the last case the missing file is found first, so the question about rewriting does not come
  // up.
  const Case cases[] = {
      {"rewrite fails", true, false, {Processor::kRewrite, Processor::kSkip},
       {exists, CannotCopy(L"pump", m7100::Write)}},
      {"new project fails", false, false, {Processor::kSkip}, {CannotCopy(L"pump", m7100::Write)}},
      {"disc gone", false, true, {Processor::kCancel}, {CannotCopy(L"pump", m7100::Read)}},
      {"disc gone, existing project", true, true, {Processor::kCancel}, {CannotCopy(L"pump", m7100::Read)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh root and disc, since the cases with the disc gone remove the
    // disc's folder.
    std::filesystem::remove_all(dir_.File("root"));
    std::filesystem::create_directories(dir_.File("root"));
    std::filesystem::create_directories(dir_.File("disc/KT9zep"));
    if (c.existing) MakeProjectWithData(L"pump");
    if (c.existing) WriteFileBytes(dir_.File("root/pump/mesh"), "old model");
    WriteFileBytes(dir_.File("disc/KT9zep/pump.zep"), "new model");
    const auto before = zeptest::Snapshot(dir_.File("root"));
    // Made while the disc is still whole, so the model is listed; the disc fails only afterwards.
    auto job = manager_.MakeModelImport(Disc());
    ASSERT_NE(job, nullptr);
    std::vector<Question> asked;
    {
      // The block limits the fault to the run of the job, so the snapshot and the file reads below
      // are not affected.
      pm::FaultScope faults;
      if (c.discGone) {
        std::filesystem::remove_all(dir_.File("disc/KT9zep"));
      } else {
        pm::FailCall("CopyFileData", 1, ERROR_NOT_READY, 10);
      }
      asked = RunAnswering(*job, c.answers);
    }
    std::vector<std::wstring> texts;
    for (const Question& q : asked) texts.push_back(q.text);
    EXPECT_EQ(texts, c.asked);
    // back() needs an element; if no question came, the comparison above has already failed.
    if (!asked.empty()) {
      EXPECT_EQ(asked.back().buttons, Processor::kCancel | Processor::kSkip);
    }
    // For a new project the earlier snapshot is empty, so even an empty folder root/pump left
    // behind would show here.
    EXPECT_EQ(zeptest::Snapshot(dir_.File("root")), before) << "the projects are as they were";
    // With the disc gone the test itself has removed the file, so there is nothing to compare.
    if (!c.discGone) {
      EXPECT_EQ(ReadFileBytes(dir_.File("disc/KT9zep/pump.zep")), "new model");
    }
  }
}

// The disc failing while the data are exported: the project's data stay as they were and
// an earlier export on the disc stays whole.
TEST_F(ZepJobs, AnExportThatFailsHalfWayKeepsTheDataAndTheEarlierExport) {
  MakeProjectWithData(L"A");
  WriteFileBytes(dir_.File("disc/KT9zep/A.qvr"), "earlier export");
  const auto before = zeptest::Snapshot(dir_.File("root"));
  auto job = manager_.MakeDataExport({L"A"}, Disc());
  ASSERT_NE(job, nullptr);
  std::vector<Question> asked;
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, ERROR_NOT_READY, 10);
    asked = RunAnswering(*job, Processor::kSkip);
  }
  ASSERT_EQ(asked.size(), 1u);
  // The question names the file as it is called on the disc, not Data_00002.bin.
  EXPECT_EQ(asked[0].text, CannotCopy(L"A.qvr", m7100::Write));
  EXPECT_EQ(zeptest::Snapshot(dir_.File("root")), before);
  // Compares the whole folder rather than one file, so a partly written copy beside the earlier
  // export would be noticed.
  EXPECT_EQ(zeptest::Snapshot(dir_.File("disc/KT9zep")),
            (std::map<std::string, std::string>{{"A.qvr", "earlier export"}}));
}
