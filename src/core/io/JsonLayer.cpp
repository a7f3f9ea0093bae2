#include "core/io/JsonLayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <sstream>

#include <json/json.h>

#include "core/fs/SafeSave.h"
#include "core/text/FileTexts.h"
#include "core/text/TextConversion.h"
#include "core/values/FileTimes.h"
#include "platform/base/CodePage.h"
#include "platform/base/CrtFile.h"

namespace {

// The parser throws on input nested deeper than its limit; that is a syntax error too.
bool ParseWithDefaults(const char* begin, const char* end, Json::Value& value, std::string& errors) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    return reader->parse(begin, end, &value, &errors);
  } catch (const std::exception& e) {
    errors = e.what();
    return false;
  }
}

// JSON has no number for NaN or the infinities; they are stored as these texts.
constexpr char kNaNText[] = "NaN";
constexpr char kInfinityText[] = "Infinity";
constexpr char kMinusInfinityText[] = "-Infinity";

// A missing member, looked up in a constant value, is jsoncpp's one shared null; a null
// written in the text is a value of its own.
bool IsStoredNull(const Json::Value& value) { return value.isNull() && &value != &Json::Value::nullSingleton(); }

// A number, one of the texts of the non-finite values, or a stored null: the way NaN was
// written before the texts.
bool GetNumber(const Json::Value& value, double& out) {
  if (value.isNumeric()) {
    out = value.asDouble();
    return true;
  }
  if (IsStoredNull(value)) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (!value.isString()) return false;
  const std::string text = value.asString();
  if (text == kNaNText) {
    out = std::numeric_limits<double>::quiet_NaN();
  } else if (text == kInfinityText) {
    out = std::numeric_limits<double>::infinity();
  } else if (text == kMinusInfinityText) {
    out = -std::numeric_limits<double>::infinity();
  } else {
    return false;
  }
  return true;
}

void SetNumber(Json::Value& value, double x) {
  if (std::isnan(x)) {
    value = Json::Value(kNaNText);
  } else if (std::isinf(x)) {
    value = Json::Value(x > 0 ? kInfinityText : kMinusInfinityText);
  } else {
    value = Json::Value(x);
  }
}

bool PathExists(const wchar_t* path) { return path && _waccess(path, 0) == 0; }

// The longest prefix of the UTF-8 text that fits capacity - 1 bytes without cutting a
// character in two.
std::size_t Utf8PrefixLength(const std::string& text, std::size_t capacity) {
  const std::size_t whole = std::strlen(text.c_str());
  if (capacity == 0) return 0;
  if (whole <= capacity - 1) return whole;
  std::size_t length = capacity - 1;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// The bytes up to the end of the file or to a byte 0xFF, which UTF-8 never holds.
// False when the stream failed.
bool ReadUpToFF(FILE* file, std::string& content) {
  char chunk[16384];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
    const void* stop = std::memchr(chunk, 0xFF, n);
    if (stop) {
      content.append(chunk, static_cast<std::size_t>(static_cast<const char*>(stop) - chunk));
      return true;
    }
    content.append(chunk, n);
    if (n < sizeof chunk) return !std::ferror(file);
  }
}

}  // namespace

bool JsonGetInt(const Json::Value& value, std::int32_t& out) {
  if (!value.isInt()) return false;
  out = value.asInt();
  return true;
}

bool JsonGetUInt(const Json::Value& value, std::uint32_t& out) {
  if (!value.isUInt()) return false;
  out = value.asUInt();
  return true;
}

bool JsonGetFloat(const Json::Value& value, float& out) {
  double number = 0.0;
  if (!GetNumber(value, number)) return false;
  out = static_cast<float>(number);
  return true;
}

bool JsonGetDouble(const Json::Value& value, double& out) { return GetNumber(value, out); }

bool JsonGetString(const Json::Value& value, std::string& out) {
  if (!value.isString()) return false;
  out = pm::RepairUtf8(value.asString());
  return true;
}

bool JsonGetBool(const Json::Value& value, bool& out) {
  if (!value.isBool()) return false;
  out = value.asBool();
  return true;
}

bool JsonGetFileTime(const Json::Value& value, FILETIME& out) {
  if (!value.isObject()) return true;
  std::uint32_t half = 0;
  if (JsonGetUInt(value["low"], half)) out.dwLowDateTime = half;
  if (JsonGetUInt(value["high"], half)) out.dwHighDateTime = half;
  return true;
}

void JsonSetInt(Json::Value& value, std::int32_t x) { value = Json::Value(static_cast<Json::Int>(x)); }

