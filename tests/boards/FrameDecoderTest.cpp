/*
 * Checks the way from a raw frame to samples, DC values, clipping and tacho data, and the way back
 * from values to stored codes. Most tests build a stream with MakeStream, set up a decoder from
 * it, plant codes or head bytes in a MakeFrame buffer and compare what Decode leaves in the
 * decoder's arrays. Setup comes first, since it derives the scales, the slot order and the block
 * length that Decode relies on. The larger tests compute the expected result a second time in the
 * plainest way, so that the decoder's faster loops are held to a simple definition.
 */
#include "boards/FrameDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <limits>

#include "analysis/pulses/PulseSpeedMeter.h"
#include "boards/BoardStatus.h"
#include "boards/BoardTestHelpers.h"
#include "boards/BoardValueTexts.h"
#include "boards/FrameHeads.h"
#include "boards/FrameSink.h"
#include "core/MainLogCapture.h"

namespace {

using pm::test::MakeFrame;
using pm::test::EdgeValues;
using pm::test::MakeStream;
using pm::test::PlainCode;
using pm::test::PutSample;
using pm::test::SealHead;

// The value of one code on a channel with unit calibration and sensitivity, about 0.001645. In
// general a channel's scale is calibration * kStep / sensitivity.
constexpr double kStep = 6900.0 / 4194304.0;

// rfind with position 0 can match only at the start of the line, so the tail of a log line may
// differ.
bool HasLine(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(FrameHeads, SignatureAndChecksum) {
  BYTE head[16] = {'K', 'T', '9', 4};
  SealHead(head);
  EXPECT_EQ(CheckFrameHead(head), 0);
  // One flipped bit breaks the checksum (2). Sealing again after the letter is changed leaves only
  // the signature to object to (1).
  head[15] ^= 1;
  EXPECT_EQ(CheckFrameHead(head), 2);
  head[1] = 'X';
  SealHead(head);  // right checksum, wrong letters
  EXPECT_EQ(CheckFrameHead(head), 1);
}

TEST(FrameHeads, RecordFrameStartWantsTheHeadFirst) {
  const RecordingSetup s = MakeStream(1);
  std::vector<BYTE> live = MakeFrame(s);  // head last
  EXPECT_FALSE(CheckRecordFrameStart(live.data(), live.size()));
  std::vector<BYTE> stored(live.size(), 0);
  std::copy(live.end() - 16, live.end(), stored.begin());
  EXPECT_TRUE(CheckRecordFrameStart(stored.data(), stored.size()));
  // With a valid head at both ends the order of the frame cannot be told, so the start is refused.
  // Below, 8 bytes are too few to hold the 16-byte head.
  std::copy(live.end() - 16, live.end(), stored.end() - 16);  // a head at both ends
  EXPECT_FALSE(CheckRecordFrameStart(stored.data(), stored.size()));
  EXPECT_FALSE(CheckRecordFrameStart(stored.data(), 8));
}

TEST(PacketHeadCheck, NumbersWrapAndAGapIsLoggedWithBoardError) {
  pm::test::MainLogCapture log;
  BoardStatus status;
  status.Init(0);
  PacketHeadCheck check;
  BYTE head[16] = {'K', 'T', '9'};
  // A new check accepts the first number whatever it is; after that each must follow the last one
  // modulo 256, so 0x00 is the successor of 0xFF.
  for (BYTE n : {0xFE, 0xFF, 0x00, 0x01}) {
    head[3] = n;
    SealHead(head);
    EXPECT_EQ(check.Check(head, status.GetName(), &status), PacketHeadCheck::kOk) << int(n);
  }
  // Forgets the last number, 0x01, so 0x05 can start a new sequence without counting as a gap.
  check.Reset();
  head[3] = 0x05;
  SealHead(head);
  EXPECT_TRUE(check.Accept(head, status.GetName(), &status));
  head[3] = 0x07;
  SealHead(head);
  EXPECT_EQ(check.Check(head, status.GetName(), &status), PacketHeadCheck::kNumber);
  EXPECT_EQ(status.GetError(), BoardStatus::kErrFrameHead);
  // 0x06 was due after 0x05. The line ends with the first bytes of the head in hex: K, T, 9 and
  // the number.
  EXPECT_TRUE(HasLine(log.Lines(), "Board_0: HEAD ERROR NR (06 expected, 07 obtained, 01) 4b 54 39 07"));

  head[15] ^= 0xFF;
  // A null status is allowed here: the head is still judged and the line still logged.
  EXPECT_EQ(check.Check(head, status.GetName(), nullptr), PacketHeadCheck::kChecksum);
  EXPECT_TRUE(HasLine(log.Lines(), "Board_0: HEAD ERROR CHSUM"));
}

TEST(FrameDecoder, SamplesScaleAndClipByTheirTopByte) {
  RecordingSetup s = MakeStream(1);
  s.channelGains[0] = 2.0f;
  s.acSensors[0].sensitivity = 4.0f;
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(s, false, false, false));
  // Calibration 2 and sensitivity 4 halve the step, to about 0.000823 per code.
  const double k = 2.0 * kStep / 4.0;
  EXPECT_DOUBLE_EQ(decoder.GetScale(0), k);

  struct Case {
    std::int32_t code;
    double value;
    bool clipped;
  };
  // Only the top byte decides about clipping: 0x7E to 0x82 count as clipped, 0x7D and 0x83 lie
  // just outside. Codes are 24-bit two's complement, so 0x830000 stands for 0x830000 - 0x1000000 =
  // -8192000.
  const Case cases[] = {
      {static_cast<std::int32_t>(0x800000), -8388608.0 * k, true},
      {0x7E0000, 8257536.0 * k, true},
      {0x7D0000, 8192000.0 * k, false},
      {static_cast<std::int32_t>(0x830000), (0x830000 - 0x1000000) * k, false},
      {607, 607 * k, false},
  };
  // One decoder takes all the frames, so an unclipped case after a clipped one also shows that the
  // flag belongs to the last block and does not stick.
  for (const Case& c : cases) {
    std::vector<BYTE> frame = MakeFrame(s);
    PutSample(frame.data() + 3, c.code);  // sample 1 of group 0
    decoder.Decode(frame.data());
    ASSERT_TRUE(decoder.IsBlockComplete());
    EXPECT_DOUBLE_EQ(decoder.GetSamples(0)[1], c.value) << c.code;
    EXPECT_EQ(decoder.IsClipped(0), c.clipped) << c.code;
  }
}

// Every sample of every channel set, in every slot order the channels can take, decodes to its code x the
// channel's scale, bit for bit, and a channel is clipped exactly when one of its top bytes is 0x7E to 0x82,
// wherever in the frame that sample is (the first and last group, every sample place).
TEST(FrameDecoder, EverySampleOfEveryChannelSetDecodesToItsCodeTimesTheScale) {
  // The fixed seed gives the same frames in each run, so a failure can be repeated.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(0, 255);
  int checked = 0;
  for (unsigned mask = 1; mask <= 15; ++mask) {
    RecordingSetup s = MakeStream(mask);
    // Sensitivities of 0.37, 0.74, 1.11 and 1.48 give each channel its own scale, so a sample
    // scaled with a neighbour's factor is noticed.
    for (int c = 0; c < 4; ++c) s.acSensors[c].sensitivity = 0.37f * static_cast<float>(c + 1);
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.Setup(s, false, false, false));
    std::vector<int> slots;
    for (int c = 0; c < 4; ++c)
      if (mask & (1u << c)) slots.push_back(c);
    // Eight samples of 3 bytes per channel and one tacho byte: 25 bytes for one channel, 97 for
    // four.
    const int groupBytes = static_cast<int>(slots.size()) * 24 + 1;
    // The planted clipping sample of each channel, or none (-1): a place in the first or the last group.
    for (const int planted : {-1, 0, 7, 8 * 1023 + 7, 8 * 1023 + 3}) {
      SCOPED_TRACE(::testing::Message() << "mask " << mask << ", planted " << planted);
      std::vector<BYTE> frame = MakeFrame(s);
      std::vector<std::vector<std::int32_t>> codes(4, std::vector<std::int32_t>(8192));
      for (int g = 0; g < 1024; ++g) {
        BYTE* group = frame.data() + static_cast<std::ptrdiff_t>(g) * groupBytes;
        for (int k = 0; k < 8; ++k)
          for (std::size_t n = 0; n < slots.size(); ++n) {
            const int i = g * 8 + k;
            // Three random bytes less 0x800000 cover the whole signed range, -8388608 to 8388607.
            std::int32_t code = (byte(random) << 16 | byte(random) << 8 | byte(random)) - 0x800000;
            // The cast to BYTE wraps, which folds the two clipping ranges into one comparison:
            // 0x7E gives 0, 0x7F gives 1, and the negative top bytes -128 to -126 give 2 to 4. The
            // neighbours 0x7D and -125 give 255 and 5 and are kept.
            if (static_cast<BYTE>((code >> 16) - 0x7E) < 5) code = 0x123456;  // no clipping unless planted
            // Every clipping top byte, 0x7E to 0x82, in both groups across the channels.
            static constexpr std::int32_t kClipping[] = {0x7E1234, 0x7F0000, -0x800000, -0x7F0000, -0x7E0000};
            // The index moves with slot and group: in group 0 four channels take entries 0 to 3,
            // in group 1023 (1023 % 5 = 3) they take 3, 4, 0 and 1, so all five top bytes are
            // used.
            if (i == planted) code = kClipping[(n + static_cast<std::size_t>(g)) % 5];
            codes[slots[n]][i] = code;
            // Samples are interleaved by slot: with two channels, sample 1 of slot 1 starts at 3 *
            // (1 * 2 + 1) = byte 9 of the group.
            PutSample(group + 3 * (k * static_cast<int>(slots.size()) + static_cast<int>(n)), code);
          }
        // A random tacho byte, so that reading a sample one byte too far would change its value.
        group[groupBytes - 1] = static_cast<BYTE>(byte(random));
      }
      decoder.Decode(frame.data());
      ASSERT_TRUE(decoder.IsBlockComplete());
      for (int c : slots) {
        const double* samples = decoder.GetSamples(c);
        for (int i = 0; i < 8192; ++i) {
          const double expected = static_cast<double>(codes[c][i]) * decoder.GetScale(c);
          // Compares the bytes because == would treat 0.0 and -0.0 as equal.
          ASSERT_EQ(std::memcmp(&samples[i], &expected, sizeof(double)), 0) << "channel " << c << " sample " << i;
          ++checked;
        }
        EXPECT_EQ(decoder.IsClipped(c), planted >= 0) << "channel " << c;
      }
    }
  }
  // Each of the four channels is on in 8 of the 15 masks, which makes 32 channel sets, each with 5
  // planted places and 8192 samples. The count proves that no loop was skipped.
  EXPECT_EQ(checked, 32 * 5 * 8192);
}

