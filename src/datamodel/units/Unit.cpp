#include "datamodel/units/Unit.h"

#include <json/json.h>

#include <cstring>

#include "core/io/Chunk.h"
#include "core/io/JsonLayer.h"
#include "core/io/Stream.h"
#include "core/text/TextConversion.h"

namespace m7100 {

namespace {

std::uint32_t RowId(std::uint32_t id) { return id > kMaxUnitId ? kUnitNone : id; }

std::size_t NameLength(const char* name) { return strnlen(name, kUnitNameSize); }

// Byte for byte up to the terminator; a name filling all 20 bytes ends there.
bool SameName(const Unit& a, const Unit& b) { return std::strncmp(a.name, b.name, kUnitNameSize) == 0; }

// Two user units name the same unit when their names read as the same text. The JSON
// form keeps only the text (read back as UTF-8), so a name saved from another code page
// must still compare equal; an empty name is the same in every code page.
bool SameUserText(const Unit& a, const Unit& b) {
  if (a.codePage == b.codePage) return SameName(a, b);
  return a.ToWString() == b.ToWString();
}

// At most 19 bytes, so that the 20th stays zero; the rest of the field is cleared.
void SetName(Unit& unit, const char* text) {
  std::memset(unit.name, 0, kUnitNameSize);
  CopyStringTruncate(unit.name, kUnitNameSize, text);
}

}  // namespace

void Unit::Init(std::uint32_t prefixIndex, std::uint32_t unitId) { *this = Unit(unitId, prefixIndex); }

void Unit::SetUserName(const wchar_t* text) {
  CStringA bytes;
  ConvertTextToMultiByte(text ? text : L"", CP_ACP, bytes);
  SetUserName(bytes.GetString(), 0);
}

void Unit::SetUserName(const char* text, UINT textCodePage) {
  if (!text) return;
  id = kUnitUser;
  prefix = kNoPrefix;
  codePage = textCodePage;
  SetName(*this, text);
}

bool Unit::operator==(const Unit& other) const {
  if (IsUser() || other.IsUser()) return IsUser() && other.IsUser() && SameUserText(*this, other);
  return RowId(id) == RowId(other.id) && prefix == other.prefix;
}

bool Unit::Is(std::uint32_t unitId, std::uint32_t prefixIndex) const {
  return RowId(id) == RowId(unitId) && prefix == prefixIndex;
}

bool Unit::IsNone() const { return RowId(id) == kUnitNone; }

std::string Unit::UserName() const { return std::string(name, NameLength(name)); }

int Unit::GetQuantity() const { return GetUnitTableEntry(id).quantity; }

bool Unit::IsLengthOrVoltage() const {
  const int quantity = GetQuantity();
  return quantity == QuantityLength || quantity == QuantityVoltage;
}

bool Unit::IsInSystem(int system) const {
  const int own = GetUnitTableEntry(id).system;
  return system == SystemBoth || own == SystemBoth || own == system;
}

CStringA Unit::ToString() const {
  if (IsUser()) return CStringA(UserName());
  const char* symbol = GetUnitTableEntry(id).symbol;
  if (prefix == kNoPrefix) return CStringA(symbol);
  CStringA text(GetPrefixChar(prefix));
  text += symbol;
  return text;
}

CString Unit::ToWString() const {
  if (IsUser()) {
    CString text;
    // The converter retries in the ANSI code page; when that fails too the text stays empty.
    ConvertMultiByteToText(UserName().c_str(), codePage, text);
    return text;
  }
  const wchar_t* display = GetUnitTableEntry(id).display;
  if (prefix == kNoPrefix) return CString(display);
  CString text(GetPrefixText(prefix));
  text += display;
  return text;
}

double Unit::GetDbReference() const {
  const std::map<std::wstring, double>& user = UserDbReferenceMap();
  const double multiplier = GetPrefixMultiplier(prefix);
  if (!user.empty()) {
    auto found = user.find(ToWString().str());
    if (found != user.end() && found->second > 0.0) return found->second;
    found = user.find(GetUnitTableEntry(id).display);
    if (found != user.end() && found->second > 0.0) return found->second / multiplier;
  }
  return GetUnitTableEntry(id).dbReference / multiplier;
}

bool Unit::WriteChunk(Stream& stream) const {
  ChunkWriter writer;
  if (!writer.Begin(stream, GetSize()) || !stream.WriteU32(id) || !stream.WriteU32(prefix)) return false;
  for (char c : name)
    if (!stream.WriteU8(static_cast<std::uint8_t>(c))) return false;
  return stream.WriteU32(codePage) && writer.End();
}

bool Unit::ReadChunk(Stream& stream) {
  *this = Unit();
  ChunkReader reader;
  if (!reader.Begin(stream) || !reader.ReadU32(id) || !reader.ReadU32(prefix)) return false;
  return reader.ReadByteRun(reinterpret_cast<std::uint8_t*>(name), kUnitNameSize) && reader.ReadU32(codePage) &&
         reader.End();
}

void Unit::WriteJson(Json::Value& object) const {
  object["id"] = Json::Value(id);
  object["prefix"] = Json::Value(prefix);
  Unit copy = *this;  // the text binding works on a writable buffer
  JsonCodedText(copy.name, kUnitNameSize, &copy.codePage).Write(object["user"]);
}

bool Unit::ReadJson(const Json::Value& object) {
  if (!object.isObject()) return false;
  JsonGetUInt(object["id"], id);
  JsonGetUInt(object["prefix"], prefix);
  return JsonCodedText(name, kUnitNameSize, &codePage).Read(object["user"]);
}

}  // namespace m7100
