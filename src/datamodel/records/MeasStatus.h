#pragma once
// The status word of a measured record: bit flags of the conditions the measurement ran
// into. 0 means valid.

#include "platform/base/WinTypes.h"

namespace m7100 {

inline constexpr DWORD kStatusOverloadBits = 0x1 | 0x2 | 0x10;  // any channel
inline constexpr DWORD kStatusIcpErrorBits = 0x4 | 0x8 | 0x20;  // any channel
inline constexpr DWORD kStatusLowSpeed = 0x80;
inline constexpr DWORD kStatusHighSpeed = 0x100;
inline constexpr DWORD kStatusUnstableAmplitude = 0x200;
inline constexpr DWORD kStatusUnstablePhase = 0x400;
inline constexpr DWORD kStatusUnstableSpeed = 0x800;
inline constexpr DWORD kStatusLineFrequencyError = 0x1000;
inline constexpr DWORD kStatusUnstableLineFrequency = 0x4000;

inline constexpr bool IsLowSpeed(DWORD status) { return (status & kStatusLowSpeed) != 0; }
inline constexpr bool IsHighSpeed(DWORD status) { return (status & kStatusHighSpeed) != 0; }
inline constexpr bool HasIcpError(DWORD status) { return (status & kStatusIcpErrorBits) != 0; }
inline constexpr bool HasOverload(DWORD status) { return (status & kStatusOverloadBits) != 0; }

}  // namespace m7100
