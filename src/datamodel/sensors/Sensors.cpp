/*
 * Implements the AC, DC and tacho sensor records and the conversions between them and the entries
 * of the sensor list. Comparison comes in grades: equality, similarity with a tolerance on the
 * calibration, and sameness by name and axis. A record is stored as a chunk whose size is computed
 * first, with the unit as a nested chunk and the name as a count and its bytes. Reading resets the
 * record and then takes the fields in the written order, so GetChunkSize, WriteChunk and ReadChunk
 * must agree on the fields.
 */
#include "datamodel/sensors/Sensors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/SensorList.h"

namespace {

// Floats compared as floats, but a field holding NaN equals the same field of its copy:
// otherwise a record with a damaged value would never equal itself and every check for
// changed sensors would fire.
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// b within a +- 10 % of a, bounds included. The bounds are ordered, so that a negative
// value is similar to itself too.
bool WithinTenPercent(float a, float b) {
  // Needed besides the range test: two NaN values would fail its comparisons, and so would two
  // equal infinities, whose bounds become NaN.
  if (SameFloat(a, b)) return true;
  // The band belongs to a, so the order of the arguments matters: for 100 it is 90 to 110 and
  // takes in 90, but for 90 it is 81 to 99 and leaves 100 out. For -100 the two bounds come out as
  // -90 and -110, and for 0 only 0 fits.
  const float low = a - a * 10 / 100;
  const float high = a + a * 10 / 100;
  return std::min(low, high) <= b && b <= std::max(low, high);
}

bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kSensorNameSize) == 0; }

std::uint32_t NameLength(const char* name) {
  return static_cast<std::uint32_t>(strnlen(name, kSensorNameSize));
}

// Keeps at most one byte less than the field. The zero fill ends the name and also wipes what is
// left of a longer one before it.
void CopyName(char* target, const char* source) {
  const std::size_t length = strnlen(source, kSensorNameSize - 1);
  std::memcpy(target, source, length);
  std::memset(target + length, 0, kSensorNameSize - length);
}

// After a failed read: the end of the data inside a chunk is a damaged record.
bool SizeErrorAtEnd(m7100::Stream& stream) {
  // Other errors keep their own code. The result is false in either case, so a caller can return
  // it directly.
  if (stream.GetError() == m7100::Eof) stream.SetError(m7100::StructSizeError);
  return false;
}

// The count leaves the terminator out, so an empty name is stored as a count of 0 and no bytes.
bool WriteName(m7100::Stream& stream, const char* name) {
  const std::uint32_t length = NameLength(name);
  return stream.WriteU32(length) && stream.Write(name, length);
}

// The name field: a count and the bytes. At most 127 bytes are taken and the name is
// terminated; the rest of the counted bytes is skipped, so that the fields after the
// name are read from their own place. A count running past the chunk or the data is a
// damaged record (20), refused before anything is read.
bool ReadName(ChunkReader& reader, m7100::Stream& stream, char* name) {
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  if (!inside) return true;
  std::uint32_t count = 0;
  if (!stream.ReadU32(count)) return SizeErrorAtEnd(stream);
  const std::int64_t position = stream.Tell();
  const std::int64_t size = stream.Size();
  // Without a position and a size the count cannot be checked, so this ends as a read error.
  if (position < 0 || size < 0) {
    stream.SetError(m7100::Read);
    return false;
  }
  // Both limits matter, because a damaged chunk head can promise more bytes than the data has.
  // With 20 bytes left in the chunk, a count of 21 is refused.
  if (count > reader.EndPosition() - position || count > size - position) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  const std::uint32_t kept = std::min<std::uint32_t>(count, kSensorNameSize - 1);
  // Reads into a zeroed buffer first: a failed read leaves the caller's name untouched, and the
  // copy of the whole buffer is terminated.
  char bytes[kSensorNameSize] = {};
  if (kept > 0 && !stream.Read(bytes, kept)) return SizeErrorAtEnd(stream);
  std::memcpy(name, bytes, kSensorNameSize);
  // A count of 200 keeps 127 bytes and skips 73; without the skip the next field would be read
  // from the middle of the name.
  return count == kept || stream.SeekCurrent(static_cast<std::int64_t>(count - kept));
}

// The unit's own chunk, read only while inside the sensor's chunk.
bool ReadUnit(ChunkReader& reader, m7100::Stream& stream, m7100::Unit& unit) {
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  return !inside || unit.ReadChunk(stream);
}

