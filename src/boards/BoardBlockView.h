#pragma once
// The decoded board block as the processors and the channel stream manager read it after
// every completed output block. The block conditioner points it at its decoder's arrays
// and refills the per-block values; a test fills it by hand (BoardBlockArrays below) and
// hands it to a ChannelStreamManager as its BoardBlockRecord.
//
// Of the record: sampleRate, sampleCount (samples per channel and block), triggerMarks
// (the block's trigger bytes), secondMarks (the speed-update flags), values (the speed
// per sample, revolutions per second), channels (the AC samples, null for a channel that
// is off) and dcValues (the four DC values, pointing at dc).

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "platform/base/WinTypes.h"

struct BoardBlockView : BoardBlockRecord {
  static constexpr int kChannels = 4;

  const BYTE* tachoBytes = nullptr;  // the decoder's tacho flag per sample
  BYTE speedValid = 0;               // the block's speed is measured
  BYTE restart = 0;                  // a restart was requested for this block
  std::array<double, kChannels> dc{};
  std::array<BYTE, kChannels> acOverload{};
  std::array<BYTE, kChannels> clipped{};
  std::array<BYTE, kChannels> icpError{};
  std::array<BYTE, kChannels> dcOverload{};
  std::array<BYTE, kChannels> icp{};  // the AC sensors' ICP supply flags

  bool IsAcOn(int channel) const { return channel >= 0 && channel < kChannels && channels[channel] != nullptr; }
  // Back to an empty view (no arrays, no flags).
  void Clear() { *this = BoardBlockView(); }
};

// Owned arrays for a view filled by hand: every AC channel of the mask gets zeroed
// samples, and trigger bytes, speed-update flags, speeds and tacho bytes are zeroed.
class BoardBlockArrays {
 public:
  BoardBlockArrays(BoardBlockView& view, int sampleCount, int sampleRate, unsigned acMask = 0xF) {
    samples_.resize(BoardBlockView::kChannels);
    for (int c = 0; c < BoardBlockView::kChannels; ++c) {
      view.channels[c] = nullptr;
      if ((acMask >> c) & 1u) {
        samples_[c].assign(static_cast<std::size_t>(sampleCount), 0.0);
        view.channels[c] = samples_[c].data();
      }
    }
    trigger_.assign(static_cast<std::size_t>(sampleCount), 0);
    speedUpdate_.assign(static_cast<std::size_t>(sampleCount), 0);
    tacho_.assign(static_cast<std::size_t>(sampleCount), 0);
    speeds_.assign(static_cast<std::size_t>(sampleCount), 0.0);
    view.sampleRate = sampleRate;
    view.sampleCount = sampleCount;
    view.triggerMarks = trigger_.data();
    view.secondMarks = speedUpdate_.data();
    view.values = speeds_.data();
    view.tachoBytes = tacho_.data();
    view.dcValues = view.dc.data();
  }

  double* Samples(int channel) { return samples_[static_cast<std::size_t>(channel)].data(); }
  BYTE* Trigger() { return trigger_.data(); }
  BYTE* SpeedUpdate() { return speedUpdate_.data(); }
  BYTE* Tacho() { return tacho_.data(); }
  double* Speeds() { return speeds_.data(); }

 private:
  std::vector<std::vector<double>> samples_;
  std::vector<BYTE> trigger_;
  std::vector<BYTE> speedUpdate_;
  std::vector<BYTE> tacho_;
  std::vector<double> speeds_;
};
