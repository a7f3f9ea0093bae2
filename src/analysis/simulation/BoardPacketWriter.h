#pragma once
// Writes board data packets from a simulated board's generators, exactly as a board sends
// them: groups of 8 samples (per sample a 24-bit code for each AC channel switched on, in
// the stream's channel order, then per group a tacho byte whose bit j marks a level
// crossing of the tacho generator at sample j), then the 16-byte head with the DC words.
// Every AC generator gives one value per sample whether its channel is on or not; each
// DC generator gives one value per packet. Nothing is allocated per packet.

#include <cstddef>
#include <cstdint>

#include "analysis/pulses/ThresholdCrossing.h"
#include "analysis/simulation/BoardPacketHead.h"
#include "platform/base/WinTypes.h"

class GeneratorSet;
struct RecordingSetup;

class BoardPacketWriter {
 public:
  // Takes the channels, their order and the groups per packet of the stream, and arms the
  // tacho detector at the tacho sensor's trigger level x 1000 on its edge (0 rising,
  // otherwise falling).
  void Setup(const RecordingSetup& stream);
  // The next packet is number 0.
  void Start() { head_.Start(); }

  // One packet into the block; false, with nothing written and no generator advanced,
  // when the length is not the packet length.
  bool WritePacket(GeneratorSet& generators, BYTE* block, std::size_t length);

  std::int64_t GetPacketLength() const;
  const BoardPacketHead& GetHead() const { return head_; }

 private:
  std::int32_t groups_ = 0;
  int placeCount_ = 0;
  int places_[4] = {};  // the AC channel of each place in a sample
  ThresholdCrossing tacho_;
  BoardPacketHead head_;
};
