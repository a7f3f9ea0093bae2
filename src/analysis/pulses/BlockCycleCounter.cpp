#include "analysis/pulses/BlockCycleCounter.h"

bool BlockCycleCounter::Setup(std::uint32_t numerator, std::uint32_t denominator) {
  numerator_ = numerator;
  denominator_ = denominator;
  return true;
}

void BlockCycleCounter::Init() {
  count = total = completed = 0;
  flag = true;
}
