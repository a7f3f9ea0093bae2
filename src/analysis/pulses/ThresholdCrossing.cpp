/*
 * Compares each sample with the one before it and, when a crossing has disarmed it, looks for no
 * further crossing until the signal passes the re-arm level.
 */
#include "analysis/pulses/ThresholdCrossing.h"

void ThresholdCrossing::Init(double level) { InitEdge(level, level < 0.0); }

void ThresholdCrossing::InitEdge(double level, bool falling) {
  rising_ = !falling;
  rearmAtOnce_ = true;
  armed_ = true;
  level_ = level;
  // Starting on the level itself means a first sample already beyond it is no crossing.
  lastValue_ = level;
  rearmLevel_ = 0.0;
}

void ThresholdCrossing::InitHysteresis(double level, double hysteresis) {
  InitEdge(level, level < 0.0);
  SetHysteresis(hysteresis);
}

void ThresholdCrossing::SetHysteresis(double hysteresis) {
  rearmAtOnce_ = false;
  // Uses the level and direction already set: rising at 5 with a hysteresis of 2 re-arms below 3,
  // falling at -5 above -3.
  rearmLevel_ = rising_ ? level_ - hysteresis : level_ + hysteresis;
}

void ThresholdCrossing::Rearm() {
  armed_ = true;
  lastValue_ = level_;
}

bool ThresholdCrossing::Process(double x) {
  const double last = lastValue_;
  lastValue_ = x;
  if (!armed_) {
    // The sample that re-arms is not itself tested for a crossing.
    armed_ = rising_ ? x < rearmLevel_ : x > rearmLevel_;
    return false;
  }
  const bool crossed = rising_ ? (x >= level_ && last < level_) : (x <= level_ && last > level_);
  if (crossed) armed_ = rearmAtOnce_;
  return crossed;
}
