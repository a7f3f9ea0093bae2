// The stored form of a measurement definition:
//   chunk: length, type, source, [inner type for 34 and 35],
//          [settings chunk of the effective type; none for 26 and 27],
//          [id sets chunk for 39 to 41], [density chunk for 34 | min/max chunk for 35]
// Each settings chunk holds the record's fields in order. One field list per record
// drives the size, the writer and the reader, so the three cannot drift apart.

#include <algorithm>
#include <set>
#include <type_traits>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"

namespace {

// Revolution codes above this would shift the 32-bit count out of range; such a code
// cannot come from a stored count and leaves the default of 4 revolutions.
constexpr std::uint32_t kMaxRevolutionCode = 20;
// The same count that code 0 stands for, 4 x 2^0 = 4.
constexpr std::uint32_t kDefaultRevolutions = 4;
// A chunk length counts its own length word, so a nested chunk without content is just the number
// 4.
constexpr std::uint32_t kEmptyNestedLength = 4;

// Upper bounds (exclusive) of the range codes.
constexpr std::uint32_t kBandFractionBound = 4;
// With an exclusive bound of 9 the codes 0 to 8 are kept and 9 is replaced by 0, on writing as
// well as on reading.
constexpr std::uint32_t kBandRangeBound = 9;
constexpr std::uint32_t kWeightingBound = 5;
constexpr std::uint32_t kLevelAveragingBound = 3;

// ---- The three ways through a field list

class FieldSizer {
 public:
  // The parameters are non-const references because all three classes are called with the same
  // field lists. This also keeps a field from being converted to another width: a byte cannot bind
  // to the overload for 32 bits, so each field is counted, written and read in its own type, and a
  // field type without an overload does not compile.
  bool operator()(std::uint8_t&) { return Add(1); }
  bool operator()(std::int16_t&) { return Add(2); }
  bool operator()(std::uint32_t&) { return Add(4); }
  bool operator()(std::int32_t&) { return Add(4); }
  bool operator()(float&) { return Add(4); }
  bool operator()(double&) { return Add(8); }
  bool operator()(m7100::Unit&) { return Add(m7100::Unit::GetSize()); }
  bool operator()(m7100::WindowSetting&) { return Add(m7100::WindowSetting::GetSize()); }
  bool operator()(OrderRange&) { return Add(OrderRange::ChunkSize()); }
  bool operator()(ChannelSetup&) { return Add(ChannelSetup::ChunkSize()); }
  bool operator()(AcqExtraParams&) { return Add(AcqExtraParams::ChunkSize()); }
  bool Code(std::uint32_t&, std::uint32_t) { return Add(4); }
  // Counts the legacy word only. The real high frequency has its own entry later in the list and
  // is counted there. Averages and Revolutions likewise leave out the byte that is passed along
  // with them.
  bool LegacyHigh(float&, float&) { return Add(4); }
  bool Averages(std::uint32_t&, std::uint8_t&) { return Add(4); }
  bool Revolutions(std::uint32_t&, std::uint8_t&) { return Add(4); }
  bool Reserved(std::uint32_t&) { return Add(kEmptyNestedLength); }

  std::uint32_t Total() const { return total_; }

 private:
  // Returns true each time because the lists are && chains: a false would end the chain and leave
  // the remaining fields uncounted.
  bool Add(std::uint32_t bytes) {
    total_ += bytes;
    return true;
  }
  std::uint32_t total_ = 4;  // the length word
};

// Writes the fields; the legacy fields have been filled before.
class FieldWriter {
 public:
  explicit FieldWriter(m7100::Stream& stream) : stream_(stream) {}

