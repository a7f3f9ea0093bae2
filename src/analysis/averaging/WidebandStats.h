#pragma once
// Per-block statistics of the wideband measurements (minimum, maximum, peak, mean
// absolute value, RMS, crest factor, kurtosis) and two range helpers of the displayed
// values. A value that cannot be computed (no samples, zero RMS) is the no-value marker.

#include <cstdint>

class WidebandStats {
 public:
  static constexpr std::uint32_t kDefaultBlockLength = 4096;

  // With periods > 0 the block covers that many periods of the frequency.
  void Init(float sampleRate, float frequency, int periods = 0);
  void Reset();
  void AddSample(double x);
  // count samples x[0], x[step], ... as count calls of AddSample, in the same order (the same sums).
  void AddSamples(const double* x, std::uint32_t count, std::uint32_t step);
  // Replaces the state by the block's; the block is overwritten (|x|, then powers).
  void AddBlock(double* block, int n);

  double GetPeak() const;
  double GetPeakToPeak() const;
  double GetMeanAbs() const;
  double GetRms() const;
  double GetCrestFactor() const;
  double GetKurtosis() const;

  std::uint32_t GetBlockLength() const { return blockLength_; }
  std::uint32_t GetCount() const { return count_; }
  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }

 private:
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  double sumSquares_ = 0.0;
  double sumFourth_ = 0.0;
  double sumAbs_ = 0.0;
  std::uint32_t blockLength_ = kDefaultBlockLength;
  std::uint32_t count_ = 0;
  std::uint32_t samplesPerPeriod_ = 0;
};

// first and last are clamped into the array; the larger of |max + offset| and
// |min + offset| over first..last. No value for an empty array.
double MaxAbsInRange(const double* values, int first, int last, int length, double offset);
// sqrt(sum (x + offset)^2 / (last - first + 1)) over first..last after clamping; no value
// when nothing is left.
double RmsInRange(const double* values, int first, int last, int length, double offset);
