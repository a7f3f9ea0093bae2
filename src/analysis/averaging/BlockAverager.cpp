/*
 * Folds each block into one accumulator and writes the running result back over the block. Init
 * must come first, since AddLinear and AddRms return at once without an accumulator. When
 * blocksDone_ is 1 the block seeds the accumulator and stays unchanged; later blocks are combined
 * with it. The accumulator holds a sum in AddLinear but a mean of squares in AddRms, so one run
 * must keep to one of them.
 */
#include "analysis/averaging/BlockAverager.h"

#include <algorithm>
#include <cmath>

#include "platform/dsp/ipps.h"

void BlockAverager::Init(std::uint32_t blockLength, std::uint32_t targetCount, int mode, bool exponentialAllowed) {
  accumulator_.reset();
  blockLength_ = blockLength;
  targetCount_ = targetCount == 0 ? 1 : targetCount;
  mode_ = (mode == kExponential && !exponentialAllowed) ? kLinear : mode;
  if (targetCount_ > 1 && blockLength_ > 0) accumulator_.reset(new double[blockLength_]);
  Restart();
}

bool BlockAverager::InitFromSettings(std::uint32_t blockLength, std::optional<std::uint32_t> targetCount,
                                     std::optional<int> mode, bool exponentialAllowed) {
  Init(blockLength, targetCount.value_or(1), mode.value_or(kLinear), exponentialAllowed);
  return targetCount_ < 2;
}

// Without averaging the count reads 1 from the start; otherwise 0 makes the next block the seeding
// one.
void BlockAverager::Restart() { blocksDone_ = targetCount_ < 2 ? 1 : 0; }

void BlockAverager::MaxHold(const double* block, double* accumulator, std::uint32_t length) {
  std::uint32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    accumulator[i] = std::max(accumulator[i], block[i]);
    accumulator[i + 1] = std::max(accumulator[i + 1], block[i + 1]);
    accumulator[i + 2] = std::max(accumulator[i + 2], block[i + 2]);
    accumulator[i + 3] = std::max(accumulator[i + 3], block[i + 3]);
  }
  for (; i < length; ++i) accumulator[i] = std::max(accumulator[i], block[i]);
}

void BlockAverager::AddLinear(double* x) {
  if (targetCount_ <= 1 || !accumulator_ || !x) return;
  const int n = static_cast<int>(blockLength_);
  double* acc = accumulator_.get();
  ++blocksDone_;
  // With a target of 4 the fifth block counts as 1 and overwrites the old sum.
  if (static_cast<std::uint32_t>(blocksDone_) > targetCount_) blocksDone_ = 1;
  if (blocksDone_ == 1) {
    ippsCopy_64f(x, acc, n);
    return;
  }
  if (mode_ == kPeakHold) {
    MaxHold(x, acc, blockLength_);
    ippsCopy_64f(acc, x, n);
    return;
  }
  const double k = blocksDone_;
  for (int i = 0; i < n; ++i) {
    acc[i] += x[i];
    x[i] = acc[i] / k;
  }
}

void BlockAverager::AddRms(double* x) {
  if (targetCount_ <= 1 || !accumulator_ || !x) return;
  const int n = static_cast<int>(blockLength_);
  double* acc = accumulator_.get();
  if (mode_ == kExponential) {
    // The count stops at the target instead of wrapping, so with a target of 4 each further block
    // keeps weighing 1/4.
    if (static_cast<std::uint32_t>(blocksDone_) < targetCount_) ++blocksDone_;
  } else {
    ++blocksDone_;
    if (static_cast<std::uint32_t>(blocksDone_) > targetCount_) blocksDone_ = 1;
  }
  if (blocksDone_ == 1) {
    if (mode_ == kPeakHold) {
      ippsCopy_64f(x, acc, n);
    } else {
      for (int i = 0; i < n; ++i) acc[i] = x[i] * x[i];
    }
    return;
  }
  if (mode_ == kPeakHold) {
    MaxHold(x, acc, blockLength_);
    ippsCopy_64f(acc, x, n);
    return;
  }
  const double k = blocksDone_;
  // The old mean keeps (k - 1) / k and the new square gets 1 / k: values 3 and 4 give 9 * 0.5 + 16
  // / 2 = 12.5, root about 3.54.
  const double keep = (k - 1.0) / k;
  for (int i = 0; i < n; ++i) {
    acc[i] = acc[i] * keep + x[i] * x[i] / k;
    // Rounding may leave a tiny negative mean of squares; its root would be NaN.
    x[i] = std::sqrt(std::max(acc[i], 0.0));
  }
}
