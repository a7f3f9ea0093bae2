// After the start-up wiring every settings command, the sensor and record-properties entries
// and the graphs' properties reach their real dialog: a window of the dialog's class is up
// while the command runs, and a scripted Escape closes it with nothing changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "app/ProgramDialogs.h"
#include "controls/keys/SoftKeyBar.h"
#include "modules/calculator/BearingsLayer.h"
#include "modules/calculator/CalculatorMenuDialog.h"
#include "modules/calculator/StdCalculatorLayer.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/keys/UsbManager.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/DlgFindBear.h"
#include "controls/lists/ModalParamDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "dialogs/AcPointDialog.h"
#include "dialogs/CAppearanceDlg.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/CMeasSettingsDialog.h"
#include "dialogs/RecPropertiesDlg.h"
#include "dialogs/RunupGlobalsDlg.h"
#include "dialogs/SensorDcTachoDialogs.h"
#include "dialogs/SmallSettingsDialogs.h"
#include "dialogs/SpecSettingsDlg.h"
#include "dialogs/SpeedCheckParamDlg.h"
#include "core/instrument/BearDtbReader.h"
#include "core/instrument/BearingDatabase.h"
#include "graphs/base/CGraph.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "platform/ui/MessageQueue.h"
#include "projects/ProjectRecorder.h"
#include "analysis/McaParams.h"
#include "settings/SettingsStore.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsDialogs.h"
#include "shell/ScreenScene.h"
#include "common/TempDir.h"
#include "platform/base/TextCodec.h"
#include "controls/lists/MyListBox.h"

namespace pm::test {
namespace {

// The parameter lists shown on the screen: every visible one among the windows of this
// thread, the top-level ones and their children.
void CollectShown(CWnd* wnd, std::vector<ModalParamDlg*>& out) {
  // A window that is missing, not yet created or hidden ends the walk here together with its whole
  // subtree, so a list under a hidden parent is not reported.
  if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr || !wnd->IsWindowVisible()) return;
  // The walk goes on into the children after a match, so a list nested in another one is collected
  // too, the outer one first.
  if (auto* dialog = dynamic_cast<ModalParamDlg*>(wnd)) out.push_back(dialog);
  for (CWnd* child = wnd->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    CollectShown(child, out);
  }
}

// The first shown window of the class among the windows of this thread.
template <class T>
T* FindShownIn(CWnd* wnd) {
  // Hidden windows are pruned with their children, as in CollectShown, but here the search stops
  // at the first match: a window is tested before its children, and a child's subtree before the
  // next sibling.
  if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr || !wnd->IsWindowVisible()) return nullptr;
  if (auto* found = dynamic_cast<T*>(wnd)) return found;
  for (CWnd* child = wnd->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
    if (T* found = FindShownIn<T>(child)) return found;
  return nullptr;
}
// T cannot be deduced and has to be named by the caller. With several matches the order of the
// top-level windows decides, and null means that none is shown, so the scripted steps assert the
// result before using it.
template <class T>
T* FindShown() {
  for (CWnd* top : pm::MessageQueue::Current().TopLevels())
    if (T* found = FindShownIn<T>(top)) return found;
  return nullptr;
}

// Gives the shown lists of this moment. The pointers are not owned and refer to dialogs running in
// a modal loop, so they are for use inside a scripted call, while that loop still runs.
std::vector<ModalParamDlg*> ShownDialogs() {
  std::vector<ModalParamDlg*> out;
  for (CWnd* top : pm::MessageQueue::Current().TopLevels()) CollectShown(top, out);
  return out;
}

// Fixture with the program's real dialogs installed behind the page. Opening a dialog blocks the
// test in a modal loop, so whatever should happen inside it is queued on the inherited ui before
// the command is started. The instrument globals and the speed check parameters are process-wide,
// which is why they are copied here and put back afterwards.
class WiredDialogs : public SoftKeyPage {
 protected:
  void SetUp() override {
    // The copies are taken before the base set-up and the lines below it change anything, so
    // TearDown can bring back the values that were there before the test.
    saved_ = GetInstrumentGlobals();
    savedSpeedCheck_ = GetSpeedCheckParams();
    SoftKeyPage::SetUp();
    // Instrument mode with the speed check on: every command of the table is enabled.
    GetInstrumentGlobals().virtualUseWindow = false;
    GetInstrumentGlobals().enableSpeedCheck = true;
    InstallProgramDialogs();
    OpenPage();
    page.passMenus = true;
  }
  void TearDown() override {
    SoftKeyPage::TearDown();
    // The hook is static and would outlive the fixture; clearing it keeps a later test from
    // reaching the dialog installed by this one.
    CGraph::SetPropertiesDialogMaker(nullptr);
    // The values go back last, after the base class has taken its page down, in the reverse order
    // of SetUp.
    GetInstrumentGlobals() = saved_;
    GetSpeedCheckParams() = savedSpeedCheck_;
  }

