/*
 * Drives the analyser page's item commands (new, copy, rename, delete, clear, reset, edit, limits,
 * notices, stored runs) and checks the rows, the prompts and the project data that result. One
 * fixture replaces the measurement setup dialog with queued answers, the other runs the real
 * dialog by keys and records its outcome. Prompts are modal, so a test first queues keys,
 * characters and callbacks and then issues the command, which consumes them while it runs. A look
 * at an open prompt has to be queued before the key that closes it. Both fixtures put the dialog
 * runner they found back when a test ends.
 */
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
#include "controls/lists/ModalParamDlg.h"
#include "controls/lists/MyListBoxCell.h"
#include "core/values/ValueFunctions.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "dialogs/CGraphDialog.h"
#include "graphs/window/CGraphWnd.h"
#include "files/MeasurementSetup.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "settings/texts/TextsMessages.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

// The analyser page with a scripted measurement setup dialog: each call is recorded, and the
// script's next answer (OK with a change of the setup, or cancel) is given.
class AnalyserItems : public pm::test::AnalyserPageScene {
 protected:
  // One call of the setup dialog as the page made it. The setup is a copy taken before the
  // scripted answer changes it, so it shows what the page handed over.
  struct DialogCall {
    bool viewOnly = false;
    bool allChannelsAllowed = false;
    bool octaveOnly = false;
    MeasurementSetup setup;
    std::string caption;  // the header's text the user reads over the dialog
  };
  // One scripted reply. A cancel ignores the other two fields, and an empty change confirms the
  // setup as it came. allChannels goes to the caller's output and asks for one measurement per
  // input or pair when it is 1.
  struct Answer {
    bool ok = true;
    BYTE allChannels = 0;
    std::function<void(MeasurementSetup&)> change;
  };

  void SetUp() override {
    pm::test::AnalyserPageScene::SetUp();
    // The runner captures this fixture, so it must not outlive it; the one returned here is kept
    // for TearDown to put back.
    previous_ = SetMeasSetupDialogRunner([this](MeasurementSetup& setup, const MeasDefLimits*, bool viewOnly,
                                                bool allChannelsAllowed, bool octaveOnly, bool,
                                                BYTE* allChannelsOut) {
      // Recorded before the answer is looked up, so a dialog that is cancelled for want of an
      // answer still appears in calls_. The caption is read here because it belongs to the moment
      // the dialog is up.
      calls_.push_back({viewOnly, allChannelsAllowed, octaveOnly, setup, ShownCaption()});
      // An empty queue means cancel, so a test that expects no dialog needs no preparation.
      if (answers_.empty()) return false;
      // Copied out before the erase, which destroys the element at the front.
      Answer answer = answers_.front();
      answers_.erase(answers_.begin());
      if (!answer.ok) return false;
      if (answer.change) answer.change(setup);
      // The caller may pass null when it has no use for the all-channels choice.
      if (allChannelsOut != nullptr) *allChannelsOut = answer.allChannels;
      return true;
    });
  }
  void TearDown() override {
    // Put back before the base takes the page down, so no later dialog call can reach this
    // fixture's lambda.
    SetMeasSetupDialogRunner(previous_);
    pm::test::AnalyserPageScene::TearDown();
  }

  // The second bar lies over the classic one while it shows a title.
  std::string ShownCaption() {
    CMyStatusBar& second = Page().StatusBarNew();
    if (second.IsWindowVisible() && !second.GetTitle().IsEmpty()) return Narrow(second.GetTitle());
    return Narrow(Page().StatusBar().GetPane(0).mainText);
  }
  // Opens the route and enters the machine: the point list of Pump.
  void OpenRouteAt(const std::vector<const wchar_t*>& rows) {
    Enter(2);
    Choose(L"Route01");
    for (const wchar_t* row : rows) Choose(row);
  }
  // Into the measurement list of the pump's P03 (the hand-entered temperature only).
  void OpenPumpP03Items() {
    // Selecting P03 only moves the cursor; entering its node makes it the current place, and the
    // list has to be built again before its measurements appear as rows.
    OpenRouteAt({L"Pump"});
    Page().GetListWindow()->SelectByText(L"P03");
    Page().EnterNode(Page().GetListWindow()->GetCurItemId());
    Page().ShowItemList();
    ui.RunUntilIdle();
  }
  // The item list's rows as "text" in order.
  std::vector<std::string> Rows() {
    // Without a list window the result is empty, so a comparison fails with readable text instead
    // of a crash.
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
      // Rows of another cell type are left out, so the result can be shorter than the list.
      if (cell == nullptr) continue;
      // A measured point P01 with an AC channel gives "✓|P01|1ch|": the tick, the label, the
      // second text and an empty right text.
      rows.push_back(cell->prefix.str() + L"|" + cell->label.str() + L"|" + cell->secondText.str() + L"|" +
                     cell->rightText.str());
    }
    return rows;
  }
  // Sets the check marks directly in the cells, without keys. A missing row ends this helper only;
  // the test that called it runs on with the failure recorded.
  void Check(const std::vector<const wchar_t*>& rows) {
    for (const wchar_t* row : rows) {
      MySelectDlg* list = Page().GetListWindow();
      const int index = list->FindRowByText(row);
      ASSERT_GE(index, 0) << Narrow(row);
      list->GetCell(static_cast<UINT>(index))->checkMark = 1;
    }
  }
  // Finds the project item behind a row, so tests can alter or inspect the data under the list. A
  // function that returns a reference cannot use a fatal assertion, so a missing row is recorded
  // as a failure and the first row stands in for it.
  ProjectItem& Item(const wchar_t* row) {
    MySelectDlg* list = Page().GetListWindow();
    const int index = list->FindRowByText(row);
    EXPECT_GE(index, 0) << Narrow(row);
    return *Page().GetCore().FindItem(list->GetItemId(static_cast<UINT>(std::max(index, 0))));
  }
  // What is open when the script gets there: "entry <text>" or "box <caption>".
  void Look() {
    // Only queued here; the search runs when the script reaches it, between the keys before and
    // after. The first box or entry in window order is noted. If neither is open nothing is added,
    // and the later comparison with seen_ comes out short.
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
  // Queues the characters one by one. Typed into a name entry, they replace the proposal, which is
  // shown selected.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
  }
  // Issues a module menu command and lets the messages it caused settle. Keys and answers must be
  // queued before this call, because the prompts are answered while it runs.
  void Module(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  // Static, so that it converts to the plain function pointer of the case tables as well as to the
  // std::function of an answer.
  static void Spectrum400(MeasurementSetup& setup) {
    setup.definition.SetType(kMeasSpectrum);
    const std::int32_t lines = 400;
    setup.definition.SetLines(&lines);
  }
  static void PhaseShift(MeasurementSetup& setup) { setup.definition.SetType(kMeasPhaseShift); }

  MeasSetupDialogRunner previous_;
  std::vector<DialogCall> calls_;
  // Taken from the front, one per dialog call, in the order the tests push them.
  std::vector<Answer> answers_;
  // Grows with each Look that finds a prompt; tests with several stages clear it between them.
  std::vector<std::string> seen_;
};

