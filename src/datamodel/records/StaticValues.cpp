/*
 * Compares, stores and prints the result record of a long-term average and its three kinds of
 * parts. The record's chunk, JSON and text methods call those of the parts in a fixed order:
 * averages, live, fast change. In the packed form only the averages pack themselves; the record
 * writes the other two parts field by field. Binary fields carry no names, so each reader must
 * take them in exactly the order of its writer, while the JSON forms depend on equal keys. The
 * JSON member helpers at global scope serve all the parts.
 */
#include "datamodel/records/StaticValues.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>

#include <json/json.h>

#include "core/io/Chunk.h"
#include "core/io/JsonLayer.h"
#include "core/io/Stream.h"
#include "core/values/FileTimes.h"
#include "core/values/ValueFunctions.h"

namespace {

// Start value of the extremes: a minimum of +infinity and a maximum of -infinity are replaced by
// the first finite value compared with them.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- Chunk fields

bool WriteFileTimeWords(m7100::Stream& stream, const FILETIME& t) {
  // The low word goes first, 8 bytes in all; ReadFileTimeWords relies on this order.
  return stream.WriteU32(t.dwLowDateTime) && stream.WriteU32(t.dwHighDateTime);
}

bool ReadFileTimeWords(ChunkReader& reader, FILETIME& t) {
  // Both words are read into copies and stored together, so a failure at the second word cannot
  // leave a time mixed from old and new halves.
  std::uint32_t low = t.dwLowDateTime;
  std::uint32_t high = t.dwHighDateTime;
  if (!reader.ReadU32(low) || !reader.ReadU32(high)) return false;
  t.dwLowDateTime = low;
  t.dwHighDateTime = high;
  return true;
}

// A nested part is read only while the enclosing chunk still has room for it.
template <class Part>
bool ReadPartIfInside(ChunkReader& reader, m7100::Stream& stream, Part& part) {
  // Past the end of the enclosing chunk the part is left alone and the result is still true; false
  // means that a read failed. The part reads from the stream itself, as it is a chunk with a
  // length of its own.
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  return !inside || part.ReadChunk(stream);
}

// ---- Packed layout

// Unsigned integer of the same width, for byte-order independent packing.
template <class T>
using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;

// Writes the lowest byte first whatever the machine's byte order, then moves the pointer past the
// value, so a row of calls lays fields out without gaps. The number 0x01020304 becomes 04 03 02
// 01. Doubles go through their bit pattern, which keeps infinities and NaN. Types of 1, 4 and 8
// bytes fit; a 2-byte type would not compile, since its size differs from that of the chosen
// integer.
template <class T>
void PutLE(std::uint8_t*& at, T value) {
  auto bits = std::bit_cast<Bits<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  at += sizeof(T);
}

// The inverse of PutLE, moving the pointer in the same way. T cannot be deduced from the argument,
// so each call has to name the type stored at that place.
template <class T>
T GetLE(const std::uint8_t*& at) {
  Bits<T> bits = 0;
  // The byte is widened before the shift; as a plain int it could not be shifted by the 32 to 56
  // bits that the upper half of a double needs.
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits<T>>(Bits<T>(at[i]) << (8 * i));
  at += sizeof(T);
  return std::bit_cast<T>(bits);
}

// ---- Text

void WriteFixed(std::ostream& out, double value) {
  // The fixed notation stays set on the stream, but the width holds for one output only and is set
  // anew for each number. The number of decimals is whatever precision the stream has at the time.
  out << std::fixed;
  out.width(10);
  out << value;
}

void WriteThree(std::ostream& out, double a, double b, double c) {
  WriteFixed(out, a);
  out << ", ";
  WriteFixed(out, b);
  out << ", ";
  WriteFixed(out, c);
}

}  // namespace

// ---- JSON member helpers

void JsonWriteMemberUInt(Json::Value& object, const char* key, std::uint32_t value) {
  // Indexing a non-const object adds the key when it is absent, and an existing member is
  // overwritten.
  JsonSetUInt(object[key], value);
}

void JsonWriteMemberDouble(Json::Value& object, const char* key, double value) { JsonSetDouble(object[key], value); }

void JsonWriteMemberFileTime(Json::Value& object, const char* key, const FILETIME& value) {
  JsonSetFileTime(object[key], value);
}

void JsonWriteMemberBool(Json::Value& object, const char* key, bool value) { JsonSetBool(object[key], value); }

bool JsonReadMemberUInt(const Json::Value& object, const char* key, std::uint32_t& value) {
  // The kind is tested first because JsonCpp's isMember accepts only objects and null values.
  // Testing for the key as well keeps an absent member apart from one that is present but null.
  if (!object.isObject() || !object.isMember(key)) return false;
  return JsonGetUInt(object[key], value);
}

