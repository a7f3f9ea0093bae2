#include "analysis/filters/DecimatorChain.h"

#include "datamodel/measdef/SampleRates.h"

void DecimatorChain::SetHead(FilterStage* stage) {
  Clear();
  head = stage;
}

bool DecimatorChain::Build(const FilterSpec& request, FilterStage*& out) {
  if (!head) return false;
  std::vector<int> factors;
  const bool ok = head->spec.envelope ? FactorRatio2And3(head->spec.envelopeRate, request.envelopeRate, factors)
                                      : FactorRatio2And3(head->spec.rate, request.rate, factors);
  if (!ok) return false;
  FilterStage* current = head;
  for (int factor : factors) {
    current = FindOrCreate(current, factor);
    if (!current) return false;
  }
  out = current;
  return true;
}

FilterStage* DecimatorChain::FindOrCreate(FilterStage* input, int factor) {
  for (const auto& decimator : decimators)
    if (decimator->Input() == input && decimator->down.factor == factor) return decimator->Output();
  auto decimator = std::make_shared<FilterDecimator>();
  if (!decimator->Init(input, factor)) return nullptr;
  decimators.push_back(decimator);
  return decimator->Output();
}

void DecimatorChain::ProcessAll() {
  for (const auto& decimator : decimators) decimator->Process();
}

void DecimatorChain::Clear() { decimators.clear(); }
