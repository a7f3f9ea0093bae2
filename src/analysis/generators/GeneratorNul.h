#pragma once
// Silence: the generator of an unknown or missing type.

#include "analysis/generators/Generator.h"

class GeneratorNul : public Generator {
 public:
  bool IsNul() const override { return true; }
  void Prepare(double, Generator*) override {}
  double NextSample() override { return 0.0; }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value&) override {}
};
