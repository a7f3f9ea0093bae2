/*
 * Checks the records that describe a recording: the channels, the length and trigger parameters,
 * and the setup that nests the channels and the sensors. WrittenBy returns the bytes a record
 * writes, ReadFrom reads given bytes and returns answer, error and position, and the expected
 * bytes are put together by hand with LeBytes. PatchLength changes only the declared length, which
 * imitates older and newer chunks. The last part follows the validation rules and the block sizes
 * and times that the setup derives from the channels that are on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/SensorChunkBytes.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/Clock.h"

using pm::test::LeBytes;

namespace {

// The bytes a record's Write leaves in a fresh stream; the write must succeed.
template <class Record>
std::string WrittenBy(Record& record) {
  // Larger than the 627 bytes of the biggest record tested here. The filler is cut off again at
  // the stream's position, so a record that writes too little gives a shorter string.
  std::string block(2048, '\x77');
  m7100::StreamMem stream;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  // The record is not const: writing a ChannelSetup also changes its counts.
  EXPECT_TRUE(record.Write(stream));
  EXPECT_EQ(stream.GetError(), 0);
  return block.substr(0, static_cast<std::size_t>(stream.Tell()));
}

// What a test can observe about one read; the stream itself is gone when ReadFrom returns.
struct ReadResult {
  bool ok = false;
  int error = 0;
  std::int64_t position = 0;
};

template <class Record>
ReadResult ReadFrom(std::string bytes, Record& record) {
  m7100::StreamMem stream;
  // The bytes were passed by value, so the stream works on a private writable copy and the
  // caller's string can be used again.
  EXPECT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ReadResult result;
  result.ok = record.Read(stream);
  result.error = stream.GetError();
  result.position = stream.Tell();
  return result;
}

void PatchLength(std::string& bytes, std::uint32_t length) {
  // Lowest byte first: 627 is 0x273 and becomes 73 02 00 00. The string must already hold at least
  // four bytes; its size does not change, so the declared length and the data can differ on
  // purpose.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(length >> (8 * i));
}

ChannelSetup OddChannels() {
  ChannelSetup channels;
  channels.sampleRate = 8192;
  channels.flagByte = 0;
  // These three counts are wrong on purpose, as writing replaces them by 4, 4 and 1.
  channels.acCount = 9;
  channels.dcCount = -1;
  channels.tachoCount = 0;
  channels.acOn[1] = 1;
  // A value other than 1 also counts as on, and it is stored as it is. With channel 0 on by
  // default, three AC channels are on.
  channels.acOn[3] = 2;
  channels.dcOn[1] = 1;
  channels.tachoOn = 1;
  channels.tailWord = 77;
  return channels;
}

// The chunk of OddChannels, by hand (the counts as written: 4, 4, 1).
std::string OddChannelsChunk() {
  // 34 bytes: 4 length, 4 rate, 1 flag, 12 counts, 4 AC, 4 DC, 1 tacho and 4 for the tail word.
  return LeBytes()
      .U32(34)
      .I32(8192)
      .U8(0)
      .I32(4)
      .I32(4)
      .I32(1)
      .U8(1)
      .U8(1)
      .U8(0)
      .U8(2)
      .U8(0)
      .U8(1)
      .U8(0)
      .U8(0)
      .U8(1)
      .I32(77)
      .str();
}

RecordingSetup OddSetup() {
  RecordingSetup setup;
  setup.channels = OddChannels();
  setup.streamFormat = 3;
  setup.groupsPerBlock = 512;
  setup.headBytes = 20;
  setup.rateCode = 9;
  // A fixed time, because a new setup is stamped with the clock and its bytes would otherwise
  // change from run to run.
  setup.startTime.dwLowDateTime = 0x11223344;
  setup.startTime.dwHighDateTime = 0x01D9AABB;
  for (int i = 0; i < 4; ++i) setup.channelNumbers[i] = 4 + i;
  // One character makes this sensor's chunk one byte longer, 63 instead of 62, so the setup's size
  // depends on its contents.
  setup.acSensors[1].name[0] = 'X';
  setup.dcSensors[3].sensitivity = 2.0f;
  setup.tachoSensor.pulsesPerRotation = 2.0;
  setup.channelGains[1] = 2.0f;
  setup.channelGains[2] = 0.5f;
  setup.factorA = 1.5f;
  setup.factorB = 0.25f;
  setup.biasMinutes = -60;
  return setup;
}

std::vector<int> Kinds(const std::vector<SettingViolation>& list) {
  std::vector<int> kinds;
  // The order of the reports is kept, so comparing with a list also checks the order of the
  // checks.
  for (const SettingViolation& v : list) kinds.push_back(v.kind);
  return kinds;
}

std::vector<int> Settings(const std::vector<SettingViolation>& list) {
  std::vector<int> settings;
  for (const SettingViolation& v : list) settings.push_back(v.setting);
  return settings;
}

}  // namespace

// ---- ChannelSetup

TEST(RecordingSetup, ChannelSetupChunkLayoutAndCounts) {
  const ChannelSetup defaults;
  EXPECT_EQ(defaults.sampleRate, 65536);
  EXPECT_EQ(defaults.flagByte, 1);
  EXPECT_EQ(defaults.acOn[0], 1);
  EXPECT_EQ(defaults.acOn[1], 0);
  EXPECT_EQ(defaults.tachoOn, 0);
  EXPECT_EQ(ChannelSetup::ChunkSize(), 34u);

  // Other counts in the record are written as 4, 4, 1 and left so in the record.
  ChannelSetup channels = OddChannels();
  EXPECT_EQ(WrittenBy(channels), OddChannelsChunk());
  // Writing has changed the record itself. Without that, the record read back below would not
  // equal it, since the stored counts are 4, 4 and 1.
  EXPECT_EQ(channels.acCount, 4);
  EXPECT_EQ(channels.dcCount, 4);
  EXPECT_EQ(channels.tachoCount, 1);

  ChannelSetup back;
  ASSERT_TRUE(ReadFrom(OddChannelsChunk(), back).ok);
  EXPECT_EQ(back, channels);
}

TEST(RecordingSetup, ChannelSetupChunksOfOtherLengths) {
  // Declaring 30 bytes: the tail word is not read.
  std::string shorter = OddChannelsChunk();
  // The tail word starts at offset 30, so a chunk declared as 30 bytes ends just before it,
  // although its bytes still follow in the data.
  PatchLength(shorter, 30);
  ChannelSetup channels;
  ReadResult r = ReadFrom(shorter, channels);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.position, 30);
  EXPECT_EQ(channels.tachoOn, 1);
  EXPECT_EQ(channels.tailWord, 0);

  // Declaring 40 bytes: read to offset 34, then skipped to 40.
  std::string longer = OddChannelsChunk() + "abcdef" + "next";
  PatchLength(longer, 40);
  r = ReadFrom(longer, channels);
  EXPECT_TRUE(r.ok);
  // Stopping at 40 leaves the four bytes of "next" for whatever is read after this chunk.
  EXPECT_EQ(r.position, 40);
  EXPECT_EQ(channels.tailWord, 77);

  // The data end inside the chunk.
  ChannelSetup cut;
  // 20 bytes end within the tacho count at offsets 17 to 20. The rate at offset 4 has already been
  // taken, the AC switches from offset 21 on have not, so a failed read can leave a partly filled
  // record.
  r = ReadFrom(OddChannelsChunk().substr(0, 20), cut);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, m7100::StructSizeError);
  EXPECT_EQ(cut.sampleRate, 8192);
  EXPECT_EQ(cut.acOn[1], 0);  // not reached: the default
}

TEST(RecordingSetup, ChannelSetupEqualityAndCounts) {
  const ChannelSetup base = OddChannels();
  EXPECT_EQ(base.AcChannelCount(), 3);
  EXPECT_TRUE(base.AnyChannelOn());
  ChannelSetup none;
  // Channel 0 is on by default and has to be switched off before nothing is on; a single DC
  // channel is then enough.
  none.acOn[0] = 0;
  EXPECT_FALSE(none.AnyChannelOn());
  none.dcOn[3] = 1;
  EXPECT_TRUE(none.AnyChannelOn());

  ChannelSetup other = base;
  EXPECT_EQ(other, base);
  // One field is changed at a time from a fresh copy, so each inequality depends on that field
  // alone.
  other.tailWord = 78;
  EXPECT_NE(other, base);
  other = base;
  other.dcOn[2] = 1;
  EXPECT_NE(other, base);
  other = base;
  other.flagByte = 1;
  EXPECT_NE(other, base);
}

TEST(RecordingSetup, SampleRateValidation) {
  struct Case {
    std::int32_t rate;
    bool valid;
  };
  // The valid rates are neither a plain range nor all powers of two: 196608 is allowed, while
  // 131072, a power of two below it, is not.
  const Case cases[] = {{32, true},    {1024, true},  {65536, true},  {196608, true}, {131072, false},
                        {0, false},    {16, false},   {44100, false}, {-65536, false}};
  for (const Case& c : cases) {
    std::vector<SettingViolation> list;
    ChannelSetup channels;
    channels.sampleRate = c.rate;
    EXPECT_EQ(channels.ValidateSampleRate({&list, false}), c.valid) << c.rate;
    EXPECT_EQ(channels.sampleRate, c.rate);
    if (c.valid) {
      EXPECT_TRUE(list.empty()) << c.rate;
    } else {
      ASSERT_EQ(list.size(), 1u) << c.rate;
      EXPECT_EQ(list[0].kind, 1);
      EXPECT_EQ(list[0].setting, 104);
      // The allowed rates have no single limit to show, so the entry carries no bound.
      EXPECT_FALSE(list[0].bound);
    }
    // Correcting puts a wrong rate right and reports nothing.
    channels.sampleRate = c.rate;
    list.clear();
    EXPECT_TRUE(channels.ValidateSampleRate({&list, true})) << c.rate;
    // A valid rate stays as it is even when correcting; only a wrong one becomes the default
    // 65536.
    EXPECT_EQ(channels.sampleRate, c.valid ? c.rate : 65536);
    EXPECT_TRUE(list.empty());
  }
  // Without a list and without correcting, the check only fails.
  ChannelSetup channels;
  channels.sampleRate = 131072;
  EXPECT_FALSE(channels.ValidateSampleRate({}));
  EXPECT_EQ(channels.sampleRate, 131072);
}

// ---- AcqExtraParams

TEST(RecordingSetup, AcqExtraParamsChunk) {
  AcqExtraParams params;
  // 29 bytes: 4 length, 4 length in minutes, 4 mode, 4 level, 1 channel, 4 pretrigger and two
  // words of 4.
  EXPECT_EQ(AcqExtraParams::ChunkSize(), 29u);
  EXPECT_EQ(WrittenBy(params), LeBytes().U32(29).F32(0).I32(0).F32(1).U8(0).F32(0).I32(0).I32(0).str());

  params.lengthMinutes = 90.5f;
  params.triggerMode = 2;
  params.triggerLevel = -0.5f;
  params.triggerChannel = 3;
  params.pretriggerMinutes = 1.25f;
  params.word21 = 21;
  params.word25 = -25;
  const std::string bytes = LeBytes().U32(29).F32(90.5f).I32(2).F32(-0.5f).U8(3).F32(1.25f).I32(21).I32(-25).str();
  EXPECT_EQ(WrittenBy(params), bytes);

  AcqExtraParams back;
  ASSERT_TRUE(ReadFrom(bytes, back).ok);
  EXPECT_EQ(back, params);
  back.word25 = 0;
  EXPECT_NE(back, params);

  // An older chunk without the two words keeps their defaults.
  std::string older = bytes.substr(0, 21);
  // The two words start at offsets 21 and 25, so 21 bytes end right before the first of them.
  PatchLength(older, 21);
  ASSERT_TRUE(ReadFrom(older, back).ok);
  EXPECT_EQ(back.pretriggerMinutes, 1.25f);
  // The record still held 21 from the read before, so this 0 shows that reading starts from the
  // defaults.
  EXPECT_EQ(back.word21, 0);
  EXPECT_EQ(back.word25, 0);
}

TEST(RecordingSetup, LengthTicks) {
  AcqExtraParams params;
  EXPECT_EQ(params.LengthTicks(), 0);
  params.lengthMinutes = 1.5f;
  // Ticks are 100 ns: 1.5 minutes are 90 seconds, times 10,000,000 gives 900,000,000.
  EXPECT_EQ(params.LengthTicks(), 900000000);
  params.lengthMinutes = 0.001f;
  EXPECT_EQ(params.LengthTicks(), 600000);
  // A value beyond the 64-bit range of ticks gives no length rather than garbage.
  params.lengthMinutes = 1e30f;
  EXPECT_EQ(params.LengthTicks(), 0);
  params.lengthMinutes = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(params.LengthTicks(), 0);
}

TEST(RecordingSetup, AcqExtraParamsValidation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One row sets the five parameters and lists the kinds and settings expected, in the order of
  // the settings 110 to 114. Kind 9 is a negative value, 4 one above the maximum, 1 a value that
  // is not allowed and 10 a trigger level of 0.
  struct Case {
    const char* what;
    float length;
    std::int32_t mode;
    float level;
    BYTE channel;
    float pretrigger;
    std::vector<int> kinds;
    std::vector<int> settings;
  };
  // NaN is treated differently: the length and the pretrigger must prove to be in range, so NaN
  // fails, while the level is refused only for being 0, so NaN passes. In the last row level 0 and
  // channel 9 go unreported because mode 7 is not mode 2.
  const Case cases[] = {
      {"all fine", 10, 2, 0.5f, 3, 10.0f, {}, {}},
      {"pretrigger exactly the maximum", 0, 0, 1, 0, 10.0f, {}, {}},
      {"pretrigger above it", 0, 0, 1, 0, 10.5f, {4}, {114}},
      {"negative pretrigger", 0, 0, 1, 0, -1.0f, {9}, {114}},
      {"NaN pretrigger fails both", 0, 0, 1, 0, nan, {9, 4}, {114, 114}},
      {"negative length", -1, 0, 1, 0, 0, {9}, {110}},
      {"NaN length", nan, 0, 1, 0, 0, {9}, {110}},
      {"mode 3", 0, 3, 1, 0, 0, {1}, {111}},
      {"mode -1 is a large unsigned", 0, -1, 1, 0, 0, {1}, {111}},
      {"level 0 and channel 4 with mode 2", 0, 2, 0, 4, 0, {10, 1}, {112, 113}},
      {"NaN level passes", 0, 2, nan, 0, 0, {}, {}},
      {"level and channel unchecked without mode 2", 0, 1, 0, 200, 0, {}, {}},
      {"everything wrong", -2, 7, 0, 9, 11, {9, 1, 4}, {110, 111, 114}},
  };
  for (const Case& c : cases) {
    AcqExtraParams params;
    params.lengthMinutes = c.length;
    params.triggerMode = c.mode;
    params.triggerLevel = c.level;
    params.triggerChannel = c.channel;
    params.pretriggerMinutes = c.pretrigger;
    const AcqExtraParams before = params;
    std::vector<SettingViolation> list;
    // The maximum for the pretrigger is given by the caller, 10 in all rows, and is itself still
    // allowed. The answer is true exactly when no kind is expected.
    EXPECT_EQ(params.Validate({&list, false}, 10.0f), c.kinds.empty()) << c.what;
    EXPECT_EQ(Kinds(list), c.kinds) << c.what;
    EXPECT_EQ(Settings(list), c.settings) << c.what;
    // NaN never equals itself, so an unchanged NaN length has to be accepted separately.
    EXPECT_TRUE(params.lengthMinutes == before.lengthMinutes || std::isnan(c.length)) << c.what;
    EXPECT_EQ(params.triggerMode, before.triggerMode) << c.what;
  }
}

TEST(RecordingSetup, PretriggerViolationCarriesTheMaximum) {
  AcqExtraParams params;
  params.pretriggerMinutes = 10.5f;
  std::vector<SettingViolation> list;
  EXPECT_FALSE(params.Validate({&list, false}, 10.0f));
  ASSERT_EQ(list.size(), 1u);
  // The bound is held through a base pointer; the cast also checks that the limit is stored as a
  // float, the type of the setting.
  const auto* bound = dynamic_cast<const m7100::LimitValueTempl<float>*>(list[0].bound.get());
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->value, 10.0f);
}

TEST(RecordingSetup, CorrectingAcqExtraParams) {
  AcqExtraParams params;
  params.lengthMinutes = -2;
  // Mode 2 is valid and makes the level and the channel count, so both of them are corrected too.
  params.triggerMode = 2;
  params.triggerLevel = 0;
  params.triggerChannel = 9;
  params.pretriggerMinutes = 11;
  std::vector<SettingViolation> list;
  EXPECT_TRUE(params.Validate({&list, true}, 10.0f));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(params.lengthMinutes, 0.0f);
  EXPECT_EQ(params.triggerMode, 2);  // valid, kept
  EXPECT_EQ(params.triggerLevel, 1.0f);
  EXPECT_EQ(params.triggerChannel, 0);
  EXPECT_EQ(params.pretriggerMinutes, 0.0f);

  params.triggerMode = 5;
  EXPECT_TRUE(params.Validate({&list, true}, 10.0f));
  EXPECT_EQ(params.triggerMode, 0);

  // A maximum below 0 that the default does not meet either: reported, not corrected.
  params.pretriggerMinutes = 1;
  // The value 1 is above -1, and so is the default 0. Correcting cannot help, so the violation is
  // reported although correcting is on, and the value stays.
  EXPECT_FALSE(params.Validate({&list, true}, -1.0f));
  EXPECT_EQ(params.pretriggerMinutes, 1.0f);
  EXPECT_EQ(Kinds(list), std::vector<int>{4});

  // Neither correcting nor a list: fails, changes nothing.
  params.pretriggerMinutes = -3;
  // Without a list the answer is all the caller gets.
  EXPECT_FALSE(params.Validate({}, 10.0f));
  EXPECT_EQ(params.pretriggerMinutes, -3.0f);
}

// ---- RecordingSetup

TEST(RecordingSetup, DefaultsAndStartTime) {
  pm::ManualClock clock;  // 2024-01-01 00:00 UTC; 01:00 in the tests' zone
  // The clock is replaced before the setup is made, because the constructor takes the start time
  // from it. The previous clock is put back at the end, before the local one goes out of scope.
  pm::Clock* previous = pm::SetClock(&clock);
  RecordingSetup setup;
  // The start time is local time in 100 ns ticks since 1601: midnight UTC plus one hour of 3600 x
  // 10,000,000 ticks.
  const std::uint64_t local = 133485408000000000ull + 3600ull * 10000000ull;
  EXPECT_EQ(setup.startTime.dwLowDateTime, static_cast<DWORD>(local));
  EXPECT_EQ(setup.startTime.dwHighDateTime, static_cast<DWORD>(local >> 32));
  EXPECT_EQ(setup.biasMinutes, 0);  // the zone's bias is not kept
  EXPECT_EQ(setup.channels, ChannelSetup());
  EXPECT_EQ(setup.streamFormat, 2);
  EXPECT_EQ(setup.groupsPerBlock, 1024);
  EXPECT_EQ(setup.headBytes, 16);
  EXPECT_EQ(setup.rateCode, 0);
  EXPECT_EQ(setup.channelNumbers[3], 3);
  EXPECT_EQ(setup.acSensors[2], AcSensor());
  EXPECT_EQ(setup.dcSensors[0], DcSensor());
  EXPECT_EQ(setup.tachoSensor, TachoSensor());
  EXPECT_EQ(setup.channelGains[0], 1.0f);
  EXPECT_EQ(setup.factorA, 1.0f);
  EXPECT_EQ(setup.factorB, 1.0f);

  // Reset: the defaults again, stamped with the time now.
  const RecordingSetup& programDefault = DefaultRecordingSetup();
  // The program's default may have been made earlier, by another test and with another clock, so
  // its time is compared only with itself.
  const FILETIME programStart = programDefault.startTime;
  clock.AdvanceMs(60000);
  // Spoiled first, so that Reset has something to undo.
  setup = OddSetup();
  setup.Reset();
  EXPECT_EQ(setup.groupsPerBlock, 1024);
  EXPECT_EQ(setup.channels, ChannelSetup());
  // 60000 ms are 600,000,000 ticks: Reset asks the clock again and does not reuse the earlier
  // time.
  EXPECT_EQ(setup.startTime.dwLowDateTime, static_cast<DWORD>(local + 600000000ull));
  EXPECT_EQ(setup.biasMinutes, 0);
  // The program's default is made once.
  EXPECT_EQ(&DefaultRecordingSetup(), &programDefault);
  EXPECT_EQ(DefaultRecordingSetup().startTime.dwLowDateTime, programStart.dwLowDateTime);
  pm::SetClock(previous);
}

TEST(RecordingSetup, ChunkLayout) {
  RecordingSetup setup = OddSetup();
  // 106 fixed bytes, AC 62 + 63 + 62 + 62, DC 4 x 60, tacho 32.
  EXPECT_EQ(setup.ChunkSize(), 106u + 249u + 240u + 32u);
  const std::string named = LeBytes().U32(63).U32(0).U8(1).F32(100).F32(pm::test::kLargestFloat).Unit(8, 4).U8(255)
                                .Name("X")
                                .U32(0)
                                .str();
  const std::string dcSensitivity2 =
      LeBytes().U32(60).F32(2.0f).F32(0.0f).F32(pm::test::kLargestFloat).Unit(12, 5).Name("").U32(0).str();
  const std::string tacho = LeBytes().U32(32).F32(1.0f).I32(1).F64(2.0).F64(0.5).I32(1).str();
  // The nested chunks keep their own length words, and the outer 627 covers all of them.
  const std::string expected = LeBytes()
                                   .U32(627)
                                   .Text(OddChannelsChunk())
                                   .I32(3)
                                   .I32(512)
                                   .I32(20)
                                   .I32(9)
                                   .U32(0x11223344)
                                   .U32(0x01D9AABB)
                                   .I32(4)
                                   .I32(5)
                                   .I32(6)
                                   .I32(7)
                                   .Text(pm::test::DefaultAcSensorChunk())
                                   .Text(named)
                                   .Text(pm::test::DefaultAcSensorChunk())
                                   .Text(pm::test::DefaultAcSensorChunk())
                                   .Text(pm::test::DefaultDcSensorChunk())
                                   .Text(pm::test::DefaultDcSensorChunk())
                                   .Text(pm::test::DefaultDcSensorChunk())
                                   .Text(dcSensitivity2)
                                   .Text(tacho)
                                   .F32(1.0f)
                                   .F32(2.0f)
                                   .F32(0.5f)
                                   .F32(1.0f)
                                   .F32(1.5f)
                                   .F32(0.25f)
                                   .I32(-60)
                                   .str();
  EXPECT_EQ(WrittenBy(setup), expected);

  // Read back and written again, every field comes out the same.
  RecordingSetup back;
  const ReadResult r = ReadFrom(expected, back);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.position, 627);
  // Comparing the bytes written again covers every stored field of the setup at once.
  EXPECT_EQ(WrittenBy(back), expected);
  EXPECT_STREQ(back.acSensors[1].name, "X");
}

TEST(RecordingSetup, ShorterChunksKeepTheDefaults) {
  RecordingSetup setup = OddSetup();
  std::string bytes = WrittenBy(setup);
  // Ending after the DC sensors: tacho, gains, factors and bias keep their defaults.
  const std::uint32_t afterDc = 106 - 16 - 12 + 249 + 240;
  PatchLength(bytes, afterDc);
  // The target starts with odd values, so a gain of 1 afterwards shows that the read has reset it.
  RecordingSetup back = OddSetup();
  ReadResult r = ReadFrom(bytes, back);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.position, afterDc);
  EXPECT_EQ(back.dcSensors[3].sensitivity, 2.0f);
  EXPECT_EQ(back.tachoSensor, TachoSensor());
  EXPECT_EQ(back.channelGains[1], 1.0f);
  EXPECT_EQ(back.channelGains[2], 1.0f);
  EXPECT_EQ(back.factorA, 1.0f);
  EXPECT_EQ(back.factorB, 1.0f);
  EXPECT_EQ(back.biasMinutes, 0);
  EXPECT_EQ(back.channels, setup.channels);

  // Only the length word: nothing is read, not even the nested channel chunk.
  const std::string lengthOnly = LeBytes().U32(4).Text(OddChannelsChunk()).str();
  back = OddSetup();
  r = ReadFrom(lengthOnly, back);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.position, 4);
  EXPECT_EQ(back.channels, ChannelSetup());
  EXPECT_EQ(back.groupsPerBlock, 1024);
  // A missing start time comes from the program's default setup, not from the clock at the time of
  // reading.
  EXPECT_EQ(back.startTime.dwLowDateTime, DefaultRecordingSetup().startTime.dwLowDateTime);
  EXPECT_EQ(back.startTime.dwHighDateTime, DefaultRecordingSetup().startTime.dwHighDateTime);

  // A newer chunk with more at its end is skipped to its end.
  std::string longer = WrittenBy(setup) + "more";
  // Four added bytes count as part of the chunk, the "next" added when reading does not, so the
  // stream must stop at 631.
  PatchLength(longer, 627 + 4);
  r = ReadFrom(longer + "next", back);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.position, 631);
  EXPECT_EQ(back.biasMinutes, -60);

  // Data ending inside a sensor chunk is a damaged record.
  const std::string cut = WrittenBy(setup).substr(0, 300);
  r = ReadFrom(cut, back);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, m7100::StructSizeError);
}

TEST(RecordingSetup, BlockGeometry) {
  RecordingSetup setup;
  EXPECT_EQ(setup.GetSampleRate(), 65536);
  EXPECT_EQ(setup.AcChannelCount(), 1);
  EXPECT_EQ(setup.DcChannelCount(), 0);
  EXPECT_EQ(setup.HasTacho(), 0);
  // A block of 8192 samples in 1024 groups makes 8 samples per group and channel. One AC channel
  // takes 24 bytes of a group, and the marker byte makes it 25.
  EXPECT_EQ(setup.GroupBytes(), 25);
  EXPECT_EQ(setup.GroupsBytes(), 25600);
  // 25 x 1024 bytes of groups and the 16 head bytes.
  EXPECT_EQ(setup.BlockBytes(), 25616);
  EXPECT_EQ(setup.SamplesPerBlock(), 8192);
  // 8192 samples at 65536 Hz last 0.125 s, which is 1,250,000 ticks; ten seconds therefore take 80
  // blocks.
  EXPECT_EQ(setup.BlockDuration(), 1250000);
  EXPECT_EQ(setup.BlocksForTime(10), 80u);

  setup.channels = OddChannels();  // 3 AC, 1 DC, tacho, 8192 Hz
  EXPECT_EQ(setup.AcChannelCount(), 3);
  EXPECT_EQ(setup.DcChannelCount(), 1);
  EXPECT_EQ(setup.HasTacho(), 1);
  // Three AC channels of 24 bytes and the marker; the DC channel and the tacho add nothing to the
  // size.
  EXPECT_EQ(setup.GroupBytes(), 73);
  EXPECT_EQ(setup.BlockBytes(), 73 * 1024 + 16);
  EXPECT_EQ(setup.BlockDuration(), 10000000);  // 8192 samples at 8192 Hz: one second
  EXPECT_TRUE(setup.IsAcChannelOn(3));
  EXPECT_FALSE(setup.IsAcChannelOn(2));
  // A position outside the four channels counts as off; the tacho below has position 0 alone.
  EXPECT_FALSE(setup.IsAcChannelOn(4));
  EXPECT_TRUE(setup.IsDcChannelOn(1));
  EXPECT_FALSE(setup.IsDcChannelOn(7));
  EXPECT_TRUE(setup.IsTachoOn(0));
  EXPECT_FALSE(setup.IsTachoOn(1));

  // No AC channel on: a group is the marker byte alone.
  setup.channels = ChannelSetup();
  setup.channels.acOn[0] = 0;
  EXPECT_EQ(setup.BlockBytes(), 1024 + 16);
  setup.channels.sampleRate = 0;
  // A rate of 0 would be a division by zero, so the duration and the number of blocks are both 0.
  EXPECT_EQ(setup.BlockDuration(), 0);
  EXPECT_EQ(setup.BlocksForTime(10), 0u);

  // A damaged geometry neither divides by 0 nor overflows.
  setup.channels.sampleRate = 65536;
  setup.groupsPerBlock = 0;
  EXPECT_EQ(setup.BlocksForTime(10), 0u);
  setup.groupsPerBlock = 0x7FFFFFFF;
  setup.channels.acOn[0] = 1;
  // About 53.7 thousand million bytes, far beyond 32 bits, so the product has to be formed in 64
  // bits.
  EXPECT_EQ(setup.BlockBytes(), 25LL * 0x7FFFFFFF + 16);
  // Long recordings: the product of seconds and rate exceeds 32 bits.
  setup.groupsPerBlock = 1024;
  // 100000 s x 65536 Hz are 6,553,600,000 samples, more than 32 bits hold; divided by 8192 they
  // give 800000 blocks.
  EXPECT_EQ(setup.BlocksForTime(100000), 800000u);

  // Nine values fit 1 + 2 + 2 x 3, and the last check shows that a third count of 1 alone gives
  // two values. At 4 bytes per value the frame has 36 bytes.
  EXPECT_EQ(PreviewFrameValues(1, 2, 3), 9);
  EXPECT_EQ(PreviewFrameBytes(1, 2, 3), 36);
  EXPECT_EQ(PreviewFrameValues(0, 0, 1), 2);
}
