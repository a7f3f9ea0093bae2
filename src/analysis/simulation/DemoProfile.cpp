/*
 * Turns a text of timed points into an endless pair of ramped values. The constructor parses all
 * points and prepares the first ramp, which starts from 0 and 0; Next evaluates it and moves on to
 * the next point when its steps are used up. Count, steps, start values and slopes describe one
 * ramp and must change together.
 */
#include "analysis/simulation/DemoProfile.h"

#include <algorithm>
#include <istream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void ThrowLineError(int line) { throw std::runtime_error("error reading line " + std::to_string(line)); }

}  // namespace

DemoProfile::DemoProfile(std::int32_t rate, std::istream& in) : rate_(rate) {
  ReadPoints(in);
  if (points_.empty()) return;
  current_ = 0;
  count_ = 0;
  steps_ = StepsOf(points_[0]);
  // With no steps, count and steps are both 0, so the first call of Next jumps to the point.
  if (steps_ > 0) StartRamp();
}

void DemoProfile::ReadPoints(std::istream& in) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    Point point;
    if (!(fields >> point.time >> point.first >> point.second) || point.time < 0) ThrowLineError(number);
    points_.push_back(point);
  }
  // A read failure ends the loop just as the end of the text does and would otherwise pass for a
  // shorter profile.
  if (in.bad()) ThrowLineError(number + 1);
}

std::int64_t DemoProfile::StepsOf(const Point& point) const {
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(point.time) * rate_ / 1000);
}

void DemoProfile::StartRamp() {
  const Point& point = points_[current_];
  startFirst_ = values_[0];
  startSecond_ = values_[1];
  slopeFirst_ = steps_ > 0 ? (point.first - values_[0]) / static_cast<double>(steps_) : 0.0;
  slopeSecond_ = steps_ > 0 ? (point.second - values_[1]) / static_cast<double>(steps_) : 0.0;
}

// A ramp from 0 to 8 in 4 steps has slope 2 and gives 0, 2, 4, 6; the fifth call lands on 8
// exactly and starts the next ramp there.
const double* DemoProfile::Next() {
  if (points_.empty()) return values_;
  if (count_ == steps_) {
    // At most one round: a profile whose points all take no steps holds the last one.
    for (std::size_t k = 0; k < points_.size(); ++k) {
      values_[0] = points_[current_].first;
      values_[1] = points_[current_].second;
      current_ = current_ + 1 < points_.size() ? current_ + 1 : 0;
      count_ = 0;
      steps_ = StepsOf(points_[current_]);
      if (steps_ != 0) break;
    }
    StartRamp();
  }
  values_[0] = startFirst_ + static_cast<double>(count_) * slopeFirst_;
  values_[1] = startSecond_ + static_cast<double>(count_) * slopeSecond_;
  ++count_;
  return values_;
}
