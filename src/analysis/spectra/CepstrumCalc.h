#pragma once
// The power cepstrum of one channel: each block is windowed and calibrated, transformed,
// its magnitude RMS-averaged over blocks, taken as a base-10 logarithm and transformed
// back. Periodic families in the spectrum (harmonics, sidebands) show as peaks at their
// period. The block length follows from the line count by the block table.

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/averaging/BlockAverager.h"
#include "analysis/fft/IppFftC.h"

namespace m7100 {
struct WindowSetting;
}

class CepstrumCalc {
 public:
  // Without a line count, with one of 0 or less, or with one above the block table, the
  // block length stays 0 and nothing is computed. A rectangular or absent window gives
  // no coefficients (the scale alone calibrates).
  void Init(std::optional<int> lineCount, const m7100::WindowSetting* window, double samplePeriod, int indexOffset,
            double scale, std::uint32_t averageCount);
  // One block of the block length.
  void Compute(const double* block);
  // out[i] = |cepstrum[i]| for i below the smaller of n and the block length.
  void GetMagnitude(double* out, int n) const;
  void Reset();
  void RestartAverage() { averager_.Restart(); }

  int GetBlockLength() const { return static_cast<int>(length_); }
  const BlockAverager& GetAverager() const { return averager_; }

 private:
  void ResetTransform();

  std::uint32_t length_ = 0;
  IppFftC transform_;
  std::vector<double> workRe_;
  std::vector<double> workIm_;
  std::vector<double> resultRe_;
  std::vector<double> resultIm_;
  std::vector<double> window_;
  int indexOffset_ = 0;
  double samplePeriod_ = 0.0;
  double scale_ = 1.0;
  BlockAverager averager_;
};
