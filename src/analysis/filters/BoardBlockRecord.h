#pragma once
// The board module's record of the current board block, refilled for every block: what the filter tree and
// the channel stream manager read of it. The board module owns it and its arrays.

#include <cstdint>

inline constexpr int kBoardAcChannels = 4;
inline constexpr int kBoardDcChannels = 4;

struct BoardBlockRecord {
  // Gain factors of single and double integration, given to every integrating high-pass.
  float integrationFactor1 = 1.0f;
  float integrationFactor2 = 1.0f;
  std::int32_t sampleRate = 65536;  // of the board's recording setup
  std::int32_t sampleCount = 0;
  const std::uint8_t* triggerMarks = nullptr;  // one per sample; 1 = trigger
  const std::uint8_t* secondMarks = nullptr;   // one per sample; non-zero = marked
  const double* values = nullptr;              // one value per sample
  double* channels[kBoardAcChannels] = {};     // AC samples, sampleCount each
  const double* dcValues = nullptr;            // one per DC channel
  bool speedValid = false;                     // the block's speed was measured (tacho pulses or a time-out seen)
};
