/*
 * Drives the device with short text commands, with Select running one whole exchange: reserve the
 * port, initialise, switch the position, set the input modes, return the port. The flag
 * initialised_ links the steps: a failed command clears it and the remaining commands are skipped.
 * It also links one selection to the next, since a cleared flag makes the next call start with
 * "INIT;".
 */
#include "boards/MultiplexerControl.h"

#include "online/SerialComSettings.h"
#include "settings/InstrumentGlobals.h"

namespace {

SerialComSettings MultiplexerPort() {
  const InstrumentGlobals& g = GetInstrumentGlobals();
  SerialComSettings settings;
  settings.port = g.multiplexerPort;
  settings.baud = g.multiplexerBaud;
  return settings;
}

}  // namespace

bool HasMultiplexer() { return GetInstrumentGlobals().multiplexerPort > 0; }

std::unique_ptr<MultiplexerControl> MultiplexerControl::Create() {
  if (!HasMultiplexer()) return nullptr;
  return std::make_unique<MultiplexerControl>();
}

MultiplexerControl::MultiplexerControl() { port_.SetPort(L"MULTIPLEXER", MultiplexerPort()); }

bool MultiplexerControl::Send(const char* command, bool verbose) {
  const int length = static_cast<int>(std::char_traits<char>::length(command));
  if (port_.SendCommandAck(command, length, true, verbose, false)) return true;
  // A refusal that leaves the port reserved (the device is fine, it did not take the
  // command) is worth one more try; a failed line or a closed port is not.
  return port_.HoldsOpenPort() && port_.SendCommandAck(command, length, true, verbose, false);
}

// The mode being left is switched off before the other is switched on: input 2 going to ICP sends
// "ACDC:2,0;", then "ICP:2,1;". If the first fails, the second is not sent.
bool MultiplexerControl::SendInputMode(int input, bool icp, bool verbose) {
  CStringA first;
  CStringA second;
  if (icp) {
    first.Format("ACDC:%d,0;", input);
    second.Format("ICP:%d,1;", input);
  } else {
    first.Format("ICP:%d,0;", input);
    second.Format("ACDC:%d,1;", input);
  }
  return Send(first, verbose) && Send(second, verbose);
}

bool MultiplexerControl::Select(int position, int boardCount, const BYTE inputModes[kInputs]) {
  const bool initialisedOnEntry = initialised_;
  const bool verbose = !initialised_;
  if (!port_.ReservePort(verbose, true, true)) {
    initialised_ = false;
  } else {
    if (!initialised_ && Send("INIT;", verbose)) {
      initialised_ = true;
      // Every input differs from what was "sent", so all four go out at this selection.
      for (int i = 0; i < kInputs; ++i) lastInputMode_[i] = !inputModes[i];
    }
    if (initialised_) {
      CStringA command;
      // Position 5 gives "MPX:5,fa;". The mask cuts the complement to one byte; without it %x
      // would print every bit of the inverted int.
      command.Format("MPX:%x,%x;", position, ~position & 0xFF);
      initialised_ = Send(command, verbose);
    }
    if (initialised_ && boardCount == 1) {
      for (int i = 0; i < kInputs && initialised_; ++i) {
        if (inputModes[i] == lastInputMode_[i]) continue;
        // Stored before the answer is known: a failure clears initialised_, and the next "INIT;"
        // rewrites all entries, so an unsent mode is not mistaken for a set one.
        lastInputMode_[i] = inputModes[i];
        initialised_ = SendInputMode(i, inputModes[i] != 0, verbose);
      }
    }
    port_.ReturnPort(!(initialisedOnEntry && initialised_));
  }
  lastStatus_ = port_.GetStatus();
  lastSubStatus_ = port_.GetErrorCode();
  if (initialised_) position_ = position;
  return initialised_;
}
