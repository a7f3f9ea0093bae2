// The balancer page driven by keys: the job list and its commands, a one-plane job whose
// runs are typed (the sign of the correction weight), a run measured on the demonstration
// source, a damaged job, the report and the two summary pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "boards/RecordWriting.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "shell/LayerWndRecPreview.h"
#include "common/EnginePace.h"
#include "controls/BmpFixture.h"
#include "controls/JobSteps.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/DlgImage.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/osk/MyOsk2.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "core/values/ValueFunctions.h"
#include "engine/MeasEngine.h"
#include "graphs/balancing/BalancerPolarGraph.h"
#include "buffers/DataBuffer.h"
#include "modules/balancer/BalancerMeasWnd.h"
#include "balancing/BalancerCore.h"
#include "controls/Theme.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/FullRepaint.h"
#include "platform/ui/ImageFile.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "shell/ScreenScene.h"
#include "texts/SensorTexts.h"
#include "platform/base/FaultHooks.h"

namespace {

namespace fs = std::filesystem;

class BalancerPage : public pm::test::ScreenScene {
 protected:
  BalancerPage() : ScreenScene(2, 1225, 864) {}
  BalancerPage(int style, int width, int height) : ScreenScene(style, width, height) {}

  void SetUp() override {
    ScreenScene::SetUp();
    fs::remove_all(Jobs());
    fs::create_directories(Jobs());
    fs::remove_all(Disc());
    GetUsbManager() = UsbManager();
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    // A steady tone of 25 Hz, amplitude 2, for as long as a test measures.
    std::ofstream(fs::path(paths.GetDemoPath()) / "KT9steady.txt") << "0 25 2\n600000 25 2\n";
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9steady.txt"));
    saved_ = GetInstrumentGlobals();
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    GetInstrumentGlobals() = saved_;
    fs::remove_all(Jobs());
    fs::remove_all(Disc());
    ScreenScene::TearDown();
  }

  static fs::path Jobs() { return fs::path(AppPaths::Get().BalancerDir); }
  static fs::path Disc() { return fs::path(AppPaths::Get().FlashDiscDir); }

  // A one-plane job on AC 1 without runs; measMode 0 online meter, 1 single; resolution
  // code c measures blocks of 4 << c revolutions.
  static constexpr std::uint32_t kOnlineMeter = 0;
  static constexpr std::uint32_t kSingle = 1;
  static void MakeJob(const std::wstring& name, std::uint32_t measMode = kSingle, std::uint8_t resolution = 0) {
    BalancerSettings settings;
    settings.mode = 4;
    settings.setting32 = measMode;
    settings.measurementByte = resolution;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), name, settings), m7100::NoError);
  }
  // A new one-plane job, opened past its basic settings on run 0.
  void OpenNewJob(const std::wstring& name) {
    MakeJob(name);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(name.c_str()));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
  }
  // The quarter-turn runs straight into the core: V0 = 10 at 0, trial weight 5 g at 0,
  // V1 = 10 at 90 (1500 rpm), left on run 0. Another V1 turns the correction elsewhere.
  void StoreQuarterTurnRuns(double amplitude1 = 10, double phase1 = 90) {
    BalancerCore& core = Page().GetCore();
    const FILETIME time{};
    ASSERT_TRUE(core.StoreRunVector(0, time, 1, 10, 0, 1500));
    ASSERT_TRUE(core.NextRun());
    ASSERT_TRUE(core.SetInitialValue(0, 5, 0));
    ASSERT_TRUE(core.StoreRunVector(0, time, 1, amplitude1, phase1, 1500));
    ASSERT_TRUE(core.PrevRun());
    Page().GetMeasWnd()->SetMode(0);
    ui.RunUntilIdle();
  }
  // A job whose plane 1 takes its weights on fixed positions, opened with the quarter-turn runs.
  void OpenFixedPositionsJob(const std::wstring& name, int positions) {
    BalancerSettings fixed;
    fixed.mode = 4;
    fixed.fixedPositions1 = static_cast<std::uint8_t>(positions);
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), name, fixed), m7100::NoError);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(name.c_str()));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    StoreQuarterTurnRuns();
  }
  // A two-plane job (keep flags as given), opened past its basic settings: run 0 (10 at 0,
  // 8 at 180) and the trial run of plane 1 (5 g at 0; 10 at 90, 7 at 200) typed, left on run 1.
  void OpenTwoPlaneTrialRun(const std::wstring& name, std::uint8_t keepFlags = 0) {
    BalancerSettings two;
    two.mode = 5;
    two.keepFlags = keepFlags;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), name, two), m7100::NoError);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(name.c_str()));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    ASSERT_EQ(Page().GetCore().GetProject().PlaneCount(), 2);
    BalancerCore& core = Page().GetCore();
    const FILETIME time{};
    ASSERT_TRUE(core.StoreRunVector(0, time, 1, 10, 0, 1500));
    ASSERT_TRUE(core.StoreRunVector(1, time, 1, 8, 180, 1500));
    ASSERT_TRUE(core.NextRun());
    ASSERT_TRUE(core.SetInitialValue(0, 5, 0));
    ASSERT_TRUE(core.StoreRunVector(0, time, 1, 10, 90, 1500));
    ASSERT_TRUE(core.StoreRunVector(1, time, 1, 7, 200, 1500));
  }
  // Closes the page; a changed job is copied to the volume on the way.
  void Leave(bool changed = true) {
    if (changed) LetJobEnd();
    page_->Close(true);
    page_->DestroyWindow();
    page_.reset();
    ui.RunUntilIdle();
  }

  void Enter(const CString& start = CString()) {
    page_ = std::make_unique<ScreenModulBalancer>(start);
    ASSERT_TRUE(page_->CreatePage(&main));
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulBalancer& Page() { return *page_; }
  // The pixels of the window near the theme's colour.
  int PixelsOf(CWnd& window, int themeColour) {
    const COLORREF colour = GetTheme().InterfaceColourOf(themeColour);
    const pm::Surface picture = ui.Capture(window);
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const COLORREF p = picture.ColorAt(x, y);
        n += std::abs(GetRValue(p) - GetRValue(colour)) + std::abs(GetGValue(p) - GetGValue(colour)) +
                 std::abs(GetBValue(p) - GetBValue(colour)) <
             60;
      }
    return n;
  }
  MySelectDlg* List() { return Page().GetListWindow(); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    if (List() == nullptr) return rows;
    for (UINT i = 0; i < List()->GetCellCount(); ++i) {
      CString text;
      List()->GetRowText(i, text);
      rows.push_back(Utf8(text));
    }
    return rows;
  }
  void Command(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  void Key(UINT vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      const int key = GetSoftKeyBar().GetKeyIndex(vk);
      Ftion* callback = key >= 0 ? GetSoftKeyBar().GetKeyCallback(key) : nullptr;
      if (callback != nullptr) {
        if (GetSoftKeyBar().IsKeyIndexEnabled(key)) callback->Invoke();
      } else {
        Page().HandleKey(vk, 0);
      }
      ui.RunUntilIdle();
      if (Page().GetSafeHwnd() == nullptr) return;
      Page().UpdateSoftKeys();
      Page().UpdateHeader();
    }
  }
  // What is open when the script gets there: "box <caption>|<text>", "entry <title>|<text>",
  // "other", "none".
  void ReadOpen() {
    ui.ScriptCall([this] { seen.push_back(OpenNow()); });
  }
  std::string OpenNow() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        return "box " + Utf8(box->CaptionLabel().GetStoredText()) + "|" + Utf8(box->TextLabel().GetStoredText());
      }
    }
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
        std::string title;
        for (CWnd* child : ListChildWindows(entry, nullptr, nullptr, true)) {
          if (auto* label = dynamic_cast<MyStaticDisplay*>(child)) {
            title = Utf8(label->GetStoredText());
            break;
          }
        }
        return "entry " + title + "|" + Utf8(GetWindowTextOf(&entry->Edit()));
      }
    }
    return "none";
  }
  // Reads what is open, types the text into it (replacing the selected text) and confirms.
  void Type(const std::wstring& text) {
    ReadOpen();
    for (wchar_t c : text) ui.ScriptChar(c);
    ui.ScriptKey(VK_RETURN);
  }
  // Reads the open box and confirms it.
  void Confirm() {
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
  }
  void LetJobEnd() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* dialog = dynamic_cast<GuiLongProcessDlg*>(w)) {
          ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
        }
    });
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "balancer";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  // Measures until the page has seen the engine's end; the clock steps at the engine's pace.
  void MeasureToTheEnd(const std::function<void()>& afterStep = {}) {
    ASSERT_TRUE(pm::test::EnginePace().MeasureToTheEnd(
        ui, [this] { return Page().IsMeasuring(); },
        [this] {
          MeasEngine* engine = Page().GetEngine();
          if (engine == nullptr || !engine->IsThreadAlive()) return true;
          std::vector<m7100::DataBuffer*> buffers;
          for (const auto& buffer : Page().GetCore().GetBuffers()) buffers.push_back(buffer.get());
          return pm::test::AnyFreshData(buffers);
        },
        afterStep));
  }
  std::string Pane(int pane) { return Utf8(Page().StatusBar().GetPane(pane).mainText); }
  // The plane's shown rows as "label value unit", label untrimmed.
  std::vector<std::string> ShownRows(int plane) {
    std::vector<std::string> lines;
    BalancerPlanePanel& panel = Page().GetMeasWnd()->GetPanel(plane);
    for (int r = 0; r < BalancerPlanePanel::kRows; ++r) {
      if (panel.IsRowShown(r)) lines.push_back(Utf8(panel.GetRow(r).GetLineText(false)));
    }
    return lines;
  }
  std::string RowText(int plane, int row) {
    return Utf8(GetWindowTextOf(&Page().GetMeasWnd()->GetPanel(plane).GetRow(row).Value()));
  }
  // A row of the trial weight over the columns.
  std::string TrialText(int row) { return Utf8(GetWindowTextOf(&Page().GetMeasWnd()->GetTrialRow(row).Value())); }
  bool TrialShown() {
    BalancerMeasWnd& window = *Page().GetMeasWnd();
    return window.IsTrialRowShown(BalancerMeasWnd::kTrialMass) || window.IsTrialRowShown(BalancerMeasWnd::kTrialAngle);
  }
  static std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

  std::unique_ptr<ScreenModulBalancer> page_;
  InstrumentGlobals saved_;
  std::vector<std::string> seen;
};

// Button mode: style 1 at its own screen size.
class BalancerButtons : public BalancerPage {
 protected:
  BalancerButtons() : BalancerPage(1, 1140, 800) {}
};

