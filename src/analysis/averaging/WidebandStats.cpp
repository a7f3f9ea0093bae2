/*
 * Keeps the extremes and the sums of |x|, x^2 and x^4 of a block, from which the getters derive
 * their figures without the samples being stored. AddSample and AddSamples add to the state, while
 * AddBlock replaces it. Init or Reset has to come before the first added sample, because a new
 * object's extremes are 0. The count is not compared with the block length here, so ending a block
 * is up to the caller.
 */
#include "analysis/averaging/WidebandStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/values/ValueFunctions.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

double Sum(const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += values[i];
  return sum;
}

}  // namespace

void WidebandStats::Init(float sampleRate, float frequency, int periods) {
  blockLength_ = kDefaultBlockLength;
  if (periods > 0) {
    // Whole samples per period: a rate of 1000 and a frequency of 60 give 16.67, cut to 16, so 3
    // periods make a block of 48.
    const double perPeriod = std::trunc(static_cast<double>(sampleRate) / frequency);
    // A zero or unusable frequency leaves the default block.
    if (perPeriod >= 1.0 && perPeriod * periods <= 2147483647.0) {
      samplesPerPeriod_ = static_cast<std::uint32_t>(perPeriod);
      // The product was bounded as a double above, so this 32-bit multiplication cannot wrap.
      blockLength_ = samplesPerPeriod_ * static_cast<std::uint32_t>(periods);
    }
  }
  Reset();
}

void WidebandStats::Reset() {
  // The extremes start inverted, so that the first finite sample replaces both.
  minimum_ = kLargest;
  maximum_ = -kLargest;
  sumSquares_ = sumFourth_ = sumAbs_ = 0.0;
  count_ = 0;
}

void WidebandStats::AddSample(double x) {
  minimum_ = std::min(minimum_, x);
  maximum_ = std::max(maximum_, x);
  const double square = x * x;
  sumSquares_ += square;
  sumFourth_ += square * square;
  sumAbs_ += std::fabs(x);
  ++count_;
}

void WidebandStats::AddSamples(const double* x, std::uint32_t count, std::uint32_t step) {
  // The sums run in locals because x could point at doubles of this object, which would force a
  // store and reload per sample.
  double minimum = minimum_;
  double maximum = maximum_;
  double sumSquares = sumSquares_;
  double sumFourth = sumFourth_;
  double sumAbs = sumAbs_;
  for (std::uint32_t k = 0; k < count; ++k) {
    const double value = x[static_cast<std::size_t>(k) * step];
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    const double square = value * value;
    sumSquares += square;
    sumFourth += square * square;
    sumAbs += std::fabs(value);
  }
  minimum_ = minimum;
  maximum_ = maximum;
  sumSquares_ = sumSquares;
  sumFourth_ = sumFourth;
  sumAbs_ = sumAbs;
  count_ += count;
}

void WidebandStats::AddBlock(double* block, int n) {
  Reset();
  // The state is already reset here, so a missing or empty block leaves a count of 0 and the
  // getters give no value.
  if (!block || n <= 0) return;
  count_ = static_cast<std::uint32_t>(n);
  // The extremes must be taken before the signs are lost in the next step.
  ippsMinMax_64f(block, n, &minimum_, &maximum_);
  // The block is raised in place: -3 becomes 3, then 9, then 81, with one sum taken at each stage.
  for (int i = 0; i < n; ++i) block[i] = std::fabs(block[i]);
  sumAbs_ = Sum(block, n);
  for (int i = 0; i < n; ++i) block[i] *= block[i];
  sumSquares_ = Sum(block, n);
  for (int i = 0; i < n; ++i) block[i] *= block[i];
  sumFourth_ = Sum(block, n);
}

double WidebandStats::GetPeak() const {
  // Without samples the extremes still hold the inverted start values, so the count is tested
  // first.
  if (count_ == 0) return m7100::UndefinedValue();
  return std::max(std::fabs(minimum_), std::fabs(maximum_));
}

double WidebandStats::GetPeakToPeak() const {
  return count_ == 0 ? m7100::UndefinedValue() : maximum_ - minimum_;
}

double WidebandStats::GetMeanAbs() const { return count_ == 0 ? m7100::UndefinedValue() : sumAbs_ / count_; }

double WidebandStats::GetRms() const {
  return count_ == 0 ? m7100::UndefinedValue() : std::sqrt(std::max(sumSquares_, 0.0) / count_);
}

double WidebandStats::GetCrestFactor() const {
  const double rms = GetRms();
  // Written as a negated comparison so that a NaN is caught along with zero.
  if (m7100::IsUndefined(rms) || !(rms > 0.0)) return m7100::UndefinedValue();
  return GetPeak() / rms;
}

double WidebandStats::GetKurtosis() const {
  if (count_ == 0) return m7100::UndefinedValue();
  const double second = sumSquares_ / count_;
  if (!(second > 0.0)) return m7100::UndefinedValue();
  // Both moments are taken about zero, not about the mean, so a constant offset changes the
  // result. Samples 1, -1, 3, -3 give 41 / 5^2 = 1.64.
  return (sumFourth_ / count_) / (second * second);
}

double MaxAbsInRange(const double* values, int first, int last, int length, double offset) {
  if (!values || length <= 0) return m7100::UndefinedValue();
  // Both ends are clamped on both sides, so a range wholly outside collapses to the nearest
  // element: 12..15 of 10 values reads element 9.
  first = std::clamp(first, 0, length - 1);
  last = std::clamp(last, 0, length - 1);
  if (last < first) return m7100::UndefinedValue();
  double lo = 0.0;
  double hi = 0.0;
  ippsMinMax_64f(values + first, last - first + 1, &lo, &hi);
  // An offset shifts all values alike, so the largest magnitude stays at one of the extremes:
  // -5..3 with offset 4 gives max(7, 1) = 7.
  return std::max(std::fabs(hi + offset), std::fabs(lo + offset));
}

double RmsInRange(const double* values, int first, int last, int length, double offset) {
  if (!values || length <= 0) return m7100::UndefinedValue();
  // Each end is limited on one side alone, so unlike in MaxAbsInRange a range wholly outside
  // becomes empty: 12..15 of 10 values turns into 12..9 and gives no value.
  first = std::max(first, 0);
  last = std::min(last, length - 1);
  if (last < first) return m7100::UndefinedValue();
  // Four partial sums: 0..9 takes two groups of four and leaves 8 and 9 to the tail loop. Adding
  // in another order may change the last bits of the result.
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  int i = first;
  for (; i + 4 <= last + 1; i += 4) {
    for (int j = 0; j < 4; ++j) {
      const double v = values[i + j] + offset;
      sums[j] += v * v;
    }
  }
  for (; i <= last; ++i) {
    const double v = values[i] + offset;
    sums[0] += v * v;
  }
  return std::sqrt((sums[0] + sums[1] + sums[2] + sums[3]) / (last - first + 1));
}
