/*
 * Stores, reads, compares and copies speed source parameters as binary chunks and as JSON. The
 * shared template methods walk a kind's fields through its VisitFields, and overloads chosen by
 * field type do the work on each one, so size, payload, JSON and comparison follow one field list.
 * Readers first take the type code or name, let Create make the object with its defaults, and then
 * have it fill its own fields. The functions at the end put the length and type code around the
 * payload.
 */
#include "datamodel/sensors/SpeedSourceParam.h"

#include <json/json.h>

#include <new>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/io/Chunk.h"
#include "core/io/JsonLayer.h"
#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"

namespace m7100 {

namespace {

// Kind names in code order; the reader takes the first name equal to "type".
constexpr const char* kTypeNames[kSpeedSourceKindCount] = {
    "common",
    "no speed",
    "dc",
    "ac signal",
    "ac spectrum",
    "value",
    "self detection interval",
    "self detection value",
    "self detection line freq",
    "other",
};

// Gives 4 for a std::uint32_t and 8 for a double. A field of another type stops the build here
// instead of getting a size that the chunk functions do not write.
template <class Field>
constexpr std::uint32_t FieldSize() {
  static_assert(std::is_same_v<Field, std::uint32_t> || std::is_same_v<Field, double>);
  return sizeof(Field);
}

// Only for object values: a const member lookup on anything else would throw.
const Json::Value& Member(const Json::Value& object, const char* name) {
  if (!object.isObject()) return Json::Value::nullSingleton();
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  return member ? *member : Json::Value::nullSingleton();
}

// One overload per field type lets the generic visitors below make the same call for every field.
// A new field type needs a version of each of these helpers.
bool ReadField(ChunkReader& reader, std::uint32_t& field) { return reader.ReadU32(field); }
bool ReadField(ChunkReader& reader, double& field) { return reader.ReadDouble(field); }
bool WriteField(Stream& stream, std::uint32_t field) { return stream.WriteU32(field); }
bool WriteField(Stream& stream, double field) { return stream.WriteDouble(field); }
bool ReadJsonField(const Json::Value& value, std::uint32_t& field) { return JsonGetUInt(value, field); }
bool ReadJsonField(const Json::Value& value, double& field) { return JsonGetDouble(value, field); }
void WriteJsonField(Json::Value& value, std::uint32_t field) { JsonSetUInt(value, field); }
void WriteJsonField(Json::Value& value, double field) { JsonSetDouble(value, field); }
bool FieldEqual(std::uint32_t a, std::uint32_t b) { return a == b; }
// Plain == would make a parameter holding NaN differ from its own clone.
bool FieldEqual(double a, double b) { return EqualOrBothNaN(a, b); }

template <class Kind>
std::unique_ptr<SpeedSourceParam> MakeKind() {
  return std::unique_ptr<SpeedSourceParam>(new (std::nothrow) Kind());
}

}  // namespace

// The cast relies on Kind deriving from this template with itself as argument; it makes the copy
// constructor of the full kind run, so the kind's own fields are copied too.
template <class Kind, std::uint32_t Code, bool CellOnly>
std::unique_ptr<SpeedSourceParam> SpeedSourceParamOf<Kind, Code, CellOnly>::Clone() const {
  return std::unique_ptr<SpeedSourceParam>(new (std::nothrow) Kind(static_cast<const Kind&>(*this)));
}

// Must equal what WriteChunk writes, since the chunk length is announced from it before the
// payload. The AC spectrum kind gives 4 + 3 * 8 = 28.
template <class Kind, std::uint32_t Code, bool CellOnly>
std::uint32_t SpeedSourceParamOf<Kind, Code, CellOnly>::GetPayloadSize() const {
  std::uint32_t size = 0;
  Kind::VisitFields(static_cast<const Kind&>(*this), [&size](const char*, const auto& field) {
    size += FieldSize<std::decay_t<decltype(field)>>();
  });
  return size;
}

template <class Kind, std::uint32_t Code, bool CellOnly>
bool SpeedSourceParamOf<Kind, Code, CellOnly>::WriteChunk(Stream& stream) const {
  bool ok = true;
  Kind::VisitFields(static_cast<const Kind&>(*this), [&](const char*, const auto& field) {
    // VisitFields cannot be stopped early, so after a failure the remaining fields are still
    // visited but && skips their writes.
    ok = ok && WriteField(stream, field);
  });
  return ok;
}

template <class Kind, std::uint32_t Code, bool CellOnly>
bool SpeedSourceParamOf<Kind, Code, CellOnly>::ReadChunk(ChunkReader& reader) {
  bool ok = true;
  Kind::VisitFields(static_cast<Kind&>(*this), [&](const char*, auto& field) {
    // Fields read before a failure keep their new values; the later ones are left alone.
    ok = ok && ReadField(reader, field);
  });
  return ok;
}

template <class Kind, std::uint32_t Code, bool CellOnly>
void SpeedSourceParamOf<Kind, Code, CellOnly>::ReadJson(const Json::Value& object) {
  Kind::VisitFields(static_cast<Kind&>(*this), [&object](const char* name, auto& field) {
    // The result is dropped on purpose: a missing member arrives as the null value, and the field
    // then keeps what it had.
    ReadJsonField(Member(object, name), field);
  });
}

template <class Kind, std::uint32_t Code, bool CellOnly>
void SpeedSourceParamOf<Kind, Code, CellOnly>::WriteJson(Json::Value& object) const {
  // Members can only be set on an object (jsoncpp throws otherwise).
  if (!object.isObject()) object = Json::Value(Json::objectValue);
  Kind::VisitFields(static_cast<const Kind&>(*this), [&object](const char* name, const auto& field) {
    WriteJsonField(object[name], field);
  });
}

// VisitFields walks one object at a time, so the other's values are first collected by position.
// Both sides are the same kind, so entry i always holds the type that std::get asks for.
template <class Kind, std::uint32_t Code, bool CellOnly>
bool SpeedSourceParamOf<Kind, Code, CellOnly>::Equals(const SpeedSourceParam& other) const {
  const auto* same = dynamic_cast<const Kind*>(&other);
  if (!same) return false;
  // The other object's fields in payload order, then this object's compared with them.
  std::vector<std::variant<std::uint32_t, double>> others;
  Kind::VisitFields(*same, [&others](const char*, const auto& field) { others.emplace_back(field); });
  bool equal = true;
  std::size_t i = 0;
  Kind::VisitFields(static_cast<const Kind&>(*this), [&](const char*, const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    // After the first difference && also skips i++, which does no harm because no entry is read
    // any more.
    equal = equal && FieldEqual(field, std::get<Field>(others[i++]));
  });
  return equal;
}

// The template's methods are defined only in this source file, so each kind must be instantiated
// here for other sources to link. A new kind also needs a case in Create, an entry in kTypeNames
// and a higher kSpeedSourceKindCount.
template class SpeedSourceParamOf<SpeedSourceCommonParam, kSpeedSourceCommon, false>;
template class SpeedSourceParamOf<SpeedSourceNoSpeedParam, kSpeedSourceNoSpeed, false>;
template class SpeedSourceParamOf<SpeedSourceDcParam, kSpeedSourceDc, false>;
template class SpeedSourceParamOf<SpeedSourceAcSignalParam, kSpeedSourceAcSignal, false>;
template class SpeedSourceParamOf<SpeedSourceAcSpectrumParam, kSpeedSourceAcSpectrum, false>;
template class SpeedSourceParamOf<SpeedSourceValueParam, kSpeedSourceValue, false>;
template class SpeedSourceParamOf<SpeedSourceSelfDetectionIntervalParam, kSpeedSourceSelfDetectionInterval, true>;
template class SpeedSourceParamOf<SpeedSourceSelfDetectionValueParam, kSpeedSourceSelfDetectionValue, true>;
template class SpeedSourceParamOf<SpeedSourceSelfDetectionLineFreqParam, kSpeedSourceSelfDetectionLineFreq, true>;
template class SpeedSourceParamOf<SpeedSourceOtherCellParam, kSpeedSourceOtherCell, true>;

std::unique_ptr<SpeedSourceParam> SpeedSourceParam::Create(std::uint32_t type) {
  switch (type) {
    case kSpeedSourceNoSpeed: return MakeKind<SpeedSourceNoSpeedParam>();
    case kSpeedSourceDc: return MakeKind<SpeedSourceDcParam>();
    case kSpeedSourceAcSignal: return MakeKind<SpeedSourceAcSignalParam>();
    case kSpeedSourceAcSpectrum: return MakeKind<SpeedSourceAcSpectrumParam>();
    case kSpeedSourceValue: return MakeKind<SpeedSourceValueParam>();
    case kSpeedSourceSelfDetectionInterval: return MakeKind<SpeedSourceSelfDetectionIntervalParam>();
    case kSpeedSourceSelfDetectionValue: return MakeKind<SpeedSourceSelfDetectionValueParam>();
    case kSpeedSourceSelfDetectionLineFreq: return MakeKind<SpeedSourceSelfDetectionLineFreqParam>();
    case kSpeedSourceOtherCell: return MakeKind<SpeedSourceOtherCellParam>();
    // Serves code 0 as well as unknown codes, so a null result means only a failed allocation.
    default: return MakeKind<SpeedSourceCommonParam>();
  }
}

const char* SpeedSourceTypeName(std::uint32_t type) {
  return type < kSpeedSourceKindCount ? kTypeNames[type] : nullptr;
}

void SpeedSourceParamToJson(const SpeedSourceParam& param, Json::Value& object) {
  // Replaces whatever the caller's value held, so no members of an earlier kind remain.
  object = Json::Value(Json::objectValue);
  const char* name = SpeedSourceTypeName(param.GetType());
  JsonSetString(object["type"], name ? name : "???");
  param.WriteJson(object);
}

std::unique_ptr<SpeedSourceParam> SpeedSourceParamFromJson(const Json::Value& object) {
  std::string type;
  if (!JsonGetString(Member(object, "type"), type)) return nullptr;
  for (std::uint32_t code = 0; code < kSpeedSourceKindCount; ++code) {
    // The match is exact, including case and spaces: "dc" gives code 2, while "DC" matches nothing
    // and ends in null.
    if (type != kTypeNames[code]) continue;
    std::unique_ptr<SpeedSourceParam> param = SpeedSourceParam::Create(code);
    if (param) param->ReadJson(object);
    return param;
  }
  return nullptr;
}

}  // namespace m7100

