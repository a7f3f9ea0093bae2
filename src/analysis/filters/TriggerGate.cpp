/*
 * Holds a gate shut until a mark of 1 arrives, then opens it on that sample or after a counted
 * delay. Init fixes the delay that Process counts against, and Rearm returns to the starting state
 * without changing it.
 */
#include "analysis/filters/TriggerGate.h"

#include "analysis/filters/TriggerPercent.h"

bool TriggerGate::Init(bool startsOpen, int percent, std::uint32_t length) {
  startOpen = startsOpen;
  open = startsOpen;
  count = 0;
  counting = false;
  // A percent of -25 over 1000 samples gives -250, stored as a delay of 250; zero or a positive
  // percent gives no delay.
  delay = percent < 0 ? static_cast<std::uint32_t>(-SignedPercentOfLength(percent, length)) : 0;
  hasDelay = delay != 0;
  return true;
}

bool TriggerGate::Rearm() {
  open = startOpen;
  count = 0;
  counting = false;
  return startOpen;
}

void TriggerGate::OpenOnFlag(std::uint8_t flag) {
  if (flag != 0) open = flag != 0;
}

bool TriggerGate::Process(std::uint8_t mark) {
  if (counting) {
    ++count;
    if (static_cast<std::uint32_t>(count) > delay) open = true;
    return open;
  }
  if (mark == 1) {
    if (hasDelay) {
      count = 0;
      counting = true;
    } else {
      open = true;
    }
  }
  return open;
}