// Return accepts the proposal unchanged, so the rows repeat the proposals. Pump carries no number
// and does not count, hence 01 comes first; 02 follows because Machine01 exists by then.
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

TEST_F(AnalyserItems, TheNameDialogRefusesUsedNamesLeavesOutCharactersAndCutsLongNames) {
  OpenRouteAt({L"Pump"});
  // A sibling's name: "%s exists", then the dialog again; the characters a name may not hold,
  // typed on a keyboard (the entry keys have none), are left out; 50 characters are cut to 49.
  Type(L"P01");
  ui.ScriptKey(VK_RETURN);
  Look();
  ui.ScriptKey(VK_RETURN);
  // Of the first twelve characters only A and B may stay in a name. With the 48 x that makes 50,
  // one more than a name holds, so the last x is cut and "AB" plus 47 x remains.
  Type(L"A:B/\\.*?<>\"|" + std::wstring(48, L'x'));
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box P01 exists"}));
  const std::string expected = "AB" + std::string(47, 'x');
  EXPECT_EQ(Current(), expected);
  // The three points of the pump and the new one.
  EXPECT_EQ(Rows().size(), 4u);
  // Cancel adds nothing.
  ui.ScriptKey(VK_ESCAPE);
  Module(kCmdNewItem);
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The C1 controls, which the entry takes from a keyboard beside the entry keys (it drops C0
// and DEL itself), are refused as the file layer's name check refuses them; the printable
// characters that code page 1252 puts on the same bytes are a name's own.
TEST_F(AnalyserItems, ANameWithAControlCharacterIsRefused) {
  OpenRouteAt({L"Pump"});
  // The literals are split before the 3 because a hex escape takes in all hex digits that follow
  // it: "\x803" would be one character, not a control character and a digit.
  for (const std::wstring& typed : {std::wstring(L"Fan\x80" L"3"), std::wstring(L"Fan\x85" L"3"),
                                     std::wstring(L"Fan\x9f" L"3")}) {
    SCOPED_TRACE(Narrow(typed));
    // The prompts of the round before are dropped, so that the comparison below covers this round
    // alone.
    seen_.clear();
    const std::size_t rows = Rows().size();
    Type(typed);  // over the proposal, which the entry shows selected
    Look();
    ui.ScriptKey(VK_RETURN);
    Look();
    ui.ScriptKey(VK_RETURN);  // OK on the box
    // After the box the name entry is open again; Esc leaves it, so the refused name adds no row.
    ui.ScriptKey(VK_ESCAPE);
    Module(kCmdNewItem);
    EXPECT_EQ(seen_, (std::vector<std::string>{"entry " + Narrow(typed), "box " + Narrow(g_TextsMessages.InvalidName)}));
    EXPECT_EQ(Rows().size(), rows);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
  // The euro sign and the Y with diaeresis have the bytes 80 and 9F in code page 1252, the same
  // values that were refused above as control characters. A check on the narrowed bytes would
  // wrongly refuse this name.
  Type(L"Fan \u20ac\u201e\u0178");
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  EXPECT_EQ(Page().GetListWindow()->GetCurText(), CString(L"Fan \u20ac\u201e\u0178"));
}

TEST_F(AnalyserItems, NewAdvancedAsksTheNameAndAddsTheEditedSetup) {
  OpenPumpP03Items();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Temp"}));
  // Answers the setup dialog that follows the name entry; the Return queued below belongs to the
  // entry.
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
  // The name is accepted first and the cancel comes from the setup dialog, so a name alone must
  // not leave an item behind.
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewAdvanced);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, AllChannelsAddOneMeasurementPerInputOrPair) {
  // The input count decides how many rows are added, so it is set before any command runs.
  GetInstrument().InitCnt(1, 1);  // four inputs
  ASSERT_EQ(GetInstrument().GetAcChannelCount(), 4);
  OpenPumpP03Items();
  struct Case {
    void (*change)(MeasurementSetup&);
    std::vector<std::string> added;
    // The first channel of each added row, counted from 0, while names count from 1: the pair on
    // channels 2 and 3 is called Meas01_3_4 and is listed here as 2.
    std::vector<int> channels;
  } cases[] = {
      {PhaseShift, {"Meas01_1_2", "Meas01_3_4"}, {0, 2}},
      {Spectrum400, {"1.Meas01_1", "2.Meas01_2", "3.Meas01_3", "4.Meas01_4"}, {0, 1, 2, 3}},
  };
  // Both cases add to the same list, so the expectation accumulates: 1 row, then 3 with the two
  // pairs, then 7 with the four single inputs.
  std::vector<std::string> expected{"Temp"};
  for (const Case& c : cases) {
    // New rows are expected behind those of the case before, so the cursor goes to the end first.
    Page().GetListWindow()->SelectLast();
    answers_.push_back({true, 1, c.change});
    // Meas01 is proposed in both cases: it serves as the stem of the channel names, and no item of
    // exactly that name is stored.
    ui.ScriptKey(VK_RETURN);  // Meas01
    for (std::size_t i = 0; i < c.added.size(); ++i) ui.ScriptKey(VK_RETURN);  // each channel's name
    Module(kCmdNewAdvanced);
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(Rows(), expected);
    // The channels follow the names.
    MySelectDlg* list = Page().GetListWindow();
    // The added rows are the last ones. In the second case 7 cells less 4 added give index 3,
    // where 1.Meas01_1 stands.
    const UINT first = list->GetCellCount() - static_cast<UINT>(c.added.size());
    for (std::size_t i = 0; i < c.added.size(); ++i) {
      const MeasDef& def =
          Page().GetCore().FindItem(list->GetItemId(first + static_cast<UINT>(i)))->node.measurement.definition;
      EXPECT_EQ(*def.GetChannelPtrConst(), c.channels[i]) << c.added[i];
    }
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, AllChannelsOnThreeInputsMakeOnePairAndThreeSingles) {
  GetInstrument().InitCnt(1, 1);
  GetInstrument().InitChannelsCnt(3, 3);  // a board that reports three usable inputs
  // The instrument is shared beyond this test. A destructor puts the four channels back even when
  // a fatal assertion returns early.
  struct Restore {
    ~Restore() { GetInstrument().InitChannelsCnt(4, 4); }
  } restore;
  // An odd count is the point of the test: three inputs give one whole pair, and single
  // measurements use all three.
  ASSERT_EQ(GetInstrument().GetAcChannelCount(), 3);
  OpenPumpP03Items();
  struct Case {
    void (*change)(MeasurementSetup&);
    std::vector<std::string> added;
  } cases[] = {
      {PhaseShift, {"Meas01_1_2"}},  // the third input has no partner
      {Spectrum400, {"1.Meas01_1", "2.Meas01_2", "3.Meas01_3"}},
  };
  // Grows from 1 row to 2 with the pair and to 5 with the three singles.
  std::vector<std::string> expected{"Temp"};
  for (const Case& c : cases) {
    Page().GetListWindow()->SelectLast();
    answers_.push_back({true, 1, c.change});
    ui.ScriptKey(VK_RETURN);  // Meas01
    for (std::size_t i = 0; i < c.added.size(); ++i) ui.ScriptKey(VK_RETURN);  // each channel's name
    Module(kCmdNewAdvanced);
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
  const MeasDef& pair = Item(L"Meas01_1_2").node.measurement.definition;
  // The second channel is reached through a pointer, which has to be checked before it is read
  // below.
  ASSERT_NE(pair.GetSecondChannelPtrConst(), nullptr);
  EXPECT_EQ(*pair.GetChannelPtrConst(), 0);
  EXPECT_EQ(*pair.GetSecondChannelPtrConst(), 1);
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
  // The copy is a new item that the desktop database does not know, so it must not inherit the
  // link 77 of its source.
  EXPECT_EQ(copy.onlineId, 0u);
  std::vector<ProjectItem*> points;
  Page().GetCore().GetChildrenOf(points, copy.id);
  // The copy reaches two levels down: the three points come along, and the first of them brings
  // its two measurements.
  ASSERT_EQ(points.size(), 3u);
  std::vector<ProjectItem*> measurements;
  Page().GetCore().GetChildrenOf(measurements, points[0]->id);
  EXPECT_EQ(measurements.size(), 2u);
  // The original points stay in the same project, so the copied ones need ids of their own.
  EXPECT_NE(points[0]->id, 3u);
  // With a checked row there is no copy.
  Check({L"Pump"});
  // No key is queued, so the command has to return without opening a prompt.
  Module(kCmdCopyItem);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, DeleteAsksByCountAndKeepsItemsOfTheDesktopDatabaseInARoute) {
  OpenRouteAt({L"Pump"});
  // A nonzero value here marks P02 as made by the desktop database. Of the three checked rows two
  // can then be deleted, which is the count in the question, and P02 stays.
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
  // With the mark gone the same row can be deleted again, so the command now asks by name instead
  // of refusing.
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
  // Typed over P03's own name. P01 belongs to a sibling, so a box refuses it and the entry then
  // takes the second name.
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
  // The link makes this a desktop item. The one prompt seen is the refusal itself, which shows
  // that no name entry came up before it.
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
  // Bit 0 of the flags says measured. With it set in all of a point's measurements the point gets
  // the tick.
  for (ProjectItem* m : measurementsOf(L"P01")) m->node.measurement.stateFlags = 1;
  // The value 3 adds the alarm bit to the measured bit. Only the first measurement of P02 is set,
  // and the alarm mark takes precedence over the one for partly measured.
  measurementsOf(L"P02")[0]->node.measurement.stateFlags = 3;
  const fs::path notices = fs::path(Page().GetCore().GetProjectFolder().str()) / "notices";
  fs::create_directories(notices);
  // The number in the file name is the id of P02, padded to five digits. The stream is a
  // temporary, so the file is written and closed before the list is built.
  std::ofstream(notices / "Notices_00006.txt") << "bearing noise";
  // The flags were changed behind the page's back; the marks appear once the rows are built again.
  Page().ShowItemList();
  // P03 has no flag set and gets no mark. It holds only the hand-entered temperature, so it shows
  // no channel text either.
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|P01|1ch|", L"!|P02|1ch|(N)", L"|P03||"}));
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  Shot("item-list-points");
  measurementsOf(L"P03")[0]->node.measurement.stateFlags = 1;
  // Without the alarm bit P02 falls back to the mark for partly measured, a double quote, since
  // its other measurement is still open.
  measurementsOf(L"P02")[0]->node.measurement.stateFlags = 1;
  fs::remove(notices / "Notices_00006.txt");
  Page().ShowItemList();
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|P01|1ch|", L"\"|P02|1ch|", L"\u2713|P03||"}));
  // The measurement list: the channel before an AC measurement's name.
  Page().EnterNode(Item(L"P01").id);
  Page().ShowItemList();
  // Both ticks come from the flags that were set for the whole of P01 at the start.
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|1.Spectrum||", L"\u2713|1.Rms||"}));
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  Shot("item-list-measurements");
}

}  // namespace

