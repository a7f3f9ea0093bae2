#include "analysis/filters/Upsampler.h"

#include "analysis/filters/FilterTables.h"
#include "platform/dsp/ipps.h"

void Upsampler::Init(int stages) {
  stages_.clear();
  stageCount_ = stages > 0 ? stages : 0;
  for (int i = 0; i < stageCount_; ++i) {
    stages_.push_back(std::make_unique<IppFirState>());
    stages_.back()->InitFirState(kDecimateBy2Taps, kDecimateBy2TapCount);
  }
}

bool Upsampler::Process(const double* in, int n, double* out, int m) {
  if (!in || !out || n <= 0 || m < n) return false;
  ippsCopy_64f(in, out, n);
  if (static_cast<int>(work_.size()) < m) work_.resize(static_cast<std::size_t>(m));
  int length = n;
  for (const auto& stage : stages_) {
    if (m < 2 * length) return false;
    int phase = 0;
    ippsSampleUp_64f(out, length, work_.data(), &length, 2, &phase);
    stage->Filter(work_.data(), out, length);
    ippsMulC_64f_I(2.0, out, length);
  }
  return length == m;
}
