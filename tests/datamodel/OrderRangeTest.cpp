/*
 * Checks how OrderRange is stored as a chunk: a little-endian 32-bit length that counts its own
 * four bytes, then the half-order flag and the highest order. The declared length decides how much
 * a read takes, so shorter chunks leave defaults and longer ones are skipped to their end. A
 * successful read must therefore stop exactly at the chunk's end, or the next record would start
 * at the wrong byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/OrderRange.h"

using namespace std::string_literals;

namespace {

OrderRange Make(std::uint8_t half, std::uint8_t highest) {
  OrderRange range;
  range.halfOrders = half;
  range.highestOrder = highest;
  return range;
}

}  // namespace

TEST(OrderRange, DefaultsAndEquality) {
  const OrderRange range;
  // This field is not the stored length: the chunk is 4 + 1 + 1 = 6 bytes, and 6 is what gets
  // written.
  EXPECT_EQ(range.size, 8u);
  EXPECT_EQ(range.halfOrders, 0);
  EXPECT_EQ(range.highestOrder, 10);
  EXPECT_TRUE(Make(1, 20) == Make(1, 20));
  EXPECT_FALSE(Make(1, 20) == Make(0, 20));
  EXPECT_FALSE(Make(1, 20) == Make(1, 21));
  EXPECT_EQ(OrderRange::ChunkSize(), 6u);
}

TEST(OrderRange, WritesASixByteChunk) {
  std::string block(8, '\x55');
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block.data(), 8));
  EXPECT_TRUE(Make(1, 25).WriteChunk(stream));
  EXPECT_EQ(stream.Tell(), 6);
  // The filler 0x55 must survive after the sixth byte. The s suffix keeps the zero bytes, at which
  // a plain literal would end; 0x19 is 25.
  EXPECT_EQ(block, "\x06\x00\x00\x00\x01\x19\x55\x55"s);

  // No room for the whole chunk: the stream's code tells why.
  std::string small(4, '\0');
  m7100::StreamMem tight;
  ASSERT_TRUE(tight.Attach(small.data(), 4));
  EXPECT_FALSE(Make(1, 25).WriteChunk(tight));
  EXPECT_EQ(tight.GetError(), m7100::Eof);
}

TEST(OrderRange, ReadsChunksOfEveryLength) {
  struct Case {
    std::string bytes;
    bool ok;
    // Data ending after the length word give StructSizeError, data ending within it give Eof.
    int error;
    OrderRange expected;
    std::int64_t position;  // where the stream stands afterwards
  };
  const Case cases[] = {
      // Only the length word: both bytes keep the defaults.
      {"\x04\x00\x00\x00\xAA\xBB"s, true, 0, Make(0, 10), 4},
      {"\x05\x00\x00\x00\x01\xBB"s, true, 0, Make(1, 10), 5},
      {"\x06\x00\x00\x00\x01\x07"s, true, 0, Make(1, 7), 6},
      // A newer, longer chunk: its extra bytes are skipped.
      {"\x0A\x00\x00\x00\x01\x07\xEE\xEE\xEE\xEE\x99"s, true, 0, Make(1, 7), 10},
      // The data end inside the chunk: a damaged file.
      {"\x06\x00\x00\x00\x01"s, false, m7100::StructSizeError, Make(1, 10), 5},
      // No length word at all.
      {"\x06\x00"s, false, m7100::Eof, Make(0, 10), 2},
  };
  for (const auto& c : cases) {
    // A copy, because the stream is attached to a writable buffer and the table is const.
    std::string block = c.bytes;
    m7100::StreamMem stream;
    ASSERT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
    OrderRange range = Make(3, 99);  // reading starts from the defaults, not from this
    EXPECT_EQ(range.ReadChunk(stream), c.ok) << c.bytes.size() << " bytes";
    EXPECT_EQ(stream.GetError(), c.error) << c.bytes.size() << " bytes";
    EXPECT_EQ(range.halfOrders, c.expected.halfOrders) << c.bytes.size() << " bytes";
    EXPECT_EQ(range.highestOrder, c.expected.highestOrder) << c.bytes.size() << " bytes";
    // The position is compared only after a successful read; for the failing cases the table's
    // value is not checked.
    if (c.ok) {
      EXPECT_EQ(stream.Tell(), c.position) << c.bytes.size() << " bytes";
    }
  }
}

TEST(OrderRange, RoundTrip) {
  std::string block(12, '\0');
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block.data(), 12));
  ASSERT_TRUE(Make(1, 40).WriteChunk(stream));
  ASSERT_TRUE(Make(0, 3).WriteChunk(stream));
  ASSERT_TRUE(stream.Rewind());
  OrderRange first;
  OrderRange second;
  EXPECT_TRUE(first.ReadChunk(stream));
  // This succeeds only if the first read stopped after six bytes.
  EXPECT_TRUE(second.ReadChunk(stream));
  EXPECT_TRUE(first == Make(1, 40));
  EXPECT_TRUE(second == Make(0, 3));
}
