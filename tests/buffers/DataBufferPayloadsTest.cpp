// Payload details of single kinds: optional spectrum and order arrays, older record
// layouts, derived values, the live path's flags and trend, and the conversion to and
// from the old record layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferImage.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamMem.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/units/Unit.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace {

using m7100::DataBuffer;

// Goes into the item, into the header of each record and, padded to five digits, into the data
// file's name.
constexpr std::uint32_t kItemId = 7;

// A FILETIME counts steps of 100 ns, so ten million of them make consecutive k exactly one second
// apart.
FILETIME TimeOf(int k) { return U64ToFileTime(0x01D9000000002000ULL + static_cast<std::uint64_t>(k) * 10000000ULL); }

// Casts to a reference, so a buffer of another class throws std::bad_cast and fails the test
// instead of being used as the wrong kind.
template <class Kind>
Kind& As(DataBuffer& buffer) {
  return dynamic_cast<Kind&>(buffer);
}

// A measurement item with its own folder and a fake project. Buffers are created from pointers to
// the item and the project and report back to that project later, so an Item must outlive its
// buffers; the tests declare it first for that reason.
struct Item {
  // A count of 0 leaves what SetType has set up, so the type has to come before the counts. The
  // checks are EXPECT because a fatal ASSERT returns from the function, which a constructor does
  // not permit.
  explicit Item(MeasType type, std::int32_t samples = 0, std::int32_t lines = 0) {
    item.MakeMeasurement();
    item.id = kItemId;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    if (samples > 0) {
      EXPECT_TRUE(def.SetSampleCount(&samples));
    }
    if (lines > 0) {
      EXPECT_TRUE(def.SetLines(&lines));
    }
  }
  // Each call gives an independent buffer of the same definition, with its arrays allocated for
  // the value count its live header already carries. Tests can therefore write into the arrays at
  // once, up to that count.
  std::unique_ptr<DataBuffer> Make() {
    auto buffer = m7100::CreateDataBufferForItem(&item, &project);
    EXPECT_NE(buffer, nullptr);
    if (buffer) {
      EXPECT_TRUE(buffer->Allocate(static_cast<int>(buffer->GetLiveHeader().valueCount)));
    }
    return buffer;
  }
  std::string DataFile() const {
    char name[32];
    // For item 7 this is Data_00007.bin. It has to match the name the buffer gives its file, since
    // tests read and patch the file under this name.
    std::snprintf(name, sizeof name, "Data_%05u.bin", kItemId);
    return dir.File(name);
  }
  // Writes one final record of the buffer to the item's data file (a new file).
  void WriteRecord(DataBuffer& buffer, std::uint32_t valueCount) {
    // The record must be the first in its file: the tests that patch a header use offsets 57, 86
    // and 127 counted from the start of the file.
    std::remove(DataFile().c_str());
    ASSERT_TRUE(buffer.OpenOutputFile(dir.wpath()));
    MeasHeader header;
    header.itemId = kItemId;
    header.time = TimeOf(0);
    header.valueCount = valueCount;
    // Marks the record as being in the current Klox layout; the test of the older layout sets this
    // field back to 0 in the file.
    header.kloxLayout = 1;
    // The second argument marks the record as final, without which it would not be stored; the
    // third would mark a restart.
    ASSERT_TRUE(buffer.NewData(header, true, false));
    buffer.CloseOutputFile();
  }
  // A fresh buffer on the item's data file with record 0 selected.
  std::unique_ptr<DataBuffer> ReadBack() {
    // A second buffer does the reading, so what a test finds in it came from the file and not from
    // the writer's memory.
    auto reader = Make();
    EXPECT_TRUE(reader->OpenFile(dir.wpath(), L""));
    EXPECT_TRUE(reader->SelectRecord(0));
    return reader;
  }

  pm::test::TempDir dir;
  ProjectItem item;
  pm::test::FakeItemOwnerProject project;
};

// Overwrites sizeof(T) bytes in place, in the byte order of the machine. Copying with memcpy
// allows odd offsets such as 57. The string must already reach offset + sizeof(T), and callers
// name T where the width of the field matters.
template <class T>
void PutAt(std::string& bytes, std::size_t offset, T value) {
  std::memcpy(&bytes[offset], &value, sizeof value);
}