  // Runs the action with a scripted look at the dialog that opens and an Escape; gives the
  // classes of the dialogs seen (one per look).
  std::vector<std::type_index> Seen(const std::function<void()>& action) {
    std::vector<std::type_index> seen;
    // Queued before the action starts, because the action does not return until its dialog closes.
    // The Escape is posted, not handled on the spot, so the look is complete before the dialog
    // reacts to it.
    ui.ScriptCall([&] {
      // Through the reference typeid gives the class of the actual object, so the comparison is
      // exact: a class derived from the expected one would not match.
      for (ModalParamDlg* dialog : ShownDialogs()) seen.emplace_back(typeid(*dialog));
      ui.PostKey(VK_ESCAPE);
    });
    action();
    // The look ran inside the action's modal loop, or no dialog ran at all.
    EXPECT_EQ(ui.ScriptLeft(), 0u) << "no dialog ran";
    // Handles what is still queued after the dialog closed, so that the next case of a loop does
    // not start with leftovers of this one.
    ui.RunUntilIdle();
    return seen;
  }

  // Starts a settings command the way the page receives it from its menu. It returns after the
  // command's dialogs have closed; the text is a local that the tests do not look at.
  void RunCommand(int id) {
    CString text;
    page.OnSettingsMenu(0, id, text);
  }