namespace {

// The "Edit" of a measurement with the real setup dialog, driven by keys as a person would.
class AnalyserEditFlow : public pm::test::AnalyserPageScene {
 protected:
  void SetUp() override {
    pm::test::AnalyserPageScene::SetUp();
    InstallConfiguredUnitReaders();
    // Passes all arguments on to the real dialog and only listens to its result, so the page
    // behaves as it does outside the tests.
    previous_ = SetMeasSetupDialogRunner([this](MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly,
                                                bool all, bool octave, bool keep, BYTE* allOut) {
      const bool ok = RunGraphDialog(setup, limits, viewOnly, all, octave, keep, allOut);
      // Read after the dialog has closed, so a cancelled run records the lines the caller is left
      // with, not the ones picked meanwhile.
      results_.push_back({ok, *setup.definition.GetLinesPtrConst()});
      return ok;
    });
    WriteProject(AppPaths::Get().AnalyserDir, L"Set02",
                 {pm::test::Item(1, 0, kNodeMeasPlace, "Set02"), pm::test::SpectrumOfAc0(2, 1, "Spectrum", 800.0f, 400)});
  }
  void TearDown() override {
    SetMeasSetupDialogRunner(previous_);
    pm::test::AnalyserPageScene::TearDown();
  }
  // The dialog exists only while a command runs, so script steps look for it anew instead of
  // keeping a pointer; null means it is not open.
  CGraphDialog* Dialog() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* dialog = dynamic_cast<CGraphDialog*>(w)) return dialog;
    }
    return nullptr;
  }
  void OpenRow(UINT rowId) {
    // A failed assertion inside a queued step ends that step alone; the rest of the script still
    // runs. Return is posted, not sent, so the dialog handles it after the step is over.
    ui.ScriptCall([this, rowId] {
      ASSERT_NE(Dialog(), nullptr);
      ASSERT_TRUE(Dialog()->SelectById(rowId)) << rowId;
      ui.PostKey(VK_RETURN);
    });
  }
  void Pick(const wchar_t* text) {
    ui.ScriptCall([this, text] {
      ASSERT_NE(Dialog(), nullptr);
      ModalParamSubmenu* menu = Dialog()->GetSubmenu();
      ASSERT_NE(menu, nullptr);
      // The choice's text is its label or, in some list styles, its value text.
      int index = -1;
      // The condition on index stops the search at the first match.
      for (UINT i = 0; i < menu->GetCellCount() && index < 0; ++i) {
        if (menu->GetRow(i)->label == text || menu->GetRow(i)->valueText == text) index = static_cast<int>(i);
      }
      ASSERT_GE(index, 0) << Narrow(text);
      menu->SelectCell(static_cast<UINT>(index), true);
      ui.PostKey(VK_RETURN);
    });
  }
  // Lines 400 -> 3200 through the choice list, "Avg" typed 8, then the closing key.
  void ScriptEdit(UINT closingKey) {
    OpenRow(kMeasParamLines);
    Pick(L"3200");
    OpenRow(kMeasParamAverages);
    // The choice "user" opens an entry for a free value, into which the next step types the 8.
    Pick(L"user");
    ui.ScriptCall([this] {
      ui.PostChar(L'8');
      ui.PostKey(VK_RETURN);
    });
    // A step of its own, so the key reaches the dialog after the average entry has closed. In
    // these tests VK_LEFT confirms the setup and VK_ESCAPE discards it.
    ui.ScriptCall([this, closingKey] { ui.PostKey(closingKey); });
  }
  void Edit() {
    CString text;
    Page().OnToolsMenu(0, kToolEdit, text);
    ui.RunUntilIdle();
  }
  // Returns -1 for a missing definition, which no real line count matches, so the comparison fails
  // instead of reading through null.
  static std::int32_t Lines(const MeasDef* def) { return def != nullptr ? *def->GetLinesPtrConst() : -1; }

  MeasSetupDialogRunner previous_;
  std::vector<std::pair<bool, std::int32_t>> results_;  // OK and the lines, per dialog run
};

