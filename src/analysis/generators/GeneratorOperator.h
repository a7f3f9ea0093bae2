#pragma once
// Combinations of child generators, each computed sample by sample in list order: the sum
// and the product (both 0 without children).

#include <string>
#include <vector>

#include "analysis/generators/Generator.h"

class GeneratorOperator : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;
  virtual const char* GetTypeName() const = 0;

  const std::vector<GeneratorPtr>& GetChildren() const { return children_; }

 protected:
  std::vector<GeneratorPtr> children_;
};

class GeneratorSum : public GeneratorOperator {
 public:
  double NextSample() override;
  const char* GetTypeName() const override { return "sum"; }
};

class GeneratorMul : public GeneratorOperator {
 public:
  double NextSample() override;
  const char* GetTypeName() const override { return "mul"; }
};