 private:
  InstrumentGlobals saved_;
  McaParams savedSpeedCheck_;
};

// Each command must show exactly one list of exactly the given class, since the whole vector is
// compared: no list, a second one or another class fails. Command 28 opens a menu instead of such
// a list and has its own test below.
TEST_F(WiredDialogs, EachSettingsCommandOpensItsDialog) {
  const struct {
    int command;
    std::type_index dialog;
  } cases[] = {
      {1, typeid(CGlobalSettingsDialog)}, {2, typeid(TouchscreenDlg)},     {3, typeid(KeyboardDlg)},
      {4, typeid(LanguageDlg)},           {6, typeid(CAppearanceDlg)},     {9, typeid(CDateTimeDialog)},
      {10, typeid(ShortcutsDlg)},         {12, typeid(CMeasSettingsDialog)}, {13, typeid(RunupGlobalsDlg)},
      {14, typeid(SpecSettingsDlg)},      {15, typeid(SpeedCheckParamDlg)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    // Taken anew for each command, so a difference is reported under the command that caused it.
    const std::string before = SettingsBytes();
    EXPECT_EQ(Seen([&] { RunCommand(c.command); }), std::vector<std::type_index>{c.dialog});
    EXPECT_EQ(SettingsBytes(), before) << "a cancelled dialog saved something";
    EXPECT_EQ(main.Count(WM_CLOSE), 0);
  }
  // The counter runs over the whole loop, so one check covers all the cancelled commands.
  EXPECT_EQ(page.settingsChanged, 0);
}

// Command 28: the calculator's menu, a tool chosen from it with its keys, and back.
TEST_F(WiredDialogs, TheCalculatorCommandOpensTheCalculatorMenuAndItsTools) {
  GetInstrumentGlobals().enableTouchscreen = true;
  bool menuSeen = false;
  CString shown;
  ui.ScriptCall([&] {
    CWnd* focus = CWnd::GetFocus();
    // The focus may be on the menu itself or on a direct child of it; either counts as the menu
    // being up.
    menuSeen = focus && (dynamic_cast<CalculatorMenuDialog*>(focus) ||
                         dynamic_cast<CalculatorMenuDialog*>(focus->GetParent()));
    ui.PostKey(VK_RETURN);  // "Standard Calculator"
  });
  ui.ScriptCall([&] {
    if (auto* layer = dynamic_cast<StdCalculatorLayer*>(CWnd::GetFocus())) {
      // The keys go straight to the key bar instead of the queue, so the result can be read on the
      // next line: 4, multiply, 2, Return gives "8". If another window has the focus, shown stays
      // empty and the last expectation fails.
      for (UINT key : {VK_NUMPAD0 + 4, VK_MULTIPLY, VK_NUMPAD0 + 2, VK_RETURN}) GetSoftKeyBar().HandleKey(key, 0);
      shown = layer->GetResultDisplay().GetText();
    }
    ui.PostKey(VK_ESCAPE);  // clears
  });
  // Three Escapes are needed in all: the one posted above clears the calculator, this one closes
  // it and the next one leaves the menu, which lets RunCommand return.
  ui.ScriptKey(VK_ESCAPE);  // closes the calculator
  ui.ScriptKey(VK_ESCAPE);  // leaves the menu
  RunCommand(28);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_TRUE(menuSeen);
  EXPECT_EQ(shown, CString(L"8"));
}

// The program's one bearing database: the AC point dialog's bearing search and the bearing
// calculator's search list the same entries, read once by the reader the program hands both.
TEST_F(WiredDialogs, TheAcPointDialogAndTheBearingCalculatorSearchTheOneDatabase) {
  TempDir dir;
  const std::wstring path = dir.wpath() + L"/bdx01.kt9";
  CString message;
  ASSERT_TRUE(ConvertBearingDatabase(
      (std::filesystem::path(PM_TEST_DATA_DIR) / ".." / "core" / "BearTable.csv").lexically_normal().wstring(), path,
      message))
      << WideToUtf8(message.GetString());
  // The reader is handed over by pointer and has to outlive both searches; as a local of the test
  // it lasts until the end of the body. Installing again replaces the wiring of SetUp, which
  // passed no reader.
  BearDtbReader reader(path);
  InstallProgramDialogs(&reader);
  // Takes the texts of the open bearing search and leaves it.
  const auto takeListed = [this](std::vector<std::wstring>& listed) {
    // Holds a reference to the caller's vector, which must still exist when the step runs. The
    // lambda returns nothing, as the ASSERT macros require, and a failed one leaves this step
    // alone, not the test.
    return [this, &listed] {
      auto* search = FindShown<DlgFindBear>();
      ASSERT_NE(search, nullptr) << "no bearing search open";
      MyListBox& list = search->GetResults();
      // The names are kept in the order of the list, because the comparison at the end is with the
      // database's order as well.
      for (UINT i = 0; i < list.GetCellCount(); ++i) listed.emplace_back(list.GetCell(i)->GetText().GetString());
      ui.PostKey(VK_ESCAPE);
    };
  };

  std::vector<std::wstring> fromAcPoint;
  // First of four steps for the AC point dialog: Return on the bearing row opens its choices, the
  // second step picks the database entry there, the third reads the search and the fourth closes
  // the dialog.
  ui.ScriptCall([this] {
    auto* dialog = FindShown<AcPointDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->SelectById(AcPointDialog::kBearingRow));
    ui.PostKey(VK_RETURN);
  });
  ui.ScriptCall([this] {
    auto* dialog = FindShown<AcPointDialog>();
    ASSERT_NE(dialog, nullptr);
    ModalParamSubmenu* menu = dialog->GetSubmenu();
    ASSERT_NE(menu, nullptr);
    const int index = menu->FindRowByText(g_TextsBearingSettingsDlg.BearingTypeDatabase);
    ASSERT_GE(index, 0);
    // The entry is found by its text, not by a fixed position, and a negative index was ruled out
    // above, so the cast to unsigned cannot wrap.
    menu->SelectCell(static_cast<UINT>(index), true);
    ui.PostKey(VK_RETURN);
  });
  ui.ScriptCall(takeListed(fromAcPoint));
  ui.ScriptKey(VK_ESCAPE);  // leaves the AC point dialog
  AcSensor sensor;
  Bearing bearing;
  ChannelOptions options;
  // The edit carries plain pointers to the three locals above, which therefore have to live until
  // acPoint returns.
  AcPointEdit edit;
  edit.channel = 0;
  edit.sensor = &sensor;
  edit.bearing = &bearing;
  edit.options = &options;
  // Blocks until the four queued steps have run and the dialog has closed; fromAcPoint is filled
  // by then.
  GetSettingsDialogs().acPoint(edit);
  EXPECT_EQ(ui.ScriptLeft(), 0u);

  std::vector<std::wstring> fromCalculator;
  ui.ScriptCall([this] {
    auto* menu = FindShown<CalculatorMenuDialog>();
    ASSERT_NE(menu, nullptr);
    MyCellBox& box = menu->GetBox();
    // The row is looked up by its item id, so the test does not depend on the order of the menu's
    // tools.
    for (UINT i = 0; i < box.GetCellCount(); ++i)
      if (box.GetItemId(i) == CalculatorMenuDialog::kBearings) box.SelectCell(i, true);
    ui.PostKey(VK_RETURN);
  });
  ui.ScriptCall([] {
    auto* layer = dynamic_cast<BearingsLayer*>(CWnd::GetFocus());
    ASSERT_NE(layer, nullptr) << "the bearing calculator has not the focus";
    layer->Designation().Execute(&layer->Designation());
  });
  // The search runs inside the call above; its look is queued after it.
  ui.ScriptCall(takeListed(fromCalculator));
  ui.ScriptKey(VK_ESCAPE);  // closes the calculator
  ui.ScriptKey(VK_ESCAPE);  // leaves the menu
  // Runs the five steps queued above, from choosing the tool in the menu to leaving that menu
  // again.
  RunCommand(28);
  EXPECT_EQ(ui.ScriptLeft(), 0u);

  ASSERT_EQ(reader.GetDatabase().GetError(), BearingDatabase::kNoError);
  std::vector<std::wstring> entries;
  for (const BearingEntry& entry : reader.GetDatabase().Entries()) entries.emplace_back(entry.name.GetString());
  // Without this, three empty lists would compare equal and the test would pass with nothing
  // listed.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(fromAcPoint, entries);
  EXPECT_EQ(fromCalculator, entries);
}

TEST_F(WiredDialogs, SensorMenuEntriesOpenTheSensorDialogs) {
  // For each kind of sensor the entry for one channel or board and those for all of them must
  // reach the same dialog class. The label is there for the trace of a failing case.
  const struct {
    const char* entry;
    std::function<void(Screen&)> open;
    std::type_index dialog;
  } cases[] = {
      {"AC channel 1", [](Screen& p) { p.EditChannel(0); }, typeid(AcPointDialog)},
      {"all AC sensors", [](Screen& p) { p.EditAcSensors(); }, typeid(AcPointDialog)},
      {"all bearings", [](Screen& p) { p.EditChannelSettings(); }, typeid(AcPointDialog)},
      {"all ISO classes", [](Screen& p) { p.EditChannelOptions(); }, typeid(AcPointDialog)},
      {"DC channel 1", [](Screen& p) { p.EditDcSensor(0); }, typeid(CSensorDCDialog)},
      {"all DC sensors", [](Screen& p) { p.EditDcSensors(); }, typeid(CSensorDCDialog)},
      {"tacho of board 1", [](Screen& p) { p.EditTachoSensor(0); }, typeid(CSensorTachoDlg)},
      {"all tachos", [](Screen& p) { p.EditTachoSensors(); }, typeid(CSensorTachoDlg)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string before = SettingsBytes();
    EXPECT_EQ(Seen([&] { c.open(page); }), std::vector<std::type_index>{c.dialog});
    EXPECT_EQ(SettingsBytes(), before);
  }
  // Checked once after the loop: none of the cancelled dialogs may have reported a sensor change.
  EXPECT_EQ(page.sensorsChanged, 0);
}

TEST_F(WiredDialogs, RecordPropertiesShowTheRecordDialog) {
  // The project is passed by pointer and stays alive while the dialog runs, because Seen returns
  // after the dialog has closed.
  m7100::ProjectRecorder project;
  project.name = L"Pump run";
  EXPECT_EQ(Seen([&] { page.ShowRecorderProperties(&project); }),
            std::vector<std::type_index>{typeid(RecPropertiesDlg)});
}

// The smallest graph: nothing to lay out or draw; the properties need only its buffer.
class BareGraph : public CGraph {
 public:
  void LayoutSignalWindows(int, int, int, int, int) override {}
  void DrawData() override {}
};

TEST_F(WiredDialogs, GraphPropertiesAreTheProgramsDialog) {
  m7100::DataBufferSpec buffer;
  BareGraph graph;
  ASSERT_TRUE(graph.CreateForBuffer(&main, &buffer));
  // Two things are checked at once: the class of the dialog, and that ShowProperties reports false
  // when it is left with Escape.
  EXPECT_EQ(Seen([&] { EXPECT_FALSE(graph.ShowProperties()); }),
            std::vector<std::type_index>{typeid(GraphPropertiesDlg)});
  // The window is destroyed here, while the main window and the buffer it was created with still
  // exist.
  graph.DestroyWindow();
}

// The commands' own steps around their real dialogs: what is stored, asked and told after
// OK and after a cancel.
class CommandsWithDialogs : public WiredDialogs {
 protected:
  using Step = std::function<void()>;

  void SetUp() override {
    WiredDialogs::SetUp();
    const AppPaths& paths = AppPaths::Get();
    namespace fs = std::filesystem;
    fs::create_directories(paths.ColorsDir);
    fs::create_directories(paths.LangDir);
    // Each stream is a temporary, closed at the end of its statement, so the files are on disk
    // before a dialog lists the folder. One scheme name has a second dot in it. The files are
    // written again for each test, which lets one test delete blue.col.
    for (const char* name : {"blue.col", "my scheme.v2.col"}) std::ofstream(fs::path(paths.ColorsDir) / name) << "x";
    for (const char* name : {"ENG.txt", "CZE.txt"}) std::ofstream(fs::path(paths.LangDir) / name) << "x";
    SetColourSchemeFolder(paths.ColorsDir);
  }

  // The list that runs now (the focus is in it or in its choices).
  static ModalParamDlg* Running() {
    // While choices are open the focus is in the submenu, not in the list. The list is then found
    // through the parent window by its control id. Null means that neither has the focus.
    CWnd* focus = CWnd::GetFocus();
    if (auto* list = dynamic_cast<ModalParamDlg*>(focus)) return list;
    if (dynamic_cast<ModalParamSubmenu*>(focus) && focus->GetParent()) {
      return dynamic_cast<ModalParamDlg*>(focus->GetParent()->GetDlgItem(ModalParamDlg::kControlId));
    }
    return nullptr;
  }
  // Makes a step that opens the choices of a row. The row is selected by id, and the posted Return
  // acts on it once the step has ended. Nothing happens when Open itself is called; the id is
  // copied for later.
  Step Open(UINT rowId) {
    return [this, rowId] {
      ModalParamDlg* list = Running();
      ASSERT_NE(list, nullptr);
      // Some dialogs start with the choices of a row already open; these are closed first so that
      // the Return goes to the row selected here.
      if (list->IsChoosing()) list->CloseSubmenu(false);
      ASSERT_TRUE(list->SelectById(rowId)) << "no row " << rowId;
      ui.PostKey(VK_RETURN);
    };
  }
  // Makes a step that takes a choice by its text. It needs the submenu to have the focus, so it
  // follows Open, or comes first in a dialog whose choices are open from the start. The text is
  // copied, since the step runs long after this call.
  Step Pick(const CString& text) {
    return [this, text] {
      auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus());
      ASSERT_NE(menu, nullptr);
      const int index = menu->FindRowByText(text);
      ASSERT_GE(index, 0);
      menu->SelectCell(static_cast<UINT>(index), true);
      ui.PostKey(VK_RETURN);
    };
  }
  Step Key(UINT key) {
    return [this, key] { ui.PostKey(key); };
  }
  // Remembers whether a box with that text is up and answers it with the key.
  Step Answer(const CString& text, UINT key, bool* seen) {
    // The key is posted even if no such box is found, so the loop still gets its input and the
    // test fails on the flag. The flag belongs to the caller and must outlive the step.
    return [this, text, key, seen] {
      *seen = FindChildWindow(&main, text) != nullptr;
      ui.PostKey(key);
    };
  }
  // Plays a whole dialog session. All steps are queued before the command starts, because it
  // blocks until the dialogs are closed. A step left over means that the session ended earlier
  // than the script expected.
  void Play(int command, const std::vector<Step>& steps) {
    for (const Step& step : steps) ui.ScriptCall(step);
    RunCommand(command);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    ui.RunUntilIdle();
  }
  // Opens the settings file in a separate store, so the values come from what was written and not
  // from the memory of the program's own store.
  SettingsStore Reread() {
    SettingsStore reread;
    reread.Open(CString(settingsFile_.wstring().c_str()));
    return reread;
  }
};

TEST_F(CommandsWithDialogs, GlobalSettingsStoreTheFrequencyUnitOnOkAndNothingOnCancel) {
  // Saving first puts the current globals into the file, so the snapshot below is a full starting
  // point for the comparison after the cancel.
  GetSettingsStore().SaveGlobals();
  const int unit = GetInstrumentGlobals().frequencyUnit;
  // 14 is the value stored for RPM further down. If it were already set, picking RPM would change
  // nothing and the test would prove nothing.
  ASSERT_NE(unit, 14);
  const std::string before = SettingsBytes();
  Play(1, {Open(CGlobalSettingsDialog::kFrequencyUnitRow), Pick(L"RPM"), Key(VK_ESCAPE)});
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, unit);
  EXPECT_EQ(page.settingsChanged, 0);

