#include "boards/WavHeader.h"

#include "core/io/Stream.h"

namespace {

constexpr std::uint32_t Id(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24);
}

bool ReadChannel(m7100::Stream& in, WavChannelInfo& info) {
  if (!in.ReadDouble(info.scale) || !in.ReadDouble(info.sensitivity)) return false;
  for (char16_t& unit : info.name) {
    std::uint16_t u = 0;
    if (!in.ReadU16(u)) return false;
    unit = static_cast<char16_t>(u);
  }
  return true;
}

}  // namespace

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
  if (subchunk1Size > 16) {
    in.ReadU16(cbSize);
    in.ReadU16(validBitsPerSample);
    in.ReadU32(channelMask);
    if (!in.Read(subFormat, sizeof(subFormat))) return kOk;
  }
  chInfo.clear();
  std::uint32_t id = 0;
  if (!in.ReadU32(id)) return kOk;
  if (id == Id("chnl")) {
    subchunkChInfoID = id;
    in.ReadU32(subchunkChInfoSize);
    for (std::uint16_t i = 0; i < channels; ++i) {
      WavChannelInfo info;
      if (!ReadChannel(in, info)) return kOk;
      chInfo.push_back(info);
    }
    if (!in.ReadU32(subchunk2ID)) return kOk;
  } else {
    subchunk2ID = id;
    subchunkChInfoID = 0;
  }
  if (subchunk2ID != Id("data")) return kNoData;
  in.ReadU32(subchunk2Size);
  return kOk;
}