bool JsonReadMemberDouble(const Json::Value& object, const char* key, double& value) {
  if (!object.isObject() || !object.isMember(key)) return false;
  return JsonGetDouble(object[key], value);
}

bool JsonReadMemberFileTime(const Json::Value& object, const char* key, FILETIME& value) {
  if (!object.isObject() || !object.isMember(key)) return false;
  const Json::Value& member = object[key];
  // A file time is held as an object of its own; a number or string under the key is refused here.
  if (!member.isObject()) return false;
  return JsonGetFileTime(member, value);
}

bool JsonReadMemberBool(const Json::Value& object, const char* key, bool& value) {
  if (!object.isObject() || !object.isMember(key)) return false;
  return JsonGetBool(object[key], value);
}

// ---- StaticValuesAverage

StaticValuesAverage::StaticValuesAverage() : minimum(kInfinity), maximum(-kInfinity) {}

bool StaticValuesAverage::operator==(const StaticValuesAverage& other) const {
  // A plain comparison of NaN with NaN is false, so a slot holding one would differ even from its
  // own copy.
  return completed == other.completed && FileTimeEqual(begin, other.begin) && FileTimeEqual(end, other.end) &&
         count == other.count && EqualOrBothNaN(average, other.average) && EqualOrBothNaN(minimum, other.minimum) &&
         EqualOrBothNaN(maximum, other.maximum);
}

bool StaticValuesAverage::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  // The fields take 1 + 8 + 8 + 4 + 3 * 8 = 45 bytes, 4 less than the declared chunk size; the
  // live and fast-change chunks have the same difference. The chain stops at the first failure, so
  // End runs only after all fields are written.
  return writer.Begin(stream, kChunkSize) && stream.WriteU8(completed) && WriteFileTimeWords(stream, begin) &&
         WriteFileTimeWords(stream, end) && stream.WriteU32(count) && stream.WriteDouble(average) &&
         stream.WriteDouble(minimum) && stream.WriteDouble(maximum) && writer.End();
}

bool StaticValuesAverage::ReadChunk(m7100::Stream& stream) {
  ChunkReader reader;
  // Fields are read straight into the members: after a failure those before the failing one
  // already hold new values.
  const bool read = reader.Begin(stream) && reader.ReadU8(completed) && ReadFileTimeWords(reader, begin) &&
                    ReadFileTimeWords(reader, end) && reader.ReadU32(count) && reader.ReadDouble(average) &&
                    reader.ReadDouble(minimum) && reader.ReadDouble(maximum) && reader.End();
  // Done after a failed read too, so that the flag is 0 or 1 in either case and operator== can
  // compare it as a number.
  completed = completed != 0 ? 1 : 0;
  return read;
}

void StaticValuesAverage::WriteJson(Json::Value& object) const {
  JsonWriteMemberBool(object, "completed", completed != 0);
  JsonWriteMemberFileTime(object, "begin", begin);
  JsonWriteMemberFileTime(object, "end", end);
  JsonWriteMemberUInt(object, "cnt", count);
  JsonWriteMemberDouble(object, "avg", average);
  JsonWriteMemberDouble(object, "minimum", minimum);
  JsonWriteMemberDouble(object, "maximum", maximum);
}

bool StaticValuesAverage::ReadJson(const Json::Value& object) {
  // The flag byte passes through a bool, as the JSON member is one; without that member the byte
  // stays untouched.
  bool flag = completed != 0;
  if (JsonReadMemberBool(object, "completed", flag)) completed = flag ? 1 : 0;
  JsonReadMemberFileTime(object, "begin", begin);
  JsonReadMemberFileTime(object, "end", end);
  JsonReadMemberUInt(object, "cnt", count);
  JsonReadMemberDouble(object, "avg", average);
  JsonReadMemberDouble(object, "minimum", minimum);
  JsonReadMemberDouble(object, "maximum", maximum);
  return true;
}

void StaticValuesAverage::ToText(std::ostream& out) const {
  // Both words are 11 characters wide, which keeps the columns of successive slots aligned.
  out << (completed ? "  completed" : "uncompleted") << ", ";
  WriteFileTime(out, begin) << ", ";
  WriteFileTime(out, end) << ", ";
  out.width(4);
  out << count << ", ";
  // The precision outlasts this call. In the record's text the averages come first, so the live
  // and fast-change lines are printed with one decimal too; printed alone, those parts use the
  // caller's precision.
  out.precision(1);
  WriteThree(out, average, minimum, maximum);
}

// The caller provides kPackedSize bytes; there is no length check. The offsets are 0 for the flag,
// 1 and 9 for the times, 17 for the count and 21, 29 and 37 for the doubles, ending at 45.
void StaticValuesAverage::Pack(std::uint8_t* bytes) const {
  std::uint8_t* at = bytes;
  PutLE(at, completed);
  PutLE(at, begin.dwLowDateTime);
  PutLE(at, begin.dwHighDateTime);
  PutLE(at, end.dwLowDateTime);
  PutLE(at, end.dwHighDateTime);
  PutLE(at, count);
  PutLE(at, average);
  PutLE(at, minimum);
  PutLE(at, maximum);
}