TEST_F(BalancerPage, NewJobsAreListedWithoutTheirCompanionsAndDeletedWithThem) {
  Enter();
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Utf8(List()->options.title), "Project List");

  // New proposes the first free numbered name; the job is made, selected, not opened.
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  LetJobEnd();  // the copy to the volume
  Command(ScreenModulBalancer::kNew);
  ASSERT_EQ(seen, (std::vector<std::string>{"entry Enter the name.|Balancer01"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Balancer01"}));
  EXPECT_EQ(Utf8(List()->GetCurText()), "Balancer01");
  EXPECT_FALSE(Page().IsJobOpen());
  EXPECT_TRUE(fs::exists(Disc() / "KT9balancer" / "Balancer01"));  // copied to the volume
  Shot("list");

  // Companions of a safe save, an error log and a sub-folder are neither listed nor deleted.
  std::ofstream(Jobs() / "Balancer01.backup") << "x";
  std::ofstream(Jobs() / "Balancer01.tmp") << "x";
  std::ofstream(Jobs() / "trace.err") << "x";
  fs::create_directories(Jobs() / "pictures");
  Page().OpenProjectList();
  ui.RunUntilIdle();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Balancer01"}));
  EXPECT_TRUE(fs::exists(Jobs() / "trace.err"));
  EXPECT_TRUE(fs::exists(Jobs() / "pictures"));

  // Delete takes the companions along, so the safe load cannot bring the job back.
  List()->GetCell(0)->checkMark = 1;
  seen.clear();
  Confirm();
  LetJobEnd();
  Command(ScreenModulBalancer::kDelete);
  ASSERT_EQ(seen, (std::vector<std::string>{"box Delete Balancer01?|"}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(fs::exists(Jobs() / "Balancer01"));
  EXPECT_FALSE(fs::exists(Jobs() / "Balancer01.backup"));
  EXPECT_FALSE(fs::exists(Jobs() / "Balancer01.tmp"));
  EXPECT_FALSE(fs::exists(Disc() / "KT9balancer" / "Balancer01"));
  EXPECT_TRUE(fs::exists(Jobs() / "trace.err"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The names of New, Copy and Rename are typed on the key strip's letters: no on-screen
// keyboard comes over the list, though the touch screen is on.
TEST_F(BalancerPage, JobNameEntriesShowNoOnScreenKeyboard) {
  ASSERT_TRUE(GetInstrumentGlobals().enableTouchscreen);
  ASSERT_NO_FATAL_FAILURE(MakeJob(L"Fan"));
  Enter();
  ASSERT_NE(List(), nullptr);
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Fan"}));
  for (int command : {ScreenModulBalancer::kNew, ScreenModulBalancer::kCopy, ScreenModulBalancer::kRename}) {
    SCOPED_TRACE(command);
    seen.clear();
    bool keyboard = true;
    ui.ScriptCall([&] {
      seen.push_back(OpenNow());
      keyboard = GetOnScreenKeyboard() != nullptr;
      if (command == ScreenModulBalancer::kRename) Shot("rename-entry");
    });
    ui.ScriptKey(VK_ESCAPE);
    Command(command);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("entry Enter the name.|", 0), 0u) << seen[0];
    EXPECT_FALSE(keyboard);
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Rename moves the job with its backup and its copy on the volume; the same name changes
// nothing; a volume that refuses the new name leaves job and backup under the old name.
TEST_F(BalancerPage, ARenamedJobTakesItsBackupAndAFailedRenameLeavesBothAsTheyWere) {
  MakeJob(L"Pump");
  std::ofstream(Jobs() / "Pump.backup") << "x";
  fs::create_directories(Disc() / "KT9balancer");
  std::ofstream(Disc() / "KT9balancer" / "Pump") << "x";
  std::ofstream(Disc() / "KT9balancer" / "Taken") << "x";
  Enter();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Pump"}));
  const auto files = [] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Jobs())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before{"Pump", "Pump.backup"};

  ui.ScriptKey(VK_RETURN);  // the name as it stands
  Command(ScreenModulBalancer::kRename);
  EXPECT_EQ(files(), before);

  // The volume holds "Taken" already: its rename fails, the entry asks again, Escape leaves it.
  Type(L"Taken");
  Confirm();
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulBalancer::kRename);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.size() == 3 ? seen[2] : "", "entry Enter the name.|Taken");
  EXPECT_EQ(files(), before);
  EXPECT_TRUE(fs::exists(Disc() / "KT9balancer" / "Pump"));

  seen.clear();
  Type(L"Fan");
  Command(ScreenModulBalancer::kRename);
  EXPECT_EQ(files(), (std::vector<std::string>{"Fan", "Fan.backup"}));
  EXPECT_TRUE(fs::exists(Disc() / "KT9balancer" / "Fan"));
  EXPECT_FALSE(fs::exists(Disc() / "KT9balancer" / "Pump"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fan"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A rename moves three names: the job, its backup and its copy on the volume. Killed
// before any file call, the next start of the page leaves the three under one name with
// their contents (the new one, or the old one where the volume refused the new name), and
// the next rename moves all three again, so the volume never keeps the other name.
TEST_F(BalancerPage, ARenameKilledAtAnyStepEndsUnderOneNameAtTheNextStart) {
  const fs::path volume = Disc() / "KT9balancer";
  std::string job;
  const auto setUpFiles = [&] {
    if (page_ != nullptr) Leave(false);
    fs::remove_all(Jobs());
    fs::create_directories(Jobs());
    fs::remove_all(Disc());
    fs::create_directories(volume);
    if (job.empty()) {
      MakeJob(L"J2");
      job = pm::test::ReadFileBytes((Jobs() / "J2").string());
    }
    pm::test::WriteFileBytes((Jobs() / "J2").string(), job);
    pm::test::WriteFileBytes((Jobs() / "J2.backup").string(), "the backup");
    pm::test::WriteFileBytes((volume / "J2").string(), "the volume's copy");
    pm::test::WriteFileBytes((volume / "Taken").string(), "somebody else's");
  };
  // The name that holds the job, its backup and its volume copy with their contents;
  // empty (and the reason added) when they are not all under one name.
  const auto oneName = [&](unsigned killedAt) {
    std::string found;
    for (const char* name : {"J2", "J3", "J4"}) {
      const bool any = fs::exists(Jobs() / name) || fs::exists(Jobs() / (std::string(name) + ".backup")) ||
                       fs::exists(volume / name);
      if (!any) continue;
      EXPECT_TRUE(found.empty()) << "killed at " << killedAt << ": under " << found << " and " << name;
      found = name;
      EXPECT_EQ(pm::test::ReadFileBytes((Jobs() / name).string()), job) << "killed at " << killedAt << ": " << name;
      EXPECT_EQ(pm::test::ReadFileBytes((Jobs() / (found + ".backup")).string()), "the backup")
          << "killed at " << killedAt << ": " << name;
      EXPECT_EQ(pm::test::ReadFileBytes((volume / name).string()), "the volume's copy")
          << "killed at " << killedAt << ": " << name;
    }
    EXPECT_EQ(pm::test::ReadFileBytes((volume / "Taken").string()), "somebody else's") << "killed at " << killedAt;
    EXPECT_FALSE(fs::exists(Jobs().string() + ".rename")) << "killed at " << killedAt;
    return found;
  };
  struct Case {
    const wchar_t* typed;
    const char* renamed;  // where a rename that is not killed ends
  };
  for (const Case& c : {Case{L"J3", "J3"}, Case{L"Taken", "J2"}}) {
    SCOPED_TRACE(pm::WideToUtf8(c.typed));
    pm::test::TempDir runs(pm::test::TempDir::Place::Memory);
    const unsigned kills = pm::test::KillAtEachCall(
        runs.path(),
        [&](const std::string& root) {
          fs::create_directories(root);
          setUpFiles();
          Enter();
          ASSERT_EQ(Rows(), (std::vector<std::string>{"J2"}));
        },
        [&](const std::string&) {
          Type(c.typed);
          if (std::wstring(c.typed) == L"Taken") {
            Confirm();  // the volume's "Writing error"
            ui.ScriptKey(VK_ESCAPE);
          }
          Command(ScreenModulBalancer::kRename);
          return ui.ScriptExhaustedCount() == 0;
        },
        [&](const pm::test::KillRun& run) {
          Leave(false);
          Enter();  // the next start
          const std::string name = oneName(run.killedAt);
          EXPECT_TRUE(name == "J2" || name == c.renamed) << "killed at " << run.killedAt << ": " << name;
          if (run.killedAt == 0) {
            EXPECT_EQ(name, c.renamed);
          }
          EXPECT_EQ(Rows(), (std::vector<std::string>{name}));
          Type(L"J4");
          Command(ScreenModulBalancer::kRename);
          EXPECT_EQ(oneName(run.killedAt), "J4");
        });
    EXPECT_GE(kills, 8u);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A folder of the user's on the volume under the name a job's copy sets an old copy aside
// under ("J2.err", a picture in it) is no old copy of the job: it stays where it is, and
// every export copies the job, the later ones over the earlier copy.
TEST_F(BalancerPage, AUsersFolderUnderACopysSetAsideNameStaysAndEveryExportCopiesTheJob) {
  const fs::path volume = Disc() / "KT9balancer";
  fs::create_directories(volume / "J2.err");
  pm::test::WriteFileBytes((volume / "J2.err" / "photo.jpg").string(), "a picture");
  MakeJob(L"J2");
  const std::string job = pm::test::ReadFileBytes((Jobs() / "J2").string());
  Enter();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"J2"}));
  for (const std::string& content : {job, job + "changed"}) {
    pm::test::WriteFileBytes((Jobs() / "J2").string(), content);
    List()->GetCell(0)->checkMark = 1;
    LetJobEnd();
    Command(ScreenModulBalancer::kExport);
    ASSERT_TRUE(fs::is_regular_file(volume / "J2"));
    EXPECT_TRUE(pm::test::ReadFileBytes((volume / "J2").string()) == content);
    EXPECT_EQ(pm::test::ReadFileBytes((volume / "J2.err" / "photo.jpg").string()), "a picture");
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The page's start imports from the volume only what its list shows as a job: a job's
// companion there ("J2.backup") never replaces the job's own backup, and a name the list
// cannot show or would refuse ("J4.tmp", "J3.") is not taken. What is skipped stays on
// the volume with its announcement, and the log tells each.
TEST_F(BalancerPage, TheImportOnEntryTakesOnlyNamesOfJobs) {
  MakeJob(L"J2");
  const std::string job = pm::test::ReadFileBytes((Jobs() / "J2").string());
  pm::test::WriteFileBytes((Jobs() / "J2.backup").string(), "the job's own backup");
  const fs::path volume = Disc() / "KT9balancer";
  fs::create_directories(volume);
  const std::vector<std::string> skipped{"J2.backup", "J3.", "J4.tmp"};
  for (const std::string& name : skipped) pm::test::WriteFileBytes((volume / name).string(), "from the volume");
  pm::test::WriteFileBytes((volume / "J5").string(), job);
  for (const std::string& name : {"J2.backup", "J3.", "J4.tmp", "J5"})
    pm::test::WriteFileBytes((volume / (name + std::string(".import"))).string(), "");
  pm::test::MainLogCapture log;
  LetJobEnd();
  Enter();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"J2", "J5"}));
  EXPECT_EQ(pm::test::ReadFileBytes((Jobs() / "J2.backup").string()), "the job's own backup");
  EXPECT_TRUE(pm::test::ReadFileBytes((Jobs() / "J5").string()) == job);
  EXPECT_FALSE(fs::exists(volume / "J5.import"));
  for (const std::string& name : {"J3.", "J4.tmp"}) EXPECT_FALSE(fs::exists(Jobs() / name)) << name;
  std::size_t logged = 0;
  for (const std::string& line : log.Lines()) logged += line.rfind("import skipped", 0) == 0 ? 1 : 0;
  EXPECT_EQ(logged, skipped.size());
  for (const std::string& name : skipped) {
    EXPECT_EQ(pm::test::ReadFileBytes((volume / name).string()), "from the volume") << name;
    EXPECT_TRUE(fs::exists(volume / (name + ".import"))) << name;
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(BalancerPage, ADamagedJobIsToldAndNotOpened) {
  std::ofstream(Jobs() / "Broken") << "this is no balancing job";
  Enter();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Broken"}));
  Confirm();
  CString name(L"Broken");
  Page().OnUpdateCommand(MyCellBox::kNoticeEnter, ScreenModulBalancer::kProjectList, 0, 0, name);
  ui.RunUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("box Cannot open", 0), 0u) << seen[0];
  EXPECT_FALSE(Page().IsJobOpen());
  EXPECT_EQ(Page().GetMeasWnd(), nullptr);
  ASSERT_NE(List(), nullptr);
  for (const std::string& row : Rows()) EXPECT_EQ(row.find(".damaged"), std::string::npos) << row;
}

// The advanced balancer's window shows the same runs the other way round; this page gives
// the weight that cancels the initial vector.
TEST_F(BalancerPage, TypedRunsGiveTheCorrectionThatCancelsTheInitialVector) {
  MakeJob(L"Sign");
  // A job without runs opens into the basic settings; cancelling still shows run 0.
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Sign"));
  ASSERT_TRUE(Page().IsJobOpen());
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  EXPECT_EQ(Page().GetCore().GetCurrentRun(), 0);
  EXPECT_EQ(Pane(0), "Sign");
  Shot("run0-empty");

  // Run 0: V0 = 10 at 0.
  Type(L"10");
  Type(L"0");
  Type(L"1500");
  Key(VK_F5);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAmplitude), "10.000");

  // Down to the trial run; typing its vectors first asks for the trial weight.
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  seen.clear();
  Confirm();
  Type(L"5");
  Type(L"0");
  Key(VK_F5);
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen[0], "box Trial weight is not defined|");
  double mass = 0, angle = 0;
  ASSERT_TRUE(Page().GetCore().GetInitialWeight(0, mass, angle));
  EXPECT_DOUBLE_EQ(mass, 5.0);
  EXPECT_DOUBLE_EQ(angle, 0.0);
  Shot("trial-run");

  // V1 = 10 at 90.
  seen.clear();
  Type(L"10");
  Type(L"90");
  Type(L"1500");
  Key(VK_F5);
  EXPECT_EQ(seen.size(), 3u);

  // Down shows the result with the line about the trial weight.
  seen.clear();
  Confirm();
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Remove trial weight!|"}));
  EXPECT_EQ(Pane(1), "Mass and position of correction weight");
  BalancerSplitCorrection split;
  std::uint32_t direction = 0;
  ASSERT_TRUE(Page().GetCore().GetSplitCorrection(0, split, direction));
  EXPECT_NEAR(split.mass, 3.5355, 1e-4);
  EXPECT_NEAR(split.angle, 45.0, 1e-9);
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kMass), "3.536");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAngle), "+45.0");
  Shot("result-one-plane");

  // Up goes back to the measurement view of the same run.
  Key(VK_UP);
  EXPECT_EQ(Page().GetMeasWnd()->GetMode(), 0);
  EXPECT_EQ(Page().GetCore().GetCurrentRun(), 1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(BalancerPage, RunZeroIsMeasuredOnTheDemonstrationSource) {
  MakeJob(L"Meas", kOnlineMeter);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Meas"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot("measuring");
  // The online meter measures on until it is stopped: stopped after a few polls.
  int polls = 0;
  MeasureToTheEnd([&] {
    if (++polls == 20) Key(VK_ESCAPE);
  });
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(Page().GetCore().GetProject().GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_GT(amplitude, 0.0);
  EXPECT_NEAR(speed, 1500.0, 7.5);  // the tone's 25 Hz within 0.5 %, in the job's speed unit (rpm)
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(14));  // the run is complete: Down goes on
  Shot("run0-measured");
}

// The job's Meas Mode decides whether a run ends by itself: a single measurement ends after
// its block at every resolution, the online meter measures on until the stop key.
TEST_F(BalancerPage, TheMeasModeDecidesWhetherTheRunEndsByItself) {
  struct Case {
    std::uint32_t measMode;
    std::uint8_t resolution;
    bool endsByItself;
  };
  const Case cases[] = {{kSingle, 0, true}, {kSingle, 1, true}, {kOnlineMeter, 0, false}, {kOnlineMeter, 1, false}};
  // 8 s of the clock: 200 revolutions of the 25 Hz tone, far beyond the longest block here.
  constexpr int kPollsBeforeStop = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.measMode << " resolution " << int(c.resolution));
    const std::wstring name = L"Mode" + std::to_wstring(c.measMode) + L"Res" + std::to_wstring(c.resolution);
    MakeJob(name, c.measMode, c.resolution);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(name.c_str()));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    Key(VK_RETURN);
    ASSERT_TRUE(Page().IsMeasuring());
    int polls = 0;
    bool stopped = false;
    MeasureToTheEnd([&] {
      if (++polls == kPollsBeforeStop && Page().IsMeasuring()) {
        stopped = true;
        Key(VK_ESCAPE);
      }
    });
    EXPECT_EQ(stopped, !c.endsByItself) << polls << " polls";
    // Either way the run got its values.
    double amplitude = 0, phase = 0, speed = 0;
    EXPECT_TRUE(Page().GetCore().GetProject().GetRunValuesChecked(0, 0, amplitude, phase, speed));
    EXPECT_NEAR(speed, 1500.0, 7.5);
    Leave();
  }
}