  // The same choice as before, but left with the Left key, which acts as OK in these lists, where
  // Escape cancels.
  Play(1, {Open(CGlobalSettingsDialog::kFrequencyUnitRow), Pick(L"RPM"), Key(VK_LEFT)});
  // The default of -1 is returned for a missing key, so the check also fails if the unit was not
  // written at all.
  EXPECT_EQ(Reread().GetInt(L"globals", L"frequency unit", -1), 14);
  EXPECT_EQ(page.settingsChanged, 1);
  EXPECT_EQ(main.Count(0x8021), 1);  // the new style tells the main window
  // Opened again, the power-line row speaks RPM.
  std::wstring label;
  Play(1, {[&] {
             ModalParamDlg* list = Running();
             ASSERT_NE(list, nullptr);
             for (UINT i = 0; i < list->GetCellCount(); ++i) {
               if (list->GetItemId(i) == 17) label = list->GetRow(i)->label.GetString();
             }
           },
           Key(VK_ESCAPE)});
  EXPECT_EQ(label, L"Power/Line Frequency[RPM]");
}

TEST_F(CommandsWithDialogs, TouchscreenIsSavedAfterOkOnly) {
  GetInstrumentGlobals().enableTouchscreen = true;
  const std::string before = SettingsBytes();
  // No Open is needed here: the choices of this dialog are up as soon as it starts. Picking "no"
  // and then Escape must leave the global as it was.
  Play(2, {Pick(L"no"), Key(VK_ESCAPE)});
  EXPECT_TRUE(GetInstrumentGlobals().enableTouchscreen);
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(page.settingsChanged, 0);
  Play(2, {Pick(L"no"), Key(VK_LEFT)});
  EXPECT_FALSE(GetInstrumentGlobals().enableTouchscreen);
  // The choice reads "no" but the file holds "off"; the "?" default shows a missing key.
  EXPECT_EQ(Reread().GetString(L"globals", L"enable touchscreen", L"?"), CString(L"off"));
  EXPECT_EQ(page.settingsChanged, 1);
  EXPECT_EQ(main.Count(0x8021), 1);
}

