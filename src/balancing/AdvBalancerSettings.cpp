/*
 * Keeps the settings of a job consistent, compares them and moves them to and from the job file as
 * one chunk. WriteChunk announces ChunkSize before its fields, and ReadChunk takes the fields back
 * in the same order, so a change to the field list touches all three. NormalizeSizes fits the
 * lists to the plane and point counts; neither writing nor reading calls it.
 */
#include "balancing/AdvBalancerSettings.h"

#include "core/io/Chunk.h"
#include "files/BalancerSettings.h"

AdvBalancerSettings::AdvBalancerSettings() = default;

void AdvBalancerSettings::NormalizeSizes() {
  // Points are raised first because the channel list is sized by them: 3 planes, 2 points and
  // channels {5, 6} become 3 points and {5, 6, 0}.
  if (points < planes) points = planes;
  pointChannels.resize(points, 0);
  removeTrialWeight.resize(planes, 1);
  keepTemporarily.resize(planes, 0);
}

void AdvBalancerSettings::CopyUnits(const BalancerSettings& from) {
  vibrationUnit = from.amplitudeUnit;
  amplitudeMode = from.amplitudeMode;
  speedUnit = from.speedUnit;
  massUnit = from.massUnit;
  angleCounting = from.angleCounting;
}

void AdvBalancerSettings::CopyUnitsTo(BalancerSettings& to) const {
  to.amplitudeUnit = vibrationUnit;
  to.amplitudeMode = amplitudeMode;
  to.speedUnit = speedUnit;
  to.massUnit = massUnit;
  to.angleCounting = angleCounting;
}

// operator== is the negation of this, so a field left out here would make differing settings count
// as equal.
bool AdvBalancerSettings::operator!=(const AdvBalancerSettings& o) const {
  return planes != o.planes || points != o.points || pointChannels != o.pointChannels ||
         !(vibrationUnit == o.vibrationUnit) || !(massUnit == o.massUnit) || !(speedUnit == o.speedUnit) ||
         amplitudeMode != o.amplitudeMode || measurementMode != o.measurementMode || averages != o.averages ||
         resolution != o.resolution || removeTrialWeight != o.removeTrialWeight || angleCounting != o.angleCounting ||
         keepTemporarily != o.keepTemporarily;
}

// AdvBalancerData::Save sizes its buffer with this and then compares the end position with the
// total, so it must match WriteChunk to the byte. 2 planes and 4 points with full lists give 149 +
// 16 + 2 + 2 = 169.
std::uint32_t AdvBalancerSettings::ChunkSize() const {
  return kFixedChunkSize + 4 * static_cast<std::uint32_t>(pointChannels.size()) +
         static_cast<std::uint32_t>(removeTrialWeight.size() + keepTemporarily.size());
}

namespace {

bool WriteBytes(m7100::Stream& stream, const std::vector<std::uint8_t>& bytes) {
  if (!stream.WriteU32(static_cast<std::uint32_t>(bytes.size()))) return false;
  // An empty list is just its count of 0; data() of an empty vector may be null and is not passed
  // on.
  return bytes.empty() || stream.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool ReadByte(m7100::Stream& stream, std::uint8_t& value) { return stream.ReadU8(value); }

}  // namespace

bool AdvBalancerSettings::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  if (!writer.Begin(stream, ChunkSize()) || !stream.WriteU32(planes) || !stream.WriteU32(points) ||
      !stream.WriteU32(static_cast<std::uint32_t>(pointChannels.size())))
    return false;
  for (std::int32_t channel : pointChannels)
    if (!stream.WriteI32(channel)) return false;
  return vibrationUnit.WriteChunk(stream) && stream.WriteI32(amplitudeMode) && massUnit.WriteChunk(stream) &&
         speedUnit.WriteChunk(stream) && stream.WriteU32(measurementMode) && stream.WriteU32(averages) &&
         stream.WriteI32(resolution) && WriteBytes(stream, removeTrialWeight) && stream.WriteU8(angleCounting) &&
         WriteBytes(stream, keepTemporarily) && writer.End();
}

bool AdvBalancerSettings::ReadChunk(m7100::Stream& stream) {
  *this = AdvBalancerSettings();
  ChunkReader reader;
  const auto readChannel = [](m7100::Stream& s, std::int32_t& channel) { return s.ReadI32(channel); };
  // A list absent from a short chunk keeps its default.
  const auto readList = [&reader](auto& list, auto readElement) {
    bool inside = false;
    // A false return is a failed check, while inside set to false means the chunk ended before the
    // list, which counts as success.
    if (!reader.IsInside(inside)) return false;
    return !inside || reader.ReadList(list, readElement);
  };
  return reader.Begin(stream) && reader.ReadU32(planes) && reader.ReadU32(points) &&
         readList(pointChannels, readChannel) && reader.ReadUnit(vibrationUnit) && reader.ReadI32(amplitudeMode) &&
         reader.ReadUnit(massUnit) && reader.ReadUnit(speedUnit) && reader.ReadU32(measurementMode) &&
         reader.ReadU32(averages) && reader.ReadI32(resolution) && readList(removeTrialWeight, ReadByte) &&
         reader.ReadU8(angleCounting) && readList(keepTemporarily, ReadByte) && reader.End();
}
