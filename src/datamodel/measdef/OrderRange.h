#pragma once
// The orders an order-type measurement keeps: 1 up to the highest order, with the half
// orders when the flag is set. Stored as a 6-byte chunk: length, flag, highest order.

#include <cstdint>

namespace m7100 {
class Stream;
}

struct OrderRange {
  std::uint32_t size = 8;  // the record's fixed size word; not stored in the chunk
  std::uint8_t halfOrders = 0;
  std::uint8_t highestOrder = 10;

  // Both bytes equal.
  bool operator==(const OrderRange& other) const;

  static constexpr std::uint32_t ChunkSize() { return 6; }
  bool WriteChunk(m7100::Stream& stream) const;
  // Starts from the defaults; a shorter chunk leaves the missing bytes at them. False
  // with the stream's code (20 when the data end inside the chunk).
  bool ReadChunk(m7100::Stream& stream);
};