// In a trial run each plane shows the dynamic factor of the trial weight on its sensor: worked
// out from the runs, or typed in with "Enter DF", which replaces it. Run 0 shows none.
TEST_F(BalancerPage, TheTrialRunShowsTheDynamicFactorMeasuredOrTyped) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Factor"));
  StoreQuarterTurnRuns();
  BalancerPlanePanel& panel = Page().GetMeasWnd()->GetPanel(0);
  EXPECT_FALSE(panel.IsRowShown(BalancerPlanePanel::kDfa));
  EXPECT_FALSE(panel.IsRowShown(BalancerPlanePanel::kDfp));
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  ASSERT_TRUE(panel.IsRowShown(BalancerPlanePanel::kDfa));
  ASSERT_TRUE(panel.IsRowShown(BalancerPlanePanel::kDfp));
  EXPECT_EQ(Utf8(panel.GetRow(BalancerPlanePanel::kDfa).GetLabelText(true)), "DFA");
  // (V1 - V0) / T = (10 at 90 - 10 at 0) / (5 g at 0): 14.142 mm/s at 135 over 5 g, in the
  // job's units.
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kDfa), "2.828");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kDfp), "135.0");
  EXPECT_EQ(Utf8(panel.GetRow(BalancerPlanePanel::kDfa).GetLineText(true)), "DFA 2.828 [mm/s RMS/g]");
  // The vector's units as the factor's: the amplitude with its detection, the angles in the
  // job's angle sense.
  const std::string sense = "[" + Utf8(FormatPhaseSense(Page().GetCore().GetProject().settings.angleCounting != 0)) + "]";
  auto unit = [&](int row) { return Utf8(GetWindowTextOf(&panel.GetRow(row).Unit())); };
  EXPECT_EQ(unit(BalancerPlanePanel::kAmplitude), "[mm/s RMS]");
  EXPECT_EQ(unit(BalancerPlanePanel::kPhase), sense);
  EXPECT_EQ(unit(BalancerPlanePanel::kDfp), sense);
  Shot("trial-run-factor");

  // Typed: the angle is taken into (-180, 180], the rows and the job show what was typed.
  seen.clear();
  Type(L"3");
  Type(L"-200");
  Key(VK_F4);  // "Enter DF"
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "entry DF\nDFA [mm/s RMS/g]|2.828");
  EXPECT_EQ(seen[1], "entry DF\nDFP " + sense + "|135.0");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kDfa), "3.000");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kDfp), "160.0");
  int run = -1, plane = -1;
  double amount = 0, angle = 0;
  ASSERT_TRUE(Page().GetCore().GetPreviousTrialWeight(0, run, plane, amount, angle));
  EXPECT_EQ(run, 0);
  EXPECT_EQ(plane, 0);
  EXPECT_DOUBLE_EQ(amount, 3.0);
  EXPECT_NEAR(angle, 160.0, 1e-9);
  Shot("trial-run-factor-typed");
  // -180 is the same angle as 180, the one the range holds.
  Type(L"3");
  Type(L"-180");
  Key(VK_F4);
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kDfp), "180.0");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A correction run, once measured, shows run 0's amplitude and the share of it the correction
// took away; the trial run shows neither.
TEST_F(BalancerPage, ACorrectionRunShowsTheInitialAmplitudeAndTheEffect) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Effect"));
  StoreQuarterTurnRuns();
  BalancerCore& core = Page().GetCore();
  BalancerPlanePanel& panel = Page().GetMeasWnd()->GetPanel(0);
  ASSERT_TRUE(core.NextRun());
  Page().RefreshRun();
  EXPECT_FALSE(panel.IsRowShown(BalancerPlanePanel::kInitial));
  EXPECT_FALSE(panel.IsRowShown(BalancerPlanePanel::kEffect));
  ASSERT_TRUE(core.NextRun());
  ASSERT_EQ(core.GetCurrentRun(), 2);
  Page().RefreshRun();
  EXPECT_FALSE(panel.IsRowShown(BalancerPlanePanel::kEffect)) << "not measured yet";
  // 10 mm/s before, 2 after: 80 % of the vibration gone.
  ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 2, 30, 1500));
  Page().RefreshRun();
  Page().UpdateHeader();
  ui.RunUntilIdle();
  ASSERT_TRUE(panel.IsRowShown(BalancerPlanePanel::kInitial));
  ASSERT_TRUE(panel.IsRowShown(BalancerPlanePanel::kEffect));
  EXPECT_EQ(Utf8(panel.GetRow(BalancerPlanePanel::kInitial).GetLabelText(true)), "Initial Run");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kInitial), "10.000");
  EXPECT_EQ(Utf8(GetWindowTextOf(&panel.GetRow(BalancerPlanePanel::kInitial).Unit())), "[mm/s RMS]");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kEffect), "80");
  EXPECT_FALSE(panel.IsRowShown(BalancerPlanePanel::kDfa)) << "no trial run";
  Shot("correction-run-effect");
}

// The values of a run whose record the checks refused are drawn in the warning colour: a
// trial weight that barely changed the vibration leaves the trial run's vector doubtful,
// run 0 stays plain.
TEST_F(BalancerPage, ValuesTheChecksRefusedAreMarked) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Marks"));
  StoreQuarterTurnRuns(10.0, 0.05);
  BalancerPlanePanel& panel = Page().GetMeasWnd()->GetPanel(0);
  for (int row : {BalancerPlanePanel::kAmplitude, BalancerPlanePanel::kPhase, BalancerPlanePanel::kSpeed})
    EXPECT_FALSE(panel.IsValueMarked(row)) << row;
  ASSERT_TRUE(Page().GetCore().NextRun());
  Page().RefreshRun();
  ui.RunUntilIdle();
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  for (int row : {BalancerPlanePanel::kAmplitude, BalancerPlanePanel::kPhase, BalancerPlanePanel::kSpeed})
    EXPECT_TRUE(panel.IsValueMarked(row)) << row;
  Page().UpdateHeader();
  Shot("trial-run-doubtful");
}

// While measuring, the buffers' status (a speed too low, say) is told in the window's status
// line; a new view of the job clears it.
TEST_F(BalancerPage, TheMeasurementsStatusIsToldWhileMeasuring) {
  MakeJob(L"Status");
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Status"));
  BalancerMeasWnd* wnd = Page().GetMeasWnd();
  ASSERT_NE(wnd, nullptr);
  // The run's buffers as a start makes them, one block in with a status the engine set.
  std::vector<m7100::DataBuffer*> buffers;
  Page().GetCore().PrepareRun(buffers);
  ASSERT_EQ(buffers.size(), 1u);
  wnd->SetMeasuring(true);
  MeasHeader header = buffers[0]->GetHeader();
  header.status = 0x80;  // speed too low
  buffers[0]->Lock();
  buffers[0]->NewData(header, false, false);
  buffers[0]->SetHasData(true);
  buffers[0]->Unlock();
  wnd->OnTimerUpdate();
  ui.RunUntilIdle();
  EXPECT_EQ(Utf8(wnd->GetStatusText()), Utf8(g_TextsError.LoSpeed));
  Shot("status-low-speed");
  wnd->SetMeasuring(false);
  EXPECT_TRUE(wnd->GetStatusText().IsEmpty());
  Page().GetCore().CloseBuffers();
}

// In its trial run a plane shows the trial mass the rotor data suggest: eight times the
// permissible unbalance U = 9549 G m / n (g mm, G in mm/s, m in kg, n in rpm) over the
// plane's radius. Without rotor data the row stays, with "-" for its mass.
TEST_F(BalancerPage, TheTrialRunRecommendsATrialMassFromTheRotorData) {
  struct Case {
    const wchar_t* name;
    double rotorKg;
    double radiusMm;
    double grade;
  };
  for (const Case& c : {Case{L"Rotor", 10.0, 100.0, 6.3}, Case{L"Heavy", 250.0, 400.0, 2.5}, Case{L"NoData", 0, 0, 0}}) {
    SCOPED_TRACE(Utf8(CString(c.name)));
    BalancerSettings settings;
    settings.mode = 4;
    settings.rotorMassKg = c.rotorKg;
    settings.radius1Mm = c.radiusMm;
    settings.qualityGrade = c.grade;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), c.name, settings), m7100::NoError);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(c.name));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    BalancerCore& core = Page().GetCore();
    ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 10, 0, 1500));
    ASSERT_TRUE(core.NextRun());
    Page().RefreshRun();
    ui.RunUntilIdle();
    BalancerMeasWnd& window = *Page().GetMeasWnd();
    ASSERT_TRUE(window.IsTrialRowShown(BalancerMeasWnd::kTrialRecommended));
    if (c.rotorKg == 0) {
      EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialRecommended), "-");
      Shot("trial-run-no-rotor-data");
    } else {
      const double grams = 8.0 * (9549.0 * c.grade * c.rotorKg / 1500.0) / c.radiusMm;
      EXPECT_NEAR(std::stod(TrialText(BalancerMeasWnd::kTrialRecommended)), grams, grams * 0.01);
      Shot("trial-run-recommended");
    }
    Leave(false);
  }
}

// A measurement starts every polar graph at the one scale of all the job's runs: not at
// whatever scale the graph grew to before, nor at the scale of its own run and run 0.
TEST_F(BalancerPage, AMeasurementStartsThePolarGraphsAtTheJobsScale) {
  MakeJob(L"Scale", kOnlineMeter);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Scale"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  // Run 0 at 10, the trial run at 20; the first correction run is measured next.
  BalancerCore& core = Page().GetCore();
  ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 10, 0, 1500));
  ASSERT_TRUE(core.NextRun());
  ASSERT_TRUE(core.SetInitialValue(0, 5, 0));
  ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 20, 90, 1500));
  ASSERT_TRUE(core.NextRun());
  ASSERT_EQ(core.GetCurrentRun(), 2);
  Page().RefreshRun();
  ui.RunUntilIdle();
  BalancerPolarGraph& graph = Page().GetMeasWnd()->GetPanel(0).GetGraph();
  graph.GrowScale(1000);
  ASSERT_GE(graph.GetScale(), 1000);
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  // The trial run's 20 (with room for the vector's dot: 24), though the graph shows this run
  // against run 0's 10.
  EXPECT_DOUBLE_EQ(graph.GetScale(), 24.0);
  Key(VK_ESCAPE);
  MeasureToTheEnd();
  Leave();
}