// The doubles as raw bytes, 8 for each, for building a payload by hand.
std::string DoublesBytes(const std::vector<double>& values) {
  std::string bytes(values.size() * 8, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// ---- Optional arrays C and D

struct OptionalArraysCase {
  // Lengths given to the arrays C and D before writing; a length other than 0 or 11 stands for an
  // array that does not fit the 11 orders.
  std::size_t c;
  std::size_t d;
  // Multiples of 88 bytes, one array of 11 doubles: 176 for the two fixed arrays, 264 with C, 352
  // with C and D.
  std::uint64_t stored;  // payload bytes by the documented sizes
  std::size_t readC;
  std::size_t readD;
};

TEST(DataBufferPayloads, OrderArrayDIsStoredOnlyBehindC) {
  const OptionalArraysCase cases[] = {
      {11, 5, 264, 11, 0},   // C stored, D of the wrong length not
      {0, 11, 176, 0, 0},    // D alone would be read back as C: not stored
      {11, 11, 352, 11, 11},
      {0, 0, 176, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.c) + "/" + std::to_string(c.d));
    Item item(kMeasOrda);
    auto buffer = item.Make();
    auto& orda = As<m7100::DataBufferOrda>(*buffer);
    // Amplitudes 1 to 11 make 11.0 the largest, distinct from the 7.0 in D, so the scale checked
    // below tells which array it was taken from.
    for (int i = 0; i < 11; ++i) orda.GetAmplitudes()[std::size_t(i)] = i + 1.0;
    // C and D hold different values, so a D that was read back in the place of C would show as 7.0
    // instead of -1.0.
    orda.GetArrayC().assign(c.c, -1.0);
    orda.GetArrayD().assign(c.d, 7.0);
    EXPECT_EQ(buffer->GetDataSize(11), c.stored);
    item.WriteRecord(*buffer, 11);
    auto reader = item.ReadBack();
    auto& read = As<m7100::DataBufferOrda>(*reader);
    // The size in the stored header must agree with what GetDataSize promised before writing; both
    // come from the same rule about C and D.
    EXPECT_EQ(reader->GetHeader().payloadSize, c.stored);
    EXPECT_EQ(read.GetArrayC().size(), c.readC);
    EXPECT_EQ(read.GetArrayD().size(), c.readD);
    if (c.readC) {
      EXPECT_EQ(read.GetArrayC()[0], -1.0);
    }
    // Amplitudes and phases always count as two arrays, and each optional array adds one if it was
    // read: with C only, 2 + 1 + 0 = 3.
    EXPECT_EQ(reader->GetArrayCount(), static_cast<int>(2 + c.readC / 11 + c.readD / 11));
    // The scale: the largest amplitude, over D when it holds the 11 orders.
    EXPECT_EQ(read.GetScale(), c.readD ? 7.0 : 11.0);
  }
}

TEST(DataBufferPayloads, SpectrumArrayDIsStoredOnlyBehindC) {
  Item item(kMeasSpectrum, 0, 100);
  auto buffer = item.Make();
  // The count is taken from the live header and not assumed to be the 100 lines requested, as the
  // sizes below depend on the values actually held.
  const std::uint32_t n = buffer->GetLiveHeader().valueCount;
  auto& spec = As<m7100::DataBufferSpec>(*buffer);
  // D is full length here, so only the absence of C can keep it out of the record: the size stays
  // at A and B, 8n bytes each.
  spec.GetArrayD().assign(n, 3.0);
  spec.UpdateArrayList();
  EXPECT_EQ(buffer->GetDataSize(n), 16ull * n);
  item.WriteRecord(*buffer, n);
  auto reader = item.ReadBack();
  EXPECT_EQ(reader->GetHeader().payloadSize, 16ull * n);
  EXPECT_TRUE(As<m7100::DataBufferSpec>(*reader).GetArrayC().empty());
  EXPECT_TRUE(As<m7100::DataBufferSpec>(*reader).GetArrayD().empty());

  // With C in place the same D counts too, and the size grows by two arrays at once, from 16n to
  // 32n.
  spec.GetArrayC().assign(n, 2.0);
  spec.UpdateArrayList();
  EXPECT_EQ(buffer->GetDataSize(n), 32ull * n);
}

TEST(DataBufferPayloads, ASpectrumRecordOf20nBytesReadsAAndBAndDropsCAndD) {
  Item item(kMeasSpectrum, 0, 100);
  auto buffer = item.Make();
  const std::uint32_t n = buffer->GetLiveHeader().valueCount;
  auto& spec = As<m7100::DataBufferSpec>(*buffer);
  // A rises and B falls, so the last elements, n - 1 and 1 - n, show that both arrays were read
  // from their own place and to their end.
  for (std::uint32_t i = 0; i < n; ++i) {
    spec.GetArrayA()[i] = i;
    spec.GetArrayB()[i] = -1.0 * i;
  }
  spec.GetArrayC().assign(n, 9.0);
  item.WriteRecord(*buffer, n);
  // Cut the record to 20n bytes of payload: A, B and half of C.
  std::string bytes = pm::test::ReadFileBytes(item.DataFile());
  // The payload ends the file and holds A, B and C, 8n bytes each, so it starts 24n bytes before
  // the end.
  const std::size_t payloadAt = bytes.size() - 24 * n;
  bytes.resize(bytes.size() - 4 * n);
  // Offset 57 is the payload size in the record's header. It has to shrink with the file, or the
  // header would announce bytes that are no longer there.
  PutAt<std::uint32_t>(bytes, 57, 20 * n);
  pm::test::WriteFileBytes(item.DataFile(), bytes);
  ASSERT_EQ(bytes.size() - payloadAt, 20u * n);

  auto reader = item.Make();
  // Values from an earlier record must not pass for part of this one: reading has to empty C, not
  // merely skip it.
  As<m7100::DataBufferSpec>(*reader).GetArrayC().assign(n, 1.0);  // left from before
  ASSERT_TRUE(reader->OpenFile(item.dir.wpath(), L""));
  ASSERT_TRUE(reader->SelectRecord(0));
  auto& read = As<m7100::DataBufferSpec>(*reader);
  EXPECT_EQ(read.GetArrayA()[n - 1], n - 1.0);
  EXPECT_EQ(read.GetArrayB()[n - 1], 1.0 - n);
  EXPECT_TRUE(read.GetArrayC().empty());
  EXPECT_TRUE(read.GetArrayD().empty());
  // A and B only; half of a C does not count as an array.
  EXPECT_EQ(reader->GetArrayCount(), 2);
}

// ---- Older record layouts

TEST(DataBufferPayloads, AnOldKloxRecordInterleavesItsTwoArrays) {
  // Four samples keep the sizes small: the current payload is 4 x 9 = 36 bytes, the older one 4 x
  // 8 + 4 x 8 + 4 = 68.
  Item item(kMeasKlox, 4);
  auto buffer = item.Make();
  item.WriteRecord(*buffer, 4);
  // Replace the time-signal payload (36 bytes) by the older one: P, Q, status bytes.
  std::string bytes = pm::test::ReadFileBytes(item.DataFile());
  bytes.resize(bytes.size() - 36);
  bytes += DoublesBytes({1, 2, 3, 4}) + DoublesBytes({-5, 6, 7, 8}) + std::string("\x01\x02\x03\x04", 4);
  // Byte 86 is the layout field that WriteRecord set to 1; 0 makes the reader take the payload as
  // the older form. The size at 57 has to change with it, from 36 to 68.
  PutAt<BYTE>(bytes, 86, 0);
  PutAt<std::uint32_t>(bytes, 57, 68);
  pm::test::WriteFileBytes(item.DataFile(), bytes);

  auto reader = item.ReadBack();
  auto& klox = As<m7100::DataBufferTime>(*reader);
  // Even positions come from the second array and odd ones from the first: Q0 = -5, P1 = 2, Q2 =
  // 7, P3 = 4. The values 1, 6, 3 and 8 are not used.
  EXPECT_EQ(std::vector<double>(klox.GetSamples(), klox.GetSamples() + 4), (std::vector<double>{-5, 2, 7, 4}));
  // The status bytes are not interleaved: each sample keeps the byte at its own index.
  EXPECT_EQ(klox.GetStatusBytes()[3], 4);
}

// Decibels are turned into linear values while reading, as reference x 10^(dB / 20), with the
// reference taken from the unit of the item's definition. So 0 dB gives the reference itself, 20
// dB ten times and 40 dB a hundred times as much.
TEST(DataBufferPayloads, OlderDecibelRecordsBecomeLinear) {
  // An octave record and a sound level stored as decibels (linear flag 0).
  Item octave(kMeasOctave);
  auto buffer = octave.Make();
  const std::uint32_t n = buffer->GetLiveHeader().valueCount;
  auto& o = As<m7100::DataBufferOctave>(*buffer);
  // The three overall values and the n bands lie in one run of n + 3 doubles. Only the second
  // overall value is 20 dB, the rest 0 dB, so the last band must come back as the plain reference.
  for (std::uint32_t i = 0; i < n + 3; ++i) o.GetOverallValues()[i] = i == 1 ? 20.0 : 0.0;
  octave.WriteRecord(*buffer, n);
  std::string bytes = pm::test::ReadFileBytes(octave.DataFile());
  // Offset 127 holds the flag for linear values in the record's header. Only the flag is changed;
  // the payload stays as written and is thereby declared to be decibels.
  PutAt<std::int32_t>(bytes, 127, 0);
  pm::test::WriteFileBytes(octave.DataFile(), bytes);
  auto reader = octave.ReadBack();
  const double reference = octave.item.node.measurement.definition.GetUnitOrDefault().GetDbReference();
  auto& read = As<m7100::DataBufferOctave>(*reader);
  EXPECT_DOUBLE_EQ(read.GetOverallValues()[0], reference);  // 0 dB
  EXPECT_DOUBLE_EQ(read.GetOverallValues()[1], 10.0 * reference);  // 20 dB
  EXPECT_DOUBLE_EQ(read.GetBands()[n - 1], reference);

  Item level(kMeasSoundLevel);
  auto levelBuffer = level.Make();
  As<m7100::DataBufferStatic>(*levelBuffer).SetValue(40.0);
  level.WriteRecord(*levelBuffer, 1);
  bytes = pm::test::ReadFileBytes(level.DataFile());
  PutAt<std::int32_t>(bytes, 127, 0);
  pm::test::WriteFileBytes(level.DataFile(), bytes);
  auto levelReader = level.ReadBack();
  const double levelReference = level.item.node.measurement.definition.GetUnitOrDefault().GetDbReference();
  EXPECT_DOUBLE_EQ(As<m7100::DataBufferStatic>(*levelReader).GetValue(), 100.0 * levelReference);
  // A value that was never set stays undefined: the conversion must not treat the marker as a
  // level and turn it into a number.
  EXPECT_TRUE(m7100::IsUndefined(As<m7100::DataBufferStatic>(*levelReader).GetMinimumValue()));
}

// ---- Derived values

TEST(DataBufferPayloads, OrbitPositionNeedsProbesAtLeastThirtyDegreesFromParallel) {
  // Mounting angles of the two probes in degrees, and the position expected for the first sample
  // if the angles allow one.
  struct Case {
    float a1, a2;
    bool defined;
    double x, y;
  };
  // A = 1, B = 2. At 0 and 90 degrees: X = (cos 0 B - cos 90 A) / sin(-90) = -2 and
  // Y = (sin 90 A - sin 0 B) / sin(-90) = -1; at 90 and 0: X = -A = -1, Y = -B = -2.
  // An angle outside -360..360 is no mounting angle, even where its sine would do.
  const Case cases[] = {{0.0f, 10.0f, false, 0, 0},
                        {0.0f, 90.0f, true, -2.0, -1.0},
                        {90.0f, 0.0f, true, -1.0, -2.0},
                        {450.0f, 0.0f, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a1) + " " + std::to_string(c.a2));
    Item item(kMeasOrbit, 2);
    auto buffer = item.Make();
    auto& orbit = As<m7100::DataBufferOrbit>(*buffer);
    // The angles are read from the descriptors of the two channels, so both must exist before
    // PostRead derives the position.
    buffer->GetLiveAcDescriptors().resize(2);
    buffer->GetLiveAcDescriptors()[0].position = c.a1;
    buffer->GetLiveAcDescriptors()[1].position = c.a2;
    orbit.GetChannelA()[0] = 1.0;
    orbit.GetChannelB()[0] = 2.0;
    // The second sample lacks channel A, so its position must be undefined under every pair of
    // angles, including the good ones.
    orbit.GetChannelA()[1] = m7100::UndefinedValue();
    orbit.GetChannelB()[1] = 2.0;
    // X and Y are not part of the samples set above; PostRead works them out from channels A and B
    // and the two angles.
    buffer->PostRead();
    EXPECT_TRUE(m7100::IsUndefined(orbit.GetX()[1]));
    // At 0 and 10 degrees the probes are too close to parallel. At 450 and 0 the sine would be 1,
    // but 450 is outside the accepted range.
    if (!c.defined) {
      EXPECT_TRUE(m7100::IsUndefined(orbit.GetX()[0]));
      EXPECT_TRUE(m7100::IsUndefined(orbit.GetY()[0]));
      continue;
    }
    EXPECT_NEAR(orbit.GetX()[0], c.x, 1e-12);
    EXPECT_NEAR(orbit.GetY()[0], c.y, 1e-12);
    // Once a position exists, the buffer offers X as its data instead of the raw channel.
    EXPECT_EQ(buffer->GetDataPointer(), orbit.GetX());
  }
}

