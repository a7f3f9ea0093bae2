#pragma once
// Byte-level helpers of the measurement boards' frames: the XOR checksum of command
// frames, frame heads and data blocks, the blank frame head, and the rounding of a
// sample rate up to one the boards run at.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/WinTypes.h"

// A frame head: "KT9" in bytes 0 to 2, byte 15 the XOR of bytes 0 to 14.
inline constexpr std::size_t kKt9HeaderSize = 16;

// The exclusive or of all bytes; 0 for a null pointer or a count of 0.
BYTE XorChecksum(const BYTE* bytes, std::size_t count);

// All 16 bytes 0, then bytes 0 to 2 the letters "KT9".
void InitKt9Header(std::span<BYTE, kKt9HeaderSize> head);

// The first of 32768, 65536 and 196608 that is not below the rate; a rate above
// 196608 stays as it is.
void RoundUpToStdRate(std::int32_t& sampleRate);
