/*
 * Stores a limit pair with its identifier as a fixed-size chunk and compares two of them.
 */
#include "datamodel/records/ValueRange.h"

#include "core/io/Chunk.h"

bool ValueRange::Write(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  return writer.Begin(kChunkSize) && stream.WriteU32(id) && stream.WriteDouble(low) && stream.WriteDouble(high) &&
         writer.End();
}

bool ValueRange::Read(m7100::Stream& stream) {
  // Assigned only after the whole chunk has been read, so a failure changes nothing; success also
  // resets the tag to 0.
  ValueRange read;
  ChunkReader reader(stream);
  if (!reader.Begin() || !reader.ReadU32(read.id) || !reader.ReadDouble(read.low) || !reader.ReadDouble(read.high) ||
      !reader.End())
    return false;
  *this = read;
  return true;
}

bool ValueRange::operator==(const ValueRange& other) const {
  return id == other.id && EqualOrBothNaN(low, other.low) && EqualOrBothNaN(high, other.high);
}
