#pragma once
// Piecewise-linear ramps repeated for ever: each entry moves from the previous end value
// to its own end value in "length" seconds; an entry of length 0 is a jump.

#include <cstdint>
#include <vector>

#include "analysis/generators/Generator.h"

class GeneratorSteps : public Generator {
 public:
  struct Step {
    double length = 0.0;  // seconds
    double endValue = 0.0;
  };

  void Prepare(double rate, Generator* parent) override;
  double NextSample() override;
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

  const std::vector<Step>& GetSteps() const { return steps_; }

 private:
  struct Segment {
    std::int32_t count = 0;  // samples; a negative length counts as 0
    double endValue = 0.0;
  };

  // Jumps over the entries of no samples, then sets up the ramp of the entry at the index.
  void StartSegment();
  void MoveOn() { index_ = index_ + 1 < segments_.size() ? index_ + 1 : 0; }

  std::vector<Step> steps_;

  std::vector<Segment> segments_;
  bool active_ = false;
  std::size_t index_ = 0;
  std::int32_t left_ = 0;
  double current_ = 0.0;
  double target_ = 0.0;
  double increment_ = 0.0;
};
