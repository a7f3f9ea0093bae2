#pragma once
// What the two noise generators share: the draw of a double in [0, 1) from the Mersenne
// Twister, and the optional band limits, a high-pass at "fmin" and a low-pass at "fmax"
// (a limit of 0 or below, or a low-pass not below the rate, is off).

#include <memory>
#include <random>

class IirFilter;

// (x1 + x2 2^32) / 2^64 of two successive outputs, held below 1.
double CanonicalDraw(std::mt19937& engine);

class NoiseBandFilter {
 public:
  NoiseBandFilter();
  ~NoiseBandFilter();
  NoiseBandFilter(const NoiseBandFilter&) = delete;
  NoiseBandFilter& operator=(const NoiseBandFilter&) = delete;

  // Makes the filters anew for the rate.
  void Prepare(double rate, double fmin, double fmax);
  // The value through the high-pass, then the low-pass, where they exist.
  double Filter(double value);

  bool HasHighPass() const { return highPass_ != nullptr; }
  bool HasLowPass() const { return lowPass_ != nullptr; }

 private:
  std::unique_ptr<IirFilter> highPass_;
  std::unique_ptr<IirFilter> lowPass_;
};
