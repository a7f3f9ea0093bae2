#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <thread>

#include "analyser/AnalyserFixture.h"
#include "analyser/AnalyzerBufExporter.h"
#include "analyser/AnalyzerCopier.h"
#include "common/KillAtEachCall.h"
#include "analyser/SetCopier.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsModules.h"

namespace {

using pm::test::GiveValues;
using pm::test::Item;
using pm::test::Measurement;

// Answers the job's questions from a script, in order, and keeps what was asked.
struct Script {
  struct Answer {
    int button;
    const wchar_t* name = nullptr;  // the new name of a rename
  };
  void Attach(Processor& job) {
    job.SetNotify([this, &job] {
      asked.push_back({job.GetQuestionText(), job.GetButtons()});
      const Answer answer = answers.empty() ? Answer{Processor::kCancel} : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (answer.name != nullptr) job.SetAnswerText(answer.name);
      job.SetAnswer(answer.button);
    });
  }
  std::deque<Answer> answers;
  std::vector<std::pair<CString, int>> asked;
};

// Runs the job on its worker thread to its end (the pauses pass on the manual clock).
void RunToEnd(Processor& job) {
  ASSERT_TRUE(job.Start());
  while (job.IsRunning()) std::this_thread::yield();
}

class CopyJobsTest : public pm::test::AnalyserFolder {
 protected:
  void SetUp() override {
    g_TextsCommon.BindTexts();
    g_TextsAnalyzerExport.BindTexts();
    std::filesystem::create_directories(File("source"));
    std::filesystem::create_directories(File("target"));
    source_ = Folder() + L"/source";
    target_ = Folder() + L"/target";
  }
  void SaveSource(const std::wstring& name, const std::vector<ProjectItem>& items) {
    SaveTreeIn(source_, name, items);
  }
  std::vector<std::string> TargetEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(File("target"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  std::wstring source_;
  std::wstring target_;
};

TEST_F(CopyJobsTest, CopiesOnePointProjectsAndAsksAboutStructuredAndMissingOnes) {
  SaveSource(L"A", pm::test::PointTree());
  SaveSource(L"Plant", pm::test::PlantTree());
  const std::vector<std::wstring> names = {L"A", L"Plant", L"Missing", L"B"};
  SaveSource(L"B", pm::test::PointTree());
  AnalyzerCopier job;
  Script script;
  script.answers = {{Processor::kSkip}, {Processor::kSkip}};
  script.Attach(job);
  job.SetJob(&names, &source_, &target_);
  RunToEnd(job);
  EXPECT_EQ(TargetEntries(), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(script.asked.size(), 2u);
  EXPECT_EQ(script.asked[0].first, CString(L"Cannot export Plant\nProject is structured"));
  EXPECT_EQ(script.asked[0].second, Processor::kSkip | Processor::kCancel);
  EXPECT_EQ(script.asked[1].first.Left(19), CString(L"Cannot open Missing"));
  EXPECT_EQ(job.GetPercent(), 100);
  EXPECT_FALSE(job.IsRunning());
  // Measured state is not copied.
  m7100::ProjectAnalyser copy;
  ASSERT_EQ(copy.Open(target_, L"A", false), m7100::NoError);
  EXPECT_EQ(copy.GetItemCount(), 4u);
}

TEST_F(CopyJobsTest, AnExistingTargetIsRenamedRewrittenSkippedOrTheJobCancelled) {
  // A skipped last name is passed, so the bar ends full; only a cancel leaves it short.
  struct Case {
    Script::Answer answer;
    std::vector<std::string> entries;
    bool oldKept;
    int percent;
  } cases[] = {
      {{Processor::kRename, L"A2"}, {"A", "A2"}, true, 100},
      {{Processor::kRewrite}, {"A"}, false, 100},
      {{Processor::kSkip}, {"A"}, true, 100},
      {{Processor::kCancel}, {"A"}, true, 0},
  };
  SaveSource(L"A", pm::test::PointTree());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.button);
    std::filesystem::remove_all(File("target"));
    std::filesystem::create_directories(File("target/A"));
    pm::test::WriteFileBytes(File("target/A/old"), "old");
    const std::vector<std::wstring> names = {L"A"};
    AnalyzerCopier job;
    Script script;
    script.answers = {c.answer};
    script.Attach(job);
    job.SetJob(&names, &source_, &target_);
    RunToEnd(job);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].first, CString(L"A exists"));
    EXPECT_EQ(script.asked[0].second, 0x3801);
    EXPECT_EQ(TargetEntries(), c.entries);
    EXPECT_EQ(Exists("target/A/old"), c.oldKept);
    EXPECT_EQ(Exists("target/A/script"), c.answer.button == Processor::kRewrite);
    EXPECT_EQ(job.GetPercent(), c.percent);
  }
}