TEST_F(AnalyserEditFlow, EditTakesLinesAndAveragesAndTheNextMeasurementHasThem) {
  Enter(1, L"Set02");
  CGraphWnd* graphs = Page().GetGraphWindow();
  ASSERT_NE(graphs, nullptr);
  ASSERT_EQ(Lines(graphs->GetSelectedMeasDef()), 400);
  // Cancel leaves the setup as it was.
  ScriptEdit(VK_ESCAPE);
  Edit();
  // The graph window is asked for again after each edit, because an accepted setup builds the
  // graph anew.
  EXPECT_EQ(Lines(Page().GetGraphWindow()->GetSelectedMeasDef()), 400);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  // OK: the graph is built again from the new setup.
  ScriptEdit(VK_LEFT);
  Edit();
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  // The first run picked 3200 as well, yet its setup still holds 400 because it was cancelled; the
  // second one was confirmed.
  EXPECT_EQ(results_, (std::vector<std::pair<bool, std::int32_t>>{{false, 400}, {true, 3200}}));
  const MeasDef* def = Page().GetGraphWindow()->GetSelectedMeasDef();
  ASSERT_EQ(Lines(def), 3200);
  EXPECT_EQ(*def->GetAverageCountPtrConst(), 8u);
  // The next measurement on the demonstration source has 3 200 lines.
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  RunToEnd();
  m7100::DataBuffer* buffer = Page().GetGraphWindow()->GetSelectedBuffer();
  ASSERT_NE(buffer, nullptr);
  // The lines are read from the buffer's own definition, which shows that the edit reached the
  // measurement and not just the displayed setup.
  EXPECT_EQ(*buffer->GetMeasDef().GetLinesPtrConst(), 3200);
  EXPECT_GE(buffer->GetMeasDef().GetValueCount(), 3200);
  EXPECT_TRUE(Page().GetCore().ActualSetHasValues());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace

namespace {

TEST_F(AnalyserItems, ClearAsksByNameOrCountAndResetAsksNothing) {
  OpenRouteAt({L"Pump"});
  for (const wchar_t* point : {L"P01", L"P02"}) {
    std::vector<ProjectItem*> measurements;
    Page().GetCore().GetChildrenOf(measurements, Item(point).id);
    // Gives both points a measured state, so there is something to clear.
    for (ProjectItem* m : measurements) m->node.measurement.stateFlags = 1;
  }
  Page().GetListWindow()->SelectByText(L"P01");
  Look();
  ui.ScriptKey(VK_ESCAPE);  // No
  // Nothing is checked, so the command works on the current row and asks by its name; with checked
  // rows it asks by their count.
  Module(kCmdClearItems);
  Check({L"P01", L"P02"});
  Look();
  ui.ScriptKey(VK_RETURN);  // Yes
  Module(kCmdClearItems);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Clear P01?", "box Clear (2 items)?"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P01", "P02", "P03"}));
  // Reset: the measured state of the checked items goes, without a question.
  Page().ShowItemList();
  for (const wchar_t* point : {L"P01", L"P02"}) {
    std::vector<ProjectItem*> measurements;
    Page().GetCore().GetChildrenOf(measurements, Item(point).id);
    // The confirmed clear took the measured state away, so it is set again for the reset.
    for (ProjectItem* m : measurements) m->node.measurement.stateFlags = 1;
  }
  Page().ShowItemList();
  Check({L"P02"});
  // No key is queued for the reset, since it has to work without a prompt. P01 is measured but not
  // checked and keeps its tick.
  Module(kCmdResetItems);
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"\u2713|P01|1ch|", L"|P02|1ch|", L"|P03||"}));
  EXPECT_EQ(Current(), "P02");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, LimitsChosenInTheParameterListAreStoredOnOkOnly) {
  OpenRouteAt({L"Pump"});
  Page().EnterNode(Item(L"P01").id);
  Page().ShowItemList();
  ui.RunUntilIdle();
  Page().GetListWindow()->SelectCell(1, true);  // the RMS value
  const std::uint32_t id = Page().GetListWindow()->GetCurItemId();
  // Reads the type from the project, not from the dialog. "-" stands for an item without limits or
  // limits without a type.
  auto storedType = [&] {
    Json::Value limits;
    Page().GetCore().GetItemLimits(limits, id);
    return limits.isObject() ? limits.get("type", "-").asString() : std::string("-");
  };
  auto dialog = [this] {
    ModalParamDlg* found = nullptr;
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* d = dynamic_cast<ModalParamDlg*>(w)) found = d;
    }
    return found;
  };
  // With no limits the list has its type row only, whose choices open at once: "user" is
  // picked, then Save, or Esc.
  auto script = [&](bool save) {
    ui.ScriptCall([this, dialog] {
      ModalParamDlg* d = dialog();
      ASSERT_NE(d, nullptr);
      ModalParamSubmenu* menu = d->GetSubmenu();
      ASSERT_NE(menu, nullptr);
      int index = -1;
      for (UINT i = 0; i < menu->GetCellCount(); ++i) {
        if (menu->GetRow(i)->valueText == L"user" || menu->GetRow(i)->label == L"user") index = static_cast<int>(i);
      }
      ASSERT_GE(index, 0);
      menu->SelectCell(static_cast<UINT>(index), true);
      ui.PostKey(VK_RETURN);
    });
    // The step runs after this function has returned, so the flag and the finder are captured by
    // value.
    ui.ScriptCall([this, dialog, save] {
      ModalParamDlg* d = dialog();
      ASSERT_NE(d, nullptr);
      if (!save) {
        // Two levels may be open after the pick, a list of choices and the dialog, so Esc is
        // posted twice. The saving path closes the choices itself and then selects the save row.
        ui.PostKey(VK_ESCAPE);
        ui.PostKey(VK_ESCAPE);
        return;
      }
      d->CloseSubmenu(false);
      ASSERT_TRUE(d->SelectById(ModalParamDlg::kSaveRowId));
      ui.PostKey(VK_RETURN);
    });
  };
  script(false);
  Page().EditLimits();
  ui.RunUntilIdle();
  // The type had been picked but not saved, so the project must still have no limits.
  EXPECT_EQ(storedType(), "-");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  script(true);
  Page().EditLimits();
  ui.RunUntilIdle();
  EXPECT_EQ(storedType(), "user");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  // An item of the desktop database: told and shown read-only; Esc leaves.
  Page().GetCore().FindItem(id)->onlineId = 8;
  // The refusal box comes first and takes the Return; the read-only list follows and is left with
  // Esc.
  Look();
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([this] { ui.PostKey(VK_ESCAPE); });
  Page().EditLimits();
  ui.RunUntilIdle();
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Cannot edit item"}));
  EXPECT_EQ(storedType(), "user");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A measurement on a channel this instrument does not have: no channel class stands for the
