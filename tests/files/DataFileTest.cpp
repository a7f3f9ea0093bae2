/*
 * Writes measurement records into a file in a temporary folder, loads them into a DataFileIndex
 * and checks the entries, the payloads and the way a scan ends. The fixture holds one stream for
 * writing and one for reading on the same path: tests append records through the first, then Load
 * closes it, opens the second and scans. The expected offsets add up the sizes of the header, the
 * definition, the sensor descriptors and the payload, in the order they are stored. The
 * DataFileIndexSearch tests need no file and search an index filled in memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/Sensors.h"
#include "files/DataFileIndex.h"
#include "files/DataFileRecord.h"

namespace {

// Load passes this number to the index, and Header gives it to a record unless a test asks for
// another one, which then stops the scan.
constexpr std::uint32_t kItem = 5;

// EXPECT is used because gtest's ASSERT macros return without a value and so don't compile in a
// function that returns one.
MeasDef MakeDef(MeasType type) {
  MeasDef def;
  EXPECT_TRUE(def.SetType(type));
  return def;
}

// A name that fills the array is cut by one character. The last byte is not written here, so the
// terminator is the one the default constructor left.
AcSensor NamedAc(const char* name, float sensitivity) {
  AcSensor sensor;
  std::strncpy(sensor.name, name, sizeof(sensor.name) - 1);
  sensor.sensitivity = sensitivity;
  return sensor;
}

DcSensor NamedDc(const char* name, float sensitivity) {
  DcSensor sensor;
  std::strncpy(sensor.name, name, sizeof(sensor.name) - 1);
  sensor.sensitivity = sensitivity;
  return sensor;
}

// The payload size is only the number claimed in the header and is not compared with the bytes
// written later. Tests use this to build cut files. The chunk flags are left to the append
// functions or to the test.
MeasHeader Header(std::uint64_t time, std::uint32_t payload, std::uint32_t item = kItem) {
  MeasHeader header;
  header.itemId = item;
  header.time = U64ToFileTime(time);
  header.payloadSize = payload;
  return header;
}

std::string Payload(std::uint32_t size, char fill) { return std::string(size, fill); }

FILETIME Ft(std::uint64_t t) { return U64ToFileTime(t); }

// Writes the values in the machine's own byte order, 8 bytes each, so {1.5, -2.5} gives 16 bytes.
std::string Doubles(std::initializer_list<double> values) {
  std::string bytes;
  for (double v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

// A data file written and read in a temporary folder.
class DataFile : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a file that wasn't
  // created.
  void SetUp() override { ASSERT_TRUE(out_.Create(path_.c_str())); }

  // Returns the size of the record without its payload. For the first record in the file this is
  // also its payload offset. The header is taken by value, so the flags set while appending don't
  // reach the caller.
  std::uint32_t Append(MeasHeader header, MeasDef& def, const std::string& payload,
                       const std::vector<AcSensor>& ac = {}, const std::vector<DcSensor>& dc = {}) {
    const std::uint32_t written = AppendDataRecord(out_, header, def, ac, dc);
    EXPECT_NE(written, 0u);
    EXPECT_TRUE(out_.Write(payload.data(), static_cast<std::uint32_t>(payload.size())));
    return written;
  }
  // Such a record is 131 bytes of header followed by its payload. It has no definition or
  // descriptors of its own and takes them from the record before it, so it can't be the first one
  // in a test file.
  void AppendFollowing(MeasHeader header, const std::string& payload) {
    EXPECT_EQ(AppendHeaderOnlyRecord(out_, header), 131u);
    EXPECT_TRUE(out_.Write(payload.data(), static_cast<std::uint32_t>(payload.size())));
  }
  void AppendRaw(const std::string& bytes) {
    EXPECT_TRUE(out_.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  }

  // The output is closed before the file is opened for reading. The input stays open afterwards,
  // because tests still read payloads from it and ask for its error code.
  bool Load(const MeasDef& itemDef, const std::vector<AcSensor>& ac = {}, const std::vector<DcSensor>& dc = {}) {
    out_.Close();
    EXPECT_TRUE(in_.OpenRead(path_.c_str()));
    return index_.Load(in_, itemDef, ac, dc, kItem);
  }

  // Lists the times in index order, which differs from the file order when records were written
  // out of sequence.
  std::vector<std::uint64_t> Times() const {
    std::vector<std::uint64_t> times;
    for (const DataFileIndexEntry& e : index_.Entries()) times.push_back(FileTimeToU64(e.header.time));
    return times;
  }

  // Must stay declared before path_, whose initialiser calls it. Members are destroyed in reverse
  // order, so the streams go before the folder does.
  pm::test::TempDir dir_;
  std::wstring path_ = dir_.WFile(L"Data_00005.bin");
  m7100::StreamFile out_;
  m7100::StreamFile in_;
  DataFileIndex index_;
};

}  // namespace

TEST_F(DataFile, AppendSetsFlagsByChannelCountAndReturnsTheBytesWritten) {
  struct Case {
    MeasType type;
    // The number of descriptors the record must carry, not the number of channels measured.
    int channels;
    bool dc;
  };
  const Case cases[] = {
      {kMeasSpectrum, 1, false}, {kMeasOrbit, 2, false}, {kMeasMcsa, 0, false},  // three channels carry none
      {kMeasSpeed, 0, false},    {kMeasBinary, 0, false}, {kMeasDc, 1, true},
  };
  // The same two AC sensors and one DC sensor are offered in each case, so the writer has to
  // choose by the definition: the spectrum takes only "first", the orbit both, the speed none.
  const std::vector<AcSensor> ac = {NamedAc("first", 10.0f), NamedAc("second", 20.0f)};
  const std::vector<DcSensor> dc = {NamedDc("dc", 2.0f)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MeasDef def = MakeDef(c.type);
    MeasHeader header = Header(100, 0);
    // Too large for one byte, so the short form must stop at 255 while the full count stays 1000.
    header.averages = 1000;
    m7100::StreamFile file;
    const std::wstring path = dir_.WFile(L"append.bin");
    ASSERT_TRUE(file.Create(path.c_str()));
    const std::uint32_t written = AppendDataRecord(file, header, def, ac, dc);
    // For the orbit this is 131 plus the definition plus both AC descriptors. The DC case has one
    // channel, so dc[0] is enough.
    std::uint32_t expected = 131 + def.ChunkSize();
    for (int i = 0; i < c.channels; ++i) expected += c.dc ? dc[0].GetChunkSize() : ac[i].GetChunkSize();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(file.Size(), static_cast<std::int64_t>(expected));
    file.Close();
    // The append changes the caller's header as well as the file, so both are checked.
    EXPECT_EQ(header.defFlag, 1);
    EXPECT_EQ(header.channel1Flag, c.channels >= 1 ? 1 : 0);
    EXPECT_EQ(header.channel2Flag, c.channels == 2 ? 1 : 0);
    EXPECT_EQ(header.averages, 1000u);
    EXPECT_EQ(header.averagesShort, 255);
    const std::string bytes = pm::test::ReadFileBytes(dir_.File("append.bin"));
    ASSERT_GE(bytes.size(), 131u);
    // The three flags are stored one after another from byte 29: definition, first channel, second
    // channel.
    EXPECT_EQ(bytes[29], 1);
    EXPECT_EQ(bytes[30], c.channels >= 1 ? 1 : 0);
    EXPECT_EQ(bytes[31], c.channels == 2 ? 1 : 0);
    // Without the cast, a signed char would hold -1 here and the comparison with 255 would fail.
    EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 255);
    std::uint32_t full = 0;
    // Offset 87 is not a multiple of four, so the count is copied out rather than read through a
    // pointer.
    std::memcpy(&full, bytes.data() + 87, 4);
    EXPECT_EQ(full, 1000u);
  }
}

// The full count at 87 is the measured one; the byte at 24 is its short form.
TEST_F(DataFile, AppendTakesTheShortAverageCountFromTheFullOne) {
  struct Case {
    std::uint32_t full;
    BYTE shortForm;  // what the caller's header held
    BYTE stored;
  };
  // The short form follows from the full count alone: 300 is limited to 255, 7 is kept, and a full
  // count of 255 replaces the caller's 3.
  const Case cases[] = {{300, 0, 255}, {300, 255, 255}, {7, 0, 7}, {255, 3, 255}, {0, 0, 0}};
  MeasDef def = MakeDef(kMeasSpectrum);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Rising times keep the index in file order, so entry i belongs to case i below.
    MeasHeader header = Header(10 * (i + 1), 0);
    header.averages = cases[i].full;
    header.averagesShort = cases[i].shortForm;
    ASSERT_NE(AppendDataRecord(out_, header, def, {}, {}), 0u);  // no payload
    EXPECT_EQ(header.averagesShort, cases[i].stored);
    EXPECT_EQ(header.averages, cases[i].full);
  }
  ASSERT_TRUE(Load(def));
  ASSERT_EQ(index_.Count(), static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].full);
    EXPECT_EQ(index_.Entry(static_cast<int>(i)).header.averages, cases[i].full);
    EXPECT_EQ(index_.Entry(static_cast<int>(i)).header.averagesShort, cases[i].stored);
  }
}

TEST_F(DataFile, RecordsAreIndexedWithTheirDefinitionDescriptorsAndPayloadOffsets) {
  MeasDef def = MakeDef(kMeasOrbit);
  const std::vector<AcSensor> first = {NamedAc("a", 1.0f), NamedAc("b", 2.0f)};
  // Both channels have a descriptor here, so the head is 131 bytes, the definition and two
  // descriptors.
  const std::uint32_t head = Append(Header(10, 16), def, Payload(16, 'x'), first);
  // Second record: only the first channel's descriptor; the second is inherited.
  MeasHeader second = Header(20, 8);
  // The flags are set by hand because AppendDataRecord would mark and write both channels of an
  // orbit. The chunks that follow must match the flags, in the order definition, descriptor,
  // payload.
  second.defFlag = 1;
  second.channel1Flag = 1;
  ASSERT_TRUE(second.Write(out_));
  ASSERT_TRUE(def.Write(out_));
  ASSERT_TRUE(NamedAc("c", 3.0f).WriteChunk(out_));
  AppendRaw(Payload(8, 'y'));
  // Third record of a live stream: header only.
  AppendFollowing(Header(30, 4), Payload(4, 'z'));

  ASSERT_TRUE(Load(MakeDef(kMeasOrbit)));
  ASSERT_EQ(index_.Count(), 3);
  EXPECT_EQ(Times(), (std::vector<std::uint64_t>{10, 20, 30}));
  EXPECT_EQ(index_.Entry(0).headerOffset, 0);
  EXPECT_EQ(index_.Entry(0).payloadOffset, static_cast<std::int64_t>(head));
  // The second record starts right behind the 16 payload bytes of the first.
  EXPECT_EQ(index_.Entry(1).headerOffset, static_cast<std::int64_t>(head + 16));
  EXPECT_EQ(index_.Entry(0).acSensors, first);
  // The descriptor "c" replaces "a" in the first place, while "b" is carried over from the first
  // record. The third record takes over this mixed set, not the set of the first.
  const std::vector<AcSensor> secondSet = {NamedAc("c", 3.0f), NamedAc("b", 2.0f)};
  EXPECT_EQ(index_.Entry(1).acSensors, secondSet);
  EXPECT_EQ(index_.Entry(2).acSensors, secondSet);
  EXPECT_TRUE(index_.Entry(2).def == def);
  EXPECT_EQ(index_.Entry(2).payloadOffset, index_.Entry(2).headerOffset + 131);

  // One buffer serves the three records in the order 8, 4 and 16 bytes: the first read allocates,
  // the second reuses the space, and the third needs a larger block.
  RecordReadBuffer buffer;
  ASSERT_TRUE(buffer.Prepare(&index_.Entry(1), in_));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), Payload(8, 'y'));
  ASSERT_TRUE(buffer.Prepare(&index_.Entry(2), in_));
  EXPECT_EQ(buffer.Size(), 4u);
  EXPECT_EQ(buffer.Capacity(), 8u);  // a large enough buffer stays
  ASSERT_TRUE(buffer.Prepare(&index_.Entry(0), in_));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), Payload(16, 'x'));
  // A null entry is refused with false instead of being read.
  EXPECT_FALSE(buffer.Prepare(nullptr, in_));
}

TEST_F(DataFile, ShortDescriptorListsAreWrittenZeroFilled) {
  MeasDef def = MakeDef(kMeasOrbit);
  // The orbit needs two descriptors but gets one. The writer fills the second place with a zero
  // descriptor instead of leaving it out.
  Append(Header(10, 0), def, "", {NamedAc("only", 5.0f)});
  // The item's own sensors are a trap: if the second descriptor were missing from the record,
  // "item2" would appear in the entry in place of the zero one.
  ASSERT_TRUE(Load(def, {NamedAc("item", 9.0f), NamedAc("item2", 9.0f)}));
  ASSERT_EQ(index_.Count(), 1);
  const std::vector<AcSensor> expected = {NamedAc("only", 5.0f), ZeroAcSensor()};
  EXPECT_EQ(index_.Entry(0).acSensors, expected);
  EXPECT_EQ(ZeroAcSensor().sensitivity, 0.0f);
  EXPECT_EQ(ZeroAcSensor().icp, 0);
}

TEST_F(DataFile, ThreeChannelRecordsCarryAndReadNoDescriptors) {
  MeasDef def = MakeDef(kMeasMcsa);
  // A sensor is offered but not written, so the head is only the header and the definition.
  const std::uint32_t head = Append(Header(10, 3), def, "abc", {NamedAc("a", 1.0f)});
  EXPECT_EQ(head, 131 + def.ChunkSize());
  const std::vector<AcSensor> item = {NamedAc("item", 7.0f)};
  ASSERT_TRUE(Load(def, item));
  ASSERT_EQ(index_.Count(), 1);
  // With nothing in the record and no record before it, the entry takes the sensors given to Load.
  EXPECT_EQ(index_.Entry(0).acSensors, item);
  EXPECT_EQ(index_.Entry(0).payloadOffset, static_cast<std::int64_t>(head));
}

// The item's definition changed after records were written with another number of
// channels: each record's own definition says which descriptors it carries.
TEST_F(DataFile, RecordsCarryTheDescriptorsOfTheirOwnDefinition) {
  struct Case {
    const char* name;
    MeasType type;
    std::function<void(MeasDef&)> recorded;  // the definition the records were written with
    // Descriptors that the recorded definition calls for; the item's present definition calls for
    // fewer.
    std::size_t descriptors;
  };
  const Case cases[] = {
      {"two-channel spectrum, now one channel", kMeasSpectrum,
       [](MeasDef& d) { d.settings.spectrum.fullSpectrum = 1; }, 2},
      {"measured stat value, now entered by hand", kMeasStat, [](MeasDef&) {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again with an empty file under the same name.
    ASSERT_TRUE(out_.Create(path_.c_str()));
    MeasDef recorded = MakeDef(c.type);
    c.recorded(recorded);
    // Checks that the changed setting really gives the number of channels the case is about.
    // Otherwise the test could pass without testing anything.
    ASSERT_EQ(RecordDescriptorChannels(recorded), static_cast<int>(c.descriptors));
    const std::vector<AcSensor> sensors = {NamedAc("a", 1.0f), NamedAc("b", 2.0f)};
    const std::string payloads[] = {Payload(8, 'x'), Payload(8, 'y'), Payload(8, 'z')};
    for (int i = 0; i < 3; ++i) Append(Header(10 * (i + 1), 8), recorded, payloads[i], sensors);
    MeasDef item = MakeDef(c.type);
    if (c.type == kMeasStat) item.source = kManualEntrySource;
    // Taking the count from the item would leave a descriptor unread, and its bytes would be taken
    // for the payload.
    ASSERT_LT(RecordDescriptorChannels(item), static_cast<int>(c.descriptors));

    ASSERT_TRUE(Load(item));
    ASSERT_EQ(index_.Count(), 3);
    RecordReadBuffer buffer;
    for (int i = 0; i < 3; ++i) {
      const DataFileIndexEntry& entry = index_.Entry(i);
      // Compares only the descriptors the record carries; what may follow them in the entry is not
      // checked.
      EXPECT_EQ(std::vector<AcSensor>(entry.acSensors.begin(), entry.acSensors.begin() + c.descriptors),
                std::vector<AcSensor>(sensors.begin(), sensors.begin() + c.descriptors));
      ASSERT_TRUE(buffer.Prepare(&entry, in_));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), payloads[i]);
    }
    in_.Close();
  }
}

// Records appended one by one repeat their definition and descriptors; a chunk that
// changes, also to one of the same length, is read anew.
TEST_F(DataFile, ChangedDefinitionsAndDescriptorsBetweenEqualOnes) {
  struct Step {
    std::int32_t lines;
    const char* sensor;
  };
  // Step 1 repeats step 0, step 2 changes only the lines, step 3 only the sensor, and step 4
  // returns both to their earlier values. A reader that reused a chunk because its length is
  // unchanged would keep 400 lines at step 2.
  const Step steps[] = {{400, "a"}, {400, "a"}, {800, "a"}, {800, "bb"}, {400, "a"}, {400, "a"}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    MeasDef def = MakeDef(kMeasSpectrum);
    ASSERT_TRUE(def.SetLines(&steps[i].lines));
    Append(Header(10 * (i + 1), 4), def, "abcd", {NamedAc(steps[i].sensor, 1.0f)});
  }
  ASSERT_TRUE(Load(MakeDef(kMeasSpectrum)));
  ASSERT_EQ(index_.Count(), static_cast<int>(std::size(steps)));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const DataFileIndexEntry& entry = index_.Entry(static_cast<int>(i));
    MeasDef expected = MakeDef(kMeasSpectrum);
    ASSERT_TRUE(expected.SetLines(&steps[i].lines));
    EXPECT_TRUE(entry.def == expected);
    ASSERT_EQ(entry.acSensors.size(), 1u);
    EXPECT_STREQ(entry.acSensors[0].name, steps[i].sensor);
    // The offset is worked out anew from the expected chunks, so a definition or descriptor
    // skipped with a wrong length shows up here even if its fields are right.
    const std::uint32_t head = 131 + expected.ChunkSize() + NamedAc(steps[i].sensor, 1.0f).GetChunkSize();
    EXPECT_EQ(entry.payloadOffset, entry.headerOffset + head);
  }
}

// A record's last chunk claims more bytes than a cut file holds, though its fields are
// all there: the record's payload is placed behind the whole chunk, as for any record.
TEST_F(DataFile, AChunkReachingBeyondACutFileKeepsItsLength) {
  MeasDef def = MakeDef(kMeasSpectrum);
  Append(Header(10, 4), def, "abcd", {NamedAc("a", 1.0f)});
  // Written piece by piece, because the position of the sensor chunk is needed to change its
  // length afterwards. The 4 payload bytes claimed here are not written.
  MeasHeader cut = Header(20, 4);
  cut.defFlag = 1;
  cut.channel1Flag = 1;
  ASSERT_TRUE(cut.Write(out_));
  ASSERT_TRUE(def.Write(out_));
  const std::int64_t chunkAt = out_.Tell();
  const AcSensor sensor = NamedAc("b", 2.0f);
  ASSERT_TRUE(sensor.WriteChunk(out_));
  // A chunk begins with its length in four bytes. Only these are overwritten, so the sensor's name
  // and sensitivity stay readable.
  ASSERT_TRUE(out_.SeekBegin(chunkAt));
  ASSERT_TRUE(out_.WriteU32(sensor.GetChunkSize() + 100));  // trailing bytes the file lost
  ASSERT_TRUE(Load(def));
  ASSERT_EQ(index_.Count(), 2);
  EXPECT_STREQ(index_.Entry(1).acSensors[0].name, "b");
  // This offset lies behind the end of the file. The load still succeeds, because a spectrum's
  // payload is not read during the scan.
  EXPECT_EQ(index_.Entry(1).payloadOffset, chunkAt + sensor.GetChunkSize() + 100);
}

TEST_F(DataFile, OrderAndEqualTimes) {
  constexpr std::uint64_t kLast = ~std::uint64_t{0};
  struct Case {
    std::vector<std::uint64_t> fileTimes;
    std::vector<std::uint64_t> indexTimes;
    // Entries beyond the end of this list are not checked. It is short or empty where times are
    // equal, since the order among such records is not fixed here.
    std::vector<std::int64_t> headerOrder;  // file position (record number) of each entry
  };
  // Equal times are moved apart by one: 50, 50, 50 becomes 50, 51, 52. At the top of the range the
  // shift goes down and can push further entries: with kLast - 1, kLast, kLast the last one stays,
  // the next becomes kLast - 1, and the stored kLast - 1 moves to kLast - 2.
  const Case cases[] = {
      {{10, 30, 20}, {10, 20, 30}, {0, 2, 1}},
      // The largest time has no time after it: equal ones step down from it.
      {{kLast, kLast, 10}, {10, kLast - 1, kLast}, {2}},
      {{kLast - 1, kLast, kLast}, {kLast - 2, kLast - 1, kLast}, {}},
      {{50, 50, 50}, {50, 51, 52}, {}},
      {{10, 20, 20}, {10, 20, 21}, {}},
      {{10, 20, 30}, {10, 20, 30}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileTimes[1]);
    ASSERT_TRUE(out_.Create(path_.c_str()));
    MeasDef def = MakeDef(kMeasSpectrum);
    // The records have equal definitions and payload lengths, so each takes this many bytes and
    // record n starts at n times the size.
    const std::uint32_t size = Append(Header(c.fileTimes[0], 10), def, Payload(10, 'p')) + 10;
    for (std::size_t i = 1; i < c.fileTimes.size(); ++i) Append(Header(c.fileTimes[i], 10), def, Payload(10, 'p'));
    ASSERT_TRUE(Load(def));
    EXPECT_EQ(Times(), c.indexTimes);
    // Once no two times are equal, an exact search must return precisely the entry asked for.
    for (int i = 0; i < index_.Count(); ++i) {
      EXPECT_TRUE(index_.FindExact(index_.Entry(i).header.time)) << i;
      EXPECT_EQ(index_.FoundIndex(), i);
    }
    for (std::size_t i = 0; i < c.headerOrder.size(); ++i)
      EXPECT_EQ(index_.Entry(static_cast<int>(i)).headerOffset, c.headerOrder[i] * size);
    in_.Close();
  }
  // The file keeps its times.
  const std::string bytes = pm::test::ReadFileBytes(dir_.File("Data_00005.bin"));
  // The last case left three records of equal length, so a third of the file is one record. The
  // time is stored 4 bytes into the header, and the third record was written with 30.
  std::uint64_t third = 0;
  std::memcpy(&third, bytes.data() + 2 * (bytes.size() / 3) + 4, 8);
  EXPECT_EQ(third, 30u);
}

TEST_F(DataFile, EqualTimesInTheFileKeepTheirStoredTime) {
  MeasDef def = MakeDef(kMeasSpectrum);
  // The three records differ in nothing but their place in the file.
  for (int i = 0; i < 3; ++i) Append(Header(50, 2), def, "ab");
  ASSERT_TRUE(Load(def));
  EXPECT_EQ(Times(), (std::vector<std::uint64_t>{50, 51, 52}));
  for (int i = 0; i < 3; ++i) {
    // The header is read again at the offset the entry gives. Moving equal times apart changes the
    // entries in memory only, so 50 must still be found each time.
    ASSERT_TRUE(in_.SeekBegin(index_.Entry(i).headerOffset));
    MeasHeader stored;
    ASSERT_TRUE(stored.Read(in_));
    EXPECT_EQ(FileTimeToU64(stored.time), 50u);
  }
}

TEST_F(DataFile, EmptyFileAndCutHeaderEndTheFileWithSuccess) {
  // SetUp has created the file and nothing was written, so the scan meets the end at once and
  // counts this as a normal finish.
  ASSERT_TRUE(Load(MakeDef(kMeasSpectrum)));
  EXPECT_EQ(index_.Count(), 0);
  EXPECT_EQ(index_.LastStop(), DataFileStop::None);

  ASSERT_TRUE(out_.Create(path_.c_str()));
  MeasDef def = MakeDef(kMeasSpectrum);
  Append(Header(10, 4), def, "abcd");
  Append(Header(20, 4), def, "efgh");
  AppendRaw(Payload(130, '\0'));  // a header one byte short
  ASSERT_TRUE(Load(def));
  EXPECT_EQ(Times(), (std::vector<std::uint64_t>{10, 20}));
  // The short read of the 130 bytes must not leave an error in the stream, since a cut header
  // counts as the end of the file.
  EXPECT_EQ(in_.GetError(), 0);
}

TEST_F(DataFile, PayloadCutShortIsIndexedButCannotBeRead) {
  MeasDef def = MakeDef(kMeasSpectrum);
  Append(Header(10, 4), def, "abcd");
  // The header claims almost 2 GB while 16 bytes follow. The scan only notes offset and size for a
  // spectrum, so the load succeeds and the lack shows first in Prepare.
  Append(Header(20, 0x7FFFFFF0u), def, "only a few bytes");
  ASSERT_TRUE(Load(def));
  ASSERT_EQ(index_.Count(), 2);
  RecordReadBuffer buffer;
  EXPECT_FALSE(buffer.Prepare(&index_.Entry(1), in_));
  EXPECT_EQ(in_.GetError(), m7100::Eof);
  EXPECT_EQ(buffer.Capacity(), 0u);  // nothing allocated for the claimed size
  // The failed read before must not spoil the buffer or the stream for a good entry.
  ASSERT_TRUE(buffer.Prepare(&index_.Entry(0), in_));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 4), "abcd");

  DataFileIndexEntry pastEnd = index_.Entry(0);
  // Places the payload 1 GiB into a file of a few hundred bytes, so here the start itself is out
  // of range, not only the length.
  pastEnd.payloadOffset = 1 << 30;
  EXPECT_FALSE(buffer.Prepare(&pastEnd, in_));
}

TEST_F(DataFile, ForeignItemOrTypeStopsAndKeepsTheEntriesReadSoFar) {
  struct Case {
    std::uint32_t item;
    MeasType type;
    DataFileStop stop;
    int code;
  };
  // The first case changes only the item number and keeps the type, the second does the reverse,
  // so each stop reason is tested alone.
  const Case cases[] = {
      {6, kMeasSpectrum, DataFileStop::ForeignItem, m7100::InvalidItem},
      {kItem, kMeasTime, DataFileStop::ForeignType, m7100::CompatibilityError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stop));
    ASSERT_TRUE(out_.Create(path_.c_str()));
    MeasDef def = MakeDef(kMeasSpectrum);
    MeasDef foreign = MakeDef(c.type);
    const std::uint32_t size = Append(Header(10, 4), def, "abcd") + 4;
    Append(Header(20, 4), def, "abcd");
    Append(Header(30, 4, c.item), foreign, "abcd");
    // This record is good again but must not be indexed, because the scan doesn't go on behind a
    // foreign one.
    Append(Header(40, 4), def, "abcd");
    EXPECT_FALSE(Load(def));
    EXPECT_EQ(Times(), (std::vector<std::uint64_t>{10, 20}));
    EXPECT_EQ(index_.LastStop(), c.stop);
    // The stop offset is the start of the offending record's header, behind two records of equal
    // size.
    EXPECT_EQ(index_.LastStopOffset(), 2 * static_cast<std::int64_t>(size));
    EXPECT_EQ(in_.GetError(), c.code);
    in_.Close();
  }
}

// However the scan ends, the entries it kept are sorted, so the searches find them.
TEST_F(DataFile, AStoppedScanStillSortsTheEntriesItKept) {
  struct Case {
    const char* name;
    std::function<void(MeasDef&)> last;  // the record that stops the scan
    DataFileStop stop;
  };
  // Both records have time 5 and would sort to the front if they were kept by mistake. The first
  // claims 8 bytes and has 3; the second carries item number 6.
  const Case cases[] = {
      {"a cut value payload", [this](MeasDef& def) { Append(Header(5, 8), def, "abc"); },
       DataFileStop::BadPayload},
      {"a record of another item", [this](MeasDef& def) { Append(Header(5, 8, 6), def, Doubles({1})); },
       DataFileStop::ForeignItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(out_.Create(path_.c_str()));
    MeasDef def = MakeDef(kMeasStat);
    // Out of order and with one equal pair, so that sorting and the shift of 20 to 21 must both
    // have run after the stop.
    for (std::uint64_t t : {30, 10, 20, 20}) Append(Header(t, 8), def, Doubles({double(t)}));
    c.last(def);
    EXPECT_FALSE(Load(def));
    EXPECT_EQ(index_.LastStop(), c.stop);
    EXPECT_EQ(Times(), (std::vector<std::uint64_t>{10, 20, 21, 30}));
    // The values must move with their entries: 10.0 was written second and 30.0 first.
    EXPECT_EQ(index_.Entry(0).values[0], 10.0);
    EXPECT_EQ(index_.Entry(3).values[0], 30.0);
    EXPECT_TRUE(index_.FindExact(Ft(10)));
    EXPECT_EQ(index_.FoundIndex(), 0);
    EXPECT_TRUE(index_.FindExact(Ft(30)));
    EXPECT_EQ(index_.FoundIndex(), 3);
    // No entry has time 15, so the next later one is 20 at index 1.
    EXPECT_EQ(index_.IndexAfter(Ft(15)), 1);
    in_.Close();
  }
}

TEST_F(DataFile, DamagedDefinitionStopsTheScan) {
  MeasDef def = MakeDef(kMeasSpectrum);
  Append(Header(10, 4), def, "abcd");
  MeasHeader broken = Header(20, 0);
  broken.defFlag = 1;
  ASSERT_TRUE(broken.Write(out_));
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first of them.
  AppendRaw(std::string("\x08\x00\x00\x00\xFF\xFF\xFF\xFF", 8));  // a definition of an unknown type
  EXPECT_FALSE(Load(def));
  EXPECT_EQ(index_.Count(), 1);
  EXPECT_EQ(index_.LastStop(), DataFileStop::BadDefinition);
}

TEST_F(DataFile, SingleValueAndBinaryPayloadsAreKeptInTheEntries) {
  MeasDef def = MakeDef(kMeasAps);  // a value pair per record
  ASSERT_EQ(def.GetValueKind(), 2);
  // Three values are stored but the type has two, so 9.0 is dropped. The next record has one value
  // and the last none, and the missing places are filled with 0.0.
  Append(Header(10, 24), def, Doubles({1.5, -2.5, 9.0}));
  Append(Header(20, 8), def, Doubles({4.0}));
  Append(Header(30, 0), def, "");
  ASSERT_TRUE(Load(def));
  ASSERT_EQ(index_.Count(), 3);
  EXPECT_EQ(index_.Entry(0).values, (std::vector<double>{1.5, -2.5}));
  EXPECT_EQ(index_.Entry(1).values, (std::vector<double>{4.0, 0.0}));
  EXPECT_EQ(index_.Entry(2).values, (std::vector<double>{0.0, 0.0}));

  ASSERT_TRUE(out_.Create(path_.c_str()));
  MeasDef binary = MakeDef(kMeasBinary);
  Append(Header(10, 1), binary, "\x01");
  // A plain "\0" literal would turn into an empty string, so the single zero byte is built by
  // count.
  Append(Header(20, 1), binary, std::string(1, '\0'));
  Append(Header(30, 1), binary, "\x01");
  // A damaged record without its byte holds no state, not the one of the record before.
  Append(Header(40, 0), binary, "");
  ASSERT_TRUE(Load(binary));
  ASSERT_EQ(index_.Count(), 4);
  EXPECT_EQ(index_.Entry(0).binaryValue, 1);
  EXPECT_EQ(index_.Entry(1).binaryValue, 0);
  EXPECT_EQ(index_.Entry(2).binaryValue, 1);
  EXPECT_EQ(index_.Entry(3).binaryValue, 0);
}

TEST_F(DataFile, MinMaxRecordsKeepTheValuesOfTheTypeTheyWrap) {
  MeasDef def = MakeDef(kMeasMinMax);
  ASSERT_TRUE(def.SetType(kMeasSoundLevel, {}, false));
  // Makes sure that the values below are kept because of the wrapped type, not because the
  // definition counts as a value type itself.
  ASSERT_FALSE(def.IsValueType());  // the wrapper itself is none
  Append(Header(10, 8), def, Doubles({42.5}));
  Append(Header(20, 8), def, Doubles({-3.0}));
  ASSERT_TRUE(Load(def));
  ASSERT_EQ(index_.Count(), 2);
  EXPECT_EQ(index_.Entry(0).values, (std::vector<double>{42.5}));
  EXPECT_EQ(index_.Entry(1).values, (std::vector<double>{-3.0}));
}

TEST_F(DataFile, CutSingleValuePayloadFailsTheLoad) {
  MeasDef def = MakeDef(kMeasStat);
  Append(Header(10, 8), def, Doubles({1.0}));
  // Unlike a spectrum's payload, a single value is read during the scan. With 3 of 8 bytes there,
  // the load fails at this record and keeps only the first.
  Append(Header(20, 8), def, "abc");
  EXPECT_FALSE(Load(def));
  EXPECT_EQ(index_.Count(), 1);
  EXPECT_EQ(index_.LastStop(), DataFileStop::BadPayload);
}

TEST_F(DataFile, ReadRecordHeaderAndDefinition) {
  MeasDef def = MakeDef(kMeasOrbit);
  Append(Header(10, 2), def, "ab", {NamedAc("a", 1.0f), NamedAc("b", 2.0f)});
  AppendFollowing(Header(20, 2), "cd");
  out_.Close();
  ASSERT_TRUE(in_.OpenRead(path_.c_str()));
  MeasHeader header;
  MeasDef read;
  ASSERT_TRUE(ReadRecordHeaderAndDef(in_, header, read));
  EXPECT_TRUE(read == def);
  EXPECT_EQ(FileTimeToU64(header.time), 10u);
  // The last record is 131 bytes of header and 2 of payload, so it starts 133 bytes before the
  // end.
  ASSERT_TRUE(in_.SeekBegin(pm::test::ReadFileBytes(dir_.File("Data_00005.bin")).size() - 133));
  // A header without a definition gives false, but the header has been filled in by then, as the
  // time 20 shows.
  EXPECT_FALSE(ReadRecordHeaderAndDef(in_, header, read));
  EXPECT_EQ(FileTimeToU64(header.time), 20u);
}

namespace {

// Builds an index without a file or a scan. Callers pass rising times, the order that the searches
// rely on.
DataFileIndex IndexOf(std::initializer_list<std::uint64_t> times) {
  DataFileIndex index;
  for (std::uint64_t t : times) {
    DataFileIndexEntry entry;
    entry.header.time = U64ToFileTime(t);
    index.Add(entry);
  }
  return index;
}

}  // namespace

TEST(DataFileIndexSearch, FindExactKeepsTheNeighbours) {
  DataFileIndex index = IndexOf({10, 20, 30, 40, 50});
  // Before any search the state is that of a time earlier than every entry: nothing before it, and
  // index 0 after it.
  EXPECT_EQ(index.BeforeIndex(), -1);
  EXPECT_EQ(index.AfterIndex(), 0);
  EXPECT_TRUE(index.FindExact(Ft(30)));
  EXPECT_TRUE(index.IsFound());
  EXPECT_EQ(index.FoundIndex(), 2);

  struct Case {
    std::uint64_t time;
    int before;
    int after;
  };
  // 45 lies between 40 at index 3 and 50 at index 4. For 60 the after index is 5, which equals the
  // count and is not a valid entry. These searches follow a successful one, so the found state
  // must be cleared too.
  const Case cases[] = {{45, 3, 4}, {5, -1, 0}, {60, 4, 5}, {15, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_FALSE(index.FindExact(Ft(c.time)));
    EXPECT_FALSE(index.IsFound());
    EXPECT_EQ(index.BeforeIndex(), c.before);
    EXPECT_EQ(index.AfterIndex(), c.after);
  }
  DataFileIndex empty;
  EXPECT_FALSE(empty.FindExact(Ft(1)));
  EXPECT_EQ(empty.BeforeIndex(), -1);
  EXPECT_EQ(empty.AfterIndex(), 0);
}

TEST(DataFileIndexSearch, StrictNeighbours) {
  const DataFileIndex index = IndexOf({10, 20, 30, 40, 50});
  struct Case {
    std::uint64_t time;
    int after;
    int before;
  };
  // An equal time is passed over on both sides: for 30 the next is 40 at index 3 and the one
  // before is 20 at index 1. A missing neighbour is -1 in either direction, whereas AfterIndex
  // gives the count.
  const Case cases[] = {{30, 3, 1}, {50, -1, 3}, {10, 1, -1}, {5, 0, -1}, {55, -1, 4}, {35, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(index.IndexAfter(Ft(c.time)), c.after);
    EXPECT_EQ(index.IndexBefore(Ft(c.time)), c.before);
  }

  // The limit goes in and comes out: it is lowered to the next entry's time if that is earlier.
  // The result only says whether a later entry exists, so it is true even where the limit stays at
  // 35.
  FILETIME limit = Ft(100);
  EXPECT_TRUE(index.NextTimeAfter(Ft(30), limit));
  EXPECT_EQ(FileTimeToU64(limit), 40u);  // equal time is skipped
  limit = Ft(35);
  EXPECT_TRUE(index.NextTimeAfter(Ft(30), limit));
  EXPECT_EQ(FileTimeToU64(limit), 35u);  // not earlier than the limit: kept
  EXPECT_FALSE(index.NextTimeAfter(Ft(50), limit));
  EXPECT_EQ(FileTimeToU64(limit), 35u);

  // The mirror image: the limit is raised to the previous entry's time if that is later, so 0
  // becomes 20 and 25 stays.
  limit = Ft(0);
  EXPECT_TRUE(index.PreviousTimeBefore(Ft(30), limit));
  EXPECT_EQ(FileTimeToU64(limit), 20u);
  limit = Ft(25);
  EXPECT_TRUE(index.PreviousTimeBefore(Ft(30), limit));
  EXPECT_EQ(FileTimeToU64(limit), 25u);
  EXPECT_FALSE(index.PreviousTimeBefore(Ft(10), limit));
}

TEST(DataFileIndexSearch, InclusiveSearchesTakeTheEqualTime) {
  const DataFileIndex index = IndexOf({10, 20, 30, 40, 50});
  struct Case {
    std::uint64_t time;
    bool firstFound;
    std::uint64_t first;
    bool lastFound;
    std::uint64_t last;
  };
  // Between entries the two searches part: for 31 the first not before is 40 and the last not
  // after is 30. Where nothing is found, the time still has the 0 it was set to.
  const Case cases[] = {
      {30, true, 30, true, 30}, {31, true, 40, true, 30}, {10, true, 10, true, 10}, {50, true, 50, true, 50},
      {5, true, 10, false, 0},  {51, false, 0, true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    FILETIME first = Ft(0);
    FILETIME last = Ft(0);
    EXPECT_EQ(index.FindFirstNotBefore(Ft(c.time), first), c.firstFound);
    EXPECT_EQ(FileTimeToU64(first), c.first);
    EXPECT_EQ(index.FindLastNotAfter(Ft(c.time), last), c.lastFound);
    EXPECT_EQ(FileTimeToU64(last), c.last);
  }
}

TEST(DataFileIndexSearch, ExtendTimeRange) {
  const DataFileIndex index = IndexOf({10, 20, 30});
  FILETIME first = Ft(15);
  FILETIME last = Ft(25);
  // The range only grows: 15 to 25 becomes 10 to 30, while 5 to 35 below already covers the
  // entries and stays. An empty index returns 0.
  EXPECT_EQ(index.ExtendTimeRange(first, last), 1);
  EXPECT_EQ(FileTimeToU64(first), 10u);
  EXPECT_EQ(FileTimeToU64(last), 30u);
  first = Ft(5);
  last = Ft(35);
  index.ExtendTimeRange(first, last);
  EXPECT_EQ(FileTimeToU64(first), 5u);
  EXPECT_EQ(FileTimeToU64(last), 35u);
  EXPECT_EQ(DataFileIndex().ExtendTimeRange(first, last), 0);
}

TEST(DataFileIndexSearch, ClearResetsTheLookupState) {
  DataFileIndex index = IndexOf({10, 20});
  // Sets the neighbours to 0 and 1 first, since without a search they would already have the
  // values expected after clearing.
  index.FindExact(Ft(15));
  index.ClearEntries();
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(index.BeforeIndex(), -1);
  EXPECT_EQ(index.AfterIndex(), 0);
  EXPECT_FALSE(index.IsFound());
}

TEST_F(DataFile, IndexRaisesTheAverageCountToItsShortForm) {
  MeasDef def = MakeDef(kMeasSpectrum);
  // Supplies the definition that the two header-only records below depend on.
  Append(Header(10, 0), def, "");
  MeasHeader onlyShort = Header(20, 0);
  onlyShort.averagesShort = 9;
  onlyShort.averages = 3;
  // AppendDataRecord would derive the short count from the full one and store 3, so the unequal
  // pair is written as a header-only record.
  AppendFollowing(onlyShort, "");
  MeasHeader both = Header(30, 0);
  both.averagesShort = 2;
  both.averages = 50;
  AppendFollowing(both, "");
  ASSERT_TRUE(Load(def));
  ASSERT_EQ(index_.Count(), 3);
  // The larger of the two counts wins: 3 and 9 give 9, while 50 and 2 stay at 50.
  EXPECT_EQ(index_.Entry(1).header.averages, 9u);
  EXPECT_EQ(index_.Entry(2).header.averages, 50u);
}
