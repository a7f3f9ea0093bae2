// The record path of the buffers, for every kind that writes records: new data into the
// item's data file, the file opened and its records selected, the last record deleted, a
// write that fails, appending an unsaved record; and damaged or foreign files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferFresp.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/TrendTimer.h"
#include "datamodel/signals/SignalSet.h"
#include "files/DataFileRecord.h"
#include "files/ProjectItem.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"

namespace {

using m7100::DataBuffer;

// The id goes into the header of the records built here and, by default, to the fixture's item,
// where it also names the data file. The foreign-item test uses kItemId + 1 to break that match.
constexpr std::uint32_t kItemId = 7;
constexpr std::uint64_t kTime0 = 0x01D9000000001000ULL;

// FILETIME counts in units of 100 ns, so record k lies k seconds after kTime0. The times must
// differ between records, because DeleteLastRecord identifies the record to remove by its time.
FILETIME TimeOf(int k) { return U64ToFileTime(kTime0 + static_cast<std::uint64_t>(k) * 10000000ULL); }

template <class Kind>
Kind& As(DataBuffer& buffer) {
  // A cast to a reference throws std::bad_cast on a mismatch, so a factory that makes a buffer of
  // another class stops the test here instead of handing out a null pointer.
  return dynamic_cast<Kind&>(buffer);
}

// A value of record k at place i, distinct across records and places.
double V(int k, int i) { return 100.0 * (k + 1) + 0.5 * i - 3.0; }

// A pointer does not convert to double, so the braces pick the range constructor and copy n values
// rather than build a list of two elements.
std::vector<double> Doubles(const double* values, std::uint32_t n) { return {values, values + n}; }

// One storable kind: how its item is set up, how a processor fills a record, what the
// record holds (read back through the kind's own accessors) and its payload size by the
// documented formula.
struct KindCase {
  // Shown in the failure trace and used as the lookup key of KindNamed, so it has to be unique in
  // the table.
  const char* name;
  MeasType type;
  // Read for kMeasDensity alone, which needs a second SetType call; in the other entries it has no
  // effect.
  MeasType inner;
  // Null when the type needs no further setup. It must run before the buffer is made, because the
  // factory builds the buffer from the finished item.
  std::function<void(MeasDef&)> configure;
  // Writes the values of record k into the live record. It does not save anything; NewData does
  // that afterwards.
  std::function<void(DataBuffer&, int k)> fill;
  // Flattens the content to doubles so that one comparison serves all kinds. It is applied to
  // writers and readers alike, so both sides go through the same accessors.
  std::function<std::vector<double>(DataBuffer&)> values;
  // Bytes of payload for n values, without the header. It is null where the size depends on the
  // content and not on a count; ExpectedPayload handles that case.
  std::function<std::uint64_t(std::uint32_t n)> payload;
};

// ASSERT_TRUE returns from this helper only: a refused count marks the test as failed, but the
// caller carries on.
void SetSamples(MeasDef& def, std::int32_t count) { ASSERT_TRUE(def.SetSampleCount(&count)); }

void SetLines(MeasDef& def, std::int32_t lines) { ASSERT_TRUE(def.SetLines(&lines)); }

std::uint32_t LiveCount(DataBuffer& b) { return b.GetLiveHeader().valueCount; }

// The three result sets of a frequency response, as its processor writes them.
void FillResponse(DataBuffer& b, int k) {
  auto& fresp = As<m7100::DataBufferFresp>(b);
  const int n = static_cast<int>(LiveCount(b));
  double* re = fresp.GetInputAValues(n);
  double* im = fresp.GetInputBValues(n);
  double* coh = fresp.GetInputCValues(n);
  for (int i = 0; i < n; ++i) {
    // The three arrays get different values at the same place, so swapped sets would show: for k =
    // 0 and i = 0 they hold 97, -24.25 and 1.
    re[i] = V(k, i);
    im[i] = -V(k, i) / 4.0;
    coh[i] = 1.0 / (i + 1);
  }
}

std::vector<double> ResponseValues(DataBuffer& b) {
  auto& fresp = As<m7100::DataBufferFresp>(b);
  std::vector<double> out;
  for (m7100::SignalSet* set : {fresp.GetInputASet(), fresp.GetInputBSet(), fresp.GetInputCSet()}) {
    // The whole vector is taken and not just valueCount entries, so a set read back with a wrong
    // length fails the comparison too.
    const std::vector<double>& values = set->GetValueVector(0);
    out.insert(out.end(), values.begin(), values.end());
  }
  return out;
}

// The samples and status bytes of a time signal record.
std::vector<double> TimeValues(DataBuffer& b) {
  auto& t = As<m7100::DataBufferTime>(b);
  const std::uint32_t n = b.GetHeader().valueCount;
  auto out = Doubles(t.GetSamples(), n);
  // The status bytes are widened to double and follow the samples, giving 2n entries for n values.
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(t.GetStatusBytes()[i]);
  return out;
}

// Shared by the Aps and Smax entries, which both keep their pair in a DataBufferAps.
std::vector<double> ApsValues(DataBuffer& b) {
  auto& a = As<m7100::DataBufferAps>(b);
  return {a.GetAmplitude(), a.GetPhase()};
}

const std::vector<KindCase>& Kinds() {
  // Built on the first call and kept until the program ends, so the references that KindNamed
  // returns stay valid.
  static const std::vector<KindCase> kinds = {
      {"Static", kMeasStat, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferStatic>(b).SetValue(V(k, 0)); },
       [](DataBuffer& b) { return std::vector<double>{As<m7100::DataBufferStatic>(b).GetValue()}; },
       [](std::uint32_t) { return 8ull; }},
      {"Aps", kMeasAps, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferAps>(b).SetAmplitudePhase(V(k, 0), V(k, 1)); },
       ApsValues,
       [](std::uint32_t) { return 16ull; }},
      {"Smax", kMeasComplexSmax, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferAps>(b).SetAmplitudePhase(V(k, 2), V(k, 3)); },
       ApsValues,
       [](std::uint32_t) { return 16ull; }},
      {"Gaps", kMeasCenterLine, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferGaps>(b).SetGaps(V(k, 0), -V(k, 1)); },
       [](DataBuffer& b) {
         auto& g = As<m7100::DataBufferGaps>(b);
         return std::vector<double>{g.GetGapA(), g.GetGapB()};
       },
       [](std::uint32_t) { return 16ull; }},
      {"Ultrasound", kMeasUltrasound, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferUltrasound>(b).GetValues2() = {V(k, 0), V(k, 1)}; },
       [](DataBuffer& b) {
         auto& v = As<m7100::DataBufferUltrasound>(b).GetValues2();
         return std::vector<double>(v.begin(), v.end());
       },
       [](std::uint32_t) { return 16ull; }},
      {"PhaseShift", kMeasPhaseShift, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferPhaseShift>(b).GetValues3() = {V(k, 0), V(k, 1), V(k, 2)}; },
       [](DataBuffer& b) {
         auto& v = As<m7100::DataBufferPhaseShift>(b).GetValues3();
         return std::vector<double>(v.begin(), v.end());
       },
       [](std::uint32_t) { return 24ull; }},
      {"Binary", kMeasBinary, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferBinary>(b).SetByteValue(static_cast<BYTE>(k + 1)); },
       [](DataBuffer& b) { return std::vector<double>{double(As<m7100::DataBufferBinary>(b).GetByteValue())}; },
       [](std::uint32_t) { return 1ull; }},
      {"Time", kMeasTime, kMeasStat, [](MeasDef& d) { SetSamples(d, 5); },
       [](DataBuffer& b, int k) {
         auto& t = As<m7100::DataBufferTime>(b);
         // A value takes an 8-byte double and one status byte, hence 9 bytes per value: the 5
         // samples set above make a payload of 45 bytes.
         for (std::uint32_t i = 0; i < LiveCount(b); ++i) {
           t.GetSamples()[i] = V(k, int(i));
           t.GetStatusBytes()[i] = static_cast<BYTE>(i + k);
         }
       },
       TimeValues,
       [](std::uint32_t n) { return 9ull * n; }},
      {"KloxNew", kMeasKlox, kMeasStat, [](MeasDef& d) { SetSamples(d, 6); },
       [](DataBuffer& b, int k) {
         // The record is reached through DataBufferTime, so the object made for kMeasKlox has to
         // be one. Negated samples and even status bytes set its content apart from the Time
         // entry.
         auto& t = As<m7100::DataBufferTime>(b);
         for (std::uint32_t i = 0; i < LiveCount(b); ++i) {
           t.GetSamples()[i] = -V(k, int(i));
           t.GetStatusBytes()[i] = static_cast<BYTE>(2 * i);
         }
       },
       TimeValues,
       [](std::uint32_t n) { return 9ull * n; }},
      {"Orbit", kMeasOrbit, kMeasStat, [](MeasDef& d) { SetSamples(d, 3); },
       [](DataBuffer& b, int k) {
         auto& o = As<m7100::DataBufferOrbit>(b);
         for (std::uint32_t i = 0; i < LiveCount(b); ++i) {
           o.GetChannelA()[i] = V(k, int(i));
           // The offset of 7 and the sign keep the channels apart: for k = 0 and i = 0 channel A
           // holds 97 and channel B -100.5. Two doubles and a status byte give 17 bytes per value.
           o.GetChannelB()[i] = -V(k, int(i) + 7);
           o.GetStatusBytes()[i] = static_cast<BYTE>(9 - i);
         }
       },
       [](DataBuffer& b) {
         auto& o = As<m7100::DataBufferOrbit>(b);
         const std::uint32_t n = b.GetHeader().valueCount;
         auto out = Doubles(o.GetChannelA(), n);
         for (std::uint32_t i = 0; i < n; ++i) out.push_back(o.GetChannelB()[i]);
         for (std::uint32_t i = 0; i < n; ++i) out.push_back(o.GetStatusBytes()[i]);
         return out;
       },
       [](std::uint32_t n) { return 17ull * n; }},
      {"Spec", kMeasSpectrum, kMeasStat, [](MeasDef& d) { SetLines(d, 100); },
       [](DataBuffer& b, int k) {
         auto& s = As<m7100::DataBufferSpec>(b);
         const std::uint32_t n = LiveCount(b);
         // Array C has to be given its size before the loop indexes it; A and B are written
         // without that step.
         s.GetArrayC().assign(n, 0.0);
         for (std::uint32_t i = 0; i < n; ++i) {
           s.GetArrayA()[i] = V(k, int(i));
           s.GetArrayB()[i] = V(k, int(i)) / 4;
           s.GetArrayC()[i] = -V(k, int(i));
         }
         // Comes after array C has its size and values. Three arrays of doubles then make up the
         // 24 bytes per value that the payload formula expects.
         s.UpdateArrayList();
       },
       [](DataBuffer& b) {
         auto& s = As<m7100::DataBufferSpec>(b);
         const std::uint32_t n = b.GetHeader().valueCount;
         auto out = Doubles(s.GetArrayA(), n);
         for (std::uint32_t i = 0; i < n; ++i) out.push_back(s.GetArrayB()[i]);
         out.insert(out.end(), s.GetArrayC().begin(), s.GetArrayC().end());
         // The fill leaves array D alone, so only its size is noted: the reader must end up with
         // as many D entries as the writer had.
         out.push_back(static_cast<double>(s.GetArrayD().size()));
         return out;
       },
       [](std::uint32_t n) { return 24ull * n; }},
      {"Orda", kMeasOrda, kMeasStat, nullptr,
       [](DataBuffer& b, int k) {
         auto& o = As<m7100::DataBufferOrda>(b);
         // As in Spec, array C is sized before use. The number of places is fixed at 11 whatever
         // the header's count says, so the payload is 3 * 11 * 8 = 264 bytes.
         o.GetArrayC().assign(11, 0.0);
         for (int i = 0; i < 11; ++i) {
           o.GetAmplitudes()[std::size_t(i)] = V(k, i);
           o.GetPhases()[std::size_t(i)] = V(k, i) / 10;
           o.GetArrayC()[std::size_t(i)] = -V(k, i);
         }
         o.UpdateArrayList();
       },
       [](DataBuffer& b) {
         auto& o = As<m7100::DataBufferOrda>(b);
         std::vector<double> out(o.GetAmplitudes().begin(), o.GetAmplitudes().end());
         out.insert(out.end(), o.GetPhases().begin(), o.GetPhases().end());
         out.insert(out.end(), o.GetArrayC().begin(), o.GetArrayC().end());
         out.push_back(static_cast<double>(o.GetArrayD().size()));
         return out;
       },
       [](std::uint32_t) { return 264ull; }},
      {"FOrbit", kMeasFilteredOrbit, kMeasStat, nullptr,
       [](DataBuffer& b, int k) {
         auto& f = As<m7100::DataBufferFOrbit>(b);
         for (int i = 0; i < 11; ++i) {
           // The place offsets 0, 11, 22 and 33 give the four arrays separate value ranges, so an
           // exchanged array is noticed. The payload is 4 * 11 * 8 = 352 bytes.
           f.GetAmplitudesA()[std::size_t(i)] = V(k, i);
           f.GetPhasesA()[std::size_t(i)] = V(k, i + 11);
           f.GetAmplitudesB()[std::size_t(i)] = V(k, i + 22);
           f.GetPhasesB()[std::size_t(i)] = V(k, i + 33);
         }
       },
       [](DataBuffer& b) {
         auto& f = As<m7100::DataBufferFOrbit>(b);
         std::vector<double> out;
         for (auto* a : {&f.GetAmplitudesA(), &f.GetPhasesA(), &f.GetAmplitudesB(), &f.GetPhasesB()})
           out.insert(out.end(), a->begin(), a->end());
         return out;
       },
       [](std::uint32_t) { return 352ull; }},
      {"Octave", kMeasOctave, kMeasStat, nullptr,
       [](DataBuffer& b, int k) {
         auto& o = As<m7100::DataBufferOctave>(b);
         // Three more values follow the counted ones in the same array; they are the extra 24
         // bytes in the payload formula.
         for (std::uint32_t i = 0; i < LiveCount(b) + 3; ++i) o.GetOverallValues()[i] = V(k, int(i));
       },
       [](DataBuffer& b) {
         return Doubles(As<m7100::DataBufferOctave>(b).GetOverallValues(), b.GetHeader().valueCount + 3);
       },
       [](std::uint32_t n) { return 8ull * n + 24; }},
      {"Ceps", kMeasCepstrum, kMeasStat, [](MeasDef& d) { SetLines(d, 100); },
       [](DataBuffer& b, int k) {
         auto& c = As<m7100::DataBufferCeps>(b);
         for (std::uint32_t i = 0; i < LiveCount(b); ++i) c.GetCepstrum()[i] = V(k, int(i));
       },
       [](DataBuffer& b) { return Doubles(As<m7100::DataBufferCeps>(b).GetCepstrum(), b.GetHeader().valueCount); },
       [](std::uint32_t n) { return 8ull * n; }},
      {"Kovan", kMeasKovan, kMeasStat, nullptr,
       [](DataBuffer& b, int k) {
         auto& block = As<m7100::DataBufferKovan>(b).GetResultBlock();
         // The factor 3 makes neighbouring bytes differ. With 79 bytes the largest value for k = 1
         // is 3 * 78 + 1 = 235, which still fits a byte.
         for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(3 * i + k);
       },
       [](DataBuffer& b) {
         auto& block = As<m7100::DataBufferKovan>(b).GetResultBlock();
         return std::vector<double>(block.begin(), block.end());
       },
       [](std::uint32_t) { return 79ull; }},
      {"Density", kMeasDensity, kMeasStat, nullptr,
       [](DataBuffer& b, int k) {
         auto& h = As<m7100::DataBufferDensity>(b).GetHistogram();
         // Add accumulates, so without Clear the readings of the previous record would stay in
         // this one.
         h.Clear();
         // Adds k + 3 positive readings, three for record 0 and four for record 1, so the records
         // differ in their counts as well; one negative and one zero reading follow.
         for (int i = 0; i <= k + 2; ++i) h.Add(V(k, i));
         h.Add(-2.5);
         h.Add(0.0);
       },
       [](DataBuffer& b) {
         auto& h = As<m7100::DataBufferDensity>(b).GetHistogram();
         std::vector<double> out{double(h.zeroCount)};
         for (auto [band, count] : h.positive) out.insert(out.end(), {double(band), double(count)});
         // The minus sign keeps a negative band from being taken for the positive band of the same
         // number.
         for (auto [band, count] : h.negative) out.insert(out.end(), {-double(band), double(count)});
         return out;
       },
       nullptr},  // the histogram's own chunk size
      {"StaticTrend", kMeasLongTermAvg, kMeasStat, nullptr,
       [](DataBuffer& b, int k) { As<m7100::DataBufferStaticTrend>(b).SetValue(V(k, 0)); },
       [](DataBuffer& b) { return std::vector<double>{As<m7100::DataBufferStaticTrend>(b).GetValue()}; },
       [](std::uint32_t) { return 8ull; }},
      {"Mca", kMeasMcsa, kMeasStat, nullptr,
       [](DataBuffer& b, int k) {
         auto& results = As<m7100::DataBufferMca>(b).GetResults();
         // The results are floats, 14 of them in 56 bytes. The values are multiples of one half
         // and small enough for a float to hold exactly.
         for (std::size_t i = 0; i < results.size(); ++i) results[i] = static_cast<float>(V(k, int(i)));
       },
       [](DataBuffer& b) {
         auto& results = As<m7100::DataBufferMca>(b).GetResults();
         return std::vector<double>(results.begin(), results.end());
       },
       [](std::uint32_t) { return 56ull; }},
      {"Frf", kMeasFrf, kMeasStat, [](MeasDef& d) { SetLines(d, 100); }, FillResponse, ResponseValues,
       [](std::uint32_t n) { return 24ull * n; }},
      {"Pas", kMeasFrf, kMeasStat,
       [](MeasDef& d) {
         // The measurement type is the same as in the Frf entry; the estimator setting is the one
         // difference in the setup, while content and payload formula are shared.
         SetLines(d, 100);
         d.settings.frf.estimator = 3;
       },
       FillResponse, ResponseValues, [](std::uint32_t n) { return 24ull * n; }},
      // A recording keeps its signals in files of its own: its records have no payload.
      {"Record", kMeasRecord, kMeasStat, nullptr, [](DataBuffer&, int) {},
       [](DataBuffer&) { return std::vector<double>{}; }, [](std::uint32_t) { return 0ull; }},
  };
  return kinds;
}

