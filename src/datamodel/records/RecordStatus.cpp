/*
 * Tests a record's status word by masking out single conditions or whole groups of them. A channel
 * position is first turned into its bit by a table; the per-channel tests then mask with that bit,
 * the others with a fixed mask. Nothing is stored, and several tests can be true for one word.
 */
#include "datamodel/records/RecordStatus.h"

namespace m7100 {

namespace {
// Positions 0 and 1 have neighbouring bits, position 2 does not: 0x4 and 0x8 were taken by the ICP
// bits. The bit can therefore not be had by shifting.
constexpr std::uint32_t kOverloadBits[3] = {0x1, 0x2, 0x10};
constexpr std::uint32_t kIcpBits[3] = {0x4, 0x8, 0x20};
}  // namespace

std::uint32_t OverloadBit(int position) {
  // A negative position gives 0 as well, so the tests built on it answer false instead of reading
  // outside the table.
  return position >= 0 && position <= 2 ? kOverloadBits[position] : 0;
}

std::uint32_t IcpErrorBit(int position) { return position >= 0 && position <= 2 ? kIcpBits[position] : 0; }

bool IsOverload(int position, std::uint32_t status) { return (status & OverloadBit(position)) != 0; }
bool IsIcpError(int position, std::uint32_t status) { return (status & IcpErrorBit(position)) != 0; }
bool HasOverload(std::uint32_t status) { return (status & kStatusOverloadMask) != 0; }
bool HasIcpError(std::uint32_t status) { return (status & kStatusIcpMask) != 0; }

bool IsLowSpeed(std::uint32_t status) { return (status & kStatusLowSpeed) != 0; }
bool IsHighSpeed(std::uint32_t status) { return (status & kStatusHighSpeed) != 0; }
bool IsUnstableAmplitude(std::uint32_t status) { return (status & kStatusUnstableAmplitude) != 0; }
bool IsUnstablePhase(std::uint32_t status) { return (status & kStatusUnstablePhase) != 0; }
bool IsUnstableSpeed(std::uint32_t status) { return (status & kStatusUnstableSpeed) != 0; }
bool IsLineFrequencyError(std::uint32_t status) { return (status & kStatusLineFrequencyError) != 0; }
bool IsUnstableLineFrequency(std::uint32_t status) { return (status & kStatusUnstableLineFrequency) != 0; }
bool IsStreamError(std::uint32_t status) { return (status & kStatusStreamError) != 0; }
bool IsSourceFinished(std::uint32_t status) { return (status & kStatusSourceFinished) != 0; }
bool IsMachineNotRunning(std::uint32_t status) { return (status & kStatusMachineNotRunning) != 0; }
bool IsCondition40000(std::uint32_t status) { return (status & kStatusCondition40000) != 0; }

bool HasOtherStatus(bool ignoreIcp, bool ignoreOverload, std::uint32_t status) {
  // With status 0x81 and ignoreOverload set, 0x80 is left and the answer is true; with 0x01
  // nothing is left.
  if (ignoreIcp) status &= ~kStatusIcpMask;
  if (ignoreOverload) status &= ~kStatusOverloadMask;
  return status != 0;
}

}  // namespace m7100
