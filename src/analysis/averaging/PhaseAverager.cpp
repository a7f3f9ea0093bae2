#include "analysis/averaging/PhaseAverager.h"

#include <algorithm>
#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

void PhaseAverager::Init(std::uint32_t targetCount, int lineCount) {
  realSums_.clear();
  imagSums_.clear();
  targetCount_ = targetCount == 0 ? 1 : targetCount;
  lineCount_ = std::max(lineCount, 0);
  if (Accumulating()) {
    realSums_.assign(static_cast<std::size_t>(lineCount_), 0.0);
    imagSums_.assign(static_cast<std::size_t>(lineCount_), 0.0);
  }
  count_ = 0;
}

void PhaseAverager::Restart() {
  count_ = 0;
  std::fill(realSums_.begin(), realSums_.end(), 0.0);
  std::fill(imagSums_.begin(), imagSums_.end(), 0.0);
}

// The sums exist only when accumulation was set before Init; a flag set later must not
// make the adds write into sums that were never allocated.
bool PhaseAverager::Ready() {
  return !Accumulating() || realSums_.size() == static_cast<std::size_t>(lineCount_);
}

void PhaseAverager::BeginAdd() {
  if (restartAtTarget && static_cast<std::uint32_t>(count_) >= targetCount_) Restart();
}

void PhaseAverager::FinishAdd(double* out, int lines) {
  ippsMulC_64f_I(kDegreesPerRadian, out, lines);
  ++count_;
}

void PhaseAverager::Add(const double* re, const double* im, double* out, int n) {
  if (!re || !im || !out || !Ready()) return;
  BeginAdd();
  const int k = std::clamp(n, 0, lineCount_);
  if (Accumulating()) {
    for (int i = 0; i < k; ++i) {
      realSums_[i] += re[i];
      imagSums_[i] += im[i];
    }
    PhasesDegrees(realSums_.data(), imagSums_.data(), out, lineCount_);
  } else {
    PhasesDegrees(re, im, out, k);
  }
  ++count_;
}

void PhaseAverager::AddComplex(const Ipp64fc* z, double* out, int n) {
  if (!z || !out || !Ready()) return;
  BeginAdd();
  const int k = std::clamp(n, 0, lineCount_);
  if (Accumulating()) {
    for (int i = 0; i < k; ++i) {
      realSums_[i] += z[i].re;
      imagSums_[i] += z[i].im;
    }
    PhasesDegrees(realSums_.data(), imagSums_.data(), out, lineCount_);
  } else {
    PhasesDegrees(reinterpret_cast<const double*>(z), out, k);
  }
  ++count_;
}

void PhaseAverager::AddFullSpectrum(const double* upperRe, const double* upperIm, const double* lowerRe,
                                    const double* lowerIm, double* out, int centre, int half) {
  if (!upperRe || !upperIm || !lowerRe || !lowerIm || !out || !Ready()) return;
  BeginAdd();
  const bool accumulate = Accumulating();
  for (int j = 1; j <= half; ++j) {
    const int up = centre + j;
    const int down = centre - j;
    // The lower arrays run upwards from line centre-half.
    const int lowerIndex = half - j;
    if (up >= 0 && up < lineCount_) {
      if (accumulate) {
        realSums_[up] += upperRe[j - 1];
        imagSums_[up] += upperIm[j - 1];
      } else {
        out[up] = std::atan2(upperIm[j - 1], upperRe[j - 1]) * kDegreesPerRadian;
      }
    }
    if (down >= 0 && down < lineCount_) {
      if (accumulate) {
        realSums_[down] += lowerRe[lowerIndex];
        imagSums_[down] += lowerIm[lowerIndex];
      } else {
        out[down] = std::atan2(lowerIm[lowerIndex], lowerRe[lowerIndex]) * kDegreesPerRadian;
      }
    }
  }
  if (!accumulate) {
    // Only the lines given are phases now: the zero line and the lines beyond the halves
    // keep what the caller holds, which another conversion to degrees would scale again.
    ++count_;
    return;
  }
  ippsPhase_64f(realSums_.data(), imagSums_.data(), out, lineCount_);
  FinishAdd(out, lineCount_);
}