MeasHeader RecordHeader(DataBuffer& buffer, int k) {
  MeasHeader header;
  header.itemId = kItemId;
  header.time = TimeOf(k);
  header.measTime = TimeOf(k);
  // The count comes from the live header, so it agrees with what fill writes. The payload size is
  // not set here, yet the tests find it in the stored header.
  header.valueCount = LiveCount(buffer);
  header.kloxLayout = 1;
  // Comes back as the auxiliary part of the item's current value when a deletion refreshes it.
  header.speed = 12.5;
  return header;
}

class BufferFixture {
 public:
  explicit BufferFixture(const KindCase& kind, std::uint32_t id = kItemId) {
    // Must come first, since the definition set up below lives inside the item's measurement.
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kind.type));
    if (kind.type == kMeasDensity) {
      // Density needs the outer type first and then the inner one. The item still has to yield a
      // DataBufferDensity, as the casts in its table entry demand.
      EXPECT_TRUE(def.SetType(kind.inner, {}, false));
    }
    if (kind.configure) kind.configure(def);
  }
  // Each call gives a separate buffer for the same item, so a reader made here can get a writer's
  // records only through the file. The factory receives the addresses of item and project, so the
  // fixture must outlive the buffers.
  std::unique_ptr<DataBuffer> Make() {
    auto buffer = m7100::CreateDataBufferForItem(&item, &project);
    EXPECT_NE(buffer, nullptr);
    if (buffer) {
      // Room is made for exactly the live count, which is why a Time buffer starts with a capacity
      // of 5.
      EXPECT_TRUE(buffer->Allocate(static_cast<int>(LiveCount(*buffer))));
    }
    return buffer;
  }
  std::string DataFile() const {
    char name[32];
    // Five digits with leading zeros: item 7 gives Data_00007.bin. The tests read, damage and
    // replace the file under this name directly.
    std::snprintf(name, sizeof name, "Data_%05u.bin", item.id);
    return dir.File(name);
  }

  pm::test::TempDir dir;
  ProjectItem item;
  // Collects the items handed over after a deletion in replacements, where the tests look up the
  // refreshed values.
  pm::test::FakeItemOwnerProject project;
};

