// Value conditions, condition buffers, references, durations and the links between a
// data buffer, its item copy and its project.

#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeItemOwnerProject.h"
#include "buffers/CurveFileList.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferHolder.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamMem.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/ValueCondition.h"
#include "files/ProjectItem.h"
#include "files/Reference.h"

namespace {

using m7100::DataBuffer;

// Shared by the items, the record headers and the project's maps; the reference file name
// Ref_00009.bin carries it as well, so a change here must be made there too.
constexpr std::uint32_t kItemId = 9;

// FILETIME counts steps of 100 ns, so 10000000 of them make k a number of seconds after a fixed
// start. Different k give different record times, and the 64-bit count is split into its two
// halves by hand.
FILETIME TimeOf(int k) {
  const std::uint64_t t = 133485408000000000ull + static_cast<std::uint64_t>(k) * 10000000ull;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(t);
  time.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return time;
}

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. A refused type is therefore reported, but the item is still handed back.
ProjectItem MeasurementItem(MeasType type, std::uint32_t id = kItemId) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  EXPECT_TRUE(item.node.measurement.definition.SetType(type));
  return item;
}

// The item is gone when this returns; the tests read and change the buffer's own copy through
// GetItem. A project passed in has to outlive the buffer.
std::unique_ptr<DataBuffer> MakeBuffer(MeasType type, m7100::ItemOwnerProject* project = nullptr,
                                       std::uint32_t id = kItemId) {
  const ProjectItem item = MeasurementItem(type, id);
  auto buffer = m7100::CreateDataBufferForItem(&item, project);
  EXPECT_NE(buffer, nullptr);
  return buffer;
}

MeasHeader Header(int k, std::uint32_t status = 0) {
  MeasHeader header;
  header.itemId = kItemId;
  header.time = TimeOf(k);
  header.measTime = TimeOf(k);
  header.status = status;
  return header;
}

// Casting to a reference makes a wrong kind throw std::bad_cast at once, where a pointer cast
// would give a null to be dereferenced later.
template <class Kind>
Kind& As(DataBuffer& buffer) {
  return dynamic_cast<Kind&>(buffer);
}

}  // namespace