TEST(FrameDecoder, DcValuesAndOverloads) {
  RecordingSetup s = MakeStream(3);
  s.acSensors[1].icp = 0;
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(s, false, false, false));
  std::vector<BYTE> frame = MakeFrame(s);
  BYTE* head = frame.data() + s.GroupsBytes();
  head[6] = 0xC0;  // channels 0 and 1; 1 has no ICP supply
  // DC words follow one another from byte 7, one per channel, with the high byte first, unlike the
  // samples, whose low byte comes first: 0x03E8 = 1000 and 0xFC18 = -1000.
  head[7] = 0x03;  // 1000
  head[8] = 0xE8;
  head[9] = 0x7F;  // 0x7FFF: no value
  head[10] = 0xFF;
  head[11] = 0xFC;  // -1000
  head[12] = 0x18;
  // The checksum covers bytes 0 to 14, so the head is sealed only after the flags and DC words are
  // in place.
  SealHead(head);
  decoder.Decode(frame.data());
  EXPECT_DOUBLE_EQ(decoder.GetDcValue(0), 735.4736328125);
  EXPECT_FALSE(decoder.IsDcOverload(0));
  EXPECT_TRUE(decoder.IsDcOverload(1));
  EXPECT_DOUBLE_EQ(decoder.GetDcValue(2), -735.4736328125);
  EXPECT_TRUE(decoder.IsAcOverload(0));
  EXPECT_FALSE(decoder.IsAcOverload(1));

  ExternalDcValue external;
  external.value = 12.5f;
  // The decoder keeps the pointer and reads it at each Decode: the later change of external.value
  // takes effect without another SetDcSource. The object must therefore outlive the decoding. It
  // replaces the word from the head for channel 2.
  decoder.SetDcSource(2, &external);
  decoder.Decode(frame.data());
  EXPECT_DOUBLE_EQ(decoder.GetDcValue(2), 12.5);
  // The largest float marks an external source without a value, which is reported as an overload.
  external.value = std::numeric_limits<float>::max();
  decoder.Decode(frame.data());
  EXPECT_TRUE(decoder.IsDcOverload(2));
}