// The range a waveform shows is its smallest and largest defined sample, taken in order: the undefined marker,
// the largest float, +infinity and NaN pass over, and of equal zeros the first seen counts, whatever the length.
// A processor's record stored with its calibration factor gets its samples, marks and range in one pass: the
// same bits as the samples scaled, copied in and ranged after.
TEST(DataBufferPayloads, TheRangeOfAWaveformIsThatOfItsDefinedSamplesInOrder) {
  const double none = m7100::UndefinedValue();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double largestFloat = std::numeric_limits<float>::max();
  // No case exceeds 12 values while the buffers hold 16, so the range has to stop at the record's
  // count and not run on into the unused rest of the arrays.
  const std::vector<std::vector<double>> cases = {
      {},
      {none, nan, inf, largestFloat},
      {3.0, -1.0, 2.0, 7.0, -5.0, 4.0, 0.5, 6.0, -2.0},
      {-0.0, 1.0, 0.0, 2.0, 3.0, 4.0, 5.0, 6.0},
      {0.0, 1.0, -0.0, 2.0, 3.0, 4.0, 5.0, 6.0},
      {1.0, 0.0, 2.0, 3.0, -0.0, 4.0, 5.0, 6.0},
      {-3.0, 0.0, -1.0, -0.0, -2.0, -4.0, -5.0, -6.0},
      {-3.0, -0.0, -1.0, 0.0, -2.0, -4.0, -5.0, -6.0},
      {none, -inf, 1.0, nan, 9.0, largestFloat, 2.0, inf, 8.0, none},
      {nan, nan, nan, nan, 1.5},
      // Defined values beyond the largest float, the markers among them in every lane.
      {1e300, largestFloat, 2e300, none, 3e300, inf, largestFloat, 1e299, none},
      {-1e300, 5e-324, -5e-324, 1e-310, largestFloat, -largestFloat, 7.25, -inf, 0.1, 0.2, 0.3, 1e308},
  };
  // The rule applies to the scaled values. A negative factor swaps the ends of the range and turns
  // +infinity, which is passed over, into -infinity, which counts. One third is not exact in
  // binary, so the comparison of bits also catches a different rounding.
  for (const double factor : {1.0, -0.5, 1.0 / 3.0}) {
    for (const std::vector<double>& values : cases) {
      SCOPED_TRACE(testing::Message() << values.size() << " values, factor " << factor);
      const auto n = static_cast<std::uint32_t>(values.size());
      std::vector<double> scaled(values.size());
      std::vector<BYTE> marks(values.size());
      // The start values are also the expected result when nothing is defined, as for the empty
      // case: a range whose low end lies above its high end.
      double low = std::numeric_limits<double>::max();
      double high = -std::numeric_limits<double>::max();
      for (std::uint32_t i = 0; i < n; ++i) {
        const double x = values[i] * factor;
        scaled[i] = x;
        // A different mark for each sample, so that shifted or repeated marks are noticed.
        marks[i] = static_cast<BYTE>(i * 37 + 1);
        // Written as a negated comparison on purpose: NaN compares false with everything, so x >=
        // max would let it through. -infinity passes this test and counts as a value.
        if (!(x < std::numeric_limits<double>::max()) || x == largestFloat) continue;
        // std::min and std::max return their first argument when both are equal, so of 0.0 and
        // -0.0 the one seen first stays.
        low = std::min(low, x);
        high = std::max(high, x);
      }
      MeasHeader header;
      header.itemId = kItemId;
      header.valueCount = n;
      Item item(kMeasTime, 16);
      auto copied = item.Make();
      auto& byCopy = As<m7100::DataBufferTime>(*copied);
      std::copy(scaled.begin(), scaled.end(), byCopy.GetSamples());
      copied->NewData(header, false, false);
      // On this path the samples were copied in from outside, so the range is known only after
      // PostRead has gone through them.
      copied->PostRead();
      auto stored = item.Make();
      auto& byStore = As<m7100::DataBufferTime>(*stored);
      // The one-pass path: StoreSamples scales, copies the marks and finds the range, so no
      // PostRead follows here. It returns the number of samples taken.
      EXPECT_EQ(byStore.StoreSamples(values.data(), factor, marks.data(), n), n);
      stored->NewData(header, false, false);
      for (const m7100::DataBufferTime* time : {&byCopy, &byStore}) {
        // Compared as bits, because 0.0 == -0.0 would hide a wrong choice between the two zeros.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(time->GetMinimum()), std::bit_cast<std::uint64_t>(low));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(time->GetMaximum()), std::bit_cast<std::uint64_t>(high));
      }
      if (n > 0) {  // an empty vector's data may be null, which memcmp must not get
        // Also by bytes: NaN never equals itself, so comparing the doubles one by one would fail
        // on samples that are right.
        EXPECT_EQ(std::memcmp(byStore.GetSamples(), scaled.data(), n * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(byStore.GetStatusBytes(), marks.data(), n), 0);
      }
    }
  }
  // More samples than the buffer holds: cut to its capacity.
  Item item(kMeasTime, 16);
  auto buffer = item.Make();
  const std::vector<double> many(40, 2.0);
  const std::vector<BYTE> marks(40, 1);
  // The count returned is the 16 samples that fit, not the 40 offered.
  EXPECT_EQ(As<m7100::DataBufferTime>(*buffer).StoreSamples(many.data(), 1.0, marks.data(), 40), 16u);
}

// The same rule over records long enough for every vector width, each special value moved through the lanes
// and the tail: a record stored with its factor, read back (PostRead), and exchanged whole with the extremes of
// a leading part taken as it was written; the exchanged arrays come back as the buffer's former ones.
TEST(DataBufferPayloads, TheRangeOfALongWaveformFollowsTheRuleWhereverItsSpecialValuesLie) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double specials[] = {m7100::UndefinedValue(), nan, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<float>::max(), 0.0, -0.0, 1e300, -std::numeric_limits<double>::infinity()};
  // An odd length leaves a remainder for every vector width of two or more: with 8 lanes, 25 full
  // steps cover 0 to 199 and three values remain.
  constexpr std::uint32_t kLength = 203;
  for (const double factor : {1.0, -0.75})
  for (const double special : specials) {
    // First and last sample, different lanes in between, and with 8 lanes both the last lane of
    // the last full step (199) and the remainder (202).
    for (const std::uint32_t at : {0u, 5u, 31u, 64u, 150u, 199u, 202u}) {
      SCOPED_TRACE(testing::Message() << special << " at " << at << ", factor " << factor);
      std::vector<double> values(kLength);
      // The ordinary values stay between -41 and 43, so a defined special such as 1e300 becomes an
      // end of the range and cannot go unnoticed.
      for (std::uint32_t i = 0; i < kLength; ++i) values[i] = std::sin(0.37 * i) * 40.0 + (i % 3 == 0 ? 3.0 : -1.0);
      values[at] = special;
      std::vector<double> scaled(kLength);
      double low = std::numeric_limits<double>::max();
      double high = -std::numeric_limits<double>::max();
      for (std::uint32_t i = 0; i < kLength; ++i) {
        scaled[i] = values[i] * factor;
        // Whether a value counts is decided after scaling: the largest float times -0.75 is an
        // ordinary number and enters the range.
        if (!m7100::IsDefined(scaled[i])) continue;
        low = std::min(low, scaled[i]);
        high = std::max(high, scaled[i]);
      }
      const std::vector<BYTE> marks(kLength, 2);
      MeasHeader header;
      header.itemId = kItemId;
      header.valueCount = kLength;
      Item item(kMeasTime, kLength);
      auto stored = item.Make();
      auto& byStore = As<m7100::DataBufferTime>(*stored);
      ASSERT_EQ(byStore.StoreSamples(values.data(), factor, marks.data(), kLength), kLength);
      auto read = item.Make();
      auto& byRead = As<m7100::DataBufferTime>(*read);
      std::copy(scaled.begin(), scaled.end(), byRead.GetSamples());
      read->NewData(header, false, false);
      read->PostRead();
      std::vector<const m7100::DataBufferTime*> checked = {&byStore, &byRead};
      // Owns the buffers whose raw pointers are collected in the list of checked ones; they have
      // to live until the comparison below. Growth of this vector moves the unique_ptrs, not the
      // buffers.
      std::vector<std::unique_ptr<m7100::DataBuffer>> exchanged;
      // How much of the record has its extremes known beforehand: 0 leaves all to the exchange,
      // kLength nothing, and the values between require both parts to be combined.
      for (const std::uint32_t leading : {0u, 1u, 64u, 100u, kLength}) {
        exchanged.push_back(item.Make());
        auto& byExchange = As<m7100::DataBufferTime>(*exchanged.back());
        const double* former = byExchange.GetSamples();
        std::vector<double> record(kLength);
        std::vector<BYTE> recordMarks = marks;
        m7100::DataBufferTime::LeadingRange range;
        // Scales the first `leading` values into the record and notes their extremes in the range.
        // The rest of the record must be filled in before the exchange, which takes the record as
        // complete.
        m7100::DataBufferTime::ScaleIntoRecord(values.data(), factor, record.data(), leading, range);
        for (std::uint32_t i = leading; i < kLength; ++i) record[i] = values[i] * factor;
        ASSERT_EQ(byExchange.ExchangeRecord(record, recordMarks, kLength, range), kLength);
        // The vector now owns the buffer's former array, which shows that the arrays were swapped
        // and not copied. This works because the vectors have exactly the buffer's length.
        EXPECT_EQ(record.data(), former);
        checked.push_back(&byExchange);
      }
      for (const m7100::DataBufferTime* time : checked) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(time->GetMinimum()), std::bit_cast<std::uint64_t>(low));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(time->GetMaximum()), std::bit_cast<std::uint64_t>(high));
        // GetSamples is not a const method; the cast only serves to read through it.
        const double* samples = const_cast<m7100::DataBufferTime*>(time)->GetSamples();
        EXPECT_EQ(std::memcmp(samples, scaled.data(), kLength * sizeof(double)), 0);
      }
    }
  }
  // Arrays of another size than the buffer's are copied, not exchanged.
  Item item(kMeasTime, 16);
  auto buffer = item.Make();
  // Eight samples for a buffer of 16: swapping would leave the buffer with arrays too short for
  // its capacity, so the caller's vector has to keep its own storage.
  std::vector<double> shorter(8, 1.5);
  std::vector<BYTE> marks(8, 1);
  const double* kept = shorter.data();
  EXPECT_EQ(As<m7100::DataBufferTime>(*buffer).ExchangeRecord(shorter, marks, 8, {}), 8u);
  EXPECT_EQ(shorter.data(), kept);
  EXPECT_EQ(As<m7100::DataBufferTime>(*buffer).GetSamples()[7], 1.5);
}