// Type 1 accepts up to its bound, and type 0 accepts even without data. Otherwise a value needs a
// record, and a record with a status is refused, except for a speed with bit 0x80. That speed
// counts as 0: the stored 50 passes "at most 10" and fails the lower bound of 10.
TEST(DataBufferConditions, StaticValuesAreTestedByTheirCondition) {
  struct Case {
    const char* name;
    MeasType type;
    bool hasData;
    std::uint32_t status;
    ValueCondition condition;
    double value;
    bool accepted;
  };
  const Case cases[] = {
      {"no data", kMeasStat, false, 0, {1, 10.0}, 5.0, false},
      {"at most 10", kMeasStat, true, 0, {1, 10.0}, 5.0, true},
      {"above 10", kMeasStat, true, 0, {1, 10.0}, 15.0, false},
      {"a record with a status", kMeasStat, true, 1, {1, 10.0}, 5.0, false},
      {"type 3 rejects", kMeasStat, true, 0, {3, 10.0, 20.0}, 15.0, false},
      {"type 0 accepts without data", kMeasStat, false, 1, {0, 0.0}, 5.0, true},
      // A speed too low to measure is tested as speed 0.
      {"speed too low", kMeasSpeed, true, 0x80, {1, 10.0}, 50.0, true},
      {"speed too low, at least 10", kMeasSpeed, true, 0x80, {2, 10.0}, 50.0, false},
      {"speed with another status", kMeasSpeed, true, 0x81, {1, 10.0}, 5.0, true},
      {"speed too low without data", kMeasSpeed, false, 0x80, {1, 10.0}, 5.0, false},
      {"overall value with only the low-speed bit", kMeasStat, true, 0x80, {1, 10.0}, 5.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = MakeBuffer(c.type);
    // GetCondition must return this very address, so the buffer keeps the pointer and the
    // condition has to stay alive while values are tested.
    ValueCondition condition = c.condition;
    ASSERT_TRUE(buffer->SetCondition(&condition));
    EXPECT_EQ(buffer->GetCondition(), &condition);
    As<m7100::DataBufferStatic>(*buffer).SetValue(c.value);
    if (c.hasData) {
      buffer->NewData(Header(0, c.status), true, false);
    }
    EXPECT_EQ(buffer->IsValueAccepted(), c.accepted);
  }
}

TEST(DataBufferConditions, ApsTestsTheAmplitudeAndBinaryTheByte) {
  ValueCondition atLeast(2, 1.0);
  auto aps = MakeBuffer(kMeasAps);
  ASSERT_TRUE(aps->SetCondition(&atLeast));
  // The phase of 200 is far above the bound of 1.0, so the refusal shows that the amplitude of 0.5
  // alone is compared.
  As<m7100::DataBufferAps>(*aps).SetAmplitudePhase(0.5, 200.0);
  aps->NewData(Header(0), true, false);
  EXPECT_FALSE(aps->IsValueAccepted());
  // No new record follows: the condition is tested against the values held at the time of the
  // call.
  As<m7100::DataBufferAps>(*aps).SetAmplitudePhase(1.5, 0.0);
  EXPECT_TRUE(aps->IsValueAccepted());

  // Type 2 excludes its bound: with 0.0 the byte 0 is refused and 1 is accepted, which makes this
  // an "is on" test.
  ValueCondition on(2, 0.0);
  auto binary = MakeBuffer(kMeasBinary);
  ASSERT_TRUE(binary->SetCondition(&on));
  As<m7100::DataBufferBinary>(*binary).SetByteValue(0);
  binary->NewData(Header(0), true, false);
  EXPECT_FALSE(binary->IsValueAccepted());
  As<m7100::DataBufferBinary>(*binary).SetByteValue(1);
  EXPECT_TRUE(binary->IsValueAccepted());

  // Kinds without conditions store nothing and accept every value.
  auto spectrum = MakeBuffer(kMeasSpectrum);
  EXPECT_FALSE(spectrum->SetCondition(&on));
  EXPECT_EQ(spectrum->GetCondition(), nullptr);
  EXPECT_TRUE(spectrum->IsValueAccepted());
}

// Links the buffers as a to b to c. A link is refused when the target is null, is the buffer
// itself, has no condition, or already leads back to the caller; a refused call leaves no link
// behind.
TEST(DataBufferConditions, ConditionBuffersBlockAndMutualLinksAreRefused) {
  ValueCondition atMost(1, 10.0);
  auto a = MakeBuffer(kMeasStat);
  auto b = MakeBuffer(kMeasStat);
  auto c = MakeBuffer(kMeasStat);

  EXPECT_FALSE(a->SetConditionBuffer(b.get()));  // b has no condition
  EXPECT_EQ(a->GetConditionBuffer(), nullptr);
  EXPECT_FALSE(a->IsConditionBlocking());
  EXPECT_FALSE(a->SetConditionBuffer(nullptr));

  ASSERT_TRUE(a->SetCondition(&atMost));
  ASSERT_TRUE(b->SetCondition(&atMost));
  ASSERT_TRUE(c->SetCondition(&atMost));
  EXPECT_FALSE(a->SetConditionBuffer(a.get()));
  ASSERT_TRUE(a->SetConditionBuffer(b.get()));
  EXPECT_FALSE(b->SetConditionBuffer(a.get()));  // would wait on each other's lock
  EXPECT_EQ(b->GetConditionBuffer(), nullptr);
  ASSERT_TRUE(b->SetConditionBuffer(c.get()));
  EXPECT_FALSE(c->SetConditionBuffer(a.get()));  // a ring of three

  // b has no data: its value does not count, so a is blocked; data within the bound
  // lifts the block, a value above it blocks again.
  EXPECT_TRUE(a->IsConditionBlocking());
  As<m7100::DataBufferStatic>(*b).SetValue(3.0);
  b->NewData(Header(0), true, false);
  // Buffer c has no data at all, yet a is free: the value of b alone decides, and the chain is not
  // followed further.
  EXPECT_FALSE(a->IsConditionBlocking());
  As<m7100::DataBufferStatic>(*b).SetValue(30.0);
  EXPECT_TRUE(a->IsConditionBlocking());

  // Checked while a's lock is held, as the engine does.
  a->Lock();
  // The check has to return while this thread holds a's lock, with the same answer as before.
  EXPECT_TRUE(a->IsConditionBlocking());
  a->Unlock();
}

// TestCondition returns true for a speed outside the range, so true means the condition is not
// met. Both bounds belong to the range, and without a linked condition even 1e9 gives false.
TEST(DataBufferConditions, SpeedConditionTestsBothBounds) {
  auto buffer = MakeBuffer(kMeasStat);
  EXPECT_FALSE(buffer->TestCondition(1e9));
  m7100::SpeedCondition speed{10.0, 20.0};
  // The link is a pointer to the local object, which must live as long as the calls that test
  // against it.
  buffer->SetOnlineLink(&speed);
  EXPECT_TRUE(buffer->TestCondition(9.99));
  EXPECT_FALSE(buffer->TestCondition(10.0));
  EXPECT_FALSE(buffer->TestCondition(20.0));
  EXPECT_TRUE(buffer->TestCondition(20.01));
}

// The first block counts in full and each further one adds the part that does not overlap: 4
// averages at 50 % take 1 + 3 * 0.5 = 2.5 s. Mode 3 lines the blocks up end to end, 4 * 1 = 4 s.
// Despite its name, overlapSpan is the distance between block starts, so it is the whole block of
// 1.0 when nothing overlaps.
TEST(DataBufferConditions, DurationsApplyOverlapAndAverages) {
  struct Case {
    const char* name;
    std::uint32_t averages;
    std::uint8_t overlap;
    int mode;
    double duration;
    double overlapSpan;
  };
  // Block 1 s (400 lines up to 400 Hz).
  const Case cases[] = {
      {"4 averages, 50 %", 4, 50, 0, 2.5, 0.5},
      {"processing mode 3 ignores the overlap", 4, 50, 3, 4.0, 1.0},
      {"0 averages count as 1", 0, 50, 0, 1.0, 0.5},
      {"no overlap", 3, 0, 1, 3.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectItem item = MeasurementItem(kMeasSpectrum);
    MeasDef& def = item.node.measurement.definition;
    const std::int32_t lines = 400;
    const float high = 400.0f;
    ASSERT_TRUE(def.SetLines(&lines));
    ASSERT_TRUE(def.SetHighFrequency(&high));
    ASSERT_TRUE(def.SetAverageCount(&c.averages));
    ASSERT_TRUE(def.SetOverlap(&c.overlap));
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    // Lines divided by the upper frequency, 400 / 400 Hz. Stops the test on failure, since the
    // expected durations below rest on a block of 1 s.
    ASSERT_DOUBLE_EQ(buffer->GetBlockDuration(), 1.0);
    EXPECT_DOUBLE_EQ(buffer->GetMeasurementDuration(c.mode), c.duration);
    EXPECT_DOUBLE_EQ(buffer->GetOverlap(c.mode), c.overlapSpan);
    // A board's measurement settings give the mode through their trigger source.
    MeasPlaceSetup board;
    board.options.trigger = static_cast<std::uint32_t>(c.mode);
    EXPECT_DOUBLE_EQ(buffer->GetMeasurementDurationFor(board), c.duration);
  }
  // KOVAN: the block of its spectrum sub-buffer, 800 lines up to 800 Hz.
  auto kovan = MakeBuffer(kMeasKovan);
  EXPECT_DOUBLE_EQ(kovan->GetBlockDuration(), 1.0);
  EXPECT_DOUBLE_EQ(kovan->GetMeasurementDuration(0), 1.0);
  // MCSA: the block of its main current spectrum, 25600 lines up to 12800 Hz, one average.
  auto mcsa = MakeBuffer(kMeasMcsa);
  EXPECT_DOUBLE_EQ(mcsa->GetBlockDuration(), 2.0);
  EXPECT_DOUBLE_EQ(mcsa->GetMeasurementDuration(0), 2.0);
}

namespace {

// A reference value block written by the reference writer into a file or memory.
class ReferenceFixture {
 protected:
  // Writes the file under the name a buffer with item id 9 looks for, and closes it so that the
  // buffer can open it afterwards. An ASSERT in here ends only this helper; the calling test goes
  // on.
  void WriteValueFile(double value) {
    m7100::StreamFile file;
    ASSERT_TRUE(file.OpenCreate(dir.WFile(L"Ref_00009.bin").c_str()));
    MeasDef def = MeasurementItem(kMeasStat).node.measurement.definition;
    ASSERT_TRUE(WriteReferenceValue(file, value, TimeOf(0), 0.0, &def));
    file.Close();
  }

  pm::test::TempDir dir;
  pm::test::FakeItemOwnerProject project;
};

// Folder and project are members of the fixture and so outlive the buffers that the test bodies
// create.
class DataBufferReferences : public ReferenceFixture, public ::testing::Test {};

}  // namespace

// LoadReference returns true with no file and with an unreadable one, so its result does not tell
// whether a reference is there; GetReference does.
TEST_F(DataBufferReferences, MissingOrUnreadableReferencesAreNoError) {
  auto buffer = MakeBuffer(kMeasStat, &project);
  EXPECT_TRUE(buffer->LoadReference(dir.wpath()));
  EXPECT_EQ(buffer->GetReference(), nullptr);

  pm::test::WriteFileBytes(dir.File("Ref_00009.bin"), "not a reference");
  EXPECT_TRUE(buffer->LoadReference(dir.wpath()));
  EXPECT_EQ(buffer->GetReference(), nullptr);
}

TEST_F(DataBufferReferences, FileReferenceIsLoadedAndAReloadReplacesIt) {
  WriteValueFile(4.25);
  auto buffer = MakeBuffer(kMeasStat);
  ASSERT_TRUE(buffer->LoadReference(dir.wpath()));
  const auto* reference = dynamic_cast<const m7100::ReferenceValue*>(buffer->GetReference());
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->value, 4.25);

  // With the file gone, the reload drops the old reference as well. The pointer taken above must
  // not be used after this call.
  std::remove(dir.File("Ref_00009.bin").c_str());
  EXPECT_TRUE(buffer->LoadReference(dir.wpath()));
  EXPECT_EQ(buffer->GetReference(), nullptr);

  // Kinds whose graphs draw no reference load none.
  WriteValueFile(4.25);
  // The file for this id exists again, so the null result comes from the kind and not from a
  // failed search.
  auto orders = MakeBuffer(kMeasOrda);
  EXPECT_TRUE(orders->LoadReference(dir.wpath()));
  EXPECT_EQ(orders->GetReference(), nullptr);
}

// Both halves use item id 9. The file holds 1.0, the first memory block a spectrum and the second
// block 3.0, so the number read back tells which source was used.
TEST_F(DataBufferReferences, ProjectReferencesComeFirstAndHoldFloatSpectra) {
  WriteValueFile(1.0);
  std::vector<char> block(8192);
  m7100::StreamMem memory;
  ASSERT_TRUE(memory.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  ProjectItem spectrumItem = MeasurementItem(kMeasSpectrum);
  MeasDef def = spectrumItem.node.measurement.definition;
  // The array must match the definition's value count. Everything is 0.5 apart from index 1, so
  // the 2.0 read back there also proves the position.
  const std::uint32_t n = static_cast<std::uint32_t>(def.GetValueCount());
  std::vector<float> values(n, 0.5f);
  values[1] = 2.0f;
  ASSERT_TRUE(WriteReferenceFloats(memory, values, TimeOf(0), 0.0, &def));
  // Writing leaves the stream at the end of the block; without the rewind the reader would start
  // behind the data.
  ASSERT_TRUE(memory.SeekBegin(0));
  // The project holds a plain pointer to the stream, so stream and block have to stay alive until
  // the reference is loaded.
  project.references[kItemId] = &memory;

  auto spectrum = m7100::CreateDataBufferForItem(&spectrumItem, &project);
  ASSERT_TRUE(spectrum->LoadReference(dir.wpath()));
  const auto* reference = dynamic_cast<const m7100::ReferenceSpectrum*>(spectrum->GetReference());
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(reference->values, nullptr);
  EXPECT_EQ(reference->values[1], 2.0);

  // A value in the project's references wins over the reference file.
  std::vector<char> valueBlock(4096);
  m7100::StreamMem valueStream;
  ASSERT_TRUE(valueStream.Attach(valueBlock.data(), static_cast<std::uint32_t>(valueBlock.size())));
  MeasDef statDef = MeasurementItem(kMeasStat).node.measurement.definition;
  ASSERT_TRUE(WriteReferenceValue(valueStream, 3.0, TimeOf(0), 0.0, &statDef));
  ASSERT_TRUE(valueStream.SeekBegin(0));
  project.references[kItemId] = &valueStream;
  auto stat = MakeBuffer(kMeasStat, &project);
  ASSERT_TRUE(stat->LoadReference(dir.wpath()));
  const auto* value = dynamic_cast<const m7100::ReferenceValue*>(stat->GetReference());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value, 3.0);
}

// Stores 5 and then 7, so the item holds 7 as current and 5 as previous value. While the record of
// the 7 is still shown, GetStoredValue gives 5, because comparing a record with itself would say
// nothing. Once another record is shown, or none after Reset, it gives 7.
TEST(DataBufferItemValue, StoredValueIsNotTheRecordNowShown) {
  pm::test::FakeItemOwnerProject project;
  auto buffer = MakeBuffer(kMeasStat, &project);
  auto& stat = As<m7100::DataBufferStatic>(*buffer);
  // Refers into the buffer's own item copy, so each later store is visible here without fetching
  // it again.
  const MeasurementSetup& setup = buffer->GetItem().node.measurement;

  // Without data nothing is stored.
  buffer->StoreCurrentValue();
  EXPECT_FALSE(setup.currentValue.HasValidFlags());

  stat.SetValue(5.0);
  buffer->NewData(Header(0), true, false);
  buffer->StoreCurrentValue();
  EXPECT_EQ(setup.stateFlags, 1);
  EXPECT_TRUE(setup.currentValue.HasValidFlags());
  EXPECT_EQ(setup.currentValue.value, 5.0);
  EXPECT_EQ(setup.previousValue, nullptr);  // the value before had none

  stat.SetValue(7.0);
  // Time and status differ from the first record, so the checks can tell that the newer record was
  // stored.
  buffer->NewData(Header(1, 4), true, false);
  buffer->StoreCurrentValue();
  EXPECT_EQ(setup.stateFlags, 3);
  EXPECT_EQ(setup.currentValue.value, 7.0);
  EXPECT_EQ(setup.currentValue.status, 4u);
  ASSERT_NE(setup.previousValue, nullptr);
  EXPECT_EQ(setup.previousValue->value, 5.0);

  // The shown record is the stored one: the graphs compare with the previous value.
  EXPECT_EQ(buffer->GetStoredValue().value, 5.0);
  // Another record shown: the stored value.
  stat.SetValue(9.0);
  buffer->NewData(Header(2), true, false);
  EXPECT_EQ(buffer->GetStoredValue().value, 7.0);
  buffer->Reset();
  EXPECT_EQ(buffer->GetStoredValue().value, 7.0);
}

// Each call that changes the item hands the project a copy with a flag, and the list keeps the
// order of the calls. MarkItemChanged and the evaluation settings pass 0, a rename passes 1, and
// NotifyItemChanged passes on its argument, here 5.
TEST(DataBufferItemLinks, ChangesReachTheProjectWithTheirOption) {
  pm::test::FakeItemOwnerProject project;
  auto buffer = MakeBuffer(kMeasStat, &project);
  EXPECT_FALSE(buffer->GetItem().changed);
  buffer->MarkItemChanged();
  EXPECT_TRUE(buffer->GetItem().changed);
  ASSERT_EQ(project.replacements.size(), 1u);
  EXPECT_TRUE(project.replacements[0].item.changed);
  buffer->NotifyItemChanged(5);
  buffer->SetItemName("Pump A", 1252);
  MeasEvalSettings settings;
  settings.viewMode = 2;
  buffer->SetMeasEvalSettings(settings);
  ASSERT_EQ(project.replacements.size(), 4u);
  EXPECT_EQ(project.replacements[0].flag, 0);
  EXPECT_EQ(project.replacements[1].flag, 5);
  EXPECT_EQ(project.replacements[2].flag, 1);
  EXPECT_STREQ(project.replacements[2].item.name, "Pump A");
  EXPECT_EQ(project.replacements[3].flag, 0);
  EXPECT_EQ(project.replacements[3].item.node.measurement.evalSettings.viewMode, 2u);
  EXPECT_EQ(buffer->GetItem().node.measurement.evalSettings.viewMode, 2u);

  Json::Value entry;
  entry["high"] = 3.0;
  project.alarmLevels["alarm"] = 1;
  Json::Value result;
  // The entry goes to the project under the item's id, and the project's alarm levels come back in
  // result. Afterwards GetItemExtension returns the same entry.
  buffer->EvaluateLimits(entry, result);
  EXPECT_EQ(project.limits[kItemId], entry);
  EXPECT_EQ(result["alarm"].asInt(), 1);
  EXPECT_EQ(buffer->GetItemExtension(), entry);

  // Without a project nothing is handed over and the limits are null.
  auto alone = MakeBuffer(kMeasStat);
  alone->MarkItemChanged();
  // The rename still reaches the buffer's own copy; only the handover to a project is left out.
  alone->SetItemName("B", 1252);
  EXPECT_STREQ(alone->GetItem().name, "B");
  alone->EvaluateLimits(entry, result);
  EXPECT_TRUE(alone->GetItemExtension().isNull());
}

// The name serves as the marker. An absent item, a spectrum and a measuring place, all looked up
// under id 9, must leave it empty; only the item of the same type may replace the copy.
TEST(DataBufferItemLinks, RefreshTakesOnlyAMeasurementOfTheSameType) {
  pm::test::FakeItemOwnerProject project;
  auto buffer = MakeBuffer(kMeasStat, &project);
  buffer->RefreshItemFromProject();  // not in the project: kept
  EXPECT_STREQ(buffer->GetItem().name, "");

  ProjectItem other = MeasurementItem(kMeasSpectrum);
  other.SetName("spectrum", 1252);
  project.items[kItemId] = other;
  buffer->RefreshItemFromProject();
  EXPECT_STREQ(buffer->GetItem().name, "");

  ProjectItem place;
  place.MakeMeasPlace();
  place.id = kItemId;
  place.SetName("place", 1252);
  project.items[kItemId] = place;
  buffer->RefreshItemFromProject();
  EXPECT_STREQ(buffer->GetItem().name, "");

  ProjectItem same = MeasurementItem(kMeasStat);
  same.SetName("renamed", 1252);
  project.items[kItemId] = same;
  buffer->RefreshItemFromProject();
  EXPECT_STREQ(buffer->GetItem().name, "renamed");
}

// Both kinds find border files under the same id, so the null for the static buffer is due to its
// kind. For the frequency response the curve list must write into the main signal set, with point
// count and step from the current definition; otherwise limits and values would not line up.
TEST(DataBufferItemLinks, BorderSetsOnlyForFrequencyResponses) {
  pm::test::FakeItemOwnerProject project;
  project.borderFiles[kItemId] = {L"/a/border1.txt", L"/a/border2.txt"};
  auto stat = MakeBuffer(kMeasStat, &project);
  stat->LoadBorderSet();
  EXPECT_EQ(stat->GetCurveFileList(), nullptr);

  auto frf = MakeBuffer(kMeasFrf, &project);
  ASSERT_NE(frf->GetMainSignalSet(), nullptr);
  frf->LoadBorderSet();
  const CurveFileList* set = frf->GetCurveFileList();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetPaths(), project.borderFiles[kItemId]);
  EXPECT_EQ(set->GetSignals(), frf->GetMainSignalSet());
  EXPECT_EQ(set->GetPointCount(), frf->GetCurrentMeasDef().GetValueCount());
  EXPECT_EQ(set->GetStep(), frf->GetCurrentMeasDef().GetAbscissaStep());
  // An empty list keeps the old set.
  project.borderFiles[kItemId].clear();
  // Comparing the pointers shows that the old object itself survives and was not rebuilt with the
  // same content.
  frf->LoadBorderSet();
  EXPECT_EQ(frf->GetCurveFileList(), set);
}