TEST(FrameDecoder, SlotOrderPutsChannelOneFirst) {
  RecordingSetup s = MakeStream(3);
  // The index is the slot in the group and the entry is the channel stored there, so this swaps
  // the first two channels.
  s.channelNumbers[0] = 1;
  s.channelNumbers[1] = 0;
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(s, false, false, false));
  EXPECT_EQ(s.GroupBytes(), 49);
  std::vector<BYTE> frame = MakeFrame(s);
  PutSample(frame.data(), 100);     // slot 0 = channel 1
  PutSample(frame.data() + 3, 200);  // slot 1 = channel 0
  PutSample(frame.data() + 49, 300);  // group 1, sample 0, channel 1
  decoder.Decode(frame.data());
  EXPECT_DOUBLE_EQ(decoder.GetSamples(1)[0], 100 * kStep);
  EXPECT_DOUBLE_EQ(decoder.GetSamples(0)[0], 200 * kStep);
  // Group 1 starts at byte 49 and holds samples 8 to 15, so its first code lands at index 8.
  EXPECT_DOUBLE_EQ(decoder.GetSamples(1)[8], 300 * kStep);
}

TEST(FrameDecoder, HeadFirstFramesReadTheirHeadAtZero) {
  const RecordingSetup s = MakeStream(1);
  std::vector<BYTE> live = MakeFrame(s);
  std::vector<BYTE> stored(live.size());
  std::copy(live.end() - 16, live.end(), stored.begin());
  // With the head in front, the groups start at byte 16.
  PutSample(stored.data() + 16, 5);
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(s, true, false, false));
  EXPECT_EQ(decoder.CheckHead(stored.data()), 0);
  decoder.Decode(stored.data());
  EXPECT_DOUBLE_EQ(decoder.GetSamples(0)[0], 5 * kStep);
}