  bool operator()(std::uint8_t& v) { return stream_.WriteU8(v); }
  // The cast keeps the bit pattern, so -1 is stored as 65535 and FieldReader turns it back into
  // -1.
  bool operator()(std::int16_t& v) { return stream_.WriteU16(static_cast<std::uint16_t>(v)); }
  bool operator()(std::uint32_t& v) { return stream_.WriteU32(v); }
  bool operator()(std::int32_t& v) { return stream_.WriteI32(v); }
  bool operator()(float& v) { return stream_.WriteFloat(v); }
  bool operator()(double& v) { return stream_.WriteDouble(v); }
  bool operator()(m7100::Unit& v) { return v.WriteChunk(stream_); }
  bool operator()(m7100::WindowSetting& v) { return v.WriteChunk(stream_); }
  bool operator()(OrderRange& v) { return v.WriteChunk(stream_); }
  bool operator()(ChannelSetup& v) { return v.Write(stream_); }
  bool operator()(AcqExtraParams& v) { return v.Write(stream_); }
  // A code out of its range is stored as 0; the record keeps it.
  bool Code(std::uint32_t& v, std::uint32_t bound) { return stream_.WriteU32(v < bound ? v : 0); }
  // The second parameter is there for the reader, which copies the legacy value into it; writing
  // has no use for it.
  bool LegacyHigh(float& legacy, float&) { return stream_.WriteFloat(legacy); }
  bool Averages(std::uint32_t& averages, std::uint8_t&) { return stream_.WriteU32(averages); }
  bool Revolutions(std::uint32_t& revolutions, std::uint8_t&) { return stream_.WriteU32(revolutions); }
  // Writes an empty nested chunk whatever the record holds in its reserved block, which keeps the
  // four bytes that FieldSizer counted.
  bool Reserved(std::uint32_t&) { return stream_.WriteU32(kEmptyNestedLength); }

 private:
  m7100::Stream& stream_;
};

// Reads the fields of one settings chunk, each only while inside it; a nested record
// that starts inside is read from its own defaults.
class FieldReader {
 public:
  // stream must be the one on which chunk is begun, because nested records are read from it
  // directly while plain fields go through chunk. The reader may be built before chunk.Begin, as
  // ReadSettingsChunk does, as long as no field is read before it.
  FieldReader(m7100::Stream& stream, ChunkReader& chunk) : stream_(stream), chunk_(chunk) {}

  bool operator()(std::uint8_t& v) { return chunk_.ReadU8(v); }
  bool operator()(std::int16_t& v) {
    // Starts from the current value, so that a read which leaves raw untouched also leaves v as it
    // was.
    std::uint16_t raw = static_cast<std::uint16_t>(v);
    if (!chunk_.ReadU16(raw)) return false;
    v = static_cast<std::int16_t>(raw);
    return true;
  }
  bool operator()(std::uint32_t& v) { return chunk_.ReadU32(v); }
  bool operator()(std::int32_t& v) { return chunk_.ReadI32(v); }
  bool operator()(float& v) { return chunk_.ReadFloat(v); }
  bool operator()(double& v) { return chunk_.ReadDouble(v); }
  bool operator()(m7100::Unit& v) { return chunk_.ReadUnit(v); }
  bool operator()(m7100::WindowSetting& v) { return Nested([&] { return v.ReadChunk(stream_); }); }
  bool operator()(OrderRange& v) { return Nested([&] { return v.ReadChunk(stream_); }); }
  bool operator()(ChannelSetup& v) { return v.Read(stream_, chunk_); }
  bool operator()(AcqExtraParams& v) { return v.Read(stream_, chunk_); }