void StaticValuesAverage::Unpack(const std::uint8_t* bytes) {
  const std::uint8_t* at = bytes;
  // A damaged record's flag byte other than 0 counts as set; held as 1, as every form
  // (the JSON one holds a bool) reads it back.
  completed = GetLE<std::uint8_t>(at) != 0 ? 1 : 0;
  begin.dwLowDateTime = GetLE<std::uint32_t>(at);
  begin.dwHighDateTime = GetLE<std::uint32_t>(at);
  end.dwLowDateTime = GetLE<std::uint32_t>(at);
  end.dwHighDateTime = GetLE<std::uint32_t>(at);
  count = GetLE<std::uint32_t>(at);
  average = GetLE<double>(at);
  minimum = GetLE<double>(at);
  maximum = GetLE<double>(at);
}

// ---- StaticValuesLive

StaticValuesLive::StaticValuesLive() : value(m7100::UndefinedValue()), minimum(kInfinity), maximum(-kInfinity) {}

bool StaticValuesLive::operator==(const StaticValuesLive& other) const {
  return FileTimeEqual(time, other.time) && EqualOrBothNaN(value, other.value) &&
         EqualOrBothNaN(minimum, other.minimum) && EqualOrBothNaN(maximum, other.maximum);
}

bool StaticValuesLive::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  // 8 bytes of time and three doubles make 32 of the 36 bytes declared.
  return writer.Begin(stream, kChunkSize) && WriteFileTimeWords(stream, time) && stream.WriteDouble(value) &&
         stream.WriteDouble(minimum) && stream.WriteDouble(maximum) && writer.End();
}

bool StaticValuesLive::ReadChunk(m7100::Stream& stream) {
  ChunkReader reader;
  // As the chain stops at the first failure, the later members keep their former values.
  return reader.Begin(stream) && ReadFileTimeWords(reader, time) && reader.ReadDouble(value) &&
         reader.ReadDouble(minimum) && reader.ReadDouble(maximum) && reader.End();
}

void StaticValuesLive::WriteJson(Json::Value& object) const {
  JsonWriteMemberFileTime(object, "time", time);
  // Inside the record this gives a "live" number within the "live" object; the two keys are on
  // different levels.
  JsonWriteMemberDouble(object, "live", value);
  JsonWriteMemberDouble(object, "minimum", minimum);
  JsonWriteMemberDouble(object, "maximum", maximum);
}

bool StaticValuesLive::ReadJson(const Json::Value& object) {
  JsonReadMemberFileTime(object, "time", time);
  JsonReadMemberDouble(object, "live", value);
  JsonReadMemberDouble(object, "minimum", minimum);
  JsonReadMemberDouble(object, "maximum", maximum);
  return true;
}

void StaticValuesLive::ToText(std::ostream& out) const {
  out << "live: ";
  WriteFileTime(out, time) << ", ";
  WriteThree(out, value, minimum, maximum);
  // This part ends its own line, unlike an average slot, whose line is ended by the record.
  out << '\n';
}

// ---- StaticValuesFastChange

StaticValuesFastChange::StaticValuesFastChange() : value(m7100::UndefinedValue()) {}

bool StaticValuesFastChange::operator==(const StaticValuesFastChange& other) const {
  return EqualOrBothNaN(value, other.value) && EqualOrBothNaN(warning, other.warning) &&
         EqualOrBothNaN(danger, other.danger);
}

bool StaticValuesFastChange::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  // Three doubles make 24 of the 28 bytes declared.
  return writer.Begin(stream, kChunkSize) && stream.WriteDouble(value) && stream.WriteDouble(warning) &&
         stream.WriteDouble(danger) && writer.End();
}

bool StaticValuesFastChange::ReadChunk(m7100::Stream& stream) {
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadDouble(value) && reader.ReadDouble(warning) &&
         reader.ReadDouble(danger) && reader.End();
}

void StaticValuesFastChange::WriteJson(Json::Value& object) const {
  JsonWriteMemberDouble(object, "live", value);
  JsonWriteMemberDouble(object, "warning", warning);
  JsonWriteMemberDouble(object, "danger", danger);
}

bool StaticValuesFastChange::ReadJson(const Json::Value& object) {
  // The present thresholds remain where the object has none, which for a new part are 2.0 and 4.0.
  JsonReadMemberDouble(object, "live", value);
  JsonReadMemberDouble(object, "warning", warning);
  JsonReadMemberDouble(object, "danger", danger);
  return true;
}

void StaticValuesFastChange::ToText(std::ostream& out) const {
  out << "fast change: ";
  WriteThree(out, value, warning, danger);
  out << '\n';
}

