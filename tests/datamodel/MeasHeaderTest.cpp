/*
 * Pins down the 131-byte stored form of MeasHeader and the meaning of the bits in its status word.
 * Filled sets recognisable values, the layout test finds them again at fixed offsets with At, and
 * the same header then goes through streams, Clear and CopyRemapChannels. The status functions are
 * tested on plain numbers first; the header's setters and RemapChannelStatus work on the same pair
 * of overload and ICP bits for each channel position. A change of an offset, a width or a bit
 * would make stored headers read differently.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/io/StreamMem.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/RecordStatus.h"

namespace {

template <class T>
T At(const MeasHeader::Bytes& bytes, std::size_t offset) {
  // Copied with memcpy because offsets such as 41 are not aligned for a double, so reading through
  // a cast pointer would be undefined. The offset plus the size of T must stay within the array;
  // nothing checks it.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

MeasHeader Filled() {
  MeasHeader h;
  // The bytes of the id and of the two times all differ, so swapped bytes or swapped fields show
  // up.
  h.itemId = 0x04030201;
  h.time = U64ToFileTime(0x1112131415161718ULL);
  h.measTime = U64ToFileTime(0x2122232425262728ULL);
  h.proc20 = 0xA0A0A0A0;
  h.averagesShort = 200;
  h.proc25 = 0x25252525;
  h.defFlag = 1;
  h.channel1Flag = 1;
  h.channel2Flag = 0;
  h.proc40 = 0x40;
  h.speed = 24.5;
  h.proc49 = 0x49494949;
  h.valueCount = 1601;
  h.payloadSize = 12808;
  h.status = 0x105;
  h.aux1 = 1.5f;
  h.aux2 = -2.25f;
  h.abscissaStart = 0.125;
  h.kloxLayout = 1;
  h.averages = 1000;
  h.lineFrequency = 50.0f;
  h.secondsDone = 99;
  h.options = 0x81;
  // Marking the first and last byte of the array shows at offsets 104 and 119 that all 16 bytes
  // are stored.
  h.proc104[0] = 0xEE;
  h.proc104[15] = 0xEF;
  h.proc124 = -2;
  h.proc126 = 0x7E;
  // The default is 1, so a read that skipped this field would be noticed.
  h.linear = 0;
  return h;
}

}  // namespace

TEST(MeasHeader, StoredLayoutIs131BytesAtTheDocumentedOffsets) {
  MeasHeader::Bytes bytes{};
  Filled().ToBytes(bytes);
  EXPECT_EQ(At<std::uint32_t>(bytes, 0), 0x04030201u);
  EXPECT_EQ(bytes[0], 0x01);  // little-endian
  EXPECT_EQ(At<std::uint64_t>(bytes, 4), 0x1112131415161718ULL);
  EXPECT_EQ(At<std::uint64_t>(bytes, 12), 0x2122232425262728ULL);
  EXPECT_EQ(bytes[24], 200);
  EXPECT_EQ(bytes[29], 1);
  EXPECT_EQ(bytes[30], 1);
  EXPECT_EQ(bytes[31], 0);
  EXPECT_EQ(bytes[40], 0x40);
  EXPECT_EQ(At<double>(bytes, 41), 24.5);
  EXPECT_EQ(At<std::uint32_t>(bytes, 53), 1601u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 57), 12808u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 61), 0x105u);
  EXPECT_EQ(At<float>(bytes, 65), 1.5f);
  EXPECT_EQ(At<float>(bytes, 69), -2.25f);
  EXPECT_EQ(At<double>(bytes, 73), 0.125);
  EXPECT_EQ(bytes[86], 1);
  EXPECT_EQ(At<std::uint32_t>(bytes, 87), 1000u);
  EXPECT_EQ(At<float>(bytes, 91), 50.0f);
  EXPECT_EQ(At<std::uint32_t>(bytes, 99), 99u);
  EXPECT_EQ(bytes[103], 0x81);
  EXPECT_EQ(bytes[104], 0xEE);
  EXPECT_EQ(bytes[119], 0xEF);
  EXPECT_EQ(At<std::int16_t>(bytes, 124), -2);
  EXPECT_EQ(bytes[126], 0x7E);
  // The last field: 127 + 4 bytes gives the full 131.
  EXPECT_EQ(At<std::int32_t>(bytes, 127), 0);

  MeasHeader back;
  back.FromBytes(bytes);
  EXPECT_EQ(back, Filled());
}

TEST(MeasHeader, WriteAndReadThroughAStream) {
  // Larger than a header, so that the position of 131 after writing is the header's size and not
  // the end of the block.
  unsigned char block[140] = {};
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block, sizeof(block)));
  ASSERT_TRUE(Filled().Write(stream));
  EXPECT_EQ(stream.Tell(), 131);
  ASSERT_TRUE(stream.Rewind());
  MeasHeader back;
  ASSERT_TRUE(back.Read(stream));
  EXPECT_EQ(back, Filled());

  // Fewer than 131 bytes: the header keeps its value.
  m7100::StreamMem shortStream;
  // One byte too few. The id at the start could have been read, yet 77 must stay: the header is
  // taken over whole or not at all.
  ASSERT_TRUE(shortStream.Attach(block, 130));
  MeasHeader kept;
  kept.itemId = 77;
  EXPECT_FALSE(kept.Read(shortStream));
  EXPECT_EQ(kept.itemId, 77u);
}

TEST(MeasHeader, ClearZeroesAllButTheLinearFlag) {
  MeasHeader h = Filled();
  h.Clear();
  MeasHeader::Bytes bytes{};
  h.ToBytes(bytes);
  for (std::size_t i = 0; i < 127; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The linear flag is a 32-bit 1 in little-endian order, hence 1, 0, 0, 0 from offset 127. This
  // is also the state of a newly made header, as the comparison at the end shows.
  EXPECT_EQ(bytes[127], 1);
  EXPECT_EQ(bytes[128], 0);
  EXPECT_EQ(bytes[129], 0);
  EXPECT_EQ(bytes[130], 0);
  EXPECT_EQ(MeasHeader(), h);
}

TEST(MeasHeader, AngleCountingTouchesOnlyBitZero) {
  MeasHeader h;
  // The upper bits are set beforehand to show that they survive both calls.
  h.options = 0xF0;
  h.SetAnglesCounting(true);
  EXPECT_EQ(h.options, 0xF1);
  EXPECT_TRUE(h.GetAnglesCounting());
  h.SetAnglesCounting(false);
  EXPECT_EQ(h.options, 0xF0);
  EXPECT_FALSE(h.GetAnglesCounting());
}

TEST(RecordStatus, ChannelBitsAndConditionTests) {
  EXPECT_TRUE(m7100::IsOverload(0, 0x1));
  EXPECT_TRUE(m7100::IsOverload(1, 0x2));
  // The bits of position 2 do not continue the row of positions 0 and 1: shifting 0x1 by two would
  // give 0x4, which is the ICP bit of position 0.
  EXPECT_TRUE(m7100::IsOverload(2, 0x10));
  EXPECT_TRUE(m7100::IsIcpError(0, 0x4));
  EXPECT_TRUE(m7100::IsIcpError(1, 0x8));
  EXPECT_TRUE(m7100::IsIcpError(2, 0x20));
  EXPECT_FALSE(m7100::IsIcpError(0, 0x1));
  // With all bits set, only the position check can give false, both above 2 and below 0.
  EXPECT_FALSE(m7100::IsIcpError(3, 0xFFFFFFFFu));
  EXPECT_FALSE(m7100::IsOverload(3, 0xFFFFFFFFu));
  EXPECT_FALSE(m7100::IsIcpError(-1, 0xFFFFFFFFu));
  EXPECT_TRUE(m7100::HasOverload(0x10));
  // 0x2C holds the three ICP bits (0x4, 0x8, 0x20) and 0x13 the three overload bits (0x1, 0x2,
  // 0x10), so each function must ignore the other group.
  EXPECT_FALSE(m7100::HasOverload(0x2C));
  EXPECT_TRUE(m7100::HasIcpError(0x20));
  EXPECT_FALSE(m7100::HasIcpError(0x13));

  struct Case {
    bool (*test)(std::uint32_t);
    std::uint32_t bit;
  };
  const Case cases[] = {
      {m7100::IsLowSpeed, 0x80},           {m7100::IsHighSpeed, 0x100},
      {m7100::IsUnstableAmplitude, 0x200}, {m7100::IsUnstablePhase, 0x400},
      {m7100::IsUnstableSpeed, 0x800},     {m7100::IsLineFrequencyError, 0x1000},
      {m7100::IsUnstableLineFrequency, 0x4000}, {m7100::IsStreamError, 0x8000},
      {m7100::IsSourceFinished, 0x10000},  {m7100::IsMachineNotRunning, 0x20000},
      {m7100::IsCondition40000, 0x40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    EXPECT_TRUE(c.test(c.bit));
    // All other bits are set here, so a test that looks at a wrong or additional bit fails.
    EXPECT_FALSE(c.test(~c.bit));
  }
}

TEST(RecordStatus, HasOtherStatus) {
  // The first argument leaves out the ICP bits and the second the overload bits. What remains
  // decides: with both true, 0x3F gives nothing, but 0x80 still counts.
  EXPECT_FALSE(m7100::HasOtherStatus(true, true, 0x2C | 0x13));
  EXPECT_TRUE(m7100::HasOtherStatus(true, false, 0x13));
  EXPECT_TRUE(m7100::HasOtherStatus(false, true, 0x2C));
  EXPECT_FALSE(m7100::HasOtherStatus(false, true, 0x13));
  EXPECT_TRUE(m7100::HasOtherStatus(true, true, 0x3F | 0x80));
  EXPECT_FALSE(m7100::HasOtherStatus(false, false, 0));
}

TEST(MeasHeader, ChannelBitSetters) {
  MeasHeader h;
  h.status = 0x100;
  h.SetOverload(2, true);
  h.SetIcpError(1, true);
  EXPECT_EQ(h.status, 0x100u | 0x10u | 0x8u);
  h.SetOverload(2, false);
  h.SetIcpError(3, true);  // no such position: nothing changes
  // Clearing takes away 0x10 alone; the ICP bit of position 1 and the condition 0x100 stay.
  EXPECT_EQ(h.status, 0x100u | 0x8u);
}

TEST(MeasHeader, RemapChannelStatus) {
  MeasHeader source;
  source.status = 0x8 | 0x2 | 0x100;

  MeasHeader cleared;
  cleared.status = 0x20;
  cleared.RemapChannelStatus(source, 1, 0, true);
  // The own 0x20 is cleared first. Then position 1 moves to 0, so 0x8 becomes 0x4 and 0x2 becomes
  // 0x1, while 0x100 belongs to no channel and is taken over unchanged.
  EXPECT_EQ(cleared.status, 0x4u | 0x1u | 0x100u);

  // Without clear the own bits of other positions stay and the target's are replaced.
  MeasHeader kept;
  kept.status = 0x20 | 0x1 | 0x4;
  MeasHeader quiet;
  quiet.status = 0x200;
  kept.RemapChannelStatus(quiet, 1, 0, false);
  // The source has nothing at position 1, so 0x1 and 0x4 at the target position go; 0x20 belongs
  // to position 2 and stays, and 0x200 is added.
  EXPECT_EQ(kept.status, 0x20u | 0x200u);

  // A source position above 2 counts as not set.
  MeasHeader fromFar;
  fromFar.status = 0x1 | 0x4;
  MeasHeader all;
  all.status = 0x3F;
  fromFar.RemapChannelStatus(all, 3, 0, false);
  EXPECT_EQ(fromFar.status, 0u);
}

TEST(MeasHeader, CopyRemapChannelsCopiesIdentityTimesAndSpeedOnly) {
  const MeasHeader source = Filled();
  MeasHeader target;
  target.itemId = 9;
  target.valueCount = 5;
  target.aux1 = 7.0f;
  target.aux2 = 8.0f;
  target.CopyRemapChannels(source, 1, 1, true);
  EXPECT_EQ(target.itemId, 9u);  // offset 0 is not copied
  EXPECT_EQ(FileTimeToU64(target.time), FileTimeToU64(source.time));
  EXPECT_EQ(FileTimeToU64(target.measTime), FileTimeToU64(source.measTime));
  EXPECT_EQ(target.proc20, source.proc20);
  EXPECT_EQ(target.averagesShort, source.averagesShort);
  EXPECT_EQ(target.proc25, source.proc25);
  EXPECT_EQ(target.speed, source.speed);
  EXPECT_EQ(target.proc49, source.proc49);
  EXPECT_EQ(target.valueCount, 5u);
  // The source has 1 here, so the flag is among the fields that are not copied.
  EXPECT_EQ(target.defFlag, 0);
  EXPECT_EQ(target.aux1, 7.0f);
  EXPECT_EQ(target.aux2, source.aux2);  // position 1 to 1 copies the second value
  EXPECT_EQ(target.status, 0x100u);  // source 0x105: position 1 holds nothing, the condition moves

  MeasHeader moved;
  moved.aux1 = 3.0f;
  moved.CopyRemapChannels(source, 0, 1, true);
  EXPECT_EQ(moved.aux1, 3.0f);
  // The value does not move with the channel: the source's first value, 1.5, is not put into the
  // second place, unlike the status bits below.
  EXPECT_EQ(moved.aux2, 0.0f);
  // 0x105 is 0x100 with 0x4 and 0x1 of position 0; at position 1 these two become 0x8 and 0x2.
  EXPECT_EQ(moved.status, 0x100u | 0x8u | 0x2u);
}
