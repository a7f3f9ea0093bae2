// The person's flows on a real X server (a virtual one that xvfb-run starts around this
// program), through the page's own settings menu and the dialogs the program installs at
// start, all by keys that xdotool presses on the desktop window: F8 opens the settings menu,
// then
// - "Global Settings", "Frequency Unit" set to "RPM", saved: the settings file holds frequency
//   unit 14 and the list, opened again, labels the power-line row in RPM; a change followed by
//   Escape leaves the file as it was, byte for byte;
// - "Spectrum settings", "Axe Y" set to "dB", saved: [SPEC SETTINGS] holds "metric y" = 2.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/ProgramDialogs.h"
#include "boards/Instrument.h"
#include "common/FileFaults.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/layout/MainLayout.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/MyListBox.h"
#include "core/fs/UtilsError.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/SpecSettingsDlg.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/SpecSettings.h"
#include "settings/TextCatalogue.h"
#include "shell/PagePump.h"
#include "shell/Screen.h"

namespace {

namespace fs = std::filesystem;
using pm::test::RunProgram;

constexpr UINT kGlobalSettingsCommand = 1;
constexpr UINT kSpectrumSettingsCommand = 14;

class MenuPage : public Screen {
 public:
  void Activate() override {}
  void Close(bool) override {}
  CString GetTitle() override { return L"Settings page"; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {
    if (GetMenuList() != nullptr) SetDefaultButtons();
  }
  void UpdateHeader() override {}
};

// Presses the next key of the flow with xdotool every 300 ms, judging from the window that
// has the focus and the page's menu: on the page F8 opens the settings menu, in the menu the
// command's row is chosen, in the command's dialog the flow's own keys are pressed; back on
// the page after the dialog the flow is done.
class KeyDriver : public pm::test::SolidWnd {
 public:
  // The dialog's keys: nullptr when the focus is not in the dialog or its choices.
  using DialogKeys = std::function<const char*(CWnd* focus)>;

  KeyDriver(pm::SdlDisplay& display, Screen& page, UINT command, DialogKeys dialogKeys)
      : SolidWnd(RGB(0, 0, 0)), display_(display), page_(page), command_(command), dialogKeys_(std::move(dialogKeys)) {}

  void Start(CWnd* main) {
    Create(nullptr, L"", WS_CHILD, CRect(0, 0, 1, 1), main, 77);
    SetTimer(1, 300);
  }
  bool dialogSeen = false;
  bool done = false;
  int presses = 0;

 protected:
  void OnTimer(UINT_PTR) override {
    if (done) return;
    // A flow that does not come to its end gives up: the modal lists are left with Escape.
    const char* key = ++presses > 80 ? "Escape" : NextKey();
    if (key != nullptr) {
      RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", key});
    }
  }

 private:
  const char* NextKey() {
    CWnd* focus = CWnd::GetFocus();
    if (focus == nullptr) return nullptr;
    if (const char* key = dialogKeys_(focus)) {
      dialogSeen = true;
      return key;
    }
    if (MyListBox* menu = page_.GetMenuList()) return menu->GetCurItemId() == command_ ? "Return" : "Down";
    if (dialogSeen) {
      done = true;
      return nullptr;
    }
    return "F8";
  }