  // A code out of its range, read or kept, becomes 0.
  bool Code(std::uint32_t& v, std::uint32_t bound) {
    if (!chunk_.ReadU32(v)) return false;
    if (v >= bound) v = 0;
    return true;
  }
  // The high frequency read later in the chunk overrides the legacy value.
  bool LegacyHigh(float& legacy, float& high) {
    if (!chunk_.ReadFloat(legacy)) return false;
    // A legacy word of 0 means that the band could not be expressed there (see LegacyBandWord) and
    // leaves high alone. A chunk that holds 1000 here and ends before the real high frequency
    // yields 1000.
    if (legacy > 0.0f) high = legacy;
    return true;
  }
  // Older versions kept the averages in the byte only.
  bool Averages(std::uint32_t& averages, std::uint8_t& legacy) {
    if (!chunk_.ReadU32(averages)) return false;
    // Needs the legacy byte to be read already, so every field list puts it ahead of this call.
    // With byte 8 and a word of 1 the record gets 8 averages and the byte becomes 1; with a word
    // of 16 both stay as read. The reset is visible outside, as the byte counts in
    // MeasSettingsEqual.
    if (averages < 2) {
      averages = legacy;
      legacy = 1;
    }
    return true;
  }
  // Absent or 0: from the code of older versions (4 x 2^code).
  bool Revolutions(std::uint32_t& revolutions, std::uint8_t& code) {
    // Clears the default first; otherwise a chunk without this word would keep the default count
    // and the older code would never be used.
    revolutions = 0;
    if (!chunk_.ReadU32(revolutions)) return false;
    // Code 3 gives 4 x 2^3 = 32 revolutions, while code 21 is over the limit and gives 4. A stored
    // count other than 0 wins over the code.
    if (revolutions == 0) revolutions = code <= kMaxRevolutionCode ? LineCountFromCode(code) : kDefaultRevolutions;
    return true;
  }
  bool Reserved(std::uint32_t&) { return chunk_.SkipNested(); }

 private:
  template <class ReadChunk>
  bool Nested(ReadChunk read) {
    // Outside the chunk nothing is read and the call still succeeds, so the nested record keeps
    // what it held. Only the start is checked here; a failure inside the nested record is passed
    // on.
    bool inside = false;
    if (!chunk_.IsInside(inside)) return false;
    return !inside || read();
  }