// A record taken over by exchanging arrays is the one the buffer's array lists name: a reader of
// the record by list (the CSV export, the on-line link) reads the buffer's samples and marks,
// not the arrays the buffer handed back, which the processor refills with the next block.
TEST(DataBufferPayloads, AnExchangedRecordIsTheOneTheArrayListsName) {
  constexpr std::uint32_t kLength = 16;
  Item item(kMeasTime, kLength);
  auto buffer = item.Make();
  auto& time = As<m7100::DataBufferTime>(*buffer);
  std::vector<double> record(kLength);
  std::vector<BYTE> marks(kLength);
  // Two rounds are needed. The first hands the buffer's original array to the caller and the
  // second brings it back, so a list that was never updated fails in round one and a list updated
  // only once fails in round two.
  for (std::uint32_t block = 1; block <= 2; ++block) {
    for (std::uint32_t i = 0; i < kLength; ++i) {
      // The values differ between rounds, 100 to 115 and then 200 to 215, and the marks swap 0 and
      // 1, so data left over from the previous round cannot match.
      record[i] = block * 100.0 + i;
      marks[i] = static_cast<BYTE>((i + block) % 2);
    }
    ASSERT_EQ(time.ExchangeRecord(record, marks, kLength, {}), kLength);
    // The caller's vectors now hold what the buffer gave back. Filling them with -1 and 7 makes
    // any list that still points there fail the comparisons below.
    std::fill(record.begin(), record.end(), -1.0);  // the processor's next block begins
    std::fill(marks.begin(), marks.end(), BYTE{7});
    ASSERT_EQ(buffer->GetArrayCount(), 1);
    const double* listed = buffer->GetArrayPointer(0);
    // The pointers are checked before the contents: all lists must name the buffer's present
    // arrays, whichever way a reader asks for them.
    ASSERT_EQ(listed, time.GetSamples());
    EXPECT_EQ(buffer->GetFirstChannelArray(), time.GetSamples());
    EXPECT_EQ(buffer->GetMainArrays().front(), time.GetSamples());
    ASSERT_EQ(buffer->GetByteArrays().front(), time.GetStatusBytes());
    for (std::uint32_t i = 0; i < kLength; ++i) {
      EXPECT_EQ(listed[i], block * 100.0 + i) << block << " " << i;
      EXPECT_EQ(buffer->GetByteArrays().front()[i], (i + block) % 2) << block << " " << i;
    }
  }
}