std::string SerializeSpeedSourceParam(const m7100::SpeedSourceParam* param) {
  if (!param) return {};
  Json::Value object;
  m7100::SpeedSourceParamToJson(*param, object);
  std::string text;
  JsonToCompactString(object, text);
  return text;
}

bool DeserializeSpeedSourceParam(const std::string& text, std::unique_ptr<m7100::SpeedSourceParam>& param) {
  Json::Value object;
  std::string errors;
  if (!JsonParseRange(text.data(), text.data() + text.size(), object, errors)) return false;
  param = m7100::SpeedSourceParamFromJson(object);
  return true;
}

namespace {

// The length counts its own four bytes, so a chunk holding nothing else has length 4.
constexpr std::uint32_t kEmptyChunk = 4;
constexpr std::uint32_t kChunkHead = 8;  // length and type code

}  // namespace

std::uint32_t SpeedSourceChunkSize(const m7100::SpeedSourceParam* param) {
  // A DC source takes 8 + 4 = 12 bytes, a no speed source just the 8 of the head.
  return param ? kChunkHead + param->GetPayloadSize() : kEmptyChunk;
}

bool WriteSpeedSource(m7100::Stream& stream, const m7100::SpeedSourceParam* param) {
  ChunkWriter writer;
  if (!writer.Begin(stream, SpeedSourceChunkSize(param))) return false;
  // The type code goes first because the reader needs it to choose the kind before reading the
  // payload.
  if (param && !(stream.WriteU32(param->GetType()) && param->WriteChunk(stream))) return false;
  return writer.End();
}

bool ReadSpeedSource(m7100::Stream& stream, std::unique_ptr<m7100::SpeedSourceParam>& param) {
  param.reset();
  ChunkReader reader;
  if (!reader.Begin(stream)) return false;
  const std::uint32_t length = reader.Length();
  // Length 0 succeeds without End, while length 4 still has to close the chunk.
  if (length == kEmptyChunk || length == 0) return length == 0 || reader.End();
  // Catches lengths 1 to 3 and 5 to 7, which cannot hold the type code.
  if (length < kChunkHead) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  std::uint32_t type = m7100::kSpeedSourceCommon;
  if (!reader.ReadU32(type)) return false;
  std::unique_ptr<m7100::SpeedSourceParam> read = m7100::SpeedSourceParam::Create(type);
  // With a failed allocation the payload is not read, but the chunk is still closed, and the call
  // succeeds with a null param.
  if (read && !read->ReadChunk(reader)) return false;
  if (!reader.End()) return false;
  // Handed over only after the chunk has closed, so on every failure param stays null instead of
  // holding a half-read object.
  param = std::move(read);
  return true;
}
