/*
 * Checks the StaticValues record, made of four average slots, a live part and a fast change part,
 * in its chunk, JSON, text and packed forms. Sample gives the slots differing values, WriteRecord
 * and ReadRecord pass a record through a memory stream, and the tests patch the written bytes to
 * imitate shorter, longer and cut-off records. Reading changes only what the input holds, so the
 * state of the target before a read is part of what many tests check.
 */
#include "datamodel/records/StaticValues.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "core/io/JsonLayer.h"
#include "core/io/StreamMem.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads little-endian. The top byte is cast before the shift because it would otherwise be
// promoted to a signed int, where a value of 0x80 or more would reach the sign bit.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
double DoubleAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint64_t bits = 0;
  // Starts at the highest byte and shifts downwards, so the last byte in memory ends up as the top
  // of the bit pattern.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[at + i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
// Overwrites four bytes in place, low byte first; the tests use it to falsify length words in a
// finished record.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

FILETIME Ft(std::uint32_t low, std::uint32_t high) {
  FILETIME t;
  t.dwLowDateTime = low;
  t.dwHighDateTime = high;
  return t;
}

// A record with a distinct value in every field.
StaticValues Sample() {
  StaticValues v;
  // Each slot is shifted by its index, so a swapped or repeated slot shows up. The doubles have
  // exact binary forms, which lets the tests compare them with ==.
  for (int i = 0; i < 4; ++i) {
    StaticValuesAverage& a = v.averages[i];
    a.completed = i % 2;
    a.begin = Ft(0x11110000 + i, 0x01D00000 + i);
    a.end = Ft(0x22220000 + i, 0x01D10000 + i);
    a.count = 100 + i;
    a.average = 1.5 + i;
    a.minimum = -2.25 - i;
    a.maximum = 8.75 + i;
  }
  v.live.time = Ft(0x33330000, 0x01D20000);
  v.live.value = 3.5;
  v.live.minimum = 0.5;
  v.live.maximum = 9.5;
  v.fastChange.value = 1.25;
  v.fastChange.warning = 2.5;
  v.fastChange.danger = 5.0;
  return v;
}

std::vector<std::uint8_t> WriteRecord(const StaticValues& v) {
  // The buffer is larger than a record, so the position after writing gives the true size; the
  // unused filler is then cut off.
  std::vector<std::uint8_t> bytes(400, 0xEE);
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  EXPECT_TRUE(v.WriteChunk(stream));
  EXPECT_EQ(stream.Tell(), 264);
  bytes.resize(static_cast<std::size_t>(stream.Tell()));
  return bytes;
}

// Fields the bytes do not supply stay as they were in v. The end position and the error are
// optional and are also filled in after a failed read.
bool ReadRecord(std::vector<std::uint8_t> bytes, StaticValues& v, std::int64_t* end = nullptr, int* error = nullptr) {
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const bool ok = v.ReadChunk(stream);
  if (end) *end = stream.Tell();
  if (error) *error = stream.GetError();
  return ok;
}

TEST(StaticValues, DefaultsAreThoseOfANewRecord) {
  const StaticValues v;
  for (const StaticValuesAverage& a : v.averages) {
    EXPECT_EQ(a.completed, 0);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.average, 0.0);
    // The empty range runs from plus to minus infinity, so any finite value lies below the minimum
    // and above the maximum.
    EXPECT_EQ(a.minimum, kInf);
    EXPECT_EQ(a.maximum, -kInf);
  }
  EXPECT_EQ(v.live.value, DBL_MAX);
  EXPECT_EQ(v.live.minimum, kInf);
  EXPECT_EQ(v.live.maximum, -kInf);
  EXPECT_EQ(v.fastChange.value, DBL_MAX);
  EXPECT_EQ(v.fastChange.warning, 2.0);
  EXPECT_EQ(v.fastChange.danger, 4.0);
  // 264 is 4 for the record's length, 4 * 49 for the slots, 36 for the live part and 28 for the
  // fast change. A slot's 49 are 4 for its own length, 1 for completed, 2 * 8 for the times, 4 for
  // the count and 3 * 8 for the doubles.
  EXPECT_EQ(StaticValues::GetChunkSize(), 264u);
  EXPECT_EQ(StaticValuesAverage::GetChunkSize(), 49u);
  EXPECT_EQ(StaticValuesAverage::GetChunkSize(3), 147u);
  EXPECT_EQ(StaticValuesAverage::GetChunkSize(0), 0u);
}

