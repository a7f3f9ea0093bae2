// The soft-key bar of style 2 on a real X server (a virtual one that xvfb-run starts around
// this program): a click on the F2 key window (the left button stands for a touch) runs the
// callback bound to key 0 once, and the F3 key pressed on the keyboard runs key 1's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "common/RunProgram.h"
#include "controls/DesktopScene.h"
#include "controls/keys/Ftion.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::RunProgram;

struct Counter {
  int runs = 0;
  void Run() { ++runs; }
};

using pm::test::PumpUntil;

TEST(SoftKeyXvfb, AClickOnAKeyWindowAndAKeyPressRunTheBoundCallbacks) {
  pm::test::DesktopScene<pm::test::SolidWnd, pm::test::KeyPage> scene;
  ASSERT_TRUE(scene.Open(L"Panel Mirror soft-key test"));
  pm::SdlDisplay& display = scene.display;
  scene.page.SetFocus();
  SoftKeyBar& bar = GetSoftKeyBar();
  Counter first, second;
  FtionVoid<Counter> f2{&first, &Counter::Run, false};
  FtionVoid<Counter> f3{&second, &Counter::Run, false};
  bar.SetKeyLabel(0, L"Start", true, nullptr, &f2);
  bar.SetKeyLabel(1, L"Stop", true, nullptr, &f3);
  PumpUntil(display, [] { return false; }, 300);

  // The middle of key 0's window in the desktop window (the main window's client area).
  CRect key;
  bar.KeyWindow(0).GetWindowRect(&key);
  const CPoint centre = key.CenterPoint();
  bool clicked = false;
  for (int attempt = 0; attempt < 10 && !clicked; ++attempt) {
    const std::string id = std::to_string(display.NativeWindowId());
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, std::to_string(centre.x), std::to_string(centre.y),
                          "click", "1"}),
              0);
    clicked = PumpUntil(display, [&] { return first.runs > 0; }, 1000);
  }
  ASSERT_TRUE(clicked);
  PumpUntil(display, [] { return false; }, 700);  // past the first repeat delay
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 0);

  bool pressed = false;
  for (int attempt = 0; attempt < 10 && !pressed; ++attempt) {
    const std::string id = std::to_string(display.NativeWindowId());
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", id, "key", "F3"}), 0);
    pressed = PumpUntil(display, [&] { return second.runs > 0; }, 1000);
  }
  ASSERT_TRUE(pressed);
  PumpUntil(display, [] { return false; }, 200);
  EXPECT_EQ(second.runs, 1);
  EXPECT_EQ(first.runs, 1);
}

}  // namespace
