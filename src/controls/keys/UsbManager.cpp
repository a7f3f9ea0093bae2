/*
 * Sends commands to the keypad one at a time by injecting lock-key presses, and holds later ones
 * until the running one ends. Register fills steps_ and Start rewinds position_; Tick then sends
 * one step per period and goes on counting while an answer is awaited. Confirm either ends the
 * command through Finish, which feeds the next waiting argument back into Register, or has it sent
 * again through Restart. steps_ stays loaded through restarts, so Index() and Argument() name the
 * running command while busy_ is set.
 */
#include "controls/keys/UsbManager.h"

#include <vector>

#include "boards/BoardProcessValues.h"
#include "controls/keys/KeyInput.h"
#include "core/log/Logger.h"
#include "platform/base/WinTime.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr UINT kLockKeys[3] = {VK_NUMLOCK, VK_CAPITAL, VK_SCROLL};
constexpr const wchar_t* kLockNames[3] = {L"VK_NUMLOCK", L"VK_CAPITAL", L"VK_SCROLL"};

bool InCommandRange(int value) { return value >= 1 && value <= UsbManager::kSlotCount; }

}  // namespace

UsbManager& GetUsbManager() {
  static UsbManager manager;
  return manager;
}

void UsbManager::Register(int index, int argument) {
  MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: registering cmd %d, %d", index, argument);
  const bool indexOk = InCommandRange(index);
  const bool argumentOk = InCommandRange(argument);
  if (!indexOk) MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: triplet1 error");
  if (!argumentOk) MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: triplet2 error");
  // A value outside 1 to 6 has no slot and no meaning to the keypad: nothing is queued or sent.
  if (!indexOk || !argumentOk) return;
  if (busy_) {
    if (index == Index() && argument == Argument()) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: cmd removed for redundancy");
      // The running command already delivers this value, so an older waiting argument for the
      // index would only undo it. With (3, 3) running and 4 waiting in slot 3, a new (3, 3) clears
      // the slot and 3 stays the last value sent.
      queue_[static_cast<std::size_t>(index - 1)] = 0;
    } else {
      MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: cmd delayed");
      queue_[static_cast<std::size_t>(index - 1)] = argument;
    }
    Publish();
    return;
  }
  steps_ = {7, 7, index, index, argument, argument};
  // Reset here and not in Start, which Restart calls too: the count has to last over all attempts
  // of one command.
  restarts_ = 0;
  for (std::size_t k = 0; k < 3; ++k) expectedLamps_[k] = IsKeyToggled(kLockKeys[k]);
  Start();
}

void UsbManager::Start() {
  busy_ = true;
  MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: starting cmd %d, %d", Index(), Argument());
  lastTick_ = 0;
  restartPending_ = false;
  position_ = 0;
  Publish();
  PostToMainWindow(0);
}

void UsbManager::Tick() {
  if (!busy_) return;
  const DWORD now = GetTickCount();
  if (now - lastTick_ < kTickMs) return;
  lastTick_ = now;
  if (position_ < kStepCount) {
    // Before an even position the earlier pairs are complete, so each lock key was pressed an even
    // number of times and the lamps match expectedLamps_ unless something else toggled one. A
    // mismatch is only logged.
    if (position_ % 2 == 0) CheckLocks();
    const int value = steps_[static_cast<std::size_t>(position_)];
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: tick %d", value);
    if (!SendStep(value)) {
      Restart();
      return;
    }
  }
  ++position_;
  if (restartPending_) {
    Start();
    return;
  }
  // Positions 6 to 19 only wait for the answer. At 20, about one second at 50 ms a tick, the
  // command's own code is passed to Confirm, which finishes it without a retry.
  if (position_ >= kTimeoutTicks) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: timeout while sending %d, %d", Index(), Argument());
    Confirm(Index());
  }
}

void UsbManager::Restart() {
  // A keypad that never leaves its error state (or input that never goes out) would keep
  // the link busy and every board connection waiting: the command is given up instead.
  if (++restarts_ > kMaxRestarts) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: cmd %d, %d dropped", Index(), Argument());
    // Half-way through a pair the lamps are toggled: the pair's second value puts them back.
    if (position_ % 2 == 1 && position_ < kStepCount) SendStep(steps_[static_cast<std::size_t>(position_)]);
    Finish();
    return;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: restarting cmd %d, %d", Index(), Argument());
  if (position_ % 2 == 1) {
    // The lamps are toggled half-way through a pair: the next tick sends the pair's second
    // value first, so they are back in their start states when the command begins again.
    restartPending_ = true;
    return;
  }
  Start();
}

void UsbManager::Confirm(int code) {
  if (!busy_) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: confirm %d", code);
  if (code == 7) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: error state");
    Restart();
    return;
  }
  if (code != Index()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: confirm error (%d received, %d expected)", code, Index());
    Restart();
    return;
  }
  // After the sixth step position_ is 6, the first value at which the answer counts. The right
  // code at 5 or less is logged and the sending goes on.
  if (position_ > kStepCount - 1) {
    Finish();
    return;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: unexpected confirm");
}

void UsbManager::ConfirmIfCurrent(int code) {
  if (busy_ && Index() == code) Confirm(code);
}

void UsbManager::Finish() {
  busy_ = false;
  restartPending_ = false;
  CheckLocks();
  // The lowest index goes first, not the earliest arrival. busy_ is already false and the slot is
  // emptied before the call, so Register starts the command instead of queueing it again.
  for (int index = 1; index <= kSlotCount; ++index) {
    int& slot = queue_[static_cast<std::size_t>(index - 1)];
    if (slot == 0) continue;
    const int argument = slot;
    slot = 0;
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: from stack");
    Register(index, argument);
    return;
  }
  Publish();
  PostToMainWindow(1);
}

bool UsbManager::IsBusy() const {
  if (busy_) return true;
  for (int argument : queue_) {
    if (argument != 0) return true;
  }
  return false;
}

void UsbManager::SendKeyboardOption(bool on) { Register(3, on ? 3 : 4); }

int UsbManager::GetQueuedArgument(int index) const {
  // 0 marks an empty slot, which no valid argument can be, and is also the answer for an index out
  // of range.
  return InCommandRange(index) ? queue_[static_cast<std::size_t>(index - 1)] : 0;
}

bool UsbManager::SendStep(int value) {
  // Value 5 has bits 0 and 2 and gives four events: Num Lock down and up, then Scroll Lock down
  // and up. Sending the same value again toggles both lamps back.
  std::vector<INPUT> events;
  for (std::size_t bit = 0; bit < 3; ++bit) {
    if ((value & (1 << bit)) == 0) continue;
    INPUT press;
    press.type = INPUT_KEYBOARD;
    press.ki.wVk = static_cast<WORD>(kLockKeys[bit]);
    INPUT release = press;
    release.ki.dwFlags = KEYEVENTF_KEYUP;
    events.push_back(press);
    events.push_back(release);
  }
  if (events.empty()) return true;
  const UINT sent = SendInput(static_cast<UINT>(events.size()), events.data(), static_cast<int>(sizeof(INPUT)));
  if (sent == events.size()) return true;
  LogLastError(L"USB Manager: error while sending input");
  return false;
}

void UsbManager::CheckLocks() {
  for (std::size_t k = 0; k < 3; ++k) {
    if (IsKeyToggled(kLockKeys[k]) != expectedLamps_[k]) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: %s error", kLockNames[k]);
    }
  }
}

void UsbManager::Publish() { KeypadBusy::SetBusy(IsBusy()); }

void UsbManager::PostToMainWindow(WPARAM wParam) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kTimerMessage, wParam, 0);
}