TEST_F(CopyJobsTest, CopiesSetsOfTheTreeAndPassesOverUnknownIds) {
  m7100::ProjectAnalyser tree;
  tree.InitEmpty();
  std::vector<ProjectItem> items = pm::test::PlantTree();
  items[5].SetName("P/02", 0);  // a separator in the name: the copy cannot be saved
  for (const ProjectItem& item : items) tree.AppendItem(item);
  const std::vector<std::uint32_t> ids = {3, 42, 6};
  SetCopier job;
  Script script;
  script.answers = {{Processor::kSkip}};
  script.Attach(job);
  job.SetJob(&ids, &tree, &target_);
  RunToEnd(job);
  EXPECT_EQ(TargetEntries(), (std::vector<std::string>{"P01"}));
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].first.Left(15), CString(L"Cannot save P/0"));
  EXPECT_EQ(job.GetPercent(), 100);
  m7100::ProjectAnalyser copy;
  ASSERT_EQ(copy.Open(target_, L"P01", false), m7100::NoError);
  ASSERT_EQ(copy.GetItemCount(), 3u);
  EXPECT_EQ(copy.GetRoot()->node.nodeType, static_cast<std::uint32_t>(kNodeMeasPlace));
}

TEST_F(CopyJobsTest, ASetWhoseNameIsNoFolderNameIsNotSavedAndRewritesNothing) {
  // "." and ".." name the target folder and the one above it: they always "exist", and
  // a rewrite would delete every project there.
  for (const char* name : {".", "..", ""}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(File("target/Other"));
    pm::test::WriteFileBytes(File("target/Other/old"), "old");
    pm::test::WriteFileBytes(File("beside"), "beside");
    m7100::ProjectAnalyser tree;
    tree.InitEmpty();
    std::vector<ProjectItem> items = pm::test::PlantTree();
    items[2].SetName(name, 0);
    for (const ProjectItem& item : items) tree.AppendItem(item);
    const std::vector<std::uint32_t> ids = {3};
    SetCopier job;
    Script script;
    script.answers = {{Processor::kRewrite}, {Processor::kRewrite}};
    script.Attach(job);
    job.SetJob(&ids, &tree, &target_);
    RunToEnd(job);
    EXPECT_TRUE(Exists("target/Other/old"));
    EXPECT_TRUE(Exists("beside"));
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].first.Left(12), CString(L"Cannot save "));
    EXPECT_EQ(script.asked[0].second, Processor::kSkip | Processor::kCancel);
    EXPECT_EQ(job.GetPercent(), 100);
  }
}

class BufferExportTest : public pm::test::AnalyserFolder {
 protected:
  void SetUp() override {
    SaveTree(L"Point", pm::test::PointTree());
    ASSERT_EQ(tree_.Open(Folder(), L"Point", false), m7100::NoError);
    buffer_ = m7100::CreateDataBufferForItem(tree_.FindItem(2), &tree_);
    ASSERT_NE(buffer_, nullptr);
  }
  m7100::ProjectAnalyser tree_;
  std::unique_ptr<m7100::DataBuffer> buffer_;
};

TEST_F(BufferExportTest, WritesAOnePointProjectWithTheRecord) {
  GiveValues(*buffer_, pm::test::Time(3));
  ASSERT_EQ(ExportBufferToProject(Folder() + L"/out", L"Exp", nullptr, buffer_.get()), m7100::NoError);
  m7100::ProjectAnalyser exported;
  ASSERT_EQ(exported.Open(Folder() + L"/out", L"Exp", false), m7100::NoError);
  ASSERT_EQ(exported.GetItemCount(), 2u);
  EXPECT_EQ(exported.GetRoot()->node.nodeType, static_cast<std::uint32_t>(kNodeMeasPlace));
  EXPECT_EQ(exported.GetItemAt(1)->id, 2u);
  EXPECT_FALSE(Exists("out/Exp/error.kt9"));
  EXPECT_EQ(RecordTimes(L"out/Exp", buffer_->GetItem()).size(), 1u);
}

