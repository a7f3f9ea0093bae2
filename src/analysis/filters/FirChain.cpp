/*
 * Passes one block through a row of low-passes, each overwriting it with the input of the next.
 * With no inner filters the two outer ones run back to back.
 */
#include "analysis/filters/FirChain.h"

#include "analysis/filters/FilterTables.h"

FirChain::FirChain(int innerCount) {
  first_.InitFirState(kFirChainOuterTaps, kFirChainOuterTapCount);
  for (int i = 0; i < innerCount; ++i) {
    // Held by pointer, so a filter keeps its address while the vector grows.
    inner_.push_back(std::make_unique<IppFirState>());
    inner_.back()->InitFirState(kFirChainInnerTaps, kFirChainInnerTapCount);
  }
  last_.InitFirState(kFirChainOuterTaps, kFirChainOuterTapCount);
}

void FirChain::FilterAll(double* block, int length) {
  first_.FirFilterInPlace(block, length);
  for (const auto& filter : inner_) filter->FirFilterInPlace(block, length);
  last_.FirFilterInPlace(block, length);
}