// ---- The live path

TEST(DataBufferPayloads, ANonFinalRecordIsShownButNotStored) {
  Item item(kMeasStat);
  auto buffer = item.Make();
  ASSERT_TRUE(buffer->OpenOutputFile(item.dir.wpath()));
  MeasHeader header;
  header.itemId = kItemId;
  header.time = TimeOf(1);
  // More than the short count in the header can show: it stops at 255, while the full count of 300
  // stays available separately.
  header.averages = 300;
  // Not final: the call still succeeds and the record becomes the current data, but nothing is
  // written although the output file is open.
  ASSERT_TRUE(buffer->NewData(header, false, false));
  EXPECT_TRUE(buffer->HasData());
  EXPECT_FALSE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetLiveHeader().averagesShort, 255);
  EXPECT_EQ(FileTimeToU64(buffer->GetLastDataTime()), FileTimeToU64(TimeOf(1)));
  EXPECT_EQ(buffer->GetLastAverageCount(), 300u);
  EXPECT_TRUE(pm::test::ReadFileBytes(item.DataFile()).empty());

  header.averages = 0;
  // The third argument marks a restart. The count of 0 in the header becomes 1, and as the record
  // is final it now reaches the file.
  ASSERT_TRUE(buffer->NewData(header, true, true));  // a restart counts one average
  EXPECT_EQ(buffer->GetLiveHeader().averages, 1u);
  EXPECT_FALSE(pm::test::ReadFileBytes(item.DataFile()).empty());

  // Reset drops the current data and makes the value undefined, and it reports new data, so that a
  // display has cause to redraw the now empty state.
  buffer->Reset();
  EXPECT_FALSE(buffer->HasData());
  EXPECT_TRUE(buffer->IsNewData());
  EXPECT_TRUE(m7100::IsUndefined(As<m7100::DataBufferStatic>(*buffer).GetValue()));
}

TEST(DataBufferPayloads, AFinalRecordWithAStatusEmptiesATrendingLiveTrend) {
  Item item(kMeasStat);
  auto buffer = item.Make();
  buffer->ResetTrendRing(0, 16, 1);
  ASSERT_NE(buffer->GetLiveTrend(), nullptr);
  MeasHeader header;
  header.itemId = kItemId;
  // Two final records without a status enter the trend, so there is something to empty.
  for (int k = 0; k < 2; ++k) {
    header.time = TimeOf(k);
    As<m7100::DataBufferStatic>(*buffer).SetValue(k);
    buffer->NewData(header, true, false);
  }
  EXPECT_EQ(buffer->GetLiveTrend()->GetCount(), 2u);
  header.status = 0x80;
  header.time = TimeOf(2);
  // The record with a status is not added either: the count is 0 afterwards, not 1 or 3.
  buffer->NewData(header, true, false);
  EXPECT_EQ(buffer->GetLiveTrend()->GetCount(), 0u);
}

// The item is passed to the project with a keep flag. It is set when the item has a valid value
// that does not belong to the buffer's current data. The three calls cover no valid value, a valid
// value without data, and a value with the same time as the data.
TEST(DataBufferPayloads, StoreItemToProjectKeepsAValueOfAnotherRecord) {
  Item item(kMeasStat);
  auto buffer = item.Make();
  EXPECT_TRUE(buffer->StoreItemToProject());
  ASSERT_EQ(item.project.stored.size(), 1u);
  EXPECT_FALSE(item.project.stored[0].keep);  // no valid value

  buffer->GetItem().node.measurement.currentValue.flags = ItemValue::kValidFlags;
  buffer->GetItem().node.measurement.currentValue.time = TimeOf(5);
  EXPECT_TRUE(buffer->StoreItemToProject());
  EXPECT_TRUE(item.project.stored[1].keep);  // no current data

  MeasHeader header;
  header.itemId = kItemId;
  // The same time as the item's value: this is what makes the value that of the current record, so
  // it need not be kept.
  header.time = TimeOf(5);
  buffer->NewData(header, true, false);
  EXPECT_TRUE(buffer->StoreItemToProject());
  EXPECT_FALSE(item.project.stored[2].keep);  // the value of the current data
  // A result of 3 from the project must come back to the caller as a failure, although nothing
  // else has changed since the previous call.
  item.project.storeResult = 3;
  EXPECT_FALSE(buffer->StoreItemToProject());
}

TEST(DataBufferPayloads, UpdateMeasDefResetsOnChangedSettingsOnly) {
  Item item(kMeasTime, 8);
  auto buffer = item.Make();
  MeasHeader header;
  header.itemId = kItemId;
  header.valueCount = 8;
  buffer->NewData(header, true, false);
  // A copy, so it can be changed and handed back without touching the definition the buffer holds.
  MeasDef same = buffer->GetMeasDef();
  buffer->UpdateMeasDef(same);
  EXPECT_TRUE(buffer->HasData());
  // The project is told about the definition even when nothing changed and the data stays.
  ASSERT_FALSE(item.project.replacements.empty());
  EXPECT_EQ(item.project.replacements.back().flag, 1);

  MeasDef longer = same;
  const std::int32_t samples = 16;
  longer.SetSampleCount(&samples);
  // Twice as many samples no longer match the record, so the data goes and the live header takes
  // the new count.
  buffer->UpdateMeasDef(longer);
  EXPECT_FALSE(buffer->HasData());
  EXPECT_EQ(buffer->GetLiveHeader().valueCount, 16u);
}

