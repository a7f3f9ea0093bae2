#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "projects/OldRouteFixture.h"
#include "texts/DateTexts.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Item;
using pm::test::Narrow;

constexpr const wchar_t* kEarlyRun = L"2024_03_05_14_07_09";
constexpr const wchar_t* kLateRun = L"2024_03_06_08_00_00_2024_03_06_09_30_00";
constexpr const wchar_t* kBrokenRun = L"2023_01_01_00_00_00";

// An analyser project "Plant": a machine with the places "P1" and "P2", each with an RMS
// value on AC 0.
std::vector<ProjectItem> Plant() {
  return {Item(1, 0, kNodeMachine, "Plant"), Item(2, 1, kNodeMeasPlace, "P1"), pm::test::RmsOfAc0(3, 2),
          Item(4, 1, kNodeMeasPlace, "P2"), pm::test::RmsOfAc0(5, 4)};
}

class AnalyserViews : public pm::test::AnalyserPageScene {
 protected:
  AnalyserViews() = default;
  AnalyserViews(int style, int width, int height) : AnalyserPageScene(style, width, height) {}

  void TearDown() override {
    analyser_.reset();
    for (const std::wstring& folder : {AppPaths::Get().RunupDir, AppPaths::Get().FlashDiscDir}) fs::remove_all(folder);
    AnalyserPageScene::TearDown();
  }

  // A stored run of the set: a one-place project in the project's folder; with a time its
  // RMS value holds one record of that time.
  static void MakeStoredRun(const std::wstring& projectFolder, const wchar_t* stamp, std::uint32_t time) {
    WriteProject(projectFolder, stamp, {Item(1, 0, kNodeMeasPlace, "Set01"), pm::test::RmsOfAc0(3, 1)});
    if (time == 0) return;
    AnalyzerCore core;
    int code = -1;
    AnalyzerCore::MessageList messages;
    ASSERT_TRUE(core.OpenProjectByPath(projectFolder.c_str(), stamp, code, messages));
    ASSERT_TRUE(core.LoadSetById(1));
    for (auto& buffer : *core.GetActualSetItems()) pm::test::GiveValues(*buffer, pm::test::Time(time));
    ASSERT_TRUE(core.SaveActualSet());
    core.CloseAll();
  }
  // The run-up set "Run01" (the set of Set01) with an early run holding data, a late run
  // without, and a broken run before them whose root is no place.
  static void MakeRunupSet() {
    const std::wstring folder = AppPaths::Get().RunupDir;
    fs::remove_all(folder);
    WriteProject(folder, L"Run01", pm::test::Set01());
    MakeStoredRun(folder + L"/Run01", kEarlyRun, 10);
    MakeStoredRun(folder + L"/Run01", kLateRun, 0);
    WriteProject(folder + L"/Run01", kBrokenRun, Plant());
  }

  // The view command as the menu runs it: the keys follow.
  void ViewTrend() {
    Page().ViewTrend();
    Page().UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  // A key as the program's main window routes it: to the page whichever of its windows
  // has the focus.
  void Press(UINT vk) {
    Page().SetFocus();
    ui.PostKey(vk, 0);
    ui.RunUntilIdle();
  }
  int SecondListId() {
    MySelectDlg* list = Page().GetSecondList();
    return list != nullptr ? list->GetDlgCtrlID() : 0;
  }
  std::vector<std::string> SecondRows() {
    std::vector<std::string> rows;
    if (MySelectDlg* list = Page().GetSecondList()) {
      for (UINT i = 0; i < list->GetCellCount(); ++i) {
        CString text;
        list->GetRowText(i, text);
        rows.push_back(Narrow(text));
      }
    }
    return rows;
  }
  std::string SecondCurrent() {
    MySelectDlg* list = Page().GetSecondList();
    return list != nullptr ? Narrow(list->GetCurText()) : std::string();
  }
  std::string Pane(int pane, int kind) {
    const StatusPane& p = Page().StatusBar().GetPane(pane);
    return Narrow(kind == CMyStatusBar::kRightText ? p.rightText : p.mainText);
  }
  // Captions of the message boxes up when the script gets there, answered with the key.
  void Answer(UINT key, std::vector<std::string>& seen) {
    ui.ScriptCall([this, &seen] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen.push_back(Narrow(box->CaptionLabel().GetStoredText()));
      }
    });
    ui.ScriptKey(key);
  }
  void SelectRun(const wchar_t* run) {
    CString label;
    ASSERT_TRUE(FormatStampRange(label, run));
    Page().GetSecondList()->SelectByText(label);
  }
  static std::string Label(const wchar_t* run) {
    CString label;
    EXPECT_TRUE(FormatStampRange(label, run));
    return Narrow(label);
  }
};