// While a run is measured the polar scale follows the largest value it draws, the live vector
// and its trend: a steady vector keeps the scale at the nice step above that value at every
// refresh, in every amplitude unit, with every detection and in both Meas Modes.
TEST_F(BalancerPage, TheLivePolarScaleStaysWithTheLargestValueDrawn) {
  struct Case {
    m7100::Unit unit;
    std::int32_t detector;
  };
  const Case units[] = {{m7100::kUnitMmPerS, 3},  {m7100::kUnitGAcc, 1},       {m7100::kUnitMPerS2, 2},
                        {m7100::kUnitInPerS, 3},  {m7100::kUnitMicrometer, 2}, {m7100::kUnitMillimeter, 1},
                        {m7100::kUnitMil, 2}};
  // The online meter stopped after 5 s of the clock; a single measurement of four averages.
  constexpr int kPollsBeforeStop = 40;
  int n = 0;
  for (std::uint32_t measMode : {kOnlineMeter, kSingle}) {
    for (const Case& c : units) {
      SCOPED_TRACE(testing::Message() << "Meas Mode " << measMode << ", " << Utf8(c.unit.ToWString())
                                      << ", detector " << c.detector);
      const std::wstring name = L"Live" + std::to_wstring(n++);
      BalancerSettings settings;
      settings.mode = 4;
      settings.setting32 = measMode;
      settings.averageCount = 4;
      settings.amplitudeUnit = c.unit;
      settings.amplitudeMode = c.detector;
      ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), name, settings), m7100::NoError);
      ui.ScriptKey(VK_ESCAPE);
      Enter(CString(name.c_str()));
      ASSERT_NE(Page().GetMeasWnd(), nullptr);
      const BalancerPolarGraph& graph = Page().GetMeasWnd()->GetPanel(0).GetGraph();
      Key(VK_RETURN);
      ASSERT_TRUE(Page().IsMeasuring());
      int polls = 0, refreshes = 0;
      double largest = 0;  // of every value drawn so far: the scale never shrinks while measuring
      std::string wrong;
      MeasureToTheEnd([&] {
        if (!Page().IsMeasuring()) return;
        if (++polls == kPollsBeforeStop && measMode == kOnlineMeter) {
          Key(VK_ESCAPE);
          return;
        }
        double drawn = 0;
        const std::string shown = RowText(0, BalancerPlanePanel::kAmplitude);
        char* end = nullptr;
        const double amplitude = std::strtod(shown.c_str(), &end);
        if (end != shown.c_str() && !m7100::IsUndefined(amplitude)) drawn = amplitude;
        if (const BalancerRunTrend* trend = Page().GetCore().GetCurrentRunTrend(0)) {
          for (double a : trend->displayAmplitudes)
            if (!m7100::IsUndefined(a)) drawn = std::max(drawn, a);
        }
        if (drawn <= 0) return;
        ++refreshes;
        largest = std::max(largest, drawn);
        // In reach of the rim, and at most a step of the nice numbers and the dot's room above.
        const double scale = graph.GetScale();
        if (wrong.empty() && (scale < drawn || scale > 1.5 * largest)) {
          wrong = "scale " + std::to_string(scale) + " for " + std::to_string(drawn) + " at poll " +
                  std::to_string(polls);
        }
      });
      // A single measurement may end before a poll sees it: the online meter is seen at every poll.
      if (measMode == kOnlineMeter) {
        EXPECT_GT(refreshes, 2);
      }
      EXPECT_EQ(wrong, "");
      Leave();
    }
  }
}

// The view state of the measurement window: which key moves where from each run and view.
TEST_F(BalancerPage, DownAndUpStepThroughRunsAndViewsAndSharedKeysNeedASharedChannel) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Steps"));
  StoreQuarterTurnRuns();
  BalancerMeasWnd& wnd = *Page().GetMeasWnd();
  enum Step { kDown, kUp, kRight, kLeft };
  struct Case {
    Step step;
    bool moved;
    int run, mode;  // after the step
  };
  // Run 0 and the trial run are complete, the first correction run is empty.
  const Case cases[] = {
      {kRight, false, 0, 0},  // one plane on its own channel: nothing to switch
      {kLeft, false, 0, 0},   {kUp, false, 0, 0},    // nothing before run 0
      {kDown, true, 1, 0},    {kDown, true, 1, 1},   // the trial run holds a correction: its result
      {kRight, false, 1, 1},  {kDown, true, 2, 0},   // on to the empty correction run
      {kDown, false, 2, 0},                          // an incomplete run goes nowhere
      {kUp, true, 1, 1},                             // back into the result of the run before
      {kUp, true, 1, 0},      {kUp, true, 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    const bool moved = c.step == kDown    ? wnd.StepForward()
                       : c.step == kUp    ? wnd.StepBack()
                       : c.step == kRight ? wnd.BeginMeasurement()
                                          : wnd.EndMeasurement();
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(Page().GetCore().GetCurrentRun(), c.run);
    EXPECT_EQ(wnd.GetMode(), c.mode);
    EXPECT_EQ(Page().GetCore().GetSharedChannelPlane(), -1);
  }
}

// The unbalance left after the correction against what the rotor's grade allows: above its
// maximum both figures turn to the alarm colour; without a rotor mass there is no maximum
// and nothing to compare.
TEST_F(BalancerPage, TheResultShowsTheUnbalanceInTheAlarmColourAboveItsMaximum) {
  struct Case {
    double rotorMassKg;
    const char* unbalance;  // the quarter-turn correction 3.5355 g at 100 mm
    const char* maxUnbalance;
    bool alarm;
  };
  // Umax = G / (2 pi 25 Hz) x M: 0.0401 g m per kg at G 6.3.
  const Case cases[] = {{1, "0.354", "0.0401", true}, {100, "0.354", "4.01", false}, {0, "0.354", "-", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotorMassKg);
    const std::wstring name = L"Grade" + std::to_wstring(static_cast<int>(c.rotorMassKg));
    BalancerSettings settings;
    settings.mode = 4;
    settings.qualityGrade = 6.3;
    settings.rotorMassKg = c.rotorMassKg;
    settings.radius1Mm = 100;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), name, settings), m7100::NoError);
    ui.ScriptKey(VK_ESCAPE);  // the settings a job without runs opens with
    Enter(CString(name.c_str()));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    StoreQuarterTurnRuns();
    BalancerMeasWnd& wnd = *Page().GetMeasWnd();
    ASSERT_TRUE(wnd.StepForward());
    ASSERT_TRUE(wnd.StepForward());
    ASSERT_EQ(wnd.GetMode(), 1);
    ui.RunUntilIdle();
    Display3& unbalance = wnd.GetResultRow(BalancerMeasWnd::kUnbalance);
    EXPECT_EQ(Utf8(unbalance.GetLabelText(false)), "Init. Unbalance:");
    EXPECT_EQ(Utf8(GetWindowTextOf(&unbalance.Value())), c.unbalance);
    EXPECT_EQ(Utf8(GetWindowTextOf(&wnd.GetResultRow(BalancerMeasWnd::kUnbalanceMax).Value())), c.maxUnbalance);
    EXPECT_EQ(Utf8(wnd.GetResultRow(BalancerMeasWnd::kUnbalanceMax).GetLabelText(false)), "    max:");

    // The pixels of the value: alarm red only above the maximum; the maximum itself never.
    auto alarmPixels = [&](CWnd& window) { return PixelsOf(window, Theme::kZoneAlarm); };
    EXPECT_EQ(alarmPixels(unbalance.Value()) > 5, c.alarm);
    EXPECT_EQ(alarmPixels(wnd.GetResultRow(BalancerMeasWnd::kQuality).Value()) > 5, c.alarm);
    EXPECT_EQ(alarmPixels(wnd.GetResultRow(BalancerMeasWnd::kUnbalanceMax).Value()), 0);
    if (c.alarm) Shot("result-unbalance-alarm");
    Leave();
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The rotor pictures beside the live graph, from a generated picture folder: which folder
// each rotor type, side and direction plays, which player a run shows, where a narrow and a
// wide picture go, and the graph's room next to them.
TEST_F(BalancerPage, EachRunShowsItsRotorPicturesBesideTheGraph) {
  pm::test::TempDir pictures;
  // n frames of w x h under the folder (the size sub-folder is the player's choice).
  auto frames = [&](const std::string& folder, int w, int h, int n) {
    const fs::path dir = fs::path(pictures.File(folder)) / (std::to_string(w) + "x" + std::to_string(h));
    fs::create_directories(dir);
    // A rotor disc with a mark that turns from frame to frame.
    for (int i = 0; i < n; ++i) {
      std::vector<COLORREF> pixels(std::size_t(w) * h, RGB(235, 235, 225));
      const double radius = std::min(w, h) * 0.4, turn = 2 * M_PI * i / n;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const double dx = x - w / 2.0, dy = y - h / 2.0, r = std::hypot(dx, dy);
          const double mx = dx - 0.7 * radius * std::cos(turn), my = dy - 0.7 * radius * std::sin(turn);
          if (std::hypot(mx, my) < radius * 0.15) {
            pixels[std::size_t(y) * w + x] = RGB(200, 40, 40);
          } else if (r < radius) {
            pixels[std::size_t(y) * w + x] = RGB(120, 130, 150);
          }
        }
      pm::test::WriteFileBytes((dir / ("f" + std::to_string(i) + ".bmp")).string(), pm::test::MakeBmp24(w, h, pixels));
    }
  };
  frames("02/right/plane1/init/movie", 240, 200, 3);
  frames("02/right/plane1/trial/plane1/movie", 240, 200, 2);
  frames("02/right/plane1/correction/movie", 240, 200, 2);
  frames("02/left/plane1/init/anim", 600, 90, 2);  // wider than half the column
  frames("04/right/plane1/init/movie", 40, 30, 2);  // type 4 must never play it
  frames("none", 40, 30, 2);
  frames("05/right/plane1/init/movie", 240, 200, 2);
  frames("05/right/plane2/init/movie", 240, 200, 2);

  struct Case {
    const wchar_t* name;
    std::uint32_t mode, direction, side;
    const char* folderEnd;  // of the initial-run player
    bool pictures;
    bool narrow;
  };
  const Case cases[] = {
      {L"Type2Right", 1, 0, 0, "02/right/plane1/init/movie", true, true},
      // an undefined direction plays the animation; left side; a wide first frame
      {L"Type2Left", 1, 2, 1, "02/left/plane1/init/anim", true, false},
      {L"Type4", 4, 0, 0, "none", false, false},  // no pictures for this rotor type at all
      {L"Type1Missing", 0, 0, 0, "none", false, false},  // no folder made for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(CString(c.name)));
    BalancerSettings settings;
    settings.mode = c.mode;
    settings.rotationDirection = c.direction;
    settings.twoValuedOption = c.side;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), c.name, settings), m7100::NoError);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(c.name));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    BalancerMeasWnd& wnd = *Page().GetMeasWnd();
    wnd.SetPictureRoot(pictures.WFile(L""));
    ui.RunUntilIdle();
    BalancerPlanePanel& panel = wnd.GetPanel(0);
    BitmapPlayer& initial = panel.GetPlayer(BalancerPlanePanel::kInitialPlayer);
    const std::string folder = fs::path(initial.GetFolder()).generic_string();
    EXPECT_TRUE(folder.size() >= std::strlen(c.folderEnd) &&
                folder.compare(folder.size() - std::strlen(c.folderEnd), std::string::npos, c.folderEnd) == 0)
        << folder;
    const RECT graph = panel.GetGraphRect();
    if (!c.pictures) {
      // The graph takes the room; no player is on screen.
      EXPECT_TRUE(initial.HasNoPictures());
      EXPECT_EQ(panel.GetShownPlayer(), nullptr);
      EXPECT_GT(graph.bottom - graph.top, 200);
      Leave(false);
      continue;
    }
    ASSERT_EQ(panel.GetShownPlayer(), &initial);
    EXPECT_TRUE(initial.IsWindowVisible());
    EXPECT_TRUE(initial.IsPlaying());
    CRect player;
    initial.GetWindowRect(&player);
    wnd.ScreenToClient(&player);
    const int centre = panel.GetRow(BalancerPlanePanel::kAmplitude).GetLeft() - 2 +
                       (panel.GetRow(BalancerPlanePanel::kAmplitude).GetRight() + 2 -
                        (panel.GetRow(BalancerPlanePanel::kAmplitude).GetLeft() - 2)) / 2;
    if (c.narrow) {
      // Picture left of the centre, the graph as large as the picture right of it.
      EXPECT_EQ(player.right, centre - 1);
      EXPECT_EQ(graph.right - graph.left, 240);
      EXPECT_EQ(graph.bottom - graph.top, 200);
      EXPECT_GT(graph.left, centre);
      EXPECT_LE(graph.left, centre + 2);
      EXPECT_EQ(graph.top, player.top);
      Shot("pictures-narrow");

      // The trial run plays the trial pictures, a correction run the correction's.
      StoreQuarterTurnRuns();
      ASSERT_TRUE(wnd.StepForward());
      EXPECT_EQ(panel.GetShownPlayer(), &panel.GetPlayer(BalancerPlanePanel::kTrialPlayer1));
      ASSERT_TRUE(wnd.StepForward());  // the result view hides every picture
      EXPECT_EQ(panel.GetShownPlayer(), nullptr);
      EXPECT_FALSE(initial.IsWindowVisible());
      ASSERT_TRUE(wnd.StepForward());
      EXPECT_EQ(panel.GetShownPlayer(), &panel.GetPlayer(BalancerPlanePanel::kCorrectionPlayer));
      // Stopped, the player keeps its frames.
      wnd.StopAnimations();
      EXPECT_FALSE(panel.GetShownPlayer()->IsPlaying());
      EXPECT_EQ(panel.GetShownPlayer()->GetFrameCount(), 2u);
    } else {
      // A wide picture is centred and the graph gives way.
      EXPECT_EQ(player.left, centre - 300);
      EXPECT_EQ(graph.right - graph.left, 0);
      Shot("pictures-wide");
    }
    Leave(c.narrow);
  }

  // Two planes on one channel while plane 1 is measured: plane 2 shows its initial-run
  // pictures, disabled and still.
  BalancerSettings settings;
  settings.mode = 6;
  settings.rotationDirection = 1;
  ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), L"Shared", settings), m7100::NoError);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Shared"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  const BalancerChannelEntry channels[2] = {{0, 0}, {0, 0}};
  ASSERT_TRUE(Page().GetCore().ApplySettings(Page().GetCore().GetProject().settings, channels));
  Page().GetCore().UpdateSharedChannelPlane();
  ASSERT_EQ(Page().GetCore().GetSharedChannelPlane(), 0);
  BalancerMeasWnd& wnd = *Page().GetMeasWnd();
  wnd.SetPictureRoot(pictures.WFile(L""));
  ui.RunUntilIdle();
  BitmapPlayer& first = wnd.GetPanel(0).GetPlayer(BalancerPlanePanel::kInitialPlayer);
  BitmapPlayer& second = wnd.GetPanel(1).GetPlayer(BalancerPlanePanel::kInitialPlayer);
  ASSERT_EQ(wnd.GetPanel(1).GetShownPlayer(), &second);
  EXPECT_TRUE(first.IsWindowEnabled());
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_FALSE(second.IsWindowEnabled());
  EXPECT_FALSE(second.IsPlaying());
  EXPECT_NE(fs::path(second.GetFolder()).generic_string().find("05/right/plane2/init/movie"), std::string::npos);
  Shot("pictures-two-planes-shared");
  // Right measures plane 2: the pictures swap their state.
  ASSERT_TRUE(wnd.BeginMeasurement());
  EXPECT_FALSE(first.IsWindowEnabled());
  EXPECT_TRUE(second.IsWindowEnabled());
  EXPECT_FALSE(wnd.GetPanel(0).IsEnabled());
  EXPECT_TRUE(wnd.GetPanel(1).IsEnabled());
  ASSERT_TRUE(wnd.EndMeasurement());
  EXPECT_TRUE(first.IsWindowEnabled());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The report of the quarter-turn job on the volume: the template's fields filled, one run
