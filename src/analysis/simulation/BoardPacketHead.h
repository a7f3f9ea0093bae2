#pragma once
// The 16-byte head that closes every board data packet: "KT9", the packet number (byte 3,
// 0 after Start, wrapping after 255), the AC overload flags (byte 6, always 0 here), the
// four DC words big-endian (bytes 7 to 14) and the XOR of bytes 0 to 14 (byte 15).

#include <array>
#include <cstdint>

#include "core/values/FrameChecksum.h"
#include "platform/base/WinTypes.h"

class BoardPacketHead {
 public:
  BoardPacketHead() { Start(); }

  // Cleared, with the signature: the next packet is number 0.
  void Start();
  // Channel 0 to 3; others are ignored.
  void SetDcWord(int channel, std::int16_t word);
  // Completes the checksum, copies the 16 bytes to out and counts the packet.
  void WriteTo(BYTE* out);

  BYTE GetPacketNumber() const { return bytes_[3]; }
  const BYTE* Bytes() const { return bytes_.data(); }

 private:
  std::array<BYTE, kKt9HeaderSize> bytes_{};
};