// Valid indexes run from 0 to the count minus 1. The count itself, -1 and 1 << 30 are refused, and
// the list does not grow to make room for them.
TEST(DataBufferItemLinks, DescriptorsAreSetOnlyInPlacesThatExist) {
  auto buffer = MakeBuffer(kMeasCenterLine);
  const std::size_t dcCount = buffer->GetLiveDcDescriptors().size();
  ASSERT_GE(dcCount, 1u);
  DcSensor dc;
  dc.offset = 2.5f;
  EXPECT_TRUE(buffer->SetDcChannelDescriptor(0, dc));
  EXPECT_EQ(buffer->GetLiveDcDescriptors()[0].offset, 2.5f);
  EXPECT_FALSE(buffer->SetDcChannelDescriptor(static_cast<int>(dcCount), dc));
  EXPECT_FALSE(buffer->SetDcChannelDescriptor(-1, dc));
  EXPECT_EQ(buffer->GetLiveDcDescriptors().size(), dcCount);

  auto spectrum = MakeBuffer(kMeasSpectrum);
  const std::size_t acCount = spectrum->GetLiveAcDescriptors().size();
  ASSERT_GE(acCount, 1u);
  AcSensor ac;
  ac.sensitivity = 10.0f;
  EXPECT_TRUE(spectrum->SetAcChannelDescriptor(0, ac));
  EXPECT_EQ(spectrum->GetAcChannelDescriptor(0).sensitivity, 10.0f);
  EXPECT_FALSE(spectrum->SetAcChannelDescriptor(static_cast<int>(acCount), ac));
  EXPECT_FALSE(spectrum->SetAcChannelDescriptor(1 << 30, ac));
}

