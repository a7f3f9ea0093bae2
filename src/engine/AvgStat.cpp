/*
 * Averages single values over a series of n, or over a sliding window of the last n. Average
 * drives both: it opens a new series when the last one is full, raises count and lets Add replace
 * the value by the running result. The block averagers keep a sum, an extreme or a list, while the
 * floating ones keep the window and recompute from it for every value. The factory functions
 * choose the class and bring a new averager to the start of a series.
 */
#include "engine/AvgStat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Takes the vector by value, so sorting leaves the caller's order alone. 3, 1, 2, 10 sorts to 1,
// 2, 3, 10 and gives (2 + 3) * 0.5 = 2.5.
double MedianOf(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) {
    return values[middle];
  }
  return (values[middle - 1] + values[middle]) * 0.5;
}

namespace SignalAnalysis {

bool AvgStat::Average(double& value) {
  if (n > 1) {
    // The restart waits for the next value, so count still shows n after a done result. With n 3
    // the count runs 1, 2, 3, and the fourth value starts again at 1.
    if (count >= n) {
      count = 0;
      Reset();
    }
    ++count;
    Add(value);
  }
  // With n 0 or 1 the count keeps its constructed value n, so each value passes unchanged and is
  // done at once.
  return count >= n;
}

void AvgStat::Restart() {
  if (n > 1) {
    count = 0;
    Reset();
  }
}

void AvgStatLin::Add(double& value) {
  sum_ += value;
  // Divides by the count that Average has already raised for this value; calling Add with count 0
  // would divide by zero.
  value = sum_ / count;
}

void AvgStatSqr::Add(double& value) {
  sum_ = AddSquare(sum_, value);
  value = std::sqrt(sum_ / count);
}

// The lowest finite double, so that the first ordinary value of a series replaces it, negative
// ones included.
void AvgStatMax::Reset() { extreme_ = -DBL_MAX; }

void AvgStatMax::Add(double& value) {
  if (value > extreme_) {
    extreme_ = value;
  }
  value = extreme_;
}

void AvgStatMin::Reset() { extreme_ = DBL_MAX; }

void AvgStatMin::Add(double& value) {
  if (value < extreme_) {
    extreme_ = value;
  }
  value = extreme_;
}

void AvgStatMed::Add(double& value) {
  values_.push_back(value);
  value = MedianOf(values_);
}

void AvgStatFloat::Add(double& value) {
  if (n > 0 && window_.size() >= n) {
    window_.pop_front();
  }
  window_.push_back(value);
  // Replaces the count Average raised. With n 3 and a full window, Reset gives 3, Average makes it
  // 4, and the size after dropping the oldest value sets it back to 3; from then on each value
  // reports done.
  count = static_cast<std::uint32_t>(window_.size());
  value = Compute();
}

double AvgStatFloatLin::Compute() const {
  double sum = 0.0;
  for (double v : window_) {
    sum += v;
  }
  return window_.empty() ? 0.0 : sum / window_.size();
}

double AvgStatFloatSqr::Compute() const {
  double sum = 0.0;
  for (double v : window_) {
    sum = AddSquare(sum, v);
  }
  return window_.empty() ? 0.0 : std::sqrt(sum / window_.size());
}

double AvgStatFloatMax::Compute() const {
  return window_.empty() ? 0.0 : *std::max_element(window_.begin(), window_.end());
}

double AvgStatFloatMin::Compute() const {
  return window_.empty() ? 0.0 : *std::min_element(window_.begin(), window_.end());
}

double AvgStatFloatMed::Compute() const { return MedianOf(std::vector<double>(window_.begin(), window_.end())); }

}  // namespace SignalAnalysis

std::unique_ptr<SignalAnalysis::AvgStat> CreateAvgStat(std::uint32_t n, std::uint32_t option, std::uint32_t kind,
                                                       bool floating) {
  using namespace SignalAnalysis;
  std::unique_ptr<AvgStat> averager;
  const bool quadratic = kind == 0 || kind == 6 || kind == 7;
  switch (option) {
    case 1:
      averager = floating ? std::unique_ptr<AvgStat>(new AvgStatFloatMax(n)) : std::make_unique<AvgStatMax>(n);
      break;
    case 2:
      averager = floating ? std::unique_ptr<AvgStat>(new AvgStatFloatMin(n)) : std::make_unique<AvgStatMin>(n);
      break;
    case 3:
      averager = floating ? std::unique_ptr<AvgStat>(new AvgStatFloatMed(n)) : std::make_unique<AvgStatMed>(n);
      break;
    default:
      if (quadratic) {
        averager = floating ? std::unique_ptr<AvgStat>(new AvgStatFloatSqr(n)) : std::make_unique<AvgStatSqr>(n);
      } else {
        averager = floating ? std::unique_ptr<AvgStat>(new AvgStatFloatLin(n)) : std::make_unique<AvgStatLin>(n);
      }
      break;
  }
  // The constructor leaves count at n; a series longer than one value starts from 0 instead. With
  // n 0 or 1 the count must stay, or Average would never report done for n 1.
  if (n > 1) {
    averager->count = 0;
    averager->Reset();
  }
  return averager;
}

std::unique_ptr<SignalAnalysis::AvgStat> CreateAvgStatFromSettings(const std::uint32_t* n,
                                                                   const std::uint32_t* option,
                                                                   const std::uint32_t* kind, bool floating) {
  return CreateAvgStat(n != nullptr ? *n : 1, option != nullptr ? *option : 0, kind != nullptr ? *kind : 1, floating);
}
