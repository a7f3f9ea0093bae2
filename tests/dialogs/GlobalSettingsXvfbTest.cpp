// The person's flow on a real X server (a virtual one that xvfb-run starts around this
// program): in the settings menu "Global Settings" is chosen, "Frequency Unit" set to "RPM" and
// the list saved, all by keys that xdotool presses on the desktop window. The settings file
// then holds frequency unit 14 and the list, opened again, labels the power-line row in RPM;
// a change followed by Escape leaves the file as it was, byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/DesktopScene.h"
#include "controls/lists/MainMenuDialog.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using pm::test::RunProgram;

constexpr UINT kGlobalSettingsCommand = 1;

// Presses the next key of the flow with xdotool every 300 ms, judging from the window that
// has the focus: the settings menu, the list or its choices.
class KeyDriver : public pm::test::SolidWnd {
 public:
  KeyDriver(pm::SdlDisplay& display, const wchar_t* unit, const char* closeKey)
      : SolidWnd(RGB(0, 0, 0)), display_(display), unit_(unit), closeKey_(closeKey) {}

  void Start(CWnd* main) {
    Create(nullptr, L"", WS_CHILD, CRect(0, 0, 1, 1), main, 77);
    SetTimer(1, 300);
  }
  std::wstring label;  // the power-line row's label as the list showed it
  int presses = 0;

 protected:
  void OnTimer(UINT_PTR) override {
    // A flow that does not come to its end gives up: the modal lists are left with Escape.
    if (++presses > 80) {
      RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", "Escape"});
      return;
    }
    if (const char* key = NextKey()) {
      RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", key});
    }
  }

 private:
  const char* NextKey() {
    CWnd* focus = CWnd::GetFocus();
    if (!focus) return nullptr;
    if (auto* menu = dynamic_cast<ModalParamSubmenu*>(focus)) {
      return menu->GetCurText() == unit_ ? "Return" : "Down";
    }
    if (auto* list = dynamic_cast<CGlobalSettingsDialog*>(focus)) {
      if (label.empty()) label = list->GetRow(9)->label.GetString();
      CString shown;
      for (UINT i = 0; i < list->GetCellCount(); ++i) {
        if (list->GetItemId(i) == CGlobalSettingsDialog::kFrequencyUnitRow) shown = list->GetItemValueText(i);
      }
      if (shown == unit_) return closeKey_;
      return list->GetCurItemId() == CGlobalSettingsDialog::kFrequencyUnitRow ? "Return" : "Down";
    }
    auto* menu = dynamic_cast<MainMenuDialog*>(focus);
    if (!menu) menu = dynamic_cast<MainMenuDialog*>(focus->GetParent());
    if (menu) {
      return menu->GetBox().GetCurItemId() == kGlobalSettingsCommand ? "Return" : "Down";
    }
    return nullptr;
  }

  pm::SdlDisplay& display_;
  CString unit_;
  const char* closeKey_;
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The settings menu with its first commands; true when "Global Settings" was chosen and its
// list ran.
bool RunSettingsMenu(pm::SdlDisplay& display, CWnd& main, SettingsStore& store, const std::wstring& lang,
                     const wchar_t* unit, const char* closeKey, std::wstring& label) {
  const std::vector<MainMenuEntry> entries{{0, 1, 1}, {5, 1, 1}, {kGlobalSettingsCommand, 1, 1}, {6, 1, 1}};
  KeyDriver driver(display, unit, closeKey);
  driver.Start(&main);
  MainMenuDialog menu(&entries);
  const bool chosen = MyDialog::DoModal(menu) == 1 && menu.GetBox().GetCurItemId() == kGlobalSettingsCommand;
  if (chosen) {
    // As the settings command does around the list: the options taken and saved after OK.
    CGlobalSettingsDialog dialog(lang);
    dialog.SetGlobals(GetInstrumentGlobals());
    if (dialog.DoModal(false)) {
      GetInstrumentGlobals() = dialog.GetGlobals();
      store.SaveGlobals();
    }
  }
  label = driver.label;
  driver.KillTimer(1);
  return chosen && driver.presses <= 80;
}

TEST(GlobalSettingsXvfb, FrequencyUnitChosenByKeysIsStoredAndCancelLeavesTheFile) {
  pm::test::DesktopScene<> scene;
  InstallConfiguredUnitReaders();
  const InstrumentGlobals saved = GetInstrumentGlobals();
  pm::test::TempDir dir;
  const fs::path file = fs::path(dir.path()) / "KT9.cfg";
  std::ofstream(file).close();
  fs::create_directories(fs::path(dir.path()) / "KT9lang");
  SettingsStore store;
  store.Init(CString(file.wstring().c_str()), CString((fs::path(dir.path()) / "Profiles").wstring().c_str()));
  store.SaveGlobals();

  ASSERT_TRUE(scene.Open(L"Panel Mirror settings test"));
  pm::SdlDisplay& display = scene.display;
  pm::test::SolidWnd& main = scene.main;

  const std::wstring lang = (fs::path(dir.path()) / "KT9lang").wstring();
  std::wstring label;
  ASSERT_TRUE(RunSettingsMenu(display, main, store, lang, L"RPM", "Left", label));
  SettingsStore reread;
  reread.Open(CString(file.wstring().c_str()));
  EXPECT_EQ(reread.GetInt(L"globals", L"frequency unit", -1), 14);
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);

  const std::string before = Bytes(file);
  ASSERT_TRUE(RunSettingsMenu(display, main, store, lang, L"Hz", "Escape", label));
  EXPECT_EQ(label, L"Power/Line Frequency[RPM]");
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);
  GetInstrumentGlobals() = saved;
}

}  // namespace
