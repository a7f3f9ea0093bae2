#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "platform/base/TextCodec.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/entry/CTextEditDlg.h"
#include "AnalyserPageScene.h"
#include "StoredRecords.h"
#include "modules/analyser/AnalyserMenus.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/CGraph.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "files/DataFileRecord.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "core/io/StreamFile.h"
#include "graphs/window/CGraphWnd.h"
#include "projects/OldRouteFixture.h"
#include "texts/DateTexts.h"
#include "texts/NumberTexts.h"
#include "datamodel/units/Unit.h"
#include "controls/keys/SoftKeyBar.h"
#include "engine/MeasEngine.h"
#include "controls/JobSteps.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/ProcessorsDlg.h"
#include "graphs/trends/TrendGraphMakers.h"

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

  void SetUp() override {
    AnalyserPageScene::SetUp();
    RegisterTrendGraphMakers();  // the static values get their graphs too
  }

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
  // Captions of the message boxes up when the script gets there (with text: "caption|text"),
  // answered with the key.
  void Answer(UINT key, std::vector<std::string>& seen, bool withText = false) {
    ui.ScriptCall([this, &seen, withText] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        auto* box = dynamic_cast<CMsgDlg*>(w);
        if (box == nullptr) continue;
        std::string seenText = Narrow(box->CaptionLabel().GetStoredText());
        if (withText) seenText += "|" + Narrow(box->TextLabel().GetStoredText());
        seen.push_back(seenText);
      }
    });
    ui.ScriptKey(key);
  }
  void SelectRun(const wchar_t* run) {
    CString label;
    ASSERT_TRUE(FormatStampRange(label, run));
    Page().GetSecondList()->SelectByText(label);
  }
  // The open window of that kind, or null.
  template <class T>
  T* FindOpen() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* found = dynamic_cast<T*>(w)) return found;
    }
    return nullptr;
  }
  // Lets the next progress dialog's job end before its modal loop looks for input.
  void ScriptJobEnd() {
    ui.ScriptCall([this] {
      if (auto* dialog = FindOpen<GuiLongProcessDlg>()) {
        ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
      }
    });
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
  // The right of that line tells when the record shown was measured, also after the page
  // wrote its header again.
  Page().UpdateHeader();
  const std::string shownTime = Narrow(FormatFileTime(RecordBrowse::ToFileTime(GetRecordBrowse().current)));
  EXPECT_EQ(Pane(1, CMyStatusBar::kRightText).rfind(shownTime, 0), 0u) << Pane(1, CMyStatusBar::kRightText);
  Shot("trend-view");

  // Shown again, the list preselects the shown run; the tools menu still acts on the trend
  // view behind it (the same rows, enabled alike); Escape closes it and keeps the view.
  const auto toolRows = [this] {
    MyListBox menu;
    Page().FillToolsMenu(&menu);
    std::vector<std::string> rows;
    for (UINT i = 0; i < menu.GetCellCount(); ++i) {
      rows.push_back(std::to_string(menu.GetCell(i)->id) + (menu.GetCell(i)->canTakeFocus != 0 ? "" : "-"));
    }
    return rows;
  };
  const std::vector<std::string> trendViewTools = toolRows();
  ViewTrend();
  EXPECT_EQ(SecondCurrent(), Label(kEarlyRun));
  EXPECT_EQ(toolRows(), trendViewTools);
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
  EXPECT_EQ(Pane(1, CMyStatusBar::kMainText).rfind("Trend/History - ", 0), 0u) << Pane(1, CMyStatusBar::kMainText);
  Press('H');  // in the trend view the key is not bound (the keys follow at once): the view stays
  EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
}