  m7100::Stream& stream_;
  ChunkReader& chunk_;
};

// ---- Field lists, in stored order

template <class Io>
bool Fields(Io& io, StatSettings& s) {
  // The order of the chain is the stored layout, and && evaluates it from left to right and stops
  // at the first failure. A chunk may end early and leaves later fields at their defaults, so a
  // new field belongs at the end; one put in between would shift all that follow it in stored
  // data. The high frequency is set twice: first from the legacy word, then from its own word at
  // the end.
  return io(s.detection) && io(s.lowFrequency) && io.LegacyHigh(s.legacyHighFrequency, s.highFrequency) &&
         io(s.channel) && io(s.sampleCount) && io(s.legacyAverages) && io(s.unit) && io(s.triggerControl) &&
         io.Reserved(s.reservedBlock) && io(s.averagingType) && io.Averages(s.averages, s.legacyAverages) &&
         io(s.samplingFrequency) && io(s.highFrequency);
}

template <class Io>
bool Fields(Io& io, TimeSettings& s) {
  return io(s.lowFrequency) && io.LegacyHigh(s.legacyHighFrequency, s.highFrequency) && io(s.channel) &&
         io(s.sampleCount) && io(s.legacyAverages) && io(s.unit) && io(s.triggerControl) &&
         io.Averages(s.averages, s.legacyAverages) && io(s.samplingFrequency) && io(s.highFrequency);
}

template <class Io>
bool Fields(Io& io, OrbitSettings& s) {
  return io.LegacyHigh(s.legacyHighFrequency, s.highFrequency) && io(s.channel) && io(s.secondChannel) &&
         io(s.sampleCount) && io(s.legacyAverages) && io(s.unit) && io(s.triggerControl) && io(s.lowFrequency) &&
         io.Averages(s.averages, s.legacyAverages) && io(s.samplingFrequency) && io(s.highFrequency);
}

template <class Io>
bool Fields(Io& io, SpectrumSettings& s) {
  // The high frequency has only one place here and no legacy word. The averages word comes last,
  // far behind the byte it may fall back on.
  return io(s.lowFrequency) && io(s.highFrequency) && io(s.channel) && io(s.lines) && io(s.legacyAverages) &&
         io(s.overlap) && io(s.window) && io(s.unit) && io(s.spectrumAveraging) && io(s.zoom) && io(s.zoomCenter) &&
         io(s.fullSpectrum) && io(s.secondChannel) && io(s.secondWindow) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, Spectrum2Settings& s) {
  return io(s.lowFrequency) && io(s.highFrequency) && io(s.channel) && io(s.secondChannel) && io(s.lines) &&
         io(s.legacyAverages) && io(s.overlap) && io(s.window) && io(s.unit) &&
         io.Averages(s.averages, s.legacyAverages);
}

// Speed (6) and dc (15).
template <class Io, class Record>
  requires std::is_same_v<Record, SpeedSettings> || std::is_same_v<Record, DcSettings>
bool Fields(Io& io, Record& s) {
  // The lists for two record types share one signature with the others of their kind, and the
  // requires clause is what tells them apart; without it they would be redefinitions of the same
  // template.
  return io(s.channel) && io(s.legacyAverages) && io(s.unit) && io.Reserved(s.reservedBlock) &&
         io(s.averagingType) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, KloxSettings& s) {
  return io(s.filterFrequency) && io(s.kloxSampleRate) && io(s.channel) && io(s.sampleCount) && io(s.unit) &&
         io(s.detector);
}

template <class Io>
bool Fields(Io& io, Klox2Settings& s) {
  return io(s.filterFrequency) && io(s.kloxSampleRate) && io(s.channel) && io(s.secondChannel) &&
         io(s.sampleCount) && io(s.unit);
}

template <class Io>
bool Fields(Io& io, OrdaSettings& s) {
  // The revolutions are a plain field because this record has no legacy code to fall back on. The
  // reserved code is carried through the file although no comparison uses it.
  return io(s.reservedCode) && io(s.channel) && io(s.legacyAverages) && io(s.orderRange) && io(s.unit) &&
         io(s.averagingType) && io.Averages(s.averages, s.legacyAverages) && io(s.revolutions);
}

template <class Io>
bool Fields(Io& io, ApsSettings& s) {
  // The legacy averages byte and the legacy revolution code must stand before Averages and
  // Revolutions, since the reader takes the fallback values from the fields it has already filled.
  return io(s.reservedCode) && io(s.channel) && io(s.legacyAverages) && io(s.unit) && io(s.legacyRevolutionCode) &&
         io(s.averagingType) && io.Averages(s.averages, s.legacyAverages) && io(s.order) &&
         io.Revolutions(s.revolutions, s.legacyRevolutionCode) && io(s.fixedFrequency);
}

template <class Io>
bool Fields(Io& io, FrfSettings& s) {
  return io(s.channel) && io(s.secondChannel) && io(s.highFrequency) && io(s.lines) && io(s.legacyAverages) &&
         io(s.overlap) && io(s.estimator) && io(s.window) && io(s.secondWindow) &&
         io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, EnvStatSettings& s) {
  return io(s.detection) && io(s.envelopeLowFrequency) && io(s.envelopeHighFrequency) && io(s.channel) &&
         io(s.sampleCount) && io(s.unit) && io(s.legacyAverages) && io.Reserved(s.reservedBlock) &&
         io(s.averagingType) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, EnvSpectrumSettings& s) {
  return io(s.envelopeLowFrequency) && io(s.envelopeHighFrequency) && io(s.lowFrequency) && io(s.highFrequency) &&
         io(s.channel) && io(s.lines) && io(s.window) && io(s.unit) && io(s.legacyAverages) && io(s.overlap) &&
         io(s.averagingType) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, EnvTimeSettings& s) {
  return io(s.envelopeLowFrequency) && io(s.envelopeHighFrequency) && io(s.channel) && io(s.sampleCount) &&
         io(s.unit);
}

template <class Io>
bool Fields(Io& io, CenterLineSettings& s) {
  return io(s.channel) && io(s.secondChannel) && io(s.legacyAverages) && io(s.unit) &&
         io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, SmaxSettings& s) {
  return io.LegacyHigh(s.legacyHighFrequency, s.highFrequency) && io(s.channel) && io(s.secondChannel) &&
         io(s.sampleCount) && io(s.legacyAverages) && io(s.unit) && io(s.triggerControl) &&
         io.Reserved(s.reservedBlock) && io(s.averagingType) && io(s.lowFrequency) &&
         io.Averages(s.averages, s.legacyAverages) && io(s.samplingFrequency) && io(s.highFrequency);
}

template <class Io>
bool Fields(Io& io, BinarySettings& s) {
  return io(s.channel);
}

// Octave (19) and sound level (20).
template <class Io, class Record>
  requires std::is_same_v<Record, OctaveSettings> || std::is_same_v<Record, SoundLevelSettings>
bool Fields(Io& io, Record& s) {
  // The band range is stored for sound levels too, although their equality ignores it, because
  // both records share this layout.
  return io(s.channel) && io.Code(s.bandFraction, kBandFractionBound) && io.Code(s.bandRange, kBandRangeBound) &&
         io.Code(s.weighting, kWeightingBound) && io.Code(s.averagingType, kLevelAveragingBound) &&
         io(s.legacyAverages) && io(s.unit) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, EqSoundLevelSettings& s) {
  return io(s.channel) && io.Code(s.bandFraction, kBandFractionBound) && io.Code(s.weighting, kWeightingBound) &&
         io.Code(s.averagingType, kLevelAveragingBound) && io(s.legacyAverages) && io(s.interval) && io(s.unit) &&
         io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, CepstrumSettings& s) {
  return io(s.lowFrequency) && io(s.highFrequency) && io(s.channel) && io(s.lines) && io(s.legacyAverages) &&
         io(s.overlap) && io(s.window) && io(s.unit) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, KovanSettings& s) {
  return io(s.channel) && io(s.reservedCode) && io(s.velocityLowFrequency) && io(s.velocityMultiplier) &&
         io(s.accelerationLowFrequency) && io(s.accelerationMultiplier);
}

template <class Io>
bool Fields(Io& io, PhaseShiftSettings& s) {
  // The same dependence as for ApsSettings: the revolution code is read early and used by the last
  // entry, when the count itself is absent or 0.
  return io(s.channel) && io(s.secondChannel) && io(s.legacyAverages) && io(s.legacyRevolutionCode) &&
         io(s.fixedFrequency) && io.Averages(s.averages, s.legacyAverages) && io(s.order) &&
         io.Revolutions(s.revolutions, s.legacyRevolutionCode);
}

template <class Io>
bool Fields(Io& io, RecordSettings& s) {
  return io(s.recording) && io(s.extra);
}

template <class Io>
bool Fields(Io& io, FilteredOrbitSettings& s) {
  return io(s.channel) && io(s.secondChannel) && io(s.legacyAverages) && io(s.orderRange) && io(s.unit) &&
         io(s.averagingType) && io.Averages(s.averages, s.legacyAverages);
}

template <class Io>
bool Fields(Io& io, OrderSpectrumSettings& s) {
  return io(s.channel) && io(s.legacyAverages) && io(s.unit) && io(s.averagingType) && io(s.lines) &&
         io(s.maxOrder) && io(s.highFrequency) && io(s.fullSpectrum) && io(s.secondChannel) &&
         io.Averages(s.averages, s.legacyAverages) && io(s.window);
}

// Image kinds (30, 31): an empty chunk.
template <class Io, class Record>
  requires std::is_same_v<Record, IrCameraSettings> || std::is_same_v<Record, ImageSettings>
bool Fields(Io&, Record&) {
  // The size stays at the 4 bytes of the length word, so an image definition still has a settings
  // chunk, just without content.
  return true;
}

template <class Io>
bool Fields(Io& io, McsaSettings& s) {
  return io(s.threePhase) && io(s.channel) && io(s.secondChannel) && io(s.thirdChannel) && io(s.polePairs) &&
         io(s.rotorBars) && io(s.lineFrequency) && io(s.speedFrequency);
}

template <class Io>
bool Fields(Io& io, SeveritySettings& s) {
  return io(s.warning) && io(s.danger) && io(s.ref100) && io(s.sourceId) && io(s.levelFactor);
}

template <class Io>
bool Fields(Io& io, SourceRefSettings& s) {
  return io(s.sourceId);
}

// ---- Settings chunks

template <class Record>
std::uint32_t SettingsChunkSize(const Record& record) {
  // The lists take a non-const record, so the size is taken from a copy; FieldSizer itself changes
  // nothing. The result depends on the field types and not on their values, which is why
  // MeasDef::Write may ask for the size before the legacy fields are filled.
  Record copy = record;
  FieldSizer sizer;
  Fields(sizer, copy);
  return sizer.Total();
}

// The legacy fields as older readers expect them, kept in the record.
template <class Record>
void FillLegacyFields(Record& r) {
  // The requires test picks, at compile time, the records that have the field. The cap matters for
  // large counts: 300 averages are stored as 255 in the byte, where a bare cast would give 44. The
  // full count goes into its own word.
  if constexpr (requires { r.legacyAverages; })
    r.legacyAverages = static_cast<std::uint8_t>(std::min<std::uint32_t>(r.averages, 255));
  if constexpr (requires { r.legacyHighFrequency; })
    r.legacyHighFrequency = MeasDef::LegacyBandWord(r.samplingFrequency, r.highFrequency);
  if constexpr (requires { r.legacyRevolutionCode; })
    r.legacyRevolutionCode = static_cast<std::uint8_t>(LineCodeFromCount(r.revolutions));
  if constexpr (requires { r.reservedBlock; }) r.reservedBlock = kEmptyNestedLength;
}

template <class Record>
bool WriteSettingsChunk(m7100::Stream& stream, Record& record) {
  // Must run before the fields go out, as FieldWriter writes the legacy fields exactly as they
  // stand. It changes the caller's record, so MeasDef::Write is not const.
  FillLegacyFields(record);
  ChunkWriter writer;
  FieldWriter io(stream);
  return writer.Begin(stream, SettingsChunkSize(record)) && Fields(io, record) && writer.End();
}

// The data ending inside the enclosing chunk is a damaged chunk, not the end of a file.
bool EndOfDataIsSizeError(m7100::Stream& stream) {
  // Only the end-of-data error is replaced; other errors keep their code. The function returns
  // false in each case, so that a caller can chain it behind a failed read with ||.
  if (stream.GetError() == m7100::Eof) stream.SetError(m7100::StructSizeError);
  return false;
}


template <class Record>
bool ReadSettingsChunk(m7100::Stream& stream, Record& record) {
  // The record must hold its defaults before the call, since fields beyond the end of the chunk
  // keep what is there.
  ChunkReader chunk;
  FieldReader io(stream, chunk);
  return chunk.Begin(stream) && Fields(io, record) && chunk.End();
}

// ---- Id sets (39 to 41): count and ascending ids of set A, then of set B

std::uint32_t IdSetsChunkSize(const CoupledSpecsSelection& selection) {
  // The 12 bytes are the length word and the two counts. Three ids in A and two in B make 12 + 4 x
  // 5 = 32.
  return 12 + 4 * static_cast<std::uint32_t>(selection.idsA.size() + selection.idsB.size());
}

bool WriteIdSet(m7100::Stream& stream, const std::set<std::uint32_t>& ids) {
  if (!stream.WriteU32(static_cast<std::uint32_t>(ids.size()))) return false;
  for (std::uint32_t id : ids)
    if (!stream.WriteU32(id)) return false;
  return true;
}

bool WriteIdSets(m7100::Stream& stream, const CoupledSpecsSelection& selection) {
  ChunkWriter writer;
  return writer.Begin(stream, IdSetsChunkSize(selection)) && WriteIdSet(stream, selection.idsA) &&
         WriteIdSet(stream, selection.idsB) && writer.End();
}

// Ids that the count promises beyond the chunk's end are not there, so the count never
// decides how much is read or kept.
bool ReadIdSet(ChunkReader& chunk, std::set<std::uint32_t>& ids) {
  // Starts at 0, so a chunk that ends before the count gives an empty set.
  std::uint32_t count = 0;
  if (!chunk.ReadU32(count)) return false;
  // A count of 1000 in a chunk with room for three ids reads those three and stops at the fourth,
  // without an error.
  for (std::uint32_t i = 0; i < count; ++i) {
    bool inside = false;
    if (!chunk.IsInside(inside)) return false;
    if (!inside) break;
    std::uint32_t id = 0;
    if (!chunk.ReadU32(id)) return false;
    // The set sorts the ids and drops duplicates, so stored data need not be ascending or unique,
    // and the set may end up smaller than the count.
    ids.insert(id);
  }
  return true;
}

bool ReadIdSets(m7100::Stream& stream, CoupledSpecsSelection& selection) {
  // ReadIdSet only adds ids, so the old selection has to be cleared first.
  selection = CoupledSpecsSelection();
  ChunkReader chunk;
  return chunk.Begin(stream) && ReadIdSet(chunk, selection.idsA) && ReadIdSet(chunk, selection.idsB) &&
         chunk.End();
}

// ---- Wrapper parameters

constexpr std::uint32_t kDensityChunkSize = 16;
// The length word plus the duration, 4 + 4; the density chunk has three values, 4 + 3 x 4 = 16.
// Unlike the settings records these sizes are kept by hand and must change together with
// WriteDensity and WriteMinMax.
constexpr std::uint32_t kMinMaxChunkSize = 8;

bool WriteDensity(m7100::Stream& stream, const DensityParams& p) {
  ChunkWriter writer;
  return writer.Begin(stream, kDensityChunkSize) && stream.WriteU32(p.duration) && stream.WriteU32(p.interval) &&
         stream.WriteU32(p.bandsPerInterval) && writer.End();
}

bool WriteMinMax(m7100::Stream& stream, const MinMaxParams& p) {
  ChunkWriter writer;
  return writer.Begin(stream, kMinMaxChunkSize) && stream.WriteU32(p.duration) && writer.End();
}

bool ReadDensity(m7100::Stream& stream, DensityParams& p) {
  ChunkReader chunk;
  return chunk.Begin(stream) && chunk.ReadU32(p.duration) && chunk.ReadU32(p.interval) &&
         chunk.ReadU32(p.bandsPerInterval) && chunk.End();
}

bool ReadMinMax(m7100::Stream& stream, MinMaxParams& p) {
  ChunkReader chunk;
  return chunk.Begin(stream) && chunk.ReadU32(p.duration) && chunk.End();
}

bool IsWrapper(MeasType type) { return type == kMeasDensity || type == kMeasMinMax; }

bool HasIdSets(MeasType effectiveType) {
  return effectiveType == kMeasUnbalance || effectiveType == kMeasLooseness || effectiveType == kMeasMisalignment;
}

// A type whose settings the stored form can hold: 1 to 46, never a wrapper itself.
bool IsStorableEffectiveType(MeasType effectiveType) {
  // Refusing wrappers as effective types rules out nesting, such as a density around a min/max.
  // ChunkSize, Write and ReadDefinitionBody all use this test and so accept the same types.
  return IsKnownMeasType(effectiveType) && !IsWrapper(effectiveType);
}

// Everything after the length word of the definition chunk.
bool ReadDefinitionBody(MeasDef& def, m7100::Stream& stream, ChunkReader& chunk) {
  if (!chunk.ReadU32(def.type) || !chunk.ReadU32(def.source)) return false;
  // The inner type word exists for wrappers only, just as Write puts it out; reading it for other
  // types would take the first word of the settings chunk.
  if (IsWrapper(def.type) && !chunk.ReadU32(def.innerType)) return false;

  const MeasType effective = def.GetEffectiveMeasType();
  // Has to come before any block is read, because the effective type decides which blocks follow
  // and how they are laid out.
  if (!IsStorableEffectiveType(effective)) {
    stream.SetError(m7100::UnknownDatacell);
    return false;
  }

  // A chunk that ends before a block leaves what the default definition holds there.
  bool inside = false;
  if (!chunk.IsInside(inside)) return false;
  if (inside && effective != kMeasIrTemperature && effective != kMeasUltrasound) {
    // Brings the union to the record of the effective type with its defaults, before VisitSettings
    // hands that record to the reader. Fields missing from a short chunk then keep the defaults of
    // this type.
    def.LoadDefaultSettings(effective);
    // The visitor's result is passed out through this variable, which would stay true if no record
    // were visited.
    bool read = true;
    def.VisitSettings([&](auto& record) { read = ReadSettingsChunk(stream, record); });
    if (!read) return false;
  }
  if (HasIdSets(effective)) {
    if (!chunk.IsInside(inside)) return false;
    if (inside && !ReadIdSets(stream, def.coupledSpecs)) return false;
  }
  if (def.type == kMeasDensity) {
    // The defaults are set before looking for the chunk, so they also apply when it is absent or
    // too short.
    def.innerParams.density = kDefaultSettings<DensityParams>;
    if (!chunk.IsInside(inside)) return false;
    if (inside && !ReadDensity(stream, def.innerParams.density)) return false;
  } else if (def.type == kMeasMinMax) {
    def.innerParams.minMax = kDefaultSettings<MinMaxParams>;
    if (!chunk.IsInside(inside)) return false;
    if (inside && !ReadMinMax(stream, def.innerParams.minMax)) return false;
  }
  return chunk.End();
}

}  // namespace

