#pragma once
// Random search directions of the balancing solver: unit phasors at angles drawn from a
// Mersenne twister with a fixed seed, so every search draws the same sequence.

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/base/CString.h"

// Angles in [0, 360) from MT19937 (seed 5489): u = (o1 + o2 * 2^32) / 2^64 of two
// successive outputs, angle = 360 u; an angle of exactly 360 is drawn again.
class RandomAngleSource {
 public:
  static constexpr std::uint32_t kSeed = 5489;

  RandomAngleSource() : twister_(kSeed) {}
  double Next();

 private:
  double lower_ = 0.0;
  double upper_ = 360.0;
  std::mt19937 twister_;
};

// The unit phasors ComplexFromPolar(1, angle) of one RandomAngleSource, drawn once and
// kept. Every tolerance estimate walks the same directions (sample s, plane i takes
// phasor s P + i, as DirectionGeneratorRandom draws them), so only the first one pays
// for the sines and cosines.
class UnitPhasorSequence {
 public:
  // The first count phasors, drawing those not drawn yet; valid until the next call.
  const std::complex<double>* First(std::size_t count);
  void Reserve(std::size_t count) { phasors_.reserve(count); }

 private:
  RandomAngleSource angles_;
  std::vector<std::complex<double>> phasors_;
};

class DirectionGenerator {
 public:
  virtual ~DirectionGenerator() = default;
  // Counts one try; false once the tries exceed the limit.
  virtual bool CountTry() = 0;
  virtual std::vector<std::complex<double>> Generate() = 0;
  virtual void Reset() = 0;
  virtual CString Describe() const = 0;
};

class DirectionGeneratorRandom : public DirectionGenerator {
 public:
  DirectionGeneratorRandom(int count, std::uint32_t tryLimit);

  bool CountTry() override;
  std::vector<std::complex<double>> Generate() override;
  void Reset() override { tries_ = 0; }
  // "Direction Generator Random (%d iterations)" with the try limit.
  CString Describe() const override;

  // Draws the next n directions in place (Generate without the copy).
  const std::vector<std::complex<double>>& Draw();

 private:
  std::vector<std::complex<double>> directions_;
  std::int32_t count_;
  std::uint32_t tryLimit_;
  std::uint32_t tries_ = 0;
  RandomAngleSource angles_;
};
