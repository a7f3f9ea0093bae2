#pragma once
// The command link to the instrument's keypad controller. The controller is a USB keyboard:
// it sends its events as the keys F13 to F24 and reads the program's commands from the three
// lock-key lamps. A command (index, argument), both 1 to 6, goes out as the six 3-bit values
// 7, 7, index, index, argument, argument, one per 50 ms tick of the main window's timer 6;
// the controller answers with the code of the index (F13 + code - 1), or 7 in its error
// state. Commands that arrive while one is sent wait in one slot per index.
//
// User-interface thread only; the busy state is published to KeypadBusy for the board
// threads after every change.

#include <array>

#include "platform/base/WinTypes.h"

class UsbManager {
 public:
  static constexpr int kSlotCount = 6;
  static constexpr int kStepCount = 6;
  // The main window's timer 6 runs while a command is sent or awaited: this message with
  // wParam 0 starts it, with 1 stops it.
  static constexpr UINT kTimerMessage = 0x801D;
  static constexpr UINT kTickMs = 50;
  // Ticks after which a command ends without a confirmation.
  static constexpr int kTimeoutTicks = 20;
  // Restarts of one command (error state, wrong code, failed send) before it is dropped.
  static constexpr int kMaxRestarts = 5;

  // Sends the command now, or queues it while another runs. An index or an argument outside
  // 1 to 6 is refused with a log line.
  void Register(int index, int argument);
  // A code from the keypad: 1 to 6 confirm the command of that index, 7 is its error state.
  void Confirm(int code);
  // Confirm, only when a command of that index runs.
  void ConfirmIfCurrent(int code);
  // The main window's timer 6.
  void Tick();
  // A command runs or waits in a slot.
  bool IsBusy() const;
  // (3, 3) for on, (3, 4) for off.
  void SendKeyboardOption(bool on);

  // For tests and the key test: the state as it is.
  int GetPosition() const { return position_; }
  int GetQueuedArgument(int index) const;
  bool IsSending() const { return busy_; }

 private:
  void Start();
  void Restart();
  // Toggles the lock keys of the value's bits (bit 0 Num Lock, 1 Caps Lock, 2 Scroll Lock)
  // with one injection; false, logged, when not every event was injected.
  bool SendStep(int value);
  void CheckLocks();
  // Ends the running command and starts the first queued one (or stops the timer).
  void Finish();
  void Publish();
  void PostToMainWindow(WPARAM wParam);
  int Index() const { return steps_[2]; }
  int Argument() const { return steps_[4]; }

  std::array<int, kStepCount> steps_{};
  int position_ = 0;
  DWORD lastTick_ = 0;
  bool busy_ = false;
  bool restartPending_ = false;
  std::array<int, kSlotCount> queue_{};
  // The lamps when the command was registered. A restart keeps them: it begins only after a
  // completed pair, when the lamps are back there, while the keyboard state read here may
  // still lag behind the keys just injected.
  std::array<bool, 3> expectedLamps_{};
  int restarts_ = 0;
};

// The program's keypad link.
UsbManager& GetUsbManager();