// ISO limits, so the dialog offers the entry's own group and foundation and stores them,
// without warning of an undefined group.
TEST_F(AnalyserItems, IsoLimitsOfAChannelWithoutOptionsKeepTheirOwnGroupAndFoundation) {
  OpenRouteAt({L"Pump"});
  Page().EnterNode(Item(L"P01").id);
  Page().ShowItemList();
  ui.RunUntilIdle();
  Page().GetListWindow()->SelectCell(1, true);
  const std::uint32_t id = Page().GetListWindow()->GetCurItemId();
  MeasDef& def = Page().GetCore().FindItem(id)->node.measurement.definition;
  def.SetType(kMeasStat);
  // RMS velocity in mm/s from 10 to 1000 Hz is what the definition accepts as an ISO velocity
  // value; the assertion below makes sure of it before the dialog is tried.
  def.settings.stat.detection = kDetectionRms;
  def.settings.stat.lowFrequency = 10.0f;
  def.settings.stat.highFrequency = 1000.0f;
  def.settings.stat.unit = m7100::kUnitMmPerS;
  const std::uint8_t missingChannel = 200;
  def.SetChannel(&missingChannel);
  ASSERT_TRUE(def.IsIsoVelocityStat());
  // The precondition of the test: channel 200 has no options, so the limits dialog gets no channel
  // class to work with.
  ASSERT_EQ(GetInstrument().GetChannelOptionsByKey(def), nullptr);

  auto dialog = [this] {
    ModalParamDlg* found = nullptr;
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* d = dynamic_cast<ModalParamDlg*>(w)) found = d;
    }
    return found;
  };
  std::vector<std::wstring> labels;
  ui.ScriptCall([this, dialog] {
    ModalParamDlg* d = dialog();
    ASSERT_NE(d, nullptr);
    ModalParamSubmenu* menu = d->GetSubmenu();
    ASSERT_NE(menu, nullptr);
    int index = -1;
    for (UINT i = 0; i < menu->GetCellCount(); ++i) {
      if (menu->GetRow(i)->valueText == L"ISO 10816" || menu->GetRow(i)->label == L"ISO 10816") {
        index = static_cast<int>(i);
      }
    }
    ASSERT_GE(index, 0);
    menu->SelectCell(static_cast<UINT>(index), true);
    ui.PostKey(VK_RETURN);
  });
  ui.ScriptCall([this, dialog, &labels] {
    ModalParamDlg* d = dialog();
    ASSERT_NE(d, nullptr);
    d->CloseSubmenu(false);
    ui.RunUntilIdle();
    Shot("iso-limits-without-channel-class");
    // Copied while the dialog is still open. The labels are compared after it has closed and its
    // rows may be gone.
    for (UINT i = 0; i < d->GetCellCount(); ++i) labels.push_back(d->GetRow(i)->label.str());
    ASSERT_TRUE(d->SelectById(ModalParamDlg::kSaveRowId));
    ui.PostKey(VK_RETURN);
  });
  Page().EditLimits();
  ui.RunUntilIdle();

  Json::Value limits;
  Page().GetCore().GetItemLimits(limits, id);
  ASSERT_TRUE(limits.isObject());
  EXPECT_EQ(limits.get("type", "-").asString(), "iso10816");
  // The fallbacks differ from the expected values, so a key missing from the stored limits fails
  // the test. Nothing was picked for group and foundation: 1 and rigid come from the entry itself.
  EXPECT_EQ(limits.get("mach_grp", 0).asUInt(), 1u);
  EXPECT_EQ(limits.get("mach_fnd", "-").asString(), "rigid");
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Group"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Foundation"), labels.end());
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace

