/*
 * Checks which values ValueCondition and ValueRange let through and how both are stored as chunks
 * that begin with their own length. Tables drive the acceptance tests, one row for each pairing of
 * condition and value. The storage tests write a record with ChunkBytes, look at single fields by
 * byte offset through U32 and F64, then give the bytes, whole or shortened, to ReadChunkBytes. A
 * shortened chunk reads well when its length word is lowered to match, and fails when the data
 * ends before the stated length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstring>
#include <string>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/records/ValueCondition.h"
#include "datamodel/records/ValueRange.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(ValueCondition, AcceptsValuesByType) {
  struct Case {
    std::uint32_t type;
    double threshold, high, x;
    bool accepted;
  };
  // Types 1 and 2 compare with threshold alone and accept the threshold itself; type 4 accepts
  // both ends, so 10 and 20 pass while 20.5 fails. NaN passes under type 0 but not under 1, 2 or
  // 4, and types 3 and 5 refuse 15 although it lies between the limits.
  const Case cases[] = {
      {0, 10, 20, -1e9, true},  {0, 10, 20, kNaN, true},  {1, 10, 20, 10, true},
      {1, 10, 20, 10.001, false}, {1, 10, 20, -kInf, true}, {2, 10, 20, 10, true},
      {2, 10, 20, 9.999, false}, {2, 10, 20, kInf, true},  {4, 10, 20, 10, true},
      {4, 10, 20, 20, true},    {4, 10, 20, 20.5, false}, {4, 10, 20, 9.5, false},
      {1, 10, 20, kNaN, false}, {2, 10, 20, kNaN, false}, {4, 10, 20, kNaN, false},
      {3, 10, 20, 15, false},   {5, 10, 20, 15, false},   {4, kNaN, 20, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " x " << c.x);
    EXPECT_EQ(ValueCondition(c.type, c.threshold, c.high).Accepts(c.x), c.accepted);
  }
}

TEST(ValueCondition, AcceptsStatesByType) {
  struct Case {
    std::uint32_t type;
    double threshold, high;
    std::uint8_t b;
    bool accepted;
  };
  // For a state byte, types 1 and 2 ignore the threshold: type 1 wants zero, type 2 anything else,
  // so state 1 fails type 1 although it is below 99. Type 4 still uses both limits: 200 passes 2
  // to 200, 201 fails.
  const Case cases[] = {
      {0, 0, 0, 7, true},     {1, 99, 0, 0, true},    {1, 99, 0, 1, false},  {2, 99, 0, 0, false},
      {2, 99, 0, 255, true},  {4, 2, 200, 200, true}, {4, 2, 200, 1, false}, {4, 2, 200, 201, false},
      {3, 0, 255, 5, false},  {2, 0, 0, 7, true},     {1, 0, 0, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " b " << int(c.b));
    EXPECT_EQ(ValueCondition(c.type, c.threshold, c.high).AcceptsState(c.b), c.accepted);
  }
}

TEST(ValueCondition, EqualityTakesNaNAsEqualAndIgnoresTheTag) {
  // NaN never equals itself under a plain ==, so the comparison has to treat two NaN thresholds as
  // a match of their own.
  ValueCondition a(4, kNaN, 3.0);
  ValueCondition b(4, kNaN, 3.0);
  b.tag = 9;
  EXPECT_TRUE(a == b);
  b.label = L"x";
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(ValueCondition(1, 2.0) == ValueCondition(2, 2.0));
  // Ordinary numbers are compared without tolerance, so a difference of 1e-300 already counts.
  EXPECT_FALSE(ValueCondition(1, 0.0) == ValueCondition(1, -1e-300));
  EXPECT_TRUE(ValueCondition().high == m7100::UndefinedValue());
}

namespace {

// The bytes a record writes into a memory stream.
template <class Record>
std::string ChunkBytes(const Record& record) {
  // The record must fit into these 4096 bytes; the stream position after the write then gives the
  // true length to cut the block to.
  std::string block(4096, '\0');
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  EXPECT_TRUE(record.Write(stream));
  block.resize(static_cast<std::size_t>(stream.Tell()));
  return block;
}

// Takes the bytes by value because the stream works on writable memory; the copy lives until the
// read is over. The stream's error code is handed out only when the caller asks for it.
template <class Record>
bool ReadChunkBytes(std::string bytes, Record& record, int* error = nullptr) {
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const bool ok = record.Read(stream);
  if (error) *error = stream.GetError();
  return ok;
}

// Copies instead of casting the pointer, since offsets such as 22 are not aligned. The caller must
// make sure that four bytes exist from that offset.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
double F64(const std::string& bytes, std::size_t at) {
  double v;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}

}  // namespace

TEST(ValueCondition, ChunkLayoutAndRoundTrip) {
  ValueCondition condition(ValueCondition::kInside, 1.5, 9.25);
  condition.label = L"Run";
  condition.tag = 77;
  const std::string bytes = ChunkBytes(condition);
  // Three UTF-16 letters take 6 bytes and their byte count 4; length word, threshold, type and
  // high add 4 + 8 + 4 + 8 = 24, which makes 34.
  ASSERT_EQ(bytes.size(), 6u + 4u + 24u);
  EXPECT_EQ(condition.ChunkSize(), bytes.size());
  EXPECT_EQ(U32(bytes, 0), bytes.size());
  EXPECT_EQ(U32(bytes, 4), 6u) << "label byte count";
  EXPECT_EQ(bytes.substr(8, 6), std::string("R\0u\0n\0", 6));
  EXPECT_EQ(F64(bytes, 14), 1.5);
  EXPECT_EQ(U32(bytes, 22), 4u);
  EXPECT_EQ(F64(bytes, 26), 9.25);

  ValueCondition read;
  ASSERT_TRUE(ReadChunkBytes(bytes, read));
  EXPECT_TRUE(read == condition);
  EXPECT_EQ(read.tag, 0) << "the tag is not stored";
}

TEST(ValueCondition, ShortChunkKeepsDefaultsAndNoHighAcceptsFromTheThreshold) {
  ValueCondition condition(ValueCondition::kInside, 5.0, 6.0);
  std::string bytes = ChunkBytes(condition);
  // Written without the high field: length word 4 + 4 + 8 + 4.
  bytes.resize(20);
  const std::uint32_t length = 20;
  std::memcpy(bytes.data(), &length, 4);
  ValueCondition read;
  ASSERT_TRUE(ReadChunkBytes(bytes, read));
  EXPECT_EQ(read.type, ValueCondition::kInside);
  EXPECT_TRUE(m7100::IsUndefined(read.high));
  EXPECT_TRUE(read.Accepts(5.0));
  EXPECT_TRUE(read.Accepts(1e300));
  EXPECT_FALSE(read.Accepts(4.999));

  // Cut inside the type field: a damaged chunk, the target untouched.
  std::string cut = ChunkBytes(condition);
  // The length word still says 28 while only 22 bytes are left, so the read must fail with the
  // size error and must not store a half-read record.
  cut.resize(22);
  ValueCondition untouched(2, 3.0);
  int error = 0;
  EXPECT_FALSE(ReadChunkBytes(cut, untouched, &error));
  EXPECT_EQ(error, m7100::StructSizeError);
  EXPECT_EQ(untouched.type, 2u);
}

TEST(ValueRange, ChunkAndOutsideTest) {
  ValueRange range;
  range.id = 12;
  range.low = 1.0;
  range.high = 2.0;
  range.tag = 3;
  const std::string bytes = ChunkBytes(range);
  // Length, id, low and high fill 4 + 4 + 8 + 8 bytes, which leaves no place for the tag.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(U32(bytes, 0), 24u);
  EXPECT_EQ(U32(bytes, 4), 12u);
  EXPECT_EQ(F64(bytes, 8), 1.0);
  EXPECT_EQ(F64(bytes, 16), 2.0);
  ValueRange read;
  ASSERT_TRUE(ReadChunkBytes(bytes, read));
  EXPECT_TRUE(read == range);

  struct Case {
    double x;
    bool outside;
  };
  // Both limits count as inside, and NaN is not reported as outside.
  for (const Case& c : {Case{2.5, true}, Case{0.5, true}, Case{2.0, false}, Case{1.0, false}, Case{kNaN, false}})
    EXPECT_EQ(range.IsOutside(c.x), c.outside) << c.x;

  // An old 16-byte chunk without high: high stays no value.
  std::string shorter = bytes.substr(0, 16);
  const std::uint32_t length = 16;
  std::memcpy(shorter.data(), &length, 4);
  ValueRange old;
  ASSERT_TRUE(ReadChunkBytes(shorter, old));
  EXPECT_EQ(old.low, 1.0);
  EXPECT_TRUE(m7100::IsUndefined(old.high));
  EXPECT_FALSE(old.IsOutside(1e308));
}