TEST_F(AnalyserViews, TheTrendListOffersTheStoredRunsAndPreselectsTheShownOne) {
  MakeRunupSet();
  Enter(3, L"Run01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 0);

  // No reference yet: the last run is preselected.
  ViewTrend();
  ASSERT_EQ(SecondListId(), ScreenModulAnalyser::kTrendList);
  EXPECT_EQ(SecondRows(), (std::vector<std::string>{Label(kBrokenRun), Label(kEarlyRun), Label(kLateRun)}));
  EXPECT_EQ(SecondCurrent(), Label(kLateRun));
  EXPECT_EQ(Narrow(Page().GetSecondList()->options.moduleMenuText), "Trend");
  Shot("trend-list");

  // Enter on the early run: it becomes the reference, shown in the trend view, and the
  // list of runs is dropped.
  SelectRun(kEarlyRun);
  Press(VK_RETURN);
  EXPECT_EQ(SecondListId(), 0);
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
  EXPECT_EQ(Page().GetCore().GetShownRunName(), CString(kEarlyRun));
  EXPECT_TRUE(Page().GetCore().GetStoredRunNames().empty());
  EXPECT_EQ(Pane(1, CMyStatusBar::kMainText), "Trend/History - " + Narrow(FormatFileTime(pm::test::Time(10))));

  // Shown again, the list preselects the shown run; Escape closes it and keeps the view.
  ViewTrend();
  EXPECT_EQ(SecondCurrent(), Label(kEarlyRun));
  Press(VK_ESCAPE);
  EXPECT_EQ(SecondListId(), 0);
  EXPECT_EQ(Page().GetCore().GetShownRunName(), CString(kEarlyRun));
  EXPECT_TRUE(Page().GetCore().GetStoredRunNames().empty());

  // A run without records shows a trend without data; a run that does not open is told
  // with an empty error box.
  ViewTrend();
  SelectRun(kLateRun);
  Press(VK_RETURN);
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
  EXPECT_EQ(Pane(1, CMyStatusBar::kMainText), "Trend/History - No Data");
  std::vector<std::string> seen;
  Answer(VK_RETURN, seen);
  ViewTrend();
  SelectRun(kBrokenRun);
  Press(VK_RETURN);
  EXPECT_EQ(seen, (std::vector<std::string>{"Error"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserViews, ALayoutChangeRebuildsTheTrendListAndKeepsItsRow) {
  MakeRunupSet();
  Enter(3, L"Run01");
  ViewTrend();
  SelectRun(kEarlyRun);
  Page().ResizeGraph();
  ASSERT_EQ(SecondListId(), ScreenModulAnalyser::kTrendList);
  EXPECT_EQ(SecondRows().size(), 3u);
  EXPECT_EQ(SecondCurrent(), Label(kEarlyRun));
}

// Where each key leads from each view.
TEST_F(AnalyserViews, KeysWalkTheViews) {
  MakeStoredRun(AppPaths::Get().AnalyserDir + L"/Set01", kEarlyRun, 10);
  WriteProject(AppPaths::Get().AnalyserDir, L"Plant", Plant());
  struct Expect {
    int list;          // shown main list, 0 none
    bool graphs;       // a graph window exists
    int trendMode;
    bool project;      // a project is open
    std::string row;   // current row of the shown list
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    UINT key;
    Expect expect;
  };
  const std::vector<Case> cases = {
      {"stop key in the trend view returns to the actual view",
       [&] {
         Enter(1, L"Set01");
         ViewTrend();
         ASSERT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
       },
       VK_ESCAPE, {0, true, 0, true, ""}},
      {"'H' in the set view of a set with stored runs shows the trend",
       [&] { Enter(1, L"Set01"); }, 'H', {0, true, 1, true, ""}},
      {"stop key in the set of a place at the top closes to the project list",
       [&] { Enter(1, L"Set01"); }, VK_ESCAPE, {ScreenModulAnalyser::kProjectList, false, 0, false, "Set01"}},
      {"stop key in a set below a machine returns to the item list on the row after it",
       [&] {
         Enter(1, L"Plant");
         Choose(L"P1");
         ASSERT_NE(Page().GetGraphWindow(), nullptr);
       },
       VK_ESCAPE, {ScreenModulAnalyser::kItemList, false, 0, true, "P2"}},
      {"back in the item list of a machine climbs and selects it",
       [&] {
         Enter(2, L"Route01");
         Choose(L"Pump");
       },
       VK_ESCAPE, {ScreenModulAnalyser::kItemList, false, 0, true, "Pump"}},
      {"back at the top of the tree closes to the project list",
       [&] { Enter(2, L"Route01"); }, VK_ESCAPE, {ScreenModulAnalyser::kProjectList, false, 0, false, "Route01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analyser_.reset();
    c.arrange();
    Press(c.key);
    EXPECT_EQ(ListId(), c.expect.list);
    EXPECT_EQ(SecondListId(), 0);
    EXPECT_EQ(Page().GetGraphWindow() != nullptr, c.expect.graphs);
    if (c.expect.graphs) {
      EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), c.expect.trendMode);
    }
    EXPECT_EQ(Page().HasProject(), c.expect.project);
    if (c.expect.list != 0) {
      EXPECT_EQ(Current(), c.expect.row);
    }
  }
}

TEST_F(AnalyserViews, TheStartKeyInTheTrendViewMeasuresTheActualValues) {
  Enter(1, L"Set01");
  ViewTrend();
  ASSERT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
  ui.ScriptKey(VK_ESCAPE);  // the temperature is not entered
  Press(VK_RETURN);
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 0);
  EXPECT_TRUE(Page().IsMeasuring());
  EXPECT_TRUE(Page().OnStopKey());
  RunToEnd();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The history key is there only while the actual values of a set with data are shown,
// and the module keys only on the main key layer.
TEST_F(AnalyserViews, TheHistoryAndModuleKeysFollowTheViewAndTheLayer) {
  Enter(1, L"Set01");
  SoftKeyBar& bar = GetSoftKeyBar();
  Page().UpdateSoftKeys();
  EXPECT_EQ(bar.GetKeyCallback(6), &Page().ftModuleMenu);
  Press('H');  // no stored run, no data: nothing bound
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 0);

  MakeStoredRun(AppPaths::Get().AnalyserDir + L"/Set01", kEarlyRun, 10);
  Page().UpdateSoftKeys();
  Page().SelectViewMode(1);
  Page().UpdateSoftKeys();
  EXPECT_NE(bar.GetKeyCallback(6), &Page().ftModuleMenu);
  Page().SelectViewMode(0);
  Page().UpdateSoftKeys();
  EXPECT_EQ(bar.GetKeyCallback(6), &Page().ftModuleMenu);
  Press('H');
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
  Page().UpdateSoftKeys();
  Press('H');  // in the trend view the key is not bound: the view stays
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
}

}  // namespace