std::uint64_t ExpectedPayload(const KindCase& kind, DataBuffer& buffer) {
  if (kind.payload) return kind.payload(LiveCount(buffer));
  // The size depends on the readings held at this moment, so it has to be asked after the fill it
  // belongs to and before the next one.
  return As<m7100::DataBufferDensity>(buffer).GetHistogram().ChunkSize();
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Fields such as the one at offset 57 need not be aligned, so the bytes are copied instead of
  // read through a cast pointer. The caller must make sure that offset + 4 lies within the string.
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

TEST(DataBufferRecords, EveryKindStoresNewDataAndReadsItBack) {
  for (const KindCase& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    BufferFixture f(kind);
    auto writer = f.Make();
    ASSERT_NE(writer, nullptr);
    // With the output file open, NewData writes the record straight away, so it is not unsaved
    // afterwards. Without this call it would stay in memory until AppendToFile.
    ASSERT_TRUE(writer->OpenOutputFile(f.dir.wpath()));

    std::vector<std::vector<double>> written;
    std::vector<std::uint64_t> fileSizes;
    std::vector<std::uint64_t> payloads;
    for (int k = 0; k < 2; ++k) {
      kind.fill(*writer, k);
      writer->PostRead();
      // The expected values and size are noted before NewData, so nothing the write might do to
      // the buffer can slip into them.
      written.push_back(kind.values(*writer));
      payloads.push_back(ExpectedPayload(kind, *writer));
      ASSERT_TRUE(writer->NewData(RecordHeader(*writer, k), true, false));
      EXPECT_TRUE(writer->HasData());
      EXPECT_FALSE(writer->IsUnsaved());
      // The file is measured while the writer still has it open, so a record must have reached it
      // by the time NewData returns.
      fileSizes.push_back(pm::test::ReadFileBytes(f.DataFile()).size());
    }
    const std::uint64_t payload = payloads[1];
    // The second record is its 131-byte header and the payload, nothing else.
    EXPECT_EQ(fileSizes[1] - fileSizes[0], 131 + payload);
    const std::string bytes = pm::test::ReadFileBytes(f.DataFile());
    // The second record starts where the file ended after the first. Starting there avoids any
    // assumption about how long the first record is.
    const std::size_t second = static_cast<std::size_t>(fileSizes[0]);
    EXPECT_EQ(U32At(bytes, second), kItemId);
    EXPECT_EQ(bytes[second + 29], 0);  // no definition follows
    EXPECT_EQ(U32At(bytes, second + 57), payload);
    EXPECT_TRUE(writer->CloseOutputFile());

    auto reader = f.Make();
    ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
    ASSERT_EQ(reader->GetIndex().Count(), 2);
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(reader->SelectRecord(k)) << k;
      EXPECT_TRUE(reader->HasData());
      EXPECT_EQ(reader->GetHeader().payloadSize, payloads[static_cast<std::size_t>(k)]);
      EXPECT_EQ(kind.values(*reader), written[static_cast<std::size_t>(k)]) << "record " << k;
    }
    // Index 2 is one past the end. The failed selection also drops the data of record 1, which was
    // selected before.
    EXPECT_FALSE(reader->SelectRecord(2));
    EXPECT_FALSE(reader->HasData());
    // The undecoded payload of the second record is the file's tail.
    RecordReadBuffer raw;
    // Works by index although no record is selected at this point.
    ASSERT_TRUE(reader->ReadRawPayload(1, raw));
    ASSERT_EQ(raw.Size(), payload);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.Data()), raw.Size()),
              bytes.substr(bytes.size() - static_cast<std::size_t>(payload)));
    EXPECT_FALSE(reader->ReadRawPayload(2, raw));

    // A time that is not the last record's changes nothing.
    EXPECT_TRUE(reader->DeleteLastRecord(TimeOf(0), f.dir.wpath()));
    EXPECT_EQ(pm::test::ReadFileBytes(f.DataFile()).size(), fileSizes[1]);
    EXPECT_TRUE(reader->DeleteLastRecord(TimeOf(1), f.dir.wpath()));
    // The file is cut exactly at the end of the first record.
    EXPECT_EQ(pm::test::ReadFileBytes(f.DataFile()).size(), fileSizes[0]);
    EXPECT_EQ(reader->GetIndex().Count(), 1);
    // The same reader goes on working after the deletion, without opening the file again.
    ASSERT_TRUE(reader->SelectRecord(0));
    EXPECT_EQ(kind.values(*reader), written[0]);
    ASSERT_FALSE(f.project.replacements.empty());
    EXPECT_EQ(f.project.replacements.back().flag, 0);
  }
}

