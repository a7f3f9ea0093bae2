#include "platform/ui/UiHarness.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/base/PlatformLogSink.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/Wnd.h"

namespace pm {

namespace {
// A loop that never gets idle (a handler posting to itself) is stopped here.
constexpr int kMaxMessagesPerRun = 100000;
}  // namespace

UiHarness::UiHarness(int screenWidth, int screenHeight)
    : clockScope_(clock_), display_(screenWidth, screenHeight) {
  previousDisplay_ = SetThreadDisplay(&display_);
  MessageQueue::Current().idleHook = [this] { return OnIdle(); };
}

UiHarness::~UiHarness() {
  MessageQueue::Current().idleHook = nullptr;
  SetThreadDisplay(previousDisplay_);
}

void UiHarness::PostKey(UINT virtualKey, int repeats) {
  InputKey(virtualKey, true);
  for (int i = 0; i < repeats; ++i) InputKey(virtualKey, true);
  InputKey(virtualKey, false);
}

void UiHarness::PostKeyDown(UINT virtualKey) { InputKey(virtualKey, true); }
void UiHarness::PostKeyUp(UINT virtualKey) { InputKey(virtualKey, false); }
void UiHarness::PostChar(wchar_t ch) { InputChar(ch); }

void UiHarness::Tap(POINT point) {
  PressAt(point);
  ReleaseAt(point);
}

void UiHarness::PressAt(POINT point) { InputMouse(WM_LBUTTONDOWN, point); }
void UiHarness::MoveTo(POINT point) { InputMouse(WM_MOUSEMOVE, point); }
void UiHarness::ReleaseAt(POINT point) { InputMouse(WM_LBUTTONUP, point); }
void UiHarness::Wheel(POINT point, int delta) { InputWheel(point, delta); }

// A timer fires at most once per run. The clock stands while the test's thread runs, so a
// timer comes due again within a run only when another thread moved the clock (an engine
// pacing itself by sleeping on it): that tick waits for the next run instead of keeping a
// slow handler's queue busy for ever.
int UiHarness::RunUntilIdle() {
  MessageQueue& q = MessageQueue::Current();
  std::set<std::pair<HWND, WPARAM>> timersFired;
  int count = 0;
  MSG msg;
  while (q.Peek(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_TIMER && timersFired.count({msg.hwnd, msg.wParam}) != 0) break;
    if (!q.Peek(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_TIMER) timersFired.insert({msg.hwnd, msg.wParam});
    if (msg.message == WM_QUIT) {
      q.PostQuit(static_cast<int>(msg.wParam));
      break;
    }
    RouteMessage(&msg);
    if (++count >= kMaxMessagesPerRun) {
      PlatformLogSink::Write(L"UiHarness: the queue did not get idle");
      break;
    }
  }
  q.PresentDirty();
  return count;
}

void UiHarness::AdvanceClock(std::uint64_t ms) {
  MessageQueue& q = MessageQueue::Current();
  const std::uint64_t target = clock_.SteadyMs() + ms;
  RunUntilIdle();
  for (;;) {
    const std::uint64_t now = clock_.SteadyMs();
    const std::uint64_t next = q.NextTimerDue();
    if (next > target) break;
    if (next > now) clock_.AdvanceMs(next - now);
    RunUntilIdle();
  }
  const std::uint64_t now = clock_.SteadyMs();
  if (target > now) clock_.AdvanceMs(target - now);
  RunUntilIdle();
}

void UiHarness::ScriptKey(UINT virtualKey) {
  script_.push_back([this, virtualKey] { PostKey(virtualKey); });
}
void UiHarness::ScriptChar(wchar_t ch) {
  script_.push_back([this, ch] { PostChar(ch); });
}
void UiHarness::ScriptTap(POINT point) {
  script_.push_back([this, point] { Tap(point); });
}
void UiHarness::ScriptAdvance(std::uint64_t ms) {
  script_.push_back([this, ms] { clock_.AdvanceMs(ms); });
}
void UiHarness::ScriptCall(std::function<void()> step) { script_.push_back(std::move(step)); }

bool UiHarness::OnIdle() {
  MessageQueue& q = MessageQueue::Current();
  if (!script_.empty()) {
    std::function<void()> step = std::move(script_.front());
    script_.pop_front();
    step();
    return true;
  }
  for (auto it = q.modalLoops.rbegin(); it != q.modalLoops.rend(); ++it) {
    if ((*it)->ended) continue;
    ++exhausted_;
    PlatformLogSink::Write(L"UiHarness: a modal loop waits and the script is empty; the loop is ended");
    (*it)->ended = true;
    (*it)->result = kScriptExhausted;
    MSG wake;
    q.Post(wake);  // a thread message that lets the waiting loop look again
    return true;
  }
  return false;
}

Surface UiHarness::Capture(CWnd& wnd) { return CaptureWindowPicture(wnd, true); }

bool UiHarness::SaveWindowPng(CWnd& wnd, const std::wstring& path) {
  Surface picture = Capture(wnd);
  if (picture.IsEmpty()) return false;
  return SaveImageFile(picture, path, ImageFormat::Png) == ImageError::None;
}

}  // namespace pm
