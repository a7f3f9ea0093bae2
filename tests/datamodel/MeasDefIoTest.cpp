/*
 * Checks that a MeasDef is stored as the expected bytes and comes back unchanged. Images are
 * composed by hand with Bytes, where a chunk is a length word that counts itself, followed by its
 * body. Definition nests a settings chunk inside the outer chunk, WriteDef and ReadDef run the
 * code under test over a memory stream, and TypeRows pairs settings for each type with the image
 * they must give. The round-trip test walks that table in both directions. The later tests feed
 * images that are too short, too long, malformed or in an older form, and check the defaults, the
 * derived values or the error that result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

using ByteList = std::vector<std::uint8_t>;

// Little-endian byte images built by hand from the documented layout.
class Bytes {
 public:
  Bytes& u8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return Raw(&v, 2); }
  Bytes& u32(std::uint32_t v) { return Raw(&v, 4); }
  Bytes& i32(std::int32_t v) { return Raw(&v, 4); }
  Bytes& f32(float v) { return Raw(&v, 4); }
  Bytes& f64(double v) { return Raw(&v, 8); }
  // Unit chunk: length 36, id, prefix, 20 name bytes, code page.
  Bytes& unit(std::uint32_t id, std::uint32_t prefix) {
    // The sizes add up to the length word: 4 + 4 + 4 + 20 + 4 = 36. The name and the code page are
    // always zero here, so an expected image matches only if the unit under test has them empty
    // too.
    u32(36).u32(id).u32(prefix);
    for (int i = 0; i < 20; ++i) u8(0);
    return u32(0);
  }
  // Window chunk: length 20, kind, reserved word, shift, length.
  Bytes& window(std::uint32_t kind, float shift = 0.0f, float length = 100.0f) {
    return u32(20).u32(kind).u32(0).f32(shift).f32(length);
  }
  // Order range chunk: length 6, half-orders flag, highest order.
  Bytes& order(std::uint8_t half, std::uint8_t highest) { return u32(6).u8(half).u8(highest); }
  // The empty reserved nested block.
  Bytes& empty() { return u32(4); }
  // Nests an already built image. The other object must not be this one, because a vector may not
  // insert a range of its own elements.
  Bytes& bytes(const Bytes& other) {
    data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    return *this;
  }
  // The body as a chunk: its length word (the real size unless one is forced), then the body.
  Bytes chunk(std::optional<std::uint32_t> length = std::nullopt) const {
    Bytes c;
    // The length counts its own 4 bytes, so an empty body gives length 4 and the one-byte body of
    // a binary type gives 5. A forced length changes this word only. The body stays as it is,
    // which is how the tests build chunks that claim more or less than they hold.
    c.u32(length ? *length : static_cast<std::uint32_t>(data_.size() + 4));
    return c.bytes(*this);
  }
  const ByteList& data() const { return data_; }
  std::size_t size() const { return data_.size(); }

 private:
  // Appends the value in host byte order, so the word 36 becomes 24 00 00 00 in hex. Writing byte
  // by byte avoids struct padding, which would shift the later fields of an image.
  Bytes& Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);  // the test host is little-endian
    data_.insert(data_.end(), b, b + n);
    return *this;
  }
  ByteList data_;
};

// Starts a chain of appends on a temporary. The appenders return a reference to that temporary, so
// the result has to be copied into a Bytes value or used up in the same statement, never kept by
// reference.
Bytes B() { return Bytes(); }

// The bytes are cut at the stream position reached, so a write that fails before storing anything
// leaves them empty.
struct WriteResult {
  bool ok = false;
  int error = 0;
  ByteList bytes;
};

// Takes the definition by non-const reference because Write also updates fields in it, such as the
// older copies of averages and high frequency. Callers that compare the definition afterwards see
// those updated values.
WriteResult WriteDef(MeasDef& def) {
  // The filler is not zero, so a field that the writer skips over shows up as EE bytes instead of
  // passing for a stored 0.
  std::vector<std::uint8_t> block(4096, 0xEE);
  m7100::StreamMem stream;
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns a result.
  EXPECT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  WriteResult result;
  result.ok = def.Write(stream);
  result.error = stream.GetError();
  // The position after the write is taken as the stored size. Cutting here lets the tests compare
  // whole images, including their length.
  block.resize(static_cast<std::size_t>(stream.Tell()));
  result.bytes = block;
  return result;
}

// The position is kept so that a test can check that reading stops exactly at the end of the
// definition chunk, wherever the last known field was.
struct ReadResult {
  bool ok = false;
  int error = 0;
  std::int64_t position = 0;
  MeasDef def;
};

// Taking the bytes by value gives the stream a writable buffer of its own that lives for the whole
// read, even when the caller passes a temporary.
ReadResult ReadDef(ByteList bytes) {
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ReadResult result;
  result.ok = result.def.Read(stream);
  result.error = stream.GetError();
  result.position = stream.Tell();
  return result;
}
ReadResult ReadDef(const Bytes& bytes) { return ReadDef(bytes.data()); }

// The outer chunk around a settings chunk: type, source, [inner type], settings, tail.
Bytes Definition(MeasType type, const std::optional<Bytes>& settings, std::optional<MeasType> inner = std::nullopt,
                 const Bytes& tail = Bytes(), std::uint32_t source = 0) {
  // Settings are passed as a bare body and get their length word here, while the tail is appended
  // as it stands and must already consist of whole chunks. No settings at all leaves the chunk out
  // (12 bytes in total), whereas an empty body still gives a chunk of length 4 (16 bytes in
  // total).
  Bytes body;
  body.u32(type).u32(source);
  // The inner type sits between the source and the settings, and only the density and min-max
  // wrappers have one. Supplying it for another type would shift the settings chunk by 4 bytes.
  if (inner) body.u32(*inner);
  if (settings) body.bytes(settings->chunk());
  body.bytes(tail);
  return body.chunk();
}

// ---- One row per type: the definition, its image and its stored size

struct TypeRow {
  MeasType type;
  // Set only for the two wrapper types. The settings of such a row are those of the inner type.
  std::optional<MeasType> inner;
  std::function<void(MeasDef&)> change;  // non-default settings to store
  std::optional<Bytes> settings;         // expected settings chunk body; none for 26, 27
  Bytes tail;                            // expected id sets / wrapper parameter chunks
  // Given as a plain number and not computed from the expected image, so that a mistake shared by
  // the image and the writer still shows up as a wrong size.
  std::uint32_t chunkSize;               // the documented size of the whole chunk
};

// The order matters: both types have to be set before the effective type is asked for, and the
// row's change comes last, because loading defaults after it would wipe it out.
MeasDef MakeDef(const TypeRow& row) {
  MeasDef def;
  def.type = row.type;
  if (row.inner) def.innerType = *row.inner;
  def.LoadDefaultSettings(def.GetEffectiveMeasType());
  // The wrapper parameters are set separately from the settings, which were loaded for the
  // effective type.
  if (row.type == kMeasDensity) def.innerParams.density = kDefaultSettings<DensityParams>;
  if (row.type == kMeasMinMax) def.innerParams.minMax = kDefaultSettings<MinMaxParams>;
  if (row.change) row.change(def);
  return def;
}

Bytes RecordChunks() {
  Bytes recording;
  // After the three words 4, 4 and 1 come four AC flags (1 1 0 0), four DC flags (0 0 1 0) and the
  // tacho flag. The row switches on AC 1, DC 2 and the tacho, so AC 0 is on by default.
  recording.i32(32768).u8(0).i32(4).i32(4).i32(1).u8(1).u8(1).u8(0).u8(0).u8(0).u8(0).u8(1).u8(0).u8(1).i32(7);
  Bytes extra;
  extra.f32(1.5f).i32(2).f32(0.5f).u8(1).f32(0.25f).i32(3).i32(4);
  // A record has two nested chunks inside its settings chunk: 34 bytes and 29 bytes. With the
  // settings length word and the 12 bytes in front, that makes 4 + 63 + 12 = 79.
  return B().bytes(recording.chunk()).bytes(extra.chunk());
}

Bytes SourceRef(std::uint32_t id) { return B().u32(id); }

std::vector<TypeRow> TypeRows() {
  // The id is captured by value because the returned function is stored in a row and runs long
  // after this call has ended.
  auto sourceRef = [](std::uint32_t id) { return [id](MeasDef& d) { d.settings.sourceRef.sourceId = id; }; };
  auto idSets = [](MeasDef& d) {
    d.settings.sourceRef.sourceId = 21;
    // Entered out of order on purpose. The sets keep their ids sorted, so the image must hold 3
    // before 5.
    d.coupledSpecs.idsA = {5, 3};
    d.coupledSpecs.idsB = {9};
  };
  // Each set is stored as a count followed by its ids: 2, 3, 5 and then 1, 9. Both sets share one
  // chunk of 4 + 20 = 24 bytes.
  const Bytes idSetsChunk = B().u32(2).u32(3).u32(5).u32(1).u32(9).chunk();
  auto severity = [](double factor) {
    return [factor](MeasDef& d) {
      SeveritySettings& s = d.settings.severity;
      s.warning = 4.5;
      s.danger = 7.25;
      s.ref100 = 11.0;
      s.sourceId = 12;
      s.levelFactor = factor;
    };
  };
  // To add a row, list the settings in stored order and work out the size on its own: the body, 4
  // for its length word, 12 for the outer length, type and source, 4 more for an inner type, and
  // the tail.
  return {
      {kMeasStat, {}, [](MeasDef& d) {
         // The body takes 75 bytes, so the whole is 75 + 4 + 12 = 91. High frequency and averages
         // are each stored twice: once near the front (2000, and 8 as a byte) and once at the end
         // in the current fields.
         StatSettings& s = d.settings.stat;
         s.detection = 3; s.lowFrequency = 5; s.highFrequency = 2000; s.channel = 2; s.sampleCount = 8192;
         s.averages = 8; s.unit = m7100::kUnitGAcc; s.triggerControl = 1; s.averagingType = 2;
       },
       B().u32(3).f32(5).f32(2000).u8(2).i32(8192).u8(8).unit(8, 4).u8(1).empty().u32(2).u32(8).f32(0).f32(2000),
       {}, 91},
      {kMeasTime, {}, [](MeasDef& d) {
         TimeSettings& s = d.settings.time;
         s.lowFrequency = 2; s.samplingFrequency = 8192; s.channel = 1; s.sampleCount = 2048; s.averages = 300;
       },
       // A sampling frequency off the band's rate (4096) stores band word 0; 300 averages byte 255.
       B().f32(2).f32(0).u8(1).i32(2048).u8(255).unit(5, 5).u8(0).u32(300).f32(8192).f32(1000), {}, 79},
      {kMeasOrbit, {}, [](MeasDef& d) {
         OrbitSettings& s = d.settings.orbit;
         s.samplingFrequency = 4096; s.secondChannel = 3; s.sampleCount = 1024; s.averages = 2;
         s.triggerControl = 1; s.lowFrequency = 1;
       },
       // The band's own rate keeps the band word.
       B().f32(1000).u8(0).u8(3).i32(1024).u8(2).unit(2, 6).u8(1).f32(1).u32(2).f32(4096).f32(1000), {}, 80},
      {kMeasSpectrum, {}, [](MeasDef& d) {
         // The first window changes only its kind and so keeps shift 0 and length 100, while the
         // second one changes all three. This would reveal a writer that mixes up the two windows
         // or the two channels.
         SpectrumSettings& s = d.settings.spectrum;
         s.lowFrequency = 20; s.highFrequency = 3200; s.channel = 1; s.lines = 800; s.averages = 4; s.overlap = 50;
         s.window.kind = 4; s.unit = m7100::kUnitGAcc; s.spectrumAveraging = 3; s.zoom = 1; s.zoomCenter = 1000;
         s.fullSpectrum = 1; s.secondChannel = 2; s.secondWindow.kind = 2; s.secondWindow.shift = 5;
         s.secondWindow.length = 50;
       },
       B().f32(20).f32(3200).u8(1).i32(800).u8(4).u8(50).window(4).unit(8, 4).u32(3).u8(1).f32(1000).u8(1).u8(2)
           .window(2, 5, 50).u32(4),
       {}, 122},
      {kMeasSpectrum2, {}, [](MeasDef& d) {
         Spectrum2Settings& s = d.settings.spectrum2;
         s.secondChannel = 3; s.lines = 400; s.averages = 16; s.overlap = 25; s.window.kind = 1;
         s.unit = m7100::kUnitMmPerS;
       },
       B().f32(10).f32(6400).u8(0).u8(3).i32(400).u8(16).u8(25).window(1).unit(5, 5).u32(16), {}, 92},
      {kMeasSpeed, {}, [](MeasDef& d) {
         SpeedSettings& s = d.settings.speed;
         s.channel = 1; s.averages = 5; s.unit = m7100::kUnitCpm; s.averagingType = 1;
       },
       B().u8(1).u8(5).unit(24, 4).empty().u32(1).u32(5), {}, 66},
      {kMeasKlox, {}, [](MeasDef& d) {
         KloxSettings& s = d.settings.klox;
         s.filterFrequency = 1000; s.kloxSampleRate = 2048; s.channel = 1; s.sampleCount = 2048; s.detector = 1;
       },
       B().f32(1000).f32(2048).u8(1).i32(2048).unit(8, 4).u32(1), {}, 69},
      {kMeasKlox2, {}, [](MeasDef& d) {
         Klox2Settings& s = d.settings.klox2;
         s.filterFrequency = 250; s.kloxSampleRate = 512; s.secondChannel = 2; s.sampleCount = 1024;
         s.unit = m7100::kUnitMmPerS;
       },
       B().f32(250).f32(512).u8(0).u8(2).i32(1024).unit(5, 5), {}, 66},
      {kMeasOrda, {}, [](MeasDef& d) {
         OrdaSettings& s = d.settings.orda;
         s.reservedCode = 7; s.channel = 1; s.averages = 3; s.orderRange.halfOrders = 1;
         s.orderRange.highestOrder = 20; s.averagingType = 3; s.revolutions = 8;
       },
       B().u32(7).u8(1).u8(3).order(1, 20).unit(8, 4).u32(3).u32(3).u32(8), {}, 76},
      {kMeasAps, {}, [](MeasDef& d) {
         ApsSettings& s = d.settings.aps;
         s.channel = 2; s.averages = 6; s.unit = m7100::kUnitMmPerS; s.revolutions = 16; s.averagingType = 1;
         s.order = 2.5f; s.fixedFrequency = 49.5;
       },
       // 16 revolutions are code 2 (4 x 2^2).
       B().u32(3).u8(2).u8(6).unit(5, 5).u8(2).u32(1).u32(6).f32(2.5f).u32(16).f64(49.5), {}, 83},
      {kMeasFrf, {}, [](MeasDef& d) {
         // The window initialisers follow the stored order: chunk length 20, kind, reserved word,
         // shift, length. So {20, 3, 0, 1, 20} corresponds to window(3, 1, 20).
         FrfSettings& s = d.settings.frf;
         s.channel = 1; s.secondChannel = 0; s.highFrequency = 1600; s.lines = 1600; s.averages = 10;
         s.overlap = 50; s.estimator = 2; s.window = {20, 3, 0, 1, 20}; s.secondWindow = {20, 2, 0, 0, 10};
       },
       B().u8(1).u8(0).f32(1600).i32(1600).u8(10).u8(50).u32(2).window(3, 1, 20).window(2, 0, 10).u32(10), {}, 76},
      {kMeasEnvStat, {}, [](MeasDef& d) {
         EnvStatSettings& s = d.settings.envStat;
         s.detection = 1; s.envelopeLowFrequency = 1000; s.envelopeHighFrequency = 16000; s.channel = 3;
         s.sampleCount = 2048; s.averages = 4; s.averagingType = 2;
       },
       B().u32(1).f32(1000).f32(16000).u8(3).i32(2048).unit(8, 4).u8(4).empty().u32(2).u32(4), {}, 82},
      {kMeasEnvSpectrum, {}, [](MeasDef& d) {
         EnvSpectrumSettings& s = d.settings.envSpectrum;
         s.lowFrequency = 5; s.highFrequency = 800; s.channel = 1; s.lines = 400; s.window.kind = 1;
         s.averages = 2; s.overlap = 75; s.averagingType = 1;
       },
       B().f32(500).f32(25600).f32(5).f32(800).u8(1).i32(400).window(1).unit(8, 4).u8(2).u8(75).u32(1).u32(2),
       {}, 103},
      {kMeasEnvTime, {}, [](MeasDef& d) {
         EnvTimeSettings& s = d.settings.envTime;
         s.envelopeLowFrequency = 5000; s.envelopeHighFrequency = 90000; s.channel = 2; s.sampleCount = 8192;
       },
       B().f32(5000).f32(90000).u8(2).i32(8192).unit(8, 4), {}, 65},
      {kMeasDc, {}, [](MeasDef& d) {
         // The unit is left alone, so unit(12, 5) in the image is the default that loading the
         // type's settings must supply.
         DcSettings& s = d.settings.dc;
         s.channel = 3; s.averages = 2; s.averagingType = 3;
       },
       B().u8(3).u8(2).unit(12, 5).empty().u32(3).u32(2), {}, 66},
      {kMeasCenterLine, {}, [](MeasDef& d) {
         CenterLineSettings& s = d.settings.centerLine;
         s.channel = 1; s.secondChannel = 2; s.averages = 3; s.unit = m7100::kUnitMillimeter;
       },
       B().u8(1).u8(2).u8(3).unit(2, 5).u32(3), {}, 59},
      {kMeasSmax, {}, [](MeasDef& d) {
         SmaxSettings& s = d.settings.smax;
         s.highFrequency = 500; s.averages = 2; s.averagingType = 1; s.lowFrequency = 2;
       },
       B().f32(500).u8(0).u8(1).i32(4096).u8(2).unit(2, 6).u8(0).empty().u32(1).f32(2).u32(2).f32(0).f32(500),
       {}, 88},
      {kMeasBinary, {}, [](MeasDef& d) { d.settings.binary.channel = 3; }, B().u8(3), {}, 17},
      {kMeasOctave, {}, [](MeasDef& d) {
         OctaveSettings& s = d.settings.octave;
         s.channel = 1; s.bandFraction = 2; s.bandRange = 5; s.weighting = 1; s.averagingType = 2; s.averages = 4;
       },
       B().u8(1).u32(2).u32(5).u32(1).u32(2).u8(4).unit(20, 4).u32(4), {}, 74},
      {kMeasSoundLevel, {}, [](MeasDef& d) {
         SoundLevelSettings& s = d.settings.soundLevel;
         s.bandFraction = 1; s.bandRange = 3; s.weighting = 3; s.averagingType = 1;
       },
       B().u8(0).u32(1).u32(3).u32(3).u32(1).u8(1).unit(20, 4).u32(1), {}, 74},
      {kMeasEqSoundLevel, {}, [](MeasDef& d) {
         EqSoundLevelSettings& s = d.settings.eqSoundLevel;
         s.channel = 2; s.bandFraction = 3; s.weighting = 4; s.averages = 2; s.interval = 10;
       },
       B().u8(2).u32(3).u32(4).u32(0).u8(2).i32(10).unit(20, 4).u32(2), {}, 74},
      {kMeasCepstrum, {}, [](MeasDef& d) {
         CepstrumSettings& s = d.settings.cepstrum;
         s.lowFrequency = 5; s.highFrequency = 800; s.channel = 1; s.lines = 400; s.averages = 2; s.overlap = 50;
         s.window.kind = 4; s.unit = m7100::kUnitGAcc;
       },
       B().f32(5).f32(800).u8(1).i32(400).u8(2).u8(50).window(4).unit(8, 4).u32(2), {}, 91},
      {kMeasKovan, {}, [](MeasDef& d) {
         KovanSettings& s = d.settings.kovan;
         s.channel = 1; s.reservedCode = 6; s.velocityLowFrequency = 20; s.velocityMultiplier = 1.5f;
         s.accelerationLowFrequency = 1000; s.accelerationMultiplier = 2;
       },
       B().u8(1).u32(6).f32(20).f32(1.5f).f32(1000).f32(2), {}, 37},
      {kMeasPhaseShift, {}, [](MeasDef& d) {
         PhaseShiftSettings& s = d.settings.phaseShift;
         s.channel = 1; s.secondChannel = 0; s.averages = 3; s.revolutions = 12; s.order = 2;
       },
       // 12 revolutions are code 1.
       B().u8(1).u8(0).u8(3).u8(1).f64(0).u32(3).f32(2).u32(12), {}, 40},
      {kMeasRecord, {}, [](MeasDef& d) {
         RecordSettings& s = d.settings.record;
         s.recording.sampleRate = 32768; s.recording.flagByte = 0; s.recording.acOn[1] = 1;
         s.recording.dcOn[2] = 1; s.recording.tachoOn = 1; s.recording.tailWord = 7;
         s.extra = {1.5f, 2, 0.5f, 1, 0.25f, 3, 4};
       },
       RecordChunks(), {}, 79},
      {kMeasIrTemperature, {}, nullptr, std::nullopt, {}, 12},
      {kMeasUltrasound, {}, nullptr, std::nullopt, {}, 12},
      {kMeasFilteredOrbit, {}, [](MeasDef& d) {
         // The first member of the order range is 8 here, yet the image must carry the real chunk
         // length 6. What stands in that member before the write does not reach the stored bytes.
         FilteredOrbitSettings& s = d.settings.filteredOrbit;
         s.channel = 1; s.secondChannel = 2; s.averages = 2; s.orderRange = {8, 1, 5}; s.unit = m7100::kUnitMmPerS;
         s.averagingType = 1;
       },
       B().u8(1).u8(2).u8(2).order(1, 5).unit(5, 5).u32(1).u32(2), {}, 69},
      {kMeasOrderSpectrum, {}, [](MeasDef& d) {
         OrderSpectrumSettings& s = d.settings.orderSpectrum;
         s.channel = 1; s.averages = 4; s.averagingType = 2; s.lines = 800; s.maxOrder = 12.5f; s.highFrequency = 1600;
         s.fullSpectrum = 1; s.secondChannel = 3; s.window.kind = 4;
       },
       B().u8(1).u8(4).unit(8, 4).u32(2).i32(800).f32(12.5f).f32(1600).u8(1).u8(3).u32(4).window(4), {}, 96},
      {kMeasIrCamera, {}, nullptr, B(), {}, 16},
      {kMeasImage, {}, nullptr, B(), {}, 16},
      {kMeasMcsa, {}, [](MeasDef& d) {
         // The rotor bar count is a signed 16-bit value, so -3 is stored as 0xFFFD. Both pole
         // pairs and rotor bars take 2 bytes, which gives a body of 4 + 4 + 8 = 16.
         McsaSettings& s = d.settings.mcsa;
         s.threePhase = 0; s.channel = 1; s.secondChannel = 2; s.thirdChannel = 3; s.polePairs = 2;
         s.rotorBars = -3; s.lineFrequency = 50; s.speedFrequency = 24.5f;
       },
       B().u8(0).u8(1).u8(2).u8(3).u16(2).u16(0xFFFD).f32(50).f32(24.5f), {}, 32},
      {kMeasComplexSmax, {}, [](MeasDef& d) {
         // Uses the same settings member as kMeasSmax. The sampling frequency 65536 leaves the
         // leading band word at 25600 instead of 0, so it counts as the rate that belongs to this
         // band.
         SmaxSettings& s = d.settings.smax;
         s.samplingFrequency = 65536; s.highFrequency = 25600; s.averagingType = 3;
       },
       B().f32(25600).u8(0).u8(1).i32(4096).u8(1).unit(2, 6).u8(0).empty().u32(3).f32(0).u32(1).f32(65536)
           .f32(25600),
       {}, 88},
      {kMeasDensity, kMeasSpeed, [](MeasDef& d) {
         // The settings chunk belongs to the inner speed type. The density values follow it in a
         // chunk of their own, whose length is 16 although the first member is 0 here.
         d.settings.speed.averages = 2;
         d.innerParams.density = {0, 7200, 10, 3};
       },
       B().u8(0).u8(2).unit(14, 4).empty().u32(0).u32(2), B().u32(7200).u32(10).u32(3).chunk(), 86},
      {kMeasMinMax, kMeasOrda, [](MeasDef& d) { d.innerParams.minMax.duration = 600; },
       B().u32(3).u8(0).u8(1).order(0, 10).unit(8, 4).u32(0).u32(1).u32(4), B().u32(600).chunk(), 88},
      {kMeasSeverity1, {}, severity(1.0), B().f64(4.5).f64(7.25).f64(11).u32(12).f64(1.0), {}, 52},
      {kMeasLongTermAvg, {}, sourceRef(370), SourceRef(370), {}, 20},
      {kMeasIsoMach, {}, sourceRef(380), SourceRef(380), {}, 20},
      {kMeasUnbalance, {}, idSets, SourceRef(21), idSetsChunk, 44},
      {kMeasLooseness, {}, idSets, SourceRef(21), idSetsChunk, 44},
      {kMeasMisalignment, {}, idSets, SourceRef(21), idSetsChunk, 44},
      {kMeasOther, {}, sourceRef(420), SourceRef(420), {}, 20},
      {kMeasMedSpectrum, {}, sourceRef(430), SourceRef(430), {}, 20},
      {kMeasBear, {}, sourceRef(0), SourceRef(0), {}, 20},
      {kMeasSeverity2, {}, severity(2.5), B().f64(4.5).f64(7.25).f64(11).u32(12).f64(2.5), {}, 52},
      {kMeasSeverity3, {}, severity(0.5), B().f64(4.5).f64(7.25).f64(11).u32(12).f64(0.5), {}, 52},
  };
}

}  // namespace

// Every type: the documented chunk size, the exact bytes, and write -> read -> equal.
TEST(MeasDefIo, EveryTypeWritesItsDocumentedChunkAndReadsBackEqual) {
  const std::vector<TypeRow> rows = TypeRows();
  // Together with the check on distinct types at the end, this ensures that no row repeats a type
  // and thereby hides one that was dropped.
  ASSERT_EQ(rows.size(), 46u);
  std::set<MeasType> covered;
  for (const TypeRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "type " << row.type);
    covered.insert(row.type);
    MeasDef def = MakeDef(row);
    // Asked before the first write, so the size must not depend on the fields that writing fills
    // in.
    EXPECT_EQ(def.ChunkSize(), row.chunkSize);
    const WriteResult written = WriteDef(def);
    ASSERT_TRUE(written.ok) << "error " << written.error;
    EXPECT_EQ(written.bytes.size(), row.chunkSize);
    // Compares the whole image, so a swapped pair of fields fails even when the size is right.
    EXPECT_EQ(written.bytes, Definition(row.type, row.settings, row.inner, row.tail).data());

    const ReadResult read = ReadDef(written.bytes);
    ASSERT_TRUE(read.ok) << "error " << read.error;
    // The read has to stop at the end of the chunk, since whatever is stored next in a stream
    // begins there.
    EXPECT_EQ(read.position, static_cast<std::int64_t>(row.chunkSize));
    EXPECT_TRUE(read.def == def);
    // Compared one by one because a failed EXPECT_EQ prints both sets, while the check above only
    // reports false.
    EXPECT_EQ(read.def.coupledSpecs.idsA, def.coupledSpecs.idsA);
    EXPECT_EQ(read.def.coupledSpecs.idsB, def.coupledSpecs.idsB);
    // Fields that equality leaves out (legacy copies, reserved words) come back too.
    MeasDef again = read.def;
    // The copy is needed because Write changes its object and the read result is const.
    EXPECT_EQ(WriteDef(again).bytes, written.bytes);
  }
  EXPECT_EQ(covered.size(), 46u);
}

// The fields start with wrong values, so the test passes only if the writer replaces them. They
// are 9 for the averages byte, 77 for the band word and 0 for the reserved block's length.
TEST(MeasDefIo, WriterFillsTheLegacyFieldsInTheDefinition) {
  MeasDef def;
  def.settings.stat.averages = 300;
  def.settings.stat.legacyAverages = 9;
  def.settings.stat.legacyHighFrequency = 77;
  def.settings.stat.reservedBlock = 0;
  ASSERT_TRUE(WriteDef(def).ok);
  // The older field is a single byte, so 300 is capped at 255. The full count stays in the current
  // field, as checked below.
  EXPECT_EQ(def.settings.stat.legacyAverages, 255);
  EXPECT_EQ(def.settings.stat.legacyHighFrequency, 1000.0f);
  EXPECT_EQ(def.settings.stat.reservedBlock, 4u);
  EXPECT_EQ(def.settings.stat.averages, 300u);

  // Sampling frequency off the band's rate: band word 0.
  def.settings.stat.samplingFrequency = 8192;
  ASSERT_TRUE(WriteDef(def).ok);
  EXPECT_EQ(def.settings.stat.legacyHighFrequency, 0.0f);

  MeasDef aps;
  aps.type = kMeasAps;
  aps.LoadDefaultSettings(kMeasAps);
  // The code is the largest one for which 4 x 2^code does not exceed the revolutions. So 12 rounds
  // down to 8, which is code 1, and 4096 is 4 x 2^10. Counts below 4 give code 0.
  const struct {
    std::uint32_t revolutions;
    std::uint8_t code;
  } codes[] = {{0, 0}, {4, 0}, {5, 0}, {8, 1}, {12, 1}, {16, 2}, {4096, 10}};
  for (const auto& c : codes) {
    aps.settings.aps.revolutions = c.revolutions;
    const WriteResult written = WriteDef(aps);
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(aps.settings.aps.legacyRevolutionCode, c.code) << c.revolutions;
    // The outer length, type and source take 12 bytes. Within the settings chunk, 4 + 4 + 1 + 1 +
    // 36 = 46 bytes come before the code.
    EXPECT_EQ(written.bytes[12 + 46], c.code) << c.revolutions;  // after length, code, channel, avg byte, unit
  }
}

TEST(MeasDefIo, RangeCodesOutOfRangeAreStoredAsZeroAndKeptInMemory) {
  MeasDef def;
  def.type = kMeasOctave;
  def.LoadDefaultSettings(kMeasOctave);
  OctaveSettings& s = def.settings.octave;
  // The highest codes accepted are 3, 8, 4 and 2, so all four values here are out of range.
  s.bandFraction = 4;
  s.bandRange = 9;
  s.weighting = 7;
  s.averagingType = 3;
  const WriteResult written = WriteDef(def);
  ASSERT_TRUE(written.ok);
  // An out-of-range code becomes 0 and not the nearest permitted value.
  const Bytes expected = Definition(kMeasOctave, B().u8(0).u32(0).u32(0).u32(0).u32(0).u8(1).unit(20, 4).u32(1));
  EXPECT_EQ(written.bytes, expected.data());
  // Unlike the older copies of averages and high frequency, these fields are not changed in the
  // definition by the write. Memory and file therefore differ after it.
  EXPECT_EQ(s.bandFraction, 4u);
  EXPECT_EQ(s.bandRange, 9u);
  EXPECT_EQ(s.weighting, 7u);
  EXPECT_EQ(s.averagingType, 3u);

  // The highest codes in range are stored as they are.
  s.bandFraction = 3;
  s.bandRange = 8;
  s.weighting = 4;
  s.averagingType = 2;
  // The written image is read back, so this covers the upper limits of the writer and the reader
  // together.
  const ReadResult read = ReadDef(WriteDef(def).bytes);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.def.settings.octave.bandFraction, 3u);
  EXPECT_EQ(read.def.settings.octave.bandRange, 8u);
  EXPECT_EQ(read.def.settings.octave.weighting, 4u);
  EXPECT_EQ(read.def.settings.octave.averagingType, 2u);
}

// ---- Older (shorter) and newer (longer) chunks

TEST(MeasDefIo, ChunkEndingAfterTheSourceKeepsTheOverallValueDefaults) {
  // A spectrum cut after its source word has the overall-value settings, not the spectrum's.
  ReadResult read = ReadDef(B().u32(4).u32(0).chunk());
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.type, kMeasSpectrum);
  // Looks through the overall-value member although the type is a spectrum. The type's own
  // defaults are expected only once a settings chunk is present, as the short-block test shows.
  EXPECT_EQ(read.def.settings.stat.lowFrequency, 10.0f);
  EXPECT_EQ(read.def.settings.stat.highFrequency, 1000.0f);
  EXPECT_TRUE(read.def.settings.stat.unit == m7100::kUnitMmPerS);
  // Length, type and source at 4 bytes each. The read stops there and does not look for a settings
  // chunk.
  EXPECT_EQ(read.position, 12);

  // An evaluation cut there reads source id 0 from those defaults.
  read = ReadDef(B().u32(38).u32(1000).chunk());
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.def.source, 1000u);
  // A null pointer has to stop the test here, because the next line dereferences it.
  ASSERT_NE(read.def.GetSourceIdPtrConst(), nullptr);
  EXPECT_EQ(*read.def.GetSourceIdPtrConst(), 0u);

  // A density cut after its inner type gets the parameter defaults.
  read = ReadDef(B().u32(34).u32(0).u32(6).chunk());
  ASSERT_TRUE(read.ok);
  // The inner type is still read, and only what comes after it falls back to defaults: duration
  // 3600, interval 2 and 5 bands.
  EXPECT_EQ(read.def.innerType, kMeasSpeed);
  EXPECT_EQ(read.def.innerParams.density.duration, 3600u);
  EXPECT_EQ(read.def.innerParams.density.interval, 2u);
  EXPECT_EQ(read.def.innerParams.density.bandsPerInterval, 5u);
}

TEST(MeasDefIo, ShortSettingsBlocksLeaveTheTypesDefaults) {
  // Spectrum block ending after the overlap byte.
  ReadResult read = ReadDef(Definition(kMeasSpectrum, B().f32(20).f32(3200).u8(1).i32(800).u8(7).u8(50)));
  ASSERT_TRUE(read.ok) << read.error;
  // This reference points into the result variable, which the cases further down overwrite. Checks
  // made through it must therefore stay ahead of the next read.
  const SpectrumSettings& s = read.def.settings.spectrum;
  EXPECT_EQ(s.lowFrequency, 20.0f);
  EXPECT_EQ(s.highFrequency, 3200.0f);
  EXPECT_EQ(s.lines, 800);
  EXPECT_EQ(s.overlap, 50);
  EXPECT_TRUE(s.window == m7100::WindowSetting());
  EXPECT_TRUE(s.secondWindow == m7100::WindowSetting());
  EXPECT_TRUE(s.unit == m7100::kUnitMmPerS);
  EXPECT_EQ(s.zoom, 0);
  // The default centre, which does not follow the stored high frequency of 3200.
  EXPECT_EQ(s.zoomCenter, 6400.0f);
  EXPECT_EQ(s.fullSpectrum, 0);
  EXPECT_EQ(s.secondChannel, 1);
  // Averages absent: the byte gives them.
  EXPECT_EQ(s.averages, 7u);
  // Once the byte has supplied the averages it goes back to 1, so the 7 remains only in the
  // current field.
  EXPECT_EQ(s.legacyAverages, 1);

  // Old overall value ending after the option word.
  read = ReadDef(Definition(kMeasStat, B().u32(0).f32(10).f32(2000).u8(0).i32(4096).u8(8).unit(5, 5).u8(0).empty()
                                          .u32(0)));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.settings.stat.averages, 8u);
  EXPECT_EQ(read.def.settings.stat.legacyAverages, 1);
  // The current field is missing from this block, so the value comes from the band word near its
  // start.
  EXPECT_EQ(read.def.settings.stat.highFrequency, 2000.0f);
  EXPECT_EQ(read.def.settings.stat.samplingFrequency, 0.0f);

  // Amplitude and phase ending before the revolutions: 4 x 2^3.
  read = ReadDef(Definition(kMeasAps, B().u32(3).u8(0).u8(1).unit(8, 4).u8(3).u32(0).u32(1).f32(1)));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.settings.aps.revolutions, 32u);
  EXPECT_EQ(read.def.settings.aps.fixedFrequency, 0.0);

  // A unit chunk cut after its id: the unit's own defaults for the rest (prefix none).
  read = ReadDef(Definition(kMeasSpeed, B().u8(1).u8(1).u32(8).u32(2)));
  ASSERT_TRUE(read.ok) << read.error;
  // The unit's length of 8 covers only its length word and the id. The missing prefix must become
  // none and must not keep the one from the speed type's default unit.
  EXPECT_TRUE(read.def.settings.speed.unit == m7100::Unit(2, m7100::kNoPrefix));
}

TEST(MeasDefIo, LegacyFieldsFeedTheCurrentOnes) {
  // The band word and the averages byte are the older copies near the front of the block.
  // Averages, sampling and high frequency at its end are the current fields, and the cases set the
  // two groups against each other.
  const auto stat = [](float band, float sampling, float high, std::uint8_t avgByte, std::uint32_t averages) {
    return Definition(kMeasStat, B().u32(0).f32(10).f32(band).u8(0).i32(4096).u8(avgByte).unit(5, 5).u8(0).empty()
                                     .u32(0).u32(averages).f32(sampling).f32(high));
  };
  struct Case {
    Bytes bytes;
    float high;
    std::uint32_t averages;
    // The byte expected in memory afterwards. It returns to 1 when it had to supply the averages
    // (12 with a stored 1) and is kept when the stored count wins (255 with a stored 300).
    std::uint8_t avgByte;
  } cases[] = {
      {stat(0, 8192, 1000, 1, 1), 1000, 1, 1},       // band word 0 leaves the stored high frequency
      {stat(2000, 0, 500, 1, 1), 500, 1, 1},         // a stored high frequency overrides the band word
      {stat(1000, 0, 1000, 255, 300), 1000, 300, 255},
      {stat(1000, 0, 1000, 0, 0), 1000, 0, 1},       // 0 averages take the byte, which becomes 1
      {stat(1000, 0, 1000, 12, 1), 1000, 12, 1},     // 1 counts as "not stored"
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadDef(c.bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.def.settings.stat.highFrequency, c.high);
    EXPECT_EQ(read.def.settings.stat.averages, c.averages);
    EXPECT_EQ(read.def.settings.stat.legacyAverages, c.avgByte);
  }
}

TEST(MeasDefIo, RevolutionsComeFromTheLegacyCodeWhenAbsentOrZero) {
  // Passing no revolutions ends the block right after the order value, as in an older image.
  // Passing 0 stores a full block whose count says nothing, and both have to fall back to the
  // code.
  const auto aps = [](std::uint8_t code, std::optional<std::uint32_t> revolutions) {
    Bytes body = B().u32(3).u8(0).u8(1).unit(8, 4).u8(code).u32(0).u32(1).f32(1);
    if (revolutions) body.u32(*revolutions).f64(0);
    return Definition(kMeasAps, body);
  };
  const auto phase = [](std::uint8_t code, std::optional<std::uint32_t> revolutions) {
    Bytes body = B().u8(0).u8(1).u8(1).u8(code).f64(0).u32(1).f32(1);
    if (revolutions) body.u32(*revolutions);
    return Definition(kMeasPhaseShift, body);
  };
  struct Case {
    Bytes bytes;
    // The expected count is 4 x 2^code unless a nonzero count is stored, so code 2 with a stored 0
    // gives 16.
    std::uint32_t revolutions;
  } cases[] = {
      {aps(3, std::nullopt), 32},
      {aps(0, 0u), 4},
      {aps(2, 0u), 16},
      {aps(3, 64u), 64},  // a stored count wins over the code
      {aps(20, std::nullopt), 4u << 20},
      {aps(21, std::nullopt), 4},  // a code past any 32-bit count leaves the default
      {aps(255, std::nullopt), 4},
      {phase(1, std::nullopt), 8},
      {phase(0, 0u), 4},
      {phase(200, 0u), 4},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadDef(c.bytes);
    ASSERT_TRUE(read.ok) << read.error;
    const std::uint32_t* revolutions = read.def.GetRevolutionCountPtrConst();
    ASSERT_NE(revolutions, nullptr);
    EXPECT_EQ(*revolutions, c.revolutions);
  }
  // An amplitude-and-phase block without the code at all: its default code 255.
  const ReadResult read = ReadDef(Definition(kMeasAps, B().u32(3).u8(0)));
  ASSERT_TRUE(read.ok);
  // With no code byte to decode, the result is the same 4 that a stored code 255 leaves.
  EXPECT_EQ(read.def.settings.aps.revolutions, 4u);
}

TEST(MeasDefIo, RangeCodesAreClampedOnReading) {
  // The four codes are checked independently: in the first case range 12 turns into 0 while 1, 4
  // and 2 survive. The bodies end after the codes, so the remaining fields take their defaults.
  struct Case {
    MeasType type;
    Bytes body;
    std::uint32_t fraction, range, weighting, averaging;
  } cases[] = {
      {kMeasOctave, B().u8(0).u32(1).u32(12).u32(4).u32(2), 1, 0, 4, 2},
      {kMeasOctave, B().u8(0).u32(4).u32(8).u32(5).u32(3), 0, 8, 0, 0},
      {kMeasSoundLevel, B().u8(0).u32(9).u32(9).u32(1).u32(7), 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadDef(Definition(c.type, c.body));
    ASSERT_TRUE(read.ok);
    const OctaveSettings& o = read.def.settings.octave;
    const SoundLevelSettings& l = read.def.settings.soundLevel;
    // Both references above are bound for either type, so this flag has to select the member that
    // matches the type read.
    const bool octave = c.type == kMeasOctave;
    EXPECT_EQ(octave ? o.bandFraction : l.bandFraction, c.fraction);
    EXPECT_EQ(octave ? o.bandRange : l.bandRange, c.range);
    EXPECT_EQ(octave ? o.weighting : l.weighting, c.weighting);
    EXPECT_EQ(octave ? o.averagingType : l.averagingType, c.averaging);
  }
  // This type has no range code, so 6, 5 and 3 are fraction, weighting and averaging, and all of
  // them become 0. The interval of 2 behind them must still be read from its proper place.
  const ReadResult eq = ReadDef(Definition(kMeasEqSoundLevel, B().u8(0).u32(6).u32(5).u32(3).u8(1).i32(2)));
  ASSERT_TRUE(eq.ok);
  EXPECT_EQ(eq.def.settings.eqSoundLevel.bandFraction, 0u);
  EXPECT_EQ(eq.def.settings.eqSoundLevel.weighting, 0u);
  EXPECT_EQ(eq.def.settings.eqSoundLevel.averagingType, 0u);
  EXPECT_EQ(eq.def.settings.eqSoundLevel.interval, 2);
}

TEST(MeasDefIo, NewerLongerChunksAreReadAsFarAsKnown) {
  // Extra bytes at the end of the settings chunk and of the definition chunk.
  Bytes settings = B().u8(3).u32(0xABCDEF01).u32(0xABCDEF01);
  Bytes body = B().u32(kMeasBinary).u32(0).bytes(settings.chunk()).u32(0x12345678).u8(9);
  Bytes image = body.chunk();
  image.u32(0xFFFFFFFF);  // what follows the definition is not read
  const ReadResult read = ReadDef(image);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.type, kMeasBinary);
  EXPECT_EQ(read.def.settings.binary.channel, 3);
  // The image has 4 foreign bytes at its end. The position must lie just before them, which means
  // the reader has skipped the unknown 8 bytes in the settings and 5 in the definition by using
  // the chunk lengths.
  EXPECT_EQ(read.position, static_cast<std::int64_t>(image.size()) - 4);

  // A newer unbalance block with a third id set after the two known ones.
  Bytes ids = B().u32(1).u32(4).u32(1).u32(6).u32(1).u32(8);
  const ReadResult unbalance = ReadDef(Definition(kMeasUnbalance, SourceRef(2), std::nullopt, ids.chunk()));
  ASSERT_TRUE(unbalance.ok) << unbalance.error;
  // Only the first two sets are taken. The third one, holding 8, must neither end up in either set
  // nor make the read fail.
  EXPECT_EQ(unbalance.def.coupledSpecs.idsA, (std::set<std::uint32_t>{4}));
  EXPECT_EQ(unbalance.def.coupledSpecs.idsB, (std::set<std::uint32_t>{6}));
}

TEST(MeasDefIo, IdSetsDropDuplicateAndMissingIds) {
  struct Case {
    // A count is the number of stored words and not of distinct ids. In the second case 5, 5, 3
    // uses up all three words, so the next word, 2, is read as the count of the second set.
    // Counting distinct ids would put that set in the wrong place. A count larger than the block
    // stops at the end of the block.
    Bytes ids;
    std::set<std::uint32_t> a, b;
  } cases[] = {
      {B().u32(3).u32(5).u32(3), {3, 5}, {}},                             // count 3, only two ids
      {B().u32(3).u32(5).u32(5).u32(3).u32(2).u32(7).u32(7), {3, 5}, {7}},  // duplicates
      {B().u32(0xFFFFFFFF).u32(1).u32(2), {1, 2}, {}},                    // a count far beyond the block
      {B().u32(0).u32(0xFFFFFFFF).u32(4), {}, {4}},
      {B(), {}, {}},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadDef(Definition(kMeasLooseness, SourceRef(8), std::nullopt, c.ids.chunk()));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.def.coupledSpecs.idsA, c.a);
    EXPECT_EQ(read.def.coupledSpecs.idsB, c.b);
    // The source id comes from the settings chunk, so a damaged id block must not affect it.
    EXPECT_EQ(*read.def.GetSourceIdPtrConst(), 8u);
  }
}

TEST(MeasDefIo, ShortParameterBlocksKeepTheirDefaults) {
  // The parameter chunk is 8 bytes long instead of 16 and so holds only the duration.
  ReadResult read = ReadDef(Definition(kMeasDensity, B().u32(0), kMeasStat, B().u32(60).chunk()));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.innerParams.density.duration, 60u);
  EXPECT_EQ(read.def.innerParams.density.interval, 2u);
  EXPECT_EQ(read.def.innerParams.density.bandsPerInterval, 5u);

  // The parameter chunk is just a length word here, and the settings contain only the low
  // frequency. The two therefore fall back separately, one to the min-max default and the other to
  // the inner spectrum's.
  read = ReadDef(Definition(kMeasMinMax, B().f32(1), kMeasSpectrum, B().chunk()));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.innerParams.minMax.duration, 3600u);
  EXPECT_EQ(read.def.settings.spectrum.lowFrequency, 1.0f);
  EXPECT_EQ(read.def.settings.spectrum.highFrequency, 1600.0f);

  // An inner ir temperature has no settings block: the parameters follow the inner type.
  read = ReadDef(Definition(kMeasDensity, std::nullopt, kMeasIrTemperature, B().u32(10).u32(10).u32(1).chunk()));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.def.innerParams.density.duration, 10u);
  EXPECT_EQ(read.def.innerParams.density.interval, 10u);
  EXPECT_EQ(read.def.innerParams.density.bandsPerInterval, 1u);
}

// ---- Bad input

TEST(MeasDefIo, UnknownTypesFailWithUnknownDatacell) {
  // Codes 0 and 47 lie just outside the known range of 1 to 46. The pairs show that the wrappers
  // 34 and 35 may not contain themselves or each other, and that an inner code of 0 or 47 is
  // refused as well.
  struct Case {
    MeasType type;
    std::optional<MeasType> inner;
  } cases[] = {{0, {}}, {47, {}}, {0xFFFFFFFF, {}}, {34, 34}, {34, 35}, {35, 35}, {35, 0}, {34, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << (c.inner ? *c.inner : 0));
    const ReadResult read = ReadDef(Definition(c.type, B().u32(0), c.inner));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, m7100::UnknownDatacell);

    // The writer and the size calculation must refuse the same combinations as the reader, or a
    // definition could be stored that cannot be loaded again.
    MeasDef def;
    def.type = c.type;
    if (c.inner) def.innerType = *c.inner;
    const WriteResult written = WriteDef(def);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, m7100::UnknownDatacell);
    EXPECT_TRUE(written.bytes.empty());  // nothing written
    EXPECT_EQ(def.ChunkSize(), 0u);
  }
}

TEST(MeasDefIo, BadNestedLengthOfReservedBlockFails) {
  // A length word counts itself, so 1 to 3 cannot be a real size. This is reported as Read and not
  // as StructSizeError, which is kept for chunks that run past their end.
  for (std::uint32_t length : {1u, 2u, 3u}) {
    const ReadResult read = ReadDef(Definition(kMeasSpeed, B().u8(0).u8(1).unit(14, 4).u32(length).u32(0).u32(1)));
    EXPECT_FALSE(read.ok) << length;
    EXPECT_EQ(read.error, m7100::Read) << length;
  }
  // Length 0 is an empty block, any length from 4 is skipped whatever it holds.
  for (std::uint32_t length : {0u, 4u, 8u}) {
    Bytes body = B().u8(0).u8(1).unit(14, 4).u32(length);
    // Length 8 means 4 bytes of content after the length word, while lengths 0 and 4 both mean
    // none.
    if (length == 8) body.u32(0xDEADBEEF);
    body.u32(2).u32(6);
    const ReadResult read = ReadDef(Definition(kMeasSpeed, body));
    ASSERT_TRUE(read.ok) << length;
    // The values 2 and 6 directly follow the reserved block, so they come out right only if
    // exactly the block was skipped.
    EXPECT_EQ(read.def.settings.speed.averagingType, 2u);
    EXPECT_EQ(read.def.settings.speed.averages, 6u);
  }
}

TEST(MeasDefIo, TruncatedDataFailsWithStructSizeError) {
  MeasDef stat;
  ByteList full = WriteDef(stat).bytes;
  ASSERT_EQ(full.size(), 91u);
  // The data end at every place inside the chunk after its length word.
  for (std::size_t cut = 5; cut < full.size(); ++cut) {
    const ReadResult read = ReadDef(ByteList(full.begin(), full.begin() + cut));
    EXPECT_FALSE(read.ok) << cut;
    EXPECT_EQ(read.error, m7100::StructSizeError) << cut;
  }
  // Settings chunk longer than what follows it in the data.
  Bytes body = B().u32(kMeasBinary).u32(0).u32(40).u8(1);
  // The outer chunk claims 60 bytes, which leaves room for the settings' claimed 40 (12 + 40 =
  // 52). The settings therefore fit inside the outer chunk, but the data ends after 17 bytes.
  const ReadResult read = ReadDef(body.chunk(60));
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, m7100::StructSizeError);
}

TEST(MeasDefIo, ChunkReadPastItsEndFails) {
  // The settings chunk claims 10 bytes, but a unit starting inside runs past it.
  Bytes settings = B().u8(0).u8(1).unit(14, 4);
  Bytes body = B().u32(kMeasSpeed).u32(0).bytes(settings.chunk(10)).u32(0);
  // The real settings chunk is 42 bytes long: 4 for its length, 2 single bytes and the 36-byte
  // unit. The claimed 10 ends 4 bytes into the unit, and although the data is all there, reading
  // beyond the claim has to fail.
  ReadResult read = ReadDef(body.chunk());
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, m7100::StructSizeError);

  // The definition chunk claims less than its type and source.
  read = ReadDef(B().u32(1).u32(0).chunk(6));
  // A length of 6 leaves 2 bytes after the length word, where type and source need 8.
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, m7100::StructSizeError);
}

TEST(MeasDefIo, ReadStartsFromTheDefaultDefinition) {
  // Read is called directly on a definition that already holds other values. The ReadDef helper
  // would start from a fresh one and could not show that old contents are cleared.
  MeasDef def;
  def.type = kMeasUnbalance;
  def.coupledSpecs.idsA = {1, 2};
  def.source = 7;
  def.innerType = kMeasSpectrum;
  m7100::StreamMem stream;
  // Kept in a named variable because the stream works on this buffer until the read is done.
  ByteList image = B().u32(kMeasStat).u32(0).chunk().data();
  ASSERT_TRUE(stream.Attach(image.data(), static_cast<std::uint32_t>(image.size())));
  ASSERT_TRUE(def.Read(stream));
  EXPECT_EQ(def.type, kMeasStat);
  EXPECT_EQ(def.source, 0u);
  // The image says nothing about id sets or an inner type, so clearing them must come from the
  // reset that precedes the read.
  EXPECT_TRUE(def.coupledSpecs.idsA.empty());
  EXPECT_EQ(def.innerType, kMeasStat);
  // An overall value cut after a source of 0 is therefore the same as the default definition.
  EXPECT_TRUE(def == MeasDef::Default());
}
