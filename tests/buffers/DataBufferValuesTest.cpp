// Values and trends of the data buffers: the live trend from new data, the history trend
// rebuilt from the item's data file, the trend rows of each kind, and the readers of
// stored order records, including damaged ones.

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../common/TempDir.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferRecord.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/OrbitSensorAxes.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/units/Unit.h"
#include "files/DataFileRecord.h"
#include "datamodel/sensors/IsoRecords.h"
#include "files/ProjectItem.h"

namespace {

using m7100::DataBuffer;
using m7100::IsUndefined;
using m7100::UndefinedValue;

// The data file's name carries this number in five digits, Data_00009.bin, so the paths in
// DataFile and AppendRecord have to change along with it.
constexpr std::uint32_t kItemId = 9;
constexpr std::uint64_t kTime0 = 133485408000000000ull;  // 2024-01-01
// Both order kinds keep four rows per order: 4 * 11 = 44 rows for one channel and 88 for two. The
// row numbers in the tests are built on this.
constexpr int kOrders = 11;

// FILETIME counts steps of 100 ns, so the factor 10000000 puts record k exactly k seconds after
// kTime0. The sum is cut into two 32-bit halves, which Count joins again for comparisons.
FILETIME TimeOf(int k) {
  const std::uint64_t t = kTime0 + static_cast<std::uint64_t>(k) * 10000000ull;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(t);
  time.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return time;
}

std::uint64_t Count(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

template <class Kind>
Kind& As(DataBuffer& buffer) {
  return dynamic_cast<Kind&>(buffer);
}

// The processor's computed shaft position is not reachable through the kind's setters.
struct GapsPosition : m7100::DataBufferGaps {
  // Naming the members through the derived class gives access to them, while the resulting
  // pointers to members have the base class type. They can therefore be applied to a plain
  // DataBufferGaps, and no object has to be cast to GapsPosition, which it is not.
  static void Set(m7100::DataBufferGaps& buffer, double x, double y) {
    buffer.*(&GapsPosition::x_) = x;
    buffer.*(&GapsPosition::y_) = y;
  }
};

// An item of one measurement type, its buffers and a folder for its data file.
class ItemFixture {
 public:
  // inner counts only for density and min/max, which wrap another measurement: the outer type is
  // set first, then the second call sets the type measured inside it. The checks are EXPECT
  // because gtest's ASSERT macros return from the function and cannot be used in a constructor.
  explicit ItemFixture(MeasType type, MeasType inner = kMeasStat) {
    item.MakeMeasurement();
    item.id = kItemId;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    if (type == kMeasDensity || type == kMeasMinMax) {
      EXPECT_TRUE(def.SetType(inner, {}, false));
    }
  }
  std::unique_ptr<DataBuffer> Make() {
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_NE(buffer, nullptr);
    return buffer;
  }
  MeasHeader Header(DataBuffer& buffer, int k) const {
    MeasHeader header;
    header.itemId = kItemId;
    header.time = TimeOf(k);
    header.measTime = TimeOf(k);
    header.valueCount = buffer.GetLiveHeader().valueCount;
    header.speed = 10.0 + k;
    return header;
  }
  // A buffer over the data file written so far, with its history trend built.
  std::unique_ptr<DataBuffer> Reopen() {
    // A second buffer does the reading, so the values it shows come from the file and are not left
    // over from the writer. Close the writer's output file first, as the tests here do.
    auto reader = Make();
    EXPECT_TRUE(reader->OpenFile(dir.wpath(), L""));
    reader->BuildTrendFromIndex(TimeOf(0));
    return reader;
  }
  std::string DataFile() const { return dir.File("Data_00009.bin"); }

  pm::test::TempDir dir;
  ProjectItem item;
};

// A record of the fixture's item written by hand: header, definition, payload doubles.
void AppendRecord(ItemFixture& f, int k, std::uint32_t valueCount, const std::vector<double>& payload, int linear = 1) {
  m7100::StreamFile file;
  const std::wstring path = f.dir.WFile(L"Data_00009.bin");
  // Each call appends one record, so the record numbers in the tests follow the order of the
  // calls. A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_TRUE(file.OpenAppend(path.c_str()));
  ASSERT_TRUE(file.SeekEnd(0));
  MeasHeader header;
  header.itemId = kItemId;
  header.time = TimeOf(k);
  // valueCount is stored as given, while payloadSize is derived from the doubles passed in. The
  // two may disagree on purpose: a test can claim 100000 values over 22 doubles, which are 176
  // bytes.
  header.valueCount = valueCount;
  header.payloadSize = static_cast<std::uint32_t>(payload.size() * 8);
  header.linear = linear;
  MeasDef def = f.item.node.measurement.definition;
  ASSERT_NE(AppendDataRecord(file, header, def, {}, {}), 0u);
  for (double v : payload) ASSERT_TRUE(file.WriteDouble(v));
  file.Close();
}

// Amplitude a of order k in record r, phase p: distinct and some undefined.
double Amp(int r, int k) { return k == 3 ? UndefinedValue() : 1.0 + r + 0.25 * k; }
double Phase(int r, int k) { return 15.0 * k - 40.0 * r; }

// rows is the expected number of trend rows and is checked against the buffer. fill puts the
// values of record r into a buffer of this kind and has to run before NewData, which takes over
// what the buffer holds at that moment.
struct TrendKind {
  const char* name;
  MeasType type;
  int rows;
  std::function<void(DataBuffer&, int r)> fill;
};

// The row counts include derived rows: an amplitude and a phase bring two Cartesian rows with
// them, so one pair gives 4, and the phase shift's three values give 5.
std::vector<TrendKind> TrendKinds() {
  return {
      {"Static", kMeasStat, 1, [](DataBuffer& b, int r) { As<m7100::DataBufferStatic>(b).SetValue(3.5 * r - 1.0); }},
      {"StaticTrend", kMeasLongTermAvg, 1,
       [](DataBuffer& b, int r) { As<m7100::DataBufferStaticTrend>(b).SetValue(2.0 - 0.75 * r); }},
      {"Aps", kMeasAps, 4,
       [](DataBuffer& b, int r) {
         As<m7100::DataBufferAps>(b).SetAmplitudePhase(2.0 + r, r == 1 ? UndefinedValue() : 30.0 * r);
       }},
      {"Smax", kMeasComplexSmax, 4,
       [](DataBuffer& b, int r) { As<m7100::DataBufferAps>(b).SetAmplitudePhase(1.0 + r, 100.0 - 20.0 * r); }},
      {"Gaps", kMeasCenterLine, 4,
       [](DataBuffer& b, int r) {
         auto& gaps = As<m7100::DataBufferGaps>(b);
         // The live trend takes the position set here, while the rebuilt one is worked out from
         // the gaps and angles. For r = 0 the gaps 1 and 3 give x = 1.414 and y = -2.828. The
         // formulas below hold only for the angles set in WriteRecords, so change them together.
         const double g1 = 1.0 + r;
         const double g2 = 3.0 - 0.5 * r;
         gaps.SetGaps(g1, g2);
         // Sensors at 45 and -45 degrees: x = (g2 - g1) cos 45, y = -(g1 + g2) sin 45.
         GapsPosition::Set(gaps, (g2 - g1) * std::sqrt(0.5), -(g1 + g2) * std::sqrt(0.5));
       }},
      {"PhaseShift", kMeasPhaseShift, 5,
       [](DataBuffer& b, int r) {
         As<m7100::DataBufferPhaseShift>(b).GetValues3() = {2.0 * r + 1.0, 45.0 * r, -r * 1.0};
       }},
      {"Ultrasound", kMeasUltrasound, 2,
       [](DataBuffer& b, int r) { As<m7100::DataBufferUltrasound>(b).GetValues2() = {0.1 * r, 7.0 - r}; }},
      {"Orda", kMeasOrda, 44,
       [](DataBuffer& b, int r) {
         auto& orda = As<m7100::DataBufferOrda>(b);
         for (int k = 0; k < kOrders; ++k) {
           orda.GetAmplitudes()[k] = Amp(r, k);
           orda.GetPhases()[k] = Phase(r, k);
         }
       }},
      {"FOrbit", kMeasFilteredOrbit, 88,
       [](DataBuffer& b, int r) {
         auto& orbit = As<m7100::DataBufferFOrbit>(b);
         for (int k = 0; k < kOrders; ++k) {
           orbit.GetAmplitudesA()[k] = Amp(r, k);
           orbit.GetPhasesA()[k] = Phase(r, k);
           orbit.GetAmplitudesB()[k] = 10.0 * Amp(r, k);
           orbit.GetPhasesB()[k] = -Phase(r, k);
         }
       }},
  };
}

void ExpectSameValue(double live, double rebuilt) {
  if (IsUndefined(live)) {
    EXPECT_TRUE(IsUndefined(rebuilt)) << rebuilt;
  } else {
    // The tolerance grows with the value: 1e-12 at zero and about 1.5e-10 at 150. It leaves room
    // for rounding when the Cartesian rows are computed again.
    EXPECT_NEAR(live, rebuilt, 1e-12 * (1.0 + std::fabs(live)));
  }
}

void ExpectSameRows(const TrendRing& live, const TrendRing& history, std::uint32_t rows) {
  // These two checks have to be ASSERT: the loops below index the rings with the live count and
  // the expected row count, and would otherwise read past the end of a smaller history.
  ASSERT_EQ(live.GetCount(), history.GetCount());
  ASSERT_EQ(history.GetRowCount(), rows);
  for (std::uint32_t p = 0; p < live.GetCount(); ++p) {
    SCOPED_TRACE(::testing::Message() << "point " << p);
    EXPECT_EQ(Count(live.GetTimes()[p]), Count(history.GetTimes()[p]));
    EXPECT_EQ(live.GetValues()[p], history.GetValues()[p]);  // the speed
    for (std::uint32_t r = 0; r < rows; ++r) {
      SCOPED_TRACE(::testing::Message() << "row " << r);
      ExpectSameValue(live.GetRow(r)[p], history.GetRow(r)[p]);
    }
  }
}

// Writes records of the kind through the new-data path with a live trend.
std::unique_ptr<DataBuffer> WriteRecords(ItemFixture& f, const TrendKind& kind, int records) {
  auto writer = f.Make();
  // The ring must exist before the first NewData, because each accepted record adds its point to
  // the live trend at that moment.
  writer->ResetTrendRing(16, 32, 0);
  // The angles are set before a record is written. The buffer that reads the file later gets no
  // such call from the tests, yet it has to find the angles to compute the position.
  if (kind.type == kMeasCenterLine) {
    m7100::DataBufferGaps& gaps = As<m7100::DataBufferGaps>(*writer);
    DcSensor first;
    first.position = 45.0f;
    DcSensor second;
    second.position = -45.0f;
    EXPECT_TRUE(gaps.SetDcChannelDescriptor(0, first));
    EXPECT_TRUE(gaps.SetDcChannelDescriptor(1, second));
  }
  EXPECT_TRUE(writer->OpenOutputFile(f.dir.wpath()));
  for (int r = 0; r < records; ++r) {
    kind.fill(*writer, r);
    EXPECT_TRUE(writer->NewData(f.Header(*writer, r), true, false));
  }
  EXPECT_TRUE(writer->CloseOutputFile());
  return writer;
}

double Row(const DataBuffer& buffer, std::uint32_t row, std::uint32_t point) {
  return buffer.GetHistoryTrend()->GetRow(row)[point];
}

}  // namespace

TEST(DataBufferValues, LiveAndRebuiltTrendRowsAgreeForEveryKind) {
  for (const TrendKind& kind : TrendKinds()) {
    SCOPED_TRACE(kind.name);
    ItemFixture f(kind.type);
    auto writer = WriteRecords(f, kind, 3);
    ASSERT_NE(writer->GetLiveTrend(), nullptr);
    EXPECT_EQ(writer->GetTrendRowCount(), kind.rows);
    EXPECT_EQ(writer->GetLiveTrend()->GetCount(), 3u);

    auto reader = f.Reopen();
    ASSERT_NE(reader->GetHistoryTrend(), nullptr);
    EXPECT_EQ(reader->GetHistoryCount(), 3);
    EXPECT_EQ(Count(reader->GetHistoryTimes()[2]), Count(TimeOf(2)));
    ExpectSameRows(*writer->GetLiveTrend(), *reader->GetHistoryTrend(), static_cast<std::uint32_t>(kind.rows));
  }
}

TEST(DataBufferValues, RowsHoldTheKindsQuantitiesInOrder) {
  // Aps (2, 90): a cos, a sin; Smax exchanges them.
  ItemFixture aps(kMeasAps);
  auto a = aps.Make();
  a->ResetTrendRing(4, 8, 0);
  As<m7100::DataBufferAps>(*a).SetAmplitudePhase(2.0, 90.0);
  a->PushTrendPoint();
  const TrendRing& ra = *a->GetLiveTrend();
  EXPECT_EQ(ra.GetRow(0)[0], 2.0);
  EXPECT_EQ(ra.GetRow(1)[0], 90.0);
  // In doubles cos 90 degrees is about 6e-17 and not 0, so the Cartesian rows need a tolerance,
  // whereas amplitude and phase are kept unchanged and compared exactly.
  EXPECT_NEAR(ra.GetRow(2)[0], 0.0, 1e-15);
  EXPECT_NEAR(ra.GetRow(3)[0], 2.0, 1e-15);

  ItemFixture smax(kMeasComplexSmax);
  auto s = smax.Make();
  s->ResetTrendRing(4, 8, 0);
  As<m7100::DataBufferAps>(*s).SetAmplitudePhase(2.0, 90.0);
  s->PushTrendPoint();
  EXPECT_NEAR(s->GetLiveTrend()->GetRow(2)[0], 2.0, 1e-15);
  EXPECT_NEAR(s->GetLiveTrend()->GetRow(3)[0], 0.0, 1e-15);

  // An undefined phase: the Cartesian rows are undefined, the others keep their values.
  As<m7100::DataBufferAps>(*a).SetAmplitudePhase(3.0, UndefinedValue());
  a->PushTrendPoint();
  EXPECT_EQ(ra.GetRow(0)[1], 3.0);
  EXPECT_TRUE(IsUndefined(ra.GetRow(1)[1]));
  EXPECT_TRUE(IsUndefined(ra.GetRow(2)[1]));
  EXPECT_TRUE(IsUndefined(ra.GetRow(3)[1]));

  // PhaseShift (2, 60, 5): rows 3 and 4 are 2 cos 60 and 2 sin 60.
  ItemFixture shift(kMeasPhaseShift);
  auto p = shift.Make();
  p->ResetTrendRing(4, 8, 0);
  As<m7100::DataBufferPhaseShift>(*p).GetValues3() = {2.0, 60.0, 5.0};
  p->PushTrendPoint();
  EXPECT_EQ(p->GetLiveTrend()->GetRow(2)[0], 5.0);
  EXPECT_NEAR(p->GetLiveTrend()->GetRow(3)[0], 1.0, 1e-15);
  EXPECT_NEAR(p->GetLiveTrend()->GetRow(4)[0], std::sqrt(3.0), 1e-15);

  // FOrbit: the second channel's order 2 in rows 44 + 8 .. 44 + 11.
  ItemFixture orbit(kMeasFilteredOrbit);
  auto o = orbit.Make();
  o->ResetTrendRing(4, 8, 0);
  auto& fo = As<m7100::DataBufferFOrbit>(*o);
  fo.GetAmplitudesA().fill(1.0);
  fo.GetPhasesA().fill(0.0);
  fo.GetAmplitudesB().fill(4.0);
  fo.GetPhasesB().fill(180.0);
  o->PushTrendPoint();
  // The row is 44 * channel + 4 * order + quantity, all counted from 0. Order 2 of the first
  // channel starts at row 8, that of the second at 44 + 8 = 52. Rows 53 and 54 are its phase and
  // its a cos, here 4 cos 180 = -4.
  EXPECT_EQ(o->GetLiveTrend()->GetRow(8)[0], 1.0);
  EXPECT_EQ(o->GetLiveTrend()->GetRow(52)[0], 4.0);
  EXPECT_EQ(o->GetLiveTrend()->GetRow(53)[0], 180.0);
  EXPECT_NEAR(o->GetLiveTrend()->GetRow(54)[0], -4.0, 1e-14);
}

TEST(DataBufferValues, KindsWithoutRowsKeepNoTrends) {
  for (MeasType type : {kMeasSpectrum, kMeasTime, kMeasBinary, kMeasFrf, kMeasMcsa}) {
    SCOPED_TRACE(type);
    ItemFixture f(type);
    auto buffer = f.Make();
    // Both ways of making a trend are tried on purpose; for a kind without rows they have to do
    // nothing and leave the pointers null.
    buffer->ResetTrendRing(16, 32, 1);
    EXPECT_EQ(buffer->GetLiveTrend(), nullptr);
    buffer->BuildTrendFromIndex(TimeOf(0));
    EXPECT_EQ(buffer->GetHistoryTrend(), nullptr);
    EXPECT_EQ(buffer->GetHistoryCount(), 0);
    EXPECT_EQ(buffer->GetHistoryTimes(), nullptr);
    EXPECT_EQ(buffer->GetRecordChannelCount(false), 0);
    // GetChannelValueCount returns a pointer to a channel's values, not a number. Here even
    // channel 0 is null, which is the speed in an amplitude and phase buffer.
    EXPECT_EQ(buffer->GetChannelValueCount(0), nullptr);
  }
}

TEST(DataBufferValues, AnEmptyIndexGivesAnEmptyHistoryOfTwoSlots) {
  ItemFixture f(kMeasStat);
  auto buffer = f.Make();
  ASSERT_TRUE(buffer->OpenFile(f.dir.wpath(), L""));  // no data file: no records
  buffer->BuildTrendFromIndex(TimeOf(0));
  ASSERT_NE(buffer->GetHistoryTrend(), nullptr);
  EXPECT_EQ(buffer->GetHistoryCount(), 0);
  EXPECT_EQ(buffer->GetHistoryTrend()->GetCapacity(), 2u);
}

// The selected record and the history trend agree: a level, also one measured inside a
// min/max measurement, comes back linear; other single values stay as stored.
TEST(DataBufferValues, StoredSoundLevelsInDecibelsBecomeLinear) {
  struct Case {
    const char* name;
    MeasType type;
    MeasType inner;
    bool level;
  };
  const Case cases[] = {
      {"sound level", kMeasSoundLevel, kMeasStat, true},
      {"equivalent sound level", kMeasEqSoundLevel, kMeasStat, true},
      {"min/max of a sound level", kMeasMinMax, kMeasSoundLevel, true},
      {"min/max of an equivalent sound level", kMeasMinMax, kMeasEqSoundLevel, true},
      {"min/max of a stat value", kMeasMinMax, kMeasStat, false},
      {"stat value", kMeasStat, kMeasStat, false},
  };
  for (const Case& c : cases) {
    for (int linear : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (linear ? " linear" : " in decibels"));
      ItemFixture f(c.type, c.inner);
      auto writer = f.Make();
      ASSERT_TRUE(writer->OpenOutputFile(f.dir.wpath()));
      As<m7100::DataBufferStatic>(*writer).SetValue(20.0);
      MeasHeader header = f.Header(*writer, 0);
      header.linear = linear;
      ASSERT_TRUE(writer->NewData(header, true, false));
      writer->CloseOutputFile();
      auto reader = f.Reopen();
      const double reference = f.item.node.measurement.definition.GetUnitOrDefault().GetDbReference();
      // With a reference of 1 a conversion that forgets the factor would pass unnoticed, so the
      // unit must have another one.
      ASSERT_NE(reference, 1.0);
      // A level of 20 dB is a factor of 10^(20 / 20) = 10 over the reference. Records already
      // marked linear and kinds that are not levels keep 20.
      const double expected = linear == 0 && c.level ? 10.0 * reference : 20.0;
      EXPECT_DOUBLE_EQ(Row(*reader, 0, 0), expected);
      ASSERT_TRUE(reader->SelectRecord(0));
      EXPECT_DOUBLE_EQ(As<m7100::DataBufferStatic>(*reader).GetValue(), expected);
    }
  }
}

