// The SDL display on a real X server (a virtual one, started around this program by xvfb-run):
// a window tree is shown in a desktop window, a key pressed through the X server arrives as
// WM_KEYDOWN at the focus window, text typed in a desktop keyboard layout arrives whole as
// WM_CHAR, and the picture read back from the server is the drawn tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/SdlPump.h"
#include "common/Slowdown.h"
#include "common/RunProgram.h"
#include "platform/ui/SdlDisplay.h"
#include "ProbeWnd.h"


using pm::test::ProbeWnd;
using pm::test::RunProgram;

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);

using pm::test::PumpUntil;

// Gives the display's X window the focus and presses F5 until the key reaches the probe. The
// window id is asked anew each time: showing the first picture may make SDL replace the X
// window.
bool FocusAndProbe(pm::SdlDisplay& display, ProbeWnd& probe) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string id = std::to_string(display.NativeWindowId());
    if (id != "0" && RunProgram({"xdotool", "windowfocus", id, "key", "F5"}) == 0 &&
        PumpUntil(display, [&] { return !probe.keyDowns.empty(); }, 1000))
      return true;
    // A window not yet mapped refuses the focus at once: give the server time before the
    // next attempt, or a loaded machine uses up every attempt in a moment.
    PumpUntil(display, [] { return false; }, 300);
  }
  return false;
}

}  // namespace

TEST(XvfbWindow, KeyFromTheServerArrivesAndTheShownPictureIsTheWindow) {
  // ctest runs this under xvfb-run; without a display the test must fail, not pass unseen.
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  ProbeWnd top("top", nullptr, kRed);
  ProbeWnd child("child", nullptr, kGreen);
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 240, 160)));
  ASSERT_TRUE(child.MakeChild(&top, CRect(40, 30, 140, 90)));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(top, L"Panel Mirror window test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&top);
  child.SetFocus();

  PumpUntil(display, [] { return false; }, 300);  // let the window be mapped and painted
  ASSERT_TRUE(FocusAndProbe(display, child));
  EXPECT_EQ(child.keyDowns[0], VK_F5);
  EXPECT_TRUE(top.keyDowns.empty());

  PumpUntil(display, [] { return false; }, 200);
  const pm::Surface shown = display.ReadBackFromServer();
  ASSERT_EQ(shown.Width(), 240);
  ASSERT_EQ(shown.Height(), 160);
  EXPECT_EQ(shown.ColorAt(5, 5), kRed);
  EXPECT_EQ(shown.ColorAt(239, 159), kRed);
  EXPECT_EQ(shown.ColorAt(40, 30), kGreen);
  EXPECT_EQ(shown.ColorAt(139, 89), kGreen);
  EXPECT_EQ(shown.ColorAt(140, 90), kRed);

  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}

// Keys that reach the program together (typed ahead while it was busy) each go to the window
// that has the focus when the program comes to them: the key after one that moves the focus
// (as a key opening a menu does) reaches the new focus, not the window that had it when both
// were read from the server.
TEST(XvfbWindow, KeysTypedAheadReachTheWindowTheKeyBeforeThemFocused) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  ProbeWnd top("top", nullptr, kRed);
  ProbeWnd child("child", nullptr, kGreen);
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 240, 160)));
  ASSERT_TRUE(child.MakeChild(&top, CRect(40, 30, 140, 90)));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(top, L"Panel Mirror typing-ahead test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&top);
  top.SetFocus();
  PumpUntil(display, [] { return false; }, 300);
  ASSERT_TRUE(FocusAndProbe(display, top));
  top.keyDowns.clear();
  top.onKey = [&](UINT key) {
    if (key == VK_F6) child.SetFocus();
  };
  // Nothing is pumped while xdotool presses the keys: the program reads all of them at once.
  ASSERT_EQ(RunProgram({"xdotool", "key", "F6", "Return", "Tab"}), 0);
  PumpUntil(display, [&] { return child.keyDowns.size() + top.keyDowns.size() >= 3; }, 10000);
  EXPECT_EQ(top.keyDowns, (std::vector<UINT>{VK_F6}));
  EXPECT_EQ(child.keyDowns, (std::vector<UINT>{VK_RETURN, VK_TAB}));
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}