TEST_F(CommandsWithDialogs, BacklightOffAndOnAgainSendsNothingAndSavesNothing) {
  GetInstrumentGlobals().keypadBacklight = true;
  const std::string before = SettingsBytes();
  // One row: its choices are open at once.
  Play(3, {Pick(L"off"), Key(VK_RETURN), Pick(L"on"), Key(VK_LEFT)});
  // The Return after "off" opens the choices again, and "on" brings back the value the dialog
  // started with. OK therefore finds no difference, and no command goes to the keypad.
  EXPECT_FALSE(GetUsbManager().IsBusy());
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_TRUE(GetInstrumentGlobals().keypadBacklight);

  Play(3, {Pick(L"off"), Key(VK_LEFT)});
  EXPECT_FALSE(GetInstrumentGlobals().keypadBacklight);
  EXPECT_TRUE(GetUsbManager().IsBusy());  // the keypad command is on its way
  EXPECT_EQ(Reread().GetString(L"globals", L"backlight", L"?"), CString(L"off"));
}

TEST_F(CommandsWithDialogs, AnUnchangedLanguageSavesNothingAndAChangedOneIsStored) {
  // Makes the first choice below the language already in effect, so that OK without a change can
  // be told from OK with one.
  GetInstrumentGlobals().language = L"ENG";
  const std::string before = SettingsBytes();
  Play(4, {Pick(L"ENG"), Key(VK_LEFT)});
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(page.settingsChanged, 0);

  Play(4, {Pick(L"CZE"), Key(VK_LEFT)});
  EXPECT_EQ(GetInstrumentGlobals().language, CString(L"CZE"));
  EXPECT_EQ(Reread().GetString(L"globals", L"language", L"?"), CString(L"CZE"));
  EXPECT_EQ(page.settingsChanged, 1);
}