CString SensitivityText(float sensitivity, const m7100::Unit& unit) {
  CString text;
  text.Format(L"%g mV / %s", static_cast<double>(sensitivity), unit.ToWString());
  return text;
}

CString WithName(const char* name, const CString& text) {
  // An unnamed sensor shows the bare text, without empty parentheses around it.
  if (name[0] == '\0') return text;
  CString named;
  named.Format(L"%hs (%s)", std::string_view(name, strnlen(name, kSensorNameSize)), text);
  return named;
}

}  // namespace

// ---- AcSensor

bool AcSensor::operator==(const AcSensor& other) const {
  // The leadingWord is stored with the record but takes no part in the comparison.
  return icp == other.icp && SameFloat(sensitivity, other.sensitivity) && SameFloat(position, other.position) &&
         unit == other.unit && dcGapChannel == other.dcGapChannel && SameName(name, other.name) &&
         axis == other.axis;
}

bool AcSensor::IsSimilar(const AcSensor& other) const {
  // Only the sensitivity has a tolerance, taken around this record's value; a changed position,
  // unit or gap channel makes the sensors dissimilar.
  return icp == other.icp && WithinTenPercent(sensitivity, other.sensitivity) &&
         SameFloat(position, other.position) && unit == other.unit && dcGapChannel == other.dcGapChannel &&
         SameName(name, other.name) && axis == other.axis;
}

bool AcSensor::IsSameSensor(const AcSensor& other) const { return SameName(name, other.name) && axis == other.axis; }

bool AcSensor::HasSameName(const AcSensor& other) const { return SameName(name, other.name); }

// Replaces only what the list entry describes. Position, axis and gap channel stay, and the
// entry's offset is not used.
void AcSensor::AssignFromSensor(const Sensor& entry) {
  icp = entry.icp;
  sensitivity = entry.sensitivity;
  unit = entry.unit;
  CopyName(name, entry.name);
}

CString AcSensor::Describe() const { return WithName(name, SensitivityText(sensitivity, unit)); }

std::uint32_t AcSensor::GetChunkSize() const {
  // In the order of WriteChunk: the chunk itself, leadingWord, icp, sensitivity, position, unit,
  // dcGapChannel, name and axis.
  return 4 + 4 + 1 + 4 + 4 + m7100::Unit::GetSize() + 1 + ChunkSizeOfChars(name, kSensorNameSize) + 4;
}

bool AcSensor::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, GetChunkSize()) && stream.WriteU32(leadingWord) && stream.WriteU8(icp) &&
         stream.WriteFloat(sensitivity) && stream.WriteFloat(position) && unit.WriteChunk(stream) &&
         stream.WriteU8(dcGapChannel) && WriteName(stream, name) && stream.WriteU32(axis) && writer.End();
}

bool AcSensor::ReadChunk(m7100::Stream& stream) {
  *this = AcSensor();
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadU32(leadingWord) && reader.ReadU8(icp) &&
         reader.ReadFloat(sensitivity) && reader.ReadFloat(position) && ReadUnit(reader, stream, unit) &&
         reader.ReadU8(dcGapChannel) && ReadName(reader, stream, name) && reader.ReadU32(axis) && reader.End();
}

// ---- DcSensor

bool DcSensor::operator==(const DcSensor& other) const {
  return SameFloat(sensitivity, other.sensitivity) && SameFloat(offset, other.offset) &&
         SameFloat(position, other.position) && unit == other.unit && SameName(name, other.name) &&
         axis == other.axis;
}

bool DcSensor::IsSimilar(const DcSensor& other) const {
  // The offset's band is relative too, so an offset of 0 is similar only to 0, however small the
  // other one is.
  return WithinTenPercent(sensitivity, other.sensitivity) && WithinTenPercent(offset, other.offset) &&
         SameFloat(position, other.position) && unit == other.unit && SameName(name, other.name) &&
         axis == other.axis;
}

bool DcSensor::IsSameSensor(const DcSensor& other) const { return SameName(name, other.name) && axis == other.axis; }

void DcSensor::AssignFromSensor(const Sensor& entry) {
  sensitivity = entry.sensitivity;
  offset = entry.offset;
  unit = entry.unit;
  CopyName(name, entry.name);
}

