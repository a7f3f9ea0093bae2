/*
 * Checks bearings and the measuring place setup that holds four of them: computed factors,
 * comparison rules and the stored form. Most storage tests write an object to a byte string,
 * sometimes patch or shorten it, and read it into a fresh object. Sizes and offsets are spelled
 * out as numbers, so a change of the stored layout has to be followed here. Patched blocks need
 * their leading size word corrected as well, because reading is bounded by it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/log/Ret.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "files/ItemBytes.h"
#include "files/MeasPlaceSetup.h"

using pm::test::BytesWrittenBy;
using pm::test::PutU32At;
using pm::test::ReadBytesWith;
using pm::test::U32At;

namespace {

Bearing GeometryBearing(double n, double d, double pitch, double angle) {
  BearingEntry entry;
  entry.ballCount = n;
  entry.ballDiameter = d;
  entry.pitchDiameter = pitch;
  entry.contactAngle = angle;
  // A leftover factor that SetGeometry has to clear. With flags at 0 the factors are computed from
  // the geometry instead.
  entry.bpfi = 99.0;
  entry.flags = 0;
  Bearing bearing;
  bearing.SetGeometry(&entry);
  return bearing;
}

// Here d/D = 7.94/39.04 = 0.2034 and the contact angle is 0. Bpfi is 9/2 x 1.2034 = 5.415, Bpfo is
// 9/2 x 0.7966 = 3.585, and Ftf is 0.7966/2 = 0.398.
TEST(Bearing, FactorsOfTheExampleBearing) {
  Bearing bearing = GeometryBearing(9, 7.94, 39.04, 0);
  EXPECT_EQ(bearing.kind, Bearing::kGeometry);
  EXPECT_EQ(bearing.entry.bpfi, 0.0);
  EXPECT_NEAR(bearing.Bpfi(), 5.415, 0.0005);
  EXPECT_NEAR(bearing.Bpfo(), 3.585, 0.0005);
  EXPECT_NEAR(bearing.Ftf(), 0.398, 0.0005);
  // D / (2d) x (1 - (d/D)^2) = 2.45844 x 0.95864
  EXPECT_NEAR(bearing.Bsf(), 2.3568, 0.0005);
  // A rotating outer ring turns the minus in Ftf into a plus: 1.2034/2 = 0.602.
  bearing.outerRingRotates = 1;
  EXPECT_NEAR(bearing.Ftf(), 0.602, 0.0005);
}

TEST(Bearing, GivenFactorsWinOverZeroGeometryAndZeroDiameterGivesZero) {
  Bearing bearing;
  // Both diameters are divisors in the formulas, so zero must give 0.0 rather than infinity or
  // NaN.
  bearing.entry.ballCount = bearing.entry.ballDiameter = bearing.entry.pitchDiameter = 0.0;
  EXPECT_EQ(bearing.Bpfi(), 0.0);
  EXPECT_EQ(bearing.Bsf(), 0.0);
  // The geometry is still zero here, so the values below can only be the stored factors, returned
  // as they are.
  bearing.entry.flags = BearingEntry::kFactorsGiven;
  bearing.entry.ftf = 0.4;
  bearing.entry.bsf = 2.1;
  bearing.entry.bpfo = 3.1;
  bearing.entry.bpfi = 4.9;
  EXPECT_EQ(bearing.Ftf(), 0.4);
  EXPECT_EQ(bearing.Bsf(), 2.1);
  EXPECT_EQ(bearing.Bpfo(), 3.1);
  EXPECT_EQ(bearing.Bpfi(), 4.9);
}

TEST(Bearing, SetFromEntrySameBearingAndDefaults) {
  BearingEntry unnamed;
  unnamed.ballCount = 7;
  Bearing bearing;
  // An entry without a name counts as no bearing: its 7 balls are dropped and the default geometry
  // of ones is used.
  bearing.SetFromEntry(&unnamed);
  EXPECT_EQ(bearing.kind, Bearing::kDefault);
  EXPECT_EQ(bearing.entry.ballCount, 1.0);
  EXPECT_EQ(bearing.entry.pitchDiameter, 1.0);
  EXPECT_EQ(bearing.entry.contactAngle, 0.0);

  BearingEntry named = unnamed;
  named.name = L"6204";
  bearing.SetFromEntry(&named);
  EXPECT_EQ(bearing.kind, Bearing::kFromList);
  EXPECT_EQ(bearing.entry.ballCount, 7.0);

  Bearing other;
  named.name = L"6205";
  other.SetFromEntry(&named);
  // Bearings from the list are told apart by name; SameKind looks past that.
  EXPECT_FALSE(bearing.SameBearing(other));
  EXPECT_TRUE(bearing.SameKind(other));

  const Bearing a = GeometryBearing(9, 7.94, 39.04, 0);
  const Bearing b = GeometryBearing(12, 5, 30, 15);
  // For two geometry bearings SameBearing ignores the dimensions, while operator== compares them.
  EXPECT_TRUE(a.SameBearing(b));
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.ChunkSize(), 86u);
}

TEST(Bearing, FrequencySourceIsTheKindUnlessTheEntryHoldsNoNumber) {
  // Any one of the eight numbers makes the kind count; all zero means nothing to compute from.
  for (std::size_t which = 0; which < 8; ++which) {
    for (std::uint8_t kind : {Bearing::kFromList, Bearing::kGeometry}) {
      Bearing bearing;
      bearing.kind = kind;
      // Doubles() yields pointers to the entry's own fields, so writing through them changes the
      // bearing.
      for (double* value : bearing.entry.Doubles()) *value = 0.0;
      EXPECT_EQ(bearing.GetFrequencySource(), Bearing::kDefault) << int(kind);
      *bearing.entry.Doubles()[which] = 0.5;
      EXPECT_EQ(bearing.GetFrequencySource(), kind) << which << " " << int(kind);
    }
  }
  EXPECT_EQ(Bearing().GetFrequencySource(), Bearing::kDefault);
  EXPECT_EQ(GeometryBearing(9, 7.94, 39.04, 0).GetFrequencySource(), Bearing::kGeometry);
}

TEST(Bearing, LongNameIsStoredCutTo63AndReadBack) {
  Bearing bearing;
  bearing.kind = Bearing::kFromList;
  bearing.entry.name = CString(std::wstring(70, L'x').c_str());
  const std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return bearing.Write(s); });
  // A bearing without a name takes 86 bytes. The 63 characters kept from 70 add two bytes each,
  // 126 in total.
  ASSERT_EQ(bytes.size(), 86u + 126u);
  Bearing read;
  ASSERT_TRUE(ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); }).ok);
  EXPECT_EQ(read.entry.name, CString(std::wstring(63, L'x').c_str()));
}

// A stored bearing with a name count of its own; the rest of the block follows.
std::string BearingWithNameCount(std::uint32_t count, std::uint32_t nameBytes) {
  // The entry is its size, one zero word, the name length in bytes, the name, eight doubles and a
  // closing word. The count is passed apart from the real name bytes so that a test can make the
  // two disagree.
  std::string entry = pm::test::U32Bytes(0) + pm::test::U32Bytes(0) + pm::test::U32Bytes(count) +
                      std::string(nameBytes, 'a') + std::string(64, '\0') + pm::test::U32Bytes(0);
  PutU32At(entry, 0, static_cast<std::uint32_t>(entry.size()));
  // n = 2.0 at the first double
  const std::size_t firstDouble = 12 + nameBytes;
  // 2.0 is stored little-endian as seven zero bytes followed by 0x40.
  entry[firstDouble + 7] = 0x40;
  // The explicit length 2 keeps the leading zero byte, which would otherwise end the string; the
  // second byte is read as outerRingRotates. The last word is a marker outside the chunk, left out
  // of the size below.
  std::string bearing = pm::test::U32Bytes(0) + std::string("\x00\x01", 2) + entry + pm::test::U32Bytes(0x5A5A5A5A);
  PutU32At(bearing, 0, static_cast<std::uint32_t>(bearing.size() - 4));
  return bearing;
}

TEST(Bearing, OddAndOversizedNameCountsReadTheCapacityAndSkipTheRest) {
  struct Case {
    std::uint32_t count;
    std::size_t expectedLength;
  };
  // Counts are in bytes, two per character: 7 holds three whole characters, while 200 and 128
  // would give 100 and 64 and are both capped at 63.
  for (const Case& c : {Case{7, 3}, Case{200, 63}, Case{128, 63}}) {
    const std::string bytes = BearingWithNameCount(c.count, c.count);
    Bearing read;
    const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); });
    ASSERT_TRUE(result.ok) << c.count;
    EXPECT_EQ(static_cast<std::size_t>(read.entry.name.GetLength()), c.expectedLength) << c.count;
    EXPECT_EQ(read.entry.ballCount, 2.0) << c.count;  // the field after the name is in place
    EXPECT_EQ(read.outerRingRotates, 1);
    // Reading must stop right before the four marker bytes, even when part of the name was
    // skipped.
    EXPECT_EQ(result.position, static_cast<std::int64_t>(bytes.size()) - 4);
  }
  // A count that runs past the entry's chunk is a damaged block.
  const std::string bad = BearingWithNameCount(4000, 10);
  Bearing read;
  const auto result = ReadBytesWith(bad, [&](m7100::Stream& s) { return read.Read(s); });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, m7100::StructSizeError);
}

TEST(MeasPlaceSetup, DefaultChunkIsSensorsPlusFourBearingsPlus121) {
  MeasPlaceSetup setup;
  const std::uint32_t sensors = 4 * setup.ac[0].GetChunkSize() + 4 * setup.dc[0].GetChunkSize() + 32;
  EXPECT_EQ(setup.ChunkSize(), sensors + 4 * 86 + 121);
  const std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return setup.Write(s); });
  EXPECT_EQ(bytes.size(), sensors + 4 * 86 + 121);
  // The leading size word counts itself, so it equals the full length.
  EXPECT_EQ(U32At(bytes, 0), bytes.size());
  EXPECT_EQ(U32At(bytes, 4), 4u);
  // The tail: multiplexer interval 0 and time-out 10.
  EXPECT_EQ(U32At(bytes, bytes.size() - 4), 10u);
  EXPECT_EQ(setup.options.runUpMaxSpeed, std::numeric_limits<float>::max());
}

TEST(MeasPlaceSetup, RoundTripWithSpeedSourceAndDeepCopy) {
  MeasPlaceSetup setup;
  setup.ac[2].sensitivity = 10.0f;
  setup.dc[1].offset = 2.5f;
  setup.tacho.pulsesPerRotation = 2.0;
  setup.options.preTrigger = -100;
  setup.options.negativeAveraging = 1;
  setup.selections[3] = {5, 1};
  setup.bearings[1] = GeometryBearing(9, 7.94, 39.04, 0);
  setup.placeValue = 3.25;
  setup.speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceDc);
  ASSERT_NE(setup.speedSource, nullptr);
  setup.mpxTriggerTimeout = 33;
  // A wrong count on purpose: writing puts it back to the fixed four, as checked below.
  setup.acCount = 9;
  const std::uint32_t size = setup.ChunkSize();
  const std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return setup.Write(s); });
  EXPECT_EQ(bytes.size(), size);
  EXPECT_EQ(setup.acCount, 4u);

  MeasPlaceSetup read;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); });
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(read == setup);
  ASSERT_NE(read.speedSource, nullptr);
  EXPECT_EQ(read.speedSource->GetType(), m7100::kSpeedSourceDc);

  auto copy = std::make_unique<MeasPlaceSetup>(setup);
  EXPECT_NE(copy->speedSource.get(), setup.speedSource.get());
  MeasPlaceSetup assigned;
  assigned = *copy;
  // The middle copy is destroyed first, so the comparison works only if the assigned object owns
  // its own speed source.
  copy.reset();
  ASSERT_NE(assigned.speedSource, nullptr);
  EXPECT_TRUE(assigned == setup);
}

TEST(MeasPlaceSetup, EqualityIgnoresSpareFieldsAndCountsButNotSpeedSource) {
  MeasPlaceSetup a;
  MeasPlaceSetup b;
  b.options.spareWord = 5;
  b.options.spareFactor = 0.5f;
  b.dcCount = 2;
  EXPECT_TRUE(a == b);
  b.speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceCommon);
  EXPECT_FALSE(a == b);
  // Removes the first difference, so that the next inequality is due to the bearing alone.
  b.speedSource.reset();
  b.bearings[3].outerRingRotates = 1;
  EXPECT_FALSE(a == b);
}

TEST(MeasPlaceSetup, ShortChunkLeavesTheRestAtDefaults) {
  MeasPlaceSetup setup;
  setup.ac[0].sensitivity = 55.0f;
  std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return setup.Write(s); });
  // Keeps the size word, the sensor count and the first AC sensor, 8 bytes plus one sensor chunk.
  const std::uint32_t cut = 8 + setup.ac[0].GetChunkSize();
  bytes.resize(cut);
  PutU32At(bytes, 0, cut);
  MeasPlaceSetup read;
  // A value from before the read; it must come back as 0, because fields beyond a short chunk are
  // reset rather than left alone.
  read.mpxInterval = 77;
  ASSERT_TRUE(ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); }).ok);
  EXPECT_EQ(read.ac[0].sensitivity, 55.0f);
  EXPECT_EQ(read.ac[1].sensitivity, 100.0f);
  EXPECT_EQ(read.mpxInterval, 0u);
  EXPECT_EQ(read.mpxTriggerTimeout, 10u);
  EXPECT_EQ(read.bearings[0].kind, Bearing::kDefault);
}

TEST(MeasPlaceSetup, UnknownSpeedSourceCodeReadsAsCommonAndConsumesItsChunk) {
  MeasPlaceSetup setup;
  setup.speedSource = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceDc);
  setup.mpxInterval = 21;
  std::string bytes = BytesWrittenBy([&](m7100::Stream& s) { return setup.Write(s); });
  const std::size_t speedChunk = 8 + setup.speedSource->GetPayloadSize();
  // Ten bytes follow the speed source, so stepping back over them and the chunk finds its start.
  // The type code is its second word, hence the 4. The assertion below confirms the offset before
  // it is overwritten.
  const std::size_t typeAt = bytes.size() - 10 - speedChunk + 4;
  ASSERT_EQ(U32At(bytes, typeAt), static_cast<std::uint32_t>(m7100::kSpeedSourceDc));
  PutU32At(bytes, typeAt, 999);
  MeasPlaceSetup read;
  const auto result = ReadBytesWith(bytes, [&](m7100::Stream& s) { return read.Read(s); });
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_NE(read.speedSource, nullptr);
  EXPECT_EQ(read.speedSource->GetType(), static_cast<std::uint32_t>(m7100::kSpeedSourceCommon));
  EXPECT_EQ(read.mpxInterval, 21u);  // the fields behind the speed source are in place
  EXPECT_EQ(read.mpxTriggerTimeout, 10u);
}

}  // namespace
