#pragma once
// One relay of an output board with the alarms that drive it. Once a second the board
// steps it: the alarms are combined into one decision, the on- and off-delays and the
// latch applied, and "REL:<index>,<1|0>;" sent when the output must change.
//
// Output states: 0 nothing sent yet, 1 set ("1"), 2 released ("0"). With normal state 1 an
// alarm sets the relay; with any other normal state the relay is held set while all is
// fine and an alarm releases it. Combine mode 0 releases the decision as soon as one
// alarm is not active; any other mode raises it as soon as one is active.

#include <memory>
#include <string>
#include <vector>

#include "files/ItemExtension.h"
#include "online/OnlineRelayAlarm.h"
#include "platform/base/WinTypes.h"

class SerialComClient;

// What a relay step leaves for the board's status record.
struct OnlineRelayStatus {
  int status = 0;
  int errorCode = 0;
  int state = 0;
};

class OnlineRelay {
 public:
  enum State { kNothingSent = 0, kSet = 1, kReleased = 2 };

  explicit OnlineRelay(const ExtensionEntry& definition);

  // One step: combine, delay, latch, and send when the output changes.
  void step(SerialComClient& client, OnlineRelayStatus& slot);
  // Nothing sent, no alarm, no timer: the next step sends the relay again.
  void resetState();

  // The output state for a decision (the normal-state rule).
  int stateFor(bool alarm) const;
  // The output state now, or the state for no alarm when nothing was sent yet.
  int currentOutput() const;
  void startTimer(int seconds);
  void stopTimer() { timerActive_ = false; }
  // The wanted state when the alarm has just started or just ended.
  int onAlarmStart();
  int onAlarmEnd();

  int index() const { return static_cast<int>(definition_.relay); }
  const ExtensionEntry& definition() const { return definition_; }
  std::vector<std::unique_ptr<OnlineRelayAlarm>>& alarms() { return alarms_; }
  int outputState() const { return outputState_; }
  bool alarmActive() const { return alarmActive_; }
  const std::string& command() const { return command_; }

 private:
  // The alarms combined by the combine mode.
  OnlineRelayAlarm::Result decide();
  // The wanted state of a step whose decision did not change.
  int steadyState() const;

  ExtensionEntry definition_;
  std::vector<std::unique_ptr<OnlineRelayAlarm>> alarms_;
  bool alarmActive_ = false;
  int outputState_ = kNothingSent;
  std::string command_;
  std::size_t digitAt_ = 0;
  bool timerActive_ = false;
  DWORD timerStart_ = 0;
  DWORD timerMs_ = 0;
};
