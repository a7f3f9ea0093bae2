/*
 * Builds, stores, loads and checks the head of a WAV file. Init derives all sizes and rates from
 * the channel list and the sample format, Write puts the fields out in file order, and Read takes
 * them back in the same order, stopping at the first chunk id that does not fit. Read and Write
 * leave stream failures in the stream's own error state, so a caller has to look there as well.
 * Compare logs how a loaded head differs from an expected one.
 */
#include "boards/WavHeader.h"

#include <algorithm>
#include <sstream>

#include "boards/WavSampleFormat.h"
#include "core/io/Stream.h"
#include "core/log/Logger.h"
#include "datamodel/units/Unit.h"
#include "platform/base/TextCodec.h"
#include "texts/UnitTexts.h"

namespace {

// Puts the first character in the lowest byte, so that a little-endian write gives the text in
// reading order: "RIFF" becomes 0x46464952. The array of 5 counts the terminator, so only
// four-character texts compile.
constexpr std::uint32_t Id(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24);
}

// Takes one 56-byte record in the order Write uses. False at the first failed read; info may then
// be partly filled.
bool ReadChannel(m7100::Stream& in, WavChannelInfo& info) {
  if (!in.ReadDouble(info.scale) || !in.ReadDouble(info.sensitivity)) return false;
  for (char16_t& unit : info.name) {
    std::uint16_t u = 0;
    if (!in.ReadU16(u)) return false;
    unit = static_cast<char16_t>(u);
  }
  return true;
}

// 16 bytes of basic format, 2 for cbSize and the 22 extension bytes.
constexpr std::uint32_t kFormatChunkBytes = 40;
// Two doubles and 20 UTF-16 units: 8 + 8 + 40.
constexpr std::uint32_t kChannelRecordBytes = 56;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Valid bits (2), channel mask (4) and sub-format GUID (16); cbSize does not count itself.
constexpr std::uint16_t kFormatExtensionBytes = 22;
// The PCM sub-format GUID in its stored byte order.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The test is exact equality, for the doubles too, so values that print alike can still give ERR.
template <class T>
void CompareLine(const char* name, const T& value, const T& expected) {
  std::ostringstream line;
  line << name << " = " << value << " (" << expected << " expected) " << (value == expected ? "OK" : "ERR");
  MainLog.WriteLog(0, L"%hs", line.str());
}

}  // namespace

WavChannelInfo::WavChannelInfo(double channelScale, double channelSensitivity, const m7100::Unit& unit)
    : scale(channelScale), sensitivity(channelSensitivity) {
  SetName(std::wstring(FormatUnit(&unit).GetString()));
}

void WavChannelInfo::SetName(const std::wstring& text) {
  const std::u16string units = pm::WideToUtf16(text);
  // One unit stays free for the terminator; the fill below supplies it and also wipes a longer
  // earlier name.
  const std::size_t count = std::min<std::size_t>(units.size(), kNameUnits - 1);
  std::fill(std::begin(name), std::end(name), u'\0');
  std::copy_n(units.begin(), count, name);
}

std::uint32_t WavHeader::Init(std::uint32_t sampleRate, std::uint32_t dataBytes,
                              const std::vector<WavChannelInfo>& channelList, const WavSampleFormat& sampleFormat) {
  const auto count = static_cast<std::uint32_t>(channelList.size());
  chunkID = Id("RIFF");
  // The RIFF size leaves out its own id and size field, hence 68 and not the 76 of HeaderBytes.
  // Two channels and 1000 data bytes give 68 + 112 + 1000 = 1180.
  chunkSize = 68 + kChannelRecordBytes * count + dataBytes;
  format = Id("WAVE");
  subchunk1ID = Id("fmt ");
  subchunk1Size = kFormatChunkBytes;
  formatTag = kFormatExtensible;
  channels = static_cast<std::uint16_t>(count);
  // Bytes of one sample frame; the byte rate below depends on it, so it must be set first. Four
  // channels of 24 bits give 12, and at 48000 Hz 576000 bytes per second.
  blockAlign = static_cast<std::uint16_t>(count * static_cast<std::uint32_t>(sampleFormat.GetBytesPerSample()));
  samplesPerSec = sampleRate;
  avgBytesPerSec = sampleRate * blockAlign;
  bitsPerSample = static_cast<std::uint16_t>(sampleFormat.GetBitsPerSample());
  cbSize = kFormatExtensionBytes;
  validBitsPerSample = bitsPerSample;
  // A zero mask assigns no speaker positions to the channels.
  channelMask = 0;
  std::copy(std::begin(kPcmSubFormat), std::end(kPcmSubFormat), subFormat);
  subchunkChInfoID = Id("chnl");
  subchunkChInfoSize = kChannelRecordBytes * count;
  chInfo = channelList;
  subchunk2ID = Id("data");
  subchunk2Size = dataBytes;
  return chunkSize;
}