// picture, the correction to mount; a folder that cannot be made says so and keeps the job.
TEST_F(BalancerPage, TheReportIsWrittenToTheVolumeOrSaysItIsNot) {
  // The templates as a new work folder has them.
  const fs::path templates(AppPaths::Get().TemplatesDir);
  fs::create_directories(templates);
  for (const char* name : {"bal1_templ.rtf", "bal2_templ.rtf"}) {
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "KT9template" / name, templates / name,
                  fs::copy_options::overwrite_existing);
  }
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Report"));
  StoreQuarterTurnRuns();

  Confirm();
  Command(ScreenModulBalancer::kReport);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "box Balancing Report saved|");
  const fs::path report = Disc() / "KT9balancer_protocol" / "Report.rtf";
  ASSERT_TRUE(fs::exists(report));
  std::ifstream in(report, std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
  EXPECT_EQ(rtf.find("$&"), std::string::npos);  // every field of the template filled
  std::size_t pictures = 0;
  for (std::size_t at = rtf.find("\\pngblip"); at != std::string::npos; at = rtf.find("\\pngblip", at + 1)) ++pictures;
  EXPECT_EQ(pictures, 1u);
  // The report writes every character as a unicode escape.
  auto escaped = [](const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += "\\u" + std::to_string(static_cast<int>(c)) + "?";
    return out;
  };
  EXPECT_NE(rtf.find(escaped(L"Report")), std::string::npos);
  EXPECT_NE(rtf.find(escaped(L"+45.0")), std::string::npos);  // the weight that cancels, not the other side
  EXPECT_EQ(rtf.find(escaped(L"-135.0")), std::string::npos);

  // A file where the report folder belongs: not saved, told why in the same box, the job as
  // it was.
  fs::remove_all(Disc() / "KT9balancer_protocol");
  std::ofstream(Disc() / "KT9balancer_protocol") << "in the way";
  const int runs = Page().GetCore().GetProject().RunCount();
  seen.clear();
  ui.ScriptCall([this] { Shot("report-not-saved"); });
  Confirm();
  Command(ScreenModulBalancer::kReport);
  const std::string blocked = (Disc() / "KT9balancer_protocol").string();
  EXPECT_EQ(seen, (std::vector<std::string>{"box Balancing Report not saved|Directory not created\n" + blocked + "\n" +
                                            blocked + " is a file where a folder belongs"}));
  EXPECT_EQ(Page().GetCore().GetProject().RunCount(), runs);
  EXPECT_TRUE(Page().GetCore().GetProject().IsRunComplete(1));
  fs::remove(Disc() / "KT9balancer_protocol");

  // A folder the report may not be written into (read-only): the box names the file and the
  // system's reason, not a bare "Writing error".
  seen.clear();
  {
    pm::FaultScope faults;
    pm::FailCall("CreateFileW", 1, ERROR_ACCESS_DENIED, 5);
    Confirm();
    Command(ScreenModulBalancer::kReport);
  }
  ASSERT_EQ(seen.size(), 1u);
  const std::string head = "box Balancing Report not saved|Writing error\n" + blocked + "/";
  EXPECT_EQ(seen[0].rfind(head, 0), 0u) << seen[0];
  EXPECT_EQ(seen[0].substr(seen[0].size() - std::string(".rtf\nPermission denied").size()), ".rtf\nPermission denied")
      << seen[0];
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The report's box closed over the result view of two planes leaves the screen as a full
// repaint shows it: nothing the box covered stays stale.
TEST_F(BalancerPage, TheReportsBoxLeavesTheTwoPlaneResultAsARepaintShowsIt) {
  const fs::path templates(AppPaths::Get().TemplatesDir);
  fs::create_directories(templates);
  fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "KT9template" / "bal2_templ.rtf", templates / "bal2_templ.rtf",
                fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(OpenTwoPlaneTrialRun(L"TwoReport"));
  BalancerCore& core = Page().GetCore();
  ASSERT_TRUE(core.NextRun());
  ASSERT_TRUE(core.SetInitialValue(1, 4, 0));
  ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 9, 20, 1500));
  ASSERT_TRUE(core.StoreRunVector(1, FILETIME{}, 1, 11, 150, 1500));
  Page().GetMeasWnd()->SetMode(1);
  Page().RefreshRun();
  Page().UpdateHeader();
  ui.RunUntilIdle();
  ASSERT_TRUE(core.GetProject().RunHasCorrection(2));
  seen.clear();
  ui.ScriptCall([this] { Shot("two-plane-report-box"); });
  Confirm();
  Command(ScreenModulBalancer::kReport);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "box Balancing Report saved|");
  ui.RunUntilIdle();
  Shot("two-plane-report-box-closed");
  pm::Surface shown;
  pm::Surface full;
  const CRect differing = pm::ScreenDifferenceFromFullRepaint(&shown, &full);
  EXPECT_TRUE(differing.IsRectEmpty()) << "the screen differs from a full repaint in (" << differing.left << ","
                                       << differing.top << ")-(" << differing.right << "," << differing.bottom << ")";
  if (!differing.IsRectEmpty()) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "balancer";
    pm::SaveImageFile(shown, (dir / "repaint-shown.png").wstring());
    pm::SaveImageFile(full, (dir / "repaint-full.png").wstring());
  }
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The two pictures of the module menu sit over the page's work area less 25 pixels left and
// right and 15 top and bottom, whatever the page's place in the main window; Escape leaves.
TEST_F(BalancerPage, ThePicturesSitOverThePagesWorkArea) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Pictures"));
  StoreQuarterTurnRuns();
  RECT work = Page().GetWorkRect();
  Page().MapWindowPoints(nullptr, &work);
  const RECT expected{work.left + 25, work.top + 15, work.right - 25, work.bottom - 15};
  for (const auto& [id, name] : {std::pair{ScreenModulBalancer::kTotalMass, "total-mass"},
                                 std::pair{ScreenModulBalancer::kVectors, "balancing-vectors"}}) {
    SCOPED_TRACE(name);
    RECT shown{};
    bool found = false;
    ui.ScriptCall([&, name = std::string(name)] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* picture = dynamic_cast<DlgImage*>(w)) {
          picture->GetWindowRect(&shown);
          found = true;
        }
      }
      Shot("picture-" + name);
    });
    ui.ScriptKey(VK_ESCAPE);
    Command(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(shown.left, expected.left);
    EXPECT_EQ(shown.top, expected.top);
    EXPECT_EQ(shown.right, expected.right);
    EXPECT_EQ(shown.bottom, expected.bottom);
  }
  // Escape closed them: the measurement window is back on top, nothing of a picture left.
  for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) EXPECT_EQ(dynamic_cast<DlgImage*>(w), nullptr);
  Shot("picture-closed");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// The keys each state of an open job offers: which soft keys, arrows and menus can be used in
