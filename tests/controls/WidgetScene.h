#pragma once
// The widget tests' world: the key test world of one interface style (options, skin, main
// layout, theme, keys) on a screen of the sizes, and a double-buffered window that
// paints whatever a test hands it, with its paints counted. Screenshots go into the build
// folder's screens/widgets/.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "controls/CWndDoubleBuffer.h"
#include "controls/KeyStyleFixture.h"
#include "platform/ui/UiHarness.h"

namespace pm::test {

// Screen sizes: style 2 on 1280 x 1024, the classic styles on 1140 x 800.
inline int WidgetScreenWidth(int style) { return style >= 2 ? 1280 : 1140; }
inline int WidgetScreenHeight(int style) { return style >= 2 ? 1024 : 800; }

inline std::wstring WidgetScreenshotPath(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(PM_SCREENS_DIR) / "widgets";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).wstring();
}

// A window whose picture is whatever the painter draws, on a plain background.
class PainterWnd : public CWndDoubleBuffer {
 public:
  explicit PainterWnd(COLORREF background = RGB(255, 255, 255)) : background_(background) {}
  std::function<void(CDC*)> painter;
  int draws = 0;

  void Draw(CDC* dc) override {
    ++draws;
    dc->FillSolidRect(&m_clientRect, background_);
    if (painter) painter(dc);
  }
  CDC* MemoryDc() { return &m_memDC; }

 private:
  COLORREF background_;
};

// The key world of a style with its main window and page, at the screen size.
class WidgetStyleFixture : public KeyStyleFixture {
 public:
  explicit WidgetStyleFixture(int style)
      : KeyStyleFixture(style, WidgetScreenWidth(style), WidgetScreenHeight(style)) {}

  void Screenshot(CWnd& wnd, const std::string& name) {
    EXPECT_TRUE(ui.SaveWindowPng(wnd, WidgetScreenshotPath(name))) << name;
  }
};

}  // namespace pm::test
