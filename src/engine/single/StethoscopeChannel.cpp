/*
 * Runs each block of one channel through a high-pass and then a low-pass filter, and takes the
 * statistics, the display series and the audible mix from the same filtered block. The averagers
 * and collectors carry state from block to block, so blocks must come in order.
 */
#include "engine/single/StethoscopeChannel.h"

#include <algorithm>

#include "analysis/averaging/WidebandStats.h"
#include "engine/single/UltrasoundValues.h"

namespace {

std::uint32_t AverageCount(int blockLength, double sampleRate) {
  // Blocks in a quarter of a second, rounded down: 196608 samples/s with blocks of 4096 gives 12.
  // The negated comparison also rejects a NaN rate.
  if (blockLength <= 0 || !(sampleRate > 0.0)) return 0;
  return static_cast<std::uint32_t>(sampleRate / (4.0 * blockLength));
}

}  // namespace

StethoscopeChannel::StethoscopeChannel(int blockLength, double sampleRate)
    : n_(std::max(blockLength, 0)),
      rate_(sampleRate),
      filtered_(static_cast<std::size_t>(n_), 0.0),
      mixed_(static_cast<std::size_t>(n_), 0.0),
      rmsAverager_(AverageCount(blockLength, sampleRate)),
      peakAverager_(AverageCount(blockLength, sampleRate)),
      mixer_(1.0, 0.0, kMixerHz, sampleRate) {
  highPass_.InitHighPass(static_cast<int>(sampleRate), static_cast<float>(kHighPassHz), 0, 1.0, 1.0);
  lowPass_.InitLowPass(static_cast<int>(sampleRate), static_cast<float>(kLowPassHz));
  signalCollector_.reserve(kHandOver + static_cast<std::size_t>(n_));
  mixCollector_.reserve(kHandOver + static_cast<std::size_t>(n_));
}

// Hands over whole blocks and replaces what out held: blocks of 5000 come out as 70000 samples
// after the 14th. The collector stays below kHandOver between calls, so the room reserved for one
// block more is enough.
void StethoscopeChannel::Collect(std::vector<double>& collector, const std::vector<double>& block,
                                 std::vector<double>& out) {
  collector.insert(collector.end(), block.begin(), block.end());
  if (collector.size() >= kHandOver) {
    out.assign(collector.begin(), collector.end());
    collector.clear();
  }
}

void StethoscopeChannel::ProcessBlock(UltrasoundValues& result) {
  if (input == nullptr || n_ == 0) return;
  highPass_.Filter(input, filtered_.data(), n_);
  lowPass_.FilterInPlace(filtered_.data(), n_);
  Collect(signalCollector_, filtered_, result.signal);
  double peak = MaxAbsInRange(filtered_.data(), 0, n_ - 1, n_, 0.0);
  double rms = RmsInRange(filtered_.data(), 0, n_ - 1, n_, 0.0);
  // With a count of 0 or 1 every block is a period of its own.
  rmsAverager_.Average(rms);
  peakAverager_.Average(peak);
  if (rmsAverager_.count >= rmsAverager_.n) {
    result.peak = peak;
    result.rms = rms;
    // A silent period has no crest factor; 0 stands for it.
    result.crest = rms > 0.0 ? peak / rms : 0.0;
  }
  // A 40 kHz tone times the 35 kHz sine gives 5 kHz, which is audible, and 75 kHz.
  for (int i = 0; i < n_; ++i) mixed_[static_cast<std::size_t>(i)] = mixer_.NextSample() * filtered_[static_cast<std::size_t>(i)];
  Collect(mixCollector_, mixed_, result.audio);
}
