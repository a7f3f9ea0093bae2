/*
 * Accumulates sums per line over successive blocks and returns an amplitude and a phase after each
 * Add. The caller runs Init, then Add for the lines of a block, then NextBlock. In block 1 Add
 * overwrites a line's sums, so Restart only resets the number. powerSums_ also carries the line's
 * state: no value there lasts until block 1 comes round again.
 */
#include "analysis/averaging/ComplexAverager.h"

#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr int kMaximumMode = 1;

}  // namespace

ComplexAverager::ComplexAverager() : phaseFunction_(PhaseDegrees) {}

void ComplexAverager::Init(std::uint32_t lineCount, int targetCount, double phaseThreshold, std::optional<int> mode,
                           bool withMinMax) {
  FreeBuffers();
  lineCount_ = lineCount;
  // The arrays start uninitialised, so a line must pass through Add in block 1 before later blocks
  // can build on it.
  powerSums_.reset(new double[lineCount]);
  amplitudeSums_.reset(new double[lineCount]);
  realSums_.reset(new double[lineCount]);
  imagSums_.reset(new double[lineCount]);
  targetCount_ = targetCount <= 0 ? 1 : targetCount;
  phaseThreshold_ = phaseThreshold;
  mode_ = mode.value_or(0);
  blockNumber_ = 1;
  if (withMinMax) {
    minimum_.assign(lineCount, m7100::UndefinedValue());
    maximum_.assign(lineCount, m7100::UndefinedValue());
  } else {
    minimum_.clear();
    maximum_.clear();
  }
}

void ComplexAverager::FreeBuffers() {
  powerSums_.reset();
  amplitudeSums_.reset();
  realSums_.reset();
  imagSums_.reset();
  lineCount_ = 0;
}

void ComplexAverager::SetExtremes(std::uint32_t line, double value, bool onlyWhenBeyond) {
  // Without minimum and maximum the vectors are empty, and the size tests turn the call into
  // nothing.
  if (line < minimum_.size() && (!onlyWhenBeyond || value < minimum_[line])) minimum_[line] = value;
  if (line < maximum_.size() && (!onlyWhenBeyond || value > maximum_[line])) maximum_[line] = value;
}

void ComplexAverager::AddFirst(std::uint32_t i, double re, double im, double& amplitude, double& phase) {
  if (m7100::IsUndefined(re) || m7100::IsUndefined(im)) {
    // Marking the power sum is enough, because Add tests it before using the other sums.
    powerSums_[i] = m7100::UndefinedValue();
    amplitude = phase = m7100::UndefinedValue();
  } else {
    realSums_[i] = re;
    imagSums_[i] = im;
    powerSums_[i] = re * re + im * im;
    amplitudeSums_[i] = std::sqrt(powerSums_[i]);
    amplitude = amplitudeSums_[i];
    phase = phaseFunction_(realSums_[i], imagSums_[i]);
  }
  SetExtremes(i, amplitude, false);
}

void ComplexAverager::Add(std::uint32_t i, double re, double im, double& amplitude, double& phase) {
  if (i >= lineCount_) return;
  if (blockNumber_ == 1) {
    AddFirst(i, re, im, amplitude, phase);
    return;
  }
  const double none = m7100::UndefinedValue();
  if (m7100::IsUndefined(re) || m7100::IsUndefined(im)) powerSums_[i] = amplitudeSums_[i] = none;
  if (m7100::IsUndefined(powerSums_[i])) {
    amplitude = phase = none;
    // Unconditional, so extremes gathered in earlier blocks are lost as well.
    SetExtremes(i, none, false);
    return;
  }
  const double power = re * re + im * im;
  const double a = std::sqrt(power);
  realSums_[i] += re;
  imagSums_[i] += im;
  if (mode_ == kMaximumMode) {
    if (power > powerSums_[i]) powerSums_[i] = power;
    amplitude = std::sqrt(powerSums_[i]);
  } else {
    powerSums_[i] += power;
    amplitude = std::sqrt(powerSums_[i] / blockNumber_);
  }
  // The extremes follow this block's own amplitude, not the averaged one.
  SetExtremes(i, a, true);
  amplitudeSums_[i] += a;
  // With only zero amplitudes there is no direction, and the division below would be 0 / 0.
  if (!(amplitudeSums_[i] > 0.0)) {
    phase = none;
    return;
  }
  // This is 1 when the phases agree and falls towards 0 as they cancel: (1, 0) and (0, 1) give
  // 1.414 / 2, about 0.707.
  const double coherence = std::hypot(realSums_[i], imagSums_[i]) / amplitudeSums_[i];
  phase = phaseThreshold_ > coherence ? none : phaseFunction_(realSums_[i], imagSums_[i]);
}

void ComplexAverager::NextBlock() {
  ++blockNumber_;
  // Without restartAtTarget the number keeps growing, and the run averages over ever more blocks.
  if (restartAtTarget && blockNumber_ > targetCount_) blockNumber_ = 1;
}