// the run view of run 0, of the trial run, in the trial run's result and on an empty
// correction run.
TEST_F(BalancerPage, EachStateOffersItsKeys) {
  MakeJob(L"Keys", kOnlineMeter);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Keys"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  StoreQuarterTurnRuns();
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  // Keys 1-3 (trial weight, dynamic factors, edit), Up, Left, Right, Down, Enter, and the
  // module menu, tools menu and main menu keys.
  const int keys[] = {1, 2, 3, 11, 12, 13, 14, 15, 6, 8, 9};
  struct State {
    const char* name;
    std::string enabled;  // one character per key above
  };
  auto now = [&] {
    std::string flags;
    for (int key : keys) flags += GetSoftKeyBar().IsKeyIndexEnabled(key) ? '1' : '0';
    return flags;
  };
  auto check = [&](const State& state) {
    SCOPED_TRACE(state.name);
    EXPECT_EQ(now(), state.enabled);
  };
  check({"run 0", "00100011111"});
  EXPECT_EQ(Utf8(GetSoftKeyBar().GetKeyText(3)), "Edit");
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  check({"trial run", "11110011111"});
  Confirm();  // "Remove trial weight!"
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  check({"trial run result", "00010011111"});
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 2);
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 0);
  check({"empty correction run", "00110001111"});
  // Measuring the correction run: only the key that stops it (10) is offered; no run,
  // view, edit or menu key can change the job under the engine.
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  check({"measuring", "00000000000"});
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(10));
  // The arrows do nothing while it measures.
  Key(VK_UP);
  Key(VK_DOWN);
  EXPECT_EQ(Page().GetCore().GetCurrentRun(), 2);
  EXPECT_EQ(Page().GetMeasWnd()->GetMode(), 0);
  Key(VK_ESCAPE);
  MeasureToTheEnd();
  // The correction run's keys again; Down leads on to its result only when the run got its
  // values before the stop (how far the engine came is the machine's pace).
  const bool measured = Page().GetCore().GetProject().IsRunComplete(2);
  check({"stopped", measured ? "00110011111" : "00110001111"});
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A board that cannot start (its demonstration file is missing): the run measures nothing,
// the page says why when it is stopped, and keys pressed while it says so reach only the
// message. The run typed before keeps its values, on screen and in the job file, and no
// engine is left behind. With the board back the same key measures.
TEST_F(BalancerPage, ABoardThatCannotStartLosesNoRunValues) {
  MakeJob(L"Refused", kOnlineMeter);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Refused"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  Type(L"10");
  Type(L"0");
  Type(L"1500");
  Key(VK_F5);
  ASSERT_TRUE(Page().GetCore().GetProject().IsRunComplete(0));
  for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"missing.txt"));
  seen.clear();
  ReadOpen();
  for (UINT key : {VK_DOWN, VK_UP, VK_RIGHT, VK_F5}) ui.ScriptKey(key);
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Key(VK_RETURN);
  // The board's thread gives up on its own time; real time bounds the wait only as a guard.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (GetInstrument().boards[0].status.GetError() == 0 && std::chrono::steady_clock::now() < guard) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(GetInstrument().boards[0].status.GetError(), 0);
  ASSERT_TRUE(Page().IsMeasuring());
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAmplitude), "-");  // nothing measured yet
  Key(VK_ESCAPE);
  MeasureToTheEnd();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("Device Initialisation"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1], seen[0]);  // the same message after the keys
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Page().GetEngine(), nullptr);
  EXPECT_EQ(Page().GetCore().GetCurrentRun(), 0);
  EXPECT_EQ(Page().GetMeasWnd()->GetMode(), 0);
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAmplitude), "10.000");
  m7100::ProjectBalancer stored;
  ASSERT_EQ(stored.Open(Jobs().wstring(), L"Refused"), m7100::NoError);
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(stored.GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_DOUBLE_EQ(amplitude, 10.0);
  EXPECT_DOUBLE_EQ(phase, 0.0);
  EXPECT_DOUBLE_EQ(speed, 1500.0);
  Shot("board-not-started");

  for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9steady.txt"));
  Key(VK_RETURN);
  // Stopped eight polls after the first live values are shown, however slowly the engine
  // got there.
  bool stopped = false;
  int pollsShown = 0;
  MeasureToTheEnd([&] {
    const std::string shown = RowText(0, BalancerPlanePanel::kAmplitude);
    if (pollsShown == 0 && (shown == "10.000" || shown == "-")) return;
    if (!stopped && ++pollsShown == 8) {
      stopped = true;
      Key(VK_ESCAPE);
    }
  });
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(Page().GetCore().GetProject().GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_NEAR(speed, 1500.0, 7.5);
  EXPECT_NE(amplitude, 10.0);
}

// The result view beyond one free weight: the correction split onto two typed angles (a
// text that is no finite number is asked again), onto two fixed positions of a rotor with
// 12 of them, and two planes side by side, each with its own rotor diagram.
TEST_F(BalancerPage, TheResultViewShowsSplitWeightsFixedPositionsAndTwoPlanes) {
  // Split onto 0 and 90 degrees: the quarter-turn's 3.5355 g at +45 is 2.5 g on each.
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Split"));
  StoreQuarterTurnRuns();
  BalancerMeasWnd& wnd = *Page().GetMeasWnd();
  ASSERT_TRUE(wnd.StepForward());
  // The page's heading and keys follow the window, whoever moved it.
  EXPECT_EQ(Pane(1), "Trial Run");
  seen.clear();
  for (const wchar_t* text : {L"abc", L"nan", L"inf", L"1e999", L"0", L"90"}) Type(text);
  Command(ScreenModulBalancer::kSplitAngles);
  EXPECT_EQ(seen.size(), 6u);  // four refusals asked again, then both angles
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ASSERT_TRUE(wnd.StepForward());
  ASSERT_EQ(wnd.GetMode(), 1);
  BalancerSplitCorrection split;
  std::uint32_t direction = 0;
  ASSERT_TRUE(Page().GetCore().GetSplitCorrection(0, split, direction));
  EXPECT_EQ(split.kind, BalancerSplitCorrection::Angles);
  EXPECT_NEAR(split.mass1, 2.5, 1e-9);
  EXPECT_NEAR(split.mass2, 2.5, 1e-9);
  EXPECT_EQ(wnd.GetPanel(0).GetResult().IsValid(), true);
  EXPECT_EQ(Pane(1), "Mass and position of correction weight");
  const std::string sense = " [\u00B0\u1D42\u1D3F]";  // counted with the rotation
  EXPECT_EQ(ShownRows(0), (std::vector<std::string>{"Mass 1: 2.500 [g]", "Angle 1: +0.0" + sense,
                                                    "Mass 2: 2.500 [g]", "Angle 2: +90.0" + sense}));
  // The trial run's result: the first correction, and the trial weight comes off.
  EXPECT_EQ(Utf8(wnd.GetPanel(0).GetCorrectionTitle()), "Correction Weight 1");
  EXPECT_EQ(Utf8(wnd.GetPanel(0).GetTrialWeightState()), "Trial weight removed");
  EXPECT_EQ(Utf8(wnd.GetPanel(0).GetSplitNote()), "");
  EXPECT_FALSE(wnd.GetPanel(0).IsValueMarked(BalancerPlanePanel::kMass2));
  Shot("result-split-angles");
  ASSERT_TRUE(wnd.StepBack());
  EXPECT_EQ(wnd.GetMode(), 0);
  EXPECT_EQ(Utf8(wnd.GetPanel(0).GetCorrectionTitle()), "");
  EXPECT_EQ(Utf8(wnd.GetPanel(0).GetTrialWeightState()), "");
  // Onto 90 and 180 degrees, which do not enclose +45: the second mass comes out negative, is
  // marked and the note under the rows says why.
  for (const wchar_t* text : {L"90", L"180"}) Type(text);
  Command(ScreenModulBalancer::kSplitAngles);
  ASSERT_TRUE(wnd.StepForward());
  ASSERT_EQ(wnd.GetMode(), 1);
  EXPECT_EQ(ShownRows(0), (std::vector<std::string>{"Mass 1: 2.500 [g]", "Angle 1: +90.0" + sense,
                                                    "Mass 2: -2.500 [g]", "Angle 2: +180.0" + sense}));
  EXPECT_EQ(Utf8(wnd.GetPanel(0).GetSplitNote()),
            "The two positions do not enclose the correction: a negative mass goes on the opposite side");
  EXPECT_FALSE(wnd.GetPanel(0).IsValueMarked(BalancerPlanePanel::kMass));
  EXPECT_TRUE(wnd.GetPanel(0).IsValueMarked(BalancerPlanePanel::kMass2));
  Shot("result-split-not-enclosing");
  ASSERT_TRUE(wnd.StepBack());
  Leave();

  // 12 fixed positions: the weight at +45 lies between positions 2 and 3 (30 degrees apart).
  ASSERT_NO_FATAL_FAILURE(OpenFixedPositionsJob(L"Fixed", 12));
  ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
  ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  ASSERT_TRUE(Page().GetCore().GetSplitCorrection(0, split, direction));
  EXPECT_EQ(split.kind, BalancerSplitCorrection::Positions);
  EXPECT_EQ(std::min(split.position1, split.position2), 2);
  EXPECT_EQ(std::max(split.position1, split.position2), 3);
  EXPECT_GT(split.mass1, 0.0);
  EXPECT_GT(split.mass2, 0.0);
  // Halfway between two positions 30 degrees apart each takes 3.5355 sin 15 / sin 30 g.
  const std::string half = "1.830 [g]";
  EXPECT_EQ(ShownRows(0), (std::vector<std::string>{"Mass 1: " + half, "Component 1: " +
                                                        std::to_string(split.position1) + " ",
                                                    "Mass 2: " + half, "Component 2: " +
                                                        std::to_string(split.position2) + " "}));
  Shot("result-fixed-positions");
  Leave();

  // Two planes on their own channels: each column its own correction.
  // Plane 2's trial weight stays mounted. Each trial weight turns its own plane's vector by
  // 90 degrees and the other plane's a little.
  ASSERT_NO_FATAL_FAILURE(OpenTwoPlaneTrialRun(L"TwoPlanes", 2));
  BalancerCore& core = Page().GetCore();
  const FILETIME time{};
  ASSERT_TRUE(core.NextRun());
  ASSERT_TRUE(core.SetInitialValue(1, 4, 0));
  ASSERT_TRUE(core.StoreRunVector(0, time, 1, 9, 20, 1500));
  ASSERT_TRUE(core.StoreRunVector(1, time, 1, 8, 270, 1500));
  Page().GetMeasWnd()->SetMode(0);
  Page().RefreshRun();
  ui.RunUntilIdle();
  // The trial run of plane 2: each column's dynamic factor rows name plane 2 and their sensor.
  for (int plane = 0; plane < 2; ++plane) {
    BalancerPlanePanel& panel = Page().GetMeasWnd()->GetPanel(plane);
    const std::string sensor = std::to_string(plane + 1);
    EXPECT_EQ(Utf8(panel.GetRow(BalancerPlanePanel::kDfa).GetLabelText(true)), "DFA2" + sensor);
    EXPECT_EQ(Utf8(panel.GetRow(BalancerPlanePanel::kDfp).GetLabelText(true)), "DFP2" + sensor);
    EXPECT_NE(RowText(plane, BalancerPlanePanel::kDfa), "-");
    // The run view's columns are the measuring points, the result view's the planes.
    EXPECT_EQ(Utf8(panel.GetTitle()), plane == 0 ? "Point A" : "Point B");
  }
  Page().UpdateHeader();
  Shot("trial-run-two-planes");
  ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  for (int plane = 0; plane < 2; ++plane) {
    SCOPED_TRACE(plane);
    EXPECT_TRUE(Page().GetMeasWnd()->GetPanel(plane).IsShown());
    EXPECT_TRUE(Page().GetMeasWnd()->GetPanel(plane).GetResult().IsValid());
    EXPECT_NE(RowText(plane, BalancerPlanePanel::kMass), "-");
    // Run 2 is the last trial run of two planes: its result is the first correction.
    EXPECT_EQ(Utf8(Page().GetMeasWnd()->GetPanel(plane).GetCorrectionTitle()), "Correction Weight 1");
    EXPECT_EQ(Utf8(Page().GetMeasWnd()->GetPanel(plane).GetTrialWeightState()),
              plane == 0 ? "Trial weight removed" : "Trial weight kept");
    EXPECT_EQ(Utf8(Page().GetMeasWnd()->GetPanel(plane).GetTitle()), plane == 0 ? "Plane 1" : "Plane 2");
  }
  // The diagrams stand side by side, each inside its own column.
  const RECT left = Page().GetMeasWnd()->GetPanel(0).GetGraphRect();
  const RECT right = Page().GetMeasWnd()->GetPanel(1).GetGraphRect();
  EXPECT_LE(left.right, right.left);
  Shot("result-two-planes");
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A weight split onto two positions lies between them when both masses take the side of the
// correction: 5 g at 180 split onto 6 and 150 gives -4.253 g at 6, a mass on the opposite side.
TEST(BalancerSplit, APositionPairThatDoesNotEncloseTheCorrectionIsTold) {
  struct Case {
    const char* name;
    double mass, angle, a1, a2;
    bool encloses;
  } cases[] = {
      {"both sides of 180", 5, 180, 170, 190, true},
      {"6 and 150 miss 180", 5, 180, 6, 150, false},
      {"order of the pair does not matter", 5, 180, 150, 6, false},
      {"one position on the correction", 5, 90, 90, 0, true},
      {"removal: both halves negative", -5, 0, -10, 10, true},
      {"removal outside its pair", -5, 0, 20, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BalancerSplitCorrection split;
    split.kind = BalancerSplitCorrection::Angles;
    split.mass = c.mass;
    split.angle = c.angle;
    ASSERT_TRUE(SplitWeight(c.angle, c.mass, c.a1, c.a2, split.mass1, split.mass2));
    EXPECT_EQ(BalancerPlanePanel::SplitEnclosesCorrection(split), c.encloses) << split.mass1 << " " << split.mass2;
  }
  BalancerSplitCorrection one;
  one.mass = 5;
  one.angle = 180;
  EXPECT_TRUE(BalancerPlanePanel::SplitEnclosesCorrection(one));
}

// A run value the run record marks as doubtful (here the trial run's speed away from the nominal speed that run 0
// set) is drawn in the warning colour; the others, and every value of a sound record, in the text colour.
TEST_F(BalancerPage, AValueTheRunRecordMarksIsDrawnInTheWarningColour) {
  auto warningPixels = [&](CWnd& window) { return PixelsOf(window, Theme::kZoneWarning); };
  for (const double rpm : {1500.0, 600.0}) {
    SCOPED_TRACE(rpm);
    const std::wstring name = L"Speed" + std::to_wstring(static_cast<int>(rpm));
    MakeJob(name);
    ui.ScriptKey(VK_ESCAPE);  // the settings a job without runs opens with
    Enter(CString(name.c_str()));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    BalancerMeasWnd& wnd = *Page().GetMeasWnd();
    BalancerCore& core = Page().GetCore();
    ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 10, 0, 1500));
    ASSERT_TRUE(core.NextRun());
    ASSERT_TRUE(core.SetInitialValue(0, 5, 0));
    ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 10, 90, rpm));
    wnd.SetMode(0);
    ui.RunUntilIdle();
    BalancerPlanePanel& panel = wnd.GetPanel(0);
    const bool off = rpm != 1500.0;
    EXPECT_EQ(warningPixels(panel.GetRow(BalancerPlanePanel::kSpeed).Value()) > 5, off);
    EXPECT_EQ(warningPixels(panel.GetRow(BalancerPlanePanel::kAmplitude).Value()), 0);
    EXPECT_EQ(warningPixels(panel.GetRow(BalancerPlanePanel::kPhase).Value()), 0);
    if (off) Shot("run-speed-warning");
    Leave();
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The polar graphs of the planes share one scale, the largest run amplitude of the job raised to a round number
// (with room for the vector's dot), so that the planes' vectors compare at a glance, whichever plane or run holds it.
TEST_F(BalancerPage, ThePlanesPolarGraphsShareTheScaleOfTheLargestRunAmplitude) {
  BalancerSettings two;
  two.mode = 5;
  ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), L"Shared", two), m7100::NoError);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Shared"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  BalancerMeasWnd& wnd = *Page().GetMeasWnd();
  BalancerCore& core = Page().GetCore();
  ASSERT_EQ(core.GetProject().PlaneCount(), 2);
  const FILETIME time{};
  auto scales = [&] {
    return std::vector<double>{wnd.GetPanel(0).GetGraph().GetScale(), wnd.GetPanel(1).GetGraph().GetScale()};
  };
  // Run 0: plane 1 far below plane 0.
  ASSERT_TRUE(core.StoreRunVector(0, time, 1, 10, 0, 1500));
  ASSERT_TRUE(core.StoreRunVector(1, time, 1, 2, 90, 1500));
  wnd.SetMode(0);
  ui.RunUntilIdle();
  // 10 with room for the vector's dot inside the rim.
  EXPECT_EQ(scales(), (std::vector<double>{12.0, 12.0}));
  // The trial run of plane 1 holds the largest vector: both planes show it, on run 0 as well.
  ASSERT_TRUE(core.NextRun());
  ASSERT_TRUE(core.SetInitialValue(0, 5, 0));
  ASSERT_TRUE(core.StoreRunVector(0, time, 1, 3, 0, 1500));
  ASSERT_TRUE(core.StoreRunVector(1, time, 1, 13, 200, 1500));
  wnd.SetMode(0);
  ui.RunUntilIdle();
  EXPECT_EQ(scales(), (std::vector<double>{16.0, 16.0}));
  Shot("shared-polar-scale");
  ASSERT_TRUE(core.PrevRun());
  wnd.SetMode(0);
  ui.RunUntilIdle();
  EXPECT_EQ(scales(), (std::vector<double>{16.0, 16.0}));
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// One weight on a rotor whose plane radius is known: the arc along the rim from 0 to the
// weight the shorter way round, in the settings' length unit. Without a radius there is
// no arc row.
TEST_F(BalancerPage, TheArcToASingleWeightIsGivenInTheLengthUnit) {
  struct Case {
    const wchar_t* job;
    double radiusMm;
    m7100::Unit unit;
    double amplitude1, phase1;  // V1; V0 = 10 at 0, trial weight 5 g at 0
    const char* angle;
    double arc;  // expected, in the unit; NaN for no row
    double step; // the printed resolution
    const char* unitText;
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {L"Quarter", 100, m7100::kUnitMillimeter, 10, 90, "+45.0", 100 * pi / 4, 1, "mm"},
      {L"QuarterBack", 100, m7100::kUnitMillimeter, 10, 270, "-45.0", 100 * pi / 4, 1, "mm"},
      {L"Opposite", 254, m7100::kUnitInch, 20, 0, "+180.0", 10 * pi, 0.1, "in"},
      {L"NoRadius", 0, m7100::kUnitMillimeter, 10, 90, "+45.0", NAN, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(CString(c.job)));
    BalancerSettings settings;
    settings.mode = 4;
    settings.radius1Mm = c.radiusMm;
    settings.radiusUnit = c.unit;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), c.job, settings), m7100::NoError);
    ui.ScriptKey(VK_ESCAPE);
    Enter(CString(c.job));
    ASSERT_NE(Page().GetMeasWnd(), nullptr);
    StoreQuarterTurnRuns(c.amplitude1, c.phase1);
    ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
    ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
    ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
    const std::vector<std::string> rows = ShownRows(0);
    ASSERT_EQ(rows.size(), std::isnan(c.arc) ? 2u : 3u);
    EXPECT_EQ(rows[1], std::string("Angle: ") + c.angle + " [\u00B0\u1D42\u1D3F]");
    if (!std::isnan(c.arc)) {
      ASSERT_EQ(rows[2].rfind("Arc: ", 0), 0u) << rows[2];
      const std::string value = rows[2].substr(5);
      EXPECT_NEAR(std::stod(value), c.arc, c.step / 2) << value;
      EXPECT_EQ(value.substr(value.find(' ') + 1), std::string("[") + c.unitText + "]");
    }
    if (std::wstring(c.job) == L"Quarter") Shot("result-arc");
    Leave();
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The page destroyed with a job open and measuring, without being closed first (the
// program ending): the engine stops before the buffers close and every window goes once.
TEST_F(BalancerPage, DestroyedWhileMeasuringWithAJobOpen) {
  MakeJob(L"Gone", kOnlineMeter);
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Gone"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  page_->DestroyWindow();
  EXPECT_EQ(page_->GetEngine(), nullptr);
  page_.reset();
  ui.RunUntilIdle();
}

// Over the job list the page's button 5 is the list's own "Project"; over the measurement
// window it names the page.
TEST_F(BalancerButtons, ButtonFiveNamesTheListOrThePage) {
  MakeJob(L"Buttons");
  Enter();
  ASSERT_NE(List(), nullptr);
  Page().SetupButtons();
  EXPECT_EQ(Utf8(GetStandardPanel().GetEntry(5, 0).ShownText()), "Project");
  ui.ScriptKey(VK_ESCAPE);
  ASSERT_TRUE(Page().OpenProject(CString(L"Buttons")));
  Page().CloseList(1);
  Page().AfterProjectOpened();
  ui.RunUntilIdle();
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  Page().SetupButtons();
  EXPECT_EQ(Utf8(GetStandardPanel().GetEntry(5, 0).ShownText()), "Balancer");
}

// A replayed record: the measurement window leaves the preview's strip above it, soft key 0
// "Record" hands the keys to the strip (key mode 1) and graph key 3 hides and shows it.
TEST_F(BalancerPage, AReplayedRecordsPreviewTakesTheRecordKeyAndGraphKeyThree) {
  struct Replay {
    Replay() {
      GetInstrumentGlobals().recPreview = 4;
      pm::test::WriteRecord(dir.wpath(), L"replay", 8, 0b1);
      ok = GetInstrument().SetRecSource(dir.wpath(), L"replay", 0);
    }
    ~Replay() { GetInstrument().SetHwSource(); }
    pm::test::TempDir dir;
    bool ok = false;
  } replay;
  ASSERT_TRUE(replay.ok);
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Replay"));
  LayerWndRecPreview* preview = Page().GetRecPreview();
  ASSERT_NE(preview, nullptr);
  RECT strip{}, window{};
  preview->GetWindowRect(&strip);
  Page().GetMeasWnd()->GetWindowRect(&window);
  EXPECT_GE(window.top, strip.bottom);
  Page().UpdateSoftKeys();
  EXPECT_EQ(Utf8(GetSoftKeyBar().GetKeyText(0)), "Record");
  ASSERT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(0));

  const bool shown = Page().IsRecPreviewShown();
  EXPECT_TRUE(Page().OnGraphKey3());
  EXPECT_NE(Page().IsRecPreviewShown(), shown);
  EXPECT_TRUE(Page().OnGraphKey3());
  EXPECT_EQ(Page().IsRecPreviewShown(), shown);

  GetSoftKeyBar().GetKeyCallback(0)->Invoke();
  ui.RunUntilIdle();
  Page().UpdateSoftKeys();
  EXPECT_EQ(Page().GetViewMode(), 1);
  EXPECT_TRUE(Page().IsRecPreviewShown());
  EXPECT_EQ(Utf8(GetSoftKeyBar().GetLabelText(0)), "Cursor");  // the strip's own keys
  Shot("record-preview-keys");

  // While the strip shows, the arrows move its position, not the runs (the strip was made
  // anew when graph key 3 showed it again).
  preview = Page().GetRecPreview();
  ASSERT_NE(preview, nullptr);
  const int run = Page().GetCore().GetCurrentRun();
  const int x = preview->GetPositionX();
  Page().OnArrowKey(VK_RIGHT);
  ui.RunUntilIdle();
  EXPECT_GT(preview->GetPositionX(), x);
  Page().OnArrowKey(VK_DOWN);
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetCore().GetCurrentRun(), run);
  Leave(false);
}

