/*
 * Derives the motor's frequencies from line frequency and speed, then picks a spectrum range and
 * line count that can show them. EvaluateMcsaFrequencies comes first; its NeededRange feeds
 * ChooseMcsaHighFrequency, and the chosen range with the resolution feeds ChooseMcsaLines. With 50
 * Hz, 2 pole pairs and speed 24.5, the slip is 0.5, the pole-pass frequency 2 and the resolution
 * 0.125, which leads to a range of 100 and 800 lines.
 */
#include "datamodel/records/McsaEvaluation.h"

#include <algorithm>
#include <cmath>

namespace m7100 {

namespace {

// The pole-pass resolution below which the slip is taken as too small.
constexpr double kMinResolution = 0.0078125;
constexpr double kResolutionFactor = 0.0625;
constexpr double kInvalidLineRange = 100.0;

}  // namespace

double McsaEvaluation::NeededRange() const {
  if (lineFrequencyInvalid) return kInvalidLineRange;
  // With a flag set the sidebands may mean nothing: speed 0 makes the pole-pass frequency twice
  // the line frequency. The range then rests on the line frequency alone.
  const double sidebandRange = AnyFlag() ? 0.0 : polePassFrequency * 0.1 + upperSideband;
  return std::max(2.0 * lineFrequency, sidebandRange);
}

McsaEvaluation EvaluateMcsaFrequencies(double lineFrequency, double speed, int polePairs, int rotorBars,
                                       double maxLineFrequency) {
  McsaEvaluation e;
  // The result keeps the values as given, even a NaN; the replacement by 0 below affects just the
  // calculation.
  e.lineFrequency = lineFrequency;
  e.speed = speed;
  // A value that is no number (a damaged record) takes part as 0, so that nothing
  // derived from it is NaN.
  if (!std::isfinite(lineFrequency)) lineFrequency = 0.0;
  if (!std::isfinite(speed)) speed = 0.0;
  const double p = polePairs;
  e.lineFrequencyInvalid = lineFrequency < 1.0 || lineFrequency > maxLineFrequency || polePairs <= 0;
  if (polePairs > 0) e.synchronousSpeed = lineFrequency / p;
  if (!e.lineFrequencyInvalid) {
    if (!(speed > 0.0))
      e.speedMissing = true;
    else if (speed >= e.synchronousSpeed)
      e.speedTooHigh = true;
  }
  if (polePairs > 0) {
    e.slipFrequency = e.synchronousSpeed - speed;
    e.polePassFrequency = 2.0 * p * e.slipFrequency;
  }

  e.resolution = 1.0;
  if (!e.AnyFlag()) {
    e.resolution = e.polePassFrequency * kResolutionFactor;
    // This catches a speed just under synchronous: a pole-pass frequency below 0.125 Hz gives a
    // resolution under the limit. The flag set here also changes what NeededRange returns.
    if (e.resolution < kMinResolution) {
      e.speedTooHigh = true;
      e.resolution = 1.0;
    }
  }

  e.lowerSideband = lineFrequency - e.polePassFrequency;
  e.upperSideband = lineFrequency + e.polePassFrequency;

  if (rotorBars != 0) {
    e.barFrequency = rotorBars * speed;
    e.barMinusLine = e.barFrequency - lineFrequency;
    e.barMinus3Line = e.barFrequency - 3.0 * lineFrequency;
    e.barPlusLine = e.barFrequency + lineFrequency;
    e.barPlus3Line = e.barFrequency + 3.0 * lineFrequency;
  }
  return e;
}

bool ChooseMcsaHighFrequency(double neededRange, float& highFrequency) {
  static constexpr float kRanges[] = {12.5f, 25, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600};
  for (float range : kRanges) {
    if (range >= neededRange) {
      highFrequency = range;
      return true;
    }
  }
  return false;
}

bool ChooseMcsaLines(double range, double resolution, std::int32_t& lines) {
  // The last count is 25 * 2^17, and the doubling after it still fits in 32 bits. A resolution of
  // 0 with a positive range finds no count.
  for (std::int32_t n = 25; n <= 3276800; n *= 2) {
    if (range / n <= resolution) {
      lines = n;
      return true;
    }
  }
  return false;
}

}  // namespace m7100