namespace {

TEST_F(AnalyserEditFlow, EditFromTheMeasurementListStoresTheSetup) {
  Enter(2);
  Choose(L"Route01");
  Choose(L"Pump");
  MySelectDlg* list = Page().GetListWindow();
  list->SelectByText(L"P01");
  Page().EnterNode(list->GetCurItemId());
  Page().ShowItemList();
  ui.RunUntilIdle();
  // Entering the point and showing its list may replace the window, so the pointer is taken again.
  list = Page().GetListWindow();
  list->SelectCell(0, true);  // the 400-line spectrum
  // The id identifies the measurement after the edit, when the rows may have been built anew.
  const std::uint32_t id = list->GetCurItemId();
  ScriptEdit(VK_LEFT);
  CString text;
  Page().OnModuleMenu(0, kCmdEditItem, text);
  ui.RunUntilIdle();
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(Lines(&Page().GetCore().FindItem(id)->node.measurement.definition), 3200);
  EXPECT_EQ(Current(), "1.Spectrum");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace

namespace {

TEST_F(AnalyserItems, DeleteOfStoredRunsAsksByCountAndTheTrendListFollows) {
  const std::wstring set = (fs::path(AppPaths::Get().AnalyserDir) / "Set01").wstring();
  for (const wchar_t* run : {L"2026_01_05_10_00_00", L"2026_01_06_10_00_00", L"2026_01_07_10_00_00"}) {
    // Each run is a whole copy of the set in a folder of its own below it, which is what the trend
    // list shows as one row.
    WriteProject(set, run, pm::test::Set01());
  }
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  // The runs were written straight to disk, so the core has to read the folder before the list can
  // show them.
  Page().GetCore().RefreshStoredRuns();
  Page().ShowTrendList();
  MySelectDlg* runs = Page().GetSecondList();
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->GetCellCount(), 3u);
  // The graph window lies under the list: its tools menu stays at hand.
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(8), "Meas");
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(8));
  // The first and the last row are checked and the middle one is left. The same run survives
  // whichever way the list is sorted, and the deletion is shown to follow the marks, not a range.
  runs->GetCell(0)->checkMark = 1;
  runs->GetCell(2)->checkMark = 1;
  Look();
  ui.ScriptKey(VK_RETURN);  // Yes
  Module(kCmdDeleteRuns);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Delete (2 items)?"}));
  EXPECT_FALSE(fs::exists(fs::path(set) / "2026_01_05_10_00_00"));
  EXPECT_TRUE(fs::exists(fs::path(set) / "2026_01_06_10_00_00"));
  EXPECT_FALSE(fs::exists(fs::path(set) / "2026_01_07_10_00_00"));
  runs = Page().GetSecondList();
  ASSERT_NE(runs, nullptr);
  // Three runs less the two deleted ones.
  EXPECT_EQ(runs->GetCellCount(), 1u);
  // No answers No: the last run stays.
  Look();
  ui.ScriptKey(VK_ESCAPE);
  Module(kCmdDeleteRuns);
  EXPECT_TRUE(fs::exists(fs::path(set) / "2026_01_06_10_00_00"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, InfoShowsTheSetupViewOnlyAndChangesNothing) {
  OpenRouteAt({L"Pump"});
  Page().EnterNode(Item(L"P01").id);
  Page().ShowItemList();
  ui.RunUntilIdle();
  // A copy, not a reference, so that it keeps the state from before the command for the two
  // comparisons below.
  const ProjectItem before = Item(L"1.Spectrum");
  answers_.push_back({true, 0, Spectrum400});
  // Replaces the change given above by one to another type. The scripted dialog thus confirms an
  // altered setup, and the page has to discard it because the call is view-only.
  answers_.back().change = [](MeasurementSetup& setup) { setup.definition.SetType(kMeasTime); };
  Module(kCmdItemInfo);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].viewOnly);
  EXPECT_FALSE(calls_[0].allChannelsAllowed);
  EXPECT_TRUE(calls_[0].setup == before.node.measurement);
  EXPECT_TRUE(Item(L"1.Spectrum").node.measurement == before.node.measurement);
}

}  // namespace

