/*
 * Passes preparation, saving and loading on to the child list and combines one sample of each
 * child per output sample.
 */
#include "analysis/generators/GeneratorOperator.h"

#include "analysis/generators/GeneratorJson.h"

void GeneratorOperator::Prepare(double rate, Generator*) {
  // Children get no parent, so a child sine integrates at its own frequency.
  for (const GeneratorPtr& child : children_) child->Prepare(rate, nullptr);
}

void GeneratorOperator::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, GetTypeName());
  WriteGeneratorChildren(tree, "generators", children_);
}

void GeneratorOperator::LoadParams(const Json::Value& tree) { children_ = ReadGeneratorChildren(tree, "generators"); }

double GeneratorSum::NextSample() {
  double sum = 0.0;
  for (const GeneratorPtr& child : children_) sum += child->NextSample();
  return sum;
}

double GeneratorMul::NextSample() {
  // Without this test an empty product would give its start value, 1.
  if (children_.empty()) return 0.0;
  double product = 1.0;
  for (const GeneratorPtr& child : children_) product *= child->NextSample();
  return product;
}