  pm::SdlDisplay& display_;
  Screen& page_;
  UINT command_;
  DialogKeys dialogKeys_;
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using pm::test::PumpPageUntil;

// One run of the flow on the page: true when the command's dialog was shown and the command
// came back to the page.
bool RunFlow(pm::SdlDisplay& display, CWnd& main, Screen& page, UINT command, KeyDriver::DialogKeys keys) {
  KeyDriver driver(display, page, command, std::move(keys));
  driver.Start(&main);
  const bool finished = PumpPageUntil(display, [&] { return driver.done; }, 40000);
  driver.DestroyWindow();
  return finished && driver.dialogSeen && driver.presses <= 80;
}

// The keys of the global settings list: "Frequency Unit" set to the unit, then the close key;
// the power-line row's label as the list showed it goes to label.
KeyDriver::DialogKeys FrequencyUnitKeys(const wchar_t* unit, const char* closeKey, std::wstring& label) {
  return [unit, closeKey, &label](CWnd* focus) -> const char* {
    if (auto* menu = dynamic_cast<ModalParamSubmenu*>(focus)) {
      return menu->GetCurText() == unit ? "Return" : "Down";
    }
    auto* list = dynamic_cast<CGlobalSettingsDialog*>(focus);
    if (list == nullptr) return nullptr;
    if (label.empty()) label = list->GetRow(9)->label.GetString();
    CString shown;
    for (UINT i = 0; i < list->GetCellCount(); ++i) {
      if (list->GetItemId(i) == CGlobalSettingsDialog::kFrequencyUnitRow) shown = list->GetItemValueText(i);
    }
    if (shown == unit) return closeKey;
    return list->GetCurItemId() == CGlobalSettingsDialog::kFrequencyUnitRow ? "Return" : "Down";
  };
}

// The keys of the spectrum settings list: "Axe Y" set to decibels, then OK.
const char* DecibelKeys(CWnd* focus) {
  if (auto* menu = dynamic_cast<ModalParamSubmenu*>(focus)) {
    return menu->GetCurrentValueText() == CString(L"dB") ? "Return" : "Down";
  }
  auto* dialog = dynamic_cast<SpecSettingsDlg*>(focus);
  if (dialog == nullptr) return nullptr;
  if (dialog->GetSettings().metricY == 2) return "Left";
  return dialog->GetCurItemId() == SpecSettingsDlg::kAxisY ? "Return" : "Down";
}

// A page of style 1 in the desktop window, the settings file in a temporary folder and the
// program's dialogs installed, as the program starts them.
class MenuScene {
 public:
  MenuScene() : style_{1, 1140, 800, pm::test::ProgramSkinFolder()} {
    GetSettingsStore().Init(CString(file.wstring().c_str()), CString(dir_.WFile(L"Profiles")));
    GetInstrument().InitCnt(1, 1);
    InstallBoardCountsReader();
    InstallConfiguredUnitReaders();
    InstallProgramDialogs();
    GetSettingsStore().SaveGlobals();
  }
  ~MenuScene() {
    if (open_) {
      page.DestroyWindow();
      pm::test::UndoKeys();
      pm::SetMainWindow(nullptr);
      pm::SetThreadDisplay(previous_);
    }
    GetSettingsDialogs() = SettingsDialogs();
    GetSettingsStore().Init(CString(), CString());
    GetInstrumentGlobals() = saved_;
  }

  bool Open() {
    const MainLayout& layout = GetMainLayout();
    if (!main.MakeTop(CRect(0, 0, layout.width, layout.height))) return false;
    if (!display.Open(main, L"Panel Mirror settings menu test")) return false;
    previous_ = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&main);
    pm::test::MakeKeys(1, main);
    open_ = page.CreatePage(&main);
    if (!open_) return false;
    PumpPageUntil(display, [] { return false; }, 300);
    RunProgram({"xdotool", "windowfocus", "--sync", std::to_string(display.NativeWindowId())});
    return true;
  }

  bool Run(UINT command, KeyDriver::DialogKeys keys) { return RunFlow(display, main, page, command, std::move(keys)); }

 private:
  pm::test::TempDir dir_;
  InstrumentGlobals saved_ = GetInstrumentGlobals();
  pm::test::KeyStyleScope style_;
  pm::Display* previous_ = nullptr;
  bool open_ = false;