// The second status line: the view on the left, the speed on the right.
TEST_F(AnalyserViews, TheHeaderTellsTheViewAndTheSpeed) {
  MakeStoredRun(AppPaths::Get().AnalyserDir + L"/Set01", kEarlyRun, 10);
  // "Kovan": a place whose speed is given and read by a trigger-controlled measurement.
  std::vector<ProjectItem> kovan = pm::test::Set01();
  kovan[0].node.measPlace.placeValue = 12.5;
  *kovan[2].node.measurement.definition.GetTriggerControlPtr() = 1;
  WriteProject(AppPaths::Get().AnalyserDir, L"Kovan", kovan);
  const std::string speed = "Speed: " + Narrow(FormatNumber(25.0 * GetSpeedUnitCoef(), 3, false, false, false, false)) +
                            " " + Narrow(GetSpeedUnitText());
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string left;
    std::string right;
  };
  const std::vector<Case> cases = {
      {"actual values with an entered speed",
       [&] {
         Enter(1, L"Set01");
         Page().GetCore().SetEnteredSpeed(25.0);
       },
       "Actual", speed},
      {"actual values without a speed", [&] { Enter(1, L"Set01"); }, "Actual", ""},
      {"the trend of the set's own records (none)",
       [&] {
         Enter(1, L"Set01");
         Page().GetCore().SetEnteredSpeed(25.0);
         ViewTrend();
       },
       "Trend/History - No Data", ""},
      {"the item list shows the speed", [&] {
         Enter(2, L"Route01");
         Page().GetCore().SetEnteredSpeed(25.0);
       },
       "", speed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analyser_.reset();
    c.arrange();
    Page().UpdateHeader();
    if (Page().GetGraphWindow() != nullptr) {
      EXPECT_EQ(Pane(1, CMyStatusBar::kMainText), c.left);
    }
    EXPECT_EQ(Pane(1, CMyStatusBar::kRightText), c.right);
  }
  analyser_.reset();
  Enter(1, L"Kovan");
  Page().UpdateHeader();
  const std::string kovanSpeed =
      "Speed: " + Narrow(FormatNumber(12.5 * GetSpeedUnitCoef(), 3, false, false, false, false)) + " " +
      Narrow(GetSpeedUnitText()) + " (kovan)";
  EXPECT_EQ(Pane(1, CMyStatusBar::kRightText), kovanSpeed);
  // The first line names the project at a place, the path of the node above one.
  EXPECT_EQ(Pane(0, CMyStatusBar::kMainText), "Kovan");
}

