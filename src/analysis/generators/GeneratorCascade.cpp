/*
 * Plays child generators in turn, counting down the samples of the current segment and moving to
 * the next when they run out. Prepare starts every child once; a child that comes round again
 * continues from where it stopped. Loading replaces children and lengths together, and Prepare has
 * to follow it to restart the count.
 */
#include "analysis/generators/GeneratorCascade.h"

#include <json/value.h>

#include <algorithm>

#include "analysis/generators/GeneratorJson.h"
#include "core/io/JsonLayer.h"
#include "core/values/AngleAmplitude.h"

void GeneratorCascade::Prepare(double rate, Generator*) {
  for (const GeneratorPtr& child : children_) child->Prepare(rate, nullptr);
  while (lengths_.size() < children_.size()) lengths_.push_back(1);
  rate_ = rate;
  index_ = 0;
  // Comes last because the count depends on the padded lengths, the rate and the index set above.
  left_ = SegmentSamples();
}

std::int32_t GeneratorCascade::SegmentSamples() const {
  if (index_ >= lengths_.size()) return 0;
  return std::max(0, RoundToInt(lengths_[index_] * rate_));
}

void GeneratorCascade::SelectSegment() {
  ++index_;
  if (index_ >= lengths_.size()) index_ = 0;
  left_ = SegmentSamples();
}

double GeneratorCascade::NextSample() {
  if (children_.empty()) return 0.0;
  --left_;
  if (left_ < 0) SelectSegment();
  // With three lengths and two children, the third segment plays child 0 again, going on with its
  // running state.
  return children_[index_ % children_.size()]->NextSample();
}

void GeneratorCascade::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "cascade");
  WriteGeneratorChildren(tree, "generators", children_);
  Json::Value& list = WriteGeneratorList(tree, "lengths");
  for (const std::int32_t length : lengths_) list.append(length);
}

void GeneratorCascade::LoadParams(const Json::Value& tree) {
  // Both lists are read into locals first, so a throw while reading leaves the present children
  // and lengths in place.
  std::vector<GeneratorPtr> children = ReadGeneratorChildren(tree, "generators");
  std::vector<std::int32_t> lengths;
  for (const Json::Value& element : ReadGeneratorList(tree, "lengths")) {
    // An element that is not an integer keeps this 0 and still takes its place, so later lengths
    // stay matched to their children.
    std::int32_t length = 0;
    JsonGetInt(element, length);
    lengths.push_back(length);
  }
  children_.swap(children);
  lengths_.swap(lengths);
}
