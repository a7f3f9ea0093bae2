#include "online/OnlineFrame.h"

#include <cstring>

namespace OnlineFrame {

namespace {

constexpr char kSignature[] = "BRENK";

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return 0;
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8);
  return ~crc;
}

bool hasSignature(const Bytes& frame) { return std::memcmp(frame.data(), kSignature, 5) == 0; }

void writeSignature(Bytes& frame) { std::memcpy(frame.data(), kSignature, 5); }

std::uint8_t computeChecksum(const Bytes& frame) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < kChecksum; ++i) x ^= frame[i];
  return x;
}

bool checksumOk(const Bytes& frame) { return computeChecksum(frame) == frame[kChecksum]; }

void writeChecksum(Bytes& frame) { frame[kChecksum] = computeChecksum(frame); }

std::uint32_t readU32(const Bytes& frame, std::size_t offset) {
  return static_cast<std::uint32_t>(frame[offset]) | static_cast<std::uint32_t>(frame[offset + 1]) << 8 |
         static_cast<std::uint32_t>(frame[offset + 2]) << 16 | static_cast<std::uint32_t>(frame[offset + 3]) << 24;
}

void writeU32(Bytes& frame, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) frame[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace OnlineFrame
