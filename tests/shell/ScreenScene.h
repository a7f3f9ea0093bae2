#pragma once
// The page tests' world: one interface style on a screen of the given size (options, skin,
// layout, theme, the soft-key bar or the function buttons), a main window, a temporary work
// folder with its settings file, a two-board instrument, and a test page that records what
// the base class calls on it. Settings dialogs are scripted through GetSettingsDialogs().

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/KeyStyleFixture.h"
#include "controls/SolidWnd.h"
#include "controls/images/WindowCapture.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MyListBox.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "shell/Screen.h"
#include "shell/ShownHeader.h"

namespace pm::test {

inline std::string Narrow(const CString& text) {
  std::string out;
  for (wchar_t c : std::wstring(text.GetString())) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

// A page that records the calls of the base class.
class TestPage : public Screen {
 public:
  std::vector<std::string> calls;
  bool windowImage = false;  // the screenshot is taken by the deferred window capture
  bool measuring = false;
  bool canClose = true;
  bool idle = false;
  bool item11 = true;
  bool graphSettings = true;
  int screenType = 2;
  int extraModuleRows = 0;  // further rows of the module menu, to make it taller than the page
  bool passMenus = false;  // hand menu choices to the base handlers too
  bool bindMode1 = false;  // soft key 0 selects view mode 1, key 1 mode 3
  bool ownHome = false;    // the page binds soft key 18 itself
  // The page's header lines, written by UpdateHeader where no list title stands (when set).
  CString header;
  CString secondLine;
  std::function<void(int id)> moduleCommand;  // what a module menu row runs
  int setupSoftKeys = 0;
  int setupButtons = 0;
  int headerUpdates = 0;
  int sensorsChanged = 0;
  int settingsChanged = 0;
  int specChanged = 0;
  int sourceChanged = 0;
  FtionVoid<TestPage> ftOwnHome{this, &TestPage::OwnHome, false};

  void Activate() override { calls.push_back("Activate"); }
  void Close(bool) override { calls.push_back("Close"); }
  CString GetTitle() override { return L"Test page"; }
  bool IsMeasuring() override { return measuring; }
  bool CanClose() override { return canClose; }
  bool IsIdle() override { return idle; }
  bool IsItem11Allowed() override { return item11; }
  bool HasGraphSettings() override { return graphSettings; }
  int GetScreenType() override { return screenType; }
  void SetupSoftKeys() override {
    ++setupSoftKeys;
    if (GetMenuList() != nullptr) {
      SetDefaultSoftKeys();
    } else if (GetListWindow() != nullptr || GetSecondList() != nullptr) {
      SetListSoftKeys(false);
    } else if (bindMode1) {
      GetSoftKeyBar().SetKeyLabel(0, L"Mode 1", true, nullptr, &ftMode1);
      GetSoftKeyBar().SetKeyLabel(1, L"Mode 3", true, nullptr, &ftMode3);
    }
    if (ownHome) GetSoftKeyBar().SetKey(18, nullptr, true, nullptr, &ftOwnHome);
  }
  void SetupButtons() override {
    ++setupButtons;
    if (GetMenuList() != nullptr) {
      SetDefaultButtons();
    } else if (GetListWindow() != nullptr || GetSecondList() != nullptr) {
      SetListButtons();
    }
  }
  void UpdateHeader() override {
    ++headerUpdates;
    const int written = UpdateListHeader();
    if (!header.IsEmpty() && written != 0) StatusBar().SetPaneTextAndPaint(header, 0, CMyStatusBar::kMainText);
    if (!secondLine.IsEmpty() && written != 1) StatusBar().SetPaneText(secondLine, 1, CMyStatusBar::kMainText);
  }
  void OnModuleMenu(int row, int id, CString& text) override {
    Record("module", row, id, text);
    if (moduleCommand) moduleCommand(id);
  }
  void OnSensorMenu(int row, int id, CString& text) override {
    Record("sensor", row, id, text);
    if (passMenus) Screen::OnSensorMenu(row, id, text);
  }
  void OnToolsMenu(int row, int id, CString& text) override { Record("tools", row, id, text); }
  void OnSettingsMenu(int row, int id, CString& text) override {
    Record("settings", row, id, text);
    if (passMenus) Screen::OnSettingsMenu(row, id, text);
  }
  void FillModuleMenu(MyListBox* menu) override {
    menu->AddCommandItem(L"First module row", 11);
    menu->AddCommandItem(L"Second module row", 12);
    for (int i = 0; i < extraModuleRows; ++i) {
      CString label;
      label.Format(L"Module row %d", i + 3);
      menu->AddCommandItem(label, static_cast<UINT>(13 + i));
    }
  }
  void FillToolsMenu(MyListBox* menu) override { menu->AddCommandItem(L"Tool", 21); }
  bool UsesWindowImage() override { return windowImage; }
  void BeforeScreenshot() override { calls.push_back("beforeShot"); }
  void AfterScreenshot() override { calls.push_back("afterShot"); }
  bool OnStartKey() override { return Key("start"); }
  bool OnStopKey() override { return Key("stop"); }
  bool OnGraphKey1() override { return Key("graph1"); }
  bool OnGraphKey2() override { return Key("graph2"); }
  bool OnGraphKey3() override { return Key("graph3"); }
  bool OnGraphKey4() override { return Key("graph4"); }
  bool OnExtraKey1() override { return Key("extra1"); }
  bool OnExtraKey2() override { return Key("extra2"); }
  bool OnListAction() override { return Key("action"); }
  bool TogglePause() override { return Key("pause"); }
  bool HasProject() override { return Key("project"); }
  bool ShowProjectProperties() override { return Key("projectProperties"); }
  bool OnArrowKey(int vk) override { return Key("arrow" + std::to_string(vk) + "/" + std::to_string(GetArrowStepCount())); }
  void OnUpdateCommand(int notice, int kind, int id, int row, CString& text) override {
    calls.push_back("update " + std::to_string(notice) + " " + std::to_string(kind) + " " + std::to_string(id) + " " +
                    std::to_string(row) + " " + Narrow(text));
    if (passMenus) Screen::OnUpdateCommand(notice, kind, id, row, text);
  }
  void OnSoundCardCommand(int notice, int kind, int id, int row, CString& text) override {
    calls.push_back("sound " + std::to_string(notice) + " " + std::to_string(kind) + " " + std::to_string(id) + " " +
                    std::to_string(row) + " " + Narrow(text));
    Screen::OnSoundCardCommand(notice, kind, id, row, text);
  }
  void OnSensorsChanged() override { ++sensorsChanged; }
  void OnSettingsChanged() override { ++settingsChanged; }
  void OnSpecSettingsChanged() override { ++specChanged; }
  void OnSignalSourceChanged() override { ++sourceChanged; }

  std::string Last() const { return calls.empty() ? std::string() : calls.back(); }

 private:
  void Record(const char* menu, int row, int id, const CString& text) {
    calls.push_back(std::string(menu) + " " + std::to_string(row) + " " + std::to_string(id) + " " + Narrow(text));
  }
  bool Key(const std::string& name) {
    calls.push_back(name);
    return true;
  }
  void OwnHome() { calls.push_back("ownHome"); }
};

// The main window of the tests: records the private messages the pages post to it.
class MainWnd : public SolidWnd {
 public:
  MainWnd() : SolidWnd(RGB(30, 30, 30)) {
    for (UINT message : {0x800AU, 0x8021U, static_cast<UINT>(WM_CLOSE)}) {
      SetMessageHandler(message, [this, message](WPARAM w, LPARAM l) {
        posted.push_back({message, w, l});
        return LRESULT(0);
      });
    }
    // As the program's main window: a page's deferred window capture is taken here.
    SetMessageHandler(WM_CLIPBOARDUPDATE, [this](WPARAM w, LPARAM l) {
      posted.push_back({static_cast<UINT>(WM_CLIPBOARDUPDATE), w, l});
      SaveClipboardImage();
      return LRESULT(0);
    });
    SetMessageHandler(0x801E, [this](WPARAM w, LPARAM) {
      // As the program's main window: the end of the last modal window refreshes only keys
      // that changed under it.
      if (w == SoftKeyBar::kAfterModalRun) {
        ++modalRunEnds;
        if (CurrentPage != nullptr && CurrentPage->AreKeysStale()) CurrentPage->UpdateSoftKeys();
        return LRESULT(0);
      }
      ++refreshKeys;
      if (CurrentPage != nullptr) CurrentPage->UpdateSoftKeys();
      return LRESULT(0);
    });
  }
  struct Posted {
    UINT message;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Posted> posted;
  int refreshKeys = 0;
  int modalRunEnds = 0;
  int Count(UINT message) const {
    int n = 0;
    for (const Posted& p : posted) n += p.message == message ? 1 : 0;
    return n;
  }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    // The main window routes every key-down to the current page.
    if (msg->message == WM_KEYDOWN && CurrentPage != nullptr && IsPageWindow(msg->hwnd)) {
      CurrentPage->OnKey(static_cast<UINT>(msg->wParam), msg->lParam);
      return TRUE;
    }
    return FALSE;
  }

 private:
  // The page and its list windows get keys through the page, and so do keys the main window
  // has itself (as the program's main window, after a dialog gave it the focus back); dialogs
  // keep their own.
  bool IsPageWindow(HWND hwnd) {
    Screen& p = *CurrentPage;
    CWnd* lists[] = {&p, p.GetMenuList(), p.GetListWindow(), p.GetSecondList(), this};
    for (CWnd* w : lists) {
      if (w != nullptr && w->GetSafeHwnd() == hwnd) return true;
    }
    return false;
  }
};

class ScreenScene : public ::testing::Test {
 protected:
  ScreenScene(int style, int width, int height)
      : width_(width), height_(height), scope_(style, width, height, ProgramSkinFolder()), ui(width, height) {}

  void SetUp() override {
    const AppPaths& paths = WorkLayout();
    std::filesystem::create_directories(paths.DataDir);
    settingsFile_ = std::filesystem::path(work_.path()) / "KT9.cfg";
    profiles_ = std::filesystem::path(work_.path()) / "Profiles";
    GetSettingsStore().Init(settingsFile_.wstring().c_str(), profiles_.wstring().c_str());
    GetSettingsStore().SetProfileName(nullptr);
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    GetSettingsDialogs() = SettingsDialogs();
    const MainLayout& layout = GetMainLayout();
    ASSERT_TRUE(main.MakeTop(CRect(0, 0, layout.width, layout.height)));
    pm::SetMainWindow(&main);
    MakeKeys(GetInstrumentGlobals().interfaceStyle, main);
    ui.RunUntilIdle();
  }

  void TearDown() override {
    page.DestroyWindow();
    UndoKeys();
    main.DestroyWindow();
    pm::SetMainWindow(nullptr);
    GetSettingsDialogs() = SettingsDialogs();
    PageStack.clear();
    CurrentPage = nullptr;
  }

  void OpenPage() {
    ASSERT_TRUE(page.CreatePage(&main));
    page.UpdateSoftKeys();
    ui.RunUntilIdle();
  }

  // Saves the main window's picture as screens/page/<name>.png.
  void Screenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "page";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  void Key(UINT vk, int repeats = 0) {
    ui.PostKey(vk, repeats);
    ui.RunUntilIdle();
  }

  std::vector<std::string> MenuRows() {
    std::vector<std::string> rows;
    MyListBox* menu = page.GetMenuList();
    if (menu == nullptr) return rows;
    for (UINT i = 0; i < menu->GetCellCount(); ++i) {
      CString text;
      menu->GetRowText(i, text);
      rows.push_back(Narrow(text) + "=" + std::to_string(menu->GetItemId(i)));
    }
    return rows;
  }

  std::string SettingsBytes() { return ReadFileBytes(settingsFile_.string()); }

  // Moves the clock one poll step per pause while a measuring engine's thread works in real
  // time, until done holds. The bound is real time and generous: a loaded machine or a
  // sanitizer build takes many times longer than a quiet one, but a measurement that never
  // gets there still fails instead of hanging.
  bool PollUntil(const std::function<bool()>& done, std::uint64_t stepMs, int pauseMs, int guardSeconds = 180) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui.AdvanceClock(stepMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
  }

  int width_;
  int height_;
  KeyStyleScope scope_;
  UiHarness ui;
  TempDir work_;
  std::filesystem::path settingsFile_;
  std::filesystem::path profiles_;
  MainWnd main;
  TestPage page;
};

// Style 2 (soft keys) at 1225 x 864 and style 1 (function buttons) at 1140 x 800.
class SoftKeyPage : public ScreenScene {
 protected:
  SoftKeyPage() : ScreenScene(2, 1225, 864) {}
};
class ButtonPage : public ScreenScene {
 protected:
  ButtonPage() : ScreenScene(1, 1140, 800) {}
};

}  // namespace pm::test
