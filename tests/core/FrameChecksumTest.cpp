/*
 * Checks the XOR checksum, the preparation of a KT9 frame head and the rounding of a sample rate.
 * Fixed values pin down the results, and for the checksum a plain byte loop, ByteByByte, gives the
 * reference over pseudo-random data, so that loop has to stay as simple as the definition. The
 * order matters for a head: it is initialised, its number is set, and only then is byte 15
 * computed from the bytes before it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/values/FrameChecksum.h"

namespace {

BYTE ByteByByte(const BYTE* bytes, std::size_t count) {
  BYTE sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum ^= bytes[i];
  return sum;
}

TEST(XorChecksum, ValuesFromTheFrameRules) {
  const BYTE three[] = {0x05, 0xFF, 0x3D};
  // 0x05 ^ 0xFF is 0xFA, and 0xFA ^ 0x3D is 0xC7.
  EXPECT_EQ(XorChecksum(three, 3), 0xC7);
  const BYTE one[] = {0xA5};
  EXPECT_EQ(XorChecksum(one, 1), 0xA5);
  EXPECT_EQ(XorChecksum(three, 0), 0);
  EXPECT_EQ(XorChecksum(nullptr, 0), 0);
  EXPECT_EQ(XorChecksum(nullptr, 100), 0) << "a null pointer is never read";
}

TEST(XorChecksum, FrameHeadChecksumMakesTheWholeHeadXorToZero) {
  std::array<BYTE, kKt9HeaderSize> head{};
  InitKt9Header(head);
  head[3] = 0x11;  // packet number
  head[15] = XorChecksum(head.data(), 15);
  // 0x4B ^ 0x54 ^ 0x39 ^ 0x11 is 0x37; bytes 4 to 14 are zero and add nothing. With 0x37 stored in
  // byte 15 the whole head gives 0x37 ^ 0x37, which is 0.
  EXPECT_EQ(head[15], 'K' ^ 'T' ^ '9' ^ 0x11);
  EXPECT_EQ(XorChecksum(head.data(), head.size()), 0);
}

// Word-wise combining must agree with the plain definition at every alignment and for
// every tail length around the word and step sizes.
TEST(XorChecksum, AgreesWithByteByByteAtAnyStartAndLength) {
  // The 16 spare bytes leave room for the largest offset, 7, at the full length of 99344.
  std::vector<BYTE> data(99344 + 16);
  std::uint32_t state = 0x12345678u;
  for (BYTE& b : data) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    b = static_cast<BYTE>(state >> 24);
  }
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  for (std::size_t n : {255u, 256u, 257u, 1023u, 99343u, 99344u}) lengths.push_back(n);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t n : lengths) {
      ASSERT_EQ(XorChecksum(data.data() + offset, n), ByteByByte(data.data() + offset, n))
          << "offset " << offset << ", length " << n;
    }
  }
}

TEST(XorChecksum, EveryBitOfEveryLaneReachesTheResult) {
  // A single set bit anywhere in a 40-byte block (a full step plus a word) must show.
  for (std::size_t pos = 0; pos < 40; ++pos) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<BYTE> block(40, 0);
      block[pos] = static_cast<BYTE>(1u << bit);
      ASSERT_EQ(XorChecksum(block.data(), block.size()), 1u << bit) << "byte " << pos << " bit " << bit;
    }
  }
}

TEST(Kt9Header, IsBlankedThenLettered) {
  std::array<BYTE, kKt9HeaderSize> head;
  // Filled with non-zero bytes so that the zeros expected below can only come from InitKt9Header.
  head.fill(0xEE);
  InitKt9Header(head);
  const std::array<BYTE, kKt9HeaderSize> expected = {'K', 'T', '9', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(head, expected);
}

TEST(RoundUpToStdRate, RaisesToTheNextBoardRate) {
  struct Case {
    std::int32_t in;
    std::int32_t out;
  };
  // 32769 goes up to 65536 and 65537 to 196608. Above 196608 a rate stays as it is, and zero or a
  // negative one becomes 32768.
  const Case cases[] = {
      {1000, 32768},     {32768, 32768},   {40000, 65536},    {100000, 196608},  {200000, 200000},
      {32769, 65536},    {65536, 65536},   {65537, 196608},   {196608, 196608},  {196609, 196609},
      {0, 32768},        {-5, 32768},      {INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    std::int32_t rate = c.in;
    RoundUpToStdRate(rate);
    EXPECT_EQ(rate, c.out) << "from " << c.in;
  }
}

}  // namespace