TEST(StaticValues, ChunkLayoutIsByteExact) {
  const std::vector<std::uint8_t> b = WriteRecord(Sample());
  ASSERT_EQ(b.size(), 264u);
  EXPECT_EQ(U32At(b, 0), 264u);
  for (int i = 0; i < 4; ++i) {
    // Offset of slot i from the first one, which starts at byte 4 behind the record length. The
    // completed flag is a single byte, so the fields after it are unaligned.
    const std::size_t s = 49 * i;
    EXPECT_EQ(U32At(b, 4 + s), 49u) << i;
    EXPECT_EQ(b[8 + s], i % 2) << i;
    EXPECT_EQ(U32At(b, 9 + s), 0x11110000u + i);
    EXPECT_EQ(U32At(b, 13 + s), 0x01D00000u + i);
    EXPECT_EQ(U32At(b, 17 + s), 0x22220000u + i);
    EXPECT_EQ(U32At(b, 21 + s), 0x01D10000u + i);
    EXPECT_EQ(U32At(b, 25 + s), 100u + i);
    EXPECT_EQ(DoubleAt(b, 29 + s), 1.5 + i);
    EXPECT_EQ(DoubleAt(b, 37 + s), -2.25 - i);
    EXPECT_EQ(DoubleAt(b, 45 + s), 8.75 + i);
  }
  EXPECT_EQ(U32At(b, 200), 36u);
  EXPECT_EQ(U32At(b, 204), 0x33330000u);
  EXPECT_EQ(U32At(b, 208), 0x01D20000u);
  EXPECT_EQ(DoubleAt(b, 212), 3.5);
  EXPECT_EQ(DoubleAt(b, 220), 0.5);
  EXPECT_EQ(DoubleAt(b, 228), 9.5);
  EXPECT_EQ(U32At(b, 236), 28u);
  EXPECT_EQ(DoubleAt(b, 240), 1.25);
  EXPECT_EQ(DoubleAt(b, 248), 2.5);
  EXPECT_EQ(DoubleAt(b, 256), 5.0);
}

TEST(StaticValues, ChunkRoundTripKeepsInfinitiesNoValueAndNaN) {
  // The target starts with sample values, so the defaults found afterwards must have been read and
  // cannot be left over from construction.
  StaticValues back = Sample();
  ASSERT_TRUE(ReadRecord(WriteRecord(StaticValues()), back));
  EXPECT_EQ(back, StaticValues());
  EXPECT_EQ(back.averages[2].minimum, kInf);
  EXPECT_EQ(back.live.value, DBL_MAX);

  StaticValues withNaN = Sample();
  withNaN.averages[1].average = kNaN;
  withNaN.live.maximum = -kInf;
  StaticValues read;
  ASSERT_TRUE(ReadRecord(WriteRecord(withNaN), read));
  EXPECT_TRUE(std::isnan(read.averages[1].average));
  // This works with a NaN inside because the record's equality treats two NaN values as equal.
  EXPECT_EQ(read, withNaN);
}

