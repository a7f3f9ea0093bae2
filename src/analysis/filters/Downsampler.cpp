/*
 * Runs a block through a chain of decimating filters, each reading what the one before it wrote.
 * Init fixes the number of halvings and must come before Process; with none, the block is just
 * copied.
 */
#include "analysis/filters/Downsampler.h"

#include "analysis/filters/FilterTables.h"
#include "analysis/filters/FirStage.h"
#include "platform/dsp/ipps.h"

void Downsampler::Init(int stages) {
  stages_.clear();
  stageCount_ = stages > 0 ? stages : 0;
  for (int i = 0; i < stageCount_; ++i) {
    const bool last = i + 1 == stageCount_;
    stages_.push_back(std::make_unique<IppFirState>());
    stages_.back()->InitDecimatingState(last ? FirStage::Taps(2) : FirStage::CascadeStepTaps(2),
                                        kDecimateBy2TapCount, 2);
  }
}

bool Downsampler::Process(const double* in, int n, double* out, int m) {
  if (!in || !out || n <= 0) return false;
  int length = n;
  for (int i = 0; i < stageCount_; ++i) {
    // The whole chain of lengths is checked before a filter runs: 12 samples and three halvings
    // give 6, then 3, and are refused.
    if (length % 2 != 0) return false;
    length /= 2;
  }
  if (length != m) return false;
  if (stageCount_ == 0) {
    ippsCopy_64f(in, out, n);
    return true;
  }
  // Each halving but the last writes one half of work_ or the other, the last writes out: out holds only m.
  const std::size_t half = static_cast<std::size_t>(n / 2);
  // For 16 samples and three halvings, 8 values go to offset 0, 4 to offset 8 and the last 2 to
  // out, so 12 are enough.
  if (work_.size() < half + half / 2) work_.resize(half + half / 2);
  const double* from = in;
  length = n;
  for (int i = 0; i < stageCount_; ++i) {
    double* to = i + 1 == stageCount_ ? out : work_.data() + (i % 2 == 0 ? 0 : half);
    length /= 2;
    stages_[static_cast<std::size_t>(i)]->Filter(from, to, length);
    from = to;
  }
  return true;
}