namespace {

TEST_F(AnalyserItems, ClearOfTheShownSetAsksByItsNameAndDropsItsStoredData) {
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  // A stored record of the RMS value.
  const fs::path data = fs::path(AppPaths::Get().AnalyserDir) / "Set01" / "data";
  fs::create_directories(data);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // page looks for stored data.
  std::ofstream(data / "Data_00003.bin", std::ios::binary) << std::string(200, '\1');
  Look();
  ui.ScriptKey(VK_ESCAPE);  // No
  Module(kCmdClearSetData);
  // Answering No must leave both the file on disk and the core's view of the data as they were.
  EXPECT_TRUE(fs::exists(data / "Data_00003.bin"));
  EXPECT_TRUE(Page().GetCore().ActualPointHasData(true));
  Look();
  ui.ScriptKey(VK_RETURN);  // Yes
  Module(kCmdClearSetData);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Clear Set01?", "box Clear Set01?"}));
  EXPECT_FALSE(Page().GetCore().ActualPointHasData(true));
  // Clearing drops the stored data but keeps the set on show.
  EXPECT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace

namespace {

TEST_F(AnalyserItems, CopyOfAMeasurementTakesTheEditedSetupAndKeepsTheOriginal) {
  OpenRouteAt({L"Pump"});
  Page().EnterNode(Item(L"P01").id);
  Page().ShowItemList();
  ui.RunUntilIdle();
  // Used only until the copy is made; afterwards the rows are looked up again by name.
  ProjectItem& original = Item(L"1.Spectrum");
  original.node.measurement.stateFlags = 1;
  // Taken after the measured flag is set, so the last comparison also proves that the original
  // keeps its measured state while the copy is edited without it.
  const MeasurementSetup before = original.node.measurement;
  Page().GetListWindow()->SelectByText(L"1.Spectrum");
  answers_.push_back({true, 0, [](MeasurementSetup& setup) {
                        const std::int32_t lines = 1600;
                        setup.definition.SetLines(&lines);
                      }});
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdCopyItem);
  // The entry proposes the bare name; the "1." of the rows is the channel and is not part of it.
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Spectrum_copy01"}));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].setup.stateFlags & 1, 0);  // edited without its measured state
  // The copy goes directly behind its original, not to the end of the list.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1.Spectrum", "1.Spectrum_copy01", "1.Rms"}));
  EXPECT_EQ(Current(), "1.Spectrum_copy01");
  EXPECT_EQ(*Item(L"1.Spectrum_copy01").node.measurement.definition.GetLinesPtrConst(), 1600);
  EXPECT_TRUE(Item(L"1.Spectrum").node.measurement == before);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserItems, NewAdvancedInTheGraphViewAddsAGraph) {
  Enter(1, L"Set01");
  CGraphWnd* graphs = Page().GetGraphWindow();
  ASSERT_NE(graphs, nullptr);
  const std::size_t before = Page().GetCore().GetActualSetItems()->size();
  answers_.push_back({true, 0, Spectrum400});
  CString text;
  Page().OnToolsMenu(0, kToolNewAdvanced, text);
  ui.RunUntilIdle();
  ASSERT_EQ(calls_.size(), 1u);  // analyser mode: no name is asked
  EXPECT_EQ(Page().GetCore().GetActualSetItems()->size(), before + 1);
  // The window is fetched again, since adding a graph may rebuild it; the new graph has to be the
  // selected one.
  const MeasDef* selected = Page().GetGraphWindow()->GetSelectedMeasDef();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->type, kMeasSpectrum);
  EXPECT_EQ(*selected->GetLinesPtrConst(), 400);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A command chosen in the tools menu of the set view names itself in the header while its
// dialog is up; the menu's own title does not stay over it.
TEST_F(AnalyserItems, AToolsMenuCommandsDialogShowsItsOwnCaption) {
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  const std::pair<int, const char*> cases[] = {
      {kToolNewAdvanced, "Edit Measurement"}, {kToolEdit, "Edit Measurement"}, {kToolInfo, "Info"}};
  for (const auto& [id, caption] : cases) {
    SCOPED_TRACE(caption);
    // Emptied per case, so that the first record below belongs to the command just chosen.
    calls_.clear();
    // A cancel leaves the set unchanged for the next command. The caption has been recorded by
    // then, as the runner reads it before it answers.
    answers_.push_back({false, 0, nullptr});
    ASSERT_TRUE(Page().OpenToolsMenu());
    ui.RunUntilIdle();
    MyListBox* menu = Page().GetMenuList();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->SelectById(static_cast<UINT>(id)));
    EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
    ui.RunUntilIdle();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].caption, caption);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace

namespace {

TEST_F(AnalyserItems, NoticesOfAnItemWrittenInTheEditorMarkItsRow) {
  OpenRouteAt({L"Pump"});
  Page().GetListWindow()->SelectByText(L"P02");
  // A new note typed and kept (the notes editor's own keys).
  ui.ScriptKey(VK_F2);
  // Everything from here to the last Esc is queued first and consumed by the single command below,
  // including the answer to the question about saving.
  ui.ScriptKey(VK_F3);
  Type(L"Oil leak");
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
  ui.ScriptKey(VK_F2);      // yes
  ui.ScriptKey(VK_ESCAPE);
  Module(kCmdItemNotices);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  // Only P02 gets the mark for notices. No point has been measured, so the first column stays
  // empty.
  EXPECT_EQ(RowParts(), (std::vector<std::wstring>{L"|P01|1ch|", L"|P02|1ch|(N)", L"|P03||"}));
  EXPECT_EQ(Current(), "P02");
  EXPECT_TRUE(Page().GetCore().IsProjectChanged());
  // The note is kept in a file named after the id of P02, the same name the row marks are tested
  // with above.
  const fs::path file = fs::path(Page().GetCore().GetProjectFolder().str()) / "notices" / "Notices_00006.txt";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