// Notes what the decoder hands to a sink. Counts, fills and DC values pile up over the blocks,
// while last and pulses hold only the latest block. The channel number is fixed at construction.
class RecordingSink : public FrameSink {
 public:
  explicit RecordingSink(int channel) : channel_(channel) {}
  int GetChannel() const override { return channel_; }
  void Block(const double* samples, std::int32_t count) override {
    counts.push_back(count);
    last = samples[count - 1];
  }
  void SetDcValue(double value) override { dc.push_back(value); }
  void FillBlock(bool isBlockSink, const double*, const BYTE* flags, std::int32_t count, bool& out) override {
    fills.push_back(count);
    primaryWasBlockSink = isBlockSink;
    pulses = static_cast<int>(std::count(flags, flags + count, BYTE{1}));
    // The decoder passes its own flag by reference, so setting it here is what GetOutFlag reports
    // later.
    out = true;
  }
  std::vector<std::int32_t> counts;
  std::vector<std::int32_t> fills;
  std::vector<double> dc;
  double last = 0.0;
  bool primaryWasBlockSink = false;
  int pulses = 0;

 private:
  int channel_;
};

TEST(FrameDecoder, TripleBlocksAt196608HandThreeFramesToTheSinks) {
  const RecordingSetup s = MakeStream(1, 196608);
  FrameDecoder decoder;
  auto sink = std::make_shared<RecordingSink>(0);
  decoder.AddBlockSink(sink);
  decoder.AddChannelSink(std::make_shared<RecordingSink>(3));
  // The same object serves as block sink and as primary sink, so each finished block reaches it
  // twice, through Block and through FillBlock, and FillBlock is told that the primary is also a
  // block sink.
  decoder.SetPrimarySink(sink);
  ASSERT_TRUE(decoder.Setup(s, false, false, true));
  EXPECT_EQ(decoder.GetBlockLength(), 24576);
  EXPECT_TRUE(decoder.HasBlockSinkFor(0));
  EXPECT_FALSE(decoder.HasBlockSinkFor(1));
  std::vector<BYTE> frame = MakeFrame(s);
  frame[s.GroupBytes() - 1] = 0x01;  // one tacho pulse per frame
  for (int i = 0; i < 6; ++i) {
    // The last group starts one group length before the end of the groups; with a single channel
    // its sample 7 is at byte 21. The frame number i is stored there, so the second block must end
    // with code 5.
    PutSample(frame.data() + (s.GroupsBytes() - s.GroupBytes()) + 21, i);  // last sample of the frame
    decoder.Decode(frame.data());
    EXPECT_EQ(decoder.IsBlockComplete(), i % 3 == 2) << i;
  }
  EXPECT_EQ(sink->counts, (std::vector<std::int32_t>{24576, 24576}));
  EXPECT_EQ(sink->fills, (std::vector<std::int32_t>{24576, 24576}));
  EXPECT_TRUE(sink->primaryWasBlockSink);
  // One pulse in each of the three frames of the last block.
  EXPECT_EQ(sink->pulses, 3);
  EXPECT_DOUBLE_EQ(sink->last, 5 * kStep);
  EXPECT_TRUE(decoder.GetOutFlag());
  // Stream time counts the samples of all frames: 6 * 8192 / 196608 = 0.25 s.
  EXPECT_NEAR(decoder.GetStreamTime(), 6 * 8192.0 / 196608.0, 1e-12);
  // Without triple blocks the same rate gives single frames.
  ASSERT_TRUE(decoder.Setup(s, false, false, false));
  // Setup may be called again on a used decoder and replaces the block length.
  EXPECT_EQ(decoder.GetBlockLength(), 8192);
}

TEST(FrameDecoder, TachoIsDelayedByTheRateCode) {
  for (const auto& [rate, code] : {std::pair{32768, 12}, {65536, 9}, {196608, 5}}) {
    RecordingSetup s = MakeStream(1, rate);
    s.rateCode = code;
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.Setup(s, false, false, false));
    std::vector<BYTE> frame = MakeFrame(s);
    frame[s.GroupBytes() - 1] = 0x01;  // sample 0
    decoder.Decode(frame.data());
    const BYTE* delayed = decoder.GetDelayedTacho();
    const auto first = std::find(delayed, delayed + 8192, BYTE{1}) - delayed;
    // The rate code is the delay in samples, so a pulse at sample 0 comes out at the index equal
    // to the code.
    EXPECT_EQ(first, code) << rate;
  }
}

