#include "online/OnlineFrame.h"

#include <cstring>

namespace OnlineFrame {

namespace {

constexpr char kSignature[] = "BRENK";

// Eight tables: table 0 is the classic byte table, table k advances a byte by k more
// zero bytes, so the loop folds eight bytes per step (the same CRC, several times faster).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFU];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

}  // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return 0;
  std::uint32_t crc = 0xFFFFFFFFU;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::uint32_t low = crc ^ (static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    crc = kCrc[7][low & 0xFFU] ^ kCrc[6][(low >> 8) & 0xFFU] ^ kCrc[5][(low >> 16) & 0xFFU] ^ kCrc[4][low >> 24] ^
          kCrc[3][bytes[i + 4]] ^ kCrc[2][bytes[i + 5]] ^ kCrc[1][bytes[i + 6]] ^ kCrc[0][bytes[i + 7]];
  }
  for (; i < count; ++i) crc = kCrc[0][(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8);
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
