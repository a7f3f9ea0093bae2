#include "analysis/filters/Downsampler.h"

#include "analysis/filters/FilterTables.h"
#include "platform/dsp/ipps.h"

void Downsampler::Init(int stages) {
  stages_.clear();
  stageCount_ = stages > 0 ? stages : 0;
  for (int i = 0; i < stageCount_; ++i) {
    stages_.push_back(std::make_unique<IppFirState>());
    stages_.back()->InitFirState(kDecimateBy2Taps, kDecimateBy2TapCount);
  }
}

bool Downsampler::Process(const double* in, int n, double* out, int m) {
  if (!in || !out || n <= 0) return false;
  ippsCopy_64f(in, out, n);
  if (static_cast<int>(work_.size()) < n) work_.resize(static_cast<std::size_t>(n));
  int length = n;
  for (const auto& stage : stages_) {
    if (length % 2 != 0) return false;
    stage->Filter(out, work_.data(), length);
    int phase = 0;
    ippsSampleDown_64f(work_.data(), length, out, &length, 2, &phase);
  }
  return length == m;
}