// ---- StaticValues

bool StaticValues::operator==(const StaticValues& other) const {
  // The slots are compared by position: the same averages in another order make a different
  // record.
  for (int i = 0; i < kAverageCount; ++i)
    if (averages[i] != other.averages[i]) return false;
  return live == other.live && fastChange == other.fastChange;
}

bool StaticValues::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  // The outer chunk is opened before the parts and closed after them, so its size covers theirs: 4
  // * 49 + 36 + 28 = 260, and 4 more make 264.
  if (!writer.Begin(stream, kChunkSize)) return false;
  for (const StaticValuesAverage& average : averages)
    if (!average.WriteChunk(stream)) return false;
  return live.WriteChunk(stream) && fastChange.WriteChunk(stream) && writer.End();
}

bool StaticValues::ReadChunk(m7100::Stream& stream) {
  ChunkReader reader;
  if (!reader.Begin(stream)) return false;
  // The end is tested before each part, so a record that stops after two slots fills these two and
  // leaves the other slots, live and fast change as they were.
  for (StaticValuesAverage& average : averages)
    if (!ReadPartIfInside(reader, stream, average)) return false;
  if (!ReadPartIfInside(reader, stream, live) || !ReadPartIfInside(reader, stream, fastChange)) return false;
  // A part that started inside is read whole by its own length even where an older
  // writer declared the record shorter; the stream then stays behind that part.
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  return !inside || reader.End();
}

void StaticValues::WriteJson(Json::Value& object) const {
  for (int i = 0; i < kAverageCount; ++i) {
    // Keys count from 1, "avg 1" to "avg 4", while the array counts from 0; ReadJson must build
    // them alike.
    const std::string key = "avg " + std::to_string(i + 1);
    Json::Value slot(Json::objectValue);
    averages[i].WriteJson(slot);
    // The whole member is replaced, so nothing of an earlier object under this key survives.
    object[key] = std::move(slot);
  }
  Json::Value livePart(Json::objectValue);
  live.WriteJson(livePart);
  object["live"] = std::move(livePart);
  Json::Value fastPart(Json::objectValue);
  fastChange.WriteJson(fastPart);
  object["fast change"] = std::move(fastPart);
}

bool StaticValues::ReadJson(const Json::Value& object) {
  // Anything but an object leaves the record unchanged and still counts as success.
  if (!object.isObject()) return true;
  for (int i = 0; i < kAverageCount; ++i) {
    const std::string key = "avg " + std::to_string(i + 1);
    if (object.isMember(key) && object[key].isObject()) averages[i].ReadJson(object[key]);
  }
  if (object.isMember("live") && object["live"].isObject()) live.ReadJson(object["live"]);
  if (object.isMember("fast change") && object["fast change"].isObject()) fastChange.ReadJson(object["fast change"]);
  return true;
}

void StaticValues::ToText(std::ostream& out) const {
  for (int i = 0; i < kAverageCount; ++i) {
    out << "avg " << (i + 1) << ": ";
    averages[i].ToText(out);
    out << '\n';
  }
  live.ToText(out);
  fastChange.ToText(out);
}

void StaticValues::Pack(std::uint8_t* bytes) const {
  std::uint8_t* at = bytes;
  for (const StaticValuesAverage& average : averages) {
    // Each slot is given its own start and moves only its own copy of the pointer, so the step to
    // the next slot is made here.
    average.Pack(at);
    at += StaticValuesAverage::kPackedSize;
  }
  // The four slots end at 4 * 45 = 180. The live part takes 32 bytes up to 212 and the fast-change
  // part 24 up to 236, which is kPackedSize.
  PutLE(at, live.time.dwLowDateTime);
  PutLE(at, live.time.dwHighDateTime);
  PutLE(at, live.value);
  PutLE(at, live.minimum);
  PutLE(at, live.maximum);
  PutLE(at, fastChange.value);
  PutLE(at, fastChange.warning);
  PutLE(at, fastChange.danger);
}

// Needs kPackedSize readable bytes and replaces all fields of the record; the order of the reads
// is that of Pack.
void StaticValues::Unpack(const std::uint8_t* bytes) {
  const std::uint8_t* at = bytes;
  for (StaticValuesAverage& average : averages) {
    average.Unpack(at);
    at += StaticValuesAverage::kPackedSize;
  }
  live.time.dwLowDateTime = GetLE<std::uint32_t>(at);
  live.time.dwHighDateTime = GetLE<std::uint32_t>(at);
  live.value = GetLE<double>(at);
  live.minimum = GetLE<double>(at);
  live.maximum = GetLE<double>(at);
  fastChange.value = GetLE<double>(at);
  fastChange.warning = GetLE<double>(at);
  fastChange.danger = GetLE<double>(at);
}
