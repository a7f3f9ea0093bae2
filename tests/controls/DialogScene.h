#pragma once
// The scene of the dialog tests: a main window of the interface style laid out for a
// 1280 x 1024 screen, the theme filled for it, the catalogue texts bound, and a page
// window over the page area that counts the keys it sees. Screenshots go into the build
// folder's screens/dialog-base/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace pm::test {

// A window that fills itself with one colour and counts what reaches it.
class CountingWnd : public CWnd {
 public:
  explicit CountingWnd(COLORREF fill) : fill_(fill) {}
  ~CountingWnd() override { DestroyWindow(); }
  int keys = 0;
  int chars = 0;
  int keypadKeys = 0;  // F13 to F24 seen by PreTranslateMessage

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam >= VK_F13 && msg->wParam <= VK_F24) {
      ++keypadKeys;
      return TRUE;
    }
    return FALSE;
  }

 protected:
  void OnKeyDown(UINT, UINT, UINT) override { ++keys; }
  void OnChar(UINT, UINT, UINT) override { ++chars; }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, fill_);
  }

 private:
  COLORREF fill_;
};

class DialogScene : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  explicit DialogScene(int style = 2) : style_(style) {}

  void SetUp() override {
    g_TextCatalogue.RegisterAll();
    GetInstrumentGlobals().interfaceStyle = style_;
    GetInstrumentGlobals().virtualUseWindow = false;
    MainLayout& layout = GetMainLayout();
    layout = MainLayout();
    layout.Init(style_, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = kWidth;
    screen.screenHeight = screen.virtualHeight = kHeight;
    layout.Arrange(screen);
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0));
    pm::SetMainWindow(&main);
    InitGuiTheme();
    ASSERT_TRUE(page.Create(nullptr, L"page", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(PageArea), &main, 5));
    page.SetFocus();
    ui.RunUntilIdle();
  }

  void TearDown() override {
    page.DestroyWindow();
    main.DestroyWindow();
    pm::SetMainWindow(nullptr);
    GetInstrumentGlobals() = savedGlobals_;
    GetMainLayout() = savedLayout_;
    ReleaseTheme();
  }

  // Saves the main window's picture as screens/dialog-base/<name>.png.
  void Screenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "dialog-base";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    EXPECT_TRUE(ui.SaveWindowPng(main, file.wstring())) << name;
  }

  int style_;
  InstrumentGlobals savedGlobals_ = GetInstrumentGlobals();
  MainLayout savedLayout_ = GetMainLayout();
  pm::UiHarness ui{kWidth, kHeight};
  CountingWnd main{RGB(90, 90, 90)};
  CountingWnd page{RGB(236, 233, 216)};
};

}  // namespace pm::test