// The tacho flags of sample n of the stream used below: steady pulses, silence long enough for the meter's
// time-out, close pulses (glitches and a reset), pulses on both edges of groups and of frames, silence again.
bool TachoFlagAt(std::int64_t n) {
  const std::int64_t frame = n / 8192;
  const std::int64_t i = n % 8192;
  switch (frame) {
    // Uses the running number n instead of the place in the frame, so the pulse distance stays
    // 2731 across frame limits.
    case 0: case 1: case 2: case 3: return n % 2731 == 0;
    case 4: case 5: case 6: return false;
    case 7: return i == 100 || i == 4100 || i == 4130 || i == 4150 || i == 8100;
    case 8: return i % 1024 == 0 || i % 1024 == 1023 || i == 8191;
    // 1024 is a multiple of 8, so these are the first and last samples of groups, among them
    // samples 0 and 8191 of the frame. Whole groups skipped at once must not swallow them or move
    // them.
    case 9: return (i >= 4000 && i < 4100 && i % 3 == 0) || i == 6000;
    default: return frame == 11 && i == 7;
  }
}

// Between tacho pulses the decoder takes whole groups at once: what it gives equals the flag-by-flag definition
// (the delay line of the rate code, then the pulse-speed meter) at every sample, for every rate code, with and
// without the meter, in single and triple blocks; the block's speed flag too. Quiet blocks one after the other
// leave the arrays as the last one wrote them, unless the owner wrote them in between (scribble: as a channel's
// crossings do, through the arrays it may change, after every block).
TEST(FrameDecoder, TachoRunsBetweenPulsesEqualTheFlagByFlagDefinition) {
  struct Case {
    std::int32_t rate;
    std::int32_t code;
    bool meter;
    bool triple;
    bool scribble = false;
  };
  // The list pairs each rate with its code and adds one stream with code 0, where the delay line
  // is empty and flags pass straight through.
  const Case cases[] = {{65536, 9, true, false},        {65536, 9, false, false}, {32768, 12, true, false},
                        {196608, 5, true, true},        {196608, 5, false, true}, {65536, 0, true, false},
                        {65536, 9, true, false, true}, {65536, 9, false, false, true}};
  // Not a multiple of 3: triple blocks come out four times and the last frame stays in an
  // unfinished block.
  constexpr int kFrames = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, code " << c.code << (c.meter ? ", meter" : "")
                                    << (c.triple ? ", triple" : "") << (c.scribble ? ", scribbled" : ""));
    RecordingSetup s = MakeStream(0b0011, c.rate);
    s.rateCode = c.code;
    s.tachoSensor.pulsesPerRotation = 2.0;
    s.tachoSensor.minSpeed = 2.0;
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.Setup(s, false, c.meter, c.triple));
    // The reference delay line, the reference meter and the index are kept over all frames,
    // because delays and pulse distances reach across block limits.
    std::vector<BYTE> line(static_cast<std::size_t>(c.code), 0);
    std::size_t at = 0;
    PulseSpeedMeter meter;
    meter.Init(c.rate, 2.0, 2.0, 8, 10);
    std::vector<BYTE> delayed, marks;
    std::vector<double> speeds;
    int blocks = 0;
    for (int f = 0; f < kFrames; ++f) {
      std::vector<BYTE> frame = MakeFrame(s, static_cast<BYTE>(f));
      for (int g = 0; g < 1024; ++g) {
        BYTE tacho = 0;
        for (int k = 0; k < 8; ++k)
          if (TachoFlagAt(std::int64_t{f} * 8192 + g * 8 + k)) tacho |= static_cast<BYTE>(1u << k);
        frame[static_cast<std::size_t>(g + 1) * s.GroupBytes() - 1] = tacho;
        for (int k = 0; k < 8; ++k) {
          BYTE out = static_cast<BYTE>((tacho >> k) & 1);
          if (!line.empty()) {
            // The new flag takes the place of the one stored a full round earlier, which becomes
            // the output. With code 9 the first nine outputs are 0 and the flag of sample 0 leaves
            // at sample 9.
            std::swap(out, line[at]);
            at = (at + 1) % line.size();
          }
          delayed.push_back(out);
          if (c.meter) {
            bool fresh = false;
            meter.Process(out != 0, fresh);
            marks.push_back(fresh ? 1 : 0);
            // The speed is noted at each sample, not only at pulses, because the decoder's array
            // holds a value for every sample.
            speeds.push_back(meter.GetSpeed());
          } else {
            // Without the meter the marks are simply the delayed flags and the speeds stay 0.
            marks.push_back(out);
            speeds.push_back(0.0);
          }
        }
      }
      decoder.Decode(frame.data());
      // Leaves the expected arrays growing until the block is full, so a triple block is compared
      // as a whole over 24576 samples.
      if (!decoder.IsBlockComplete()) continue;
      ++blocks;
      const auto n = static_cast<std::size_t>(decoder.GetBlockLength());
      ASSERT_EQ(delayed.size(), n);
      EXPECT_TRUE(std::equal(delayed.begin(), delayed.end(), decoder.GetDelayedTacho())) << "block " << blocks;
      EXPECT_TRUE(std::equal(marks.begin(), marks.end(), decoder.GetTachoFlags())) << "block " << blocks;
      EXPECT_TRUE(std::equal(speeds.begin(), speeds.end(), decoder.GetPulseSpeeds())) << "block " << blocks;
      // The flag shows the meter's state after the last sample of the block; without a meter it
      // must be false.
      EXPECT_EQ(decoder.GetOutFlag(), c.meter && meter.changed) << "block " << blocks;
      if (c.scribble) {
        // Overwrites the arrays after they were compared. If the decoder took a quiet block's
        // arrays for still valid and did not write them again, these ones would show up in the
        // next comparison.
        std::fill_n(decoder.MutableDelayedTacho(), n, BYTE{1});
        std::fill_n(decoder.MutableTachoFlags(), n, BYTE{1});
        if (c.meter) std::fill_n(decoder.MutablePulseSpeeds(), n, 7.5);  // without it, the decoder leaves them
      }
      delayed.clear();
      marks.clear();
      speeds.clear();
    }
    EXPECT_EQ(blocks, c.triple ? kFrames / 3 : kFrames);
  }
}