TEST(StaticValues, ShortRecordKeepsTheMissingTail) {
  // An older writer's record of declared length 204: the slots and the live part.
  std::vector<std::uint8_t> b = WriteRecord(Sample());
  // The slots end at 4 + 4 * 49 = 200, so a length of 204 reaches past the live part's own length
  // word but not to the fast change at 236.
  PutU32(b, 0, 204);
  StaticValues v;
  ASSERT_TRUE(ReadRecord(b, v));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v.averages[i], Sample().averages[i]);
  EXPECT_EQ(v.live, Sample().live);
  EXPECT_EQ(v.fastChange.value, DBL_MAX);
  EXPECT_EQ(v.fastChange.warning, 2.0);
  EXPECT_EQ(v.fastChange.danger, 4.0);

  // Only two slots declared: slots 3 and 4 and both parts keep their values.
  PutU32(b, 0, 4 + 2 * 49);
  StaticValues two;
  std::int64_t end = 0;
  ASSERT_TRUE(ReadRecord(b, two, &end));
  EXPECT_EQ(end, 102);
  EXPECT_EQ(two.averages[1], Sample().averages[1]);
  EXPECT_EQ(two.averages[2], StaticValuesAverage());
  EXPECT_EQ(two.live, StaticValuesLive());
}

TEST(StaticValues, LongerRecordAndLongerSlotAreSkippedToTheirEnd) {
  std::vector<std::uint8_t> b = WriteRecord(Sample());
  b.insert(b.end(), {1, 2, 3, 4, 5, 6});
  PutU32(b, 0, 270);
  StaticValues v;
  std::int64_t end = 0;
  ASSERT_TRUE(ReadRecord(b, v, &end));
  EXPECT_EQ(end, 270);
  EXPECT_EQ(v, Sample());

  // A slot that grew by 3 bytes: the next slot is read from behind them.
  std::vector<std::uint8_t> c = WriteRecord(Sample());
  // Byte 53 is the end of the first slot, 4 + 49. Both enclosing lengths have to grow by the same
  // 3 bytes, the slot to 52 and the record to 267; they lie before the insertion point, so their
  // offsets do not move.
  c.insert(c.begin() + 53, {9, 9, 9});
  PutU32(c, 4, 52);
  PutU32(c, 0, 267);
  StaticValues w;
  ASSERT_TRUE(ReadRecord(c, w, &end));
  EXPECT_EQ(end, 267);
  EXPECT_EQ(w, Sample());
}

TEST(StaticValues, TruncatedRecordFailsWithSizeError) {
  std::vector<std::uint8_t> b = WriteRecord(Sample());
  // The third slot covers bytes 102 to 150, so 150 bytes lack just the last byte of its maximum.
  b.resize(150);  // ends inside the third slot
  StaticValues v;
  int error = 0;
  EXPECT_FALSE(ReadRecord(b, v, nullptr, &error));
  EXPECT_EQ(error, 20);
  // A failed read does not roll back: the slots read before the cut stay in the target.
  EXPECT_EQ(v.averages[1], Sample().averages[1]);
}

TEST(StaticValues, WriteStopsAtTheFirstFailingField) {
  // The length and two slots need 4 + 2 * 49 = 102 bytes, so the space runs out inside the second
  // slot.
  std::vector<std::uint8_t> bytes(100, 0);
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), 100);
  EXPECT_FALSE(Sample().WriteChunk(stream));
  EXPECT_NE(stream.GetError(), 0);
}

TEST(StaticValues, EqualityFieldByField) {
  StaticValues a = Sample();
  StaticValues b = Sample();
  a.averages[0].minimum = kNaN;
  b.averages[0].minimum = kNaN;
  a.live.value = kNaN;
  b.live.value = kNaN;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(nullptr));

  // Each check changes one field of c and then resets c from b, so a difference can come from that
  // field only.
  StaticValues c = b;
  c.averages[3].end.dwHighDateTime += 1;
  EXPECT_TRUE(a != c);
  c = b;
  c.averages[2].count += 1;
  EXPECT_NE(a, c);
  c = b;
  c.live.time.dwLowDateTime ^= 1;
  EXPECT_NE(a, c);
  c = b;
  // NaN equals only another NaN, not the 5.0 on the other side.
  c.fastChange.danger = kNaN;
  EXPECT_NE(a, c);
  c = b;
  c.averages[0].completed = 1 - c.averages[0].completed;
  EXPECT_NE(a, c);
}

