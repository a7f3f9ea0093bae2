/*
 * Grows interpolators from one head stage to reach requested rates. Build splits the rate ratio
 * into factors of 2 and 3 and follows them step by step, sharing steps that exist already.
 */
#include "analysis/filters/InterpolatorChain.h"

#include "datamodel/measdef/SampleRates.h"

void InterpolatorChain::SetHead(FilterStage* stage) {
  // The existing interpolators read the old head, so they go before it is replaced.
  Clear();
  head = stage;
}

bool InterpolatorChain::Build(const FilterSpec& request, FilterStage*& out) {
  if (!head) return false;
  std::vector<int> factors;
  const bool ok = head->spec.envelope ? FactorRatio2And3(request.envelopeRate, head->spec.envelopeRate, factors)
                                      : FactorRatio2And3(request.rate, head->spec.rate, factors);
  if (!ok) return false;
  FilterStage* current = head;
  // Factors are taken from last to first; an empty list gives head itself.
  for (auto it = factors.rbegin(); it != factors.rend(); ++it) current = FindOrCreate(current, *it);
  out = current;
  return true;
}

FilterStage* InterpolatorChain::FindOrCreate(FilterStage* input, int factor) {
  // Requests that begin with the same factors share those steps and branch where they differ.
  for (const auto& interpolator : interpolators)
    if (interpolator->Input() == input && interpolator->up.factor == factor) return interpolator->Output();
  auto interpolator = std::make_shared<FilterInterpolator>();
  interpolator->Init(input, factor);
  interpolators.push_back(interpolator);
  return interpolator->Output();
}

void InterpolatorChain::ProcessAll() {
  // FindOrCreate appends an interpolator after the one it reads, so list order has each input
  // ready in time.
  for (const auto& interpolator : interpolators) interpolator->Process();
}

void InterpolatorChain::Clear() { interpolators.clear(); }
