/*
 * Keeps one 16-byte head from packet to packet: DC words are patched in place, and writing it out
 * seals it with the checksum and moves on to the next number.
 */
#include "analysis/simulation/BoardPacketHead.h"

#include <algorithm>

#include "analysis/simulation/BoardPacketCodes.h"

namespace {

constexpr std::size_t kDcWordsAt = 7;
constexpr std::size_t kChecksumAt = 15;

}  // namespace

void BoardPacketHead::Start() { InitKt9Header(bytes_); }

void BoardPacketHead::SetDcWord(int channel, std::int16_t word) {
  if (channel < 0 || channel >= kPacketDcChannels) return;
  const auto bits = static_cast<std::uint16_t>(word);
  BYTE* at = bytes_.data() + kDcWordsAt + 2 * channel;
  at[0] = static_cast<BYTE>(bits >> 8);
  at[1] = static_cast<BYTE>(bits);
}

void BoardPacketHead::WriteTo(BYTE* out) {
  bytes_[kChecksumAt] = XorChecksum(bytes_.data(), kChecksumAt);
  std::copy(bytes_.begin(), bytes_.end(), out);
  // Counted after the copy, so byte 3 now holds the next packet's number.
  ++bytes_[3];
}
