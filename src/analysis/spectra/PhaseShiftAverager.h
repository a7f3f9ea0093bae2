#pragma once
// Amplitude ratio, phase difference and coherence of two channels from one amplitude
// and phase per channel and block, averaged over a target count of blocks as a cross
// spectrum of single lines. An average restarts by itself after the target count.

#include <cstdint>

class PhaseShiftAverager {
 public:
  // 0 is taken as 1.
  void Init(std::uint32_t targetCount);
  void Restart();
  // a and c are the amplitudes of channels 1 and 2, the phases in degrees. The first
  // pair of an average (and every pair with a target of 1) gives the instantaneous
  // values: c / a, phase2 - phase1 (not wrapped) and coherence 1. Later pairs give the
  // averaged ones with the phase in (-180, 180]. Results that cannot be computed (a
  // zero amplitude, zero sums) are the no-value marker in all three.
  void Add(double a, double phase1, double c, double phase2, double& ratio, double& phase, double& coherence);

  std::uint32_t GetCount() const { return count_; }

 private:
  std::uint32_t targetCount_ = 0;
  std::uint32_t count_ = 0;
  double sumA2_ = 0.0;
  double sumC2_ = 0.0;
  double crossRe_ = 0.0;
  double crossIm_ = 0.0;
};
