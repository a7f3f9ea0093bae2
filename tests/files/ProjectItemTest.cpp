/*
 * Checks the stored form of project items and how the type behaves when copied, compared and
 * converted. Items are built in memory, turned into bytes by Written, in some tests altered there,
 * and read back through ReadInto or a shared stream. Some tests pin fixed sizes and offsets,
 * others compare the read item with its original through the item's own equality, so the rules of
 * that equality matter for what a round trip proves. SampleTree supplies four linked items of
 * different node types. The last test applies the same write and read pattern to the project info
 * record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/log/Ret.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "files/ItemBytes.h"
#include "files/ProjectItem.h"

using pm::test::BytesWrittenBy;
using pm::test::PutU32At;
using pm::test::ReadBytesWith;
using pm::test::U32At;

namespace {

std::string Written(ProjectItem& item) {
  return BytesWrittenBy([&](m7100::Stream& s) { return item.Write(s); }, 16384);
}

// Returns the outcome of Read together with an error code, so tests of damaged bytes can check why
// a read was refused.
pm::test::ItemReadResult ReadInto(const std::string& bytes, ProjectItem& item) {
  return ReadBytesWith(bytes, [&](m7100::Stream& s) { return item.Read(s); });
}

// A small tree: root, machine, measuring place with a speed source, measurement with
// values and an extension.
std::vector<ProjectItem> SampleTree() {
  // Links go by id: 4 points to 3, 3 to 2, 2 to 1, and the root names itself as its parent.
  std::vector<ProjectItem> items(4);
  items[0].id = 1;
  items[0].parentId = 1;
  items[0].SetName("Plant", 1252);
  items[1].id = 2;
  items[1].parentId = 1;
  items[1].node.nodeType = kNodeMachine;
  items[1].node.machineOption = 7;
  // The byte 0xB5 lies outside ASCII, so its meaning depends on the code page kept with the item,
  // here 1250 and not the root's 1252.
  items[1].SetName("Fan \xB5", 1250);
  items[2].MakeMeasPlace();
  items[2].id = 3;
  items[2].parentId = 2;
  items[2].node.measPlace.ac[1].sensitivity = 10.0f;
  items[2].node.measPlace.speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceDc);
  items[2].node.measPlace.bearings[0].entry.name = L"6204";
  items[2].node.measPlace.bearings[0].kind = Bearing::kFromList;
  items[3].MakeMeasurement();
  items[3].id = 4;
  items[3].parentId = 3;
  items[3].reserved1 = -1;
  items[3].onlineId = 40;
  items[3].reserved2 = 5;
  items[3].node.measurement.stateFlags = 1;
  items[3].node.measurement.previousValue = std::make_unique<ItemValue>();
  items[3].node.measurement.previousValue->flags = ItemValue::kValidFlags;
  items[3].node.measurement.previousValue->value = 2.5;
  // Equality looks at the extension only when this flag is set. Without it the relay and the limit
  // below would not count in a round-trip comparison.
  items[3].extensionFlag = 1;
  items[3].extension.relays.resize(1);
  items[3].extension.relays[0].relay = 2;
  items[3].extension.thresholds.limits[1] = 4.0;
  for (auto& item : items) {
    if (item.name[0] == '\0') item.SetDefaultName(0);
  }
  return items;
}

TEST(ProjectItemFormat, RootIs91BytesAndMachine92) {
  ProjectItem root;
  EXPECT_EQ(root.NodeDataSize(), 91u);
  const std::string rootBytes = Written(root);
  ASSERT_EQ(rootBytes.size(), 91u);
  // The length word at 0 counts the whole item, itself included. The node chunk has its length at
  // 74, its type at 78 and its payload from 82. It ends at 74 + 12 = 86, and 5 more bytes follow
  // to make 91.
  EXPECT_EQ(U32At(rootBytes, 0), 91u);
  EXPECT_EQ(U32At(rootBytes, 74), 12u);  // node chunk: head and the empty payload
  EXPECT_EQ(U32At(rootBytes, 82), 4u);

  ProjectItem machine;
  machine.node.nodeType = kNodeMachine;
  const std::string machineBytes = Written(machine);
  ASSERT_EQ(machineBytes.size(), 92u);
  EXPECT_EQ(U32At(machineBytes, 82), 5u);
}

TEST(ProjectItemFormat, MeasPlaceAndMeasurementSizes) {
  ProjectItem place;
  place.MakeMeasPlace();
  const MeasPlaceSetup& setup = place.node.measPlace;
  // The 87 in both sums is what surrounds a payload: 74 bytes before the node chunk, 8 for its
  // length and type, 5 after it. Sensor sizes are asked of the setup, so the sum follows them if a
  // sensor chunk grows.
  const std::uint32_t sensors = 4 * setup.ac[0].GetChunkSize() + 4 * setup.dc[0].GetChunkSize() + 32;
  EXPECT_EQ(Written(place).size(), 87u + sensors + 4 * 86 + 121);

  ProjectItem measurement;
  measurement.MakeMeasurement();
  const MeasurementSetup& m = measurement.node.measurement;
  const std::uint32_t payload = 102 + m.definition.ChunkSize() + m.evalSettings.ChunkSize();
  EXPECT_EQ(Written(measurement).size(), 87u + payload);
}

TEST(ProjectItemFormat, TreeRoundTrips) {
  std::vector<ProjectItem> items = SampleTree();
  std::string bytes;
  for (auto& item : items) bytes += Written(item);
  m7100::StreamMem stream;
  // All four items share one stream, so each Read has to stop exactly at the end of its item; a
  // byte too many or too few would spoil the next one.
  ASSERT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  for (const auto& original : items) {
    ProjectItem read;
    ASSERT_TRUE(read.Read(stream)) << stream.GetError();
    EXPECT_TRUE(read == original) << original.id;
  }
  EXPECT_EQ(stream.Tell(), static_cast<std::int64_t>(bytes.size()));
}

TEST(ProjectItemFormat, ChunkEndingAfterParentIdReadsAsRoot) {
  ProjectItem item = SampleTree()[3];
  // 62 bytes are the length word (4), the id (4), the name field (50) and the parent id (4).
  std::string bytes = Written(item).substr(0, 62);
  // The length must shrink with the data. Left as it was, the chunk would claim more than the
  // bytes hold.
  PutU32At(bytes, 0, 62);
  ProjectItem read;
  // Set beforehand to show that Read resets a field the short chunk lacks instead of leaving the
  // old value.
  read.extensionFlag = 1;
  ASSERT_TRUE(ReadInto(bytes, read).ok);
  EXPECT_EQ(read.id, 4u);
  EXPECT_EQ(read.parentId, 3u);
  EXPECT_EQ(read.node.nodeType, kNodeRoot);
  EXPECT_EQ(read.codePage, 0u);
  EXPECT_EQ(read.extensionFlag, 0);
  EXPECT_EQ(std::string(read.name), std::string(item.name));
}

TEST(ProjectItemFormat, UnknownNodeTypeFailsWith6) {
  ProjectItem root;
  std::string bytes = Written(root);
  // Offset 78 is the node type word, right after the node chunk's length at 74.
  PutU32At(bytes, 78, 7);
  ProjectItem read;
  const auto result = ReadInto(bytes, read);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, m7100::UnknownLevel);

  ProjectItem bad;
  bad.node.nodeType = 7;
  // 256 bytes are more than the 91 a root takes, so the write fails because of the type and not
  // for lack of room.
  std::string block(256, '\0');
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block.data(), 256));
  EXPECT_FALSE(bad.Write(stream));
  EXPECT_EQ(stream.GetError(), m7100::UnknownLevel);
}

TEST(ProjectItemFormat, DamagedLengthsFailCleanly) {
  ProjectItem item = SampleTree()[3];
  const std::string bytes = Written(item);
  // The item's chunk claims more than the data hold: the read fails, no crash.
  std::string longer = bytes;
  // Still positive as a signed 32-bit number, so a test for negative lengths alone would not stop
  // it.
  PutU32At(longer, 0, 0x7FFFFFF0u);
  ProjectItem read;
  EXPECT_FALSE(ReadInto(longer, read).ok);
  // Cut in the middle of the measurement setup.
  ProjectItem cut;
  const auto result = ReadInto(bytes.substr(0, bytes.size() / 2), cut);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error, 0);
}

TEST(ProjectItem, SetNameCutsTo49AndTerminates) {
  ProjectItem item;
  // The name field has 50 bytes: of the 60 characters 49 are kept, and index 49 holds the
  // terminator.
  const std::string sixty(60, 'n');
  item.SetName(sixty.c_str(), 1251);
  EXPECT_EQ(std::strlen(item.name), 49u);
  EXPECT_EQ(item.name[49], '\0');
  EXPECT_EQ(item.codePage, 1251u);
}

TEST(ProjectItem, MakeMeasurementResetsThePlaceSetup) {
  ProjectItem item;
  item.MakeMeasPlace();
  // A changed number and an owned object both have to be gone after the change of type.
  item.node.measPlace.mpxInterval = 9;
  item.node.measPlace.speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceCommon);
  item.MakeMeasurement();
  EXPECT_EQ(item.node.nodeType, kNodeMeasurement);
  EXPECT_TRUE(item.node.measPlace == MeasPlaceSetup());
  EXPECT_EQ(item.node.measPlace.speedSource, nullptr);
  EXPECT_EQ(item.node.measurement.valid, 1);
  EXPECT_TRUE(item.node.measurement.definition == MeasDef::Default());
}

TEST(ProjectItem, EqualityComparesOnlyTheSetupOfTheNodeType) {
  ProjectItem a;
  a.MakeMeasurement();
  ProjectItem b = a;
  b.node.measPlace.mpxInterval = 3;
  EXPECT_TRUE(a == b);
  b.node.measurement.conditionId = 3;
  EXPECT_TRUE(a != b);

  ProjectItem p;
  p.MakeMeasPlace();
  ProjectItem q = p;
  q.node.measurement.conditionId = 3;
  EXPECT_TRUE(p == q);
  q.node.measPlace.mpxInterval = 1;
  EXPECT_FALSE(p == q);

  ProjectItem x;
  ProjectItem y;
  // Both extension flags are still 0 here, so the two extra relays do not count until the flags
  // are set.
  y.extension.relays.resize(2);
  EXPECT_TRUE(x == y);
  x.extensionFlag = y.extensionFlag = 1;
  EXPECT_FALSE(x == y);
  y.name[0] = 'a';
  EXPECT_FALSE(x == y);
}

TEST(ProjectItem, CopiesAreDeep) {
  // Held on the heap so that it can be destroyed before the copies are used; a copy sharing its
  // speed source would then point at freed memory.
  auto first = std::make_unique<ProjectItem>(SampleTree()[2]);
  ProjectItem copy(*first);
  ProjectItem assigned;
  assigned = *first;
  EXPECT_NE(copy.node.measPlace.speedSource.get(), first->node.measPlace.speedSource.get());
  first.reset();
  ASSERT_NE(copy.node.measPlace.speedSource, nullptr);
  EXPECT_EQ(copy.node.measPlace.speedSource->GetType(), m7100::kSpeedSourceDc);
  EXPECT_TRUE(copy == assigned);
  EXPECT_EQ(Written(copy), Written(assigned));
}

// A float field that holds a NaN (an instrument writes them) must not make an item read back
// from its own bytes look changed; a real change next to it still counts.
TEST(ProjectItem, AStoredNaNComparesEqualToItself) {
  // By the floating-point rules a NaN is unequal to itself, so a plain field comparison would
  // report a difference after each round trip.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::size_t index;  // in the sample tree
    std::function<void(ProjectItem&)> setNaN;
    std::function<void(ProjectItem&)> change;
  };
  const Case cases[] = {
      {"definition", 3, [&](ProjectItem& i) { i.node.measurement.definition.settings.spectrum.highFrequency = nan; },
       [](ProjectItem& i) { i.node.measurement.conditionId = 9; }},
      {"sensor", 2, [&](ProjectItem& i) { i.node.measPlace.ac[0].sensitivity = nan; },
       [](ProjectItem& i) { i.node.measPlace.ac[1].sensitivity = 20.0f; }},
      {"place options", 2, [&](ProjectItem& i) { i.node.measPlace.options.runUpSpeed = nan; },
       [](ProjectItem& i) { i.node.measPlace.options.runUpTime = 3.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectItem original = SampleTree()[c.index];
    if (original.node.nodeType == kNodeMeasurement) {
      // The definition case puts its NaN into a spectrum setting, so the measurement is made a
      // spectrum first.
      ASSERT_TRUE(original.node.measurement.definition.SetType(kMeasSpectrum));
    }
    c.setNaN(original);
    ProjectItem read;
    ASSERT_TRUE(ReadInto(Written(original), read).ok);
    EXPECT_TRUE(read == original);
    EXPECT_FALSE(read != original);
    // The copy keeps the NaN and gains one real difference, which the NaN rule must not hide.
    ProjectItem changed = read;
    c.change(changed);
    EXPECT_TRUE(changed != original);
  }
  // A NaN against a number is a change.
  ProjectItem a = SampleTree()[2];
  ProjectItem b = a;
  a.node.measPlace.options.runUpSpeed = nan;
  // Checked from both sides, because equality has to give the same answer whichever operand holds
  // the NaN.
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(b == a);
}

// The changed flag is state of the copy in memory: copied, but neither stored, read nor
// compared.
TEST(ProjectItem, TheChangedFlagStaysInMemory) {
  ProjectItem item = SampleTree()[3];
  const std::string before = Written(item);
  item.changed = true;
  EXPECT_TRUE(ProjectItem(item).changed);
  EXPECT_EQ(Written(item), before);
  EXPECT_TRUE(item == SampleTree()[3]);
  ProjectItem read;
  // Set beforehand to show that Read clears the flag.
  read.changed = true;
  ASSERT_TRUE(ReadInto(before, read).ok);
  EXPECT_FALSE(read.changed);
}

TEST(ProjectInfo, SeventeenBytesStampedAndRoundTripped) {
  ProjectInfo info;
  info.summaryFlags = 5;
  info.rootNodeType = 0;
  // Write puts the time into info itself as well as into the bytes, which is why the record read
  // back can equal it.
  const std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return info.Write(s); });
  ASSERT_EQ(bytes.size(), 17u);
  EXPECT_NE(info.timeWritten.dwHighDateTime, 0u);
  ProjectInfo read;
  ASSERT_TRUE(ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); }).ok);
  EXPECT_TRUE(read == info);
}

}  // namespace
