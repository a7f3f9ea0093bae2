#pragma once
// The value scales of the board data packets, shared by every source that writes packets
// as a measurement board sends them. The decoder reads an AC code c as c x 6900 / 4194304
// and a DC word w as w x 24100 / 32768.

#include <cstdint>

#include "platform/base/WinTypes.h"

inline constexpr int kPacketGroupSamples = 8;
inline constexpr int kPacketAcChannels = 4;
inline constexpr int kPacketDcChannels = 4;

// The 24-bit code of an AC value: v x 4194304 / 6900 truncated toward zero; above 12000
// the largest code 0x7FFFFF (read as an overload), below -12000 the code of -12000
// (-7294441); NaN gives 0.
std::int32_t EncodeSample24(double value);
// The code's low 24 bits, least significant byte first.
inline void WriteSample24(BYTE* out, std::int32_t code) {
  out[0] = static_cast<BYTE>(code);
  out[1] = static_cast<BYTE>(code >> 8);
  out[2] = static_cast<BYTE>(code >> 16);
}

// The 16-bit word of a DC value: in single precision v x 32768 / 24100 truncated toward
// zero, held at 0x7FFF (read as a DC overload) and at -0x8000 instead of wrapping; NaN
// gives 0.
std::int16_t EncodeDcWord(double value);
