// The regulator of an on-line cell on stepped record times: which records become packets
// (the reason letter left in the cell), the thresholds, and the packets themselves read
// back by a decoder of the test's own.

#include "online/OnlineRegulator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/FakeItemOwnerProject.h"
#include "common/TempDir.h"
#include "core/fs/AppPaths.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/TrendRing.h"
#include "files/ProjectItem.h"
#include "online/OnlineCell.h"
#include "online/OnlineInterface.h"
#include "online/OnlineQueue.h"
#include "online/OnlineQueueCfg.h"
#include "online/OnlineTestSupport.h"

namespace {

using m7100::DataBuffer;

// Times count 100 ns steps, as FILETIME does, hence ten million to the second.
constexpr std::uint64_t kBase = 133485408000000000ull;  // 2024-01-01
constexpr std::uint64_t kSecond = 10000000;

// The process's work folder: the regulator keeps files under it.
const pm::test::TempDir& Work() {
  // Function statics are set up once, at the first call, so the paths are initialised a single
  // time and the folder outlives the fixtures that use it.
  static pm::test::TempDir work;
  static const bool init = (AppPaths::Init(CString(work.wpath().c_str())), true);
  (void)init;
  return work;
}

// Each process gets a block of 16 ids, so k must stay within 0 to 15; process 1234 has 419744 to
// 419759. The fixture counts up from 0 and the link test takes 15.
std::uint32_t UniqueId(int k) { return 400000u + static_cast<std::uint32_t>(::getpid() % 50000) * 16u + k; }

// Reads little-endian; at + 3 must lie inside the vector. The top byte is widened to unsigned
// before the shift, because a value of 128 or more shifted by 24 would not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// One packet as the peer reads it.
struct Packet {
  std::string name;
  std::uint32_t headerLength = 0;
  // The fixed 131 bytes after the header length. The tests rely on the item id at offset 0, the
  // record time at 4 and a second copy of the data length at 57.
  std::vector<std::uint8_t> header;
  std::uint32_t dataLength = 0;
  std::vector<std::uint8_t> data;
  // Builds the little-endian time from header bytes 11 down to 4, giving a value that compares
  // directly with kBase plus seconds.
  std::uint64_t time() const {
    std::uint64_t t = 0;
    for (int i = 7; i >= 0; --i) t = t << 8 | header[4 + i];
    return t;
  }
  // Copies the bytes instead of casting the pointer, since a byte vector may not be read as floats
  // through a cast.
  float FloatAt(std::size_t i) const {
    float f;
    std::memcpy(&f, data.data() + 4 * i, 4);
    return f;
  }
};

// Splits a popped packet of the queue into the regulator's packets; fails the test on
// any length that does not add up.
std::vector<Packet> Decode(const std::vector<std::uint8_t>& bytes) {
  // A packet is a length word that does not count itself, a name field of 128 bytes, the header
  // length at 132, the header at 136, the data length at 267 and the data from 271. With 1600 data
  // bytes it takes 1871 bytes and its length word says 1867.
  std::vector<Packet> packets;
  std::size_t at = 0;
  while (at < bytes.size()) {
    EXPECT_LE(at + 4, bytes.size());
    const std::size_t end = at + 4 + U32(bytes, at);
    EXPECT_LE(end, bytes.size());
    Packet p;
    const char* name = reinterpret_cast<const char*>(bytes.data() + at + 4);
    // A name may fill the whole field without a terminating zero, so the search stops at 128.
    p.name.assign(name, strnlen(name, 128));
    p.headerLength = U32(bytes, at + 132);
    p.header.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 136), bytes.begin() + static_cast<std::ptrdiff_t>(at + 267));
    p.dataLength = U32(bytes, at + 267);
    EXPECT_EQ(U32(p.header, 57), p.dataLength);
    EXPECT_EQ(at + 271 + p.dataLength, end);
    p.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 271), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    packets.push_back(std::move(p));
    at = end;
  }
  return packets;
}

