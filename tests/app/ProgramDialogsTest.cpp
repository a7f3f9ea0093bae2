// After the start-up wiring every settings command, the sensor and record-properties entries
// and the graphs' properties reach their real dialog: a window of the dialog's class is up
// while the command runs, and a scripted Escape closes it with nothing changed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "app/ProgramDialogs.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/lists/ModalParamDlg.h"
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
#include "graphs/base/CGraph.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "platform/ui/MessageQueue.h"
#include "projects/ProjectRecorder.h"
#include "analysis/McaParams.h"
#include "settings/SettingsStore.h"
#include "shell/ScreenScene.h"

namespace pm::test {
namespace {

// The parameter lists shown on the screen: every visible one among the windows of this
// thread, the top-level ones and their children.
void CollectShown(CWnd* wnd, std::vector<ModalParamDlg*>& out) {
  if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr || !wnd->IsWindowVisible()) return;
  if (auto* dialog = dynamic_cast<ModalParamDlg*>(wnd)) out.push_back(dialog);
  for (CWnd* child = wnd->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    CollectShown(child, out);
  }
}

std::vector<ModalParamDlg*> ShownDialogs() {
  std::vector<ModalParamDlg*> out;
  for (CWnd* top : pm::MessageQueue::Current().TopLevels()) CollectShown(top, out);
  return out;
}

class WiredDialogs : public SoftKeyPage {
 protected:
  void SetUp() override {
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
    CGraph::SetPropertiesDialogMaker(nullptr);
    GetInstrumentGlobals() = saved_;
    GetSpeedCheckParams() = savedSpeedCheck_;
  }

  // Runs the action with a scripted look at the dialog that opens and an Escape; gives the
  // classes of the dialogs seen (one per look).
  std::vector<std::type_index> Seen(const std::function<void()>& action) {
    std::vector<std::type_index> seen;
    ui.ScriptCall([&] {
      for (ModalParamDlg* dialog : ShownDialogs()) seen.emplace_back(typeid(*dialog));
      ui.PostKey(VK_ESCAPE);
    });
    action();
    // The look ran inside the action's modal loop, or no dialog ran at all.
    EXPECT_EQ(ui.ScriptLeft(), 0u) << "no dialog ran";
    ui.RunUntilIdle();
    return seen;
  }

  void RunCommand(int id) {
    CString text;
    page.OnSettingsMenu(0, id, text);
  }

 private:
  InstrumentGlobals saved_;
  McaParams savedSpeedCheck_;
};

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
    const std::string before = SettingsBytes();
    EXPECT_EQ(Seen([&] { RunCommand(c.command); }), std::vector<std::type_index>{c.dialog});
    EXPECT_EQ(SettingsBytes(), before) << "a cancelled dialog saved something";
    EXPECT_EQ(main.Count(WM_CLOSE), 0);
  }
  EXPECT_EQ(page.settingsChanged, 0);
}

TEST_F(WiredDialogs, SensorMenuEntriesOpenTheSensorDialogs) {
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
  EXPECT_EQ(page.sensorsChanged, 0);
}

TEST_F(WiredDialogs, RecordPropertiesShowTheRecordDialog) {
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
  EXPECT_EQ(Seen([&] { EXPECT_FALSE(graph.ShowProperties()); }),
            std::vector<std::type_index>{typeid(GraphPropertiesDlg)});
  graph.DestroyWindow();
}

}  // namespace
}  // namespace pm::test
