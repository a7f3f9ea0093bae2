/*
 * Stores, reloads and compares one output channel as a single chunk with its length in front.
 * Write and Read go through the fields in the same order, and ChunkSize must add up to what Write
 * puts out, so a new field has to enter all of them and the comparison together.
 */
#include "projects/OrnatChannelEntry.h"

#include "core/io/Chunk.h"
#include "core/values/ValueFunctions.h"

// 61 = 4 for the chunk's length word + 1 for enabled + 4 + 4 for loopIndex and sourceId + 6 * 8
// for the doubles.
std::uint32_t OrnatChannelEntry::ChunkSize() const { return 61 + ChunkSizeOfWString(name); }

bool OrnatChannelEntry::Write(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  return writer.Begin(ChunkSize()) && stream.WriteU8(enabled) && stream.WriteU32(loopIndex) &&
         stream.WriteU32(sourceId) && stream.WriteDouble(valueLow) && stream.WriteDouble(valueHigh) &&
         stream.WriteDouble(currentBelowRange) && stream.WriteDouble(currentAboveRange) &&
         stream.WriteDouble(currentOnSensorError) && stream.WriteDouble(currentOnOtherFault) &&
         writer.WriteWString(name) && writer.End();
}

bool OrnatChannelEntry::Read(m7100::Stream& stream) {
  *this = OrnatChannelEntry();
  ChunkReader reader(stream);
  return reader.Begin() && reader.ReadU8(enabled) && reader.ReadU32(loopIndex) && reader.ReadU32(sourceId) &&
         reader.ReadDouble(valueLow) && reader.ReadDouble(valueHigh) && reader.ReadDouble(currentBelowRange) &&
         reader.ReadDouble(currentAboveRange) && reader.ReadDouble(currentOnSensorError) &&
         reader.ReadDouble(currentOnOtherFault) && reader.ReadWString(name) && reader.End();
}

// A plain == on the doubles would make an entry holding a NaN differ from its own copy.
bool OrnatChannelEntry::operator==(const OrnatChannelEntry& other) const {
  return enabled == other.enabled && loopIndex == other.loopIndex && sourceId == other.sourceId &&
         EqualOrBothNaN(valueLow, other.valueLow) && EqualOrBothNaN(valueHigh, other.valueHigh) &&
         EqualOrBothNaN(currentBelowRange, other.currentBelowRange) &&
         EqualOrBothNaN(currentAboveRange, other.currentAboveRange) &&
         EqualOrBothNaN(currentOnSensorError, other.currentOnSensorError) &&
         EqualOrBothNaN(currentOnOtherFault, other.currentOnOtherFault) && name == other.name;
}