// Passes the value through real JSON text, so a reader sees the types the parser produces and not
// those the writer stored.
Json::Value ThroughText(const Json::Value& value) {
  std::string text;
  JsonToCompactString(value, text);
  Json::Value parsed;
  JsonParseString(text, parsed);
  return parsed;
}

TEST(StaticValues, JsonRoundTripCarriesNaNAndInfinitiesAsStrings) {
  StaticValues v = Sample();
  v.averages[0].minimum = kNaN;
  v.averages[1].maximum = kInf;
  v.averages[2].average = -kInf;
  v.live.value = DBL_MAX;
  Json::Value json;
  v.WriteJson(json);

  // JSON has no number form for NaN or the infinities, so they are written as strings. The member
  // names count from 1, so avg 1 is averages[0].
  EXPECT_EQ(json["avg 1"]["minimum"].asString(), "NaN");
  EXPECT_EQ(json["avg 2"]["maximum"].asString(), "Infinity");
  EXPECT_EQ(json["avg 3"]["avg"].asString(), "-Infinity");
  EXPECT_EQ(json["avg 4"]["cnt"].asUInt(), 103u);
  EXPECT_TRUE(json["avg 2"]["completed"].asBool());
  EXPECT_EQ(json["avg 1"]["begin"]["low"].asUInt(), 0x11110000u);
  EXPECT_EQ(json["avg 1"]["begin"]["high"].asUInt(), 0x01D00000u);
  EXPECT_TRUE(json["avg 1"]["begin"]["text"].isString());
  EXPECT_EQ(json["live"]["time"]["low"].asUInt(), 0x33330000u);
  EXPECT_EQ(json["live"]["minimum"].asDouble(), 0.5);
  EXPECT_EQ(json["fast change"]["warning"].asDouble(), 2.5);
  EXPECT_EQ(json["fast change"]["danger"].asDouble(), 5.0);

  StaticValues back;
  EXPECT_TRUE(back.ReadJson(ThroughText(json)));
  EXPECT_EQ(back, v);
  EXPECT_TRUE(std::isnan(back.averages[0].minimum));
  EXPECT_EQ(back.averages[1].maximum, kInf);
  EXPECT_EQ(back.live.value, DBL_MAX);

  // A default record survives the text form too.
  Json::Value defaults;
  StaticValues().WriteJson(defaults);
  StaticValues fromDefaults = Sample();
  fromDefaults.ReadJson(ThroughText(defaults));
  EXPECT_EQ(fromDefaults, StaticValues());
}

TEST(StaticValues, JsonReadTakesOnlyPresentMembersOfTheRightType) {
  Json::Value json;
  Sample().WriteJson(json);
  json.removeMember("fast change");
  // Each of these edits damages one member, and the preset values below differ from the sample, so
  // a field that wrongly took its input would show.
  json["avg 2"]["cnt"] = "seven";
  json["avg 3"]["avg"] = "much";
  json["avg 4"]["completed"] = 5.5;
  json["avg 1"]["begin"].removeMember("high");
  json["live"]["time"] = 12;

  StaticValues v;
  v.fastChange.warning = 7.0;
  v.averages[1].count = 42;
  v.averages[2].average = 6.0;
  v.averages[0].begin = Ft(1, 2);
  v.live.time = Ft(3, 4);
  EXPECT_TRUE(v.ReadJson(json));
  EXPECT_EQ(v.averages[1].count, 42u);
  // A bad count does not stop the other members of the same slot from being read.
  EXPECT_EQ(v.averages[1].average, Sample().averages[1].average);
  EXPECT_EQ(v.averages[2].average, 6.0);
  EXPECT_EQ(v.averages[3].completed, 0);
  EXPECT_EQ(v.averages[0].begin.dwLowDateTime, 0x11110000u);
  // The high word keeps its preset although the time's text member is still there, so times are
  // restored from low and high and not from the text.
  EXPECT_EQ(v.averages[0].begin.dwHighDateTime, 2u);
  EXPECT_EQ(v.live.time.dwLowDateTime, 3u);
  EXPECT_EQ(v.live.value, 3.5);
  EXPECT_EQ(v.fastChange.warning, 7.0);
  EXPECT_EQ(v.fastChange.value, DBL_MAX);

  StaticValues untouched = Sample();
  // A value that is not an object also returns true, so the result does not tell whether anything
  // was read.
  EXPECT_TRUE(untouched.ReadJson(Json::Value("not an object")));
  EXPECT_EQ(untouched, Sample());
}

