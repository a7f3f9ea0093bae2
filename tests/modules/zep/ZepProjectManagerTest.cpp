// The ZEP page's project keeper: names refused before the disc is touched, create and copy
// through the project files, clearing that keeps the model, and its list texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ZepPageScene.h"
#include "common/TempDir.h"
#include "core/FileTreeFixture.h"
#include "controls/progress/ProcessorsDlg.h"
#include "projects/Processor.h"
#include "core/fs/DataVolume.h"
#include "core/log/Ret.h"
#include "modules/zep/ZepProjectManager.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "zep/Binder.h"
#include "zep/Project.h"

namespace {

namespace fs = std::filesystem;
using pm::test::TempDir;

void StoreOneRecord(const fs::path& folder) {
  zep::Project project;
  project.Open(folder.wstring());
  MeasurementSetup setup = project.GetMeasItem().node.measurement;
  ASSERT_TRUE(setup.definition.SetType(kMeasAps));
  project.SetMeasurementSetup(setup);
  zep::BinderAps binder(project.GetMeasItem());
  binder.GetHeader().itemId = zep::kMeasItemId;
  binder.GetHeader().valueCount = 1;
  binder.GetArray(0)[0] = 1.0;
  project.AddRecord(1, binder, nullptr, MeasPlaceSetup());
}

TEST(ZepProjectManager, CreateCopyAndClearWorkOnTheProjectFilesAndKeepTheModel) {
  TempDir dir;
  ZepProjectManager manager(dir.WFile(L"KT9zep"));
  fs::create_directories(dir.File("KT9zep"));
  EXPECT_TRUE(manager.OffersDiscExport());
  EXPECT_TRUE(manager.OffersDiscData());
  EXPECT_EQ(manager.discFolderName, L"KT9zep");

  ASSERT_EQ(manager.CreateProject(L"pump"), m7100::NoError);
  EXPECT_EQ(manager.CreateProject(L"pump"), m7100::ItemExists);
  const fs::path pump = dir.File("KT9zep/pump");
  for (const char* file : {"zep", "script", "info"}) EXPECT_TRUE(fs::exists(pump / file)) << file;
  std::ofstream(pump / "mesh") << "{}";
  EXPECT_FALSE(manager.HasContent(L"pump"));
  EXPECT_FALSE(manager.CanExportData(L"pump"));
  StoreOneRecord(pump);
  EXPECT_TRUE(manager.HasContent(L"pump"));
  EXPECT_TRUE(manager.CanExportData(L"pump"));

  ASSERT_EQ(manager.CopyProject(L"pump", L"fan"), m7100::NoError);
  const fs::path fan = dir.File("KT9zep/fan");
  for (const char* file : {"zep", "script", "info", "mesh"}) EXPECT_TRUE(fs::exists(fan / file)) << file;
  EXPECT_FALSE(fs::exists(fan / "data"));
  EXPECT_EQ(manager.CopyProject(L"pump", L"fan"), m7100::ItemExists);

  ASSERT_EQ(manager.ClearProject(L"pump"), m7100::NoError);
  EXPECT_FALSE(fs::exists(pump / "data"));
  EXPECT_TRUE(fs::exists(pump / "mesh"));
  EXPECT_FALSE(manager.HasContent(L"pump"));
}

TEST(ZepProjectManager, NamesThatLeaveTheRootAreRefusedWithoutTouchingTheDisc) {
  TempDir dir;
  ZepProjectManager manager(dir.WFile(L"KT9zep/inner"));
  fs::create_directories(dir.File("KT9zep/inner"));
  fs::create_directories(dir.File("KT9zep/victim/data"));
  for (const wchar_t* name : {L"", L".", L"..", L"../victim", L"a/b", L"a\\b"}) {
    SCOPED_TRACE(pm::WideToUtf8(name));
    EXPECT_EQ(manager.CreateProject(name), m7100::InvalidName);
    EXPECT_EQ(manager.CopyProject(name, L"x"), m7100::InvalidName);
    EXPECT_EQ(manager.CopyProject(L"x", name), m7100::InvalidName);
    EXPECT_EQ(manager.ClearProject(name), m7100::InvalidName);
    EXPECT_FALSE(manager.HasContent(name));
  }
  EXPECT_TRUE(fs::exists(dir.File("KT9zep/victim/data")));
}

// The manager's disc jobs as the page runs them: in the progress box over the page, with
// the job's questions asked in a box of their own.
class ZepDiscJobs : public zeptest::ZepPageScene {
 protected:
  void SetUp() override {
    ZepPageScene::SetUp();
    manager_.rootFolder = root_.wstring();
    disc_ = fs::path(WaitForFlashDisc());
    ASSERT_FALSE(disc_.empty());
    fs::remove_all(disc_ / "KT9zep");
    fs::create_directories(disc_ / "KT9zep");
  }
  template <class T>
  T* FindOpen() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
  }
  // Real time only as a guard (two minutes, which a sanitizer build on a busy machine may need):
  // the job runs on its own thread.
  static bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  }
  // The progress box closes at its next poll once the job ended; its title is kept. A job
  // that ends before its box first waits closes the box without these steps.
  void ScriptJobEnd(std::vector<std::string>& titles) {
    ui.ScriptCall([this, &titles] {
      if (auto* box = FindOpen<ProcessorsDlg>()) {
        titles.push_back(zeptest::Utf8(box->GetTitle()));
        ScriptPollUntilJobEnd(std::chrono::steady_clock::now() + std::chrono::minutes(2));
      }
    });
  }
  // Looks at the job once per idle, so that what the loop still has queued (the answer to a
  // question the job waits for) is handled in between; then lets the box's poll come.
  void ScriptPollUntilJobEnd(std::chrono::steady_clock::time_point guard) {
    auto* box = FindOpen<ProcessorsDlg>();
    if (box == nullptr) return;
    if (!box->GetProcessor()->IsRunning()) {
      ui.ScriptAdvance(ProcessorsDlg::kPollMs);
      return;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the job did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ui.ScriptCall([this, guard] { ScriptPollUntilJobEnd(guard); });
  }
  // Waits for the job's question, keeps the box's title and the question's text and answers it with the box's key for the bit.
  // With a name, the screen with the question is kept under it first.
  // A question already answered stays pending until the job's thread wakes: the next one is
  // one that awaits its answer (whose box the job's message opens before the second step).
  void ScriptQuestion(int answer, std::vector<std::string>& asked, const char* shot = nullptr) {
    ui.ScriptCall([this, &asked] {
      auto* box = FindOpen<ProcessorsDlg>();
      ASSERT_NE(box, nullptr);
      asked.push_back(zeptest::Utf8(box->GetTitle()));
      const Processor* job = box->GetProcessor();
      ASSERT_TRUE(WaitFor([job] { return job->AwaitsAnswer(); }));
    });
    ui.ScriptCall([this, answer, &asked, shot] {
      auto* question = FindOpen<CMsgDlg>();
      ASSERT_NE(question, nullptr);
      asked.push_back(pm::test::Narrow(question->CaptionLabel().GetStoredText()));
      if (shot != nullptr) Shot(shot);
      for (const auto& [key, bit] : question->AnswerMap())
        if (bit == answer) {
          ui.PostKey(key);
          return;
        }
      ADD_FAILURE() << "no key answers " << answer;
    });
  }
  fs::path disc_;
  ZepProjectManager manager_{root_.wstring()};
};