// A tool driving the program by its desktop window asks to be told when the program has done
// with what it sent: the answer comes once the keys before the request are handled and what
// they changed is shown, while the program waits in its message loop.
// Asked twice: first of an otherwise idle window, then while a timer that repaints the
// window is always due (a live page whose repaint takes longer than its tick), so that the
// queue never goes idle: the answer still comes once the key is handled and shown.
TEST(XvfbWindow, ASyncIsAnsweredOnceTheInputBeforeItIsHandledAndShown) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  constexpr COLORREF kBlue = RGB(0, 0, 200);
  constexpr COLORREF kGreen = RGB(0, 160, 0);
  constexpr UINT kEnd = WM_APP + 5;
  constexpr UINT kBusy = WM_APP + 6;
  ProbeWnd top("top", nullptr, kRed);
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 200, 100)));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(top, L"Panel Mirror sync test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&top);
  top.SetFocus();
  PumpUntil(display, [] { return false; }, 300);
  ASSERT_TRUE(FocusAndProbe(display, top));
  top.keyDowns.clear();
  top.onKey = [&](UINT key) {
    if (key != VK_F7 && key != VK_F8) return;
    top.fill_ = key == VK_F7 ? kBlue : kGreen;
    top.Invalidate();
  };
  std::atomic<int> ticks{0};
  top.onTimer = [&](UINT_PTR) {
    ++ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // longer than the shortest tick
    top.Invalidate();
  };
  top.onApp = [&](UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == kEnd) top.EndModalLoop(1);
    if (message == kBusy) top.SetTimer(1, 1, nullptr);
    return 0;
  };
  const std::uint64_t id = display.NativeWindowId();
  ASSERT_EQ(pm::SdlDisplay::SyncAnswer(id), -1) << "no answer before a request";
  EXPECT_EQ(pm::SdlDisplay::SyncAnswer(1), -2) << "no such window";
  // The answers are looked for beside the window's own loop, as a tool does; the picture the
  // server shows at each answer is kept.
  pm::Surface shown[2];
  bool answered[2] = {false, false};
  std::thread tool([&] {
    const char* keys[2] = {"F7", "F8"};
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        top.PostMessage(kBusy);
        const auto busy = std::chrono::steady_clock::now() + std::chrono::seconds(30) * pm::test::kSlowdown;
        while (ticks < 3 && std::chrono::steady_clock::now() < busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (RunProgram({"xdotool", "key", keys[round]}) != 0) break;
      const auto serial = static_cast<std::uint32_t>(7 + round);
      if (!pm::SdlDisplay::RequestSync(id, serial)) break;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30) * pm::test::kSlowdown;
      while (!answered[round] && std::chrono::steady_clock::now() < end) {
        if (pm::SdlDisplay::SyncAnswer(id) == serial) {
          shown[round] = pm::SdlDisplay::ReadWindowFromServer(id);
          answered[round] = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (!answered[round]) break;
    }
    top.PostMessage(kEnd);
  });
  top.RunModalLoop();
  tool.join();
  top.KillTimer(1);
  EXPECT_TRUE(answered[0]);
  EXPECT_TRUE(answered[1]) << "no answer while a due timer kept the queue busy";
  EXPECT_EQ(top.keyDowns, (std::vector<UINT>{VK_F7, VK_F8}));
  ASSERT_FALSE(shown[0].IsEmpty());
  EXPECT_EQ(shown[0].ColorAt(100, 50), kBlue);
  ASSERT_FALSE(shown[1].IsEmpty());
  EXPECT_EQ(shown[1].ColorAt(100, 50), kGreen);
  EXPECT_GT(top.timers.size(), 1u);
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}

TEST(XvfbWindow, TextTypedInADesktopLayoutArrivesWhole) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  // The server's layout (set up by the test's build) has these letters on keys of their own;
  // the punctuation sits where a US keyboard has it, which a US character map of virtual keys
  // would not know. One WM_CHAR per UTF-16 unit.
  const std::wstring typed = L"aZ5/=;\u00E9\u00FC\u010D.";
  ProbeWnd top("top", nullptr, kRed);
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 200, 100)));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(top, L"Panel Mirror typing test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&top);
  top.SetFocus();
  PumpUntil(display, [] { return false; }, 300);
  // Typing starts only once a key is seen to arrive: on a loaded machine the window may still
  // be replaced or without the keyboard focus after the first wait.
  ASSERT_TRUE(FocusAndProbe(display, top));
  top.keyDowns.clear();
  top.chars.clear();
  ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "30", "aZ5/=;\xC3\xA9\xC3\xBC\xC4\x8D."}), 0);
  PumpUntil(display, [&] { return top.chars.size() >= typed.size(); }, 10000);
  PumpUntil(display, [] { return false; }, 100);
  EXPECT_EQ(std::wstring(top.chars.begin(), top.chars.end()), typed);
  // The punctuation keys are the PC keyboard's virtual keys, and so are the keypad's (Num Lock
  // off: its navigation meaning).
  auto pressed = [&](UINT vk) { return std::count(top.keyDowns.begin(), top.keyDowns.end(), vk) > 0; };
  EXPECT_TRUE(pressed(VK_OEM_2));
  EXPECT_TRUE(pressed(VK_OEM_PLUS));
  EXPECT_TRUE(pressed(VK_OEM_1));
  top.keyDowns.clear();
  ASSERT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "KP_Divide", "KP_End", "KP_Enter"}), 0);
  PumpUntil(display, [&] { return top.keyDowns.size() >= 3; }, 10000);
  EXPECT_EQ(top.keyDowns, (std::vector<UINT>{VK_DIVIDE, VK_END, VK_RETURN}));
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}
