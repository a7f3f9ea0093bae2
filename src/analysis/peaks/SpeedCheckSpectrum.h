#pragma once
// The boards' speed check: collects blocks of one channel's samples, and for each full
// block finds the frequency of the spectral peak within the tolerance band around the
// expected speed. Buffers are allocated by Init and reused for every block.

#include <cstdint>
#include <vector>

#include "analysis/McaParams.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/peaks/PeakSearchParams.h"

class SpeedCheckSpectrum {
 public:
  // The block length is the least power of two at or above rate / resolution. False, and
  // inert (every block reports 0), for a rate or resolution that is not above 0 or a block
  // of fewer than 2 or more than 2^24 samples. W is the "peak schema" of the spectrum
  // evaluation.
  bool Init(const McaParams& params, double sampleRate, int checkedChannel, std::uint32_t peakSchema);
  // Copies what still fits into the block (the rest is dropped); returns the detected
  // frequency, new when the block became full (0 when no peak lies in the band).
  double AddSamples(const double* samples, int n);
  void Restart();

  double GetDetected() const { return detected_; }
  const McaParams& GetParams() const { return params_; }
  int GetCheckedChannel() const { return channel_; }
  // As given to Init.
  double GetSampleRate() const { return sampleRate_; }
  std::uint32_t GetPeakSchema() const { return peakSchema_; }
  std::uint32_t GetBlockLength() const { return length_; }
  double GetBandLow() const { return bandLow_; }
  double GetBandHigh() const { return bandHigh_; }

 private:
  double detected_ = 0.0;
  McaParams params_;
  std::uint32_t collected_ = 0;
  std::uint32_t length_ = 0;
  std::vector<double> block_;
  std::uint32_t lines_ = 0;
  std::vector<double> spectrum_;  // lines complex values, interleaved
  RealFft transform_;
  TimeWindow window_;
  PeakSearchParams search_;
  double bandLow_ = 0.0;
  double bandHigh_ = 0.0;
  int channel_ = 0;
  double sampleRate_ = 0.0;
  std::uint32_t peakSchema_ = 0;
};
