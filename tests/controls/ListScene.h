#pragma once
// The scene of the grid and list tests: the new interface style on a 1280 x 1024 screen (theme,
// layout, soft-key bar), a main window and an owner window that records the notices of the
// grids placed on it. Screenshots go into the build folder's screens/lists-menus/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/KeyStyleFixture.h"
#include "controls/lists/MyCell.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"

namespace pm::test {

struct Notice {
  UINT message;
  WPARAM kind;
  LPARAM id;
  bool operator==(const Notice&) const = default;
};

// A window that keeps every grid notice posted to it.
class NoticeOwner : public SolidWnd {
 public:
  NoticeOwner() : SolidWnd(RGB(200, 200, 200)) {}
  std::vector<Notice> notices;
  void Listen() {
    for (UINT message : {0x8005u, 0x8006u, 0x8024u}) {
      SetMessageHandler(message, [this, message](WPARAM w, LPARAM l) -> LRESULT {
        notices.push_back({message, w, l});
        return 0;
      });
    }
  }
};

// A cell of a given size that draws a plain fill (dark when current).
class PlainCell : public MyCell {
 public:
  PlainCell(int width, int height, UINT cellId, bool focusable = true) {
    preferredWidth = width;
    preferredHeight = height;
    id = cellId;
    canTakeFocus = focusable ? 1 : 0;
  }
  void Draw(CDC& dc, const RECT& r, bool isCurrent) override;
  CString GetText() const override { return CString(); }
  static constexpr COLORREF kFill = RGB(250, 240, 200);
  static constexpr COLORREF kCurrentFill = RGB(20, 60, 160);
};

// The main window: takes the instrument keypad's keys (F13 to F24) before any window below it.
class KeypadMain : public SolidWnd {
 public:
  KeypadMain() : SolidWnd(RGB(40, 40, 40)) {}
  int keypadKeys = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam >= VK_F13 && msg->wParam <= VK_F24) {
      ++keypadKeys;
      return TRUE;
    }
    return FALSE;
  }
};

class ListScene : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  explicit ListScene(int style = 2) : style_(style), scope_(style, kWidth, kHeight, ProgramSkinFolder()) {}

  void SetUp() override;
  void TearDown() override;

  // Saves the main window's picture as screens/lists-menus/<name>.png.
  void Screenshot(const std::string& name);
  // Notices posted since the last call, and forgets them.
  std::vector<Notice> TakeNotices();

  int style_;
  KeyStyleScope scope_;
  pm::UiHarness ui{kWidth, kHeight};
  KeypadMain main;
  NoticeOwner owner;
};

}  // namespace pm::test