TEST_F(CommandsWithDialogs, DeletingTheSchemeInEffectResetsItToBlackAlsoOnCancel) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // The scheme in effect is set to the file that SetUp made, so the deletion hits the scheme in
  // use.
  globals.colorScheme = 2;
  globals.colorSchemeName = L"blue";
  const std::string before = SettingsBytes();
  bool asked = false;
  // F3 in the open choices asks for the deletion and Return confirms it. Of the two Escapes the
  // first leaves the choices and the second cancels the dialog. The file is gone by then, so the
  // globals are reset and saved in spite of the cancel.
  Play(6, {Open(CAppearanceDlg::kSchemeRow), Key(VK_F3), Answer(L"Delete blue?", VK_RETURN, &asked), Key(VK_ESCAPE),
           Key(VK_ESCAPE)});
  EXPECT_TRUE(asked);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(AppPaths::Get().ColorsDir) / "blue.col"));
  EXPECT_EQ(globals.colorScheme, 0);
  EXPECT_EQ(globals.colorSchemeName, CString());
  EXPECT_NE(SettingsBytes(), before);  // the reset scheme is stored
  EXPECT_EQ(page.settingsChanged, 1);
}

TEST_F(CommandsWithDialogs, ANewStyleIsStoredAndNoToTheRestartKeepsRunning) {
  const int style = GetInstrumentGlobals().interfaceStyle;
  // Picks the style that is not in effect: with 2, the new one, the old style is chosen, and
  // otherwise the new one. The test thus works from either start value.
  const CString other = style == 2 ? CString(L"Old (KT9 II)") : CString(L"New (PX6)");
  bool asked = false;
  // The flag is global and could still be set from elsewhere in the process, which would spoil the
  // check below.
  RestartRequested = false;
  // The question is the box's text under an empty caption.
  std::string box;
  // Joins caption and text with a bar, so an empty caption shows as a leading "|". With no box up
  // the string stays empty and asked stays false. The captured locals outlive the step because
  // Play returns after it has run.
  const Step question = [this, &box, &asked] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* msg = dynamic_cast<CMsgDlg*>(w))
        box = pm::WideToUtf8(msg->CaptionLabel().GetStoredText().GetString()) + "|" +
              pm::WideToUtf8(msg->TextLabel().GetStoredText().GetString());
    asked = !box.empty();
    ui.PostKey(VK_ESCAPE);
  };
  Play(6, {Open(CAppearanceDlg::kStyleRow), Pick(other), Key(VK_LEFT), question});
  EXPECT_TRUE(asked);
  EXPECT_EQ(box, "|Changes will take effect after the application restarts. Restart now?");
  EXPECT_FALSE(RestartRequested);
  EXPECT_EQ(main.Count(WM_CLOSE), 0);
  EXPECT_EQ(GetInstrumentGlobals().interfaceStyle, style);  // runs on in its style
  // The file already has the other style while the running program keeps its own, so the two
  // differ until the restart.
  EXPECT_NE(Reread().GetInt(L"globals", L"facelift", style), style);
  EXPECT_EQ(page.settingsChanged, 1);
}