// A change that keeps the data compatible but not the settings (another input, another
// window) empties the buffer: what it shows was measured under the old settings.
TEST(DataBufferPayloads, UpdateMeasDefResetsWhenAnySettingOfTheRecordChanged) {
  // Each change leaves the number and form of the values alone and alters only how they are
  // measured, so a comparison of sizes or types would not notice it.
  const struct {
    const char* name;
    MeasType type;
    std::function<void(MeasDef&)> change;
  } cases[] = {
      {"order channel", kMeasOrda, [](MeasDef& d) { d.settings.orda.channel = 2; }},
      {"amplitude-phase channel", kMeasAps, [](MeasDef& d) { d.settings.aps.channel = 3; }},
      {"response channels", kMeasFrf,
       [](MeasDef& d) {
         d.settings.frf.channel = 2;
         d.settings.frf.secondChannel = 3;
       }},
      {"spectrum window", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.window.kind = 4; }},
      {"cepstrum window", kMeasCepstrum, [](MeasDef& d) { d.settings.cepstrum.window.kind = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Item item(c.type);
    auto buffer = item.Make();
    MeasHeader header;
    header.itemId = kItemId;
    header.valueCount = buffer->GetLiveHeader().valueCount;
    buffer->NewData(header, true, false);
    MeasDef changed = buffer->GetMeasDef();
    c.change(changed);
    // Guards the purpose of the test: if the two definitions were incompatible, the buffer would
    // be emptied for that reason and the comparison of settings would go unchecked.
    ASSERT_TRUE(MeasDef::IsCompatible(buffer->GetMeasDef(), changed));
    buffer->UpdateMeasDef(changed);
    // The buffer must take over the new definition and not merely drop its data, or the next
    // record would be shown under the old settings.
    EXPECT_EQ(buffer->GetMeasDef(), changed);
    EXPECT_FALSE(buffer->HasData());
  }
}

TEST(DataBufferPayloads, ImagesAreCopiedBesideTheDataFileAndListedBack) {
  Item item(kMeasImage);
  auto buffer = item.Make();
  // The sources lie in a folder of their own, so a file found beside the data file can only be a
  // copy.
  pm::test::TempDir sources;
  pm::test::WriteFileBytes(sources.File("a.png"), "first");
  pm::test::WriteFileBytes(sources.File("b.png"), "second");
  auto& images = As<m7100::DataBufferImage>(*buffer).GetImages();
  // For this kind the data is a list of file paths; the pictures themselves are copied when the
  // record is appended.
  images = {sources.WFile(L"a.png"), sources.WFile(L"b.png")};
  MeasHeader header;
  header.itemId = kItemId;
  header.time = TimeOf(3);
  ASSERT_TRUE(buffer->NewData(header, true, false));
  ASSERT_TRUE(buffer->AppendToFile(item.dir.wpath(), TimeOf(3), item.dir.wpath()));
  // The folder is derived from the item and the record's time, so each record's pictures can be
  // found again without storing a path.
  const std::wstring folder = MakeImageFilePath(item.dir.wpath(), kItemId, TimeOf(3));
  EXPECT_EQ(pm::test::ReadFileBytes(pm::WideToUtf8(folder + L"/b.png")), "second");

  auto reader = item.Make();
  ASSERT_TRUE(reader->OpenFile(item.dir.wpath(), item.dir.wpath()));
  ASSERT_EQ(reader->GetIndex().Count(), 1);
  // The record carries no payload at all. Selecting it fills the list from the files found in the
  // folder for its time.
  EXPECT_EQ(reader->GetIndex().Entry(0).header.payloadSize, 0u);
  ASSERT_TRUE(reader->SelectRecord(0));
  std::vector<std::wstring> listed = As<m7100::DataBufferImage>(*reader).GetImages();
  // The order in which a directory lists its files is not fixed, so the list is sorted before it
  // is compared.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{folder + L"/a.png", folder + L"/b.png"}));

  // The same images again: the copies exist, so the record is not stored.
  header.time = TimeOf(4);
  ASSERT_TRUE(buffer->NewData(header, true, false));
  // The time passed is again TimeOf(3), so the target is the folder that already holds both
  // pictures. The failure leaves the record marked as unsaved.
  EXPECT_FALSE(buffer->AppendToFile(item.dir.wpath(), TimeOf(3), item.dir.wpath()));
  EXPECT_TRUE(buffer->IsUnsaved());

  // Deleting the record deletes both image folders of its time, and only those.
  const std::wstring other = MakeImageFilePathIn(item.dir.wpath(), kItemId, TimeOf(3));
  const std::wstring kept = MakeImageFilePathIn(item.dir.wpath(), kItemId, TimeOf(2));
  for (const std::wstring& made : {other, kept}) {
    ASSERT_TRUE(std::filesystem::create_directories(pm::WideToUtf8(made)));
    pm::test::WriteFileBytes(pm::WideToUtf8(made + L"/c.png"), "third");
  }
  EXPECT_TRUE(reader->DeleteLastRecord(TimeOf(3), item.dir.wpath()));
  EXPECT_EQ(reader->GetIndex().Count(), 0);
  // The attributes are invalid once the folder itself is gone, so this covers more than the
  // removal of its files.
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(pm::test::ReadFileBytes(pm::WideToUtf8(kept + L"/c.png")), "third");
}

TEST(DataBufferPayloads, ImagesWithoutADataFolderAreRefusedNotCopiedIntoTheWorkingFolder) {
  Item item(kMeasImage);
  auto buffer = item.Make();
  pm::test::TempDir sources;
  pm::test::WriteFileBytes(sources.File("a.png"), "first");
  As<m7100::DataBufferImage>(*buffer).GetImages() = {sources.WFile(L"a.png")};
  pm::test::TempDir cwd;
  // The working folder belongs to the whole process. It is put back right after the call and
  // before the checks, so later tests are not affected and the temporary folder is no longer in
  // use when it is removed.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  m7100::StreamMem unused;
  // Called directly, without any data folder having been given. Joining an empty folder with a
  // file name would give a relative path, which is why the working folder is watched here.
  const std::uint64_t written = buffer->WriteData(unused);
  std::filesystem::current_path(before);
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

// ---- Old record layout

TEST(DataBufferOldConversion, TheFixtureOfAnOldOrbitFileConverts) {
  // The caller's sequence: one holder for the item's type, the definition's value count
  // for every record, then per record header, payload into the holder, import, write.
  Item item(kMeasOrbit, 3);
  auto buffer = item.Make();
  auto holder = m7100::DataBufferOld::Create(kMeasOrbit, kMeasStat);
  ASSERT_NE(holder, nullptr);
  const int count = item.item.node.measurement.definition.GetValueCount();
  ASSERT_EQ(count, 3);
  // Must come before the loop: the holder's size decides how many bytes are read for each record,
  // here 18 x 3 = 54. The old payload has to be consumed exactly, or the next header would be read
  // from the wrong place.
  holder->Allocate(static_cast<std::uint32_t>(count));

  m7100::StreamFile old;
  ASSERT_TRUE(old.OpenRead((pm::Utf8ToWide(PM_TEST_DATA_DIR) + L"/old_orbit_3.bin").c_str()));
  ASSERT_TRUE(buffer->OpenOutputFile(item.dir.wpath()));
  MeasHeader header;
  int records = 0;
  // Ends when no further header can be read; the count of two below makes sure that it did not end
  // early.
  while (header.Read(old)) {
    ASSERT_TRUE(holder->ExportData(old));
    // Moves the values from the holder into the buffer's arrays, so that NewData can store them in
    // the current layout under the header just read.
    ASSERT_TRUE(buffer->ImportFromOld(*holder));
    ASSERT_TRUE(buffer->NewData(header, true, false));
    ++records;
  }
  buffer->CloseOutputFile();
  EXPECT_EQ(records, 2);

  struct Expected {
    std::vector<double> a, b;
    std::vector<BYTE> status;
  };
  const Expected expected[] = {{{1.0, -2.0, 0.5}, {4.0, 8.0, -16.0}, {0, 1, 2}},
                               {{10.0, 20.0, 30.0}, {-1.0, -2.0, -3.0}, {3, 0, 0}}};
  auto reader = item.Make();
  ASSERT_TRUE(reader->OpenFile(item.dir.wpath(), L""));
  ASSERT_EQ(reader->GetIndex().Count(), 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(reader->SelectRecord(k));
    // The old layout has a status byte for each channel, 18 bytes a point; the current one has a
    // single status for both, so each point saves one byte.
    EXPECT_EQ(reader->GetHeader().payloadSize, 51u);  // 17 x 3 in the current layout
    auto& orbit = As<m7100::DataBufferOrbit>(*reader);
    EXPECT_EQ(std::vector<double>(orbit.GetChannelA(), orbit.GetChannelA() + 3), expected[k].a);
    EXPECT_EQ(std::vector<double>(orbit.GetChannelB(), orbit.GetChannelB() + 3), expected[k].b);
    EXPECT_EQ(std::vector<BYTE>(orbit.GetStatusBytes(), orbit.GetStatusBytes() + 3), expected[k].status);
  }
}

TEST(DataBufferOldConversion, ExportAndImportRoundTripThroughTheKindsHolder) {
  // A spectrum of 400 lines: its holder holds the first array, 400 values, 3200 bytes.
  Item item(kMeasSpectrum, 0, 400);
  auto buffer = item.Make();
  auto& spec = As<m7100::DataBufferSpec>(*buffer);
  // Sets the count to exactly 400 and allocates for it, so the sizes below are plain: 400 x 8 =
  // 3200 bytes with the last value at 8 x 399 = 3192.
  buffer->GetLiveHeader().valueCount = 400;
  ASSERT_TRUE(buffer->Allocate(400));
  for (int i = 0; i < 400; ++i) spec.GetArrayA()[i] = 0.5 * i;
  auto holder = m7100::DataBufferOld::Create(kMeasSpectrum, kMeasStat);
  ASSERT_TRUE(buffer->ExportToOld(*holder));
  EXPECT_EQ(holder->GetCount(), 400u);
  EXPECT_EQ(holder->GetDataSize(), 3200u);
  EXPECT_EQ(holder->GetDouble(8 * 399), 199.5);

  Item other(kMeasSpectrum, 0, 100);
  auto target = other.Make();
  // The target was made for 100 lines. The import has to enlarge it to the holder's 400 values and
  // set its live count to match.
  ASSERT_TRUE(target->ImportFromOld(*holder));
  EXPECT_EQ(target->GetLiveHeader().valueCount, 400u);
  EXPECT_EQ(As<m7100::DataBufferSpec>(*target).GetArrayA()[399], 199.5);

  // Orbit: one status byte in both elements; channel B from byte 9n.
  Item orbitItem(kMeasOrbit, 2);
  auto orbitBuffer = orbitItem.Make();
  auto& orbit = As<m7100::DataBufferOrbit>(*orbitBuffer);
  orbit.GetChannelA()[1] = 3.0;
  orbit.GetChannelB()[1] = -3.0;
  orbit.GetStatusBytes()[1] = 9;
  auto orbitHolder = m7100::DataBufferOld::Create(kMeasOrbit, kMeasStat);
  ASSERT_TRUE(orbitBuffer->ExportToOld(*orbitHolder));
  // Two points take 2 x 18 bytes. Point 1 of channel A has its status at 9 and its value at 10;
  // channel B starts at 18, so its point 1 lies at 27 and 28. The one status of the buffer appears
  // in both.
  EXPECT_EQ(orbitHolder->GetDataSize(), 36u);
  EXPECT_EQ(orbitHolder->GetByte(9), 9);
  EXPECT_EQ(orbitHolder->GetDouble(10), 3.0);
  EXPECT_EQ(orbitHolder->GetByte(27), 9);
  EXPECT_EQ(orbitHolder->GetDouble(28), -3.0);
}

// Every kind with an old layout: the values land at their documented byte offsets, and a
// fresh buffer takes them back from the holder.
TEST(DataBufferOldConversion, EveryKindPlacesItsValuesInItsOldLayoutAndTakesThemBack) {
  using Placed = std::vector<std::pair<std::size_t, double>>;
  struct Case {
    const char* name;
    MeasType type;
    std::int32_t samples;
    // Puts recognisable values into a buffer through the accessors of its kind.
    std::function<void(DataBuffer&)> fill;
    Placed layout;  // (byte offset, value) of the doubles the holder must hold
    // Collects everything that has to survive the round trip, including status bytes and counts
    // that the layout list, made for doubles, does not cover.
    std::function<std::vector<double>(DataBuffer&)> values;
  };
  Placed orda, forbit;
  for (std::size_t k = 0; k < 11; ++k) {
    // An order takes 16 bytes, amplitude then phase, so the last one (k = 10) lies at 160 and 168.
    // The filtered orbit takes 32 bytes an order: amplitude and phase of A, then of B.
    orda.insert(orda.end(), {{16 * k, 1.0 + k}, {16 * k + 8, -10.0 * k}});
    forbit.insert(forbit.end(),
                  {{32 * k, 1.0 + k}, {32 * k + 8, 2.0 + k}, {32 * k + 16, 3.0 + k}, {32 * k + 24, 4.0 + k}});
  }
  const std::vector<Case> cases = {
      {"Static", kMeasStat, 0, [](DataBuffer& b) { As<m7100::DataBufferStatic>(b).SetValue(1.5); }, {{0, 1.5}},
       [](DataBuffer& b) { return std::vector<double>{As<m7100::DataBufferStatic>(b).GetValue()}; }},
      {"Aps", kMeasAps, 0, [](DataBuffer& b) { As<m7100::DataBufferAps>(b).SetAmplitudePhase(2.5, 30.0); },
       {{0, 2.5}, {8, 30.0}},
       [](DataBuffer& b) {
         auto& a = As<m7100::DataBufferAps>(b);
         return std::vector<double>{a.GetAmplitude(), a.GetPhase()};
       }},
      {"Gaps", kMeasCenterLine, 0, [](DataBuffer& b) { As<m7100::DataBufferGaps>(b).SetGaps(-7.0, 8.0); },
       {{0, -7.0}, {8, 8.0}},
       [](DataBuffer& b) {
         auto& g = As<m7100::DataBufferGaps>(b);
         return std::vector<double>{g.GetGapA(), g.GetGapB()};
       }},
      {"Ultrasound", kMeasUltrasound, 0,
       [](DataBuffer& b) { As<m7100::DataBufferUltrasound>(b).GetValues2() = {4.0, -4.5}; }, {{0, 4.0}, {8, -4.5}},
       [](DataBuffer& b) {
         auto& v = As<m7100::DataBufferUltrasound>(b).GetValues2();
         return std::vector<double>(v.begin(), v.end());
       }},
      {"PhaseShift", kMeasPhaseShift, 0,
       [](DataBuffer& b) { As<m7100::DataBufferPhaseShift>(b).GetValues3() = {1.0, 2.0, 3.0}; },
       {{0, 1.0}, {8, 2.0}, {16, 3.0}},
       [](DataBuffer& b) {
         auto& v = As<m7100::DataBufferPhaseShift>(b).GetValues3();
         return std::vector<double>(v.begin(), v.end());
       }},
      {"Orda", kMeasOrda, 0,
       [](DataBuffer& b) {
         auto& o = As<m7100::DataBufferOrda>(b);
         for (std::size_t k = 0; k < 11; ++k) {
           o.GetAmplitudes()[k] = 1.0 + k;
           o.GetPhases()[k] = -10.0 * k;
         }
       },
       orda,
       [](DataBuffer& b) {
         auto& o = As<m7100::DataBufferOrda>(b);
         // The buffer keeps amplitudes and phases in separate arrays while the old layout
         // alternates them, so the comparison of this list also shows that the import separates
         // them again.
         std::vector<double> out(o.GetAmplitudes().begin(), o.GetAmplitudes().end());
         out.insert(out.end(), o.GetPhases().begin(), o.GetPhases().end());
         return out;
       }},
      {"FOrbit", kMeasFilteredOrbit, 0,
       [](DataBuffer& b) {
         auto& f = As<m7100::DataBufferFOrbit>(b);
         for (std::size_t k = 0; k < 11; ++k) {
           f.GetAmplitudesA()[k] = 1.0 + k;
           f.GetPhasesA()[k] = 2.0 + k;
           f.GetAmplitudesB()[k] = 3.0 + k;
           f.GetPhasesB()[k] = 4.0 + k;
         }
       },
       forbit,
       [](DataBuffer& b) {
         auto& f = As<m7100::DataBufferFOrbit>(b);
         std::vector<double> out;
         for (auto* a : {&f.GetAmplitudesA(), &f.GetPhasesA(), &f.GetAmplitudesB(), &f.GetPhasesB()})
           out.insert(out.end(), a->begin(), a->end());
         return out;
       }},
      {"Time", kMeasTime, 3,
       [](DataBuffer& b) {
         auto& t = As<m7100::DataBufferTime>(b);
         for (int i = 0; i < 3; ++i) {
           // The value of point i lies at 9i + 1, behind its status byte, which gives the offsets
           // 1, 10 and 19 listed below.
           t.GetSamples()[i] = 0.25 * (i + 1);
           t.GetStatusBytes()[i] = static_cast<BYTE>(5 + i);
         }
       },
       {{1, 0.25}, {10, 0.5}, {19, 0.75}},
       [](DataBuffer& b) {
         auto& t = As<m7100::DataBufferTime>(b);
         std::vector<double> out(t.GetSamples(), t.GetSamples() + 3);
         for (int i = 0; i < 3; ++i) out.push_back(t.GetStatusBytes()[i]);
         // The count is compared as well, converted to double like the status bytes, so that one
         // vector covers all of them.
         out.push_back(b.GetLiveHeader().valueCount);
         return out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Item item(c.type, c.samples);
    auto buffer = item.Make();
    c.fill(*buffer);
    auto holder = m7100::DataBufferOld::Create(c.type, kMeasStat);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(buffer->ExportToOld(*holder));
    for (const auto& [offset, value] : c.layout) EXPECT_EQ(holder->GetDouble(offset), value) << "offset " << offset;
    // An empty buffer takes the values, so equality at the end can only come from what the holder
    // carried.
    auto fresh = item.Make();
    ASSERT_TRUE(fresh->ImportFromOld(*holder));
    EXPECT_EQ(c.values(*fresh), c.values(*buffer));
  }
}

// The array kinds: n values after the leading ones, 8 bytes each; a count the buffer
// does not hold is refused and the holder left as it was.
TEST(DataBufferOldConversion, ArrayKindsCarryTheirCountAndRefuseOneTheyDoNotHold) {
  struct Case {
    const char* name;
    MeasType type;
    // Values stored ahead of the counted ones: an octave has three overall values before its
    // bands. They add to the payload but not to the count.
    std::uint32_t leading;
    std::function<double*(DataBuffer&)> array;
  };
  const Case cases[] = {
      {"Ceps", kMeasCepstrum, 0, [](DataBuffer& b) { return As<m7100::DataBufferCeps>(b).GetCepstrum(); }},
      {"Octave", kMeasOctave, 3, [](DataBuffer& b) { return As<m7100::DataBufferOctave>(b).GetOverallValues(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Item item(c.type);
    auto buffer = item.Make();
    const std::uint32_t n = buffer->GetLiveHeader().valueCount;
    ASSERT_GT(n, 0u);
    // Fills the leading values and the counted ones as one run, each distinct, so the first and
    // last offsets can be checked exactly.
    for (std::uint32_t i = 0; i < n + c.leading; ++i) c.array(*buffer)[i] = 0.5 + i;
    auto holder = m7100::DataBufferOld::Create(c.type, kMeasStat);
    ASSERT_TRUE(buffer->ExportToOld(*holder));
    EXPECT_EQ(holder->GetCount(), n);
    EXPECT_EQ(holder->GetDataSize(), 8 * (n + c.leading));
    EXPECT_EQ(holder->GetDouble(0), 0.5);
    // With n = 33 and three leading values, for example, the payload is 288 bytes and the last
    // double lies at 280.
    EXPECT_EQ(holder->GetDouble(8 * (n + c.leading - 1)), 0.5 + n + c.leading - 1);

    Item other(c.type);
    auto target = other.Make();
    // Cleared so that the count found after the import must have come from the holder and not from
    // the definition both items share.
    target->GetLiveHeader().valueCount = 0;
    ASSERT_TRUE(target->ImportFromOld(*holder));
    EXPECT_EQ(target->GetLiveHeader().valueCount, n);
    EXPECT_EQ(c.array(*target)[n + c.leading - 1], 0.5 + n + c.leading - 1);

    // A live count beyond the buffer's arrays.
    const std::uint32_t size = holder->GetDataSize();
    buffer->GetLiveHeader().valueCount = 0x7FFFFFF0u;
    // The count has to be checked before the holder is resized; the unchanged size shows that a
    // refusal leaves the earlier export intact.
    EXPECT_FALSE(buffer->ExportToOld(*holder));
    EXPECT_EQ(holder->GetDataSize(), size);
  }
}

TEST(DataBufferOldConversion, AHolderOfAnotherClassIsRefused) {
  struct Case {
    MeasType type;
    std::unique_ptr<m7100::DataBufferOld> holder;
  };
  // Filled by push_back because a case owns its holder through a unique_ptr, and an initializer
  // list could only be copied from.
  std::vector<Case> cases;
  cases.push_back({kMeasKlox, std::make_unique<m7100::DataBufferOldKlox>()});  // KLOX layout into KloxNew
  cases.push_back({kMeasStat, m7100::DataBufferOld::Create(kMeasLongTermAvg, 0)});
  cases.push_back({kMeasSpectrum, m7100::DataBufferOld::Create(kMeasCepstrum, 0)});
  cases.push_back({kMeasOrbit, m7100::DataBufferOld::Create(kMeasTime, 0)});
  // Both holders contain two doubles, 16 bytes, so their size cannot tell them apart; the class
  // has to be checked.
  cases.push_back({kMeasAps, m7100::DataBufferOld::Create(kMeasCenterLine, 0)});
  cases.push_back({kMeasOrda, m7100::DataBufferOld::Create(kMeasFilteredOrbit, 0)});
  for (Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_NE(c.holder, nullptr);
    c.holder->Allocate(4);
    // The kinds with samples get four, the count just given to the holder, so a differing count
    // cannot be the cause of the refusal.
    Item item(c.type, c.type == kMeasKlox || c.type == kMeasOrbit ? 4 : 0);
    auto buffer = item.Make();
    const std::uint32_t count = buffer->GetLiveHeader().valueCount;
    const std::uint32_t size = c.holder->GetDataSize();
    EXPECT_FALSE(buffer->ImportFromOld(*c.holder));
    EXPECT_FALSE(buffer->ExportToOld(*c.holder));
    // A refusal in either direction must leave both sides as they were: the buffer's live count
    // and the holder's payload size.
    EXPECT_EQ(buffer->GetLiveHeader().valueCount, count);
    EXPECT_EQ(c.holder->GetDataSize(), size);
  }
}

}  // namespace
