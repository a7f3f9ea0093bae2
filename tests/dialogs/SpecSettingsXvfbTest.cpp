// The spectrum settings on a real X server (a virtual one that xvfb-run starts around this
// program): keys pressed by xdotool on the desktop window move to "Axe Y", open its choices,
// pick "dB" and save; the settings file then holds "metric y" = 2 in [SPEC SETTINGS].

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/DesktopScene.h"
#include "dialogs/SpecSettingsDlg.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/SettingsStore.h"

namespace {

using pm::test::RunProgram;

// Presses one key every half second, chosen by what has the focus, until the dialog is saved
// (or 60 tries have passed, when it presses Escape).
class KeyPresser : public pm::test::SolidWnd {
 public:
  explicit KeyPresser(pm::SdlDisplay& display) : SolidWnd(RGB(40, 40, 40)), display_(display) {}
  void Start() { SetTimer(kTimer, 500); }
  int tries = 0;

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kTimer) return;
    RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", NextKey()});
  }

 private:
  std::string NextKey() {
    if (++tries > 60) return "Escape";
    CWnd* focus = CWnd::GetFocus();
    if (auto* menu = dynamic_cast<ModalParamSubmenu*>(focus)) {
      return menu->GetCurrentValueText() == CString(L"dB") ? "Return" : "Down";
    }
    if (auto* dialog = dynamic_cast<SpecSettingsDlg*>(focus)) {
      if (dialog->GetSettings().metricY == 2) return "Left";
      return dialog->GetCurItemId() == SpecSettingsDlg::kAxisY ? "Return" : "Down";
    }
    return "Escape";
  }
  static constexpr UINT_PTR kTimer = 11;
  pm::SdlDisplay& display_;
};

TEST(SpecSettingsXvfb, KeysOnTheDesktopSetTheYAxisToDecibelsAndSaveIt) {
  pm::test::TempDir dir;
  const CString file(dir.WFile(L"KT9.cfg").c_str());
  ASSERT_TRUE(GetSettingsStore().Open(file));
  GetSpecSettings() = SpecSettings();

  pm::test::DesktopScene<KeyPresser> scene;
  ASSERT_TRUE(scene.Open(L"Panel Mirror spectrum settings test"));
  KeyPresser& main = scene.main;

  main.Start();
  // As the settings command does around the list: the options taken and saved after OK.
  SpecSettings edited = GetSpecSettings();
  EXPECT_TRUE(RunSpecSettingsDialog(edited));
  GetSpecSettings() = edited;
  GetSettingsStore().SaveSpecSettings();
  EXPECT_LE(main.tries, 60);
  EXPECT_EQ(GetSpecSettings().metricY, 2);
  SettingsStore reader;
  ASSERT_TRUE(reader.Open(file));
  EXPECT_EQ(reader.GetInt(L"SPEC SETTINGS", L"metric y", -1), 2);

  main.KillTimer(11);  GetSpecSettings() = SpecSettings();
  GetSettingsStore().Open(CString());
}

}  // namespace