// On the buttons a shown record preview leaves only its own keys and START: the job key 2
// ("Close Project") goes. Measuring then blanks the preview's labels over the arrows, which
// do nothing while it measures.
TEST_F(BalancerButtons, ThePreviewTakesTheJobKeyAndMeasuringBlanksItsLabels) {
  struct Replay {
    Replay() {
      GetInstrumentGlobals().recPreview = 4;
      pm::test::WriteRecord(dir.wpath(), L"replay", 8, 0b1);
      ok = GetInstrument().SetRecSource(dir.wpath(), L"replay", 0);
    }
    ~Replay() { GetInstrument().SetHwSource(); }
    pm::test::TempDir dir;
    bool ok = false;
  } replay;
  ASSERT_TRUE(replay.ok);
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Preview"));
  ASSERT_NE(Page().GetRecPreview(), nullptr);
  if (!Page().IsRecPreviewShown()) {
    EXPECT_TRUE(Page().OnGraphKey3());
  }
  ASSERT_TRUE(Page().IsRecPreviewShown());
  const auto label = [] {
    CString text;
    GetButtonLabel(1, 0).GetWindowText(text);
    return Utf8(text);
  };
  Page().SetupButtons();
  ui.RunUntilIdle();
  EXPECT_EQ(GetStandardPanel().GetEntry(2, 0).enabled, 0);
  EXPECT_EQ(GetStandardPanel().GetEntry(12, 0).enabled, 1);
  EXPECT_EQ(label(), "Cursor");
  Shot("buttons-record-preview");

  Page().StartMeasurement();
  ui.RunUntilIdle();
  ASSERT_TRUE(Page().IsMeasuring());
  Page().SetupButtons();
  ui.RunUntilIdle();
  EXPECT_EQ(label(), "");
  EXPECT_EQ(GetStandardPanel().GetEntry(2, 0).enabled, 1) << "the stop key";
  Shot("buttons-measuring-with-preview");
}

// Enter DF and Edit on a two-plane job save the job once: killed at any file call, the job
// keeps both sensors' old values or takes both new ones.
TEST_F(BalancerPage, TypedFactorsAndVectorsOfTwoPlanesAreSavedWhole) {
  ASSERT_NO_FATAL_FAILURE(OpenTwoPlaneTrialRun(L"Whole"));
  Page().GetMeasWnd()->SetMode(0);
  Page().RefreshRun();
  ui.RunUntilIdle();
  const fs::path file = Jobs() / "Whole";
  const std::string before = pm::test::ReadFileBytes(file.string());
  // Per sensor: the old and the new values of the run record the command writes.
  struct Values {
    double a, b;
  };
  auto read = [&](int sensor, bool factor) {
    m7100::ProjectBalancer job;
    EXPECT_EQ(job.Open(Jobs().wstring(), L"Whole"), m7100::NoError);
    Values v{NAN, NAN};
    if (factor) {
      job.GetFactorDisplay(0, sensor, v.a, v.b);
    } else {
      double speed = 0;
      job.GetRunValuesChecked(1, sensor, v.a, v.b, speed);
    }
    return v;
  };
  struct Command {
    const char* name;
    int rows[2];
    const wchar_t* typed[2][2];
    std::function<bool()> run;
    bool factor;
  };
  BalancerMeasWnd& window = *Page().GetMeasWnd();
  const Command commands[] = {
      {"Enter DF",
       {BalancerPlanePanel::kDfa, BalancerPlanePanel::kDfp},
       {{L"3", L"20"}, {L"4", L"50"}},
       [&window] { return window.StoreTrialWeights(FILETIME{}); },
       true},
      {"Edit",
       {BalancerPlanePanel::kAmplitude, BalancerPlanePanel::kPhase},
       {{L"12", L"60"}, {L"9", L"150"}},
       [&window] { return window.StoreEnteredVectors(FILETIME{}); },
       false},
  };
  auto restore = [&] {
    for (const char* end : {".tmp", ".backup", ".damaged"}) fs::remove(Jobs() / (std::string("Whole") + end));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    restore();
    const Values old[2] = {read(0, command.factor), read(1, command.factor)};
    for (int sensor = 0; sensor < 2; ++sensor) {
      BalancerPlanePanel& panel = window.GetPanel(sensor);
      for (int k = 0; k < 2; ++k) panel.GetRow(command.rows[k]).SetValue(CString(command.typed[sensor][k]));
    }
    pm::test::TempDir runs(pm::test::TempDir::Place::Memory);
    const unsigned kills = pm::test::KillAtEachCall(
        runs.path(),
        [&](const std::string& root) {
          fs::create_directories(root);
          restore();
        },
        [&](const std::string&) { return command.run(); },
        [&](const pm::test::KillRun& run) {
          bool same[2], fresh[2];
          for (int sensor = 0; sensor < 2; ++sensor) {
            const Values now = read(sensor, command.factor);
            same[sensor] = std::fabs(now.a - old[sensor].a) < 1e-6 && std::fabs(now.b - old[sensor].b) < 1e-6;
            fresh[sensor] = std::fabs(now.a - std::stod(pm::WideToUtf8(command.typed[sensor][0]))) < 1e-6 &&
                            std::fabs(now.b - std::stod(pm::WideToUtf8(command.typed[sensor][1]))) < 1e-6;
          }
          EXPECT_TRUE((same[0] && same[1]) || (fresh[0] && fresh[1]))
              << "killed at " << run.killedAt << ": sensor A " << (same[0] ? "old" : fresh[0] ? "new" : "neither")
              << ", sensor B " << (same[1] ? "old" : fresh[1] ? "new" : "neither");
          if (run.killedAt == 0) {
            EXPECT_TRUE(fresh[0] && fresh[1]) << "the completed run";
          }
        });
    EXPECT_GE(kills, 3u);
  }
}

