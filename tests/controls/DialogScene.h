#pragma once
// The scene of the dialog tests: the key test world of one interface style on a 1280 x 1024
// screen (options, skin, layout, theme, the soft-key bar or the function buttons), a main
// window that takes the instrument keypad's keys (F13 to F24) in PreTranslateMessage, and a
// page over the page area that counts the keys and characters reaching it. Screenshots go
// into the build folder's screens/dialog-base/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/KeyStyleFixture.h"
#include "controls/draw/WindowHelpers.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace pm::test {

// A window that fills itself with one colour and counts what reaches it.
class CountingWnd : public CWnd {
 public:
  explicit CountingWnd(COLORREF fill) : fill_(fill) {}
  ~CountingWnd() override { DestroyWindow(); }
  int keys = 0;
  int chars = 0;
  int keypadKeys = 0;  // F13 to F24 taken in PreTranslateMessage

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

  explicit DialogScene(int style = 2) : style_(style), scope_(style, kWidth, kHeight, ProgramSkinFolder()) {}

  void SetUp() override {
    const MainLayout& layout = GetMainLayout();
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height),
                              nullptr, 0));
    pm::SetMainWindow(&main);
    ASSERT_TRUE(page.Create(nullptr, L"page", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(PageArea), &main, 5));
    page.SetFocus();
    MakeKeys(style_, main);
    ui.RunUntilIdle();
  }

  void TearDown() override {
    UndoKeys();
    page.DestroyWindow();
    main.DestroyWindow();
    pm::SetMainWindow(nullptr);
  }

  // The open window of that kind among the main window's descendants, or null.
  template <class T>
  T* FindOpen() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
  }

  // Saves the main window's picture as screens/dialog-base/<name>.png.
  void Screenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "dialog-base";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  int style_;
  KeyStyleScope scope_;
  pm::UiHarness ui{kWidth, kHeight};
  CountingWnd main{RGB(40, 40, 40)};
  CountingWnd page{RGB(236, 233, 216)};
};

// The same scene in the classic style (function buttons).
class ButtonDialogScene : public DialogScene {
 protected:
  ButtonDialogScene() : DialogScene(0) {}
};

}  // namespace pm::test