// Fields go out one by one, so struct padding never reaches the file. The sizes are written as
// stored: subchunkChInfoSize must match the length of chInfo, which holds after Init since both
// come from the same list.
void WavHeader::Write(m7100::Stream& out) const {
  out.WriteU32(chunkID);
  out.WriteU32(chunkSize);
  out.WriteU32(format);
  out.WriteU32(subchunk1ID);
  out.WriteU32(subchunk1Size);
  out.WriteU16(formatTag);
  out.WriteU16(channels);
  out.WriteU32(samplesPerSec);
  out.WriteU32(avgBytesPerSec);
  out.WriteU16(blockAlign);
  out.WriteU16(bitsPerSample);
  out.WriteU16(cbSize);
  out.WriteU16(validBitsPerSample);
  out.WriteU32(channelMask);
  out.Write(subFormat, sizeof(subFormat));
  out.WriteU32(subchunkChInfoID);
  out.WriteU32(subchunkChInfoSize);
  for (const WavChannelInfo& info : chInfo) {
    out.WriteDouble(info.scale);
    out.WriteDouble(info.sensitivity);
    for (char16_t unit : info.name) out.WriteU16(static_cast<std::uint16_t>(unit));
  }
  out.WriteU32(subchunk2ID);
  out.WriteU32(subchunk2Size);
}

void WavHeader::Compare(const WavHeader& expected) {
  // This changes the object: surplus records are dropped, and missing ones appear with scale 0 and
  // sensitivity 1.
  chInfo.resize(channels);
  CompareLine("chunkID", chunkID, expected.chunkID);
  CompareLine("chunkSize", chunkSize, expected.chunkSize);
  CompareLine("format", format, expected.format);
  CompareLine("subchunk1ID", subchunk1ID, expected.subchunk1ID);
  CompareLine("subchunk1Size", subchunk1Size, expected.subchunk1Size);
  CompareLine("wfx.Format.wFormatTag", formatTag, expected.formatTag);
  CompareLine("wfx.Format.nChannels", channels, expected.channels);
  CompareLine("wfx.Format.nSamplesPerSec", samplesPerSec, expected.samplesPerSec);
  CompareLine("wfx.Format.nAvgBytesPerSec", avgBytesPerSec, expected.avgBytesPerSec);
  CompareLine("wfx.Format.nBlockAlign", blockAlign, expected.blockAlign);
  CompareLine("wfx.Format.wBitsPerSample", bitsPerSample, expected.bitsPerSample);
  CompareLine("wfx.Format.cbSize", cbSize, expected.cbSize);
  CompareLine("wfx.Samples.wValidBitsPerSample", validBitsPerSample, expected.validBitsPerSample);
  CompareLine("wfx.dwChannelMask", channelMask, expected.channelMask);
  CompareLine("subchunkChInfoID", subchunkChInfoID, expected.subchunkChInfoID);
  CompareLine("subchunkChInfoSize", subchunkChInfoSize, expected.subchunkChInfoSize);
  const WavChannelInfo none;
  for (std::size_t i = 0; i < chInfo.size(); ++i) {
    // Channels beyond the expected list are compared with a default record, which avoids indexing
    // past its end.
    const WavChannelInfo& other = i < expected.chInfo.size() ? expected.chInfo[i] : none;
    CompareLine("chInfo[i].scale", chInfo[i].scale, other.scale);
    CompareLine("chInfo[i].sensitivity", chInfo[i].sensitivity, other.sensitivity);
  }
  CompareLine("subchunk2ID", subchunk2ID, expected.subchunk2ID);
  CompareLine("subchunk2Size", subchunk2Size, expected.subchunk2Size);
}

// A failed read returns kOk because no format fault was found, so the result means something only
// once the stream's error has been tested. Some reads go untested here; a later tested read or the
// caller's check catches their failure.
int WavHeader::Read(m7100::Stream& in) {
  if (!in.ReadU32(chunkID)) return kOk;
  if (chunkID != Id("RIFF")) return kNoRiff;
  in.ReadU32(chunkSize);
  if (!in.ReadU32(format)) return kOk;
  if (format != Id("WAVE")) return kNoWave;
  if (!in.ReadU32(subchunk1ID)) return kOk;
  if (subchunk1ID != Id("fmt ")) return kNoFormat;
  in.ReadU32(subchunk1Size);
  in.ReadU16(formatTag);
  in.ReadU16(channels);
  in.ReadU32(samplesPerSec);
  in.ReadU32(avgBytesPerSec);
  in.ReadU16(blockAlign);
  if (!in.ReadU16(bitsPerSample)) return kOk;
  // A plain PCM format chunk has 16 bytes and ends here. Otherwise 2 + 2 + 4 + 16 = 24 more are
  // taken, which fits the 40-byte form that Init sets up.
  if (subchunk1Size > 16) {
    in.ReadU16(cbSize);
    in.ReadU16(validBitsPerSample);
    in.ReadU32(channelMask);
    if (!in.Read(subFormat, sizeof(subFormat))) return kOk;
  }
  // A header object used for a second file must not keep the records of the first.
  chInfo.clear();
  std::uint32_t id = 0;
  if (!in.ReadU32(id)) return kOk;
  if (id == Id("chnl")) {
    subchunkChInfoID = id;
    in.ReadU32(subchunkChInfoSize);
    // The channel count, not the chunk's size field, decides how much is read: three channels take
    // 168 bytes.
    for (std::uint16_t i = 0; i < channels; ++i) {
      WavChannelInfo info;
      if (!ReadChannel(in, info)) return kOk;
      chInfo.push_back(info);
    }
    if (!in.ReadU32(subchunk2ID)) return kOk;
  } else {
    // Without a "chnl" chunk the id just read is already the one expected to be "data", so it is
    // kept rather than read again; the zero id records that the chunk was absent.
    subchunk2ID = id;
    subchunkChInfoID = 0;
  }
  if (subchunk2ID != Id("data")) return kNoData;
  // On success the stream now stands at the first sample, the place Wav24Reader saves for its
  // rewinds.
  in.ReadU32(subchunk2Size);
  return kOk;
}
