/*
 * Checks the bytes of simulated board packets, from the coding of single values up to whole
 * packets. Generators supply the samples, the writer lays them out in groups of eight samples with
 * a tacho byte behind each group, and a 16-byte head closes the packet. The writer keeps state
 * from packet to packet, namely the packet number and the tacho detector, so the order of the
 * calls matters. Expected bytes are written out literally, which pins the byte order as well as
 * the values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/GeneratorTestHelpers.h"
#include "analysis/simulation/BoardPacketCodes.h"
#include "analysis/simulation/BoardPacketHead.h"
#include "analysis/simulation/BoardPacketWriter.h"
#include "analysis/simulation/GeneratorSet.h"
#include "core/values/FrameChecksum.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace {

using pm::test::Constant;
using pm::test::MakeGenerator;
using Bytes = std::vector<BYTE>;

Bytes Sample24(double value) {
  Bytes out(3);
  WriteSample24(out.data(), EncodeSample24(value));
  return out;
}

// The DC words start at byte 7 of the head with two bytes each, so the word of channel 2 is at 7 +
// 2 * 2 = 11.
Bytes DcWord(double value) {
  BoardPacketHead head;
  head.SetDcWord(2, EncodeDcWord(value));
  return Bytes(head.Bytes() + 11, head.Bytes() + 13);
}

TEST(BoardPacketCodes, AcAndDcValuesAsTheBoardWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  // AC samples are 24-bit two's complement, low byte first, cut towards zero: 1.0 gives 607 =
  // 0x00025F. The limits are not symmetric: above 12000 the code jumps to the largest value
  // 0x7FFFFF, while below -12000 it stays at the code of -12000. NaN becomes 0.
  const struct {
    double value;
    Bytes bytes;
  } ac[] = {
      {1.0, {0x5F, 0x02, 0x00}},       {-1.0, {0xA1, 0xFD, 0xFF}},      {12000.5, {0xFF, 0xFF, 0x7F}},
      {-12000.5, {0x17, 0xB2, 0x90}},  {0.0, {0x00, 0x00, 0x00}},       {std::nan(""), {0x00, 0x00, 0x00}},
      {inf, {0xFF, 0xFF, 0x7F}},       {-inf, {0x17, 0xB2, 0x90}},      {1e300, {0xFF, 0xFF, 0x7F}},
      {0.0016, {0x00, 0x00, 0x00}},    {-0.0017, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : ac) EXPECT_EQ(Sample24(c.value), c.bytes) << c.value;
  EXPECT_EQ(EncodeSample24(12000.0), 7294441);
  EXPECT_EQ(EncodeSample24(-12000.0), -7294441);
  EXPECT_EQ(EncodeSample24(-12000.5), -7294441);

  // DC words have the high byte first, the reverse of the AC samples: 100.0 gives 135 = 0x0087.
  const struct {
    double value;
    Bytes bytes;
  } dc[] = {
      {100.0, {0x00, 0x87}},  {-100.0, {0xFF, 0x79}},       {24099.0, {0x7F, 0xFE}},
      // Saturated instead of wrapping: 24100 would give 0x8000, read as -24100.
      {24100.0, {0x7F, 0xFF}}, {1e300, {0x7F, 0xFF}},       {inf, {0x7F, 0xFF}},
      {-24100.0, {0x80, 0x00}}, {-30000.0, {0x80, 0x00}},   {-inf, {0x80, 0x00}},
      {std::nan(""), {0x00, 0x00}},
  };
  for (const auto& c : dc) EXPECT_EQ(DcWord(c.value), c.bytes) << c.value;
}

TEST(BoardPacketHead, SignatureChecksumAndPacketNumbers) {
  BoardPacketHead head;
  Bytes out(16);
  head.WriteTo(out.data());
  // This first write carries packet number 0 and moves the number on, so the loop below starts at
  // 1. With all other bytes zero, the checksum is just the XOR of the three signature letters.
  EXPECT_EQ(out, (Bytes{'K', 'T', '9', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'K' ^ 'T' ^ '9'}));
  head.SetDcWord(0, 0x1234);
  head.SetDcWord(3, -2);
  head.SetDcWord(4, 7);  // no such channel
  // Running to 299 takes the one-byte packet number through its wrap: write 256 carries 0 again.
  for (int n = 1; n < 300; ++n) {
    head.WriteTo(out.data());
    ASSERT_EQ(out[3], static_cast<BYTE>(n)) << n;
    ASSERT_EQ(out[15], XorChecksum(out.data(), 15)) << n;
  }
  // The word set for channel 4 left no trace; it would have landed on the checksum byte behind
  // channel 3.
  EXPECT_EQ(Bytes(out.begin() + 7, out.begin() + 15), (Bytes{0x12, 0x34, 0, 0, 0, 0, 0xFF, 0xFE}));
  head.Start();
  EXPECT_EQ(head.GetPacketNumber(), 0);
}

RecordingSetup Stream(std::initializer_list<BYTE> acOn) {
  RecordingSetup stream;
  // The list must not be longer than acOn; the tests pass one entry for each of the four channels.
  std::copy(acOn.begin(), acOn.end(), stream.channels.acOn);
  stream.tachoSensor.triggerLevel = 0.0025f;  // 2.5 at the generator's scale
  stream.tachoSensor.triggerEdge = 0;         // rising
  return stream;
}

// Tacho pulses at samples 0 and 5 of every group of 8 (one sample per eighth of a second).
std::string TachoAt0And5() {
  // At 1 Hz and 8 samples a second the phase moves 45 degrees per sample, so the second needle
  // reaches the first one's 320 degrees at sample 5: 95 + 5 * 45 = 320.
  return R"({"type": "sum", "generators": [{"type": "needle", "ampl": 5000, "freq": 1, "phase": 320},
                                           {"type": "needle", "ampl": 5000, "freq": 1, "phase": 95}]})";
}

TEST(BoardPacketWriter, OneChannelPacketWithTachoBytes) {
  GeneratorSet set;
  set.ac[0] = MakeGenerator(Constant(1.0));
  set.tacho = MakeGenerator(TachoAt0And5());
  set.dc[0] = MakeGenerator(Constant(100.0));
  set.Prepare(8.0, 1.0);
  BoardPacketWriter writer;
  writer.Setup(Stream({1, 0, 0, 0}));
  writer.Start();
  // A group is 8 samples of 3 bytes and one tacho byte, 25 in all; 1024 groups and the 16-byte
  // head give 25616.
  ASSERT_EQ(writer.GetPacketLength(), 25616);
  Bytes packet(25616);
  // The second packet shows that the detector runs on: its very first sample does count as a
  // crossing, so bit 0 is set there too.
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(writer.WritePacket(set, packet.data(), packet.size()));
    for (int g = 0; g < 1024; ++g) {
      // The detector starts at its level: the very first sample cannot cross it.
      ASSERT_EQ(packet[25 * g + 24], n == 0 && g == 0 ? 0x20 : 0x21) << n << " " << g;
      ASSERT_EQ(Bytes(packet.begin() + 25 * g, packet.begin() + 25 * g + 3), (Bytes{0x5F, 0x02, 0x00}));
    }
    const Bytes head(packet.end() - 16, packet.end());
    EXPECT_EQ(Bytes(head.begin(), head.begin() + 4), (Bytes{'K', 'T', '9', static_cast<BYTE>(n)}));
    EXPECT_EQ(Bytes(head.begin() + 7, head.begin() + 15), (Bytes{0x00, 0x87, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(head[15], XorChecksum(head.data(), 15));
  }
}

TEST(BoardPacketWriter, ChannelsInStreamOrderAndSwitchedOffGeneratorsAdvance) {
  GeneratorSet set;
  set.ac[0] = MakeGenerator(Constant(1.0));
  // The ramp's value equals the sample's index, so the next value tells how many samples have been
  // drawn.
  set.ac[1] = MakeGenerator(R"({"type": "steps", "steps": [{"length": 100000, "end value": 100000}]})");
  set.ac[3] = MakeGenerator(Constant(12000.5));
  set.Prepare(1.0, 1.0);
  RecordingSetup stream = Stream({1, 0, 1, 1});
  BoardPacketWriter writer;
  writer.Setup(stream);
  // Only the three channels switched on take up room: 3 * 24 + 1 = 73 bytes a group, with the
  // tacho byte at offset 72.
  ASSERT_EQ(writer.GetPacketLength(), (3 * 24 + 1) * 1024 + 16);
  Bytes packet(static_cast<std::size_t>(writer.GetPacketLength()));
  ASSERT_TRUE(writer.WritePacket(set, packet.data(), packet.size()));
  // Channel 3 has no generator and carries zeros.
  EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 9), (Bytes{0x5F, 0x02, 0x00, 0, 0, 0, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(packet[72], 0);                     // no tacho generator, no pulses
  EXPECT_EQ(set.ac[1]->NextSample(), 8192.0);  // advanced one value per sample: a ramp of 1 per sample

  // The stream's channel order decides the places.
  stream.channelNumbers[0] = 3;
  stream.channelNumbers[3] = 0;
  writer.Setup(stream);
  ASSERT_TRUE(writer.WritePacket(set, packet.data(), packet.size()));
  EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 9), (Bytes{0xFF, 0xFF, 0x7F, 0, 0, 0, 0x5F, 0x02, 0x00}));
}

TEST(BoardPacketWriter, ABlockOfTheWrongLengthIsRefusedUntouched) {
  GeneratorSet set;
  set.ac[0] = MakeGenerator(R"({"type": "steps", "steps": [{"length": 100000, "end value": 100000}]})");
  set.Prepare(1.0, 1.0);
  BoardPacketWriter writer;
  writer.Setup(Stream({1, 0, 0, 0}));
  // Nothing at all, one byte short, one byte long, and the length of a packet with four channels:
  // (4 * 24 + 1) * 1024 + 16.
  for (const std::size_t length : {std::size_t{0}, std::size_t{25615}, std::size_t{25617}, std::size_t{99344}}) {
    // The extra byte behind the stated length would reveal a write past the end.
    Bytes block(length + 1, 0xAB);
    EXPECT_FALSE(writer.WritePacket(set, block.data(), length)) << length;
    EXPECT_EQ(block, Bytes(length + 1, 0xAB)) << length;
  }
  EXPECT_EQ(set.ac[0]->NextSample(), 0.0);  // nothing was generated
  EXPECT_EQ(writer.GetHead().GetPacketNumber(), 0);
}

}  // namespace