TEST(DataBufferRecords, AFailedWriteLeavesTheFileAsBeforeTheRecord) {
  for (const KindCase& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    BufferFixture f(kind);
    auto buffer = f.Make();
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->OpenOutputFile(f.dir.wpath()));
    kind.fill(*buffer, 0);
    ASSERT_TRUE(buffer->NewData(RecordHeader(*buffer, 0), true, false));
    const std::string before = pm::test::ReadFileBytes(f.DataFile());

    // First the header of the next record fails, then its payload.
    for (unsigned nth : {1u, 2u}) {
      SCOPED_TRACE(nth);
      // Record entries have an empty payload, so a second write would not come and the fault would
      // not strike.
      if (nth == 2 && ExpectedPayload(kind, *buffer) == 0) continue;  // no payload write to fail
      // Set up anew in each pass, so that the write error read below belongs to this pass and not
      // to the one before.
      TrendTimer::Global().Setup(false, 0, 0, false);
      pm::FaultScope faults;
      // The header is the first write and the payload the second. In the second pass the header
      // has already reached the file, so the file equals its old bytes only if that header is
      // taken back.
      pm::FailCall("_write", nth, ERROR_DISK_FULL);
      kind.fill(*buffer, 1);
      EXPECT_FALSE(buffer->NewData(RecordHeader(*buffer, 1), true, false));
      EXPECT_EQ(pm::test::ReadFileBytes(f.DataFile()), before);
      EXPECT_EQ(TrendTimer::Global().GetWriteError(), 1);
      EXPECT_EQ(kind.values(*buffer), [&] {
        // A fresh buffer filled with record 1 gives the expected values: after the failure the
        // buffer must still hold them and not return to those of record 0.
        auto probe = f.Make();
        kind.fill(*probe, 1);
        return kind.values(*probe);
      }()) << "the buffer's values stay";
    }
    TrendTimer::Global().Setup(false, 0, 0, false);
    // The file takes the next record again.
    ASSERT_TRUE(buffer->NewData(RecordHeader(*buffer, 2), true, false));
    buffer->CloseOutputFile();
    auto reader = f.Make();
    ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
    // Record 0 and the one written last; the two failed attempts have left nothing that the index
    // would count.
    EXPECT_EQ(reader->GetIndex().Count(), 2);
  }
}

