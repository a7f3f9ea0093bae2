#pragma once
// The desktop world of the flows that run on a real X server (a virtual one that xvfb-run starts
// around the test program): the interface style 2 on a 1280 x 1024 screen, a main window of the
// layout's client size with a page window over the page area, shown in a desktop window, made
// the thread's display and main window, with the soft-key bar on it. Everything is undone in
// reverse when the scene ends, also after a failed assertion.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "common/SdlPump.h"
#include "controls/KeyStyleFixture.h"
#include "controls/SolidWnd.h"
#include "platform/ui/SdlDisplay.h"

namespace pm::test {

// Main and Page are the windows of the test: made from the display (a main window that presses
// keys itself), from a fill colour, or without arguments.
template <class Main = SolidWnd, class Page = SolidWnd>
class DesktopScene {
 public:
  DesktopScene() = default;
  ~DesktopScene() {
    if (!opened_) return;
    UndoKeys();
    pm::SetMainWindow(nullptr);
    pm::SetThreadDisplay(previous_);
  }
  DesktopScene(const DesktopScene&) = delete;
  DesktopScene& operator=(const DesktopScene&) = delete;

  // Makes the windows, shows the main one on the desktop under that title, makes the keys and
  // lets the desktop show the window.
  ::testing::AssertionResult Open(const wchar_t* title) {
    if (std::getenv("DISPLAY") == nullptr) {
      return ::testing::AssertionFailure() << "needs an X server (run through xvfb-run)";
    }
    const MainLayout& layout = GetMainLayout();
    if (!main.MakeTop(CRect(0, 0, layout.width, layout.height))) {
      return ::testing::AssertionFailure() << "no main window";
    }
    if (!page.MakeChild(&main, PageArea)) return ::testing::AssertionFailure() << "no page window";
    if (!display.Open(main, title)) return ::testing::AssertionFailure() << "no desktop window";
    previous_ = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&main);
    opened_ = true;
    MakeKeys(2, main);
    Pump(display, 300);
    return ::testing::AssertionSuccess();
  }

  std::string WindowId() const { return std::to_string(display.NativeWindowId()); }

 private:
  template <class W>
  static W Make(pm::SdlDisplay& display, COLORREF fill) {
    if constexpr (std::is_constructible_v<W, pm::SdlDisplay&>) {
      return W(display);
    } else if constexpr (std::is_constructible_v<W, COLORREF>) {
      return W(fill);
    } else {
      return W();
    }
  }

  KeyStyleScope style_{2, 1280, 1024, ProgramSkinFolder()};

 public:
  pm::SdlDisplay display;
  Main main = Make<Main>(display, RGB(40, 40, 40));
  Page page = Make<Page>(display, RGB(236, 233, 216));

 private:
  pm::Display* previous_ = nullptr;
  bool opened_ = false;
};

}  // namespace pm::test