// The record is written by every export, whatever an earlier export or save did with it, and
// the buffer's own saved state is what it was before.
TEST_F(BufferExportTest, EveryExportWritesTheRecordAndKeepsTheBufferSavedStateAsItWas) {
  GiveValues(*buffer_, pm::test::Time(3));
  ASSERT_EQ(ExportBufferToProject(Folder(), L"First", nullptr, buffer_.get()), m7100::NoError);
  EXPECT_TRUE(buffer_->IsUnsaved());
  buffer_->ClearUnsaved();  // as after a save of its own project
  ASSERT_EQ(ExportBufferToProject(Folder() + L"/disc", L"Second", nullptr, buffer_.get()), m7100::NoError);
  EXPECT_FALSE(buffer_->IsUnsaved());
  ASSERT_EQ(ExportBufferToProject(Folder(), L"Third", nullptr, buffer_.get()), m7100::NoError);
  for (const wchar_t* project : {L"First", L"disc/Second", L"Third"}) {
    SCOPED_TRACE(pm::WideToUtf8(project));
    EXPECT_EQ(RecordTimes(project, buffer_->GetItem()).size(), 1u);
  }
}

// Without values there is nothing to export: no project rather than one with an empty data folder.
TEST_F(BufferExportTest, ABufferWithoutValuesGivesNoProject) {
  EXPECT_EQ(ExportBufferToProject(Folder(), L"Exp", nullptr, buffer_.get()), m7100::Write);
  EXPECT_FALSE(Exists("Exp"));
}

TEST_F(BufferExportTest, RefusesAnExistingProjectAndTouchesNothingOfIt) {
  const std::string script = pm::test::ReadFileBytes(File("Point/script"));
  GiveValues(*buffer_, pm::test::Time(3));
  EXPECT_EQ(ExportBufferToProject(Folder(), L"Point", nullptr, buffer_.get()), m7100::ItemExists);
  EXPECT_EQ(pm::test::ReadFileBytes(File("Point/script")), script);
  EXPECT_FALSE(Exists("Point/error.kt9"));
  EXPECT_FALSE(Exists("Point/data"));
}

// Killed before each of its file calls, the export leaves no project under the name, or
// one that opens with the record; where it left none, the next export of the name works.
TEST_F(BufferExportTest, AKillLeavesNoProjectOrAWholeOneAndTheNextExportWorks) {
  GiveValues(*buffer_, pm::test::Time(3));
  // The record is in the project the child made.
  const auto opens = [this](const std::wstring& folder, bool withRecord) {
    m7100::ProjectAnalyser exported;
    ASSERT_EQ(exported.Open(folder, L"Exp", false), m7100::NoError);
    EXPECT_EQ(exported.GetItemCount(), 2u);
    exported.Close();
    std::unique_ptr<m7100::DataBuffer> stored = m7100::CreateDataBufferForItem(&buffer_->GetItem(), nullptr);
    ASSERT_TRUE(stored);
    stored->OpenFile(folder + L"/Exp/data", std::wstring());
    if (withRecord) {
      EXPECT_EQ(stored->GetIndex().Count(), 1);
    }
  };
  const pm::test::TempDir runs(pm::test::TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(), [](const std::string& root) { std::filesystem::create_directories(root); },
      [this](const std::string& root) {
        return ExportBufferToProject(pm::Utf8ToWide(root), L"Exp", nullptr, buffer_.get()) == m7100::NoError;
      },
      [&](const pm::test::KillRun& run) {
        SCOPED_TRACE(run.killedAt);
        const std::wstring root = pm::Utf8ToWide(run.root);
        // A kill after the new folder took its name but before it was declared whole leaves it marked:
        // unfinished, and the next export replaces it.
        const bool made = std::filesystem::exists(run.root + "/Exp") &&
                          !std::filesystem::exists(run.root + "/Exp/error.kt9");
        if (!made) {
          ASSERT_NE(run.killedAt, 0u);
          // The same buffer: an export leaves it as it was for the children after this one.
          ASSERT_EQ(ExportBufferToProject(root, L"Exp", nullptr, buffer_.get()), m7100::NoError);
        }
        EXPECT_FALSE(std::filesystem::exists(run.root + "/Exp/error.kt9"));
        opens(root, true);
      });
  EXPECT_GE(kills, 5u);
}

TEST_F(BufferExportTest, AFailureRemovesWhatTheExportCreatedAndNoMore) {
  GiveValues(*buffer_, pm::test::Time(3));
  std::filesystem::create_directories(File("keep"));
  pm::test::WriteFileBytes(File("keep/other"), "other");
  pm::FaultScope faults;
  pm::FailCall("_wfopen_s", 1, 112, 100);  // the disc is full
  EXPECT_EQ(ExportBufferToProject(Folder() + L"/keep/new/deeper", L"Exp", nullptr, buffer_.get()), m7100::Write);
  pm::ResetFaults();
  EXPECT_FALSE(Exists("keep/new"));
  EXPECT_TRUE(Exists("keep/other"));
}

}  // namespace
