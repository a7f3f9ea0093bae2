#pragma once
// Generator trees written as JSON text in the tests, and runs of samples.

#include <json/value.h>

#include <string>
#include <vector>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorFactory.h"
#include "core/io/JsonLayer.h"

namespace pm::test {

inline Json::Value Tree(const std::string& json) {
  Json::Value tree;
  JsonParseString(json, tree);
  return tree;
}

inline GeneratorPtr MakeGenerator(const std::string& json) { return CreateGenerator(Tree(json)); }

inline std::vector<double> Samples(Generator& generator, double rate, int count) {
  generator.Prepare(rate, nullptr);
  std::vector<double> samples(static_cast<std::size_t>(count));
  for (double& x : samples) x = generator.NextSample();
  return samples;
}

// A constant: steps whose only entry has length 0.
inline std::string Constant(double value) {
  return R"({"type": "steps", "steps": [{"length": 0, "end value": )" + std::to_string(value) + "}]}";
}

}  // namespace pm::test