TEST(StaticValues, SlotTextsHaveTheSameWidth) {
  std::ostringstream open;
  StaticValuesAverage().ToText(open);
  EXPECT_EQ(open.str(),
            "uncompleted, 1601-01-01 00:00:00, 1601-01-01 00:00:00,    0,        0.0,        inf,       -inf");

  StaticValuesAverage closed;
  closed.completed = 1;
  closed.count = 12;
  // 1.25 lies exactly between two one-decimal values and is expected to round to the even digit,
  // 1.2. A zero FILETIME is the start of 1601, hence the dates below.
  closed.average = 1.25;
  closed.minimum = -0.5;
  closed.maximum = 123.46;
  std::ostringstream done;
  closed.ToText(done);
  EXPECT_EQ(done.str(),
            "  completed, 1601-01-01 00:00:00, 1601-01-01 00:00:00,   12,        1.2,       -0.5,      123.5");
  EXPECT_EQ(done.str().size(), open.str().size());
}

TEST(StaticValues, RecordTextKeepsOneDecimalOnEveryLine) {
  StaticValues v;
  v.live.value = 3.25;
  v.live.minimum = 1.0;
  v.live.maximum = 4.0;
  v.fastChange.value = 0.5;
  std::ostringstream out;
  v.ToText(out);
  const std::string slot =
      ": uncompleted, 1601-01-01 00:00:00, 1601-01-01 00:00:00,    0,        0.0,        inf,       -inf\n";
  EXPECT_EQ(out.str(), "avg 1" + slot + "avg 2" + slot + "avg 3" + slot + "avg 4" + slot +
                           "live: 1601-01-01 00:00:00,        3.2,        1.0,        4.0\n"
                           "fast change:        0.5,        2.0,        4.0\n");
}

TEST(StaticValues, PackedLayoutIs236Bytes) {
  const StaticValues v = Sample();
  // The four extra bytes are a guard: the one at 236 must still be 0xAB after Pack.
  std::vector<std::uint8_t> b(StaticValues::kPackedSize + 4, 0xAB);
  v.Pack(b.data());
  EXPECT_EQ(b[236], 0xAB);
  // The packed form has no length words, so a slot takes 45 bytes instead of 49 and the total is 4
  // * 45 + 32 + 24 = 236. The live part starts at 180 and the fast change at 212.
  EXPECT_EQ(b[45], 1);  // slot 2 completed
  EXPECT_EQ(U32At(b, 45 + 17), 101u);
  EXPECT_EQ(DoubleAt(b, 135 + 37), 8.75 + 3);
  EXPECT_EQ(U32At(b, 180), 0x33330000u);
  EXPECT_EQ(DoubleAt(b, 188), 3.5);
  EXPECT_EQ(DoubleAt(b, 212), 1.25);
  EXPECT_EQ(DoubleAt(b, 228), 5.0);
  StaticValues back;
  // Unpack receives only a pointer, so the caller must supply the full kPackedSize bytes.
  back.Unpack(b.data());
  EXPECT_EQ(back, v);
}

}  // namespace