TEST(DataBufferRecords, AppendToFileKeepsARecordItCouldNotWriteUnsaved) {
  for (const KindCase& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    BufferFixture f(kind);
    auto buffer = f.Make();
    ASSERT_NE(buffer, nullptr);
    kind.fill(*buffer, 0);
    // No output file is open, so NewData succeeds and merely keeps the record in memory.
    ASSERT_TRUE(buffer->NewData(RecordHeader(*buffer, 0), true, false));
    EXPECT_TRUE(buffer->IsUnsaved());
    ASSERT_TRUE(buffer->AppendToFile(f.dir.wpath(), TimeOf(0), L""));
    EXPECT_FALSE(buffer->IsUnsaved());
    const std::string before = pm::test::ReadFileBytes(f.DataFile());
    // Makes sure the first append really wrote something; otherwise the comparison after the
    // failed append would prove nothing.
    ASSERT_FALSE(before.empty());

    kind.fill(*buffer, 1);
    ASSERT_TRUE(buffer->NewData(RecordHeader(*buffer, 1), true, false));
    {
      pm::FaultScope faults;
      // Appending goes through fwrite, unlike NewData with an open output file, whose writes go
      // through _write.
      pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
      EXPECT_FALSE(buffer->AppendToFile(f.dir.wpath(), TimeOf(1), L""));
    }
    EXPECT_TRUE(buffer->IsUnsaved());
    EXPECT_EQ(pm::test::ReadFileBytes(f.DataFile()), before);
    // The same record is appended without another fill or NewData, so the failed attempt must have
    // kept both its header and its values.
    ASSERT_TRUE(buffer->AppendToFile(f.dir.wpath(), TimeOf(1), L""));
    EXPECT_FALSE(buffer->IsUnsaved());

    auto reader = f.Make();
    ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
    // A count of 2 also shows that the retried record was not stored twice.
    ASSERT_EQ(reader->GetIndex().Count(), 2);
    ASSERT_TRUE(reader->SelectRecord(1));
    auto expected = f.Make();
    kind.fill(*expected, 1);
    EXPECT_EQ(kind.values(*reader), kind.values(*expected));
  }
}

