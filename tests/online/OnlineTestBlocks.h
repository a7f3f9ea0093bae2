#pragma once
// Numbered blocks as the producers of the queue make them (a u32 of the block's length - 4
// first), with filler derived from the number, and their check.

#include <cstdint>
#include <vector>

namespace online_test {

inline std::size_t NumberedBlockSize(std::uint32_t n) { return 200 + (n * 7919U) % 69801U; }

inline std::vector<std::uint8_t> NumberedBlock(std::uint32_t number, std::size_t size) {
  std::vector<std::uint8_t> b(size);
  const std::uint32_t words[2] = {static_cast<std::uint32_t>(size - 4), number};
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < 4; ++i) b[4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
  for (std::size_t i = 8; i < size; ++i) b[i] = static_cast<std::uint8_t>(number * 31 + i);
  return b;
}

// The numbers of a packet's blocks; false when one is torn or its bytes are wrong.
inline bool BlockNumbers(const std::vector<std::uint8_t>& packet, std::vector<std::uint32_t>& numbers) {
  std::size_t at = 0;
  while (at < packet.size()) {
    if (at + 8 > packet.size()) return false;
    const std::uint32_t length = packet[at] | packet[at + 1] << 8 | packet[at + 2] << 16 |
                                 static_cast<std::uint32_t>(packet[at + 3]) << 24;
    const std::uint32_t number = packet[at + 4] | packet[at + 5] << 8 | packet[at + 6] << 16 |
                                 static_cast<std::uint32_t>(packet[at + 7]) << 24;
    if (length < 4 || at + length + 4 > packet.size()) return false;
    if (NumberedBlock(number, length + 4) !=
        std::vector<std::uint8_t>(packet.begin() + static_cast<long>(at),
                                  packet.begin() + static_cast<long>(at + length + 4)))
      return false;
    numbers.push_back(number);
    at += length + 4;
  }
  return true;
}

}  // namespace online_test
