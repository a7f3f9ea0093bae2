/*
 * Turns the combined decision of a relay's alarms into an output state and sends a command only
 * when that state differs from the recorded one. step() compares the decision with alarmActive_: a
 * change goes through onAlarmStart() or onAlarmEnd(), which switch at once or start a delay, and
 * an unchanged decision goes through steadyState(), where an expired delay takes effect. Both
 * delays share one timer, so starting one replaces the other.
 */
#include "online/OnlineRelay.h"

#include <cstdio>

#include "online/SerialComClient.h"
#include "platform/base/WinTime.h"

OnlineRelay::OnlineRelay(const ExtensionEntry& definition) : definition_(definition) {
  char text[16];
  // Relay 10 gives "REL:0A,0;", nine characters, so digitAt_ is 7, the state digit before the
  // semicolon.
  std::snprintf(text, sizeof text, "REL:%.02X,0;", definition.relay);
  command_ = text;
  digitAt_ = command_.size() - 2;
}

int OnlineRelay::stateFor(bool alarm) const {
  if (definition_.normalState == 1) return alarm ? kSet : kReleased;
  return alarm ? kReleased : kSet;
}

int OnlineRelay::currentOutput() const { return outputState_ != kNothingSent ? outputState_ : stateFor(false); }

void OnlineRelay::startTimer(int seconds) {
  timerActive_ = true;
  timerStart_ = GetTickCount();
  timerMs_ = static_cast<DWORD>(seconds) * 1000u;
}

void OnlineRelay::resetState() {
  outputState_ = kNothingSent;
  alarmActive_ = false;
  timerActive_ = false;
}

// With an on-delay of 5 the output is kept and steadyState() switches it once more than 5000 ms
// have passed. An alarm seen to end sooner does not switch the relay, because onAlarmEnd()
// restarts or stops the timer.
int OnlineRelay::onAlarmStart() {
  if (definition_.onDelay > 0) {
    startTimer(definition_.onDelay);
    return currentOutput();
  }
  stopTimer();
  return stateFor(true);
}

int OnlineRelay::onAlarmEnd() {
  if (definition_.latch != 0) {
    // A latched relay stays as it is until the states are reset.
    stopTimer();
    return currentOutput();
  }
  if (definition_.offDelay > 0) {
    startTimer(definition_.offDelay);
    return currentOutput();
  }
  stopTimer();
  return stateFor(false);
}

// The unsigned subtraction keeps the elapsed time right when the tick count wraps to zero.
int OnlineRelay::steadyState() const {
  // A timer that ran out stays marked: every later step gives the same state.
  if (timerActive_ && GetTickCount() - timerStart_ > timerMs_) return stateFor(alarmActive_);
  return outputState_ != kNothingSent ? outputState_ : stateFor(alarmActive_);
}

OnlineRelayAlarm::Result OnlineRelay::decide() {
  OnlineRelayAlarm::Result decision = alarms_.front()->evaluate();
  const bool anyReleases = definition_.mode == 0;
  const OnlineRelayAlarm::Result decisive = anyReleases ? OnlineRelayAlarm::kInactive : OnlineRelayAlarm::kActive;
  for (std::size_t i = 1; i < alarms_.size(); ++i) {
    if (alarms_[i]->evaluate() == decisive) return decisive;
  }
  return decision;
}

void OnlineRelay::step(SerialComClient& client, OnlineRelayStatus& slot) {
  if (alarms_.empty()) return;
  if (!client.HoldsOpenPort()) {
    slot = {client.GetStatus(), client.GetErrorCode(), outputState_};
    return;
  }
  const OnlineRelayAlarm::Result decision = decide();
  // The alarm state and a running timer are left alone, so a delay keeps counting while there is
  // no value.
  if (decision == OnlineRelayAlarm::kNoValue) {
    slot.state = outputState_;
    return;
  }
  const bool alarm = decision == OnlineRelayAlarm::kActive;
  int wanted;
  if (alarm != alarmActive_) {
    alarmActive_ = alarm;
    wanted = alarm ? onAlarmStart() : onAlarmEnd();
  } else {
    wanted = steadyState();
  }
  if (wanted == outputState_) return;
  std::string command = command_;
  command[digitAt_] = wanted == kSet ? '1' : '0';
  if (client.SendCommandAck(command.c_str(), static_cast<int>(command.size()), true, false, false))
    outputState_ = wanted;
  slot = {client.GetStatus(), client.GetErrorCode(), outputState_};
}
