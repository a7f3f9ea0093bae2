/*
 * Checks the defaults, comparison, editable fields and bandwidth factors of WindowSetting, its
 * 20-byte chunk, and the decay factor of the exponential window. Settings come from Make, pass
 * through WriteChunk or ReadChunk on a memory stream, and are compared field by field. The chunk's
 * leading length word decides how many fields a read takes; fields it does not cover keep their
 * defaults. Stream position and error code are checked too, because the next chunk is read from
 * where this one ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/WindowSetting.h"

using namespace std::string_literals;
using m7100::WindowSetting;

namespace {

// Leaves size at its default, so the length word written later is still 20.
WindowSetting Make(std::uint32_t kind, std::uint32_t reserved, float shift, float length) {
  WindowSetting w;
  w.kind = kind;
  w.reserved = reserved;
  w.shift = shift;
  w.length = length;
  return w;
}

}  // namespace

TEST(WindowSetting, DefaultsAndEquality) {
  const WindowSetting w;
  EXPECT_EQ(w.size, 20u);
  EXPECT_EQ(w.kind, 0u);
  EXPECT_EQ(w.reserved, 0u);
  EXPECT_EQ(w.shift, 0.0f);
  EXPECT_EQ(w.length, 100.0f);
  EXPECT_EQ(WindowSetting::GetSize(), 20u);

  // The reserved word is never compared; everything else is.
  EXPECT_TRUE(Make(2, 1, 5.0f, 50.0f) == Make(2, 99, 5.0f, 50.0f));
  EXPECT_FALSE(Make(2, 0, 5.0f, 50.0f) == Make(3, 0, 5.0f, 50.0f));
  EXPECT_FALSE(Make(2, 0, 5.0f, 50.0f) == Make(2, 0, 5.5f, 50.0f));
  EXPECT_FALSE(Make(2, 0, 5.0f, 50.0f) == Make(2, 0, 5.0f, 50.5f));
}

TEST(WindowSetting, ShiftAndLengthAreEditableOnlyForTransientAndExponential) {
  // For kinds other than 2 and 3 both getters return a null pointer, so a caller must test it
  // before writing. For 2 and 3 the pointer leads to the object's own field, as the writes of 7
  // and 8 show.
  for (std::uint32_t kind : {0u, 1u, 2u, 3u, 4u, 7u}) {
    WindowSetting w = Make(kind, 0, 1.0f, 2.0f);
    const bool editable = kind == 2 || kind == 3;
    EXPECT_EQ(w.GetEditableShift() != nullptr, editable) << kind;
    EXPECT_EQ(w.GetEditableLength() != nullptr, editable) << kind;
    if (editable) {
      *w.GetEditableShift() = 7.0f;
      *w.GetEditableLength() = 8.0f;
      EXPECT_EQ(w.shift, 7.0f);
      EXPECT_EQ(w.length, 8.0f);
    }
  }
}

TEST(WindowSetting, BandwidthFactors) {
  const struct {
    std::uint32_t kind;
    double factor;
  } cases[] = {{0, 1.5}, {1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 3.7693699432470793}, {5, 1.0}, {0xFFFFFFFF, 1.0}};
  // The static and the member form must agree, and the kinds outside the table's known values, 5
  // and 0xFFFFFFFF, fall back to 1.0 instead of failing.
  for (const auto& c : cases) {
    EXPECT_EQ(WindowSetting::GetBandwidthFactor(c.kind), c.factor) << c.kind;
    EXPECT_EQ(Make(c.kind, 0, 0.0f, 0.0f).GetBandwidthFactor(), c.factor) << c.kind;
  }
}

TEST(WindowSetting, WritesTheTwentyByteChunk) {
  // The block is four bytes longer than the chunk and prefilled, so a write past byte 20 would
  // change the tail. The expected text needs the s suffix because a plain literal would end at its
  // first zero byte.
  std::string block(24, '\x55');
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block.data(), 24));
  EXPECT_TRUE(Make(3, 7, 1.5f, 250.0f).WriteChunk(stream));
  EXPECT_EQ(stream.Tell(), 20);
  EXPECT_EQ(block,
            "\x14\x00\x00\x00"  // length 20
            "\x03\x00\x00\x00"  // kind
            "\x07\x00\x00\x00"  // reserved
            "\x00\x00\xC0\x3F"  // 1.5f
            "\x00\x00\x7A\x43"  // 250.0f
            "\x55\x55\x55\x55"s);

  // The round trip gives back every field, the reserved word included.
  ASSERT_TRUE(stream.Rewind());
  WindowSetting read;
  EXPECT_TRUE(read.ReadChunk(stream));
  EXPECT_EQ(read.kind, 3u);
  EXPECT_EQ(read.reserved, 7u);
  EXPECT_EQ(read.shift, 1.5f);
  EXPECT_EQ(read.length, 250.0f);

  // Rewriting what was read gives the same bytes.
  std::string again(20, '\0');
  m7100::StreamMem second;
  ASSERT_TRUE(second.Attach(again.data(), 20));
  EXPECT_TRUE(read.WriteChunk(second));
  EXPECT_EQ(again, block.substr(0, 20));

  // No room for the whole chunk: the stream's code tells why.
  std::string small(12, '\0');
  m7100::StreamMem tight;
  ASSERT_TRUE(tight.Attach(small.data(), 12));
  EXPECT_FALSE(Make(3, 7, 1.5f, 250.0f).WriteChunk(tight));
  EXPECT_EQ(tight.GetError(), m7100::Eof);
}

TEST(WindowSetting, ReadsChunksOfEveryLength) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int error;
    WindowSetting expected;
    std::int64_t position;
  };
  const std::string full = "\x14\x00\x00\x00\x02\x00\x00\x00\x09\x00\x00\x00\x00\x00\xC0\x3F\x00\x00\x7A\x43"s;
  // The length word decides what is read: with 12, the EE bytes that follow are not taken as a
  // shift. With 24, the four unknown bytes are skipped and the position ends at 24, before the 99
  // byte. When the data ends at byte 14 the read fails, yet kind and reserved, which were
  // complete, are already set.
  const Case cases[] = {
      {"kind and reserved only", "\x0C\x00\x00\x00\x02\x00\x00\x00\x09\x00\x00\x00\xEE\xEE\xEE\xEE"s, true, 0,
       Make(2, 9, 0.0f, 100.0f), 12},
      {"without length", full.substr(0, 16).replace(0, 1, "\x10"), true, 0, Make(2, 9, 1.5f, 100.0f), 16},
      {"only the length word", "\x04\x00\x00\x00\x02\x00\x00\x00"s, true, 0, Make(0, 0, 0.0f, 100.0f), 4},
      {"complete", full, true, 0, Make(2, 9, 1.5f, 250.0f), 20},
      {"newer and longer", std::string(full).replace(0, 1, "\x18") + "\x01\x02\x03\x04\x99"s, true, 0,
       Make(2, 9, 1.5f, 250.0f), 24},
      {"data end inside the chunk", full.substr(0, 14), false, m7100::StructSizeError, Make(2, 9, 0.0f, 100.0f), 0},
      {"no length word", "\x14\x00"s, false, m7100::Eof, Make(0, 0, 0.0f, 100.0f), 0},
  };
  for (const Case& c : cases) {
    std::string block = c.bytes;
    m7100::StreamMem stream;
    ASSERT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
    WindowSetting w = Make(4, 5, 6.0f, 7.0f);  // reading starts from the defaults, not from this
    EXPECT_EQ(w.ReadChunk(stream), c.ok) << c.what;
    EXPECT_EQ(stream.GetError(), c.error) << c.what;
    EXPECT_EQ(w.kind, c.expected.kind) << c.what;
    EXPECT_EQ(w.reserved, c.expected.reserved) << c.what;
    EXPECT_EQ(w.shift, c.expected.shift) << c.what;
    EXPECT_EQ(w.length, c.expected.length) << c.what;
    // The position is checked for successful reads only; the zeros in the failing rows are
    // fillers.
    if (c.ok) {
      EXPECT_EQ(stream.Tell(), c.position) << c.what;
    }
  }
}

TEST(WindowSetting, ExponentialFactorFallsToFivePercent) {
  // The factor is the n-th root of 0.05, so multiplying by it n times leaves 5 percent: for 20
  // steps it is about 0.86089.
  EXPECT_NEAR(m7100::ExponentialWindowFactor(20), std::pow(0.05, 1.0 / 20.0), 1e-15);
  EXPECT_NEAR(m7100::ExponentialWindowFactor(20), 0.86089, 1e-5);
  EXPECT_NEAR(std::pow(m7100::ExponentialWindowFactor(1000), 1000), 0.05, 1e-12);
  // Counts below 1 are treated like 1. Without that, 0 would divide by zero and -5 would give a
  // factor above 1, a window that grows.
  for (int n : {1, 0, -5}) EXPECT_NEAR(m7100::ExponentialWindowFactor(n), 0.05, 1e-15) << n;
}