CString DcSensor::Describe() const {
  CString text = SensitivityText(sensitivity, unit);
  if (offset != 0.0f) text.AppendFormat(L", %g mV", static_cast<double>(offset));
  return WithName(name, text);
}

std::uint32_t DcSensor::GetChunkSize() const {
  // The leading 4 is for the chunk itself, the next three are sensitivity, offset and position,
  // and the last one is the axis.
  return 4 + 4 + 4 + 4 + m7100::Unit::GetSize() + ChunkSizeOfChars(name, kSensorNameSize) + 4;
}

bool DcSensor::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, GetChunkSize()) && stream.WriteFloat(sensitivity) && stream.WriteFloat(offset) &&
         stream.WriteFloat(position) && unit.WriteChunk(stream) && WriteName(stream, name) &&
         stream.WriteU32(axis) && writer.End();
}

bool DcSensor::ReadChunk(m7100::Stream& stream) {
  *this = DcSensor();
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadFloat(sensitivity) && reader.ReadFloat(offset) &&
         reader.ReadFloat(position) && ReadUnit(reader, stream, unit) && ReadName(reader, stream, name) &&
         reader.ReadU32(axis) && reader.End();
}

// ---- Sensor, the list entry

Sensor Sensor::FromAcSensor(const AcSensor& sensor) {
  Sensor entry;
  entry.icp = sensor.icp;
  entry.sensitivity = sensor.sensitivity;
  // The AC record supplies no offset, so the entry gets 0. Position and axis are not carried over,
  // as a list entry has no place for them.
  entry.offset = 0.0f;
  entry.unit = sensor.unit;
  CopyName(entry.name, sensor.name);
  return entry;
}

Sensor Sensor::FromDcSensor(const DcSensor& sensor) {
  Sensor entry;
  // AssignFromSensor of a DC sensor does not read this flag back, so the fixed 0 loses nothing on
  // the way there and back.
  entry.icp = 0;
  entry.sensitivity = sensor.sensitivity;
  entry.offset = sensor.offset;
  entry.unit = sensor.unit;
  CopyName(entry.name, sensor.name);
  return entry;
}

bool Sensor::operator==(const Sensor& other) const {
  return icp == other.icp && SameFloat(sensitivity, other.sensitivity) && SameFloat(offset, other.offset) &&
         unit == other.unit && HasSameName(other);
}

bool Sensor::HasSameName(const Sensor& other) const { return SameName(name, other.name); }

// ---- TachoSensor

bool TachoSensor::operator==(const TachoSensor& other) const {
  // The oldPulseCount is left out: WriteChunk changes it in the record, and comparing it could
  // make a record differ from its copy merely by being saved.
  return SameFloat(triggerLevel, other.triggerLevel) && EqualOrBothNaN(pulsesPerRotation, other.pulsesPerRotation) &&
         EqualOrBothNaN(minSpeed, other.minSpeed) && triggerEdge == other.triggerEdge;
}

bool TachoSensor::WriteChunk(m7100::Stream& stream) {
  // A count left at 5 beside a pulsesPerRotation of 1.0 would be read back as 5.0, because
  // ReadChunk lets the count replace a 1.0.
  oldPulseCount = 1;
  ChunkWriter writer;
  return writer.Begin(stream, GetChunkSize()) && stream.WriteFloat(triggerLevel) && stream.WriteI32(oldPulseCount) &&
         stream.WriteDouble(pulsesPerRotation) && stream.WriteDouble(minSpeed) && stream.WriteI32(triggerEdge) &&
         writer.End();
}

bool TachoSensor::ReadChunk(m7100::Stream& stream) {
  *this = TachoSensor();
  ChunkReader reader;
  // The result is kept instead of returned, because the count still has to be applied after the
  // fields are in. A count of 4 with a pulsesPerRotation of 1.0 gives 4.0, while 2.5 stays 2.5.
  const bool ok = reader.Begin(stream) && reader.ReadFloat(triggerLevel) && reader.ReadI32(oldPulseCount) &&
                  reader.ReadDouble(pulsesPerRotation) && reader.ReadDouble(minSpeed) &&
                  reader.ReadI32(triggerEdge) && reader.End();
  // A count of 0 or below would leave a speed that divides by it; 1.0 then stays.
  if (pulsesPerRotation == 1.0 && oldPulseCount > 0) pulsesPerRotation = oldPulseCount;
  return ok;
}
