/*
 * Tests a measured value or a state byte against the condition's type, and stores the condition as
 * one chunk. Read takes the fields in the order Write puts them, so both must change together.
 */
#include "datamodel/records/ValueCondition.h"

#include "core/io/Chunk.h"

bool ValueCondition::Accepts(double x) const {
  switch (type) {
    case kAlways:
      return true;
    case kAtMost:
      return x <= threshold;
    case kAtLeast:
      return x >= threshold;
    case kInside:
      // Both limits belong to the range; a NaN limit rejects every value.
      return threshold <= x && x <= high;
    default:
      return false;
  }
}

bool ValueCondition::AcceptsState(std::uint8_t b) const {
  switch (type) {
    case kAlways:
      return true;
    case kAtMost:
      return b == 0;
    case kAtLeast:
      return b != 0;
    case kInside:
      return Accepts(static_cast<double>(b));
    default:
      return false;
  }
}

bool ValueCondition::operator==(const ValueCondition& other) const {
  return label == other.label && type == other.type && EqualOrBothNaN(threshold, other.threshold) &&
         EqualOrBothNaN(high, other.high);
}

// Begin gets this size before any field is written, so a field added to Write must be counted here
// too.
std::uint32_t ValueCondition::ChunkSize() const { return ChunkSizeOfWString(label) + 24; }

bool ValueCondition::Write(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  return writer.Begin(ChunkSize()) && writer.WriteWString(label) && stream.WriteDouble(threshold) &&
         stream.WriteU32(type) && stream.WriteDouble(high) && writer.End();
}

bool ValueCondition::Read(m7100::Stream& stream) {
  // Filled apart so that a failed read leaves this condition untouched; success also sets the tag
  // back to 0.
  ValueCondition read;
  ChunkReader reader(stream);
  if (!reader.Begin() || !reader.ReadWString(read.label) || !reader.ReadDouble(read.threshold) ||
      !reader.ReadU32(read.type) || !reader.ReadDouble(read.high) || !reader.End())
    return false;
  *this = read;
  return true;
}
