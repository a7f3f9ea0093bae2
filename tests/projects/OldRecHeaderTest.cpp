/*
 * Builds old recorder headers in three layouts, runs them through the matching converters and
 * checks the RecorderHeader that comes out. MakeOld fills a zeroed buffer with one fixed set of
 * values, and an Offsets table decides where each value lands, so one set of expected values
 * serves more than one layout. The first two tests check converted fields and written bytes; the
 * last checks that short or null input is refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/io/StreamMem.h"
#include "core/values/FileTimes.h"
#include "projects/OldRecHeader.h"

namespace {

// An old header built from the offset tables: the caller says where the fields lie.
class OldHeaderBytes {
 public:
  // Bytes that no Put reaches stay zero. Neither Put nor PutByte checks its range, so size must
  // cover the last field of the Offsets table in use.
  explicit OldHeaderBytes(std::size_t size) : bytes_(size, 0) {}

  // T must have the exact width of the stored field. Fields lie at odd offsets such as 45, where
  // writing through a cast pointer would be misaligned, hence the copy.
  template <class T>
  void Put(std::size_t offset, T value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));  // the test host is little-endian
  }
  void PutByte(std::size_t offset, unsigned char value) { bytes_[offset] = value; }

  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};

struct Offsets {
  std::size_t acOn, tachoOn, length, mode, level, channel, pretrigger, blocks, tacho, angles, gains, factorA, factorB,
      format, start;
};

// The four blocks end where the tacho value starts: 62 + 4 x 21 = 146. The two closing zeros mean
// that MakeOld writes no format or start field for this layout.
constexpr Offsets kV2{40, 44, 45, 49, 53, 57, 58, 62, 146, 204, 8, 24, 32, 0, 0};
constexpr Offsets kV3{8, 12, 13, 17, 21, 25, 26, 272, 356, 414, 480, 496, 504, 472, 512};
// Equal to kV3 up to angles; gains, factorA, factorB, format and start lie 600 bytes further on,
// so 480 becomes 1080.
constexpr Offsets kV4{8, 12, 13, 17, 21, 25, 26, 272, 356, 414, 1080, 1096, 1104, 1072, 1112};

OldHeaderBytes MakeOld(std::size_t size, std::uint32_t version, const Offsets& at) {
  OldHeaderBytes old(size);
  old.Put<std::uint32_t>(0, version);
  const unsigned char flags[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) old.PutByte(at.acOn + i, flags[i]);
  old.PutByte(at.tachoOn, 1);
  old.Put<float>(at.length, 2.5f);
  old.Put<std::int32_t>(at.mode, 2);
  old.Put<float>(at.level, 0.75f);
  old.PutByte(at.channel, 3);
  old.Put<float>(at.pretrigger, 0.5f);
  for (int i = 0; i < 4; ++i) {
    // For kV3 the blocks start at 272, 293, 314 and 335. Each gets 17 bytes of values; its last
    // four bytes stay zero.
    const std::size_t block = at.blocks + 21 * i;
    old.Put<std::uint32_t>(block, 192);
    old.PutByte(block + 4, static_cast<unsigned char>(i & 1));
    old.Put<float>(block + 5, 10.0f * (i + 1));
    old.Put<std::uint32_t>(block + 9, 8 + i);
    old.Put<std::uint32_t>(block + 13, 3);
    old.Put<float>(at.angles + 4 * i, 45.0f * i);
    old.Put<float>(at.gains + 4 * i, 1.5f + i);
  }
  old.Put<double>(at.tacho, 2.25);
  old.Put<double>(at.factorA, 0.125);
  old.Put<double>(at.factorB, 8.0);
  // kV2 has offset 0 for both fields, so writing them for version 2 would overwrite the version
  // word.
  if (version != 2) {
    old.Put<std::int32_t>(at.format, 7);
    old.Put<std::uint64_t>(at.start, 132'000'000'000'000'000ULL);
  }
  return old;
}

TEST(OldRecHeaderTest, VersionTwoTakesTheFlagsAndSetsRightAngles) {
  const OldHeaderBytes old = MakeOld(kOldRecHeaderBytesA, 2, kV2);
  RecorderHeader header;
  ASSERT_TRUE(ConvertOldRecHeaderA(old.data(), old.size(), header));
  const RecordingSetup& setup = header.recordingSetup;
  for (const ChannelSetup* channels : std::vector<const ChannelSetup*>{&setup.channels, &header.requestedChannels}) {
    EXPECT_EQ(std::vector<int>(channels->acOn, channels->acOn + 4), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(channels->sampleRate, 65536);
    EXPECT_EQ(channels->tachoOn, 1);
    EXPECT_EQ(channels->flagByte, 0);
  }
  // The stored angles are 0, 45, 90 and 135, so these values show that the converter ignores the
  // angle words of this layout.
  const float positions[] = {0.0f, 90.0f, 0.0f, 90.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(setup.acSensors[i].position, positions[i]) << i;
  EXPECT_EQ(setup.streamFormat, 2);  // the version word
  EXPECT_EQ(setup.channelGains[3], 4.5f);
  EXPECT_EQ(setup.factorA, 0.125f);
  EXPECT_EQ(setup.factorB, 8.0f);
  EXPECT_TRUE(FileTimeEqual(setup.startTime, DefaultRecordingSetup().startTime));
  EXPECT_EQ(setup.biasMinutes, 0);
}

TEST(OldRecHeaderTest, VersionFourIsVersionThreeShifted) {
  const OldHeaderBytes v3 = MakeOld(kOldRecHeaderBytesB, 3, kV3);
  const OldHeaderBytes v4 = MakeOld(kOldRecHeaderBytesC, 4, kV4);
  RecorderHeader a;
  RecorderHeader b;
  ASSERT_TRUE(ConvertOldRecHeaderB(v3.data(), v3.size(), a));
  ASSERT_TRUE(ConvertOldRecHeaderC(v4.data(), v4.size(), b));
  // Both buffers start zeroed and are compared over their full length, so a difference in any
  // written field or in the written size shows up.
  std::string bytesA(4096, '\0');
  std::string bytesB(4096, '\0');
  m7100::StreamMem streamA;
  m7100::StreamMem streamB;
  streamA.Attach(bytesA.data(), 4096);
  streamB.Attach(bytesB.data(), 4096);
  ASSERT_TRUE(a.Write(streamA));
  ASSERT_TRUE(b.Write(streamB));
  EXPECT_EQ(bytesA, bytesB);

  const RecordingSetup& setup = b.recordingSetup;
  // Here the format field supplies the value, not the version word as in version 2; otherwise the
  // two byte images would differ.
  EXPECT_EQ(setup.streamFormat, 7);
  EXPECT_EQ(setup.startTime.dwHighDateTime, static_cast<DWORD>(132'000'000'000'000'000ULL >> 32));
  EXPECT_EQ(setup.biasMinutes, 0);
  EXPECT_EQ(std::vector<int>(setup.channelNumbers, setup.channelNumbers + 4), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(setup.groupsPerBlock, 1024);
  EXPECT_EQ(setup.headBytes, 16);
  EXPECT_EQ(setup.rateCode, 9);
  EXPECT_EQ(setup.channelGains[0], 1.5f);
  EXPECT_EQ(setup.acSensors[2].position, 90.0f);  // the angle words are kept
  EXPECT_EQ(setup.acSensors[1].sensitivity, 20.0f);
  EXPECT_EQ(setup.acSensors[1].icp, 1);
  EXPECT_EQ(setup.acSensors[1].leadingWord, 192u);
  EXPECT_EQ(setup.acSensors[1].unit, m7100::Unit(9, 3));
  EXPECT_EQ(setup.tachoSensor.triggerLevel, 2.25f);
  EXPECT_EQ(setup.tachoSensor.pulsesPerRotation, TachoSensor().pulsesPerRotation);
  EXPECT_EQ(b.triggerAtStart.lengthMinutes, 2.5f);
  EXPECT_EQ(b.triggerAtStart.triggerMode, 2);
  EXPECT_EQ(b.triggerAtStart.triggerLevel, 0.75f);
  EXPECT_EQ(b.triggerAtStart.triggerChannel, 3);
  EXPECT_EQ(b.triggerAtStart.pretriggerMinutes, 0.5f);
  EXPECT_EQ(b.trigger, b.triggerAtStart);
  EXPECT_EQ(b.requestedChannels, setup.channels);
  // DC channels keep the defaults.
  EXPECT_EQ(setup.channels.dcOn[0], DefaultRecordingSetup().channels.dcOn[0]);
  EXPECT_EQ(setup.dcSensors[0], DefaultRecordingSetup().dcSensors[0]);
}

TEST(OldRecHeaderTest, HeadersCutShortAreRefused) {
  const OldHeaderBytes v4 = MakeOld(kOldRecHeaderBytesC, 4, kV4);
  struct Case {
    bool (*convert)(const unsigned char*, std::size_t, RecorderHeader&);
    std::size_t need;
  } cases[] = {{ConvertOldRecHeaderA, kOldRecHeaderBytesA},
               {ConvertOldRecHeaderB, kOldRecHeaderBytesB},
               {ConvertOldRecHeaderC, kOldRecHeaderBytesC}};
  // All three converters read the same version 4 buffer, so success below also shows that they go
  // by the byte count and leave the choice by version to the caller.
  for (const Case& c : cases) {
    for (std::size_t count : {std::size_t{0}, std::size_t{4}, c.need - 1}) {
      RecorderHeader header;
      // A marker value: a converter that filled the header before checking the count would
      // overwrite it.
      header.recordingSetup.rateCode = 77;
      EXPECT_FALSE(c.convert(v4.data(), count, header)) << c.need << " " << count;
      EXPECT_EQ(header.recordingSetup.rateCode, 77);  // untouched
    }
    RecorderHeader header;
    EXPECT_TRUE(c.convert(v4.data(), c.need, header));
    EXPECT_FALSE(c.convert(nullptr, c.need, header));
  }
}

}  // namespace
