// The person's flow on a real X server (a virtual one that xvfb-run starts around this
// program), through the page's own settings menu and the dialogs the program installs at
// start: F8 opens the settings menu, "Global Settings" is chosen, "Frequency Unit" set to
// "RPM" and the list saved, all by keys that xdotool presses on the desktop window. The
// settings file then holds frequency unit 14 and the list, opened again, labels the power-line
// row in RPM; a change followed by Escape leaves the file as it was, byte for byte.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ProgramDialogs.h"
#include "boards/Instrument.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/layout/MainLayout.h"
#include "controls/lists/MyListBox.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "shell/Screen.h"

namespace {

namespace fs = std::filesystem;
using pm::test::RunProgram;

constexpr UINT kGlobalSettingsCommand = 1;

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
// has the focus and the page's menu: the page, the settings menu, the list or its choices.
class KeyDriver : public pm::test::SolidWnd {
 public:
  KeyDriver(pm::SdlDisplay& display, Screen& page, const wchar_t* unit, const char* closeKey)
      : SolidWnd(RGB(0, 0, 0)), display_(display), page_(page), unit_(unit), closeKey_(closeKey) {}

  void Start(CWnd* main) {
    Create(nullptr, L"", WS_CHILD, CRect(0, 0, 1, 1), main, 77);
    SetTimer(1, 300);
  }
  std::wstring label;  // the power-line row's label as the list showed it
  bool listSeen = false;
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
    if (auto* menu = dynamic_cast<ModalParamSubmenu*>(focus)) {
      return menu->GetCurText() == unit_ ? "Return" : "Down";
    }
    if (auto* list = dynamic_cast<CGlobalSettingsDialog*>(focus)) {
      listSeen = true;
      if (label.empty()) label = list->GetRow(9)->label.GetString();
      CString shown;
      for (UINT i = 0; i < list->GetCellCount(); ++i) {
        if (list->GetItemId(i) == CGlobalSettingsDialog::kFrequencyUnitRow) shown = list->GetItemValueText(i);
      }
      if (shown == unit_) return closeKey_;
      return list->GetCurItemId() == CGlobalSettingsDialog::kFrequencyUnitRow ? "Return" : "Down";
    }
    if (MyListBox* menu = page_.GetMenuList()) {
      return menu->GetCurItemId() == kGlobalSettingsCommand ? "Return" : "Down";
    }
    // Back on the page: the menu has not been opened yet, or the command has ended.
    if (listSeen) {
      done = true;
      return nullptr;
    }
    return "F8";
  }

  pm::SdlDisplay& display_;
  Screen& page_;
  CString unit_;
  const char* closeKey_;
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Handles the thread's messages and the display's events until done; key-downs go to the
// current page as the main window routes them.
template <class Pred>
bool PumpUntil(pm::SdlDisplay& display, Pred finished, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!finished() && std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN && CurrentPage != nullptr) {
        CurrentPage->OnKey(static_cast<UINT>(msg.wParam), msg.lParam);
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    display.WaitForEvents(20);
  }
  return finished();
}

// One run of the flow on the page: true when the global settings list was shown and the
// command came back to the page.
bool RunFlow(pm::SdlDisplay& display, CWnd& main, Screen& page, const wchar_t* unit, const char* closeKey,
             std::wstring& label) {
  KeyDriver driver(display, page, unit, closeKey);
  driver.Start(&main);
  const bool finished = PumpUntil(display, [&] { return driver.done; }, 40000);
  label = driver.label;
  driver.DestroyWindow();
  return finished && driver.presses <= 80;
}

TEST(SettingsMenuXvfb, FrequencyUnitChosenByKeysIsStoredAndCancelLeavesTheFile) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  pm::test::TempDir dir;
  const fs::path file = fs::path(dir.path()) / "KT9.cfg";
  const InstrumentGlobals saved = GetInstrumentGlobals();
  GetSettingsStore().Init(CString(file.wstring().c_str()), CString(dir.WFile(L"Profiles")));
  GetInstrument().InitCnt(1, 1);
  InstallBoardCountsReader();
  InstallConfiguredUnitReaders();
  InstallProgramDialogs();
  {
    pm::test::KeyStyleScope style{1, 1140, 800, pm::test::ProgramSkinFolder()};
    GetSettingsStore().SaveGlobals();
    const MainLayout& layout = GetMainLayout();
    pm::test::SolidWnd main{RGB(30, 30, 30)};
    ASSERT_TRUE(main.MakeTop(CRect(0, 0, layout.width, layout.height)));
    pm::SdlDisplay display;
    ASSERT_TRUE(display.Open(main, L"Panel Mirror settings menu test"));
    pm::Display* previous = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&main);
    pm::test::MakeKeys(1, main);
    MenuPage page;
    ASSERT_TRUE(page.CreatePage(&main));
    PumpUntil(display, [] { return false; }, 300);
    RunProgram({"xdotool", "windowfocus", "--sync", std::to_string(display.NativeWindowId())});

    std::wstring label;
    EXPECT_TRUE(RunFlow(display, main, page, L"RPM", "Left", label));
    SettingsStore reread;
    reread.Open(CString(file.wstring().c_str()));
    EXPECT_EQ(reread.GetInt(L"globals", L"frequency unit", -1), 14);
    EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);

    const std::string before = Bytes(file);
    EXPECT_TRUE(RunFlow(display, main, page, L"Hz", "Escape", label));
    EXPECT_EQ(label, L"Power/Line Frequency[RPM]");
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 14);

    page.DestroyWindow();
    pm::test::UndoKeys();
    pm::SetMainWindow(nullptr);
    pm::SetThreadDisplay(previous);
  }
  GetSettingsDialogs() = SettingsDialogs();
  GetSettingsStore().Init(CString(), CString());
  GetInstrumentGlobals() = saved;
}

}  // namespace
