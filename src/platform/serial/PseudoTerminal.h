#pragma once
// A pseudo-terminal pair for tests of serial users: the program opens the slave's path
// as its serial port, the test plays the device on the master side. The slave is opened
// once here and set raw, so that the line settings hold before the program opens it and
// the master sees no hang-up when the program closes its port.

#include <cstddef>
#include <string>
#include <string_view>

namespace pm {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool IsOpen() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }

  // The device's side.
  bool Send(std::string_view bytes);
  // Reads bytes until the terminator (included) has arrived; false when the real-time
  // guard runs out first (a test that would hang fails instead). What came is in text.
  bool ReceiveUntil(char terminator, std::string& text, int guardMs = 10000);
  // What has arrived by now, without waiting.
  std::string ReceiveAvailable();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace pm