 public:
  const fs::path file = fs::path(dir_.path()) / "KT9.cfg";
  pm::test::SolidWnd main{RGB(30, 30, 30)};
  pm::SdlDisplay display;
  MenuPage page;
};

TEST(SettingsMenuXvfb, FrequencyUnitChosenByKeysIsStoredAndCancelLeavesTheFile) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  MenuScene scene;
  ASSERT_TRUE(scene.Open());
  std::wstring label;
  EXPECT_TRUE(scene.Run(kGlobalSettingsCommand, FrequencyUnitKeys(L"RPM", "Left", label)));
  SettingsStore reread;
  reread.Open(CString(scene.file.wstring().c_str()));
  EXPECT_EQ(reread.GetInt(L"globals", L"frequency unit", -1), 14);
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);

  const std::string before = Bytes(scene.file);
  label.clear();
  EXPECT_TRUE(scene.Run(kGlobalSettingsCommand, FrequencyUnitKeys(L"Hz", "Escape", label)));
  EXPECT_EQ(label, L"Power/Line Frequency[RPM]");
  EXPECT_EQ(Bytes(scene.file), before);
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);
}

TEST(SettingsMenuXvfb, SpectrumSettingsSetTheYAxisToDecibelsAndSaveIt) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  GetSpecSettings() = SpecSettings();
  MenuScene scene;
  ASSERT_TRUE(scene.Open());
  EXPECT_TRUE(scene.Run(kSpectrumSettingsCommand, DecibelKeys));
  EXPECT_EQ(GetSpecSettings().metricY, 2);
  SettingsStore reread;
  reread.Open(CString(scene.file.wstring().c_str()));
  EXPECT_EQ(reread.GetInt(L"SPEC SETTINGS", L"metric y", -1), 2);
  GetSpecSettings() = SpecSettings();
}

}  // namespace

namespace {

// The global settings taken by OK on a disc that refuses the settings file: the box says
// that the settings were not saved, names the file and the reason; the file stays as it was
// and the page comes back. The box's picture goes to screens/settings-menu.
TEST(SettingsMenuXvfb, AGlobalSettingsSaveTheDiscRefusesShowsItsBox) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  g_TextCatalogue.RegisterAll();
  MenuScene scene;
  ASSERT_TRUE(scene.Open());
  // As the program: a failure shown through the error's Show stands in a box.
  const utils::ShowSink previous =
      utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  const std::string before = Bytes(scene.file);
  std::wstring label;
  const KeyDriver::DialogKeys settings = FrequencyUnitKeys(L"RPM", "Left", label);
  std::wstring caption, text;
  const auto keys = [&](CWnd* focus) -> const char* {
    if (auto* box = dynamic_cast<CMsgDlg*>(focus)) {
      caption = box->CaptionLabel().GetStoredText().str();
      text = box->TextLabel().GetStoredText().str();
      // The save has failed by now: the picture's own file is written on a disc that takes it.
      pm::ResetFaults();
      const pm::Surface picture = pm::SdlDisplay::ReadWindowFromServer(scene.display.NativeWindowId());
      const fs::path dir = fs::path(PM_SCREENS_DIR) / "settings-menu";
      fs::create_directories(dir);
      EXPECT_EQ(pm::SaveImageFile(picture, (dir / "settings-not-saved.png").wstring()), pm::ImageError::None);
      return "Return";
    }
    return settings(focus);
  };
  pm::FaultScope faults;
  pm::test::FailFileStep(pm::test::FileStep::Write, pm::test::FileFault::PermissionDenied);
  EXPECT_TRUE(scene.Run(kGlobalSettingsCommand, keys));
  pm::ResetFaults();
  utils::SetShowSink(previous);
  EXPECT_EQ(caption, L"Settings not saved");
  EXPECT_NE(text.find(scene.file.wstring()), std::wstring::npos) << pm::WideToUtf8(text);
  EXPECT_NE(text.find(L"Permission denied"), std::wstring::npos) << pm::WideToUtf8(text);
  EXPECT_EQ(Bytes(scene.file), before);
  // The choice stays in effect, and goes with the next save the disc takes.
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);
}

}  // namespace
