#pragma once
// Mark bytes reduced by a whole factor: an output byte takes the first non-zero mark of its group of step
// input bytes; a second mark in the group is a collision (the first one wins).

#include <cstdint>
#include <vector>

class TriggerFlagDecimator {
 public:
  void Init(const std::uint8_t* source, int sourceLength, int outputLength);
  void Decimate();
  const std::uint8_t* Output() const { return output.data(); }

  int sourceLength = 0;
  const std::uint8_t* source = nullptr;
  int outputLength = 0;
  std::vector<std::uint8_t> output;
  std::uint8_t collisionSeen = 0;
  std::uint8_t collisionInBlock = 0;
  int step = 1;
  bool outputMarked = false;  // the output holds a mark
};
