/*
 * Condenses a sample stream into two signed RMS values per group: Add accumulates running sums,
 * and the sample that fills the group triggers Complete.
 */
#include "engine/KloxStatistics.h"

#include <cfloat>
#include <cmath>

void KloxStatistics::Init(std::uint32_t groupSize) {
  groupSize_ = groupSize;
  Reset();
}

void KloxStatistics::Reset() {
  ClearGroup();
  taken_ = 0;
}

void KloxStatistics::ClearGroup() {
  minimum_ = DBL_MAX;
  maximum_ = -DBL_MAX;
  minimumAt_ = maximumAt_ = 0;
  positiveSum_ = otherSum_ = 0.0;
  positiveCount_ = otherCount_ = 0;
  pulses_ = triggers_ = 0;
}

bool KloxStatistics::Add(double x, std::uint8_t pulse, std::uint8_t trigger) {
  // Cleared here rather than on completion, so the finished group's extremes, sums and marks stay
  // readable until the next sample.
  if (taken_ == 0) {
    ClearGroup();
  }
  // Strict comparisons: the first occurrence of an extreme keeps its position.
  if (x < minimum_) {
    minimum_ = x;
    minimumAt_ = taken_;
  }
  if (x > maximum_) {
    maximum_ = x;
    maximumAt_ = taken_;
  }
  if (x > 0.0) {
    positiveSum_ += x * x;
    ++positiveCount_;
  } else {
    otherSum_ += x * x;
    ++otherCount_;
  }
  pulses_ |= pulse;
  triggers_ |= trigger;
  // A group size of 0 acts like 1: each sample completes a group.
  if (++taken_ < groupSize_) {
    return false;
  }
  Complete();
  taken_ = 0;
  return true;
}

void KloxStatistics::Complete() {
  const double count = static_cast<double>(positiveCount_) + static_cast<double>(otherCount_);
  if (positiveSum_ == 0.0) {
    // With one sign only, both values are equal and their squares add up to the group's mean
    // square.
    first_ = second_ = -std::sqrt(otherSum_ / count * 0.5);
  } else if (otherSum_ == 0.0) {
    first_ = second_ = std::sqrt(positiveSum_ / count * 0.5);
  } else {
    // Both sums are nonzero here, so neither count is 0. Samples 3, -1, -4, 1 give 2.24, then
    // -2.92, as the maximum came first.
    const double negative = -std::sqrt(otherSum_ / otherCount_);
    const double positive = std::sqrt(positiveSum_ / positiveCount_);
    const bool minimumFirst = minimumAt_ < maximumAt_;
    first_ = minimumFirst ? negative : positive;
    second_ = minimumFirst ? positive : negative;
  }
}
