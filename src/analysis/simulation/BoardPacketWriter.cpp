/*
 * Pulls samples from a generator set and packs them into one board packet per call. Setup must
 * come first: it fixes the channel places, the group count and the tacho threshold, and the packet
 * length follows from them. WritePacket fills the groups and lets the head close the block; the
 * tacho detector and the head are kept between calls.
 */
#include "analysis/simulation/BoardPacketWriter.h"

#include "analysis/simulation/GeneratorSet.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace {

double NextOf(Generator* generator) { return generator ? generator->NextSample() : 0.0; }

}  // namespace

void BoardPacketWriter::Setup(const RecordingSetup& stream) {
  groups_ = stream.groupsPerBlock;
  placeCount_ = 0;
  for (int k = 0; k < kPacketAcChannels; ++k) {
    const int channel = stream.channelNumbers[k];
    if (channel >= 0 && channel < kPacketAcChannels && stream.IsAcChannelOn(static_cast<unsigned>(channel)))
      places_[placeCount_++] = channel;
  }
  const TachoSensor& sensor = stream.tachoSensor;
  tacho_.InitEdge(static_cast<double>(sensor.triggerLevel) * 1000.0, sensor.triggerEdge != 0);
}

// With 2 channels on and 100 groups: (2 x 3 x 8 + 1) x 100 + 16 = 4916 bytes.
std::int64_t BoardPacketWriter::GetPacketLength() const {
  return (static_cast<std::int64_t>(placeCount_) * 3 * kPacketGroupSamples + 1) * groups_ +
         static_cast<std::int64_t>(kKt9HeaderSize);
}

bool BoardPacketWriter::WritePacket(GeneratorSet& generators, BYTE* block, std::size_t length) {
  if (groups_ < 0 || static_cast<std::int64_t>(length) != GetPacketLength()) return false;
  Generator* ac[kPacketAcChannels];
  for (int c = 0; c < kPacketAcChannels; ++c) ac[c] = generators.ac[c].get();
  Generator* tacho = generators.tacho.get();
  BYTE* out = block;
  double values[kPacketAcChannels];
  for (std::int32_t g = 0; g < groups_; ++g) {
    BYTE tachoBits = 0;
    for (int j = 0; j < kPacketGroupSamples; ++j) {
      for (int c = 0; c < kPacketAcChannels; ++c) values[c] = NextOf(ac[c]);
      for (int k = 0; k < placeCount_; ++k) {
        WriteSample24(out, EncodeSample24(values[places_[k]]));
        out += 3;
      }
      if (tacho && tacho_.Process(tacho->NextSample())) tachoBits |= static_cast<BYTE>(1u << j);
    }
    *out++ = tachoBits;
  }
  // The head keeps its bytes between packets, so an absent DC generator must write its 0 too.
  for (int c = 0; c < kPacketDcChannels; ++c) head_.SetDcWord(c, EncodeDcWord(NextOf(generators.dc[c].get())));
  head_.WriteTo(out);
  return true;
}
