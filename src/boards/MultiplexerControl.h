#pragma once
// The external multiplexer on a serial port: it switches the board inputs between
// measuring points. A selection initialises the device when needed ("INIT;"), selects the
// position ("MPX:<position>,<complement>;" in lower-case hexadecimal) and, for an
// instrument with one board, sets coupling and ICP supply of the four inputs whose ICP
// flag changed. Every command must be answered "ACK;"; a refused one is sent once more
// while the port is still held. The port is reserved for one selection at a time, so
// other users of the same port can use it in between.

#include <memory>

#include "online/SerialComClient.h"
#include "platform/base/WinTypes.h"

// A multiplexer exists when its port number ([MULTIPLEXER] "port") is above 0.
bool HasMultiplexer();

class MultiplexerControl {
 public:
  static constexpr int kInputs = 4;

  // Null without a multiplexer.
  static std::unique_ptr<MultiplexerControl> Create();

  // Not initialised; the port user "MULTIPLEXER" on the multiplexer's port settings.
  MultiplexerControl();

  // Selects the position; inputModes[i] is the ICP flag of input i. The result is whether
  // the device is initialised afterwards (false after any failure, so that the next
  // selection starts with "INIT;" again).
  bool Select(int position, int boardCount, const BYTE inputModes[kInputs]);

  bool IsInitialised() const { return initialised_; }
  // The last position selected with success.
  int GetPosition() const { return position_; }
  // The port user's status and error code after the last selection.
  int GetLastStatus() const { return lastStatus_; }
  int GetLastSubStatus() const { return lastSubStatus_; }

 private:
  bool Send(const char* command, bool verbose);
  // The coupling and ICP pair of one input; false at the first refused command.
  bool SendInputMode(int input, bool icp, bool verbose);

  bool initialised_ = false;
  BYTE lastInputMode_[kInputs] = {};
  SerialComClient port_;
  int lastStatus_ = 1;
  int lastSubStatus_ = 0;
  int position_ = 0;
};
