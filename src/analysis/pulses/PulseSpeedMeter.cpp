/*
 * Counts samples between accepted pulses and turns each interval into a frequency, averaged with
 * the one before. Process drives the state one sample at a time, while PassQuiet skips stretches
 * without pulses and stops short of the sample that would strike the time-out. Init must run
 * first, as it sets the rate, the glitch limits and the time-out.
 */
#include "analysis/pulses/PulseSpeedMeter.h"

#include <algorithm>
#include <cmath>

std::uint32_t PulseSpeedMeter::Init(double sampleRate, double pulsesPerRevolution, double leastFrequency,
                                    std::uint32_t glitchFactor, std::uint32_t mostRejected) {
  Reset();
  changed = false;
  sampleRate_ = sampleRate;
  pulsesPerRevolution_ = pulsesPerRevolution;
  glitchFactor_ = glitchFactor;
  mostRejected_ = mostRejected;
  // A rate of 10000 with 2 pulses per revolution and a least frequency of 0.5 gives 10000 samples.
  // An infinite or NaN quotient fails the range test below and becomes 0, which switches the
  // time-out off.
  const double timeout = std::trunc(sampleRate / (pulsesPerRevolution * leastFrequency) + 0.5);
  timeout_ = (timeout >= 0.0 && timeout <= 4294967295.0) ? static_cast<std::uint32_t>(timeout) : 0;
  return timeout_;
}

void PulseSpeedMeter::Reset() {
  running_ = false;
  lastInterval_ = samples_ = glitchPosition_ = rejected_ = 0;
  previousFrequency_ = currentFrequency_ = outputFrequency_ = 0.0;
}

bool PulseSpeedMeter::Process(bool pulse, bool& newValue) {
  ++samples_;
  newValue = false;
  if (!pulse) {
    if (timeout_ == 0 || samples_ <= timeout_) return false;
    running_ = false;
    outputFrequency_ = 0.0;
    changed = true;
    return true;
  }
  // The first pulse only starts the count, because a frequency needs an interval between two
  // pulses.
  if (!running_) {
    running_ = true;
    samples_ = 0;
    return false;
  }
  changed = true;
  const std::uint64_t sinceGlitch = samples_ - glitchPosition_;
  // With a last interval of 100 and a factor of 4, a pulse 20 samples on gives 80 < 100 and is
  // rejected, while one 25 samples on is accepted. Before any interval is known the right side is
  // 0 and nothing is rejected.
  if (sinceGlitch * glitchFactor_ < lastInterval_) {
    glitchPosition_ = samples_;
    // A full run of rejections discards the last interval, so a pulse stream that has become much
    // faster can be measured afresh.
    if (++rejected_ >= mostRejected_) Reset();
    return false;
  }
  const double f = sampleRate_ / samples_;
  glitchPosition_ = rejected_ = 0;
  const bool first = lastInterval_ == 0;
  lastInterval_ = samples_;
  samples_ = 0;
  if (first) {
    previousFrequency_ = outputFrequency_ = f;
  } else {
    currentFrequency_ = f;
    // Intervals of 100 Hz and then 110 Hz report 105 Hz.
    outputFrequency_ = (f + previousFrequency_) * 0.5;
    previousFrequency_ = f;
  }
  newValue = true;
  return false;
}

std::uint32_t PulseSpeedMeter::PassQuiet(std::uint32_t count) {
  // A time-out once struck (or the state a run of glitches resets to) sets nothing a further one would change.
  const bool settled = timeout_ == 0 || (!running_ && outputFrequency_ == 0.0 && changed);
  std::uint32_t taken = count;
  if (!settled) {
    // The first sample past the time-out strikes; a pulse may have carried the count up to it or past it.
    const std::uint32_t left = samples_ < timeout_ ? timeout_ - samples_ : 0;
    // A time-out of 100 with 40 samples counted leaves 60 to take; the 101st strikes and must go
    // through Process.
    taken = std::min(count, left);
  }
  samples_ += taken;
  return taken;
}

double PulseSpeedMeter::GetSpeed() const {
  return pulsesPerRevolution_ != 0.0 ? outputFrequency_ / pulsesPerRevolution_ : 0.0;
}