TEST_F(AnalyserViews, AnOldProjectIsOfferedForConversionAndSelectedAfterwards) {
  const fs::path old = fs::path(AppPaths::Get().AnalyserDir) / "Old";
  fs::create_directories(old / "data");
  const std::vector<pm::test::OldBytes> items = {pm::test::OldItem(1, 1, 2, "Old"),
                                                 pm::test::OldMeasurement(2, 1, 1, "Stat")};
  pm::test::WriteFileBytes((old / "script").string(), pm::test::OldScript(3, 0, items));
  Enter(1);
  // No: the project stays as it is and the list stays.
  std::vector<std::string> seen;
  Answer(VK_ESCAPE, seen, true);
  Choose(L"Old");
  EXPECT_EQ(seen, (std::vector<std::string>{"|Old format. Convert?"}));
  EXPECT_FALSE(Page().HasProject());
  m7100::ProjectAnalyser project;
  EXPECT_EQ(project.Open(AppPaths::Get().AnalyserDir, L"Old", true), m7100::BadVersionConvertable);
  // Yes: converted under the progress dialog, the list rebuilt with it selected; it opens.
  Answer(VK_RETURN, seen);
  ScriptJobEnd();
  Choose(L"Old");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(Page().HasProject());
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  EXPECT_EQ(Current(), "Old");
  EXPECT_EQ(project.Open(AppPaths::Get().AnalyserDir, L"Old", true), m7100::NoError);
  Choose(L"Old");
  EXPECT_TRUE(Page().HasProject());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserViews, ExportToRunupCopiesBothCheckedSets) {
  WriteProject(AppPaths::Get().AnalyserDir, L"Plant", Plant());
  fs::remove_all(AppPaths::Get().RunupDir);
  Enter(1, L"Plant");
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  MySelectDlg* list = Page().GetListWindow();
  list->SelectCell(0, true);
  ASSERT_TRUE(list->ToggleMarkMode());
  list->OnKeyDown();  // leaves P1: checked
  list->OnKeyUp();    // leaves P2: checked
  ASSERT_TRUE(list->HasChecked());
  MyListBox menu;
  Page().FillModuleMenu(&menu);
  bool offered = false;
  for (UINT i = 0; i < menu.GetCellCount(); ++i) {
    if (menu.GetCell(i)->id == 26) offered = menu.GetCell(i)->canTakeFocus != 0;
  }
  EXPECT_TRUE(offered);
  // The progress dialog closes on its poll once the job has copied both.
  const fs::path runup(AppPaths::Get().RunupDir);
  ui.ScriptCall([&] {
    for (int i = 0; i < 1000 && !(fs::exists(runup / "P1" / "script") && fs::exists(runup / "P2" / "script")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  CString text;
  Page().OnModuleMenu(0, 26, text);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  for (const char* set : {"P1", "P2"}) {
    SCOPED_TRACE(set);
    m7100::ProjectAnalyser copy;
    ASSERT_EQ(copy.Open(AppPaths::Get().RunupDir, pm::Utf8ToWide(set), true), m7100::NoError);
    ASSERT_NE(copy.GetRoot(), nullptr);
    EXPECT_EQ(copy.GetRoot()->node.nodeType, static_cast<std::uint32_t>(kNodeMeasPlace));
  }
  // The analyser's own project is unchanged.
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  EXPECT_TRUE(fs::exists(fs::path(AppPaths::Get().AnalyserDir) / "Plant"));
}

// Closing a changed route with a data volume: without the export question an empty
// project marks it on the volume and its row gets the disc mark; with Yes the project is
// copied there and the mark goes.
TEST_F(AnalyserViews, ClosingAChangedRouteLeavesItsMarkOnTheVolume) {
  const fs::path disc = fs::path(AppPaths::Get().FlashDiscDir) / "KT9route" / "Route01";
  for (bool ask : {false, true}) {
    SCOPED_TRACE(ask);
    fs::remove_all(AppPaths::Get().FlashDiscDir);
    GetInstrumentGlobals().exportQuestion = ask;
    GetInstrumentGlobals().virtualUseWindow = false;  // the instrument itself
    analyser_.reset();
    Enter(2, L"Route01");
    AnalyzerCore::MessageList messages;
    // The route changed: a machine added.
    ASSERT_NE(Page().GetCore().AddItem(2, ask ? L"Fan2" : L"Fan1", nullptr, messages), nullptr);
    std::vector<std::string> seen;
    if (ask) {
      Answer(VK_RETURN, seen);
      ScriptJobEnd();
    }
    EXPECT_TRUE(Page().Exit());
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
    MySelectDlg* list = Page().GetListWindow();
    const int row = list->FindRowByText(L"Route01");
    ASSERT_GE(row, 0);
    if (!ask) {
      EXPECT_TRUE(fs::exists(disc / "script.kt9"));
      EXPECT_EQ(fs::file_size(disc / "script.kt9"), 0u);
      EXPECT_EQ(list->GetRow(static_cast<UINT>(row))->secondText, CString(L"\u2717"));
    } else {
      EXPECT_EQ(seen, (std::vector<std::string>{"Export Route01 to PX6_DISC?"}));
      EXPECT_TRUE(fs::exists(disc / "script"));
      EXPECT_FALSE(fs::exists(disc / "script.kt9"));
      EXPECT_EQ(list->GetRow(static_cast<UINT>(row))->secondText, CString());
    }
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Selects the graph of the measurement item.
bool SelectGraphOf(CGraphWnd& graphs, std::uint32_t itemId) {
  const std::vector<CGraph*>& shown = graphs.GetShownList();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->GetBuffer() != nullptr && shown[i]->GetBuffer()->GetItem().id == itemId) {
      return graphs.SelectGraph(static_cast<int>(i));
    }
  }
  return false;
}

// Deleting the selected measurement: refused for an item from the desktop database,
// asked otherwise.
TEST_F(AnalyserViews, DeletingTheSelectedMeasurementAsksOrRefuses) {
  std::vector<ProjectItem> set = pm::test::Set01();
  set[2].onlineId = 77;  // the RMS value came from the desktop database
  WriteProject(AppPaths::Get().AnalyserDir, L"Hwb", set);
  Enter(1, L"Hwb");
  CGraphWnd& graphs = *Page().GetGraphWindow();
  const std::size_t count = graphs.GetGraphList().size();
  struct Case {
    UINT graphId;
    UINT answer;
    std::vector<std::string> captions;
    std::size_t left;
  };
  const Case cases[] = {
      {3, VK_RETURN, {"Cannot delete item"}, count},
      {2, VK_ESCAPE, {"Delete Meas?"}, count},
      {2, VK_RETURN, {"Delete Meas?"}, count - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graphId);
    ASSERT_TRUE(SelectGraphOf(graphs, c.graphId));
    std::vector<std::string> seen;
    Answer(c.answer, seen);
    CString text;
    Page().OnToolsMenu(0, 5, text);
    EXPECT_EQ(seen, c.captions);
    EXPECT_EQ(graphs.GetGraphList().size(), c.left);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The graph keys and arrows act on the graph window.
TEST_F(AnalyserViews, GraphKeysAndArrowsReachTheGraphWindow) {
  Enter(1, L"Set01");
  CGraphWnd& graphs = *Page().GetGraphWindow();
  graphs.SetKeyMode(1);  // arrows choose the graph
  ASSERT_TRUE(graphs.SelectGraph(0));
  EXPECT_TRUE(Page().OnArrowKey(VK_DOWN));
  EXPECT_EQ(graphs.GetSelectedIndex(), 1);
  EXPECT_TRUE(Page().OnArrowKey(VK_UP));
  EXPECT_EQ(graphs.GetSelectedIndex(), 0);
  EXPECT_TRUE(Page().OnGraphKey2());
  EXPECT_EQ(graphs.GetSingleGraph(), 1);
  EXPECT_TRUE(Page().OnGraphKey2());
  EXPECT_EQ(graphs.GetSingleGraph(), 0);
  // Without a graph window the arrows are not the page's.
  analyser_.reset();
  Enter(1);
  Page().CloseViews();
  EXPECT_FALSE(Page().OnArrowKey(VK_DOWN));
  EXPECT_TRUE(Page().OnGraphKey3());
}

// Function buttons (style 1).
class AnalyserButtons : public AnalyserViews {
 protected:
  AnalyserButtons() : AnalyserViews(1, 1140, 800) {}
  std::string Text(int button) { return Narrow(GetStandardPanel().GetEntry(button, 0).ShownText()); }
  int Enabled(int button) { return GetStandardPanel().GetEntry(button, 0).enabled; }
};

TEST_F(AnalyserButtons, TheButtonsFollowTheView) {
  WriteProject(AppPaths::Get().AnalyserDir, L"Plant", Plant());
  Enter(1);  // the project list
  EXPECT_EQ(Text(5), "Set");
  EXPECT_EQ(Enabled(5), 1);
  EXPECT_EQ(Enabled(7), 0);
  EXPECT_EQ(Text(6), "Sensors");
  EXPECT_EQ(Text(8), "Global");
  EXPECT_EQ(Text(9), "Main\nScreen");

  Choose(L"Set01");  // a set at the top
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  Page().UpdateSoftKeys();
  EXPECT_EQ(Text(5), "Set");
  EXPECT_EQ(Text(7), "Meas");
  EXPECT_EQ(Enabled(7), 1);
  EXPECT_EQ(Text(9), "Close\nProject");
  EXPECT_EQ(Text(12), "START");
  EXPECT_EQ(Enabled(12), Page().GetGraphWindow()->HasSelectedGraph() ? 1 : 0);
  EXPECT_EQ(Text(2), "Close\nProject");
  ViewTrend();  // the trend view
  EXPECT_EQ(Text(2), "View\nActual");
  EXPECT_EQ(Enabled(12), 0);

  analyser_.reset();
  Enter(1, L"Plant");
  Choose(L"P1");  // a set below a machine
  Page().UpdateSoftKeys();
  EXPECT_EQ(Text(2), "Back");

  // Measuring: the trigger only for a measurement completed by hand, and stop.
  Page().OnRestart(false);
  ASSERT_TRUE(Page().IsMeasuring());
  Page().UpdateSoftKeys();
  EXPECT_EQ(Text(12), "TRIGGER");
  EXPECT_EQ(Enabled(12), Page().GetEngine()->UsesManualTrigger() ? 1 : 0);
  EXPECT_EQ(Text(2), "STOP");
  for (int button = 5; button <= 9; ++button) EXPECT_EQ(Enabled(button), 0) << button;
  Page().StopMeasurement();
  RunToEnd();
}

// The view commands of the module menu from the item list and from the graph window.
TEST_F(AnalyserViews, TheViewCommandsOpenTheCurrentRowOrSwitchTheView) {
  WriteProject(AppPaths::Get().AnalyserDir, L"Plant", Plant());
  struct Case {
    const char* name;
    bool fromList;  // else from the set view of P1
    int command;
    int trendMode;
  };
  const Case cases[] = {
      {"actual values of the current row", true, 28, 0},
      {"trend of the current row", true, 27, 1},
      {"trend of the shown set", false, 27, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analyser_.reset();
    Enter(1, L"Plant");
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
    if (!c.fromList) Choose(L"P1");
    if (MySelectDlg* list = Page().GetListWindow()) list->SelectByText(L"P2");
    CString text;
    Page().OnModuleMenu(0, c.command, text);
    EXPECT_EQ(ListId(), 0);
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), c.trendMode);
    ASSERT_NE(Page().GetCore().GetSetPointItem(), nullptr);
    EXPECT_EQ(std::string(Page().GetCore().GetSetPointItem()->name), c.fromList ? "P2" : "P1");
    // Back to the actual values from the trend.
    Page().OnModuleMenu(0, 28, text);
    EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 0);
  }
}

// View Trend chosen by keys from the module menu over an item list (the analyser's set list
// of a machine; a route's point list): the list closes, and the keys that stand at once are
// the graph window's, so that the arrows after it walk its graphs.
TEST_F(AnalyserViews, ViewTrendFromAnItemListLeavesTheGraphWindowsKeys) {
  const std::wstring line = AppPaths::Get().AnalyserDir;
  WriteProject(line, L"Line", {Item(1, 0, kNodeMachine, "Line"), Item(2, 1, kNodeMeasPlace, "Set01"),
                               pm::test::SpectrumOfAc0(3, 2, "Spectrum", 800.0f, 3200), pm::test::RmsOfAc0(4, 2),
                               Item(5, 1, kNodeMeasPlace, "Set02"), pm::test::RmsOfAc0(6, 5)});
  pm::test::StoreOneRecord(line, L"Line", 2, 4);
  pm::test::StoreOneRecord(AppPaths::Get().RouteDir, L"Route01", 6, 8);
  const struct {
    const char* name;
    int module;
    const wchar_t* project;
    const wchar_t* machine;  // walked into first, when set
    const wchar_t* row;
  } cases[] = {
      {"analyser: set list", 1, L"Line", nullptr, L"Set01"},
      {"route: point list", 2, L"Route01", L"Pump", L"P02"},
  };
  SoftKeyBar& bar = GetSoftKeyBar();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    analyser_.reset();
    Enter(c.module, c.project);
    if (c.machine != nullptr) Choose(c.machine);
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
    Page().GetListWindow()->SelectByText(c.row);
    Press(VK_F8);
    ASSERT_NE(Page().GetMenuList(), nullptr);
    Page().GetMenuList()->SelectByText(L"View Trend");
    ASSERT_EQ(Narrow(Page().GetMenuList()->GetCurText()), "View Trend");
    Press(VK_RETURN);

    EXPECT_EQ(ListId(), 0);
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
    CGraphWnd& graphs = *Page().GetGraphWindow();
    ASSERT_GE(graphs.GetGraphList().size(), 2u);
    Shot(std::string("view-trend-from-") + (c.module == 1 ? "set-list" : "point-list"));
    EXPECT_EQ(bar.GetKeyCallback(15), &Page().ftStart);
    EXPECT_EQ(bar.GetKeyCallback(8), &Page().ftToolsMenu);
    EXPECT_TRUE(bar.IsKeyIndexEnabled(8));
    // The arrows walk the graphs: Down to the next, Up back to the first.
    ASSERT_EQ(graphs.GetSelectedIndex(), 0);
    EXPECT_EQ(bar.GetKeyCallback(14), &graphs.GetCallback(3));
    Press(VK_DOWN);
    EXPECT_EQ(graphs.GetSelectedIndex(), 1);
    EXPECT_EQ(bar.GetKeyCallback(11), &graphs.GetCallback(2));
    Press(VK_UP);
    EXPECT_EQ(graphs.GetSelectedIndex(), 0);
  }
}

// "Clear Last Data" in the trend view drops the newest record after Yes only.
TEST_F(AnalyserViews, ClearLastDataDropsTheNewestRecordAfterYes) {
  Enter(1, L"Set01");
  for (std::uint32_t time : {10u, 20u}) {
    for (auto& buffer : *Page().GetCore().GetActualSetItems()) {
      if (buffer->GetItem().id == 3) pm::test::GiveValues(*buffer, pm::test::Time(time));
    }
    ASSERT_TRUE(Page().GetCore().SaveActualSet());
  }
  ViewTrend();
  ASSERT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
  const auto records = [] {
    m7100::ProjectAnalyser project;
    if (project.Open(AppPaths::Get().AnalyserDir, L"Set01", true) != m7100::NoError) return std::size_t{0};
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(project.FindItem(3), &project);
    if (!buffer) return std::size_t{0};
    buffer->OpenFile((fs::path(AppPaths::Get().AnalyserDir) / "Set01" / "data").wstring(), std::wstring());
    return buffer->GetIndex().Entries().size();
  };
  ASSERT_EQ(records(), 2u);
  for (const auto& [key, left] : {std::pair{UINT(VK_ESCAPE), 2u}, std::pair{UINT(VK_RETURN), 1u}}) {
    std::vector<std::string> seen;
    Answer(key, seen);
    CString text;
    Page().OnModuleMenu(0, 31, text);
    EXPECT_EQ(seen, (std::vector<std::string>{"Clear Last Data?"}));
    EXPECT_EQ(records(), left);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Inverting the records of the selected measurement rewrites its data file and shows the
// graphs again: no record is lost, in the actual view (also after a visit to the trend) and in
// the trend view, whose buffers hold the file open. The spectrum's file holds three records of
// complex pairs (real parts, then imaginary parts).
TEST_F(AnalyserViews, InvertingRecordsKeepsEveryRecord) {
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  const std::wstring path = MakeItemDataFilePath((fs::path(folder) / "Set01").wstring(), 2);
  fs::create_directories(fs::path(path).parent_path());
  std::vector<std::int64_t> payloads;
  for (std::uint32_t time : {10u, 20u, 30u}) {
    m7100::StreamFile file;
    ASSERT_TRUE(file.OpenAppend(path.c_str()));
    MeasHeader header;
    header.itemId = 2;
    header.time = pm::test::Time(time);
    header.valueCount = 2;
    header.payloadSize = 32;
    MeasDef def = pm::test::Set01()[1].node.measurement.definition;
    ASSERT_NE(AppendDataRecord(file, header, def, {}, {}), 0u);
    payloads.push_back(file.Size());
    for (double x : {3.0, 0.5, 4.0, 0.0}) ASSERT_TRUE(file.WriteDouble(x));
  }
  // The newest record's first pair.
  const auto newest = [&] {
    m7100::StreamFile file;
    std::pair<double, double> pair{0.0, 0.0};
    if (file.OpenRead(path.c_str()) && file.SeekBegin(payloads.back()) && file.ReadDouble(pair.first) &&
        file.SeekBegin(payloads.back() + 16)) {
      file.ReadDouble(pair.second);
    }
    return pair;
  };
  Enter(1, L"Set01");
  ASSERT_EQ(pm::test::StoredRecords(folder, L"Set01", 2), 3u);
  // Each inversion turns the pair over: 3 + 4i -> 0.12 + 0.16i -> 3 + 4i -> ...
  struct Visit {
    const char* name;
    int trendMode;  // the view the inversion runs in
  };
  const Visit visits[] = {{"actual view", 0}, {"actual view after the trend", 0}, {"trend view", 1}};
  const std::pair<double, double> turns[] = {{0.12, 0.16}, {3.0, 4.0}};
  for (std::size_t i = 0; i < std::size(visits); ++i) {
    SCOPED_TRACE(visits[i].name);
    CString text;
    if (i > 0) ViewTrend();
    if (visits[i].trendMode == 0 && i > 0) Page().OnModuleMenu(0, kCmdViewActual, text);
    ASSERT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), visits[i].trendMode);
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    ASSERT_TRUE(SelectGraphOf(*Page().GetGraphWindow(), 2));
    // No box: an error box would find no scripted answer.
    Page().OnToolsMenu(0, kToolInvert, text);
    ui.RunUntilIdle();
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    EXPECT_NEAR(newest().first, turns[i % 2].first, 1e-12);
    EXPECT_NEAR(newest().second, turns[i % 2].second, 1e-12);
    EXPECT_EQ(pm::test::StoredRecords(folder, L"Set01", 2), 3u);
    EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), visits[i].trendMode);
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    EXPECT_TRUE(SelectGraphOf(*Page().GetGraphWindow(), 2));
    // The trend's buffer reads the new file: all three records, the newest one readable.
    if (visits[i].trendMode == 1) {
      m7100::DataBuffer* buffer = Page().GetGraphWindow()->GetSelectedBuffer();
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(buffer->GetIndex().Entries().size(), 3u);
      EXPECT_TRUE(buffer->SelectRecord(2));
    }
  }
}

// The typed speed (in the configured unit) becomes the set's entered speed; Cancel keeps
// the one set before.
TEST_F(AnalyserViews, EnterSpeedStoresTheTypedSpeedAndCancelKeepsIt) {
  CString text;
  Enter(1, L"Set01");
  const long typed = std::lround(25.0 * GetSpeedUnitCoef());
  for (wchar_t c : std::to_wstring(typed)) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  Page().OnModuleMenu(0, kCmdEnterSpeed, text);
  EXPECT_NEAR(Page().GetCore().GetEnteredSpeed(), typed / GetSpeedUnitCoef(), 1e-9);
  ui.ScriptKey(VK_ESCAPE);
  Page().OnModuleMenu(0, kCmdEnterSpeed, text);
  EXPECT_NEAR(Page().GetCore().GetEnteredSpeed(), typed / GetSpeedUnitCoef(), 1e-9);
  // A negative speed or one with more after the number is refused with the limit it broke,
  // not taken as its absolute value; Cancel then keeps the speed set before.
  std::vector<std::string> told;
  for (const wchar_t* refused : {L"-1500", L"1500rpm"}) {
    ui.ScriptCall([this] {
      if (auto* entry = FindOpen<CTextEditDlg>()) entry->Edit().SetWindowText(L"");
    });
    for (const wchar_t* c = refused; *c; ++c) ui.ScriptChar(*c);
    ui.ScriptKey(VK_RETURN);
    ui.ScriptCall([this, &told] {
      if (auto* box = FindOpen<CMsgDlg>()) told.push_back(pm::WideToUtf8(box->TextLabel().GetStoredText().str()));
    });
    ui.ScriptKey(VK_RETURN);
  }
  ui.ScriptKey(VK_ESCAPE);
  Page().OnModuleMenu(0, kCmdEnterSpeed, text);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Speed: must be greater or equal to " + pm::WideToUtf8(FormatNumberLimit(0.01 * GetSpeedUnitCoef()).str()),
                      "Speed: invalid value"}));
  Page().OnModuleMenu(0, kCmdCancelSpeed, text);
  EXPECT_EQ(Page().GetCore().GetEnteredSpeed(), 0.0);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
