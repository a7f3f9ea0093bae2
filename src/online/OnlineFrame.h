#pragma once
// The 32-byte request and answer frame of the on-line TCP link and the CRC-32 that
// guards a packet. Multi-byte fields are little-endian.
//
//   0  "BRENK"          5 command      6 u32 argument    10 8 bytes echoed
//  18  status          19 u32 A       23 u32 B          27 u32 C
//  31  XOR of bytes 0..30

#include <array>
#include <cstddef>
#include <cstdint>

namespace OnlineFrame {

constexpr std::size_t kSize = 32;
using Bytes = std::array<std::uint8_t, kSize>;

enum Command : std::uint8_t { CMD_PING = 0, CMD_SEND = 1, CMD_ACK = 2, CMD_BUTTON = 3, CMD_SIZE = 5 };
enum Status : std::uint8_t { kAccepted = 0, kBadSignature = 1, kUnknownCommand = 2, kBadChecksum = 4 };

constexpr std::size_t kCommand = 5;
constexpr std::size_t kArgument = 6;
constexpr std::size_t kStatus = 18;
constexpr std::size_t kValueA = 19;
constexpr std::size_t kValueB = 23;
constexpr std::size_t kValueC = 27;
constexpr std::size_t kChecksum = 31;

// IEEE 802.3 CRC-32 (reflected 0xEDB88320, start 0xFFFFFFFF, final complement); 0 for no bytes.
// Computed with the widest carry-less multiply the CPU has (a packet is often megabytes).
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count);

// The ways crc32 can take, each giving the same value; a way the CPU lacks falls back to the
// next narrower one. Named so that each can be checked on a machine that has it.
enum class CrcWay { kTables, kFolded, kWideFolded };
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, CrcWay way);
// The widest way this CPU runs.
CrcWay widestCrcWay();

bool hasSignature(const Bytes& frame);
void writeSignature(Bytes& frame);
std::uint8_t computeChecksum(const Bytes& frame);
bool checksumOk(const Bytes& frame);
void writeChecksum(Bytes& frame);

std::uint32_t readU32(const Bytes& frame, std::size_t offset);
void writeU32(Bytes& frame, std::size_t offset, std::uint32_t value);

}  // namespace OnlineFrame
