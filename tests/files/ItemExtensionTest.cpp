/*
 * Checks the stored form of the item extension and its entries by writing them into memory,
 * comparing sizes and fields at known offsets, and reading the bytes back. Some tests cut the
 * bytes or overwrite a length or count before reading, to see which shortened chunks are accepted
 * and which fail with an error. Objects read into are often given other values first, so that a
 * field the reader forgets to reset is noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/log/Ret.h"
#include "files/ItemBytes.h"
#include "files/ItemExtension.h"

using pm::test::BytesWrittenBy;
using pm::test::PutU32At;
using pm::test::ReadBytesWith;
using pm::test::U32At;

namespace {

std::string Written(const ItemExtension& extension) {
  return BytesWrittenBy([&](m7100::Stream& s) { return extension.WriteChunk(s); });
}

TEST(ItemExtension, EmptyExtensionIs44BytesWithCountZeroAndThresholdsChunk) {
  const ItemExtension extension;
  const std::string bytes = Written(extension);
  // The 44 bytes are 4 for the length, which counts itself, 4 for the number of entries and 36 for
  // the thresholds chunk.
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(extension.ChunkSize(), 44u);
  EXPECT_EQ(U32At(bytes, 0), 44u);
  EXPECT_EQ(U32At(bytes, 4), 0u);
  EXPECT_EQ(U32At(bytes, 8), 36u);
}

TEST(ItemExtension, RoundTripWithEntriesAndSizeGrowsBy13PerEntry) {
  ItemExtension extension;
  RelayAssignment relay;
  relay.relay = 7;
  relay.zoneFlags[2] = 1;
  relay.zoneFlags[4] = 1;
  extension.relays = {relay, RelayAssignment()};
  extension.thresholds.limits[0] = 1.5;
  extension.thresholds.limits[3] = std::numeric_limits<double>::max();
  const std::string bytes = Written(extension);
  // Two assignments of 13 bytes are added to the 44 of an empty extension.
  ASSERT_EQ(bytes.size(), 70u);
  // The assignments come before the thresholds, so offset 8 now holds the length of an assignment
  // instead of 36.
  EXPECT_EQ(U32At(bytes, 8), 13u);  // first assignment chunk

  ItemExtension read;
  // An old value that reading must replace, or the comparison below fails.
  read.thresholds.limits[1] = 9.0;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.ReadChunk(s); });
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.position, 70);
  EXPECT_TRUE(read == extension);
  ASSERT_EQ(read.relays.size(), 2u);
  EXPECT_EQ(read.relays[0].relay, 7u);
  EXPECT_EQ(read.relays[0].zoneFlags[4], 1);
}

TEST(ItemExtension, EqualityRules) {
  ItemExtension a;
  ItemExtension b;
  // A NaN is not equal to itself, so a plain comparison of the limits would call these two
  // different.
  a.thresholds.limits[2] = std::nan("");
  b.thresholds.limits[2] = std::nan("");
  EXPECT_TRUE(a == b);
  b.relays.push_back(RelayAssignment());
  EXPECT_FALSE(a == b);
  a.relays.push_back(RelayAssignment());
  a.relays[0].zoneFlags[3] = 1;
  EXPECT_FALSE(a == b);
  a.relays[0].zoneFlags[3] = 0;
  EXPECT_TRUE(a == b);
  a.thresholds.limits[0] = 1.0;
  EXPECT_FALSE(a == b);
}

TEST(ItemExtension, ChunkWithoutThresholdsKeepsLimitsAtZero) {
  ItemExtension extension;
  extension.relays.resize(1);
  extension.relays[0].relay = 3;
  // Keeps length, count and the single 13-byte assignment, 21 bytes in all, and drops the
  // thresholds. The length is then set to 21, so the chunk ends properly there instead of looking
  // cut.
  std::string bytes = Written(extension).substr(0, 8 + 13);
  PutU32At(bytes, 0, 8 + 13);
  ItemExtension read;
  read.thresholds.limits[0] = 5.0;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.ReadChunk(s); });
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(read.relays.size(), 1u);
  EXPECT_EQ(read.relays[0].relay, 3u);
  for (double limit : read.thresholds.limits) EXPECT_EQ(limit, 0.0);
}

TEST(ItemExtension, EntryCountBeyondTheChunkFailsBeforeAllocating) {
  std::string bytes = Written(ItemExtension());
  // The 36 bytes behind the count can't hold that many entries of 13 bytes. The count must be
  // checked against the chunk before the list is resized.
  PutU32At(bytes, 4, 0xFFFFFFF0u);
  ItemExtension read;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.ReadChunk(s); });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, m7100::StructSizeError);
  EXPECT_TRUE(read.relays.empty());
}

TEST(AlarmThresholds, AllFourUndefinedOnlyWhenEveryLimitIsAtTheLargestDouble) {
  AlarmThresholds thresholds;
  EXPECT_FALSE(thresholds.AllFourUndefined());
  for (double& limit : thresholds.limits) limit = std::numeric_limits<double>::max();
  EXPECT_TRUE(thresholds.AllFourUndefined());
  // Infinity lies above the largest double and still counts as undefined, whereas the finite 1e300
  // below does not.
  thresholds.limits[2] = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(thresholds.AllFourUndefined());
  thresholds.limits[1] = 1e300;
  EXPECT_FALSE(thresholds.AllFourUndefined());
}

TEST(ExtensionEntry, RoundTripAndOlderChunkEndingAfterLatch) {
  ExtensionEntry entry;
  entry.relay = 12;
  entry.onDelay = 3;
  entry.offDelay = -2;
  entry.latch = 1;
  entry.mode = 4;
  entry.normalState = 0;
  entry.name = L"Pump";
  const std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return entry.WriteChunk(s); });
  // The fixed fields with the length take 25 bytes. The other 12 go with the name, 8 of them for
  // its four characters of two bytes.
  ASSERT_EQ(bytes.size(), 25u + 4 + 8);
  EXPECT_EQ(entry.ChunkSize(), bytes.size());

  ExtensionEntry read;
  ASSERT_TRUE(ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.ReadChunk(s); }).ok);
  EXPECT_EQ(read.relay, 12u);
  EXPECT_EQ(read.offDelay, -2);
  EXPECT_EQ(read.mode, 4u);
  EXPECT_EQ(read.normalState, 0u);
  EXPECT_EQ(read.name, CString(L"Pump"));

  // An older writer: length, relay, two delays, latch.
  std::string old = bytes.substr(0, 17);
  // 17 bytes are the length, the relay and two delays at 4 bytes each, and 1 for the latch. The
  // length must match, or the chunk would claim fields that aren't there.
  PutU32At(old, 0, 17);
  ExtensionEntry older;
  older.name = L"stale";
  ASSERT_TRUE(ReadBytesWith(old, [&](m7100::Stream& s) { return older.ReadChunk(s); }).ok);
  EXPECT_EQ(older.relay, 12u);
  EXPECT_EQ(older.latch, 1);
  // Fields the chunk doesn't reach get their defaults, here 1 and 1 and an empty name, not the 4
  // and 0 of the entry written above.
  EXPECT_EQ(older.mode, 1u);
  EXPECT_EQ(older.normalState, 1u);
  EXPECT_TRUE(older.name.IsEmpty());
}

TEST(ExtensionEntry, ShortReadInsideAFieldIsError20) {
  ExtensionEntry entry;
  // Length and relay fill 8 bytes, so a cut at 10 leaves two of the four on-delay bytes. The
  // stored length is not adjusted and still claims the full chunk.
  std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return entry.WriteChunk(s); });
  bytes.resize(10);  // the data end inside the on-delay
  ExtensionEntry read;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.ReadChunk(s); });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, m7100::StructSizeError);
}

}  // namespace
