/*
 * Compares, sizes, writes and reads the project's settings together with its first two channel
 * sensors. The writer and the reader go through the fields in the same order, and
 * ProjectSettingsSize counts the same parts, so a change to the layout must be made in all three.
 * Each stream step passes through Check, which turns a failure into an Exception.
 */
#include "zep/ZepSettings.h"

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"
#include "zep/ZepException.h"

namespace zep {

namespace {

constexpr std::size_t kStoredChannels = 2;

void Check(m7100::Stream& stream, bool ok) {
  if (!ok) throw Exception(stream.ErrorOr(m7100::Read), __LINE__);
}

}  // namespace

bool ZepSettings::operator==(const ZepSettings& other) const {
  // The doubles are compared with NaN equal to NaN, since a plain == would make settings holding
  // one differ from themselves.
  return referenceDirection == other.referenceDirection &&
         EqualOrBothNaN(animationFrequency, other.animationFrequency) && currentPoint == other.currentPoint &&
         selectUnmeasuredOnly == other.selectUnmeasuredOnly && blinkUnmeasured == other.blinkUnmeasured &&
         EqualOrBothNaN(vibrationScale, other.vibrationScale);
}

std::uint32_t ProjectSettingsSize(const std::vector<AcSensor>& channels) {
  // Version, settings chunk and both presence bytes: 4 + 30 + 2 = 36 bytes when there are no
  // sensors.
  std::uint32_t size = 4 + ZepSettings::kChunkSize + kStoredChannels;
  for (std::size_t i = 0; i < channels.size() && i < kStoredChannels; ++i) size += channels[i].GetChunkSize();
  return size;
}

void WriteProjectSettings(m7100::Stream& stream, const ZepSettings& settings, const std::vector<AcSensor>& channels) {
  ChunkWriter writer;
  Check(stream, stream.WriteU32(kZepFileVersion) && writer.Begin(stream, ZepSettings::kChunkSize) &&
                    stream.WriteU32(settings.referenceDirection) && stream.WriteDouble(settings.animationFrequency) &&
                    stream.WriteU32(settings.currentPoint) && stream.WriteU8(settings.selectUnmeasuredOnly) &&
                    stream.WriteU8(settings.blinkUnmeasured) && stream.WriteDouble(settings.vibrationScale) &&
                    writer.End());
  // Both slots get their presence byte: a single sensor is stored as 1, its chunk, then 0.
  for (std::size_t i = 0; i < kStoredChannels; ++i) {
    const bool present = i < channels.size();
    Check(stream, stream.WriteU8(present ? 1 : 0));
    if (present) Check(stream, channels[i].WriteChunk(stream));
  }
}

void ReadProjectSettings(m7100::Stream& stream, ZepSettings& settings, std::vector<AcSensor>& channels) {
  std::uint32_t version = 0;
  Check(stream, stream.ReadU32(version));
  // Checked before anything is assigned, so a wrong version leaves the caller's settings and
  // channels untouched.
  if (version != kZepFileVersion) throw Exception(m7100::BadVersion, __LINE__);
  settings = ZepSettings();
  ChunkReader reader;
  Check(stream, reader.Begin(stream));
  // A length that runs past the file is a damaged file, not a longer settings block.
  if (reader.EndPosition() > stream.Size()) throw Exception(m7100::StructSizeError, __LINE__);
  Check(stream, reader.ReadU32(settings.referenceDirection) && reader.ReadDouble(settings.animationFrequency) &&
                    reader.ReadU32(settings.currentPoint) && reader.ReadU8(settings.selectUnmeasuredOnly) &&
                    reader.ReadU8(settings.blinkUnmeasured) && reader.ReadDouble(settings.vibrationScale) &&
                    reader.End());
  channels.clear();
  // The test of the position lets the file end before either slot without an error.
  for (std::size_t i = 0; i < kStoredChannels && stream.Tell() < stream.Size(); ++i) {
    std::uint8_t present = 0;
    Check(stream, stream.ReadU8(present));
    // An empty slot leaves no gap in the list: a sensor stored only in the second slot becomes
    // channels[0].
    if (present == 0) continue;
    AcSensor sensor;
    Check(stream, sensor.ReadChunk(stream));
    channels.push_back(sensor);
  }
}

}  // namespace zep
