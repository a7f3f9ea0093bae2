/*
 * Checks how the kinds of speed source parameter are created, compared, cloned and carried through
 * a binary chunk and through JSON. Sample builds a filled parameter, WriteNested turns it into
 * bytes, and ReadNested reads bytes into a holder that starts out occupied, so a test can tell
 * whether the read replaced or cleared it. Expected bytes are assembled with U32 and F64,
 * independently of the writer under test. A chunk is a length that counts itself, a type code and
 * the payload, and several tests fix what happens when that length is shorter, longer or false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <json/json.h>

#include "common/JsonText.h"

#include "core/io/JsonLayer.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "datamodel/sensors/SpeedSourceParam.h"

using namespace std::string_literals;
using m7100::SpeedSourceParam;

namespace {

// The largest finite double, which the tests expect as the default maximum speed. Its 17
// significant digits are enough for the literal to give exactly that value.
constexpr double kLargest = 1.7976931348623157e308;
// NaN is unequal to itself under ==, so it shows whether Equals treats two NaN fields as the same.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shifts the low byte out first, so the result is little-endian whatever the host: 36 gives the
// hex bytes 24 00 00 00.
std::string U32(std::uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

// Takes the bit pattern over with memcpy and emits it low byte first, like U32. 25.0 has the
// pattern 0x4039000000000000, so its bytes end in 39 40.
std::string F64(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

// Writes the nested chunk into a block of its exact size and returns the bytes.
std::string WriteNested(const SpeedSourceParam* param) {
  // The filler is 0x55 rather than zero, so a byte that the writer leaves out stands out in the
  // comparison. A null param is allowed and gives a block of 4 bytes.
  std::string block(SpeedSourceChunkSize(param), '\x55');
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  EXPECT_TRUE(WriteSpeedSource(stream, param));
  // Together with the exact block size this checks both directions: a chunk larger than computed
  // does not fit, and a smaller one leaves the position short of the end.
  EXPECT_EQ(stream.Tell(), static_cast<std::int64_t>(block.size()));
  return block;
}

// Outcome of one read, copied out before the local stream is gone. Error and position are filled
// in after a failed read too, so failure tests can look at them.
struct ReadResult {
  bool ok = false;
  int error = 0;
  std::int64_t position = 0;
  std::unique_ptr<SpeedSourceParam> param;
};

// Reads a nested chunk from the bytes, starting with a parameter already held.
ReadResult ReadNested(std::string bytes) {
  ReadResult result;
  // The holder starts with a value parameter, so a null found after the read can only come from
  // the read itself.
  result.param = SpeedSourceParam::Create(m7100::kSpeedSourceValue);
  m7100::StreamMem stream;
  // The stream works on the by-value copy of the bytes, which lives until the function returns and
  // so outlives the stream.
  EXPECT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  result.ok = ReadSpeedSource(stream, result.param);
  result.error = stream.GetError();
  result.position = stream.Tell();
  return result;
}

// One parameter of every kind, with no field at its default.
std::unique_ptr<SpeedSourceParam> Sample(std::uint32_t type) {
  std::unique_ptr<SpeedSourceParam> param = SpeedSourceParam::Create(type);
  // The common and no speed kinds have no fields, match no branch and come back as created. Values
  // such as 0.01 and 0.2 have no exact binary form, so the JSON round trip also depends on enough
  // digits being written.
  if (auto* p = dynamic_cast<m7100::SpeedSourceDcParam*>(param.get())) {
    p->channel = 3;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceAcSignalParam*>(param.get())) {
    p->channel = 2;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceAcSpectrumParam*>(param.get())) {
    p->channel = 1;
    p->minSpeed = 5.5;
    p->maxSpeed = 120.25;
    p->minPeakRms = 0.125;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceValueParam*>(param.get())) {
    p->value = 24.75;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceSelfDetectionIntervalParam*>(param.get())) {
    p->minSpeed = 10.0;
    p->maxSpeed = 60.0;
    p->minPeakRms = 0.5;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceSelfDetectionValueParam*>(param.get())) {
    p->value = 49.5;
    p->minPeakRms = 0.01;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceSelfDetectionLineFreqParam*>(param.get())) {
    p->lineFreqChannel = 4;
    p->minPeakRms = 0.2;
    p->gearCoef = 2.5;
  } else if (auto* p = dynamic_cast<m7100::SpeedSourceOtherCellParam*>(param.get())) {
    p->sourceId = 1234;
    p->gearCoef = 0.75;
  }
  return param;
}

// A kind whose code has no name (a newer kind seen by this program).
class UnnamedKind final : public SpeedSourceParam {
 public:
  std::unique_ptr<SpeedSourceParam> Clone() const override { return std::make_unique<UnnamedKind>(); }
  // 17 lies outside the codes 0 to 9 that have a kind, which lets the JSON test reach the fallback
  // name.
  std::uint32_t GetType() const override { return 17; }
  bool IsDataCellOnly() const override { return false; }
  std::uint32_t GetPayloadSize() const override { return 0; }
  bool WriteChunk(m7100::Stream&) const override { return true; }
  bool ReadChunk(ChunkReader&) override { return true; }
  void ReadJson(const Json::Value&) override {}
  // Sets no type member, so the type in the expected JSON text has to come from
  // SerializeSpeedSourceParam.
  void WriteJson(Json::Value& object) const override { object["extra"] = 1; }
  bool Equals(const SpeedSourceParam& other) const override { return other.GetType() == 17; }
};

}  // namespace

TEST(SpeedSourceParam, KindsByCode) {
  // The code is what Create is given and the type is what the object reports; they differ where a
  // code belongs to no kind. The payload counts neither the length word nor the type code, hence
  // the 8 added in the check.
  struct Case {
    std::uint32_t code;
    std::uint32_t type;
    bool cellOnly;
    std::uint32_t payload;
    const char* name;
  };
  // Payload sizes are sums of 4-byte words and 8-byte doubles: ac spectrum has 4 + 3 * 8 = 28, the
  // line frequency kind 4 + 2 * 8 = 20.
  const Case cases[] = {
      {0, 0, false, 0, "common"},
      {1, 1, false, 0, "no speed"},
      {2, 2, false, 4, "dc"},
      {3, 3, false, 4, "ac signal"},
      {4, 4, false, 28, "ac spectrum"},
      {5, 5, false, 8, "value"},
      {6, 6, true, 24, "self detection interval"},
      {7, 7, true, 16, "self detection value"},
      {8, 8, true, 20, "self detection line freq"},
      {9, 9, true, 12, "other"},
      // Codes of no kind give the common kind.
      {10, 0, false, 0, "common"},
      {42, 0, false, 0, "common"},
      {0xFFFFFFFFu, 0, false, 0, "common"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::unique_ptr<SpeedSourceParam> param = SpeedSourceParam::Create(c.code);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetType(), c.type);
    EXPECT_EQ(param->IsDataCellOnly(), c.cellOnly);
    EXPECT_EQ(param->GetPayloadSize(), c.payload);
    EXPECT_EQ(SpeedSourceChunkSize(param.get()), 8 + c.payload);
    EXPECT_STREQ(m7100::SpeedSourceTypeName(param->GetType()), c.name);
  }
  // The name of an unnamed code is a null pointer, not a placeholder text, so a caller must test
  // it before using it as a string.
  EXPECT_EQ(m7100::SpeedSourceTypeName(10), nullptr);
  // Without a parameter only the length word remains, with no type code.
  EXPECT_EQ(SpeedSourceChunkSize(nullptr), 4u);
}

TEST(SpeedSourceParam, DefaultsOfNewObjects) {
  const auto spectrum = SpeedSourceParam::Create(4);
  // These defaults matter beyond construction: a short chunk or a JSON object that lacks a member
  // leaves the field at them. The gear coefficients start at 1.0, unlike the other doubles here,
  // which start at 0.0 or the largest double.
  const auto* s = dynamic_cast<const m7100::SpeedSourceAcSpectrumParam*>(spectrum.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->channel, 0u);
  EXPECT_EQ(s->minSpeed, 0.0);
  EXPECT_EQ(s->maxSpeed, kLargest);
  EXPECT_EQ(s->minPeakRms, 0.0);

  const auto lineFreq = SpeedSourceParam::Create(8);
  const auto* l = dynamic_cast<const m7100::SpeedSourceSelfDetectionLineFreqParam*>(lineFreq.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->lineFreqChannel, 0u);
  EXPECT_EQ(l->minPeakRms, 0.0);
  EXPECT_EQ(l->gearCoef, 1.0);

  const auto interval = SpeedSourceParam::Create(6);
  const auto* i = dynamic_cast<const m7100::SpeedSourceSelfDetectionIntervalParam*>(interval.get());
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->maxSpeed, kLargest);

  const auto other = SpeedSourceParam::Create(9);
  const auto* o = dynamic_cast<const m7100::SpeedSourceOtherCellParam*>(other.get());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->sourceId, 0u);
  EXPECT_EQ(o->gearCoef, 1.0);

  // The temporary owner lives until the end of the full expression, so the pointer from get is
  // still valid when it is cast and compared.
  EXPECT_NE(dynamic_cast<const m7100::SpeedSourceCommonParam*>(SpeedSourceParam::Create(42).get()), nullptr);
}

TEST(SpeedSourceParam, ValueOf25IsASixteenByteNestedChunk) {
  auto param = SpeedSourceParam::Create(5);
  dynamic_cast<m7100::SpeedSourceValueParam&>(*param).value = 25.0;
  const std::string bytes = WriteNested(param.get());
  // The length is 4 + 4 + 8 = 16, or 0x10. The s suffix is needed because the text holds zero
  // bytes, at the first of which a plain C string would end.
  EXPECT_EQ(bytes, "\x10\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x39\x40"s);

  const ReadResult read = ReadNested(bytes);
  ASSERT_TRUE(read.ok);
  ASSERT_NE(read.param, nullptr);
  EXPECT_EQ(dynamic_cast<const m7100::SpeedSourceValueParam&>(*read.param).value, 25.0);
  EXPECT_EQ(read.position, 16);
}

TEST(SpeedSourceParam, PayloadFieldsInOrder) {
  // Ac spectrum: channel, min speed, max speed, min peak rms.
  const auto spectrum = Sample(4);
  // The leading length covers the whole chunk: 4 + 4 for length and type, 4 for the channel and 3
  // * 8 for the doubles give 36.
  EXPECT_EQ(WriteNested(spectrum.get()), U32(36) + U32(4) + U32(1) + F64(5.5) + F64(120.25) + F64(0.125));
  // Line frequency: the channel word, then min peak rms and gear coefficient.
  const auto lineFreq = Sample(8);
  EXPECT_EQ(WriteNested(lineFreq.get()), U32(28) + U32(8) + U32(4) + F64(0.2) + F64(2.5));
  // Other cell: source id, gear coefficient.
  const auto other = Sample(9);
  EXPECT_EQ(WriteNested(other.get()), U32(20) + U32(9) + U32(1234) + F64(0.75));
  // No payload at all.
  const auto noSpeed = Sample(1);
  EXPECT_EQ(WriteNested(noSpeed.get()), U32(8) + U32(1));
}

TEST(SpeedSourceParam, EveryKindRoundTripsAsChunk) {
  for (std::uint32_t code = 0; code < m7100::kSpeedSourceKindCount; ++code) {
    SCOPED_TRACE(code);
    const auto original = Sample(code);
    const std::string bytes = WriteNested(original.get());
    const ReadResult read = ReadNested(bytes);
    ASSERT_TRUE(read.ok);
    ASSERT_NE(read.param, nullptr);
    EXPECT_EQ(read.param->GetType(), code);
    // Sample has no field at its default, so a field lost on the way would make this comparison
    // fail instead of passing by chance.
    EXPECT_TRUE(read.param->Equals(*original));
    EXPECT_EQ(read.position, static_cast<std::int64_t>(bytes.size()));
  }
}

TEST(SpeedSourceParam, MissingParameterIsTheEmptyChunk) {
  const std::string bytes = WriteNested(nullptr);
  // The length 4 counts only itself, which is how a missing parameter differs from the common kind
  // with its 8 bytes.
  EXPECT_EQ(bytes, "\x04\x00\x00\x00"s);
  // The parameter held before the read is dropped.
  const ReadResult read = ReadNested(bytes + "\xAA"s);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.param, nullptr);
  EXPECT_EQ(read.position, 4);
}

// Older records are shorter: what they lack keeps its default.
TEST(SpeedSourceParam, OlderShorterChunksKeepDefaults) {
  // An ac-spectrum chunk of 12 bytes holds only the channel.
  ReadResult read = ReadNested(U32(12) + U32(4) + U32(3) + "\x77\x77"s);
  ASSERT_TRUE(read.ok);
  const auto* spectrum = dynamic_cast<const m7100::SpeedSourceAcSpectrumParam*>(read.param.get());
  ASSERT_NE(spectrum, nullptr);
  EXPECT_EQ(spectrum->channel, 3u);
  EXPECT_EQ(spectrum->minSpeed, 0.0);
  EXPECT_EQ(spectrum->maxSpeed, kLargest);
  EXPECT_EQ(spectrum->minPeakRms, 0.0);
  EXPECT_EQ(read.position, 12);

  // An old tacho (ac signal) record without its channel word reads channel 0.
  read = ReadNested(U32(8) + U32(3) + U32(9));
  ASSERT_TRUE(read.ok);
  const auto* tacho = dynamic_cast<const m7100::SpeedSourceAcSignalParam*>(read.param.get());
  ASSERT_NE(tacho, nullptr);
  EXPECT_EQ(tacho->channel, 0u);
  EXPECT_EQ(read.position, 8);

  // A line-frequency record that stops before its gear coefficient.
  read = ReadNested(U32(20) + U32(8) + U32(2) + F64(0.5));
  ASSERT_TRUE(read.ok);
  const auto* lineFreq = dynamic_cast<const m7100::SpeedSourceSelfDetectionLineFreqParam*>(read.param.get());
  ASSERT_NE(lineFreq, nullptr);
  EXPECT_EQ(lineFreq->lineFreqChannel, 2u);
  EXPECT_EQ(lineFreq->minPeakRms, 0.5);
  EXPECT_EQ(lineFreq->gearCoef, 1.0);
}

TEST(SpeedSourceParam, NewerLongerChunksAreSkippedToTheirEnd) {
  // The known dc fields end at byte 12 while the chunk declares 20. The reader must move on to the
  // declared end, not stay behind the last field it knows.
  const ReadResult read = ReadNested(U32(20) + U32(2) + U32(6) + "NEWERFIELD\x00\x00"s + U32(99));
  ASSERT_TRUE(read.ok);
  const auto* dc = dynamic_cast<const m7100::SpeedSourceDcParam*>(read.param.get());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->channel, 6u);
  EXPECT_EQ(read.position, 20);
}

TEST(SpeedSourceParam, UnknownTypeCodeReadsAsCommonAndConsumesTheChunk) {
  // The length adds up to 4 + 4 + 8 + 4 = 20, and the last word lies outside the chunk. Since the
  // length alone tells where the payload ends, a reader can pass over a kind it does not know and
  // keep its place.
  const ReadResult read = ReadNested(U32(20) + U32(42) + F64(1.0) + U32(7) + U32(0xABCD));
  ASSERT_TRUE(read.ok);
  ASSERT_NE(read.param, nullptr);
  EXPECT_EQ(read.param->GetType(), m7100::kSpeedSourceCommon);
  EXPECT_EQ(read.position, 20);
}

TEST(SpeedSourceParam, DamagedChunksFailCleanly) {
  struct Case {
    const char* what;
    std::string bytes;
    int error;
  };
  // A length must be 4 for no parameter or at least 8 to hold a type code, so 1 and 6 are errors
  // in themselves. The fourth case declares 16 bytes but has 6. Eof is expected only where the
  // length word itself is cut off; later cuts count as a size error.
  const Case cases[] = {
      {"length without room for the type code", U32(6) + U32(5) + U32(0), m7100::StructSizeError},
      {"length 1", U32(1) + U32(5), m7100::StructSizeError},
      {"data end inside the payload", U32(36) + U32(4) + U32(1) + F64(2.0) + "\x00\x00"s, m7100::StructSizeError},
      {"data end inside the type code", U32(16) + "\x05\x00"s, m7100::StructSizeError},
      {"data end inside the length", "\x10\x00"s, m7100::Eof},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult read = ReadNested(c.bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, c.error);
    // A failed chunk read empties the holder, whereas text that fails to parse as JSON leaves the
    // held parameter in place.
    EXPECT_EQ(read.param, nullptr);
  }
  // A huge length is not taken at its word: nothing is allocated, the read fails at the end.
  const ReadResult huge = ReadNested(U32(0xFFFFFFF0u) + U32(5) + F64(3.0));
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.param, nullptr);
}

TEST(SpeedSourceParam, WriteFailureIsReported) {
  const auto param = Sample(4);
  // 20 bytes have room for the length, type code, channel and minimum speed, 4 + 4 + 4 + 8, but
  // not for the maximum speed.
  std::string block(20, '\0');  // too small for 36 bytes
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(block.data(), 20));
  EXPECT_FALSE(WriteSpeedSource(stream, param.get()));
  EXPECT_EQ(stream.GetError(), m7100::Eof);
}

TEST(SpeedSourceParam, Equality) {
  auto a = SpeedSourceParam::Create(7);
  auto b = SpeedSourceParam::Create(7);
  dynamic_cast<m7100::SpeedSourceSelfDetectionValueParam&>(*a).value = kNaN;
  dynamic_cast<m7100::SpeedSourceSelfDetectionValueParam&>(*b).value = kNaN;
  // Two NaN values count as equal, so a parameter holding NaN still equals its copy.
  EXPECT_TRUE(a->Equals(*b));
  dynamic_cast<m7100::SpeedSourceSelfDetectionValueParam&>(*b).minPeakRms = 0.5;
  EXPECT_FALSE(a->Equals(*b));

  auto signal = SpeedSourceParam::Create(3);
  auto spectrum = SpeedSourceParam::Create(4);
  dynamic_cast<m7100::SpeedSourceAcSignalParam&>(*signal).channel = 1;
  dynamic_cast<m7100::SpeedSourceAcSpectrumParam&>(*spectrum).channel = 1;
  // Both objects have channel 1, so only the kind tells them apart. The comparison is made from
  // both sides because Equals is virtual and each side may run a different override.
  EXPECT_FALSE(signal->Equals(*spectrum));
  EXPECT_FALSE(spectrum->Equals(*signal));

  // Kinds without fields are equal to their own kind only.
  EXPECT_TRUE(SpeedSourceParam::Create(0)->Equals(*SpeedSourceParam::Create(0)));
  EXPECT_FALSE(SpeedSourceParam::Create(0)->Equals(*SpeedSourceParam::Create(1)));

  // Every field of the widest kind takes part.
  const auto base = Sample(4);
  // Changes one field per pass on a fresh clone. The sample values are needed here: with the
  // default maximum speed, adding 1 to the largest double would leave it unchanged and hide the
  // difference.
  for (int field = 0; field < 4; ++field) {
    SCOPED_TRACE(field);
    auto changed = base->Clone();
    auto& s = dynamic_cast<m7100::SpeedSourceAcSpectrumParam&>(*changed);
    if (field == 0) s.channel += 1;
    if (field == 1) s.minSpeed += 1;
    if (field == 2) s.maxSpeed += 1;
    if (field == 3) s.minPeakRms += 1;
    EXPECT_FALSE(base->Equals(*changed));
    EXPECT_FALSE(changed->Equals(*base));
  }
}

TEST(SpeedSourceParam, CloneIsASeparateEqualObject) {
  const auto original = Sample(9);
  auto copy = original->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_TRUE(copy->Equals(*original));
  // Changing the copy and then looking at the original shows that the two share no state.
  dynamic_cast<m7100::SpeedSourceOtherCellParam&>(*copy).sourceId = 1;
  EXPECT_EQ(dynamic_cast<const m7100::SpeedSourceOtherCellParam&>(*original).sourceId, 1234u);
}

TEST(SpeedSourceParam, SerialisesAsCompactJson) {
  auto signal = SpeedSourceParam::Create(3);
  dynamic_cast<m7100::SpeedSourceAcSignalParam&>(*signal).channel = 1;
  // jsoncpp keeps object members sorted by name, which puts the channel before the type and makes
  // an exact text comparison possible.
  EXPECT_EQ(SerializeSpeedSourceParam(signal.get()), R"({"ac channel":1,"type":"ac signal"})");

  auto value = SpeedSourceParam::Create(5);
  dynamic_cast<m7100::SpeedSourceValueParam&>(*value).value = 25.0;
  const Json::Value object = ParseJson(SerializeSpeedSourceParam(value.get()));
  EXPECT_EQ(object["type"].asString(), "value");
  ASSERT_TRUE(object["value"].isNumeric());
  EXPECT_EQ(object["value"].asDouble(), 25.0);
  EXPECT_EQ(object.size(), 2u);

  const Json::Value lineFreq = ParseJson(SerializeSpeedSourceParam(Sample(8).get()));
  EXPECT_EQ(lineFreq["type"].asString(), "self detection line freq");
  // The line frequency channel travels under the member name value, the same name the value kind
  // uses for its speed, so the type decides how that member is read.
  EXPECT_EQ(lineFreq["value"].asUInt(), 4u);
  EXPECT_EQ(lineFreq["min peak rms"].asDouble(), 0.2);
  EXPECT_EQ(lineFreq["gear coef"].asDouble(), 2.5);

  EXPECT_EQ(SerializeSpeedSourceParam(nullptr), "");

  const UnnamedKind unnamed;
  EXPECT_EQ(SerializeSpeedSourceParam(&unnamed), R"({"extra":1,"type":"???"})");
}

TEST(SpeedSourceParam, EveryKindRoundTripsAsJson) {
  for (std::uint32_t code = 0; code < m7100::kSpeedSourceKindCount; ++code) {
    SCOPED_TRACE(code);
    const auto original = Sample(code);
    const std::string text = SerializeSpeedSourceParam(original.get());
    std::unique_ptr<SpeedSourceParam> read;
    // The text is printed on failure, since the code alone would not show which member was lost.
    ASSERT_TRUE(DeserializeSpeedSourceParam(text, read)) << text;
    ASSERT_NE(read, nullptr) << text;
    EXPECT_TRUE(read->Equals(*original)) << text;
  }
  // The largest double survives the text form.
  const auto defaults = SpeedSourceParam::Create(6);
  std::unique_ptr<SpeedSourceParam> read;
  ASSERT_TRUE(DeserializeSpeedSourceParam(SerializeSpeedSourceParam(defaults.get()), read));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(dynamic_cast<const m7100::SpeedSourceSelfDetectionIntervalParam&>(*read).maxSpeed, kLargest);
}

TEST(SpeedSourceParam, JsonMembersMissingOrMistypedKeepTheirFields) {
  std::unique_ptr<SpeedSourceParam> read;
  // The integer 3 is accepted for a double field, the text two is not accepted for the channel,
  // and -1 passes unchanged because no range is checked for the peak rms. The absent maximum speed
  // keeps its default.
  ASSERT_TRUE(DeserializeSpeedSourceParam(
      R"({"type":"ac spectrum","ac channel":"two","min speed":3,"min peak rms":-1})", read));
  const auto* s = dynamic_cast<const m7100::SpeedSourceAcSpectrumParam*>(read.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->channel, 0u);
  EXPECT_EQ(s->minSpeed, 3.0);
  EXPECT_EQ(s->maxSpeed, kLargest);
  EXPECT_EQ(s->minPeakRms, -1.0);

  // A negative channel is no unsigned value.
  ASSERT_TRUE(DeserializeSpeedSourceParam(R"({"type":"dc","dc channel":-2})", read));
  const auto* dc = dynamic_cast<const m7100::SpeedSourceDcParam*>(read.get());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->channel, 0u);

  // ReadJson on a value that is not an object changes nothing and does not throw.
  auto param = Sample(4);
  const auto before = param->Clone();
  Json::Value array(Json::arrayValue);
  array.append(1);
  param->ReadJson(array);
  param->ReadJson(Json::Value("text"));
  EXPECT_TRUE(param->Equals(*before));
  // WriteJson onto a value that is not an object makes it one.
  Json::Value target(5);
  param->WriteJson(target);
  ASSERT_TRUE(target.isObject());
  EXPECT_EQ(target["ac channel"].asUInt(), 1u);
}

TEST(SpeedSourceParam, UnknownJsonIsRejected) {
  // Parsed tells whether the text is valid JSON, not whether a parameter came out of it. Valid
  // JSON that names no kind returns true and clears the holder; invalid JSON returns false and
  // keeps it. Chunks differ here, as an unknown type code there yields the common kind.
  struct Case {
    const char* text;
    bool parsed;
  };
  const Case cases[] = {
      {R"({"type":"turbo","value":3})", true},  // names no kind
      {R"({"type":"???"})", true},              // the name of codes without one
      {R"({"type":"Value","value":3})", true},  // names compare exactly
      {R"({"value":3})", true},                 // no type
      {R"({"type":5})", true},                  // type is no text
      {R"([1,2])", true},                       // not an object
      {"42", true},
      {"abc", false},  // not JSON: the holder keeps its parameter
      {"", false},
      {R"({"type":"value")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The holder is filled anew for each case, so that clearing it and leaving it alone can be
    // told apart.
    std::unique_ptr<SpeedSourceParam> param = Sample(3);
    EXPECT_EQ(DeserializeSpeedSourceParam(c.text, param), c.parsed);
    if (c.parsed) {
      EXPECT_EQ(param, nullptr);
    } else {
      ASSERT_NE(param, nullptr);
      EXPECT_TRUE(param->Equals(*Sample(3)));
    }
  }
}