TEST(DataBufferValues, GapsPositionsNeedSensorsThirtyDegreesApart) {
  struct Case {
    const char* name;
    float a1, a2;
    bool located;
  };
  const Case cases[] = {
      {"45 and -45", 45.0f, -45.0f, true},
      {"10 and 30", 10.0f, 30.0f, false},
      {"an invalid angle", 400.0f, 0.0f, false},
      {"sensors at 0 and 0", 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemFixture f(kMeasCenterLine);
    auto writer = f.Make();
    DcSensor first;
    first.position = c.a1;
    DcSensor second;
    second.position = c.a2;
    // An angle of 400 is accepted as part of a descriptor; it only shows later, when the position
    // rows come back undefined.
    ASSERT_TRUE(writer->SetDcChannelDescriptor(0, first));
    ASSERT_TRUE(writer->SetDcChannelDescriptor(1, second));
    ASSERT_TRUE(writer->OpenOutputFile(f.dir.wpath()));
    As<m7100::DataBufferGaps>(*writer).SetGaps(1.0, 3.0);
    ASSERT_TRUE(writer->NewData(f.Header(*writer, 0), true, false));
    writer->CloseOutputFile();
    auto reader = f.Reopen();
    EXPECT_EQ(Row(*reader, 0, 0), 1.0);
    EXPECT_EQ(Row(*reader, 1, 0), 3.0);
    if (c.located) {
      EXPECT_NEAR(Row(*reader, 2, 0), 1.4142135623730951, 1e-12);
      EXPECT_NEAR(Row(*reader, 3, 0), -2.8284271247461903, 1e-12);
    } else {
      EXPECT_TRUE(IsUndefined(Row(*reader, 2, 0)));
      EXPECT_TRUE(IsUndefined(Row(*reader, 3, 0)));
    }
  }
}

TEST(OrbitSensorAxes, AnInvalidPairDoesNotBlockTheNextValidOne) {
  OrbitSensorAxes axes;
  double x = 0.0;
  double y = 0.0;
  EXPECT_FALSE(axes.SetAngles(0.0f, 0.0f) && axes.CanLocate());
  EXPECT_TRUE(axes.SetAngles(45.0f, -45.0f));
  // This is the sine of the angle between the sensors: sin(45 - (-45)) = sin 90 = 1. It goes to 0
  // as the angles approach each other.
  EXPECT_DOUBLE_EQ(axes.GetSinDifference(), 1.0);
  EXPECT_FALSE(axes.SetAngles(500.0f, 0.0f));
  // A refused Locate still writes to its outputs: x was 0.0 and has to be undefined afterwards, so
  // no old position can be taken for a new one.
  EXPECT_FALSE(axes.Locate(1.0, 3.0, x, y));
  EXPECT_TRUE(IsUndefined(x));
  // The stored pair again: its geometry is back.
  EXPECT_TRUE(axes.SetAngles(45.0f, -45.0f));
  EXPECT_TRUE(axes.Locate(1.0, 3.0, x, y));
  EXPECT_NEAR(x, 1.4142135623730951, 1e-12);
  EXPECT_FALSE(axes.SetAngles(10.0f, 30.0f));
  EXPECT_FALSE(axes.Locate(1.0, UndefinedValue(), x, y));
}

// The order readers of stored records, with records that cannot hold their values.
class OrdaRecords : public ::testing::Test {
 protected:
  // Array a holds base + 100 a + k, with the amplitude base in even arrays and the phase base in
  // odd ones. Orders(11, 1, 50, 4) gives 1..11, 150..160, 201..211 and 350..360, so a value shows
  // which array and order it was read from.
  static std::vector<double> Orders(int n, double ampBase, double phaseBase, int arrays) {
    std::vector<double> values;
    for (int a = 0; a < arrays; ++a) {
      for (int k = 0; k < n; ++k) values.push_back((a % 2 == 0 ? ampBase : phaseBase) + 100.0 * a + k);
    }
    return values;
  }

  ItemFixture f_{kMeasOrda};
};

TEST_F(OrdaRecords, RebuildMarksUnreadableRecordsAsNoValueNeverThePreviousOnes) {
  AppendRecord(f_, 0, 11, Orders(11, 1.0, 50.0, 2));
  AppendRecord(f_, 1, 100000, Orders(11, 2.0, 60.0, 2));  // claims more than it holds
  AppendRecord(f_, 2, 13, Orders(13, 3.0, 70.0, 2));       // 13 orders: the first 11 are kept
  AppendRecord(f_, 3, 11, Orders(11, 4.0, 80.0, 2));
  auto reader = f_.Reopen();
  ASSERT_EQ(reader->GetHistoryCount(), 4);
  EXPECT_EQ(Row(*reader, 0, 0), 1.0);
  EXPECT_EQ(Row(*reader, 4 * 10 + 1, 0), 50.0 + 100.0 + 10.0);
  // All 44 rows are checked, Cartesian ones included, since values of record 0 left in the buffer
  // could otherwise slip into one of them. The unreadable record keeps its point, so point numbers
  // stay equal to record numbers.
  for (std::uint32_t row = 0; row < 44; ++row) EXPECT_TRUE(IsUndefined(Row(*reader, row, 1))) << row;
  EXPECT_EQ(Row(*reader, 0, 2), 3.0);
  EXPECT_EQ(Row(*reader, 4 * 10, 2), 13.0);
  // The second array begins after 13 values, not after the 11 that are kept. Reading it from the
  // 12th value on would give 178 here instead of 180.
  EXPECT_EQ(Row(*reader, 4 * 10 + 1, 2), 70.0 + 100.0 + 10.0);  // phases start at the 14th value
  EXPECT_EQ(Row(*reader, 4 * 10, 3), 14.0);
}

TEST_F(OrdaRecords, AFileCutBehindTheIndexGivesNoValueRows) {
  AppendRecord(f_, 0, 11, Orders(11, 1.0, 50.0, 2));
  AppendRecord(f_, 1, 11, Orders(11, 2.0, 60.0, 2));
  auto reader = f_.Make();
  ASSERT_TRUE(reader->OpenFile(f_.dir.wpath(), L""));
  ASSERT_EQ(reader->GetIndex().Count(), 2);
  // The file loses its last record after the index was read: reading there fails.
  const std::string bytes = pm::test::ReadFileBytes(f_.DataFile());
  // The last payload is 22 doubles or 176 bytes. Without its last 80 bytes it still has all 11
  // amplitudes and one phase, yet no part of it may appear in the trend.
  pm::test::WriteFileBytes(f_.DataFile(), bytes.substr(0, bytes.size() - 80));
  reader->BuildTrendFromIndex(TimeOf(0));
  ASSERT_EQ(reader->GetHistoryCount(), 2);
  EXPECT_EQ(Row(*reader, 0, 0), 1.0);
  for (std::uint32_t row = 0; row < 44; ++row) EXPECT_TRUE(IsUndefined(Row(*reader, row, 1))) << row;
}

TEST_F(OrdaRecords, OptionalArraysFollowThePayloadSize) {
  // Whether a third and a fourth array exist follows from the bytes: 11 orders take 176 bytes with
  // two arrays, 264 with three and 352 with four.
  AppendRecord(f_, 0, 11, Orders(11, 1.0, 50.0, 3));  // exactly 24 n bytes
  AppendRecord(f_, 1, 11, Orders(11, 1.0, 50.0, 4));
  AppendRecord(f_, 2, 11, Orders(11, 1.0, 50.0, 2));
  auto reader = f_.Reopen();
  auto& orda = As<m7100::DataBufferOrda>(*reader);
  std::array<double, kOrders> amplitudes{};
  std::array<double, kOrders> phases{};
  // Both vectors start with one element, so it shows when a call leaves them alone instead of
  // clearing them.
  std::vector<double> third{1.0};
  std::vector<double> fourth{1.0};
  ASSERT_TRUE(orda.ReadOrdaRecordAt(0, amplitudes.data(), phases.data(), third, fourth, 11));
  EXPECT_EQ(third.size(), 11u);
  EXPECT_EQ(third[4], 1.0 + 200.0 + 4);
  EXPECT_TRUE(fourth.empty());
  ASSERT_TRUE(orda.ReadOrdaRecordAt(1, amplitudes.data(), phases.data(), third, fourth, 11));
  EXPECT_EQ(fourth.size(), 11u);
  EXPECT_EQ(fourth[0], 50.0 + 300.0);
  ASSERT_TRUE(orda.ReadOrdaRecordAt(2, amplitudes.data(), phases.data(), third, fourth, 11));
  EXPECT_TRUE(third.empty());
  EXPECT_TRUE(fourth.empty());
  EXPECT_EQ(phases[10], 50.0 + 100.0 + 10.0);
  // n larger than the payload: refused, everything no value.
  EXPECT_FALSE(orda.ReadOrdaRecordAt(2, amplitudes.data(), phases.data(), third, fourth, 12));
  EXPECT_TRUE(IsUndefined(amplitudes[0]));
  EXPECT_FALSE(orda.ReadOrdaRecordAt(2, amplitudes.data(), phases.data(), third, fourth, -1));
  EXPECT_FALSE(orda.ReadOrdaRecordAt(7, amplitudes.data(), phases.data(), third, fourth, 11));
}

TEST(DataBufferValues, HistoryChannelsOfAnAmplitudePhaseBufferPutTheSpeedFirst) {
  ItemFixture f(kMeasAps);
  TrendKind aps{};
  for (const TrendKind& kind : TrendKinds()) {
    if (std::string(kind.name) == "Aps") aps = kind;
  }
  // Without a match fill stays empty, and calling an empty std::function throws; the check stops
  // the test before that.
  ASSERT_EQ(aps.type, kMeasAps);
  WriteRecords(f, aps, 2);
  auto reader = f.Reopen();
  EXPECT_EQ(reader->GetRecordChannelCount(false), 5);
  EXPECT_EQ(reader->GetChannelValueCount(0), reader->GetHistorySpeeds());
  EXPECT_EQ(reader->GetHistorySpeeds()[1], 11.0);
  // The speed takes channel 0, so channels 1 and 3 are trend rows 0 and 2. Comparing pointers
  // shows that the row itself is handed out and not a copy.
  EXPECT_EQ(reader->GetChannelValueCount(1), reader->GetHistoryTrend()->GetRow(0));
  EXPECT_EQ(reader->GetChannelValueCount(3), reader->GetHistoryTrend()->GetRow(2));
  EXPECT_EQ(reader->GetChannelValueCount(4), nullptr);
  EXPECT_EQ(reader->GetChannelValueCount(-1), nullptr);
}

TEST(DataBufferValues, AbscissaAndValueQueriesByKind) {
  ItemFixture spec(kMeasSpectrum);
  auto s = spec.Make();
  MeasHeader header = spec.Header(*s, 0);
  header.abscissaStart = 12.5;
  s->NewData(header, true, false);
  EXPECT_EQ(s->GetAbscissaStart(), 12.5);
  EXPECT_TRUE(s->HasValueArray());
  EXPECT_EQ(s->GetValueCount(), static_cast<int>(header.valueCount));

  ItemFixture stat(kMeasStat);
  auto st = stat.Make();
  EXPECT_EQ(st->GetAbscissaStart(), 0.0);
  EXPECT_TRUE(st->IsSingleValue());
  EXPECT_FALSE(st->HasValueArray());
  EXPECT_EQ(st->GetValues(), nullptr);

  ItemFixture octave(kMeasOctave);
  EXPECT_EQ(octave.Make()->GetAbscissaStep(), 0.0);
}

TEST(DataBufferValues, FilledTrendPointsCarryTheKindsValues) {
  ItemFixture f(kMeasPhaseShift);
  auto buffer = f.Make();
  As<m7100::DataBufferPhaseShift>(*buffer).GetValues3() = {1.0, 2.0, 3.0};
  buffer->NewData(f.Header(*buffer, 4), true, false);
  ItemValue value;
  buffer->FillCurrentItemValue(value);
  EXPECT_TRUE(value.HasValidFlags());
  EXPECT_EQ(Count(value.time), Count(TimeOf(4)));
  // auxiliary carries the speed, 10 + 4 = 14. The three quantities of this kind travel in fields
  // named for one value and its limits: value, minimum and maximum hold the first, second and
  // third number.
  EXPECT_EQ(value.auxiliary, 14.0);
  EXPECT_EQ(value.value, 1.0);
  EXPECT_EQ(value.minimum, 2.0);
  EXPECT_EQ(value.maximum, 3.0);

  // The points themselves carry the record's speed, live and from the data file.
  TrendPoint point;
  buffer->FillCurrentTrendPoint(point);
  EXPECT_EQ(point.kind, TrendPoint::kFilled);
  EXPECT_EQ(point.speed, 14.0);
  EXPECT_EQ(point.value3, 3.0);
  // The file is opened only now, so the record of TimeOf(4) is not in it and the index has one
  // entry. The values set above are still in the buffer and go out with the second record.
  ASSERT_TRUE(buffer->OpenOutputFile(f.dir.wpath()));
  ASSERT_TRUE(buffer->NewData(f.Header(*buffer, 6), true, false));
  buffer->CloseOutputFile();
  auto reader = f.Reopen();
  ASSERT_EQ(reader->GetIndex().Count(), 1);
  // point still holds the data of the live record, so the speed 16 and the time of k = 6 prove
  // that it was filled anew.
  reader->FillTrendPoint(point, reader->GetIndex().Entry(0));
  EXPECT_EQ(point.speed, 16.0);
  EXPECT_EQ(Count(point.time), Count(TimeOf(6)));
  EXPECT_EQ(point.value2, 2.0);

  ItemFixture spec(kMeasSpectrum);
  auto s = spec.Make();
  // value is reused and holds 1.0 from above; a spectrum has no single value and must overwrite it
  // with undefined.
  s->FillCurrentItemValue(value);
  EXPECT_TRUE(IsUndefined(value.value));
}

TEST(DataBufferValues, DensityDumpListsTheBands) {
  ItemFixture f(kMeasDensity, kMeasStat);
  auto buffer = f.Make();
  DensityValues& histogram = As<m7100::DataBufferDensity>(*buffer).GetHistogram();
  // With base 10 and one band per interval, band b reaches from 10^b to 10^(b + 1), and negative
  // bands mirror this: negative band 1 is -100 to -10. The total adds up the counts, 2 + 4 + 3 =
  // 9.
  histogram.intervalBase = 10;
  histogram.bandsPerInterval = 1;
  histogram.negative[1] = 2;
  histogram.zeroCount = 4;
  histogram.positive[0] = 3;
  std::ostringstream text;
  buffer->DumpDebug(text);
  EXPECT_EQ(text.str(),
            "interval: 10;\nbands per interval: 1;\ndone [seconds]: 0;\ntotal: 9;\n"
            "1;-100;-10;2;\n0;0;4;\n0;1;10;3;\n");

  // Band indexes read from a file reach the ends of int: the upper edge of the last
  // band is beyond every double, not the edge of band -2147483648.
  histogram.negative = {{INT32_MAX, 1}};
  histogram.zeroCount = 0;
  // The dump lists the bands by ascending index, not in the order given here. Band -2147483648 has
  // edges too small for a double, which become 0.
  histogram.positive = {{INT32_MAX, 1}, {INT32_MIN, 1}};
  text.str("");
  buffer->DumpDebug(text);
  EXPECT_EQ(text.str(),
            "interval: 10;\nbands per interval: 1;\ndone [seconds]: 0;\ntotal: 3;\n"
            "2147483647;-inf;-inf;1;\n-2147483648;0;0;1;\n2147483647;inf;inf;1;\n");
}

TEST(DataBufferValues, ArrayReadersRefuseCountsBeyondThePayload) {
  ItemFixture f(kMeasSpectrum);
  // Twelve doubles with a count of 3 make four arrays: 1..3, 4..6, 7..9 and 10..12.
  AppendRecord(f, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  auto reader = f.Make();
  ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
  double a[3], b[3], c[3], d[3];
  ASSERT_TRUE(reader->ReadRecordArrays(0, a, b, c, d, 3));
  EXPECT_EQ(a[0], 1.0);
  EXPECT_EQ(b[0], 4.0);
  EXPECT_EQ(c[2], 9.0);
  EXPECT_EQ(d[2], 12.0);
  double values[4];
  // The payload is read as one run of doubles regardless of the array length, so the fourth value
  // is the first of the second array.
  EXPECT_TRUE(reader->ReadRecordPayload(0, values, 4));
  EXPECT_EQ(values[3], 4.0);

  // Four arrays of 4 do not fit 12 values; nothing of the previous read stays behind.
  double big[4][4];
  // The request needs 16 doubles and 12 are stored. big is not initialised, so the undefined
  // values checked below must have been written by the refused call.
  EXPECT_FALSE(reader->ReadRecordArrays(0, big[0], big[1], big[2], big[3], 4));
  for (const auto& array : big) {
    for (double v : array) EXPECT_TRUE(IsUndefined(v));
  }
  EXPECT_FALSE(reader->ReadRecordArrays(0, a, b, c, d, -1));
  EXPECT_FALSE(reader->ReadRecordArrays(1, a, b, c, d, 3));
  // The caller's array holds what it asks for; a refused read marks all of it as no value.
  double many[13];
  EXPECT_FALSE(reader->ReadRecordPayload(0, many, 13));
  EXPECT_TRUE(std::all_of(std::begin(many), std::end(many), [](double v) { return IsUndefined(v); }));
  // An octave record holds three values besides its bands, so 10 bands need 13 doubles, one more
  // than there are.
  EXPECT_FALSE(reader->ReadOctaveRecord(0, many, 10));
}

TEST(DataBufferValues, OctaveRecordsInDecibelsAreReadAsLinearValues) {
  ItemFixture f(kMeasOctave);
  AppendRecord(f, 0, 1, {20.0, 0.0, 40.0, -20.0}, 0);
  AppendRecord(f, 1, 1, {20.0, 0.0, 40.0, -20.0}, 1);
  auto reader = f.Make();
  ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
  const double reference = f.item.node.measurement.definition.GetUnitOrDefault().GetDbReference();
  double values[4];
  ASSERT_TRUE(reader->ReadOctaveRecord(0, values, 1));
  // A level L becomes 10^(L / 20) times the reference: 20 gives 10, 0 gives 1, 40 gives 100 and
  // -20 gives 0.1.
  EXPECT_DOUBLE_EQ(values[0], 10.0 * reference);
  EXPECT_DOUBLE_EQ(values[1], reference);
  EXPECT_DOUBLE_EQ(values[2], 100.0 * reference);
  EXPECT_DOUBLE_EQ(values[3], 0.1 * reference);
  ASSERT_TRUE(reader->ReadOctaveRecord(1, values, 1));
  EXPECT_EQ(values[0], 20.0);

  // A band without a value has none in either form.
  AppendRecord(f, 2, 1, {20.0, UndefinedValue(), 40.0, -20.0}, 0);
  // The file is opened again because the index was read before the third record was written.
  ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
  ASSERT_TRUE(reader->ReadOctaveRecord(2, values, 1));
  EXPECT_DOUBLE_EQ(values[0], 10.0 * reference);
  EXPECT_TRUE(IsUndefined(values[1]));
  ASSERT_TRUE(reader->SelectRecord(2));
  const double* overall = As<m7100::DataBufferOctave>(*reader).GetOverallValues();
  EXPECT_DOUBLE_EQ(overall[0], 10.0 * reference);
  EXPECT_TRUE(IsUndefined(overall[1]));
}

TEST(DataBufferValues, ForceAndResponsePairsInEitherOrder) {
  const m7100::Unit g{8, m7100::kNoPrefix};
  const m7100::Unit acceleration{7, m7100::kNoPrefix};
  const m7100::Unit velocity{5, 5};
  const m7100::Unit newton{21, m7100::kNoPrefix};
  const m7100::Unit pascal{20, m7100::kNoPrefix};
  // One side must be a force and the other a motion; the order does not matter. Two of the same
  // sort fail, and so does a pressure paired with a force.
  EXPECT_TRUE(m7100::IsForceAndResponsePair(g, newton));
  EXPECT_TRUE(m7100::IsForceAndResponsePair(newton, acceleration));
  EXPECT_TRUE(m7100::IsForceAndResponsePair(velocity, newton));  // integration allowed
  EXPECT_FALSE(m7100::IsForceAndResponsePair(g, g));
  EXPECT_FALSE(m7100::IsForceAndResponsePair(newton, newton));
  EXPECT_FALSE(m7100::IsForceAndResponsePair(pascal, newton));

  ItemFixture f(kMeasFrf);
  auto buffer = f.Make();
  ASSERT_GE(buffer->GetLiveAcDescriptors().size(), 2u);
  AcSensor force;
  force.unit = newton;
  AcSensor response;
  response.unit = g;
  ASSERT_TRUE(buffer->SetAcChannelDescriptor(0, force));
  ASSERT_TRUE(buffer->SetAcChannelDescriptor(1, response));
  EXPECT_TRUE(buffer->HasForceAndResponseSensors());
  ASSERT_TRUE(buffer->SetAcChannelDescriptor(1, force));
  EXPECT_FALSE(buffer->HasForceAndResponseSensors());

  ItemFixture none(kMeasSpeed);  // no AC descriptors
  auto speed = none.Make();
  // An empty list has no slots 0 and 1 to compare, and the answer has to be false.
  ASSERT_TRUE(speed->GetLiveAcDescriptors().empty());
  EXPECT_FALSE(speed->HasForceAndResponseSensors());
}

TEST(DataBufferValues, MinimaAndMaximaWidenOnlyWhileAveraging) {
  ItemFixture f(kMeasStat);
  auto buffer = f.Make();
  auto& stat = As<m7100::DataBufferStatic>(*buffer);
  MeasHeader header = f.Header(*buffer, 0);
  // With one average each update replaces both limits: after 5 and 3 both are 3.
  header.averages = 1;
  buffer->NewData(header, false, false);
  stat.UpdateMinMax(5.0);
  stat.UpdateMinMax(3.0);
  EXPECT_EQ(stat.GetMinimumValue(), 3.0);
  EXPECT_EQ(stat.GetMaximumValue(), 3.0);
  // With two averages the limits only widen: 7 raises the maximum, then 1 lowers the minimum while
  // 7 stays.
  header.averages = 2;
  buffer->NewData(header, false, false);
  stat.UpdateMinMax(7.0);
  stat.UpdateMinMax(1.0);
  EXPECT_EQ(stat.GetMinimumValue(), 1.0);
  EXPECT_EQ(stat.GetMaximumValue(), 7.0);
}

TEST(DataBufferValues, RecorderCountsMarkedChannelEntries) {
  ItemFixture f(kMeasRecord);
  auto buffer = f.Make();
  auto& recorder = As<m7100::DataBufferRecord>(*buffer);
  EXPECT_EQ(recorder.CountResultsA(), 0);
  // The value does not matter, 1 or 7, as long as the first byte of an entry is not zero. Entry 2
  // has only its sixth byte set and is not counted, which leaves 2.
  recorder.GetEntriesA()[1][0] = 1;
  recorder.GetEntriesA()[3][0] = 7;
  recorder.GetEntriesA()[2][5] = 1;  // not the first byte
  recorder.GetEntriesB()[0][0] = 1;
  EXPECT_EQ(recorder.CountResultsA(), 2);
  EXPECT_EQ(recorder.CountResultsB(), 1);
  EXPECT_FALSE(recorder.HasResultC());
  recorder.GetTrailer().mark = 1;
  EXPECT_TRUE(recorder.HasResultC());
}

TEST(DataBufferValues, RecordSelectionFollowsTheLastLookup) {
  ItemFixture f(kMeasStat);
  AppendRecord(f, 0, 1, {1.0});
  AppendRecord(f, 2, 1, {2.0});
  auto reader = f.Make();
  ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
  int index = 5;
  int before = 5;
  int after = 5;
  reader->Select(TimeOf(2));
  EXPECT_TRUE(reader->GetRecordSelection(index, before, after));
  EXPECT_EQ(index, 1);
  // No record lies at this time, so the index is -1 and the neighbours are given instead: record 0
  // before and record 1 after.
  reader->Select(TimeOf(1));
  EXPECT_FALSE(reader->GetRecordSelection(index, before, after));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
}