const KindCase& KindNamed(const std::string& name) {
  for (const KindCase& kind : Kinds())
    if (name == kind.name) return kind;
  // A misspelt name ends the test with an exception, since a reference return has no way to say
  // that nothing was found.
  throw std::logic_error(name);
}

TEST(DataBufferRecords, AppendToFileReportsAFolderItCannotWriteInto) {
  BufferFixture f(KindNamed("Static"));
  auto buffer = f.Make();
  As<m7100::DataBufferStatic>(*buffer).SetValue(1.0);
  ASSERT_TRUE(buffer->NewData(RecordHeader(*buffer, 0), true, false));
  // The folder does not exist and must not be treated as an empty one; the record stays unsaved
  // and could still be appended elsewhere.
  EXPECT_FALSE(buffer->AppendToFile(f.dir.wpath() + L"/missing", TimeOf(0), L""));
  EXPECT_TRUE(buffer->IsUnsaved());
}

TEST(DataBufferRecords, AMissingFileIsEmptyAndAnUnopenableOneIsReported) {
  BufferFixture f(KindNamed("Time"));
  auto buffer = f.Make();
  EXPECT_TRUE(buffer->OpenFile(f.dir.wpath(), L""));
  EXPECT_EQ(buffer->GetIndex().Count(), 0);

  // The file has to exist here, so that the failure below comes from opening it and not from its
  // absence, which counts as success.
  pm::test::WriteFileBytes(f.DataFile(), "");
  pm::FaultScope faults;
  pm::FailCall("_wsopen_s", 1, ERROR_ACCESS_DENIED, 2);
  EXPECT_FALSE(buffer->OpenFile(f.dir.wpath(), L""));
  EXPECT_EQ(buffer->GetIndex().Count(), 0);
}

