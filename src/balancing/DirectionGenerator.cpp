/*
 * Draws unit phasors at random angles for the balancing solver, either kept for reuse by index or
 * overwritten at each draw. Both ways take their angles from the same fixed-seed source.
 */
#include "balancing/DirectionGenerator.h"

#include "analysis/PolarComplex.h"

double RandomAngleSource::Next() {
  for (;;) {
    // Two outputs make one double in [0, 1], low word first.
    const double low = static_cast<double>(twister_());
    // A separate statement keeps the two twister calls in order.
    const double high = static_cast<double>(twister_()) * 4294967296.0;
    const double u = (low + high) / 18446744073709551616.0;
    const double angle = lower_ + (upper_ - lower_) * u;
    // Two outputs of 4294967295 round up to u = 1, giving 360, which is rejected.
    if (angle < upper_) return angle;
  }
}

const std::complex<double>* UnitPhasorSequence::First(std::size_t count) {
  while (phasors_.size() < count) phasors_.push_back(ComplexFromPolar(1.0, angles_.Next()));
  return phasors_.data();
}

DirectionGeneratorRandom::DirectionGeneratorRandom(int count, std::uint32_t tryLimit)
    : directions_(static_cast<std::size_t>(count > 0 ? count : 0)), count_(count), tryLimit_(tryLimit) {}

// With a limit of 3, the fourth call is false. Reset clears this count but does not rewind the
// angles.
bool DirectionGeneratorRandom::CountTry() { return ++tries_ <= tryLimit_; }

const std::vector<std::complex<double>>& DirectionGeneratorRandom::Draw() {
  for (auto& direction : directions_) direction = ComplexFromPolar(1.0, angles_.Next());
  return directions_;
}

std::vector<std::complex<double>> DirectionGeneratorRandom::Generate() { return Draw(); }

CString DirectionGeneratorRandom::Describe() const {
  CString text;
  text.Format(L"Direction Generator Random (%d iterations)", tryLimit_);
  return text;
}
