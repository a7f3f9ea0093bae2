/*
 * Pins down how the AC, DC and tacho sensor records behave: their defaults, their byte layout in a
 * stream, comparison, and conversion to and from the general list entry. Layout tests build the
 * expected bytes by hand with LeBytes and compare them with what WriteChunk leaves, while read
 * tests feed hand-built bytes to ReadChunk through ReadChunkFrom. Each chunk starts with its own
 * length, and this length decides which fields are read and where the next chunk begins. Records
 * from the two Odd helpers are filled with values other than the defaults, so a field that was not
 * reset, not read or wrongly overwritten shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/SensorChunkBytes.h"
#include "datamodel/sensors/SensorList.h"
#include "datamodel/sensors/Sensors.h"

using namespace std::string_literals;
using pm::test::LeBytes;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The bytes a record's WriteChunk leaves in a fresh stream; the write must succeed.
template <class Record>
std::string ChunkOf(Record& record) {
  // The filler is not zero, so a byte that WriteChunk steps over without writing shows up as 0x77
  // in the comparison instead of passing for a zero field. 1024 bytes leave ample room: the
  // longest chunk written here is an AC record with a 127-byte name, 62 + 127 = 189 bytes.
  std::string block(1024, '\x77');
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  EXPECT_TRUE(record.WriteChunk(stream));
  EXPECT_EQ(stream.GetError(), 0);
  // The stream works directly on the block, so the result is cut from the block at the write
  // position. A record that writes too few or too many bytes therefore gives a string of the wrong
  // length.
  return block.substr(0, static_cast<std::size_t>(stream.Tell()));
}

// What a read left behind: the return value of ReadChunk, the stream's error code and the position
// where the stream stopped. The position tells whether the reader ended exactly at the chunk's
// declared end.
struct ReadResult {
  bool ok = false;
  int error = 0;
  std::int64_t position = 0;
};

// Reads the record from the bytes into a record that holds other values first, so that
// a reader that forgot to start from the defaults is caught.
template <class Record>
ReadResult ReadChunkFrom(std::string bytes, Record& record) {
  // The stream reads from the by-value parameter, which stays alive until the function returns.
  // Only plain values go into the result, so nothing in it refers to the stream or the bytes
  // afterwards.
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ReadResult result;
  result.ok = record.ReadChunk(stream);
  result.error = stream.GetError();
  result.position = stream.Tell();
  return result;
}

// snprintf cuts a longer name to kSensorNameSize - 1 bytes and still terminates it. The "%s"
// format keeps a percent sign in a name from being read as a format. The field arrives as a bare
// pointer, so it must really be kSensorNameSize bytes long.
void SetName(char* field, const std::string& name) { std::snprintf(field, kSensorNameSize, "%s", name.c_str()); }

// Each field set here differs from its default, for example icp 0 against 1 and axis 9 against 0.
// Tests rely on that: a change to a default that made the two equal would quietly weaken them.
AcSensor OddAcSensor() {
  AcSensor sensor;
  sensor.leadingWord = 0xDEADBEEF;
  sensor.icp = 0;
  sensor.sensitivity = 7.0f;
  sensor.position = 33.0f;
  sensor.unit = m7100::Unit(2, 6);
  sensor.dcGapChannel = 2;
  SetName(sensor.name, "Old");
  sensor.axis = 9;
  return sensor;
}

DcSensor OddDcSensor() {
  DcSensor sensor;
  sensor.sensitivity = 5.0f;
  sensor.offset = 3.0f;
  sensor.position = 12.0f;
  sensor.unit = m7100::Unit(13, 4);
  SetName(sensor.name, "Old");
  sensor.axis = 4;
  return sensor;
}

// Checks the fields that come after the sensitivity in the chunk, in chunk order. It serves both a
// freshly built record and one read from a chunk that stops right after the sensitivity.
void ExpectDefaultAcTail(const AcSensor& sensor) {
  EXPECT_EQ(sensor.position, pm::test::kLargestFloat);
  EXPECT_EQ(sensor.unit, m7100::Unit(8, 4));
  EXPECT_EQ(sensor.dcGapChannel, 255);
  EXPECT_STREQ(sensor.name, "");
  EXPECT_EQ(sensor.axis, 0u);
}

}  // namespace

TEST(Sensors, Defaults) {
  const AcSensor ac;
  // The size member is not the chunk length: a default AC record has 192 here but takes 62 bytes
  // in a stream. Reading a chunk leaves it at 192, as the round trip test checks.
  EXPECT_EQ(ac.size, 192u);
  EXPECT_EQ(ac.leadingWord, 0u);
  EXPECT_EQ(ac.icp, 1);
  EXPECT_EQ(ac.sensitivity, 100.0f);
  ExpectDefaultAcTail(ac);

  const DcSensor dc;
  EXPECT_EQ(dc.size, 184u);
  EXPECT_EQ(dc.sensitivity, 1.0f);
  EXPECT_EQ(dc.offset, 0.0f);
  EXPECT_EQ(dc.position, pm::test::kLargestFloat);
  EXPECT_EQ(dc.unit, m7100::Unit(12, 5));
  EXPECT_STREQ(dc.name, "");
  EXPECT_EQ(dc.axis, 0u);

  const TachoSensor tacho;
  EXPECT_EQ(tacho.size, 40u);
  EXPECT_EQ(tacho.triggerLevel, 1.0f);
  EXPECT_EQ(tacho.oldPulseCount, 1);
  EXPECT_EQ(tacho.pulsesPerRotation, 1.0);
  EXPECT_EQ(tacho.minSpeed, 0.5);
  EXPECT_EQ(tacho.triggerEdge, 1);

  const Sensor entry;
  EXPECT_EQ(entry.icp, 0);
  EXPECT_EQ(entry.sensitivity, 1.0f);
  EXPECT_EQ(entry.offset, 0.0f);
  EXPECT_EQ(entry.unit.id, 0u);
  EXPECT_EQ(entry.unit.prefix, 4u);
  EXPECT_STREQ(entry.name, "");
}

// ---- Chunk layouts, byte for byte

TEST(Sensors, ChunksMatchTheDocumentedLayout) {
  AcSensor defaultAc;
  // The fixed part of an AC chunk is 4 length + 4 leading word + 1 icp + 4 sensitivity + 4
  // position + 36 unit + 1 gap channel + 4 name count + 4 axis = 62 bytes. The name's bytes come
  // on top, without a terminator.
  EXPECT_EQ(defaultAc.GetChunkSize(), 62u);
  EXPECT_EQ(ChunkOf(defaultAc), pm::test::DefaultAcSensorChunk());
  DcSensor defaultDc;
  EXPECT_EQ(defaultDc.GetChunkSize(), 60u);
  EXPECT_EQ(ChunkOf(defaultDc), pm::test::DefaultDcSensorChunk());

  AcSensor ac = OddAcSensor();
  SetName(ac.name, "Accel \xc3\xa9");  // 8 UTF-8 bytes
  // The count is in bytes, not characters: "Accel " gives 6 and the accented letter 2, so 62 + 8 =
  // 70.
  EXPECT_EQ(ac.GetChunkSize(), 70u);
  EXPECT_EQ(ChunkOf(ac), LeBytes()
                             .U32(70)
                             .U32(0xDEADBEEF)
                             .U8(0)
                             .F32(7.0f)
                             .F32(33.0f)
                             .Unit(2, 6)
                             .U8(2)
                             .Name("Accel \xc3\xa9")
                             .U32(9)
                             .str());

  DcSensor dc = OddDcSensor();
  EXPECT_EQ(dc.GetChunkSize(), 63u);
  EXPECT_EQ(ChunkOf(dc),
            LeBytes().U32(63).F32(5.0f).F32(3.0f).F32(12.0f).Unit(13, 4).Name("Old").U32(4).str());

  // The old pulse count is always written as 1, and left so in the record.
  TachoSensor tacho;
  tacho.triggerLevel = 2.5f;
  // The reader takes a positive old count when the double is 1.0. Writing a stale 60 beside a true
  // 1.0 would thus turn into 60 pulses at the next read, which the fixed 1 prevents.
  tacho.oldPulseCount = 60;
  tacho.pulsesPerRotation = 3.0;
  tacho.minSpeed = 0.25;
  tacho.triggerEdge = 0;
  // Called on the type, since a tacho chunk has no name and so no varying part: 4 + 4 + 4 + 8 + 8
  // + 4 = 32 bytes.
  EXPECT_EQ(TachoSensor::GetChunkSize(), 32u);
  EXPECT_EQ(ChunkOf(tacho), LeBytes().U32(32).F32(2.5f).I32(1).F64(3.0).F64(0.25).I32(0).str());
  EXPECT_EQ(tacho.oldPulseCount, 1);
  TachoSensor defaultTacho;
  EXPECT_EQ(ChunkOf(defaultTacho), pm::test::DefaultTachoSensorChunk());
}

TEST(Sensors, ChunksRoundTrip) {
  AcSensor ac = OddAcSensor();
  SetName(ac.name, std::string(127, 'n'));  // the longest name the field holds
  AcSensor acBack;
  ASSERT_TRUE(ReadChunkFrom(ChunkOf(ac), acBack).ok);
  EXPECT_EQ(acBack, ac);
  EXPECT_EQ(acBack.leadingWord, 0xDEADBEEF);  // stored though not compared
  EXPECT_EQ(acBack.size, 192u);

  DcSensor dc = OddDcSensor();
  // Gives the unit content beyond its two constructor numbers, so that the DC chunk is also
  // written and read with a named unit.
  dc.unit.SetUserName("bar(g)", 65001);
  DcSensor dcBack;
  ASSERT_TRUE(ReadChunkFrom(ChunkOf(dc), dcBack).ok);
  EXPECT_EQ(dcBack, dc);

  TachoSensor tacho;
  // The value must differ from 1.0 to test the double alone, because at 1.0 the reader would also
  // look at the old whole-number count.
  tacho.pulsesPerRotation = 2.5;
  tacho.minSpeed = 1.0;
  TachoSensor tachoBack;
  tachoBack.triggerEdge = 7;
  ASSERT_TRUE(ReadChunkFrom(ChunkOf(tacho), tachoBack).ok);
  EXPECT_EQ(tachoBack, tacho);
}

// ---- Older and newer chunks

TEST(Sensors, ShorterOlderChunksKeepTheDefaults) {
  // An AC chunk that ends after the sensitivity field.
  AcSensor ac = OddAcSensor();
  // The declared length is 4 + 4 + 1 + 4 = 13, and the two 0x99 bytes lie behind it. A reader that
  // went by the data left in the stream instead of the length would take them as the start of the
  // position, and would not stop at 13.
  const std::string shortAc = LeBytes().U32(13).U32(5).U8(0).F32(50.0f).str() + "\x99\x99"s;
  const ReadResult r = ReadChunkFrom(shortAc, ac);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.position, 13);
  EXPECT_EQ(ac.leadingWord, 5u);
  EXPECT_EQ(ac.icp, 0);
  EXPECT_EQ(ac.sensitivity, 50.0f);
  ExpectDefaultAcTail(ac);

  // A DC chunk without name and axis.
  DcSensor dc = OddDcSensor();
  // 4 length + 3 floats of 4 + 36 unit = 52 bytes, so the chunk ends just before the name count. A
  // missing count must read as an empty name, not as an error.
  const std::string shortDc = LeBytes().U32(52).F32(2.0f).F32(1.5f).F32(45.0f).Unit(12, 4).str();
  ASSERT_TRUE(ReadChunkFrom(shortDc, dc).ok);
  EXPECT_EQ(dc.sensitivity, 2.0f);
  EXPECT_EQ(dc.offset, 1.5f);
  EXPECT_EQ(dc.position, 45.0f);
  EXPECT_EQ(dc.unit, m7100::Unit(12, 4));
  EXPECT_STREQ(dc.name, "");
  EXPECT_EQ(dc.axis, 0u);
}

// Tacho records hold the pulses per rotation twice, as an old int and as a later double. The int
// wins only if the double is absent or 1.0 and the int is positive: int 60 with double 1.0 gives
// 60, but int 60 with double 2.0 stays 2.
TEST(Sensors, TachoPulseCountOfOlderRecords) {
  struct Case {
    const char* what;
    std::string bytes;
    double pulses;
    double minSpeed;
  };
  const Case cases[] = {
      {"double 1.0 and int 60", LeBytes().U32(32).F32(1.0f).I32(60).F64(1.0).F64(0.5).I32(1).str(), 60.0, 0.5},
      {"before the double existed", LeBytes().U32(12).F32(1.5f).I32(4).str(), 4.0, 0.5},
      {"a newer record keeps its own value", LeBytes().U32(32).F32(1.0f).I32(60).F64(2.0).F64(0.5).I32(1).str(),
       2.0, 0.5},
      // A count that would give a speed divided by 0 (or below it) is not taken.
      {"int 0", LeBytes().U32(32).F32(1.0f).I32(0).F64(1.0).F64(3.0).I32(1).str(), 1.0, 3.0},
      {"int -5", LeBytes().U32(12).F32(1.0f).I32(-5).str(), 1.0, 0.5},
  };
  for (const Case& c : cases) {
    TachoSensor tacho;
    // A value that is neither the default nor in one of the cases. The 12-byte chunks end before
    // the minimum speed, so getting 0.5 proves that the reader went back to the defaults first.
    tacho.minSpeed = 9.0;
    EXPECT_TRUE(ReadChunkFrom(c.bytes, tacho).ok) << c.what;
    EXPECT_EQ(tacho.pulsesPerRotation, c.pulses) << c.what;
    EXPECT_EQ(tacho.minSpeed, c.minSpeed) << c.what;
  }
}

TEST(Sensors, NewerLongerChunksAreSkippedToTheirEnd) {
  // A DC chunk with 6 more bytes, then a default AC chunk that must be read from its place.
  const std::string bytes = LeBytes()
                                .U32(66)
                                .F32(2.0f)
                                .F32(0.0f)
                                .F32(1.0f)
                                .Unit(12, 5)
                                .Name("")
                                .U32(3)
                                .Text("newfld")
                                .Text(pm::test::DefaultAcSensorChunk())
                                .str();
  // The stream needs a writable buffer and bytes is const, hence the copy. ReadChunkFrom does not
  // fit here, as both records must be read from one stream in turn.
  std::string block = bytes;
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  DcSensor dc;
  ASSERT_TRUE(dc.ReadChunk(stream));
  // The known DC fields end at 60 and the 6 bytes of "newfld" bring the chunk to 66. Stopping at
  // 60 would make the AC read take "newf" for its length.
  EXPECT_EQ(stream.Tell(), 66);
  EXPECT_EQ(dc.axis, 3u);
  AcSensor ac = OddAcSensor();
  ASSERT_TRUE(ac.ReadChunk(stream));
  EXPECT_EQ(ac, AcSensor());
}

// ---- Damaged chunks

TEST(Sensors, LongNameCountsTakeTheFieldAndSkipTheRest) {
  // A name of 200 bytes: 127 are taken, and the axis after it is still found.
  const std::string longName = std::string(120, 'a') + std::string(80, 'b');
  // The length counts the whole name, 62 + 200 = 262, though only 127 bytes fit the field. The
  // reader must step over the other 73, or it would take the axis from the middle of the name. The
  // kept part is 120 times a and 7 times b, which shows that the front is kept.
  const std::string bytes =
      LeBytes().U32(62 + 200).U32(0).U8(1).F32(100.0f).F32(0.0f).Unit(8, 4).U8(255).Name(longName).U32(2).str();
  AcSensor ac;
  const ReadResult r = ReadChunkFrom(bytes, ac);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.position, 262);
  EXPECT_EQ(std::string(ac.name), longName.substr(0, 127));
  EXPECT_EQ(ac.axis, 2u);

  // Exactly 128 bytes: the last one is dropped, the name stays terminated.
  const std::string name128(128, 'x');
  DcSensor dc;
  ASSERT_TRUE(ReadChunkFrom(LeBytes().U32(60 + 128).F32(1).F32(0).F32(0).Unit(12, 5).Name(name128).U32(6).str(), dc)
                  .ok);
  EXPECT_EQ(std::string(dc.name), std::string(127, 'x'));
  EXPECT_EQ(dc.axis, 6u);
}

TEST(Sensors, DamagedChunksFailWithSizeError) {
  // The AC fields between the length word and the name count, 4 + 1 + 4 + 4 + 36 + 1 = 50 bytes.
  // With the length and the count 58 bytes are used, so a chunk declared as 66 leaves 8 for name
  // and axis, and a count of 40 cannot fit.
  const std::string acHead = LeBytes().U32(0).U8(1).F32(100.0f).F32(0.0f).Unit(8, 4).U8(255).str();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      // A name count running past the chunk, or far past the data.
      {"count past the chunk", LeBytes().U32(66).Text(acHead).U32(40).Text(std::string(40, 'n')).U32(0).str()},
      {"count of 4 GiB", LeBytes().U32(66).Text(acHead).U32(0xFFFFFFFF).U32(0).str()},
      // The chunk promises more than the data hold: they end inside the sensitivity.
      {"data end inside a field", LeBytes().U32(62).U32(0).U8(1).U8(0).U8(0).str()},
      // The chunk promises a name that the data do not hold.
      {"data end inside the name", LeBytes().U32(262).Text(acHead).U32(200).Text("abc").str()},
  };
  for (const Case& c : cases) {
    AcSensor ac;
    const ReadResult r = ReadChunkFrom(c.bytes, ac);
    EXPECT_FALSE(r.ok) << c.what;
    // Even when the data run out in mid-field the code is StructSizeError, not the stream's Eof:
    // once the length word has been read, a shortfall is an error of the chunk.
    EXPECT_EQ(r.error, m7100::StructSizeError) << c.what;
  }
  // Fields read before the failure stay; the later ones keep their defaults.
  AcSensor ac = OddAcSensor();
  // The starting record has position 33, name "Old" and axis 9. Position 0 comes from the bytes,
  // while the empty name and axis 0 can only come from the reset made before the failing count.
  ReadChunkFrom(LeBytes().U32(66).Text(acHead).U32(0xFFFFFFFF).U32(5).str(), ac);
  EXPECT_EQ(ac.position, 0.0f);
  EXPECT_STREQ(ac.name, "");
  EXPECT_EQ(ac.axis, 0u);

  // No length word at all: the stream's own code.
  TachoSensor tacho;
  // Two bytes cannot hold the four-byte length. The s suffix matters: a plain literal would end at
  // its zero byte and leave a string of one byte.
  const ReadResult r = ReadChunkFrom("\x20\x00"s, tacho);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, m7100::Eof);
}

TEST(Sensors, WriteIntoAFullStreamFails) {
  std::string block(40, '\0');
  m7100::StreamMem stream;
  // A default AC chunk needs 62 bytes, so the write runs out of room at 40 and must report it
  // instead of returning true for a partial chunk.
  ASSERT_TRUE(stream.Attach(block.data(), 40));
  AcSensor ac;
  EXPECT_FALSE(ac.WriteChunk(stream));
  EXPECT_EQ(stream.GetError(), m7100::Eof);
}

// ---- Comparisons

TEST(Sensors, EqualityLeavesOutTheLeadingWordOnly) {
  const AcSensor base = OddAcSensor();
  AcSensor other = base;
  other.leadingWord = 1;
  // The size member is left out of the comparison too, so two records may be equal and still
  // differ in it.
  other.size = 0;
  EXPECT_TRUE(other == base);
  // Changes one field of a fresh copy of base at a time, so each line stands for its field alone
  // and no difference carries over. The new values must differ from those in OddAcSensor.
  const auto differs = [&](auto change) {
    AcSensor changed = base;
    change(changed);
    return changed != base;
  };
  EXPECT_TRUE(differs([](AcSensor& s) { s.icp = 1; }));
  EXPECT_TRUE(differs([](AcSensor& s) { s.sensitivity = 7.5f; }));
  EXPECT_TRUE(differs([](AcSensor& s) { s.position = 34.0f; }));
  EXPECT_TRUE(differs([](AcSensor& s) { s.unit = m7100::Unit(2, 5); }));
  EXPECT_TRUE(differs([](AcSensor& s) { s.dcGapChannel = 3; }));
  EXPECT_TRUE(differs([](AcSensor& s) { SetName(s.name, "Old2"); }));
  EXPECT_TRUE(differs([](AcSensor& s) { s.axis = 1; }));

  TachoSensor a;
  TachoSensor b;
  b.oldPulseCount = 60;  // not compared
  EXPECT_EQ(a, b);
  b.minSpeed = 0.6;
  EXPECT_NE(a, b);
  const DcSensor dc = OddDcSensor();
  DcSensor dc2 = dc;
  dc2.offset = 3.5f;
  EXPECT_NE(dc, dc2);
}

// A record holding a NaN (read from a damaged record) still equals its own copy, so that
// a check for changed sensors does not fire on every pass.
TEST(Sensors, NaNSensitivitiesEqualTheirCopies) {
  AcSensor ac;
  ac.sensitivity = kNaN;
  const AcSensor acCopy = ac;
  EXPECT_TRUE(ac == acCopy);
  EXPECT_TRUE(ac.IsSimilar(acCopy));
  EXPECT_FALSE(ac == AcSensor());
  EXPECT_FALSE(ac.IsSimilar(AcSensor()));
  // Checked in both directions because the tolerance comes from the record that is asked. A NaN on
  // either side must not match a real number.
  EXPECT_FALSE(AcSensor().IsSimilar(ac));

  DcSensor dc;
  dc.offset = kNaN;
  EXPECT_TRUE(dc == DcSensor(dc));
  TachoSensor tacho;
  tacho.pulsesPerRotation = std::nan("");
  EXPECT_TRUE(tacho == TachoSensor(tacho));
  Sensor entry;
  entry.sensitivity = kNaN;
  EXPECT_TRUE(entry == Sensor(entry));
  EXPECT_TRUE(entry != Sensor());

  // The text shows it rather than failing.
  EXPECT_EQ(ac.Describe(), CString(L"nan mV / g"));
}

// The tolerance is a tenth of the asking record's own sensitivity, with the limit included. For
// 100 it is 10, so 110 passes; 110.5 fails, though it would pass with a tenth of the other value,
// 11.05. Negative values use the magnitude, so -50 allows 5, and 0 allows no difference at all.
TEST(Sensors, SimilarityAllowsTenPercentOfSensitivity) {
  struct Case {
    float mine;
    float other;
    bool similar;
  };
  const Case cases[] = {
      {100.0f, 100.0f, true}, {100.0f, 110.0f, true},  {100.0f, 90.0f, true},   {100.0f, 110.5f, false},
      {100.0f, 89.5f, false}, {-50.0f, -50.0f, true},  {-50.0f, -54.0f, true},  {-50.0f, -56.0f, false},
      {0.0f, 0.0f, true},     {0.0f, 0.001f, false},
  };
  for (const Case& c : cases) {
    AcSensor a;
    a.sensitivity = c.mine;
    AcSensor b;
    b.sensitivity = c.other;
    EXPECT_EQ(a.IsSimilar(b), c.similar) << c.mine << " vs " << c.other;
  }
  // Everything else must be equal.
  AcSensor a;
  AcSensor b;
  b.axis = 1;
  EXPECT_FALSE(a.IsSimilar(b));
  b = a;
  b.icp = 0;
  EXPECT_FALSE(a.IsSimilar(b));
}

TEST(Sensors, DcSimilarityChecksSensitivityAndOffset) {
  DcSensor mine;
  mine.sensitivity = 10.0f;
  mine.offset = 0.0f;
  DcSensor other = mine;
  other.sensitivity = 11.0f;
  EXPECT_TRUE(mine.IsSimilar(other));
  // An offset of 0 has a tolerance of 0, so even 0.1 counts as different. With 20 the tolerance is
  // 2: 22 passes and 17.5, which is 2.5 away, does not.
  other.offset = 0.1f;
  EXPECT_FALSE(mine.IsSimilar(other));
  mine.offset = 20.0f;
  other.sensitivity = 10.0f;
  other.offset = 22.0f;
  EXPECT_TRUE(mine.IsSimilar(other));
  other.offset = 17.5f;
  EXPECT_FALSE(mine.IsSimilar(other));
}

TEST(Sensors, SameSensorAndSameName) {
  AcSensor a = OddAcSensor();
  AcSensor b;
  SetName(b.name, "Old");
  EXPECT_TRUE(a.HasSameName(b));
  // Being the same sensor takes name and axis together. Sensitivity, unit and position still
  // differ between the two records when the check succeeds below, so recalibrating a sensor does
  // not make it another one.
  EXPECT_FALSE(a.IsSameSensor(b));  // another axis
  b.axis = a.axis;
  EXPECT_TRUE(a.IsSameSensor(b));
  SetName(b.name, "old");
  EXPECT_FALSE(a.HasSameName(b));

  DcSensor c = OddDcSensor();
  DcSensor d;
  SetName(d.name, "Old");
  d.axis = c.axis;
  EXPECT_TRUE(c.IsSameSensor(d));

  Sensor e;
  Sensor f;
  SetName(e.name, "x");
  EXPECT_FALSE(e.HasSameName(f));
  SetName(f.name, "x");
  EXPECT_TRUE(e.HasSameName(f));
}

// ---- Conversions and texts

TEST(Sensors, ListEntriesFromAndIntoChannelRecords) {
  const AcSensor ac = OddAcSensor();
  const Sensor fromAc = Sensor::FromAcSensor(ac);
  EXPECT_EQ(fromAc.icp, 0);
  EXPECT_EQ(fromAc.sensitivity, 7.0f);
  // An AC record has no offset to hand over, so the entry gets 0. In the same way an entry made
  // from a DC record gets icp 0.
  EXPECT_EQ(fromAc.offset, 0.0f);
  EXPECT_EQ(fromAc.unit, m7100::Unit(2, 6));
  EXPECT_STREQ(fromAc.name, "Old");

  DcSensor dc = OddDcSensor();
  const Sensor fromDc = Sensor::FromDcSensor(dc);
  EXPECT_EQ(fromDc.icp, 0);
  EXPECT_EQ(fromDc.sensitivity, 5.0f);
  EXPECT_EQ(fromDc.offset, 3.0f);
  EXPECT_EQ(fromDc.unit, m7100::Unit(13, 4));

  Sensor entry;
  entry.icp = 1;
  entry.sensitivity = 9.5f;
  entry.offset = -2.0f;
  entry.unit = m7100::Unit(5, 5);
  SetName(entry.name, "Probe");
  AcSensor target = OddAcSensor();
  // Only icp, sensitivity, unit and name are taken over. Position, gap channel and axis belong to
  // the channel and keep the values from OddAcSensor.
  target.AssignFromSensor(entry);
  EXPECT_EQ(target.icp, 1);
  EXPECT_EQ(target.sensitivity, 9.5f);
  EXPECT_EQ(target.unit, m7100::Unit(5, 5));
  EXPECT_STREQ(target.name, "Probe");
  EXPECT_EQ(target.position, 33.0f);  // the rest stays
  EXPECT_EQ(target.dcGapChannel, 2);
  EXPECT_EQ(target.axis, 9u);
  EXPECT_EQ(target.leadingWord, 0xDEADBEEF);

  dc.AssignFromSensor(entry);
  EXPECT_EQ(dc.sensitivity, 9.5f);
  EXPECT_EQ(dc.offset, -2.0f);
  EXPECT_EQ(dc.unit, m7100::Unit(5, 5));
  EXPECT_STREQ(dc.name, "Probe");
  EXPECT_EQ(dc.position, 12.0f);
  EXPECT_EQ(dc.axis, 4u);
}

TEST(Sensors, Descriptions) {
  AcSensor ac;
  EXPECT_EQ(ac.Describe(), CString(L"100 mV / g"));  // no name: no brackets
  SetName(ac.name, "Accel \xc3\xa9");
  ac.sensitivity = 10.25f;
  ac.unit = m7100::Unit(5, 5);
  EXPECT_EQ(ac.Describe(), CString(L"Accel \u00e9 (10.25 mV / mm/s)"));
  // The number is shown with six significant digits, so 1234567 turns into 1.23457e+06, while
  // 10.25 above appears without trailing zeros.
  ac.sensitivity = 1234567.0f;
  ac.name[0] = '\0';
  EXPECT_EQ(ac.Describe(), CString(L"1.23457e+06 mV / mm/s"));

  DcSensor dc;
  EXPECT_EQ(dc.Describe(), CString(L"1 mV / mV"));
  // The offset is part of the text only when it is not 0, which is why the default record above
  // shows the sensitivity alone.
  dc.offset = -2.5f;
  SetName(dc.name, "Gap");
  EXPECT_EQ(dc.Describe(), CString(L"Gap (1 mV / mV, -2.5 mV)"));
}