TEST_F(ZepDiscJobs, TheDataExportWritesProjectsWithBlocksOnlyAndNothingToExportShowsNoBox) {
  ASSERT_EQ(manager_.CreateProject(L"A"), m7100::NoError);
  ASSERT_EQ(manager_.CreateProject(L"B"), m7100::NoError);
  StoreOneRecord(root_ / "A");
  std::vector<std::string> titles;
  ScriptJobEnd(titles);
  manager_.ExportData({L"A", L"B"});
  ASSERT_LE(titles.size(), 1u);
  if (!titles.empty()) {
    EXPECT_EQ(titles[0], "Exporting to PX6_DISC...");
  }
  EXPECT_TRUE(fs::exists(disc_ / "KT9zep" / "A.qvr"));
  EXPECT_EQ(fs::file_size(disc_ / "KT9zep" / "A.qvr"), fs::file_size(root_ / "A" / "data" / "Data_00002.bin"));
  EXPECT_FALSE(fs::exists(disc_ / "KT9zep" / "B.qvr"));

  // A box would either use up the steps left or, without any, be ended as waiting.
  fs::remove(disc_ / "KT9zep" / "A.qvr");
  const std::size_t left = ui.ScriptLeft();
  const int exhausted = ui.ScriptExhaustedCount();
  manager_.ExportData({L"B"});
  EXPECT_EQ(ui.ScriptLeft(), left) << "a box was shown";
  EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box was shown";
  EXPECT_TRUE(fs::is_empty(disc_ / "KT9zep"));
}