// Follows one buffer from writing to reading. Selecting a record from the file makes GetHeader
// point to that record's header, apart from the live one; UseItemRecordState switches header and
// definition back to the live state. Opening for update needs a data file that exists, which is
// why it fails first and succeeds at the end.
TEST(DataBufferItemLinks, RecordStateAndFilesOfTheItem) {
  pm::test::TempDir dir;
  auto buffer = MakeBuffer(kMeasStat);
  EXPECT_FALSE(buffer->OpenFileForUpdate(dir.wpath()));  // no data file yet
  ASSERT_TRUE(buffer->OpenOutputFile(dir.wpath()));
  As<m7100::DataBufferStatic>(*buffer).SetValue(1.0);
  ASSERT_TRUE(buffer->NewData(Header(0), true, false));
  ASSERT_TRUE(buffer->CloseOutputFile());
  ASSERT_TRUE(buffer->OpenFile(dir.wpath(), L""));
  ASSERT_TRUE(buffer->SelectRecord(0));
  EXPECT_NE(&buffer->GetHeader(), &buffer->GetLiveHeader());
  buffer->UseItemRecordState();
  EXPECT_EQ(&buffer->GetHeader(), &buffer->GetLiveHeader());
  EXPECT_EQ(&buffer->GetCurrentMeasDef(), &buffer->GetMeasDef());
  EXPECT_EQ(buffer->GetLiveHeader().valueCount, 1u);
  EXPECT_TRUE(buffer->OpenFileForUpdate(dir.wpath()));

  buffer->Reset();
  EXPECT_FALSE(buffer->HasData());
  // Sets the flags for data, new data and final without a header or a record, directly after Reset
  // has cleared them.
  buffer->MarkNewData();
  EXPECT_TRUE(buffer->HasData());
  EXPECT_TRUE(buffer->IsNewData());
  EXPECT_TRUE(buffer->IsFinal());
}

// An empty holder answers with null pointers. A filled one returns addresses inside the item copy
// of its buffer, not the item passed in, so they are valid only as long as that buffer lives.
TEST(DataBufferItemLinks, HolderReachesTheHeldItemCopy) {
  DataBufferHolder empty;
  EXPECT_EQ(empty.GetItem(), nullptr);
  EXPECT_EQ(empty.GetMeasurementSetup(), nullptr);

  const ProjectItem item = MeasurementItem(kMeasAps);
  DataBufferHolder holder(&item);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(holder.GetItem(), &holder.Get()->GetItem());
  EXPECT_EQ(holder.GetItem()->id, kItemId);
  const DataBufferHolder& constHolder = holder;
  EXPECT_EQ(constHolder.GetMeasurementSetup(), &holder.Get()->GetItem().node.measurement);
  EXPECT_EQ(&constHolder.GetMeasurementSetup()->definition, constHolder.GetMeasDefConst());
}
