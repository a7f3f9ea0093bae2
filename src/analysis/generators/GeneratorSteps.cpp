#include "analysis/generators/GeneratorSteps.h"

#include <json/value.h>

#include <algorithm>

#include "analysis/generators/GeneratorJson.h"
#include "core/values/AngleAmplitude.h"

void GeneratorSteps::Prepare(double rate, Generator*) {
  segments_.clear();
  active_ = false;
  target_ = 0.0;
  for (const Step& step : steps_) {
    const Segment segment{std::max(0, RoundToInt(rate * step.length)), step.endValue};
    segments_.push_back(segment);
    active_ = active_ || segment.count > 0;
    target_ = step.endValue;
  }
  if (!active_) {
    current_ = target_;
    return;
  }
  current_ = 0.0;
  index_ = 0;
  StartSegment();
}

void GeneratorSteps::StartSegment() {
  while (segments_[index_].count == 0) {
    current_ = segments_[index_].endValue;
    MoveOn();
  }
  const Segment& segment = segments_[index_];
  left_ = segment.count;
  target_ = segment.endValue;
  increment_ = (target_ - current_) / static_cast<std::uint32_t>(segment.count);
}

double GeneratorSteps::NextSample() {
  if (!active_) return current_;
  if (left_ == 0) {
    // The next segment starts exactly at the end value just reached and moves on from
    // its first sample, like the first round does: holding that value for one more
    // sample would delay every later ramp by a sample and skip its last step.
    MoveOn();
    current_ = target_;
    StartSegment();
  }
  --left_;
  const double value = current_;
  current_ += increment_;
  return value;
}

void GeneratorSteps::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "steps");
  Json::Value& list = WriteGeneratorList(tree, "steps");
  for (const Step& step : steps_) {
    Json::Value element(Json::objectValue);
    WriteGeneratorDouble(element, "length", step.length);
    WriteGeneratorDouble(element, "end value", step.endValue);
    list.append(std::move(element));
  }
}

void GeneratorSteps::LoadParams(const Json::Value& tree) {
  const Json::Value& list = ReadGeneratorList(tree, "steps");
  std::vector<Step> steps;
  for (const Json::Value& element : list) {
    if (!element.isNull() && !element.isObject()) ThrowGeneratorTypeError("steps");
    Step step;
    ReadGeneratorDouble(element, "length", step.length);
    ReadGeneratorDouble(element, "end value", step.endValue);
    steps.push_back(step);
  }
  steps_.swap(steps);
}