// The trial weight's rows stand on the plane's own trial run only: not on the initial run
// (no weight yet), not on a correction run (the weight came off or is part of the job), and
// with two planes not on the other plane's trial run.
TEST_F(BalancerPage, TrialWeightRowsStandOnlyOnTheirPlanesTrialRun) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Rows"));
  StoreQuarterTurnRuns();
  EXPECT_FALSE(TrialShown()) << "initial run";
  EXPECT_EQ(Utf8(Page().GetMeasWnd()->GetTrialHeading()), "");
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  EXPECT_TRUE(TrialShown()) << "trial run";
  EXPECT_EQ(Utf8(Page().GetMeasWnd()->GetTrialHeading()), "Trial Weight");
  EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialMass), "5.000");
  // The angle as every angle of the page reads: signed, in the job's angle sense.
  EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialAngle), "+0.0");
  EXPECT_EQ(Utf8(GetWindowTextOf(&Page().GetMeasWnd()->GetTrialRow(BalancerMeasWnd::kTrialAngle).Unit())),
            "[" + Utf8(FormatPhaseSense(Page().GetCore().GetProject().settings.angleCounting != 0)) + "]");
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  EXPECT_FALSE(TrialShown()) << "result view";
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 2);
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 0);
  EXPECT_FALSE(TrialShown()) << "correction run";
  Shot("correction-run-without-trial-weight");
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// On fixed positions the trial weight is typed as a position and shown as one: the row the
// user typed 3 into reads 3 again, and the job keeps the position's angle.
TEST_F(BalancerPage, ATrialWeightOnFixedPositionsIsShownAsItsPosition) {
  struct Case {
    int positions;
    double angle;
    const char* shown;
  };
  const Case cases[] = {{12, 0, "1"},    {12, 60, "3"},     {12, -30, "12"}, {12, 330, "12"},
                        {12, 29.9, "1"}, {7, 360.0 * 2 / 7, "3"}, {7, -360.0 / 7, "7"}};
  int job = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.positions << " positions, " << c.angle);
    ASSERT_NO_FATAL_FAILURE(OpenFixedPositionsJob(L"Fixed" + std::to_wstring(job++), c.positions));
    ASSERT_TRUE(Page().GetCore().NextRun());
    ASSERT_TRUE(Page().GetCore().SetInitialValue(0, 5, c.angle));
    Page().GetMeasWnd()->UpdatePanels();
    Display3& row = Page().GetMeasWnd()->GetTrialRow(BalancerMeasWnd::kTrialAngle);
    EXPECT_EQ(Utf8(row.GetLabelText(true)), "Component");
    EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialAngle), c.shown);
    Leave();
  }

  // Typed: position 12 of 12 is the weight at -30 degrees.
  ASSERT_NO_FATAL_FAILURE(OpenFixedPositionsJob(L"Typed", 12));
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  seen.clear();
  Confirm();  // the trial run holds values: "Delete next runs?"
  // "1-5" is no mass and 2.5 no position: each is refused and asked again.
  Type(L"1-5");
  Confirm();
  Type(L"4");
  Type(L"2.5");
  Confirm();
  Type(L"12");
  Page().OnGraphKey4();
  ui.RunUntilIdle();
  ASSERT_GE(seen.size(), 7u);
  EXPECT_EQ(seen[0].rfind("box ", 0), 0u) << seen[0];
  for (int refusal : {2, 5}) {
    EXPECT_EQ(seen[refusal].rfind("box Error|", 0), 0u) << seen[refusal];
    EXPECT_NE(seen[refusal].find(": invalid value"), std::string::npos) << seen[refusal];
  }
  double mass = 0, angle = 0;
  ASSERT_TRUE(Page().GetCore().GetInitialWeight(0, mass, angle));
  EXPECT_DOUBLE_EQ(mass, 4.0);
  EXPECT_NEAR(angle, -30.0, 1e-9);
  EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialAngle), "12");
  Shot("trial-run-fixed-position");
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A changed component beyond the plane's positions is refused with the count of positions,
// and the run keeps its positions.
TEST_F(BalancerPage, AChangedComponentBeyondThePositionsIsRefusedWithTheirCount) {
  ASSERT_NO_FATAL_FAILURE(OpenFixedPositionsJob(L"Change", 12));
  ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
  ASSERT_TRUE(Page().GetMeasWnd()->StepForward());
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  seen.clear();
  Type(L"13");
  Confirm();
  Type(L"0");
  Confirm();
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulBalancer::kComponents);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "entry Enter first component (1 - 12)|");
  EXPECT_EQ(seen[1], "box Error|Enter first component: must be less or equal to 12");
  EXPECT_EQ(seen[3], "box Error|Enter first component: must be greater or equal to 1");
  EXPECT_FALSE(Page().GetCore().GetProject().RunRecordPositionsDiffer(Page().GetCore().GetCurrentRun(), 0));
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A typed position that names none (no number, a fraction) puts the trial weight at angle 0,
// not at the last position or between two.
TEST_F(BalancerPage, ATypedPositionThatIsNoWholeNumberStoresAngleZero) {
  ASSERT_NO_FATAL_FAILURE(OpenFixedPositionsJob(L"Positions", 12));
  ASSERT_TRUE(Page().GetCore().NextRun());
  struct Case {
    const wchar_t* typed;
    double angle;
  };
  const Case cases[] = {{L"3", 60.0}, {L"12", -30.0}, {L"2.5", 0.0}, {L"12.5", 0.0}, {L"x", 0.0}, {L"-", 0.0}};
  BalancerMeasWnd& window = *Page().GetMeasWnd();
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(CString(c.typed)));
    ASSERT_TRUE(Page().GetCore().SetInitialValue(0, 1, 90));
    window.GetTrialRow(BalancerMeasWnd::kTrialMass).SetValue(CString(L"4"));
    window.GetTrialRow(BalancerMeasWnd::kTrialAngle).SetValue(CString(c.typed));
    EXPECT_TRUE(window.StoreEnteredMass(true));
    double mass = 0, angle = 0;
    ASSERT_TRUE(Page().GetCore().GetInitialWeight(0, mass, angle));
    EXPECT_DOUBLE_EQ(mass, 4.0);
    EXPECT_NEAR(angle, c.angle, 1e-9);
  }
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// With two planes the trial weight stands over both columns under a heading that names its
// plane, and the two columns start level: each column's rows line up with the other's, and
// no column's text runs into the next column.
TEST_F(BalancerPage, TrialWeightRowsOfTwoPlanesStandOverBothColumnsOnTheirPlanesTrialRun) {
  ASSERT_NO_FATAL_FAILURE(OpenTwoPlaneTrialRun(L"TwoRows"));
  BalancerCore& core = Page().GetCore();
  ASSERT_TRUE(core.NextRun());
  ASSERT_TRUE(core.SetInitialValue(1, 4, 0));
  BalancerMeasWnd& window = *Page().GetMeasWnd();
  const char* headings[] = {"", "Trial Weight in Plane 1", "Trial Weight in Plane 2"};
  for (int run = 2; run >= 0; --run) {
    SCOPED_TRACE(run);
    window.SetMode(0);
    window.UpdatePanels();
    ui.RunUntilIdle();
    EXPECT_EQ(TrialShown(), run > 0);
    EXPECT_EQ(Utf8(window.GetTrialHeading()), headings[run]);
    if (run > 0) {
      EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialMass), run == 1 ? "5.000" : "4.000");
    }
    // Row by row, both columns at the same height; the trial weight's rows above them.
    for (int row : {BalancerPlanePanel::kAmplitude, BalancerPlanePanel::kPhase, BalancerPlanePanel::kSpeed}) {
      CRect a, b;
      window.GetPanel(0).GetRow(row).Value().GetWindowRect(&a);
      window.GetPanel(1).GetRow(row).Value().GetWindowRect(&b);
      EXPECT_EQ(a.top, b.top) << row;
      if (run > 0) {
        CRect angle;
        window.GetTrialRow(BalancerMeasWnd::kTrialAngle).Value().GetWindowRect(&angle);
        EXPECT_GE(a.top, angle.bottom) << row;
      }
      // Each column's row ends inside its column.
      CRect column0, unit0;
      window.GetPanel(0).GetRow(row).Unit().GetWindowRect(&unit0);
      window.GetPanel(1).GetRow(row).Label().GetWindowRect(&column0);
      EXPECT_LT(unit0.right, column0.left) << row;
    }
    if (run == 1) Shot("first-trial-run-two-planes");
    if (run == 2) Shot("second-trial-run-two-planes");
    core.PrevRun();
  }
  Leave();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// "Delete next runs?" Yes and then Escape in the trial weight's mass deletes nothing: the run
// shows its values at once and the job keeps them.
TEST_F(BalancerPage, EscapeInTheTrialWeightKeepsTheRunAndTheJob) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Keep"));
  StoreQuarterTurnRuns();
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  const int runs = Page().GetCore().GetProject().RunCount();
  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Key(VK_F3);  // "Enter Trial Weight"
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "box Delete next runs?|");
  EXPECT_EQ(seen[1].rfind("entry ", 0), 0u) << seen[1];
  EXPECT_TRUE(Page().GetCore().GetProject().RunHasAnyData(1));
  EXPECT_EQ(Page().GetCore().GetProject().RunCount(), runs);
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAmplitude), "10.000");
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kPhase), "90.0");
  EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialMass), "5.000");
  Shot("trial-weight-escaped");
  m7100::ProjectBalancer stored;
  ASSERT_EQ(stored.Open(Jobs().wstring(), L"Keep"), m7100::NoError);
  EXPECT_TRUE(stored.RunHasAnyData(1));
  EXPECT_EQ(stored.RunCount(), runs);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// A trial mass outside its bounds is refused in an "Error" box that names the bound, as a text
// that is no number is, and asked again; the mass that passes is the trial weight.
TEST_F(BalancerPage, ATrialMassOutsideItsBoundsIsRefusedInAnErrorBox) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Bounds"));
  ASSERT_TRUE(Page().GetCore().StoreRunVector(0, FILETIME{}, 1, 10, 0, 1500));
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetCore().GetCurrentRun(), 1);
  seen.clear();
  for (const wchar_t* text : {L"0", L"x", L"-2", L"4"}) {
    Type(text);
    if (text[0] != L'4') Confirm();
  }
  Type(L"30");  // the angle
  Key(VK_F3);  // "Enter Trial Weight"
  ASSERT_EQ(seen.size(), 8u);
  for (std::size_t refusal : {1u, 3u, 5u}) {
    EXPECT_EQ(seen[refusal].rfind("box Error|", 0), 0u) << seen[refusal];
    EXPECT_NE(seen[refusal].find(refusal == 3 ? ": invalid value" : ": must be greater than 0"), std::string::npos)
        << seen[refusal];
  }
  EXPECT_EQ(TrialText(BalancerMeasWnd::kTrialMass), "4.000");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// Measuring run 0 again replaces its records, and with them the trial weight typed for the
// trial run, though the trial run holds no values yet: the user is asked first, and No keeps
// the weight and the run as they were.
TEST_F(BalancerPage, MeasuringRunZeroAgainAsksBeforeATypedTrialWeightGoes) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Typed"));
  BalancerCore& core = Page().GetCore();
  ASSERT_TRUE(core.StoreRunVector(0, FILETIME{}, 1, 10, 0, 1500));
  ASSERT_TRUE(core.NextRun());
  ASSERT_TRUE(core.SetInitialValue(0, 5, 0));
  ASSERT_TRUE(core.PrevRun());
  Page().RefreshRun();
  ui.RunUntilIdle();
  const m7100::ProjectBalancer& job = core.GetProject();
  ASSERT_FALSE(job.RunHasAnyData(1));
  ASSERT_TRUE(job.PlaneHasTrialWeight(1));

  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);  // No
  Key(VK_RETURN);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Delete next runs?|"}));
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_TRUE(job.PlaneHasTrialWeight(1));
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAmplitude), "10.000");

  Confirm();  // Yes
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  EXPECT_EQ(seen.size(), 2u);
  Key(VK_ESCAPE);
  MeasureToTheEnd();
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  Leave();
}

// A split angle that is no number is refused with a box that says so, and asked again.
TEST_F(BalancerPage, ASplitAngleThatIsNoNumberIsRefusedWithABox) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Split"));
  StoreQuarterTurnRuns();
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(Page().GetMeasWnd()->GetMode(), 1);
  seen.clear();
  Type(L"abc");
  Confirm();
  ReadOpen();
  ui.ScriptCall([this] { Shot("split-angle-asked-again"); });
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulBalancer::kSplitAngles);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("entry Enter first angle", 0), 0u) << seen[0];
  EXPECT_EQ(seen[1].rfind("box Error|Enter first angle", 0), 0u) << seen[1];
  EXPECT_NE(seen[1].find(": invalid value"), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2].rfind("entry Enter first angle", 0), 0u) << seen[2];
  EXPECT_FALSE(Page().GetCore().GetProject().RunRecordHasRange(1, 0));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// The box or picture a menu row shows stands under the page's own header, not the closed
// menu's: the report's box, the vectors and the total mass.
TEST_F(BalancerPage, APictureFromTheMenuStandsUnderThePagesHeader) {
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(L"Header"));
  StoreQuarterTurnRuns();
  const std::string job = Pane(0);
  ASSERT_EQ(job, "Header");
  for (int downs : {0, 1, 2}) {
    SCOPED_TRACE(downs);
    Page().OpenModuleMenu();
    Page().UpdateSoftKeys();  // as after the key that opened it
    Page().UpdateHeader();
    ui.RunUntilIdle();
    ASSERT_NE(Page().GetMenuList(), nullptr);
    // The menu's caption stands in the second bar over the page's own.
    ASSERT_TRUE(Page().StatusBarNew().IsWindowVisible());
    std::string shown;
    bool menuBar = true;
    ui.ScriptCall([&] {
      shown = Pane(0);
      menuBar = Page().StatusBarNew().IsWindowVisible() != FALSE;
      Shot(downs == 0 ? "report-box-header" : downs == 1 ? "vectors-header" : "total-mass-header");
    });
    ui.ScriptKey(VK_ESCAPE);
    Key(VK_DOWN, downs);
    Key(VK_RETURN);
    EXPECT_EQ(shown, job);
    EXPECT_FALSE(menuBar) << "the closed menu's caption over the picture";
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

}  // namespace
