/*
 * Checks the WAV export byte by byte: the header that is written, read back and compared, the
 * conversion of millivolts to 16-bit or 24-bit samples, and the names of the two encodings.
 * Headers go through a memory stream, either from Written, which returns just the bytes produced,
 * or from Head, which builds foreign shapes for the reader. An encoding code is turned into a
 * sample format by ForRecord, and that format supplies both the header's bit depth and the step
 * used by Encode.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "boards/ExportFormatText.h"
#include "boards/WavHeader.h"
#include "boards/WavSampleFormat.h"
#include "core/MainLogCapture.h"
#include "core/io/StreamMem.h"
#include "datamodel/units/Unit.h"
#include "settings/texts/TextsDialogs.h"

namespace {

std::vector<unsigned char> Written(const WavHeader& header) {
  // The 0xEE filling makes a field that Write skips show up as 0xEE instead of passing for a zero.
  std::vector<unsigned char> bytes(1024, 0xEE);
  m7100::StreamMem out;
  out.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  header.Write(out);
  EXPECT_EQ(out.GetError(), 0);
  // Tell gives the end of the header, so the size of the result is the header's length and the
  // unused filling is dropped.
  bytes.resize(static_cast<std::size_t>(out.Tell()));
  return bytes;
}

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift: as a plain int, a value of 0x80 or more
  // would be shifted into the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Id(const std::vector<unsigned char>& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Layout for two channels: 12 bytes of RIFF head, 8 + 40 of format chunk (to 60), 8 + 2 * 56 of
// channel chunk (to 180) and 8 of data head, 188 in all. The RIFF size leaves out its own first 8
// bytes, hence 180 with no sample data.
TEST(WavHeaderTest, TwoChannels24BitHeaderHasTheDocumentedBytes) {
  WavHeader header;
  const std::vector<WavChannelInfo> channels = {WavChannelInfo(1500.0, 100.0, m7100::kUnitMmPerS),
                                                WavChannelInfo(1.0, 1.0, m7100::kUnitVolt)};
  EXPECT_EQ(header.Init(65536, 0, channels, WavSampleFormat::ForRecord(0)), 180u);
  const std::vector<unsigned char> b = Written(header);
  ASSERT_EQ(b.size(), 188u);
  EXPECT_EQ(Id(b, 0), "RIFF");
  EXPECT_EQ(U32(b, 4), 180u);
  EXPECT_EQ(Id(b, 8), "WAVE");
  EXPECT_EQ(Id(b, 12), "fmt ");
  EXPECT_EQ(U32(b, 16), 40u);
  EXPECT_EQ(U16(b, 20), 0xFFFE);
  EXPECT_EQ(U16(b, 22), 2);
  EXPECT_EQ(U32(b, 24), 65536u);
  // Bytes per second: 65536 frames * 2 channels * 3 bytes = 393216. The block size checked next is
  // the 6 bytes of one frame.
  EXPECT_EQ(U32(b, 28), 393216u);
  EXPECT_EQ(U16(b, 32), 6);
  EXPECT_EQ(U16(b, 34), 24);
  EXPECT_EQ(U16(b, 36), 22);
  EXPECT_EQ(U16(b, 38), 24);
  EXPECT_EQ(U32(b, 40), 0u);
  const unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  EXPECT_EQ(std::memcmp(b.data() + 44, pcm, 16), 0);
  EXPECT_EQ(Id(b, 60), "chnl");
  EXPECT_EQ(U32(b, 64), 112u);
  double scale = 0, sensitivity = 0;
  // A channel record takes 56 bytes: two doubles (16) and 20 UTF-16 units of unit text (40). The
  // doubles are copied out with memcpy, since offset 68 is no multiple of 8.
  std::memcpy(&scale, b.data() + 68, 8);
  std::memcpy(&sensitivity, b.data() + 76, 8);
  EXPECT_EQ(scale, 1500.0);
  EXPECT_EQ(sensitivity, 100.0);
  EXPECT_EQ(U16(b, 84), 'm');
  EXPECT_EQ(U16(b, 86), 'm');
  EXPECT_EQ(U16(b, 88), '/');
  EXPECT_EQ(U16(b, 90), 's');
  EXPECT_EQ(U16(b, 92), 0);
  // Second record: 68 + 56 is its start, and another 16 bytes skip its two doubles to reach the
  // text.
  EXPECT_EQ(U16(b, 68 + 56 + 16), 'V');
  EXPECT_EQ(Id(b, 180), "data");
  EXPECT_EQ(U32(b, 184), 0u);
}

TEST(WavHeaderTest, NoChannelsStillCarryTheChannelChunk) {
  WavHeader header;
  // With no records the data head follows the empty channel chunk at 68, the header is 76 bytes
  // long and the RIFF size is 76 - 8 = 68. The block size becomes 0, while the bit depth still
  // comes from the format.
  EXPECT_EQ(header.Init(44100, 0, {}, WavSampleFormat(1.0, 1)), 68u);
  const std::vector<unsigned char> b = Written(header);
  ASSERT_EQ(b.size(), 76u);
  EXPECT_EQ(Id(b, 60), "chnl");
  EXPECT_EQ(U32(b, 64), 0u);
  EXPECT_EQ(Id(b, 68), "data");
  EXPECT_EQ(U16(b, 32), 0);
  EXPECT_EQ(U16(b, 34), 16);
}

TEST(WavHeaderTest, LongUnitTextIsCutTo19UnitsAndATerminator) {
  WavChannelInfo info;
  info.SetName(L"abcdefghijklmnopqrstuvwxy");  // 25 characters
  EXPECT_EQ(std::u16string(info.name), u"abcdefghijklmnopqrs");
  EXPECT_EQ(info.name[19], u'\0');
  info.SetName(L"µm");
  EXPECT_EQ(std::u16string(info.name), u"µm");
  EXPECT_EQ(info.name[5], u'\0');  // a shorter name leaves nothing of the longer one
}

TEST(WavHeaderTest, WriteThenReadGivesEveryFieldBack) {
  WavHeader written;
  std::vector<WavChannelInfo> channels = {WavChannelInfo(13800.0, 100.0, m7100::kUnitGAcc),
                                          WavChannelInfo(0.25, 10.0, m7100::kUnitMicrometer),
                                          WavChannelInfo(1.0, 1.0, m7100::kUnitMillivolt)};
  // The second argument is the size of the sample data in bytes: 3 channels * 2 bytes * 10 frames
  // = 60, found again in subchunk2Size.
  written.Init(32768, 3 * 2 * 10, channels, WavSampleFormat(5.0, 1));
  std::vector<unsigned char> block(1024);
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  written.Write(stream);
  // Writing and reading share one position, so the read has to start from a rewound stream.
  stream.Rewind();
  WavHeader read;
  ASSERT_EQ(read.Read(stream), WavHeader::kOk);
  EXPECT_EQ(stream.GetError(), 0);
  // Read must stop exactly at the first sample byte: 68 + 3 * 56 + 8 = 244.
  EXPECT_EQ(stream.Tell(), WavHeader::HeaderBytes(3));
  EXPECT_EQ(read.chunkSize, written.chunkSize);
  EXPECT_EQ(read.formatTag, written.formatTag);
  EXPECT_EQ(read.channels, 3);
  EXPECT_EQ(read.samplesPerSec, 32768u);
  EXPECT_EQ(read.avgBytesPerSec, 32768u * 6);
  EXPECT_EQ(read.blockAlign, 6);
  EXPECT_EQ(read.bitsPerSample, 16);
  EXPECT_EQ(read.cbSize, 22);
  EXPECT_EQ(read.validBitsPerSample, 16);
  EXPECT_EQ(std::memcmp(read.subFormat, written.subFormat, 16), 0);
  EXPECT_EQ(read.subchunkChInfoSize, 168u);
  ASSERT_EQ(read.chInfo.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Exact comparison is right here, as the doubles pass through the stream as bytes and are not
    // recalculated.
    EXPECT_EQ(read.chInfo[i].scale, channels[i].scale);
    EXPECT_EQ(read.chInfo[i].sensitivity, channels[i].sensitivity);
    EXPECT_EQ(std::u16string(read.chInfo[i].name), std::u16string(channels[i].name));
  }
  EXPECT_EQ(read.subchunk2Size, 60u);
}

TEST(WavHeaderTest, CompareLogsEveryFieldWithItsVerdict) {
  pm::test::MainLogCapture log;
  WavHeader expected;
  expected.Init(65536, 600, {WavChannelInfo(1.0, 1.0, m7100::kUnitVolt)}, WavSampleFormat::ForRecord(0));
  WavHeader actual = expected;
  actual.samplesPerSec = 32768;
  actual.chInfo[0].sensitivity = 2.5;
  actual.Compare(expected);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 20u);
  // The four characters RIFF read as a little-endian number: 0x46464952 = 1179011410.
  EXPECT_EQ(lines[0], "chunkID = 1179011410 (1179011410 expected) OK");
  EXPECT_EQ(lines[7], "wfx.Format.nSamplesPerSec = 32768 (65536 expected) ERR");
  EXPECT_EQ(lines[16], "chInfo[i].scale = 1 (1 expected) OK");
  EXPECT_EQ(lines[17], "chInfo[i].sensitivity = 2.5 (1 expected) ERR");
  EXPECT_EQ(lines[19], "subchunk2Size = 600 (600 expected) OK");
}

// A head built byte by byte: RIFF, WAVE, a format chunk of the size, then the chunks given.
std::vector<unsigned char> Head(std::uint32_t formatSize, const std::vector<std::string>& chunks) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes; a conversion from a plain char pointer would end at the
  // first one.
  std::string b = "RIFF\x24\0\0\0WAVEfmt "s;
  // Only the low byte of the size is written, so formatSize has to stay below 256.
  b += std::string(1, static_cast<char>(formatSize)) + std::string(3, '\0');
  // Tag 1, one channel, 44100 Hz (0xAC44), 88200 bytes per second, 2 bytes per frame, 16 bits.
  const unsigned char format[16] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
  b.append(reinterpret_cast<const char*>(format), 16);
  b += std::string(formatSize > 16 ? formatSize - 16 : 0, '\0');
  for (const std::string& chunk : chunks) b += chunk;
  return std::vector<unsigned char>(b.begin(), b.end());
}

// The result and the stream's error are separate verdicts: the head cut inside the format chunk
// still gives kOk and only the stream reports the failure. A caller has to check both.
TEST(WavHeaderTest, ReadOfHeadsOfOtherShapes) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int result;
    bool streamFails;
    std::size_t channels;
  };
  // The explicit lengths keep the zero bytes of the chunk sizes in the strings.
  const std::string data("data\x08\0\0\0", 8);
  const std::string list("LIST\x04\0\0\0abcd", 12);
  const std::vector<unsigned char> whole = Head(16, {data});
  const std::vector<Case> cases = {
      {"plain 16-byte format chunk", Head(16, {data}), WavHeader::kOk, false, 0},
      {"a list chunk before the data", Head(16, {list, data}), WavHeader::kNoData, false, 0},
      {"a format chunk of 18 bytes", Head(18, {data, std::string(32, 'x')}), WavHeader::kNoData, false, 0},
      {"cut inside the format chunk", std::vector<unsigned char>(whole.begin(), whole.begin() + 30), WavHeader::kOk, true,
       0},
      {"no RIFF", std::vector<unsigned char>{'R', 'I', 'F', 'X', 0, 0, 0, 0}, WavHeader::kNoRiff, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = c.bytes;
    m7100::StreamMem in;
    in.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    WavHeader header;
    EXPECT_EQ(header.Read(in), c.result) << c.what;
    EXPECT_EQ(in.GetError() != 0, c.streamFails) << c.what;
    EXPECT_EQ(header.chInfo.size(), c.channels) << c.what;
  }
}

struct EncodeCase {
  const char* what;
  std::int32_t encoding;
  double value;  // in steps of the format when steps is true, else in millivolts
  bool steps;
  std::int32_t sample;
  bool clipped;
};

class WavEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// Encodes one value and rebuilds the signed sample from the bytes. The buffer is larger than
// either sample size, so the byte after the sample still holds 0xEE unless Encode writes too far.
TEST_P(WavEncodeTest, GivesTheSampleAndClipFlag) {
  const EncodeCase& c = GetParam();
  const WavSampleFormat format = WavSampleFormat::ForRecord(c.encoding);
  const double value = c.steps ? c.value * format.GetStep() : c.value;
  bool clipped = false;
  unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  format.Encode(value, out, clipped);
  const int bytes = format.GetBytesPerSample();
  std::int32_t sample = out[0] | (out[1] << 8) | (bytes == 3 ? out[2] << 16 : 0);
  const int shift = 32 - 8 * bytes;
  // Sign extension: the sample's top bit is moved to bit 31 and back. For 24 bits the shift is 8,
  // so FF FF FF becomes 0xFFFFFF00 and then -1; for 16 bits it is 16.
  sample = static_cast<std::int32_t>(static_cast<std::uint32_t>(sample) << shift) >> shift;
  EXPECT_EQ(sample, c.sample) << c.what;
  EXPECT_EQ(clipped, c.clipped) << c.what;
  EXPECT_EQ(out[bytes], 0xEE) << c.what << ": no byte beyond the sample";
}

// The flag marks both end codes, even when the value fits: 13800 mV gives exactly 8388607 and is
// flagged, -13800 mV gives -8388607 and is not. Further down, -14000 mV would be about -8510181
// and is held at -8388608. Halves round away from zero (-1.5 steps give -2), and a value that is
// not a number becomes 0 without the flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavEncodeTest,
    ::testing::Values(EncodeCase{"+full scale 24", 0, 13800.0, false, 8388607, true},
                      EncodeCase{"-full scale 24", 0, -13800.0, false, -8388607, false},
                      EncodeCase{"beyond -full scale 24", 0, -14000.0, false, -8388608, true},
                      EncodeCase{"half step up 24", 0, 0.5, true, 1, false},
                      EncodeCase{"half step down 24", 0, -0.5, true, -1, false},
                      EncodeCase{"below half step 24", 0, 0.49, true, 0, false},
                      EncodeCase{"one count 24", 0, 13800.0 / 8388607.0, false, 1, false},
                      EncodeCase{"+full scale 16", 1, 13800.0, false, 32767, true},
                      EncodeCase{"-full scale 16", 1, -13800.0, false, -32767, false},
                      EncodeCase{"smallest 16", 1, -32768.0, true, -32768, true},
                      EncodeCase{"half step up 16", 1, 0.5, true, 1, false},
                      EncodeCase{"half step down 16", 1, -0.5, true, -1, false},
                      EncodeCase{"1.5 steps 16", 1, -1.5, true, -2, false},
                      EncodeCase{"not a number", 0, std::nan(""), false, 0, false}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) {
      // Test names may hold only letters, digits and underscores, and must be unique. The signs
      // are spelled out so that the two full-scale cases stay apart: "+full scale 24" becomes
      // plusfull_scale_24.
      std::string name;
      for (const char* ch = info.param.what; *ch != '\0'; ++ch)
        name += *ch == '+' ? "plus" : *ch == '-' ? "minus" : std::isalnum(static_cast<unsigned char>(*ch)) ? std::string(1, *ch) : "_";
      return name;
    });

TEST(WavSampleFormatTest, EncodingCodesAndSteps) {
  EXPECT_EQ(WavSampleFormat::ForRecord(1).GetBitsPerSample(), 16);
  // One step is 13800 mV divided by the largest code: 13800 / 32767 here, 13800 / 8388607 for 24
  // bits.
  EXPECT_DOUBLE_EQ(WavSampleFormat::ForRecord(1).GetStep(), 0.42115543076876126);
  // Only code 1 selects 16 bits among the codes tried; unknown ones fall back to 24 bits, and the
  // code 24 is no exception.
  for (std::int32_t code : {0, 2, -1, 24}) {
    const WavSampleFormat f = WavSampleFormat::ForRecord(code);
    EXPECT_EQ(f.GetBitsPerSample(), 24) << code;
    EXPECT_EQ(f.GetMaxValue(), 8388607) << code;
    EXPECT_DOUBLE_EQ(f.GetStep(), 0.0016450883919105997) << code;
  }
}

}  // namespace

// The encoding names the global settings list shows: the two codes the exports write and
// "???" for every other code and for no setting at all.
TEST(ExportFormatText, NamesTheTwoEncodingsAndNothingElse) {
  // The texts are bound before the first lookup, since the names compared below are language
  // texts.
  g_TextsGlobalDlg.BindTexts();
  EXPECT_EQ(GetLanguageText(0), CString(L"PCM, 24 bit"));
  EXPECT_EQ(GetLanguageText(1), CString(L"PCM, 16 bit"));
  // 4294967296 is 2^32: cut to 32 bits it would be 0 and wrongly get the 24-bit name.
  for (std::int64_t code : {-1LL, 2LL, 4294967296LL}) EXPECT_EQ(GetLanguageText(code), CString(L"???")) << code;
  const std::uint32_t codes[] = {0, 1, 2, 0xFFFFFFFFu};
  const wchar_t* names[] = {L"PCM, 24 bit", L"PCM, 16 bit", L"???", L"???"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetExportFormatText(&codes[i]), CString(names[i])) << codes[i];
  EXPECT_EQ(GetExportFormatText(nullptr), CString(L"???"));
}
