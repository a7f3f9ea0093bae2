/*
 * Checks the behaviour that data buffers of different kinds share: change detection, averaging
 * state, view copying, channel and marker lookup, array access, allocation, locking and cloning.
 * Many tests set the inner state of a spectrum buffer directly through a probe class and then read
 * the result through the public methods. Tests that need an octave, orbit or time buffer build it
 * with the factory from a measurement item whose type is set first. The clone tests run on a
 * fixture with a small temporary file, so that stream positions can be told apart by the bytes
 * read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferHolder.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/TempDir.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferHolder.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/ArrayGrowth.h"

namespace m7100 {
namespace {

// Opens the protected state of a spectrum buffer to the tests.
class ProbeBuffer : public DataBufferSpec {
 public:
  using DataBuffer::abscissaKind_;
  using DataBuffer::final_;
  using DataBuffer::hasData_;
  using DataBuffer::index_;
  using DataBuffer::liveAc_;
  using DataBuffer::liveHeader_;
  using DataBuffer::markerLists_;
  using DataBuffer::onlineValues_;
  using DataBuffer::OpenDataStream;
  using DataBuffer::StreamMode;

  // The measurement type must be set before the item is attached, as a test may rely on the type's
  // settings, such as its average count. No project is passed; a test that needs one sets it
  // afterwards.
  explicit ProbeBuffer(MeasType type = kMeasSpectrum, std::uint32_t id = 7) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    EXPECT_TRUE(item.node.measurement.definition.SetType(type));
    AttachItem(item, nullptr);
  }
};

// The low part comes first, as in FILETIME itself: Ft(500, 2) has low 500 and high 2.
FILETIME Ft(std::uint32_t low, std::uint32_t high = 0) { return FILETIME{low, high}; }

// The argument works both ways: it brings in the time the caller already knows and takes back the
// buffer's time when the answer is true. Calling twice with the same variable therefore gives
// true, then false.
TEST(DataBuffer, GetNewerDataTimeAnswersOnlyForChangedData) {
  ProbeBuffer buffer;
  buffer.liveHeader_.measTime = Ft(500, 2);
  // Any value unlike the buffer's time will do; it must come back untouched while there is no
  // data.
  FILETIME time = Ft(1, 1);
  EXPECT_FALSE(buffer.GetNewerDataTime(time));  // no data
  EXPECT_EQ(time.dwLowDateTime, 1u);
  EXPECT_EQ(time.dwHighDateTime, 1u);

  buffer.hasData_ = 1;
  EXPECT_TRUE(buffer.GetNewerDataTime(time));
  EXPECT_EQ(time.dwLowDateTime, 500u);
  EXPECT_EQ(time.dwHighDateTime, 2u);
  EXPECT_FALSE(buffer.GetNewerDataTime(time));  // unchanged
  EXPECT_EQ(time.dwLowDateTime, 500u);
}

// Either condition is enough once data is present: the average count reaching the defined number,
// or the final byte being set. With one average defined, a count of 0 is incomplete until final_
// becomes 1, and a count of 1 is complete with final_ at 0.
TEST(DataBuffer, IsAveragingCompleteFollowsCountOrFinalByte) {
  ProbeBuffer spectrum;  // averages 1 by default
  EXPECT_TRUE(spectrum.IsAveragingComplete());
  spectrum.hasData_ = 1;
  spectrum.liveHeader_.averages = 0;
  EXPECT_FALSE(spectrum.IsAveragingComplete());
  spectrum.final_ = 1;
  EXPECT_TRUE(spectrum.IsAveragingComplete());
  spectrum.final_ = 0;
  spectrum.liveHeader_.averages = 1;
  EXPECT_TRUE(spectrum.IsAveragingComplete());

  // A binary input has no average count: the final byte decides.
  ProbeBuffer binary(kMeasBinary);
  std::uint32_t count = 0;
  // Guards the premise of this half: if the type had an average count, averages = 1 below could
  // complete the measurement by itself.
  ASSERT_FALSE(binary.GetCurrentMeasDef().GetAverageCount(count));
  binary.hasData_ = 1;
  binary.liveHeader_.averages = 1;
  EXPECT_FALSE(binary.IsAveragingComplete());
  binary.final_ = 1;
  EXPECT_TRUE(binary.IsAveragingComplete());
}

TEST(DataBuffer, FitToOnlineValueCountPadsWithTheLastValue) {
  ProbeBuffer buffer;
  buffer.onlineValues_.resize(4);
  EXPECT_TRUE(buffer.FitToOnlineValueCount({}).empty());
  EXPECT_EQ(buffer.FitToOnlineValueCount({1.5, 2.5}), (std::vector<double>{1.5, 2.5, 2.5, 2.5}));
  EXPECT_EQ(buffer.FitToOnlineValueCount({1, 2, 3, 4}), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(buffer.FitToOnlineValueCount({1, 2, 3, 4, 5}), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(DataBuffer, CopyViewFromNeedsTheSameMeasurementType) {
  ProbeBuffer source;
  source.GetView().Reset(100, 0.5, 10.0);
  source.GetView().SetCursor(42);
  source.GetTimeView().Reset(2048, 0.001, 0.0);
  source.SetTimeTriggerIndex(12);

  // Both objects are ProbeBuffers, so a check of the C++ class alone would let the copy through;
  // the measurement type has to decide. The values below are those of a view that was never
  // filled, with -1 for the trigger index and the width.
  ProbeBuffer other(kMeasEnvSpectrum);  // same class, another type
  other.CopyViewFrom(&source);
  EXPECT_EQ(other.GetView().GetRecordCount(), 0);
  EXPECT_EQ(other.GetView().GetCursor(), 0);
  EXPECT_EQ(other.GetTimeView().GetRecordCount(), 0);
  EXPECT_EQ(other.GetTimeTriggerIndex(), -1);
  EXPECT_EQ(other.GetView().GetWidth(), -1);

  ProbeBuffer same;
  same.CopyViewFrom(&source);
  EXPECT_EQ(same.GetView().GetRecordCount(), 100);
  EXPECT_EQ(same.GetView().GetAxisStep(), 0.5);
  EXPECT_EQ(same.GetView().GetCursor(), 42);
  EXPECT_EQ(same.GetTimeView().GetRecordCount(), 2048);
  EXPECT_EQ(same.GetTimeTriggerIndex(), 12);
  // A null source is accepted and leaves the view as it was.
  same.CopyViewFrom(nullptr);
  EXPECT_EQ(same.GetView().GetCursor(), 42);
}

TEST(DataBuffer, OctaveCopiesItsOwnViewState) {
  ProjectItem item;
  item.MakeMeasurement();
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasOctave));
  std::unique_ptr<DataBuffer> a = CreateDataBufferForItem(&item, nullptr);
  std::unique_ptr<DataBuffer> b = CreateDataBufferForItem(&item, nullptr);
  auto& octaveA = dynamic_cast<DataBufferOctave&>(*a);
  octaveA.SetViewState(2.5, 9);
  // The call goes through the base class, yet the octave's own two values must arrive as well.
  b->CopyViewFrom(a.get());
  EXPECT_EQ(dynamic_cast<DataBufferOctave&>(*b).GetViewValue(), 2.5);
  EXPECT_EQ(dynamic_cast<DataBufferOctave&>(*b).GetViewWord(), 9);
}

// Index 0 gives the buffer's own descriptor, so the change made through liveAc_ is visible.
// Indexes past the end or below zero give a reference to one shared default object, which is why
// addresses are compared and not only contents. For the DC list of this spectrum even index 0 is
// out of range.
TEST(DataBuffer, ChannelDescriptorsOutOfRangeGiveTheDefault) {
  ProbeBuffer buffer;
  ASSERT_EQ(buffer.GetAcChannelDescriptors().size(), 1u);
  buffer.liveAc_[0].sensitivity = 5.0f;
  EXPECT_EQ(buffer.GetAcChannelDescriptor(0).sensitivity, 5.0f);
  EXPECT_EQ(buffer.GetAcChannelDescriptor(1), AcSensor());
  EXPECT_EQ(&buffer.GetAcChannelDescriptor(7), &DataBuffer::DefaultAcDescriptor());
  EXPECT_EQ(&buffer.GetAcChannelDescriptor(-1), &DataBuffer::DefaultAcDescriptor());
  EXPECT_EQ(&buffer.GetDcChannelDescriptor(0), &DataBuffer::DefaultDcDescriptor());
}

// The speed is in revolutions per second. On a frequency axis the result is the speed divided by
// the axis step, on a time axis the duration of one revolution divided by the step. Without data
// the result is 0; without a usable speed it is one twentieth of the span in points.
TEST(DataBuffer, PointsPerRevolutionByAxis) {
  ProbeBuffer buffer;
  EXPECT_EQ(buffer.GetPointsPerRevolution(), 0);  // no data
  buffer.hasData_ = 1;
  buffer.liveHeader_.speed = 25.0;
  // 201 records make the last index 200, the number used by the span rule.
  buffer.GetView().Reset(201, 0.5, 0.0);

  struct Case {
    std::int32_t kind;
    int expected;
  };
  // Frequency axes: 25 Hz / 0.5 Hz = 50; time axes: 0.04 s / 0.5 s rounds to 0; single
  // values: (200 - 0) / 20 = 10.
  for (const Case c : {Case{2, 50}, Case{3, 50}, Case{4, 50}, Case{1, 0}, Case{5, 0}, Case{0, 10}}) {
    buffer.abscissaKind_ = c.kind;
    EXPECT_EQ(buffer.GetPointsPerRevolution(), c.expected) << c.kind;
  }
  buffer.GetView().Reset(201, 0.001, 0.0);
  buffer.abscissaKind_ = kAbscissaTime;
  EXPECT_EQ(buffer.GetPointsPerRevolution(), 40);  // 0.04 s / 1 ms

  // The axis is still a time axis, but one revolution has no duration at speed 0, so the result is
  // 200 / 20 = 10 instead of 40.
  buffer.liveHeader_.speed = 0.0;  // no speed: the span rule
  EXPECT_EQ(buffer.GetPointsPerRevolution(), 10);
}

TEST(DataBuffer, PointsPerRevolutionWithoutAxisStepDoesNotDivideByZero) {
  ProbeBuffer buffer;
  buffer.hasData_ = 1;
  buffer.liveHeader_.speed = 25.0;
  // A step of 0 would be the divisor for all five axis kinds, so each must fall back to the span
  // rule.
  buffer.GetView().Reset(41, 0.0, 0.0);
  for (std::int32_t kind : {1, 2, 3, 4, 5}) {
    buffer.abscissaKind_ = kind;
    EXPECT_EQ(buffer.GetPointsPerRevolution(), 2) << kind;  // (40 - 0) / 20
  }
  // A step so small that the quotient leaves int is held at its end.
  buffer.GetView().Reset(41, 1e-300, 0.0);
  buffer.abscissaKind_ = kAbscissaSpectrum;
  // 25 / 1e-300 is 2.5e301, and converting such a double to int is undefined in C++, so the limit
  // has to be applied before the conversion.
  EXPECT_EQ(buffer.GetPointsPerRevolution(), std::numeric_limits<int>::max());
}

TEST(DataBuffer, LookupChannelEntryFindsTheFirstMarkerOfTheKind) {
  ProbeBuffer buffer;
  // Indexing creates the list for channel 1, the only channel in this test.
  MarkerList& list = buffer.markerLists_[1];
  list.Add(Marker(10.0, 0.0, 4, L"a", 1));
  list.Add(Marker(20.0, 0.0, 6, L"b", 1));
  list.Add(Marker(30.0, 0.0, 6, L"c", 1));

  // Two markers have kind 6; the one added first, at 20.0, wins over the one at 30.0.
  const Marker* found = buffer.LookupChannelEntry(1, 6);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->position, 20.0);
  // Neither an unknown channel nor a missing kind throws.
  EXPECT_EQ(buffer.LookupChannelEntry(2, 6), nullptr);
  EXPECT_EQ(buffer.LookupChannelEntry(1, 5), nullptr);
  // The failed lookup for channel 2 must not have added an empty list, as indexing the map would.
  EXPECT_TRUE(buffer.GetMarkerLists().count(2) == 0);
}

// One index runs through all arrays: 0 and 1 are the two channels, 2 and 3 the derived X and Y.
// Indexes outside that range give null, and before Allocate there are no arrays to count.
TEST(DataBuffer, ArrayPointersRunOverMainThenDerivedArrays) {
  ProjectItem item;
  item.MakeMeasurement();
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasOrbit));
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, nullptr);
  auto& orbit = dynamic_cast<DataBufferOrbit&>(*buffer);
  EXPECT_EQ(orbit.GetArrayCount(), 0);
  ASSERT_TRUE(orbit.Allocate(16));
  EXPECT_EQ(orbit.GetArrayCount(), 4);
  EXPECT_EQ(orbit.GetArrayPointer(0), orbit.GetChannelA());
  EXPECT_EQ(orbit.GetArrayPointer(1), orbit.GetChannelB());
  EXPECT_EQ(orbit.GetArrayPointer(2), orbit.GetX());
  EXPECT_EQ(orbit.GetArrayPointer(3), orbit.GetY());
  EXPECT_EQ(orbit.GetArrayPointer(4), nullptr);
  EXPECT_EQ(orbit.GetArrayPointer(-1), nullptr);
}

// Overall values and bands lie in one array, the three overall values first. Array pointer 0
// therefore starts at the fourth element, the first band.
TEST(DataBuffer, OctaveArraysSkipTheThreeOverallValues) {
  ProjectItem item;
  item.MakeMeasurement();
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasOctave));
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, nullptr);
  auto& octave = dynamic_cast<DataBufferOctave&>(*buffer);
  EXPECT_EQ(octave.GetArrayPointer(0), nullptr);  // not allocated
  ASSERT_TRUE(octave.Allocate(30));
  EXPECT_EQ(octave.GetLeadingValueCount(), 3);
  EXPECT_EQ(octave.GetArrayPointer(0), octave.GetOverallValues() + 3);
  EXPECT_EQ(octave.GetBands(), octave.GetOverallValues() + 3);
}

TEST(DataBuffer, AllocationOnlyGrowsAndRefusesBadCounts) {
  ProjectItem item;
  item.MakeMeasurement();
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasTime));
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, nullptr);
  auto& time = dynamic_cast<DataBufferTime&>(*buffer);
  ASSERT_TRUE(time.Allocate(100));
  // Kept to show that neither a smaller request nor a refused one moves the samples: pointers
  // handed out earlier stay valid in both cases.
  double* samples = time.GetSamples();
  ASSERT_TRUE(time.Allocate(50));
  EXPECT_EQ(time.GetCapacity(), 100u);
  EXPECT_EQ(time.GetSamples(), samples);  // no new array for fewer values
  EXPECT_FALSE(time.Allocate(-1));
  EXPECT_EQ(time.GetCapacity(), 100u);
  EXPECT_EQ(time.GetArrayPointer(0), samples);
}

// The growth behind the kinds' Allocate: all arrays or none.
TEST(DataBuffer, ArraysGrowAllOrNone) {
  std::vector<double> values(3, 1.5);
  std::vector<BYTE> status(5, 7);
  // Each need is a minimum size: values grows from 3 to 4, while status already has 5 and needs
  // only 2.
  ASSERT_TRUE(m7100::GrowArrays(m7100::ArrayNeed{values, 4}, m7100::ArrayNeed{status, 2}));
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(status.size(), 5u);  // never shrinks
  // The second array cannot have what it needs: the first goes back to its size.
  EXPECT_FALSE(m7100::GrowArrays(m7100::ArrayNeed{values, 100}, m7100::ArrayNeed{status, status.max_size() + 1}));
  // Back to 4 and not left at 100. The need of max_size() + 1 can never be met, so the failure
  // does not depend on how much memory the machine has.
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(status.size(), 5u);

  // An octave record of no bands still has its three overall values.
  ProjectItem item;
  item.MakeMeasurement();
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasOctave));
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, nullptr);
  // Zero is a valid count, unlike -1: the array still gets 0 + 3 elements, so its pointer is not
  // null.
  ASSERT_TRUE(buffer->Allocate(0));
  EXPECT_NE(dynamic_cast<DataBufferOctave&>(*buffer).GetOverallValues(), nullptr);
}

// The work array follows the line count of the measurement definition, not the argument: 1601
// spectrum values go with 4096 work samples.
TEST(DataBuffer, SpectrumAllocationSizesTheWorkArrayByLines) {
  ProbeBuffer buffer;  // 1600 lines: a block of 4096 samples
  ASSERT_TRUE(buffer.Allocate(1601));
  EXPECT_EQ(buffer.GetSpectrumValueCount(), 1601u);
  EXPECT_EQ(buffer.GetWorkLength(), 4096u);
  EXPECT_EQ(buffer.GetArrayCount(), 2);
  buffer.GetArrayC().assign(1601, 0.0);
  // Filling the third array directly may move its storage and does not go through Allocate, so the
  // list is rebuilt before its count and pointers are used.
  buffer.UpdateArrayList();
  EXPECT_EQ(buffer.GetArrayCount(), 3);
  EXPECT_EQ(buffer.GetArrayPointer(2), buffer.GetArrayC().data());
}

TEST(DataBuffer, LockIsRecursiveAndExcludesOtherThreads) {
  ProbeBuffer buffer;
  // Two Lock calls and one Unlock leave the lock held once, which is what keeps the reader waiting
  // below.
  buffer.Lock();
  buffer.Lock();  // the owner may enter again
  buffer.Unlock();

  // Atomic because this thread reads it while the reader may be writing it.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    FILETIME time{};
    buffer.GetNewerDataTime(time);  // takes the lock
    done = true;
  });
  // Gives the reader time to start and reach the lock before the flag is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load());  // still held once
  // This second Unlock has to come before join: the reader needs the lock to finish, so joining
  // first would wait forever.
  buffer.Unlock();
  reader.join();
  EXPECT_TRUE(done.load());
}

// ---- Clone

class DataBufferClone : public ::testing::Test {
 protected:
  // Each digit in the file equals its own offset, so the text read tells where the stream stood.
  // Text read from offset 6 starts with "6".
  void SetUp() override {
    path_ = dir_.WFile(L"Data_00007.bin");
    pm::test::WriteFileBytes(dir_.File("Data_00007.bin"), "0123456789");
  }

  // Any failed seek or read gives a text that no test expects, so it appears as a plain mismatch
  // in the comparison.
  static std::string ReadAt(StreamFile& stream, std::int64_t offset, std::uint32_t count) {
    std::string text(count, '\0');
    if (!stream.SeekBegin(offset) || !stream.Read(text.data(), count)) return "<failed>";
    return text;
  }

  // The buffers are locals of the test bodies, so they are destroyed before this directory object.
  pm::test::TempDir dir_;
  std::wstring path_;
};

TEST_F(DataBufferClone, KeepsItemProjectAndIndexState) {
  pm::test::FakeItemOwnerProject project;
  ProbeBuffer source;
  source.SetProject(&project);
  // One entry object is added twice with only the time changed, so both index entries carry the
  // same values.
  DataFileIndexEntry entry;
  entry.header.time = Ft(100);
  entry.values = {1.0, 2.0};
  source.index_.Add(entry);
  entry.header.time = Ft(200);
  source.index_.Add(entry);
  // Leaves the index with its second entry found. The clone must take over this search state,
  // position 1, along with the entries.
  ASSERT_TRUE(source.index_.FindExact(Ft(200)));

  std::unique_ptr<DataBuffer> clone = source.Clone();
  ASSERT_NE(clone, nullptr);
  // The source is a ProbeBuffer, but the clone is a plain DataBufferSpec: the exact class of the
  // source is not carried over.
  EXPECT_EQ(typeid(*clone), typeid(DataBufferSpec));
  EXPECT_TRUE(clone->IsClone());
  EXPECT_FALSE(source.IsClone());
  EXPECT_EQ(clone->GetItem(), source.GetItem());
  EXPECT_EQ(clone->GetProject(), &project);
  ASSERT_EQ(clone->GetIndex().Count(), 2);
  EXPECT_TRUE(clone->GetIndex().IsFound());
  EXPECT_EQ(clone->GetIndex().FoundIndex(), 1);
  EXPECT_EQ(clone->GetIndex().Entry(0).values, (std::vector<double>{1.0, 2.0}));
  // A deep copy: the source's entries are not the clone's.
  EXPECT_NE(&clone->GetIndex().Entry(0), &source.GetIndex().Entry(0));
  EXPECT_FALSE(clone->IsDataStreamOpen());  // the source had no file open
}

TEST_F(DataBufferClone, HasItsOwnStreamOnTheSameFile) {
  ProbeBuffer source;
  ASSERT_TRUE(source.OpenDataStream(path_, ProbeBuffer::StreamMode::ReadWrite));
  std::unique_ptr<DataBuffer> clone = source.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetDataStreamPath(), path_);

  // Positions are separate: reading through one does not move the other.
  EXPECT_EQ(ReadAt(source.GetDataStream(), 2, 3), "234");
  EXPECT_EQ(ReadAt(clone->GetDataStream(), 6, 2), "67");
  // The source read offsets 2 to 4 and so stands at 5, while the clone stands at 8. With a shared
  // position this read would give "89" instead of "56".
  std::string next(2, '\0');
  ASSERT_TRUE(source.GetDataStream().Read(next.data(), 2));
  EXPECT_EQ(next, "56");

  // A clone closed before its source leaves the source's file open and usable.
  clone.reset();
  EXPECT_EQ(ReadAt(source.GetDataStream(), 0, 4), "0123");
}

// The clone's stream must not borrow anything that ends with the source. The read covers offsets 7
// to 9, the last three bytes of the file.
TEST_F(DataBufferClone, OutlivesItsSource) {
  auto source = std::make_unique<ProbeBuffer>();
  ASSERT_TRUE(source->OpenDataStream(path_, ProbeBuffer::StreamMode::Read));
  std::unique_ptr<DataBuffer> clone = source->Clone();
  ASSERT_NE(clone, nullptr);
  source.reset();
  EXPECT_EQ(ReadAt(clone->GetDataStream(), 7, 3), "789");
}

TEST_F(DataBufferClone, OfABufferWithoutMeasurementItemIsNull) {
  ProbeBuffer source;
  // Turns the attached item into a node that is not a measurement; Clone then answers with null,
  // so callers have to check the result.
  source.GetItem().node.nodeType = kNodeMeasPlace;
  EXPECT_EQ(source.Clone(), nullptr);
}

}  // namespace
}  // namespace m7100