// Three records of the kind (Time: five values) written by a buffer; the file's bytes.
std::string ThreeRecords(BufferFixture& f, const char* kind = "Time") {
  auto writer = f.Make();
  // EXPECT is used because the ASSERT macros need a function that returns void.
  EXPECT_TRUE(writer->OpenOutputFile(f.dir.wpath()));
  for (int k = 0; k < 3; ++k) {
    // The name must match the kind the fixture was built with, or the cast inside fill throws.
    KindNamed(kind).fill(*writer, k);
    EXPECT_TRUE(writer->NewData(RecordHeader(*writer, k), true, false));
  }
  writer->CloseOutputFile();
  return pm::test::ReadFileBytes(f.DataFile());
}

TEST(DataBufferRecords, DeleteLastRecordRefreshesTheItemValueFromTheNewLastRecord) {
  const KindCase& kind = KindNamed("Static");
  BufferFixture f(kind);
  ThreeRecords(f, "Static");
  auto reader = f.Make();
  ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
  ASSERT_EQ(reader->GetIndex().Count(), 3);
  // Noted after opening, so only the items handed over by deletions are counted from here on.
  const std::size_t handed = f.project.replacements.size();

  // Records 0, 1 and 2 hold 97, 197 and 297.
  ASSERT_TRUE(reader->DeleteLastRecord(TimeOf(2), f.dir.wpath()));
  ASSERT_EQ(f.project.replacements.size(), handed + 1);
  // The reference points into the entry that is last now, so it is taken afresh after the next
  // deletion.
  const auto& setup = f.project.replacements.back().item.node.measurement;
  EXPECT_TRUE(setup.currentValue.HasValidFlags());
  // FILETIME has no comparison operator, so the times are compared as 64-bit numbers.
  EXPECT_EQ(FileTimeToU64(setup.currentValue.time), FileTimeToU64(TimeOf(1)));
  EXPECT_EQ(setup.currentValue.value, 197.0);
  // This is the speed that RecordHeader puts into the header.
  EXPECT_EQ(setup.currentValue.auxiliary, 12.5);
  // The record before the new last one becomes the previous value.
  ASSERT_NE(setup.previousValue, nullptr);
  EXPECT_EQ(FileTimeToU64(setup.previousValue->time), FileTimeToU64(TimeOf(0)));
  EXPECT_EQ(setup.previousValue->value, 97.0);

  ASSERT_TRUE(reader->DeleteLastRecord(TimeOf(1), f.dir.wpath()));
  const auto& one = f.project.replacements.back().item.node.measurement;
  EXPECT_TRUE(one.currentValue.HasValidFlags());
  EXPECT_EQ(FileTimeToU64(one.currentValue.time), FileTimeToU64(TimeOf(0)));
  EXPECT_EQ(one.currentValue.value, 97.0);

  // No record left: the item has no value.
  ASSERT_TRUE(reader->DeleteLastRecord(TimeOf(0), f.dir.wpath()));
  EXPECT_EQ(reader->GetIndex().Count(), 0);
  EXPECT_FALSE(f.project.replacements.back().item.node.measurement.currentValue.HasValidFlags());
  EXPECT_EQ(f.project.replacements.size(), handed + 3);
}

