// The commands of the settings menu that write the settings file, each with a disc that
// refuses the write: the user sees one box that says the settings were not saved, with the
// file and the system's reason; nothing says "saved"; the file on disc is the old one; no
// window of the command is left open over the page.

#include <functional>
#include <string>
#include <vector>

#include "analysis/McaParams.h"
#include "common/FileFaults.h"
#include "common/SeenBoxes.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/UtilsError.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "settings/RunupGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/TextCatalogue.h"
#include "shell/ScreenScene.h"

namespace pm::test {
namespace {

// A settings command of the menu and the dialog answer that changes what it saves.
struct SettingsSave {
  int id;
  const char* name;
  std::function<void(SettingsDialogs&, int)> answer;  // the dialog changes its record by the round
};

const std::vector<SettingsSave>& SettingsSaves() {
  static const std::vector<SettingsSave> saves = {
      {1, "Global Settings",
       [](SettingsDialogs& d, int n) {
         d.globalSettings = [n](InstrumentGlobals& g) { return g.dateFormat = n % 3, true; };
       }},
      {6, "Appearance",
       [](SettingsDialogs& d, int n) {
         d.appearance = [n](InstrumentGlobals& g, int&, bool&) { return g.dateFormat = n % 3, true; };
       }},
      {9, "Date and Time",
       [](SettingsDialogs& d, int n) { d.dateTime = [n](InstrumentGlobals& g) { return g.dateFormat = n % 3, true; }; }},
      {12, "Trigger Settings",
       [](SettingsDialogs& d, int n) {
         d.measSettings = [n](MeasPlaceOptions& block) { return block.preTrigger = n, true; };
       }},
      {13, "Runup",
       [](SettingsDialogs& d, int n) { d.runup = [n](RunupGlobals& r) { return r.sizeLimit = 100 + n, true; }; }},
      {14, "Spectrum Settings",
       [](SettingsDialogs& d, int n) { d.spectrum = [n](SpecSettings& s) { return s.detect = 1 + n % 3, true; }; }},
  };
  return saves;
}

class SettingsSaveSweep : public SoftKeyPage {
 protected:
  void SetUp() override {
    SoftKeyPage::SetUp();
    g_TextCatalogue.RegisterAll();
    // As the program: a failure shown through the error's Show stands in a box.
    previous_ = utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  }
  void TearDown() override {
    utils::SetShowSink(previous_);
    SoftKeyPage::TearDown();
  }

  utils::ShowSink previous_;
  FaultScope faults_;
};

TEST_F(SettingsSaveSweep, EverySettingsSaveTheDiscRefusesIsToldAndTheFileStaysOld) {
  OpenPage();
  page.passMenus = true;
  const std::wstring file = settingsFile_.wstring();
  int round = 0;
  for (const SettingsSave& save : SettingsSaves()) {
    for (const FileFault fault : {FileFault::PermissionDenied, FileFault::NoSpace, FileFault::FileWhereFolder}) {
      SCOPED_TRACE(std::string(save.name) + ", fault " + std::to_string(static_cast<int>(fault)));
      save.answer(GetSettingsDialogs(), ++round);
      const std::string before = SettingsBytes();
      std::vector<SeenBox> boxes;
      ScriptBoxes(ui, boxes);
      const int exhausted = ui.ScriptExhaustedCount();
      page.SetFocus();
      FailFileStep(FileStep::Write, fault);
      CString text;
      page.OnSettingsMenu(0, save.id, text);
      ui.RunUntilIdle();
      ResetFaults();
      EXPECT_EQ(ui.ScriptLeft(), 0u) << "no box came";
      EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box more than one";
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, L"Settings not saved");
      EXPECT_NE(boxes[0].text.find(file), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
      const std::wstring reason = pm::Win32ErrorMessage(CodeOf(FileStep::Write, fault));
      EXPECT_NE(boxes[0].text.find(reason), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
      EXPECT_FALSE(SaysSaved(boxes[0].All()));
      EXPECT_EQ(SettingsBytes(), before);
      // The page is back: no modal window of the command is left open.
      EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted);
      EXPECT_TRUE(page.IsWindowEnabled());
    }
  }
}

}  // namespace
}  // namespace pm::test