TEST_F(ZepDiscJobs, AModelOfAnExistingProjectAsksBeforeTheGeometryIsRewritten) {
  fs::create_directories(root_ / "pump");
  std::ofstream(root_ / "pump" / "mesh") << "old model";
  struct Case {
    int answer;
    const char* meshAfter;
    bool leftOnDisc;
  };
  for (const Case& c : {Case{CMsgDlg::kSkip, "old model", true}, Case{CMsgDlg::kRewrite, "new model", false}}) {
    SCOPED_TRACE(c.answer);
    std::ofstream(disc_ / "KT9zep" / "pump.zep") << "new model";
    std::vector<std::string> asked;
    std::vector<std::string> titles;
    ScriptQuestion(c.answer, asked);
    ScriptJobEnd(titles);
    manager_.ImportFromDisc();
    EXPECT_EQ(asked, (std::vector<std::string>{"Importing from PX6_DISC...", "Project \"pump\" exists.\nRewrite the geometry?"}));
    EXPECT_EQ(pm::test::ReadFileBytes((root_ / "pump" / "mesh").string()), c.meshAfter);
    EXPECT_EQ(fs::exists(disc_ / "KT9zep" / "pump.zep"), c.leftOnDisc);
  }
  // A model whose name names no project stays on the disc, and the user is told which and why.
  std::ofstream(disc_ / "KT9zep" / "..zep") << "m";
  std::ofstream(disc_ / "KT9zep" / "Frame..zep") << "m";
  std::vector<std::string> told;
  ui.ScriptCall([this, &told] {
    if (auto* box = FindOpen<CMsgDlg>()) {
      told.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()) + "|" +
                     pm::test::Narrow(box->TextLabel().GetStoredText()));
      Shot("import-names-refused");
    }
  });
  ui.ScriptKey(VK_RETURN);
  manager_.ImportFromDisc();
  EXPECT_TRUE(fs::exists(disc_ / "KT9zep" / "..zep"));
  EXPECT_TRUE(fs::exists(disc_ / "KT9zep" / "Frame..zep"));
  EXPECT_FALSE(fs::exists(root_ / "." / "mesh"));
  EXPECT_FALSE(fs::exists(root_ / "Frame." / "mesh"));
  const std::string refused = " was not imported: its name cannot be a project's name. It stays on the disc.";
  ASSERT_EQ(told.size(), 1u);
  // The listing's order, whichever it is.
  EXPECT_TRUE(told[0] == "Importing from PX6_DISC...|..zep" + refused + "\nFrame..zep" + refused ||
              told[0] == "Importing from PX6_DISC...|Frame..zep" + refused + "\n..zep" + refused)
      << told[0];
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The disc failing while the page imports a model on entry and while it exports the data
// from the list: each failure is told in the progress box, no project is made for the model
// and the stored one keeps its model and data, the disc keeps the model and the earlier
// export, and the list goes on working. (A failed rewrite of a model is the jobs' own test.)
TEST_F(ZepDiscJobs, TheDiscFailingDuringTheImportOrTheExportIsToldAndLosesNothing) {
  MakeProject("pump", kMeasAps);
  StoreOneRecord(root_ / "pump");
  std::ofstream(disc_ / "KT9zep" / "fan.zep") << "new model";
  std::ofstream(disc_ / "KT9zep" / "pump.qvr") << "earlier export";
  const pm::test::Tree before = pm::test::ReadTree(root_.string());
  const std::string writing = zeptest::Utf8(GetRetText(m7100::Write));
  const auto cannotCopy = [&writing](const std::string& name) { return "Cannot copy item (" + name + ")\n" + writing; };

  std::vector<std::string> asked;
  std::vector<std::string> titles;
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, ERROR_NOT_READY, 10);
    ScriptQuestion(CMsgDlg::kSkip, asked, "import-disc-failing");
    ScriptJobEnd(titles);
    Enter();
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Importing from PX6_DISC...", cannotCopy("fan")}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "a box waited without an answer";
  EXPECT_EQ(pm::test::ReadTree(root_.string()), before) << "no project for the model, pump as it was";
  EXPECT_EQ(pm::test::ReadFileBytes((disc_ / "KT9zep" / "fan.zep").string()), "new model");
  MySelectDlg* list = Page().GetListWindow();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCellCount(), 1u);

  asked.clear();
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, ERROR_NOT_READY, 10);
    ScriptQuestion(CMsgDlg::kCancel, asked, "export-disc-failing");
    ScriptJobEnd(titles);
    CString text;
    Page().OnModuleMenu(0, ScreenModulProject::kExportData, text);
    ui.RunUntilIdle();
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Exporting to PX6_DISC...", cannotCopy("pump.qvr")}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "a box waited without an answer";
  EXPECT_EQ(pm::test::ReadTree(root_.string()), before);
  EXPECT_EQ(pm::test::ReadFileBytes((disc_ / "KT9zep" / "pump.qvr").string()), "earlier export");

  // The list still opens the project, with its model and its block.
  ASSERT_EQ(Page().GetListWindow(), list);
  Page().OnKey(VK_RETURN, 0);
  ui.RunUntilIdle();
  ASSERT_NE(Page().GetModelView(), nullptr);
  EXPECT_EQ(View().Model().dirs.size(), 4u);
  EXPECT_EQ(Page().GetProject().GetIdsWithData(), (std::set<std::uint32_t>{1}));
  Shot("after-disc-failing");
}

}  // namespace