TEST(DataBufferRecordsBadInput, ATruncatedLastRecordIsSkippedAndTheOthersRead) {
  // A payload read with the index (single values) and one skipped by it (time signals).
  for (const char* name : {"Time", "Static"}) {
    SCOPED_TRACE(name);
    const KindCase& kind = KindNamed(name);
    BufferFixture f(kind);
    const std::string bytes = ThreeRecords(f, name);
    // Five bytes less leave the last header whole and its payload short: 40 of 45 bytes for Time,
    // 3 of 8 for Static. Opening still succeeds, as only the tail is affected.
    pm::test::WriteFileBytes(f.DataFile(), bytes.substr(0, bytes.size() - 5));
    auto reader = f.Make();
    EXPECT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
    ASSERT_EQ(reader->GetIndex().Count(), 2);
    ASSERT_TRUE(reader->SelectRecord(1));
    auto expected = f.Make();
    kind.fill(*expected, 1);
    EXPECT_EQ(kind.values(*reader), kind.values(*expected));
  }
}

TEST(DataBufferRecordsBadInput, HugeCountsAndSizesAreRefusedBeforeAllocation) {
  BufferFixture f(KindNamed("Time"));
  std::string bytes = ThreeRecords(f);
  const std::size_t firstPayload = 9 * 5;
  const std::size_t recordSize = 131 + firstPayload;
  // The positions are counted from the end in steps of 131 + 45 = 176 bytes, because the first
  // record may be longer than the others.
  const std::size_t last = bytes.size() - recordSize;
  const std::size_t middle = last - recordSize;
  // The middle record claims 2^31 - 1 values in its 45 bytes; the last one a payload of
  // nearly 4 GiB that the file does not hold.
  const std::uint32_t hugeCount = 0x7FFFFFFF;
  // The value count sits at byte 53 of the header and the payload size at byte 57. This record
  // keeps its true size of 45, so the index still accepts it.
  std::memcpy(&bytes[middle + 53], &hugeCount, 4);
  const std::uint32_t hugeSize = 0xFFFFFF00u;
  std::memcpy(&bytes[last + 57], &hugeSize, 4);
  pm::test::WriteFileBytes(f.DataFile(), bytes);

  auto reader = f.Make();
  EXPECT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
  ASSERT_EQ(reader->GetIndex().Count(), 2);  // the last one is cut short
  // The count is checked against the payload on selection: at 9 bytes per value it would need
  // about 19 GB instead of 45 bytes.
  EXPECT_FALSE(reader->SelectRecord(1));
  EXPECT_FALSE(reader->HasData());
  // The capacity is still the one from Make, so no room was made for the claimed count.
  EXPECT_EQ(As<m7100::DataBufferTime>(*reader).GetCapacity(), 5u);
  // A refused record does not spoil the reader; the intact record before it can still be selected.
  ASSERT_TRUE(reader->SelectRecord(0));
  EXPECT_EQ(As<m7100::DataBufferTime>(*reader).GetSamples()[0], V(0, 0));
}

TEST(DataBufferRecordsBadInput, RecordsOfAnotherItemAreReported) {
  BufferFixture f(KindNamed("Time"));
  const std::string bytes = ThreeRecords(f);
  BufferFixture other(KindNamed("Time"), kItemId + 1);
  // The bytes carry id 7 but lie under the file name of item 8 in a folder of its own, so the id
  // inside the records is what gives them away.
  pm::test::WriteFileBytes(other.DataFile(), bytes);
  auto reader = other.Make();
  // Unlike a cut-off tail, which is skipped with success, foreign records make opening fail and
  // leave the index empty.
  EXPECT_FALSE(reader->OpenFile(other.dir.wpath(), L""));
  EXPECT_EQ(reader->GetIndex().Count(), 0);
  EXPECT_FALSE(reader->SelectRecord(0));
}

TEST(DataBufferRecordsBadInput, OrderRecordsWithMoreThanElevenValuesStoreEleven) {
  for (const char* name : {"Orda", "FOrbit"}) {
    SCOPED_TRACE(name);
    const KindCase& kind = KindNamed(name);
    BufferFixture f(kind);
    auto buffer = f.Make();
    ASSERT_TRUE(buffer->OpenOutputFile(f.dir.wpath()));
    kind.fill(*buffer, 0);
    // The size stops growing at 11 values: 264 bytes for Orda and 352 for FOrbit, even when 20 are
    // asked for.
    EXPECT_EQ(buffer->GetDataSize(20), kind.payload(11));
    MeasHeader header = RecordHeader(*buffer, 0);
    // Replaces the live count with one larger than the 11 places the arrays have.
    header.valueCount = 20;
    ASSERT_TRUE(buffer->NewData(header, true, false));
    buffer->CloseOutputFile();

    auto reader = f.Make();
    ASSERT_TRUE(reader->OpenFile(f.dir.wpath(), L""));
    ASSERT_TRUE(reader->SelectRecord(0));
    // The header keeps the count of 20 although 11 values are stored, so for these kinds the
    // payload size does not follow from the count alone.
    EXPECT_EQ(reader->GetHeader().valueCount, 20u);
    EXPECT_EQ(reader->GetHeader().payloadSize, kind.payload(11));
    EXPECT_EQ(kind.values(*reader), kind.values(*buffer));
  }
}

}  // namespace
