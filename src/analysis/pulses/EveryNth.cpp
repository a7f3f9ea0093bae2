/*
 * Counts only set events, so a period of 0 or 1 passes each one.
 */
#include "analysis/pulses/EveryNth.h"

void EveryNth::Init(std::uint32_t n) {
  period_ = n;
  count_ = 0;
}

bool EveryNth::Step(bool event) {
  flag = false;
  if (event && ++count_ >= period_) {
    count_ = 0;
    flag = true;
  }
  return flag;
}
