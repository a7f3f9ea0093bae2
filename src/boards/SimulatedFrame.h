#pragma once
// The frame writing shared by the boards that synthesise their signal: 1024 groups of 8
// sample rows, each row the 24-bit codes of the enabled AC channels in channel order and
// a tacho bit, a tacho byte per group, then the 16-byte head with the DC words of about
// 1000, 2000, 3000 and 4000.

#include <cstdint>

#include "analysis/simulation/BoardPacketCodes.h"
#include "analysis/simulation/BoardPacketHead.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/WinTypes.h"

// The simulated boards' DC words.
inline void SetSimulatedDcWords(BoardPacketHead& head) {
  static constexpr std::int16_t kWords[kPacketDcChannels] = {1359, 2719, 4079, 5438};
  for (int c = 0; c < kPacketDcChannels; ++c) head.SetDcWord(c, kWords[c]);
}

// row(values) fills the four channel values of the next row and returns its tacho bit.
// False, with nothing written, when the length is not the frame's.
template <class Row>
bool WriteSimulatedFrame(const RecordingSetup& stream, BoardPacketHead& head, BYTE* block, std::uint32_t length,
                         Row&& row) {
  if (static_cast<std::int64_t>(length) != stream.BlockBytes()) return false;
  bool on[kPacketAcChannels];
  for (int c = 0; c < kPacketAcChannels; ++c) on[c] = stream.IsAcChannelOn(static_cast<unsigned>(c));
  BYTE* out = block;
  double values[kPacketAcChannels];
  for (std::int32_t g = 0; g < stream.groupsPerBlock; ++g) {
    BYTE tacho = 0;
    for (int k = 0; k < kPacketGroupSamples; ++k) {
      if (row(values)) tacho |= static_cast<BYTE>(1u << k);
      for (int c = 0; c < kPacketAcChannels; ++c) {
        if (!on[c]) continue;
        WriteSample24(out, EncodeSample24(values[c]));
        out += 3;
      }
    }
    *out++ = tacho;
  }
  SetSimulatedDcWords(head);
  head.WriteTo(out);
  return true;
}