float MeasDef::LegacyBandWord(float samplingFrequency, float highFrequency) {
  // The legacy word can express only a band whose sampling rate follows from the high frequency. A
  // high frequency of 1000 is returned if the sampling frequency is 0 or equals the rate that
  // belongs to 1000; any other rate gives 0, which LegacyHigh ignores on reading. The computed
  // rate is cast to float so that both sides are compared in the same precision.
  if (samplingFrequency == 0.0f || samplingFrequency == static_cast<float>(SampleRateOfFmax(highFrequency)))
    return highFrequency;
  return 0.0f;
}

std::uint32_t MeasDef::ChunkSize() const {
  const MeasType effective = GetEffectiveMeasType();
  // A definition that Write would refuse has the size 0.
  if (!IsStorableEffectiveType(effective)) return 0;
  // Length word, type and source. A density around type 26, which has no settings chunk, comes to
  // 12 + 4 + 16 = 32.
  std::uint32_t total = 12;
  if (IsWrapper(type)) total += 4;
  VisitSettings([&total](const auto& record) { total += SettingsChunkSize(record); });
  if (HasIdSets(effective)) total += IdSetsChunkSize(coupledSpecs);
  if (type == kMeasDensity) total += kDensityChunkSize;
  if (type == kMeasMinMax) total += kMinMaxChunkSize;
  return total;
}

