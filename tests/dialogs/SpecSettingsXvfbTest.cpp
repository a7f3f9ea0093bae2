// The spectrum settings on a real X server (a virtual one that xvfb-run starts around this
// program): keys pressed by xdotool on the desktop window move to "Axe Y", open its choices,
// pick "dB" and save; the settings file then holds "metric y" = 2 in [SPEC SETTINGS].

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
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
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  pm::test::TempDir dir;
  const CString file(dir.WFile(L"KT9.cfg").c_str());
  ASSERT_TRUE(GetSettingsStore().Open(file));
  GetSpecSettings() = SpecSettings();

  pm::test::KeyStyleScope style{2, 1280, 1024, pm::test::ProgramSkinFolder()};
  const MainLayout& layout = GetMainLayout();
  pm::SdlDisplay display;
  KeyPresser main(display);
  pm::test::SolidWnd page{RGB(236, 233, 216)};
  ASSERT_TRUE(main.MakeTop(CRect(0, 0, layout.width, layout.height)));
  ASSERT_TRUE(page.MakeChild(&main, PageArea));
  ASSERT_TRUE(display.Open(main, L"Panel Mirror spectrum settings test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&main);
  pm::test::MakeKeys(2, main);
  pm::test::Pump(display, 300);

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

  main.KillTimer(11);
  pm::test::UndoKeys();
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
  GetSpecSettings() = SpecSettings();
  GetSettingsStore().Open(CString());
}

}  // namespace
