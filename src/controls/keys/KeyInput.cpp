/*
 * Reads toggle states and injects key presses through SendInput, passing each sequence in one call
 * so that other input cannot come between its events.
 */
#include "controls/keys/KeyInput.h"

#include "platform/ui/Messages.h"

namespace {
INPUT KeyEvent(int virtualKey, bool up) {
  INPUT in;
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = static_cast<WORD>(virtualKey);
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}
}  // namespace

bool IsKeyToggled(int virtualKey) { return (GetKeyState(virtualKey) & 0x0001) != 0; }

void SetKeyToggle(int virtualKey, bool on) {
  if (IsKeyToggled(virtualKey) == on) return;
  const INPUT events[2] = {KeyEvent(virtualKey, false), KeyEvent(virtualKey, true)};
  SendInput(2, events, sizeof(INPUT));
}

// The two presses flip a lock key twice, so its toggle state ends as it began.
void SendKeyDoubleTap(int virtualKey) {
  const INPUT events[4] = {KeyEvent(virtualKey, false), KeyEvent(virtualKey, true), KeyEvent(virtualKey, false),
                           KeyEvent(virtualKey, true)};
  SendInput(4, events, sizeof(INPUT));
}
