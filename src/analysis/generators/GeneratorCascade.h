#pragma once
// Child generators one after another, each for its length in seconds ("lengths"), then
// from the first again. Missing lengths count 1 second (and are kept from the first
// Prepare on); with more lengths than children the child index wraps at the children
// count; without children the value is 0.

#include <cstdint>
#include <vector>

#include "analysis/generators/Generator.h"

class GeneratorCascade : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  double NextSample() override;
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

  const std::vector<GeneratorPtr>& GetChildren() const { return children_; }
  const std::vector<std::int32_t>& GetLengths() const { return lengths_; }

 private:
  // The next segment: the index moves on (to 0 after the last length) and its samples
  // are counted.
  void SelectSegment();
  std::int32_t SegmentSamples() const;

  std::vector<GeneratorPtr> children_;
  std::vector<std::int32_t> lengths_;

  double rate_ = 0.0;
  std::size_t index_ = 0;
  std::int32_t left_ = 0;
};
