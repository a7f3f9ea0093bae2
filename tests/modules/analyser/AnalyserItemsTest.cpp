#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MyListBoxCell.h"
#include "files/MeasurementSetup.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/MeasSetupDialogSeam.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

// The analyser page with a scripted measurement setup dialog: each call is recorded, and the
// script's next answer (OK with a change of the setup, or cancel) is given.
class AnalyserItems : public pm::test::AnalyserPageScene {
 protected:
  struct DialogCall {
    bool viewOnly = false;
    bool allChannelsAllowed = false;
    bool octaveOnly = false;
    MeasurementSetup setup;
  };
  struct Answer {
    bool ok = true;
    BYTE allChannels = 0;
    std::function<void(MeasurementSetup&)> change;
  };

  void SetUp() override {
    pm::test::AnalyserPageScene::SetUp();
    previous_ = SetMeasSetupDialogRunner([this](MeasurementSetup& setup, const MeasDefLimits*, bool viewOnly,
                                                bool allChannelsAllowed, bool octaveOnly, bool,
                                                BYTE* allChannelsOut) {
      calls_.push_back({viewOnly, allChannelsAllowed, octaveOnly, setup});
      if (answers_.empty()) return false;
      Answer answer = answers_.front();
      answers_.erase(answers_.begin());
      if (!answer.ok) return false;
      if (answer.change) answer.change(setup);
      if (allChannelsOut != nullptr) *allChannelsOut = answer.allChannels;
      return true;
    });
  }
  void TearDown() override {
    SetMeasSetupDialogRunner(previous_);
    pm::test::AnalyserPageScene::TearDown();
  }

  // Opens the route and enters the machine: the point list of Pump.
  void OpenRouteAt(const std::vector<const wchar_t*>& rows) {
    Enter(2);
    Choose(L"Route01");
    for (const wchar_t* row : rows) Choose(row);
  }
  // The item list's rows as "text" in order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    MySelectDlg* list = Page().GetListWindow();
    if (list == nullptr) return rows;
    for (UINT i = 0; i < list->GetCellCount(); ++i) {
      CString text;
      list->GetRowText(i, text);
      rows.push_back(Narrow(text));
    }
    return rows;
  }
  // Every row as "<mark>|<label>|<second text>|<right text>".
  std::vector<std::wstring> RowParts() {
    std::vector<std::wstring> rows;
    MySelectDlg* list = Page().GetListWindow();
    if (list == nullptr) return rows;
    for (UINT i = 0; i < list->GetCellCount(); ++i) {
      auto* cell = dynamic_cast<MyListBoxCell*>(list->GetCell(i));
      if (cell == nullptr) continue;
      rows.push_back(cell->prefix.str() + L"|" + cell->label.str() + L"|" + cell->secondText.str() + L"|" +
                     cell->rightText.str());
    }
    return rows;
  }
  void Check(const std::vector<const wchar_t*>& rows) {
    for (const wchar_t* row : rows) {
      MySelectDlg* list = Page().GetListWindow();
      const int index = list->FindRowByText(row);
      ASSERT_GE(index, 0) << Narrow(row);
      list->GetCell(static_cast<UINT>(index))->checkMark = 1;
    }
  }
  ProjectItem& Item(const wchar_t* row) {
    MySelectDlg* list = Page().GetListWindow();
    const int index = list->FindRowByText(row);
    EXPECT_GE(index, 0) << Narrow(row);
    return *Page().GetCore().FindItem(list->GetItemId(static_cast<UINT>(std::max(index, 0))));
  }
  // What is open when the script gets there: "entry <text>" or "box <caption>".
  void Look() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
          seen_.push_back("box " + Narrow(box->CaptionLabel().GetStoredText()));
          return;
        }
        if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
          CString text;
          entry->Edit().GetWindowText(text);
          seen_.push_back("entry " + Narrow(text));
          return;
        }
      }
    });
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
  }
  void Module(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  static void Spectrum400(MeasurementSetup& setup) {
    setup.definition.SetType(kMeasSpectrum);
    const std::int32_t lines = 400;
    setup.definition.SetLines(&lines);
  }
  static void PhaseShift(MeasurementSetup& setup) { setup.definition.SetType(kMeasPhaseShift); }

  MeasSetupDialogRunner previous_;
  std::vector<DialogCall> calls_;
  std::vector<Answer> answers_;
  std::vector<std::string> seen_;
};