TEST_F(CommandsWithDialogs, AnUnassignedButtonOpensOnlyItsRowAndTheChoiceIsStored) {
  // Nine slots counted from 0, where 0 stands for an unassigned button. Slot 3 is empty, so
  // pressing it opens the dialog; slots 0 and 7 are taken.
  GetInstrumentGlobals().shortcuts = {26, 0, 0, 0, 0, 0, 0, 16, 0};
  std::vector<UINT> rows;
  // This look is queued ahead of the steps that change the list. The script is built by hand,
  // without Play, because the dialog is opened by a button and not by a settings command.
  ui.ScriptCall([&] {
    ModalParamDlg* list = Running();
    ASSERT_NE(list, nullptr);
    for (UINT i = 0; i < list->GetCellCount(); ++i) rows.push_back(list->GetItemId(i));
  });
  for (const Step& step : {Open(ShortcutsDlg::kButtonRow), Pick(L"Appearance"), Key(VK_LEFT)}) ui.ScriptCall(step);
  page.OnShortcut(3);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ShortcutsDlg::kButtonRow), 1);
  // 6 is the command number of the appearance dialog, so the button now holds the command that it
  // starts.
  EXPECT_EQ(GetInstrumentGlobals().shortcuts[3], 6u);
  // The keys in the file count from 1: slot 3 is stored under "4" and slot 0 under "1". The second
  // check shows that the assigned button kept its 26.
  EXPECT_EQ(Reread().GetInt(L"SHORTCUTS", L"4", -1), 6);
  EXPECT_EQ(Reread().GetInt(L"SHORTCUTS", L"1", -1), 26);
}

