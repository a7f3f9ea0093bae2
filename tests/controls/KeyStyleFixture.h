#pragma once
// The key tests' world: the global options, the program's own skin, the main layout and the
// theme for one interface style on a screen of the given size, a main window of the layout's
// client size with a page window over the page area, and, in style 2, the soft-key bar; in
// styles 0 and 1 the function buttons with the standard panel attached. Everything is put back
// afterwards, so one test process runs both key modes in turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/Skin.h"
#include "controls/SolidWnd.h"
#include "controls/Theme.h"
#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace pm::test {

// The program's skin folder of the source tree.
inline std::wstring ProgramSkinFolder() {
#ifdef PM_SOURCE_DIR
  return (std::filesystem::path(PM_SOURCE_DIR) / "data" / "skins").lexically_normal().wstring();
#else
  return (std::filesystem::path(PM_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "skins").lexically_normal().wstring();
#endif
}

// Screenshots of the key tests go to the build folder's screens/soft-keys/.
inline std::wstring ScreenshotPath(const std::wstring& name) {
  const std::filesystem::path folder = std::filesystem::path(PM_SCREENS_DIR) / "soft-keys";
  std::filesystem::create_directories(folder);
  return (folder / name).wstring();
}

// A page that hands every key-down to the bar first, as the page framework does, and keeps
// what the bar answered.
class KeyPage : public SolidWnd {
 public:
  KeyPage() : SolidWnd(RGB(112, 112, 112)) {}
  std::vector<bool> taken;
  std::vector<UINT> keys;

 protected:
  void OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) override {
    keys.push_back(key);
    taken.push_back(GetSoftKeyBar().HandleKey(key, lastKeyData_));
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) lastKeyData_ = lParam;
    if (message == WM_SYSKEYDOWN) {
      OnKeyDown(static_cast<UINT>(wParam), 1, 0);
      return 0;
    }
    return SolidWnd::WindowProc(message, wParam, lParam);
  }

 private:
  LPARAM lastKeyData_ = 0;
};

// The global options, skin, main layout and theme of one interface style on a screen of the
// given size, put back at the end.
class KeyStyleScope {
 public:
  KeyStyleScope(int style, int screenWidth, int screenHeight, const std::wstring& skinFolder) {
    g_TextCatalogue.RegisterAll();
    InstrumentGlobals& globals = GetInstrumentGlobals();
    globals.interfaceStyle = style;
    globals.virtualUseWindow = true;
    globals.colorScheme = 0;
    GetSkin().Load(skinFolder, skinFolder);
    MainLayout& layout = GetMainLayout();
    layout = MainLayout();
    layout.Init(style, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = screenWidth;
    screen.screenHeight = screen.virtualHeight = screenHeight;
    layout.Arrange(screen);
    InitGuiTheme();
  }
  ~KeyStyleScope() {
    GetInstrumentGlobals() = savedGlobals_;
    GetMainLayout() = savedLayout_;
    GetSkin() = savedSkin_;
    ReleaseTheme();
  }
  KeyStyleScope(const KeyStyleScope&) = delete;
  KeyStyleScope& operator=(const KeyStyleScope&) = delete;

 private:
  InstrumentGlobals savedGlobals_ = GetInstrumentGlobals();
  MainLayout savedLayout_ = GetMainLayout();
  Skin savedSkin_ = GetSkin();
};

// Makes the keys of the style on the main window: the soft-key bar in style 2, else the
// function buttons with the standard panel attached and the key labels. UndoKeys removes them.
inline void MakeKeys(int style, CWnd& main) {
  LoadButtonBitmaps();
  if (style >= 2) {
    GetSoftKeyBar().CreateWindows(&main);
    return;
  }
  GetBtnWindows().CreateButtons(&main);
  GetStandardPanel().Attach(&GetBtnWindows());
  GetStandardPanel().ResetEnabled(1);
  CreateButtonLabels(&main);
}

inline void UndoKeys() {
  GetSoftKeyBar().DestroyWindows();
  DestroyButtonLabels();
  GetBtnWindows().DestroyButtons();
  SetKeyboardPanelActive(false);
  GetStandardPanel().Attach(nullptr);
  GetKeyboardPanel().Attach(nullptr);
  FreeButtonBitmaps();
}

class KeyStyleFixture {
 public:
  KeyStyleFixture(int style, int screenWidth, int screenHeight, const std::wstring& skinFolder = ProgramSkinFolder())
      : scope_(style, screenWidth, screenHeight, skinFolder), ui(screenWidth, screenHeight) {
    const MainLayout& layout = GetMainLayout();
    main.MakeTop(CRect(0, 0, layout.width, layout.height));
    pm::SetMainWindow(&main);
    page.MakeChild(&main, PageArea);
    page.SetFocus();
    MakeKeys(style, main);
    ui.RunUntilIdle();
  }
  ~KeyStyleFixture() {
    UndoKeys();
    page.DestroyWindow();
    pm::SetMainWindow(nullptr);
    main.DestroyWindow();
  }
  KeyStyleFixture(const KeyStyleFixture&) = delete;
  KeyStyleFixture& operator=(const KeyStyleFixture&) = delete;

  COLORREF Pixel(int x, int y) { return ui.Capture(main).ColorAt(x, y); }

 private:
  KeyStyleScope scope_;

 public:
  pm::UiHarness ui;
  SolidWnd main{RGB(40, 40, 40)};
  KeyPage page;
};

}  // namespace pm::test
