/*
 * Raises the sample rate by two per stage, filtering the input through two half-length filters and
 * interleaving their results. Init builds the filter pairs, and Process runs them in order, each
 * stage reading what the one before it left in the output buffer. The scratch vectors hold both
 * phases of a stage until they are interleaved.
 */
#include "analysis/filters/Upsampler.h"

#include "analysis/filters/FilterTables.h"
#include "analysis/filters/FirStage.h"
#include "platform/dsp/ipps.h"

namespace {

// Every other tap of the low-pass from first on, times 2 (exact: a power of two).
std::vector<double> PhaseTaps(const double* taps, int count, int first) {
  // The taps 0, 2, 4 and so on form one phase and 1, 3, 5 and so on the other, so an odd tap count
  // gives the first phase one tap more.
  std::vector<double> phase;
  for (int k = first; k < count; k += 2) phase.push_back(2.0 * taps[k]);
  return phase;
}

}  // namespace

void Upsampler::Init(int stages) {
  stages_.clear();
  stageCount_ = stages > 0 ? stages : 0;
  for (int i = 0; i < stageCount_; ++i) {
    const double* taps = i == 0 ? FirStage::Taps(2) : FirStage::CascadeStepTaps(2);
    const std::vector<double> even = PhaseTaps(taps, kDecimateBy2TapCount, 0);
    const std::vector<double> odd = PhaseTaps(taps, kDecimateBy2TapCount, 1);
    stages_.push_back(std::make_unique<Stage>());
    stages_.back()->even.InitFirState(even.data(), static_cast<int>(even.size()));
    stages_.back()->odd.InitFirState(odd.data(), static_cast<int>(odd.size()));
  }
}

bool Upsampler::Process(const double* in, int n, double* out, int m) {
  if (!in || !out || n <= 0 || m < n) return false;
  int length = n;
  for (int i = 0; i < stageCount_; ++i) {
    // All length checks come before the first write, so a refused call leaves out untouched. With
    // n = 100 and two stages, m has to be 400.
    if (m < 2 * length) return false;
    length *= 2;
  }
  if (length != m) return false;
  // The last stage is the largest, with m / 2 values per phase, so this size serves every stage.
  // The vectors grow but do not shrink.
  if (static_cast<int>(even_.size()) < m / 2) {
    even_.resize(static_cast<std::size_t>(m / 2));
    odd_.resize(static_cast<std::size_t>(m / 2));
  }
  const double* from = in;
  length = n;
  for (const auto& stage : stages_) {
    // Both phases read the whole input before out is written: the input may be out.
    stage->even.Filter(from, even_.data(), length);
    stage->odd.Filter(from, odd_.data(), length);
    for (int i = 0; i < length; ++i) {
      out[2 * i] = even_[static_cast<std::size_t>(i)];
      out[2 * i + 1] = odd_[static_cast<std::size_t>(i)];
    }
    length *= 2;
    from = out;
  }
  // Without stages the loop above wrote nothing, so the input is passed on as it is.
  if (stageCount_ == 0) ippsCopy_64f(in, out, n);
  return true;
}
