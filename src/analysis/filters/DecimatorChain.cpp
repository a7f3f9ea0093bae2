/*
 * Factors the ratio between the head's rate and a request's, then walks those factors down from
 * the head, taking at each step the decimator with that input and factor or making it. Build
 * appends a decimator only after the one feeding it, so running the list front to back gives each
 * its input first. SetHead must come before Build.
 */
#include "analysis/filters/DecimatorChain.h"

#include "datamodel/measdef/SampleRates.h"

void DecimatorChain::SetHead(FilterStage* stage) {
  Clear();
  head = stage;
}

bool DecimatorChain::Build(const FilterSpec& request, FilterStage*& out) {
  if (!head) return false;
  std::vector<int> factors;
  // Past the detector the envelope rate is the one that falls. A ratio of 12 is walked as 3, 2, 2,
  // and a later request with ratio 6 reuses the first two of those decimators.
  const bool ok = head->spec.envelope ? FactorRatio2And3(head->spec.envelopeRate, request.envelopeRate, factors)
                                      : FactorRatio2And3(head->spec.rate, request.rate, factors);
  if (!ok) return false;
  FilterStage* current = head;
  FilterDecimator* previous = nullptr;
  for (int factor : factors) {
    FilterDecimator* decimator = FindOrCreateDecimator(current, factor);
    if (!decimator) return false;
    // 3s come before 2s: a step ends at least two factors above the request's rate, as its low-pass needs.
    if (previous) previous->FeedsDecimator();
    previous = decimator;
    current = decimator->Output();
  }
  // With no factors, previous is still null and the head itself is the result.
  if (previous) previous->IsRead();
  out = current;
  return true;
}

FilterStage* DecimatorChain::FindOrCreate(FilterStage* input, int factor) {
  FilterDecimator* decimator = FindOrCreateDecimator(input, factor);
  return decimator ? decimator->Output() : nullptr;
}

FilterDecimator* DecimatorChain::FindOrCreateDecimator(FilterStage* input, int factor) {
  for (const auto& decimator : decimators)
    if (decimator->Input() == input && decimator->down.factor == factor) return decimator.get();
  auto decimator = std::make_shared<FilterDecimator>();
  if (!decimator->Init(input, factor)) return nullptr;
  decimators.push_back(decimator);
  return decimator.get();
}

void DecimatorChain::ProcessAll() {
  for (const auto& decimator : decimators) decimator->Process();
}

void DecimatorChain::Clear() { decimators.clear(); }
