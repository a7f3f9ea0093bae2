#pragma once
// The ultrasound chain of one channel: each block is band-passed to 30..50 kHz, its peak and RMS are
// averaged over about a quarter of a second (the maximum peak and the quadratic mean of the block RMS
// values), the band-passed signal is collected for display, and the signal is mixed with a 35 kHz sine so
// that the band becomes audible, and collected for the sound output. Everything is sized at construction;
// a block allocates nothing.

#include <memory>
#include <vector>

#include "analysis/filters/IirFilter.h"
#include "analysis/pulses/SineGenerator.h"
#include "engine/AvgStat.h"

struct UltrasoundValues;

class StethoscopeChannel {
 public:
  static constexpr double kHighPassHz = 30000.0;
  static constexpr double kLowPassHz = 50000.0;
  static constexpr double kMixerHz = 35000.0;
  // Samples handed over at a time in the signal and audio series.
  static constexpr std::size_t kHandOver = 65536;

  StethoscopeChannel(int blockLength, double sampleRate);

  // One block of the input: the band's statistics and series go into the result.
  void ProcessBlock(UltrasoundValues& result);

  int decimation = 1;
  const double* input = nullptr;  // the block of samples of the channel, blockLength of them

  int GetBlockLength() const { return n_; }
  double GetSampleRate() const { return rate_; }
  // Blocks per averaging period.
  std::uint32_t GetAverageCount() const { return rmsAverager_.n; }
  // The mixed block: what the sound output plays.
  const double* GetOutput() const { return mixed_.data(); }
  const IirFilter& GetHighPass() const { return highPass_; }
  const IirFilter& GetLowPass() const { return lowPass_; }

 private:
  static void Collect(std::vector<double>& collector, const std::vector<double>& block, std::vector<double>& out);

  int n_;
  double rate_;
  std::vector<double> filtered_;
  std::vector<double> mixed_;
  IirFilter highPass_;
  IirFilter lowPass_;
  SignalAnalysis::AvgStatSqr rmsAverager_;
  SignalAnalysis::AvgStatMax peakAverager_;
  SineGenerator mixer_;
  std::vector<double> signalCollector_;
  std::vector<double> mixCollector_;
};