bool MeasDef::Write(m7100::Stream& stream) {
  const MeasType effective = GetEffectiveMeasType();
  // Tested before the first byte goes out, so a refused definition leaves nothing in the stream.
  if (!IsStorableEffectiveType(effective)) {
    stream.SetError(m7100::UnknownDatacell);
    return false;
  }
  ChunkWriter writer;
  if (!writer.Begin(stream, ChunkSize()) || !stream.WriteU32(type) || !stream.WriteU32(source)) return false;
  if (IsWrapper(type) && !stream.WriteU32(innerType)) return false;
  // Stays true for types without a record, where the visitor below is not called.
  bool written = true;
  VisitSettings([&](auto& record) { written = WriteSettingsChunk(stream, record); });
  if (!written) return false;
  // The blocks from here on must keep the order in which ReadDefinitionBody expects them:
  // settings, id sets, then wrapper parameters.
  if (HasIdSets(effective) && !WriteIdSets(stream, coupledSpecs)) return false;
  if (type == kMeasDensity && !WriteDensity(stream, innerParams.density)) return false;
  if (type == kMeasMinMax && !WriteMinMax(stream, innerParams.minMax)) return false;
  return writer.End();
}

bool MeasDef::Read(m7100::Stream& stream) {
  *this = Default();
  ChunkReader chunk;
  // A failure here returns directly, so data that end before the definition starts keep their
  // end-of-data error; only an end within the body becomes a size error. After any failure the
  // object no longer holds its former content, but defaults and whatever was read until then.
  if (!chunk.Begin(stream)) return false;
  return ReadDefinitionBody(*this, stream, chunk) || EndOfDataIsSizeError(stream);
}