TEST_F(AnalyserItems, NewItemProposesTheFirstFreeNumberOfItsLevel) {
  OpenRouteAt({});
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Pump"}));
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Machine01", "entry Machine02"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Pump", "Machine01", "Machine02"}));
  EXPECT_EQ(Current(), "Machine02");
  EXPECT_TRUE(calls_.empty());  // a machine has no setup
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, TheNameDialogRefusesUsedNamesAndCharactersAndCutsLongNames) {
  OpenRouteAt({L"Pump"});
  // A sibling's name: "%s exists", then the dialog again; ":" cannot be typed; 50 characters
  // are cut to 49.
  Type(L"P01");
  ui.ScriptKey(VK_RETURN);
  Look();
  ui.ScriptKey(VK_RETURN);
  Type(L"A:B" + std::wstring(48, L'x'));
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box P01 exists"}));
  const std::string expected = "AB" + std::string(47, 'x');
  EXPECT_EQ(Current(), expected);
  EXPECT_EQ(Rows().size(), 4u);
  // Cancel adds nothing.
  ui.ScriptKey(VK_ESCAPE);
  Module(kCmdNewItem);
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, NewAdvancedAsksTheNameAndAddsTheEditedSetup) {
  OpenRouteAt({L"Pump"});
  // Into the measurement list of P03 (the hand-entered temperature only).
  Page().GetListWindow()->SelectByText(L"P03");
  Page().EnterNode(Page().GetListWindow()->GetCurItemId());
  Page().ShowItemList();
  ui.RunUntilIdle();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Temp"}));
  answers_.push_back({true, 0, Spectrum400});
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewAdvanced);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Meas01"}));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_FALSE(calls_[0].viewOnly);
  EXPECT_TRUE(calls_[0].allChannelsAllowed);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Temp", "1.Meas01"}));
  const ProjectItem* added = Page().GetCore().FindItem(Page().GetListWindow()->GetCurItemId());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->node.measurement.definition.type, kMeasSpectrum);
  EXPECT_EQ(*added->node.measurement.definition.GetLinesPtrConst(), 400);
  // The dialog cancelled: nothing is added.
  answers_.push_back({false, 0, nullptr});
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewAdvanced);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, AllChannelsAddOneMeasurementPerInputOrPair) {
  GetInstrument().InitCnt(1, 1);  // four inputs
  ASSERT_EQ(GetInstrument().GetAcChannelCount(), 4);
  OpenRouteAt({L"Pump"});
  Page().GetListWindow()->SelectByText(L"P03");
  Page().EnterNode(Page().GetListWindow()->GetCurItemId());
  Page().ShowItemList();
  ui.RunUntilIdle();
  struct Case {
    void (*change)(MeasurementSetup&);
    std::vector<std::string> added;
    std::vector<int> channels;
  } cases[] = {
      {PhaseShift, {"Meas01_1_2", "Meas01_3_4"}, {0, 2}},
      {Spectrum400, {"1.Meas01_1", "2.Meas01_2", "3.Meas01_3", "4.Meas01_4"}, {0, 1, 2, 3}},
  };
  std::vector<std::string> expected{"Temp"};
  for (const Case& c : cases) {
    Page().GetListWindow()->SelectLast();
    answers_.push_back({true, 1, c.change});
    ui.ScriptKey(VK_RETURN);  // Meas01
    for (std::size_t i = 0; i < c.added.size(); ++i) ui.ScriptKey(VK_RETURN);  // each channel's name
    Module(kCmdNewAdvanced);
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(Rows(), expected);
    // The channels follow the names.
    MySelectDlg* list = Page().GetListWindow();
    const UINT first = list->GetCellCount() - static_cast<UINT>(c.added.size());
    for (std::size_t i = 0; i < c.added.size(); ++i) {
      const MeasDef& def =
          Page().GetCore().FindItem(list->GetItemId(first + static_cast<UINT>(i)))->node.measurement.definition;
      EXPECT_EQ(*def.GetChannelPtrConst(), c.channels[i]) << c.added[i];
    }
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, CopyProposesTheCopyNameAndCopiesTheSubtreeWithoutLinks) {
  OpenRouteAt({});
  Item(L"Pump").onlineId = 77;  // made by the desktop database
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdCopyItem);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Pump_copy01"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Pump", "Pump_copy01"}));
  const ProjectItem& copy = Item(L"Pump_copy01");
  EXPECT_EQ(copy.onlineId, 0u);
  std::vector<ProjectItem*> points;
  Page().GetCore().GetChildrenOf(points, copy.id);
  ASSERT_EQ(points.size(), 3u);
  std::vector<ProjectItem*> measurements;
  Page().GetCore().GetChildrenOf(measurements, points[0]->id);
  EXPECT_EQ(measurements.size(), 2u);
  EXPECT_NE(points[0]->id, 3u);
  // With a checked row there is no copy.
  Check({L"Pump"});
  Module(kCmdCopyItem);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, DeleteAsksByCountAndKeepsItemsOfTheDesktopDatabaseInARoute) {
  OpenRouteAt({L"Pump"});
  Item(L"P02").reserved1 = 5;
  Check({L"P01", L"P02", L"P03"});
  Look();
  ui.ScriptKey(VK_RETURN);  // Yes
  Module(kCmdDeleteItems);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Items created in HWB cannot be deleted.\nDelete (2 items)?"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P02"}));
  // One item made there: refused without a question; another one: asked by name, No keeps it.
  seen_.clear();
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdDeleteItems);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Cannot delete item"}));
  Item(L"P02").reserved1 = 0;
  seen_.clear();
  Look();
  ui.ScriptKey(VK_ESCAPE);  // No
  Module(kCmdDeleteItems);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Delete P02?"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P02"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, RenameAsksAgainOnAUsedNameAndRefusesDesktopItems) {
  OpenRouteAt({L"Pump"});
  Page().GetListWindow()->SelectByText(L"P03");
  Type(L"P01");
  ui.ScriptKey(VK_RETURN);
  Look();
  ui.ScriptKey(VK_RETURN);  // the box
  Type(L"Inlet");
  ui.ScriptKey(VK_RETURN);
  Module(kCmdRenameItem);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Cannot rename item"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P01", "P02", "Inlet"}));
  EXPECT_EQ(Current(), "Inlet");
  seen_.clear();
  Item(L"Inlet").onlineId = 3;
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdRenameItem);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Cannot rename item"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, RowsShowStateMarksChannelsAndNotices) {
  OpenRouteAt({L"Pump"});
  // P01 all measured, P02 partly and in alarm, P03 partly.
  auto measurementsOf = [&](const wchar_t* point) {
    std::vector<ProjectItem*> out;
    Page().GetCore().GetChildrenOf(out, Item(point).id);
    return out;
  };
  for (ProjectItem* m : measurementsOf(L"P01")) m->node.measurement.stateFlags = 1;
  measurementsOf(L"P02")[0]->node.measurement.stateFlags = 3;
  const fs::path notices = fs::path(Page().GetCore().GetProjectFolder().str()) / "notices";
  fs::create_directories(notices);
  std::ofstream(notices / "Notices_00006.txt") << "bearing noise";
  Page().ShowItemList();
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|P01|1ch|", L"!|P02|1ch|(N)", L"|P03||"}));
  measurementsOf(L"P03")[0]->node.measurement.stateFlags = 1;
  measurementsOf(L"P02")[0]->node.measurement.stateFlags = 1;
  fs::remove(notices / "Notices_00006.txt");
  Page().ShowItemList();
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|P01|1ch|", L"\"|P02|1ch|", L"\u2713|P03||"}));
  // The measurement list: the channel before an AC measurement's name.
  Page().EnterNode(Item(L"P01").id);
  Page().ShowItemList();
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|1.Spectrum||", L"\u2713|1.Rms||"}));
}

}  // namespace
