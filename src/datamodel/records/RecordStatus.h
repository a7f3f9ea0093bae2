#pragma once
// The status word of a measured record (0: valid) and its tests. Positions 0 to 2 are
// the channel positions of a record; each has an overload bit and an ICP sensor error
// bit, together exactly the low six bits of the word.

#include <cstdint>

namespace m7100 {

inline constexpr std::uint32_t kStatusChannelMask = 0x3F;
inline constexpr std::uint32_t kStatusOverloadMask = 0x13;
inline constexpr std::uint32_t kStatusIcpMask = 0x2C;

inline constexpr std::uint32_t kStatusLowSpeed = 0x80;
inline constexpr std::uint32_t kStatusHighSpeed = 0x100;
inline constexpr std::uint32_t kStatusUnstableAmplitude = 0x200;
inline constexpr std::uint32_t kStatusUnstablePhase = 0x400;
inline constexpr std::uint32_t kStatusUnstableSpeed = 0x800;
inline constexpr std::uint32_t kStatusLineFrequencyError = 0x1000;
inline constexpr std::uint32_t kStatusUnstableLineFrequency = 0x4000;
inline constexpr std::uint32_t kStatusStreamError = 0x8000;
inline constexpr std::uint32_t kStatusSourceFinished = 0x10000;
inline constexpr std::uint32_t kStatusMachineNotRunning = 0x20000;
inline constexpr std::uint32_t kStatusCondition40000 = 0x40000;

// The bit of a channel position; 0 for positions above 2.
std::uint32_t OverloadBit(int position);
std::uint32_t IcpErrorBit(int position);

bool IsOverload(int position, std::uint32_t status);
bool IsIcpError(int position, std::uint32_t status);
bool HasOverload(std::uint32_t status);
bool HasIcpError(std::uint32_t status);

bool IsLowSpeed(std::uint32_t status);
bool IsHighSpeed(std::uint32_t status);
bool IsUnstableAmplitude(std::uint32_t status);
bool IsUnstablePhase(std::uint32_t status);
bool IsUnstableSpeed(std::uint32_t status);
bool IsLineFrequencyError(std::uint32_t status);
bool IsUnstableLineFrequency(std::uint32_t status);
bool IsStreamError(std::uint32_t status);
bool IsSourceFinished(std::uint32_t status);
bool IsMachineNotRunning(std::uint32_t status);
bool IsCondition40000(std::uint32_t status);

// True when a bit is left after clearing the ICP bits (when asked) and the overload
// bits (when asked).
bool HasOtherStatus(bool ignoreIcp, bool ignoreOverload, std::uint32_t status);

}  // namespace m7100