// A decoder told that nothing reads the tacho leaves every tacho array at 0 and never flags a speed; the
// samples are those of a full decoding.
TEST(FrameDecoder, ASkippedTachoLeavesTheTachoArraysZero) {
  RecordingSetup s = MakeStream(0b0101, 65536);
  s.rateCode = 9;
  s.tachoSensor.pulsesPerRotation = 1.0;
  s.tachoSensor.minSpeed = 1.0;
  FrameDecoder full;
  FrameDecoder skipped;
  // Both decoders get the same stream and frames, so the skipping is the only difference between
  // them.
  skipped.SetTachoSkipped(true);
  ASSERT_TRUE(full.Setup(s, false, true, false));
  ASSERT_TRUE(skipped.Setup(s, false, true, false));
  EXPECT_TRUE(skipped.IsTachoSkipped());
  bool anyMark = false;
  for (int f = 0; f < 4; ++f) {
    std::vector<BYTE> frame = MakeFrame(s, static_cast<BYTE>(f));
    for (int g = 0; g < 1024; ++g) {
      BYTE* group = frame.data() + static_cast<std::size_t>(g) * s.GroupBytes();
      for (int k = 0; k < 8; ++k) {
        // Two enabled channels take 6 bytes per sample place: channel 0 first, channel 2 three
        // bytes later. One ramp rises and the other falls, so swapped channels or samples would
        // show.
        PutSample(group + 6 * k, (g * 8 + k) * 37 - 100000);
        PutSample(group + 6 * k + 3, 50000 - (g * 8 + k) * 11);
      }
      // 0x81 sets the flags of samples 0 and 7, the two ends of the group, in each hundredth
      // group.
      group[s.GroupBytes() - 1] = g % 100 == 0 ? 0x81 : 0;
    }
    full.Decode(frame.data());
    skipped.Decode(frame.data());
    ASSERT_TRUE(full.IsBlockComplete());
    ASSERT_TRUE(skipped.IsBlockComplete());
    for (int channel : {0, 2})
      EXPECT_TRUE(std::equal(full.GetSamples(channel), full.GetSamples(channel) + 8192, skipped.GetSamples(channel)));
    // Without this the test would also pass on frames that carry no pulses, where zero arrays
    // prove nothing.
    anyMark = anyMark || std::any_of(full.GetTachoFlags(), full.GetTachoFlags() + 8192, [](BYTE b) { return b != 0; });
    EXPECT_TRUE(std::all_of(skipped.GetDelayedTacho(), skipped.GetDelayedTacho() + 8192, [](BYTE b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(skipped.GetTachoFlags(), skipped.GetTachoFlags() + 8192, [](BYTE b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(skipped.GetPulseSpeeds(), skipped.GetPulseSpeeds() + 8192, [](double v) { return v == 0.0; }));
    EXPECT_FALSE(skipped.GetOutFlag());
  }
  EXPECT_TRUE(anyMark) << "the full decoding saw the pulses";
  EXPECT_TRUE(full.GetOutFlag());
}

TEST(FrameDecoder, SetupRefusesStreamsThatReadPastTheFrameOrScaleToInfinity) {
  pm::test::MainLogCapture log;
  struct Case {
    const char* what;
    void (*change)(RecordingSetup&);
  };
  // Each entry spoils one field of a stream that is otherwise accepted, so the refusal can only
  // come from that field.
  const Case cases[] = {
      {"repeated channel", [](RecordingSetup& s) { s.channelNumbers[2] = 0; }},
      {"channel 4", [](RecordingSetup& s) { s.channelNumbers[3] = 4; }},
      {"512 groups", [](RecordingSetup& s) { s.groupsPerBlock = 512; }},
      {"8 head bytes", [](RecordingSetup& s) { s.headBytes = 8; }},
      {"sensitivity 0", [](RecordingSetup& s) { s.acSensors[1].sensitivity = 0.0f; }},
      {"NaN calibration", [](RecordingSetup& s) { s.channelGains[0] = std::nanf(""); }},
      {"calibration 0", [](RecordingSetup& s) { s.channelGains[1] = 0.0f; }},
      // The rate code sizes the tacho delay line: a stored INT_MAX would allocate 2 GiB.
      {"rate code INT_MAX", [](RecordingSetup& s) { s.rateCode = 2147483647; }},
      {"rate code -1", [](RecordingSetup& s) { s.rateCode = -1; }},
      {"rate code 7", [](RecordingSetup& s) { s.rateCode = 7; }},
  };
  for (const Case& c : cases) {
    RecordingSetup s = MakeStream(3);
    c.change(s);
    FrameDecoder decoder;
    EXPECT_FALSE(decoder.Setup(s, false, false, false)) << c.what;
    EXPECT_EQ(decoder.GetBlockLength(), 0) << c.what;
    // Far more than a two-channel frame needs (1024 * 49 + 16 = 50192 bytes). After a refused
    // Setup the block length is 0, and Decode must return without writing samples.
    std::vector<BYTE> frame(200000, 0);
    decoder.Decode(frame.data());  // nothing to decode into
  }
  EXPECT_TRUE(HasLine(log.Lines(), "FrameDecoder: setup error"));
  EXPECT_TRUE(HasLine(log.Lines(), "FrameDecoder: setup error: rate code 2147483647"));
  // A sensitivity of 0 on a channel that is off is no fault.
  RecordingSetup s = MakeStream(1);
  s.acSensors[3].sensitivity = 0.0f;
  FrameDecoder decoder;
  EXPECT_TRUE(decoder.Setup(s, false, false, false));
}

TEST(FrameDecoder, RawFromValueLimitsBeforeConverting) {
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(MakeStream(1), false, false, false));
  // The small addition keeps the quotient from rounding to just below 607, which truncation would
  // turn into 606.
  EXPECT_EQ(decoder.RawFromValue(0, 607 * kStep + 1e-9), 607);
  // Codes are truncated toward zero: -607.9 becomes -607, not -608.
  EXPECT_EQ(decoder.RawFromValue(0, -607.9 * kStep), -607);
  EXPECT_EQ(decoder.RawFromValue(0, 1e30), 0x7FFFFF);
  // The limits are symmetric, so the lowest 24-bit code, -0x800000, is never given. Limiting must
  // come before the conversion, because converting a double outside the integer's range is
  // undefined in C++.
  EXPECT_EQ(decoder.RawFromValue(0, -1e30), -0x7FFFFF);
  EXPECT_EQ(decoder.RawFromValue(0, std::nan("")), 0);
  EXPECT_EQ(decoder.RawFromValue(0, INFINITY), 0x7FFFFF);
  EXPECT_EQ(decoder.RawFromValue(1, 1.0), 0);  // channel off: no scale
}

// The block conversion gives each value the code of the plain rule, whatever its place in the block (the
// whole-block loop handles several values at once and the last few one by one), on scales of either sign.
TEST(FrameDecoder, RawFromValuesGivesThePlainRulesCodeForEveryEdgeValue) {
  // The negative sensitivity gives a negative scale, which swaps the two clipping limits; the
  // extreme ones give a huge and a tiny scale, where quotients get very small or very large.
  for (const float sensitivity : {1.0f, 100.0f, 3.7f, -2.5f, 1e-30f, 1e30f}) {
    SCOPED_TRACE(sensitivity);
    RecordingSetup s = MakeStream(0b0101);
    s.acSensors[2].sensitivity = sensitivity;
    s.channelGains[2] = 1.3f;
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.Setup(s, false, false, false));
    const double scale = decoder.GetScale(2);
    const std::vector<double> values = EdgeValues(scale);
    const auto n = static_cast<std::int32_t>(values.size());
    // Starting the block at nine successive offsets moves each value through different places of
    // the loop and changes how many are left over at the end.
    for (std::int32_t first = 0; first < 9; ++first) {
      std::vector<std::int32_t> codes(values.size(), 0x5A5A5A);
      decoder.RawFromValues(2, values.data() + first, n - first, codes.data() + first);
      for (std::int32_t i = 0; i < n; ++i) {
        // Codes in front of the block must keep their filler, which shows that nothing is written
        // before the start.
        const std::int32_t expected = i < first ? 0x5A5A5A : PlainCode(values[i], scale);
        ASSERT_EQ(codes[i], expected) << "value " << values[i] << " at " << i << ", block from " << first;
      }
    }
    // The single-value call must agree with the block conversion, so both are held to the same
    // rule.
    for (const double v : values) ASSERT_EQ(decoder.RawFromValue(2, v), PlainCode(v, scale)) << v;
  }
}

// Groups built back from values for each number of channels, in any order, with channels without scale
// (codes 0): every byte against the layout built here from the plain rule.
TEST(FrameDecoder, EncodeGroupsLaysOutThePlainRulesCodesAndTheTachoBytes) {
  RecordingSetup s = MakeStream(0b0101);
  s.acSensors[2].sensitivity = -3.7f;
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(s, false, false, false));
  constexpr std::int32_t kGroups = 13;
  std::vector<double> values[4];
  for (int c = 0; c < 4; ++c) {
    // Edge values depend on the scale, so channel 2 gets those of its own, negative scale. The
    // other channels take those of the plain step, which is also the scale of channel 0.
    const std::vector<double> edges = EdgeValues(c == 2 ? decoder.GetScale(2) : kStep);
    // A step of 3 and a start of c give the channels different sequences; the modulo wraps around
    // if the list ends first.
    for (int i = 0; i < kGroups * 8; ++i) values[c].push_back(edges[static_cast<std::size_t>(i * 3 + c) % edges.size()]);
  }
  std::vector<BYTE> marks(kGroups * 8, 0);
  // The marks are different single bits, such as 0x80 for sample 0 and 0x10 for sample 3, so an
  // encoder that looked at bit 0 alone instead of testing for non-zero would miss most of them.
  for (int i = 0; i < kGroups * 8; i += 3) marks[i] = static_cast<BYTE>(0x80u >> (i % 8));
  // With no channel a group is just its tacho byte. Channels 1 and 3 are off and have no scale, so
  // their codes are 0, but they still take up their 3 bytes. {2, 3, 0} shows that the caller's
  // order counts, not the channel number.
  const std::vector<std::vector<int>> orders = {{}, {2}, {0, 2}, {2, 3, 0}, {0, 1, 2, 3}};
  for (const auto& order : orders) {
    for (const bool withMarks : {true, false}) {
      SCOPED_TRACE(testing::Message() << order.size() << " channels, marks " << withMarks);
      std::vector<BYTE> expected;
      for (int g = 0; g < kGroups; ++g) {
        BYTE tacho = 0;
        for (int j = 0; j < 8; ++j) {
          const int i = g * 8 + j;
          for (const int c : order) {
            const double scale = decoder.GetScale(c);
            const std::int32_t code = scale == 0.0 ? 0 : PlainCode(values[c][i], scale);
            // Lowest byte first. The cast to unsigned comes before the shift, so a negative code
            // gives its two's complement bytes: -1 becomes FF FF FF.
            for (int b = 0; b < 3; ++b) expected.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(code) >> (8 * b)));
          }
          if (withMarks && marks[i] != 0) tacho = static_cast<BYTE>(tacho | (1 << j));
        }
        expected.push_back(tacho);
      }
      const double* from[4] = {};
      // Entry k belongs to order[k], so the pointers follow the slots and not the channel numbers.
      for (std::size_t k = 0; k < order.size(); ++k) from[k] = values[order[k]].data();
      // Eight spare bytes of 0xEE after the expected end reveal a write past the last group, as a
      // loop storing several bytes at once might make.
      std::vector<BYTE> out(expected.size() + 8, 0xEE);
      const BYTE* end = decoder.EncodeGroups(order.data(), from, static_cast<int>(order.size()),
                                             withMarks ? marks.data() : nullptr, kGroups, out.data());
      // The returned pointer stands behind the last byte written: 13 * 73 = 949 bytes for three
      // channels.
      ASSERT_EQ(end, out.data() + expected.size());
      EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
      EXPECT_EQ(std::vector<BYTE>(out.begin() + static_cast<std::ptrdiff_t>(expected.size()), out.end()),
                std::vector<BYTE>(8, 0xEE));  // nothing written past the groups
    }
  }
}

TEST(FrameDecoder, RawFromValuesOfAChannelWithoutScaleAreZero) {
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Setup(MakeStream(0b0001), false, false, false));
  const std::vector<double> values = EdgeValues(kStep);
  std::vector<std::int32_t> codes(values.size(), 0x5A5A5A);
  decoder.RawFromValues(3, values.data(), static_cast<std::int32_t>(values.size()), codes.data());
  // The filler must be gone: a channel without scale has its codes set to 0, not left as they
  // were.
  EXPECT_EQ(codes, std::vector<std::int32_t>(values.size(), 0));
}

TEST(BoardValueTexts, TemperatureWordsAndBattery) {
  // Error words are shown in lower-case hex, and 0xE12C has a text of its own. Other words become
  // degrees with one decimal (14658 gives 20.0), and the battery voltage gets two decimals.
  EXPECT_EQ(FormatTemperature(0xE12C), CString(L"error I2C (0xe12c)"));
  EXPECT_EQ(FormatTemperature(0x8001), CString(L"error (0x8001)"));
  EXPECT_EQ(FormatTemperature(14658), CString(L"20.0 \u00B0C"));
  EXPECT_EQ(FormatBatteryVoltage(3.14159), CString(L"3.14 V"));
}

}  // namespace