void JsonSetUInt(Json::Value& value, std::uint32_t x) { value = Json::Value(static_cast<Json::UInt>(x)); }

void JsonSetFloat(Json::Value& value, float x) { SetNumber(value, static_cast<double>(x)); }

void JsonSetDouble(Json::Value& value, double x) { SetNumber(value, x); }

void JsonSetString(Json::Value& value, const std::string& x) { value = Json::Value(x); }

void JsonSetBool(Json::Value& value, bool x) { value = Json::Value(x); }

void JsonSetFileTime(Json::Value& value, const FILETIME& t) {
  std::ostringstream text;
  text.fill('0');
  WriteFileTime(text, t);
  Json::Value object(Json::objectValue);
  object["low"] = static_cast<Json::UInt>(t.dwLowDateTime);
  object["high"] = static_cast<Json::UInt>(t.dwHighDateTime);
  object["text"] = text.str();
  value = std::move(object);
}

bool JsonCodedText::Read(const Json::Value& value) {
  if (!value.isString()) return false;
  if (codePage_) *codePage_ = CP_UTF8;
  const std::string text = pm::RepairUtf8(value.asString());
  // A binding without room takes nothing: even the terminator would lie past it.
  if (capacity_ > 0) CopyStringTruncate(buffer_, Utf8PrefixLength(text, capacity_) + 1, text.c_str());
  return true;
}

void JsonCodedText::Write(Json::Value& value) const {
  const std::string text(buffer_ ? buffer_ : "", buffer_ ? strnlen(buffer_, capacity_) : 0);
  if (!codePage_ || *codePage_ == CP_UTF8) {
    value = Json::Value(text);
    return;
  }
  std::string utf8;
  if (!ConvertCodePage(text.c_str(), *codePage_, utf8, CP_UTF8)) utf8.clear();
  value = Json::Value(utf8);
}

void JsonParseString(const std::string& text, Json::Value& value) {
  std::string errors;
  ParseWithDefaults(text.data(), text.data() + text.size(), value, errors);
}

bool JsonParseRange(const char* begin, const char* end, Json::Value& value, std::string& errors) {
  if (!begin || !end || end < begin) {
    errors = "no text to parse";
    return false;
  }
  return ParseWithDefaults(begin, end, value, errors);
}

void JsonToCompactString(const Json::Value& value, std::string& text) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  text = Json::writeString(builder, value);
}

const Json::Value& JsonMemberByNumber(const Json::Value& value, int n) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  const std::string key = std::to_string(n);
  const Json::Value* member = value.find(key.data(), key.data() + key.size());
  return member ? *member : Json::Value::nullSingleton();
}

Json::Value& JsonMemberByNumber(Json::Value& value, int n) {
  if (!value.isNull() && !value.isObject()) value = Json::Value(Json::objectValue);
  return value[std::to_string(n)];
}

m7100::Ret JsonLoadFile(const wchar_t* path, Json::Value& value, std::string& errors, bool mustExist) {
  if (!mustExist && !PathExists(path)) return m7100::NoError;
  FILE* file = path ? _wfsopen(path, L"r", _SH_DENYNO) : nullptr;
  if (!file) return m7100::FileDescriptor;
  std::string content;
  const bool readOk = ReadUpToFF(file, content);
  std::fclose(file);
  if (!readOk) return m7100::Read;
  if (!ParseWithDefaults(content.data(), content.data() + content.size(), value, errors))
    return m7100::CompatibilityError;
  return m7100::NoError;
}

m7100::Ret JsonSaveFile(const wchar_t* path, const Json::Value& value) {
  FILE* file = path ? _wfsopen(path, L"w", _SH_DENYNO) : nullptr;
  if (!file) return m7100::FileDescriptor;
  const std::string text = value.toStyledString();
  // A failure to write the buffer out may show only at the flush or the close.
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  ok = !std::ferror(file) && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok ? m7100::NoError : m7100::Write;
}

std::string JsonFileText(const Json::Value& value) {
  // The bytes a text stream would write: every line feed as CR LF.
  const std::string styled = value.toStyledString();
  std::string text;
  text.reserve(styled.size() + styled.size() / 16);
  for (char c : styled) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

m7100::Ret JsonSafeSaveFile(const wchar_t* path, const Json::Value& value) {
  if (!path) return m7100::FileDescriptor;
  return SafeSaveFile(path, JsonFileText(value)) ? m7100::NoError : m7100::Write;
}