TEST_F(CommandsWithDialogs, TheTriggerBlockGoesToEveryBoardAndIsSaved) {
  Instrument& instrument = GetInstrument();
  instrument.InitChannelsCnt(4, 4);
  // Both boards start at 0, so the 25 found later must come from the dialog.
  for (int b = 0; b < 2; ++b) instrument.GetBoardMeasBlock(b)->preTrigger = 0;
  // The trigger is set on the first board alone. Finding it on the second one afterwards shows
  // that the whole block is copied, not just the row that was edited.
  instrument.GetBoardMeasBlock(0)->trigger = CMeasSettingsDialog::kExternal;
  // The choices open on the current value (0, the fifth entry); 25 is two entries up.
  Play(12, {Open(CMeasSettingsDialog::kPretrigger), Key(VK_UP), Key(VK_UP), Key(VK_RETURN), Key(VK_LEFT)});
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(instrument.GetBoardMeasBlock(b)->preTrigger, 25) << b;
    EXPECT_EQ(instrument.GetBoardMeasBlock(b)->trigger, CMeasSettingsDialog::kExternal) << b;
  }
  // Each board has its own section in the file, the second one with a 2 at the end of its name.
  EXPECT_EQ(Reread().GetInt(L"meas settings", L"pretrig", -1), 25);
  EXPECT_EQ(Reread().GetInt(L"meas settings2", L"pretrig", -1), 25);
}

TEST_F(CommandsWithDialogs, SpectrumOptionsAreStoredAfterOkOnly) {
  // Starts from the defaults, where metricY is 0, so that one step down in the choices gives 1.
  GetSpecSettings() = SpecSettings();
  const std::string before = SettingsBytes();
  // The steps shared by both sessions: the first copy ends with Escape and must change nothing,
  // the second ends with Left and is stored.
  const std::vector<Step> logAxisY = {Open(SpecSettingsDlg::kAxisY), Key(VK_DOWN), Key(VK_RETURN)};
  std::vector<Step> steps = logAxisY;
  steps.push_back(Key(VK_ESCAPE));
  Play(14, steps);
  EXPECT_EQ(GetSpecSettings().metricY, 0);
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(page.specChanged, 0);
  steps = logAxisY;
  steps.push_back(Key(VK_LEFT));
  Play(14, steps);
  EXPECT_EQ(GetSpecSettings().metricY, 1);
  EXPECT_EQ(Reread().GetInt(L"SPEC SETTINGS", L"metric y", -1), 1);
  EXPECT_EQ(page.specChanged, 1);
  // The spectrum settings are not among the values that the fixture restores, so the test puts the
  // defaults back itself.
  GetSpecSettings() = SpecSettings();
}

}  // namespace
}  // namespace pm::test
