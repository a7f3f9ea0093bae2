// The balancer page driven by keys: the job list and its commands, a one-plane job whose
// runs are typed (the sign of the correction weight), a run measured on the demonstration
// source, a damaged job, the report and the two summary pictures.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/JobSteps.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/AppPaths.h"
#include "engine/MeasEngine.h"
#include "modules/balancer/BalancerMeasWnd.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;

class BalancerPage : public pm::test::ScreenScene {
 protected:
  BalancerPage() : ScreenScene(2, 1225, 864) {}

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

  // A one-plane job on AC 1 without runs.
  static void MakeJob(const std::wstring& name) {
    BalancerSettings settings;
    settings.mode = 4;
    ASSERT_EQ(CreateBalancerProject(Jobs().wstring(), name, settings), m7100::NoError);
  }

  void Enter(const CString& start = CString()) {
    page_ = std::make_unique<ScreenModulBalancer>(start);
    ASSERT_TRUE(page_->CreatePage(&main));
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulBalancer& Page() { return *page_; }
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
  std::string Pane(int pane) { return Utf8(Page().StatusBar().GetPane(pane).mainText); }
  std::string RowText(int plane, int row) {
    return Utf8(GetWindowTextOf(&Page().GetMeasWnd()->GetPanel(plane).GetRow(row).Value()));
  }
  static std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

  std::unique_ptr<ScreenModulBalancer> page_;
  InstrumentGlobals saved_;
  std::vector<std::string> seen;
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
  EXPECT_EQ(RowText(0, BalancerPlanePanel::kAngle), "+45.0\u00B0");
  Shot("result-one-plane");

  // Up goes back to the measurement view of the same run.
  Key(VK_UP);
  EXPECT_EQ(Page().GetMeasWnd()->GetMode(), 0);
  EXPECT_EQ(Page().GetCore().GetCurrentRun(), 1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(BalancerPage, RunZeroIsMeasuredOnTheDemonstrationSource) {
  MakeJob(L"Meas");
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Meas"));
  ASSERT_NE(Page().GetMeasWnd(), nullptr);
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot("measuring");
  for (int round = 0; round < 300 && Page().IsMeasuring(); ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (Page().IsMeasuring()) Key(VK_ESCAPE);
  for (int round = 0; round < 400 && Page().IsMeasuring(); ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(Page().IsMeasuring());
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(Page().GetCore().GetProject().GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_GT(amplitude, 0.0);
  EXPECT_NEAR(speed, 1500.0, 7.5);  // the tone's 25 Hz within 0.5 %, in the job's speed unit (rpm)
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(14));  // the run is complete: Down goes on
  Shot("run0-measured");
}

}  // namespace