TEST(OnlineRegulatorRules, ChangesCountFromBothThresholdsInclusively) {
  using C = std::complex<double>;
  // A change must reach both thresholds. In the first case 0.5 / 10.0 meets 0.05 exactly, while
  // dividing by 10.5 would give only 0.048. In the phase case the magnitudes are equal, but the
  // complex difference is about 14.1. Two zeros are no change even with an absolute threshold of
  // 0.
  struct Case {
    C current, last;
    double abs, rel;
    bool changed;
  } cases[] = {
      {C(10.0, 0), C(10.5, 0), 0.3, 0.05, true},    // d 0.5, rel 0.05
      {C(10.0, 0), C(10.25, 0), 0.3, 0.01, false},  // below the absolute threshold
      {C(10.0, 0), C(10.4, 0), 0.3, 0.05, false},   // rel 0.04
      {C(0, 10.0), C(10.0, 0), 0.3, 0.05, true},    // same magnitude, other phase
      {C(0, 0), C(0, 0), 0.0, 0.05, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OnlineRegulator::isChanged(c.current, c.last, c.abs, c.rel), c.changed) << c.current << c.last;
}

TEST(OnlineRegulatorRules, ThresholdOfAUnitComesFromItsOwnEntryOrAConvertibleListedUnit) {
  // Kept in a variable because the cases below hold plain pointers to its text.
  const CString defaults = OnlineRegulatorCfg().abs;
  // A list holds unit,value entries separated by semicolons. A threshold taken from another unit
  // is converted: 0.3 mm/s becomes 0.0003 m/s. An entry whose value is no number is passed over,
  // so in the last case µm gets its 500 from 0.5 mm; if nothing usable is left the threshold is 0.
  struct Case {
    m7100::Unit unit;
    const wchar_t* list;
    double threshold;
  } cases[] = {
      {m7100::kUnitMmPerS, defaults, 0.3},
      {m7100::kUnitMicrometer, defaults, 10.0},
      {m7100::kUnitMPerS, defaults, 0.0003},         // from "mm/s,0.3"
      {m7100::kUnitMillimeter, defaults, 0.01},      // from "µm,10"
      {m7100::kUnitCelsius, defaults, 0.0},          // nothing converts into it
      {m7100::kUnitUndefined, L"$,7;mm/s,1", 7.0},   // a unit without text is "$"
      {m7100::kUnitMmPerS, L";;", 0.0},
      {m7100::kUnitMmPerS, L"mm/s,", 0.0},
      {m7100::kUnitMicrometer, L"µm,x", 0.0},
      {m7100::kUnitMicrometer, L"µm,x;mm,0.5", 500.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(OnlineRegulator::thresholdForUnit(c.unit, c.list), c.threshold, 1e-12) << c.list;
}

// A 400-line spectrum with a cell and its regulator, whose records the test writes.
class OnlineRegulatorTest : public ::testing::Test {
 protected:
  // Calling Work() here sets the program's paths before a cell can exist. The queue is registered
  // as the global one, which is where the regulator's packets arrive.
  OnlineRegulatorTest() : log_(Work()) {
    cfg_.memoryPackets = 10;
    queue_ = std::make_unique<OnlineQueue>(cfg_, false, dir_.WFile(L"queue"));
    SetOnlineQueue(queue_.get());
  }
  ~OnlineRegulatorTest() override {
    // The cell goes first, while the queue is still registered; the global pointer is cleared
    // before queue_ is destroyed. The global configuration returns to its defaults so that one
    // test's settings do not reach the next.
    cell_.reset();
    SetOnlineQueue(nullptr);
    GetOnlineQueueCfg() = OnlineQueueCfg();
  }

  // The spectrum's item; the test may give it script parameters before Make.
  ProjectItem& Item() {
    // An id of 0 means the item is not set up yet, so repeated calls return the same item with the
    // changes made to it.
    if (item_.id == 0) {
      item_.MakeMeasurement();
      item_.id = UniqueId(next_++);
      std::int32_t lines = 400;
      EXPECT_TRUE(item_.node.measurement.definition.SetType(kMeasSpectrum));
      EXPECT_TRUE(item_.node.measurement.definition.SetLines(&lines));
    }
    return item_;
  }
  // Item parameters and global regulator settings have to be set before this call, because the
  // regulator takes its parameters when the cell is created. The single on-line value is also
  // there before the cell is.
  void Make() {
    buffer_ = m7100::CreateDataBufferForItem(&Item(), &project_);
    ASSERT_NE(buffer_, nullptr);
    buffer_->GetOnlineValues().assign(1, {0.0, 0.0});
    cell_ = std::make_unique<OnlineCell>(buffer_.get());
    ASSERT_NE(cell_->regulator(), nullptr);
  }
  // A record at the second with the magnitude as its on-line value; its reason letter.
  char Write(double seconds, double magnitude, std::uint32_t averages = 4, std::uint32_t status = 0) {
    const std::uint32_t n = static_cast<std::uint32_t>(buffer_->GetMeasDef().GetValueCount());
    buffer_->Lock();
    // The live header gets its count before the arrays are allocated, and the lock is held until
    // the record is published.
    buffer_->GetLiveHeader().valueCount = n;
    EXPECT_TRUE(buffer_->Allocate(static_cast<int>(n)));
    // A ramp in steps of 0.25, so that a shifted or swapped value would show in the packet.
    for (std::uint32_t i = 0; i < n; ++i) buffer_->GetMainArrays()[0][i] = magnitude + i / 4.0;
    // The regulator judges by this one value, not by the spectrum.
    buffer_->GetOnlineValues().assign(1, {magnitude, 0.0});
    MeasHeader header;
    header.itemId = buffer_->GetItem().id;
    header.time = U64ToFileTime(kBase + static_cast<std::uint64_t>(seconds * kSecond));
    header.valueCount = n;
    header.status = status;
    header.averages = averages;
    buffer_->NewData(header, true, false);
    buffer_->Unlock();
    // The cell takes up the record only after NewData has published it, so the letter returned
    // belongs to this record.
    cell_->write();
    return cell_->reason();
  }
  std::vector<Packet> Popped() {
    // Empties the queue in order, releasing each packet after decoding; unreleased, the same one
    // would come back forever. One queue packet can carry several of the regulator's.
    std::vector<Packet> all;
    for (;;) {
      std::vector<std::uint8_t> bytes;
      bool empty = false, lost = false;
      const std::uint64_t token = queue_->pop(bytes, empty, lost);
      if (token == 0 || bytes.empty()) return all;
      for (Packet& p : Decode(bytes)) all.push_back(std::move(p));
      queue_->releasePacket(token);
    }
  }
  std::string Letters(const std::vector<std::pair<double, double>>& records) {
    std::string letters;
    for (const auto& [seconds, magnitude] : records) letters += Write(seconds, magnitude);
    return letters;
  }
  // Gives the item its own regulator parameters: a change needs 5 % and 0.3, and min is the
  // minimum threshold. The large default interval keeps stores by elapsed time out of the short
  // tests. Call it before Make.
  void ScriptParams(std::vector<double> min, std::uint32_t saveInterval = 100000) {
    MeasurementSetup& setup = Item().node.measurement;
    setup.regulatorFlag = 1;
    setup.regulator.checkChanges = 1;
    setup.regulator.saveInterval = saveInterval;
    setup.regulator.relativeThresholds = {0.05};
    setup.regulator.absoluteThresholds = {0.3};
    setup.regulator.minimumThresholds = std::move(min);
  }

  // Members are destroyed from the last to the first, so the cell goes before the buffer, and the
  // buffer before the item and project it was made from.
  pm::test::TempDir dir_;
  online_test::LogCapture log_;
  OnlineQueueCfg cfg_;
  std::unique_ptr<OnlineQueue> queue_;
  pm::test::FakeItemOwnerProject project_;
  ProjectItem item_;
  std::unique_ptr<DataBuffer> buffer_;
  std::unique_ptr<OnlineCell> cell_;
  int next_ = 0;
};

TEST_F(OnlineRegulatorTest, FirstRecordChangesIntervalAndClockStepsAreStored) {
  GetOnlineQueueCfg().regulator.shortDynamicsIntervalSave = 60;
  Make();
  // The setting is in seconds, the parameter in 100 ns steps.
  EXPECT_EQ(cell_->regulator()->params().saveInterval, 60 * kSecond);
  // The interval runs from the last stored record: 62 s is 61 s after the change at 1 s, hence
  // "I". The record at 61 s is older than the one just stored, hence "T", and becomes the new
  // reference, so 70 s is only 9 s later.
  EXPECT_EQ(Letters({{0, 10.0}, {1, 10.5}, {2, 10.6}, {30, 10.6}, {62, 10.6}, {61, 10.6}, {70, 10.6}}), "SCXXITX");
  const std::vector<Packet> packets = Popped();
  ASSERT_EQ(packets.size(), 4u);
  const std::uint64_t times[] = {0, 1, 62, 61};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(packets[i].time(), kBase + times[i] * kSecond) << i;
  // Seven records were offered and four became packets.
  EXPECT_EQ(cell_->regulator()->stores(), 4u);
  EXPECT_EQ(cell_->regulator()->writes(), 7u);
}

TEST_F(OnlineRegulatorTest, AveragesZeroStoresNothingAndTakesNoSnapshot) {
  ScriptParams({5.0});
  Make();
  // Below the minimum, then above it: the record before (at 10 s, not the one without
  // averages at 20 s) is stored with "N", then the new one with "F".
  EXPECT_EQ(Letters({{0, 1.0}, {10, 1.0}}), "SX");
  // A record without averages must not replace the remembered previous record either, or the "N"
  // packet below would carry 20 s.
  EXPECT_EQ(Write(20, 1.0, 0), 'X');
  EXPECT_EQ(Write(30, 8.0), 'F');
  const std::vector<Packet> packets = Popped();
  // The write at 30 s queued two packets, though reason() shows only the last letter.
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[1].time(), kBase + 10 * kSecond);
  EXPECT_EQ(packets[2].time(), kBase + 30 * kSecond);
}

TEST_F(OnlineRegulatorTest, DelayAfterMinimumHoldsTheMinimumBackUntilItPassed) {
  ScriptParams({5.0});
  // The delay takes effect through the flag together with the value, both set before Make.
  Item().node.measurement.delayAfterMinimumFlag = 1;
  Item().node.measurement.delayAfterMinimum = 60;
  Make();
  // At 10 and 30 s the value is above the minimum, but less than 60 s have passed since the first
  // record. At 61 s the crossing counts, and the fall to 1.0 one second later is stored at once as
  // "M".
  EXPECT_EQ(Letters({{0, 1.0}, {10, 8.0}, {30, 8.0}, {61, 8.0}, {62, 1.0}}), "SXXFM");
  const std::vector<Packet> packets = Popped();
  ASSERT_EQ(packets.size(), 4u);
  // "N" at 61 s is the record of 30 s, then "F" the one of 61 s.
  EXPECT_EQ(packets[1].time(), kBase + 30 * kSecond);
  EXPECT_EQ(packets[2].time(), kBase + 61 * kSecond);
  EXPECT_EQ(packets[3].time(), kBase + 62 * kSecond);
}

TEST_F(OnlineRegulatorTest, ErrorStatusIsStoredOncePerNewHeadWord) {
  // Value and averages stay the same and the records are a second apart, so only the status word
  // can cause a store. Repeating 0x10000 stores nothing; the different 0x20000 does.
  Make();
  EXPECT_EQ(Write(0, 10.0), 'S');
  EXPECT_EQ(Write(1, 10.0, 4, 0x10000), 'H');
  EXPECT_EQ(Write(2, 10.0, 4, 0x10000), 'X');
  EXPECT_EQ(Write(3, 10.0, 4, 0x20000), 'H');
}

TEST_F(OnlineRegulatorTest, PacketCarriesNameHeaderAndTheChannelsAsFloats) {
  Make();
  ASSERT_EQ(Write(5, 2.5), 'S');
  const std::vector<Packet> packets = Popped();
  ASSERT_EQ(packets.size(), 1u);
  const Packet& p = packets[0];
  // The buffer is as long as the name field of the packet.
  char name[128];
  Item().FormatName(name, sizeof name, true);
  EXPECT_EQ(p.name, name);
  EXPECT_EQ(p.headerLength, 131u);
  // The leading values are sent as well, and the main and derived arrays all contribute n floats
  // of 4 bytes.
  const std::uint32_t n = static_cast<std::uint32_t>(buffer_->GetValueCount() + buffer_->GetLeadingValueCount());
  const std::size_t arrays = buffer_->GetMainArrays().size() + buffer_->GetDerivedArrays().size();
  ASSERT_GT(n, 0u);
  EXPECT_EQ(p.dataLength, n * 4 * arrays);
  EXPECT_EQ(U32(p.header, 0), buffer_->GetItem().id);
  // Exact comparison works because quarter steps up to 102.25 have exact float forms.
  for (std::uint32_t i = 0; i < 400; ++i) EXPECT_EQ(p.FloatAt(i), static_cast<float>(2.5 + i / 4.0)) << i;
}

TEST_F(OnlineRegulatorTest, LogLevelOneWritesTheStoredRecordsOnly) {
  GetOnlineQueueCfg().regulator.log = 1;
  Make();
  EXPECT_EQ(cell_->getLogger(), nullptr);  // the processor's log only from level 3
  // The second record is counted but gets no line, which is why 1/1 is followed by 2/3 in the file
  // and 1/2 must not appear.
  EXPECT_EQ(Letters({{0, 10.0}, {1, 10.0}, {2, 12.0}}), "SXC");
  // The file is read back below, so its lines must have been written out by then.
  cell_.reset();  // closes the log
  wchar_t name[64];
  std::swprintf(name, 64, L"/regulator.%05d.%05d_(1).log", static_cast<int>(Item().id), static_cast<int>(Item().id));
  const std::string text = pm::test::ReadFileBytes(pm::WideToUtf8(AppPaths::Get().GetRegulatorsLogPath() + name));
  EXPECT_NE(text.find("params from cfg"), std::string::npos) << text;
  EXPECT_NE(text.find("stores: 1/1, S; "), std::string::npos) << text;
  EXPECT_NE(text.find("stores: 2/3, C; "), std::string::npos) << text;
  EXPECT_EQ(text.find("stores: 1/2"), std::string::npos) << text;
  // Each line says which record it judged by the record's own time.
  EXPECT_NE(text.find("2024/01/01 00:00:00.000; head: 0x00000000; "), std::string::npos) << text;
  EXPECT_NE(text.find("2024/01/01 00:00:02.000; head: 0x00000000; "), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << text;  // 6 header lines, 2 records
}

// The trend graph of a one-value measurement shows how many of its records went to the
// monitoring system out of all it wrote.
TEST_F(OnlineRegulatorTest, TheTrendOfTheBufferShowsTheStoresOutOfTheWrites) {
  // Set up by hand, because Item() would make a spectrum of 400 lines.
  item_.MakeMeasurement();
  item_.id = UniqueId(next_++);
  ASSERT_TRUE(item_.node.measurement.definition.SetType(kMeasStat));
  buffer_ = m7100::CreateDataBufferForItem(&item_, &project_);
  ASSERT_NE(buffer_, nullptr);
  // The trend ring exists before the cell, whose writes then update its label.
  buffer_->ResetTrendRing(0, 16, 1);
  const TrendRing* trend = buffer_->GetLiveTrend();
  ASSERT_NE(trend, nullptr);
  buffer_->GetOnlineValues().assign(1, {0.0, 0.0});
  cell_ = std::make_unique<OnlineCell>(buffer_.get());
  ASSERT_NE(cell_->regulator(), nullptr);
  // A one-value measurement needs no arrays, so this publishes just the on-line value with a
  // header.
  const auto write = [&](double seconds, double value) {
    buffer_->Lock();
    buffer_->GetOnlineValues().assign(1, {value, 0.0});
    MeasHeader header;
    header.itemId = item_.id;
    header.time = U64ToFileTime(kBase + static_cast<std::uint64_t>(seconds * kSecond));
    header.averages = 1;
    buffer_->NewData(header, true, false);
    buffer_->Unlock();
    cell_->write();
  };
  // The label reads stores/writes. The unchanged value at 1 s raises only the second number, and
  // the jump to 20 at 2 s raises both.
  struct Step {
    double seconds, value;
    char letter;
    const wchar_t* label;
  } steps[] = {{0, 10.0, 'S', L"  1/1"}, {1, 10.0, 'X', L"  1/2"}, {2, 20.0, 'C', L"  2/3"}};
  for (const Step& s : steps) {
    write(s.seconds, s.value);
    EXPECT_EQ(cell_->reason(), s.letter) << s.seconds;
    EXPECT_EQ(trend->GetLabel(), s.label) << s.seconds;
  }
}

TEST_F(OnlineRegulatorTest, TheFirstRelativeThresholdIsKeptInTheRegulatorFolder) {
  // Two thresholds are given but the item has one on-line value; only the first is kept.
  GetOnlineQueueCfg().regulator.rel = L"0.125,0.5";
  Make();
  wchar_t file[16];
  std::swprintf(file, 16, L"/%05d", cell_->regulator()->regulatorId());
  const std::string bytes = pm::test::ReadFileBytes(pm::WideToUtf8(AppPaths::Get().GetRegulatorPath() + file));
  // The file is the bare 8 bytes of a double, named after the regulator's id. 0.125 is a power of
  // two, so it can be compared exactly.
  ASSERT_EQ(bytes.size(), 8u);
  double rel;
  std::memcpy(&rel, bytes.data(), 8);
  EXPECT_EQ(rel, 0.125);
  EXPECT_EQ(cell_->regulator()->params().rel, std::vector<double>{0.125});
}

TEST_F(OnlineRegulatorTest, AResultBlockIsWrittenOnceAndTheRestOfItsCountedLengthIsZero) {
  ProjectItem& item = Item();
  // Item() has already made the definition a spectrum, so it starts again from an empty one.
  item.node.measurement.definition = MeasDef();
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasKovan));
  buffer_ = m7100::CreateDataBufferForItem(&item, &project_);
  ASSERT_NE(buffer_, nullptr);
  ASSERT_EQ(buffer_->GetResultBlocks().size(), 1u);
  buffer_->GetOnlineValues().assign(1, {1.0, 0.0});
  cell_ = std::make_unique<OnlineCell>(buffer_.get());
  ASSERT_NE(cell_->regulator(), nullptr);
  for (int k = 0; k < 2; ++k) {
    // A different fill byte for each record shows that the second packet carries the new block and
    // not the old one.
    std::memset(buffer_->GetResultBlocks()[0], 0xA0 + k, 79);
    // Going from 1.0 to 2.0 makes the second record a change worth storing.
    buffer_->GetOnlineValues().assign(1, {1.0 + k, 0.0});
    MeasHeader header;
    header.itemId = item.id;
    header.time = U64ToFileTime(kBase + static_cast<std::uint64_t>(k) * 100 * kSecond);
    header.valueCount = 3;
    header.averages = 1;
    buffer_->NewData(header, true, false);
    cell_->write();
  }
  const std::vector<Packet> packets = Popped();
  ASSERT_EQ(packets.size(), 2u);  // "S", then "C"
  for (int k = 0; k < 2; ++k) {
    const Packet& p = packets[static_cast<std::size_t>(k)];
    // The length counts three values of 79 bytes, 237 in all, but there is only one block: the
    // first 79 bytes come from it and the other 158 are zero.
    ASSERT_EQ(p.dataLength, 3u * 79u) << k;
    for (std::size_t i = 0; i < p.data.size(); ++i)
      ASSERT_EQ(p.data[i], i < 79 ? 0xA0 + k : 0) << k << " " << i;
  }
}

// The whole road of a value: a cell of the program's on-line interface publishes stepped
// records, its regulator queues the ones worth sending, and a client of the TCP link gets
// exactly those, with their CRC, in order.
TEST(OnlineRegulatorLink, AClientReceivesTheFirstTheIntervalAndTheChangedRecords) {
  pm::test::TempDir dir;
  online_test::LogCapture log(dir);
  OnlineQueueCfg cfg;
  cfg.useQueue = 2;
  cfg.regulator.shortDynamicsIntervalSave = 60;
  // The interface is handed its own configuration, while the regulator reads the global one, so
  // both must be set.
  GetOnlineQueueCfg() = cfg;
  OnlineInterface::Places places;
  places.queueFolder = dir.WFile(L"queue");
  // Port 0 lets the system choose a free port; the client asks portA() for the real one.
  places.portA = "0";
  places.portB = "0";
  OnlineInterface online(CString(L"plant"), false, cfg, places);
  // The servers open in the background, so the test polls for up to 500 x 10 ms, or 5 s.
  for (int i = 0; i < 500 && !online.serversOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(online.serversOpen());

  pm::test::FakeItemOwnerProject project;
  ProjectItem item;
  item.MakeMeasurement();
  // The last id of this process's block, clear of those the fixture hands out from 0.
  item.id = UniqueId(15);
  std::int32_t lines = 400;
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasSpectrum));
  ASSERT_TRUE(item.node.measurement.definition.SetLines(&lines));
  auto buffer = m7100::CreateDataBufferForItem(&item, &project);
  buffer->GetOnlineValues().assign(1, {0.0, 0.0});
  std::unique_ptr<OnlineCell> cell = online.createCell(*buffer);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->regulator(), nullptr);
  const auto write = [&](int seconds, double magnitude) {
    const std::uint32_t n = static_cast<std::uint32_t>(buffer->GetMeasDef().GetValueCount());
    buffer->Lock();
    buffer->GetLiveHeader().valueCount = n;
    EXPECT_TRUE(buffer->Allocate(static_cast<int>(n)));
    for (std::uint32_t i = 0; i < n; ++i) buffer->GetMainArrays()[0][i] = magnitude;
    buffer->GetOnlineValues().assign(1, {magnitude, 0.0});
    MeasHeader header;
    header.itemId = item.id;
    header.time = U64ToFileTime(kBase + static_cast<std::uint64_t>(seconds) * kSecond);
    header.valueCount = n;
    header.averages = 4;
    buffer->NewData(header, true, false);
    buffer->Unlock();
    cell->write();
    return cell->reason();
  };
  online_test::Client client(online.portA());
  ASSERT_TRUE(client.connected());
  // The packets the client gets for one SEND, acknowledged.
  const auto receive = [&] {
    // The checksum is worked out bit by bit by the test's own helper and compared with the one at
    // offset 23 of the answer. Without the acknowledgement the next call would get the same
    // packet; an empty answer has nothing to acknowledge.
    std::vector<std::uint8_t> bytes;
    const online_test::Frame answer = client.send(bytes);
    EXPECT_EQ(online_test::U32(answer, 23), online_test::BitwiseCrc32(bytes.data(), bytes.size()));
    if (!bytes.empty()) client.exchange(online_test::Request(2));
    return Decode(bytes);
  };

  EXPECT_EQ(write(0, 10.0), 'S');
  std::vector<Packet> got = receive();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].time(), kBase);
  EXPECT_FLOAT_EQ(got[0].FloatAt(0), 10.0f);
  std::string letters;
  // The sixth record lies exactly 60 s after the stored one, and reaching the interval is enough
  // for "I".
  for (int s = 10; s <= 60; s += 10) letters += write(s, 10.0);
  EXPECT_EQ(letters, "XXXXXI");
  got = receive();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].time(), kBase + 60 * kSecond);
  EXPECT_EQ(write(70, 11.0), 'C');  // a step of 10 %
  got = receive();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].time(), kBase + 70 * kSecond);
  EXPECT_FLOAT_EQ(got[0].FloatAt(0), 11.0f);
  // Everything sent was acknowledged and the records marked "X" never reached the queue, so
  // nothing is left.
  EXPECT_TRUE(receive().empty());
  // The cell is closed before the configuration changes back and while its buffer and the
  // interface still exist.
  cell.reset();
  GetOnlineQueueCfg() = OnlineQueueCfg();
}

}  // namespace
