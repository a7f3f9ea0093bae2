#pragma once
// The layer every JSON reader and writer of the program uses on top of jsoncpp: typed
// getters and setters, a FILETIME and a text in a code page as JSON, parsing, compact
// text, and whole files with result codes. Nothing here lets a jsoncpp exception out.
//
// Getters take the value only when it has the expected type; otherwise they return
// false and leave the output as it was, so a missing member keeps the reader's default.
// Setters replace the value with one of their type.
//
// Numbers: JSON has none for NaN and the infinities. They are written as the texts "NaN",
// "Infinity" and "-Infinity" and read back from them, and a null stored where a number
// belongs (how NaN was written before) reads as NaN. A missing member is told from a
// stored null only when the member is looked up in a constant value (operator[] const,
// find), which gives jsoncpp's shared null for it: read through constant values.
//
// Texts read from JSON are made valid UTF-8 on reading, any byte that is not part of a
// valid sequence taken as a character of the ANSI page (1252), so that what is read is
// what a save writes and a reload reads again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log/Ret.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace Json {
class Value;
}

// An integer in range, or a real without fraction in range.
bool JsonGetInt(const Json::Value& value, std::int32_t& out);
bool JsonGetUInt(const Json::Value& value, std::uint32_t& out);
// Any number, a text of a non-finite value, or a stored null (NaN).
bool JsonGetFloat(const Json::Value& value, float& out);
bool JsonGetDouble(const Json::Value& value, double& out);
// The text as valid UTF-8.
bool JsonGetString(const Json::Value& value, std::string& out);
bool JsonGetBool(const Json::Value& value, bool& out);
// An object's "low" and "high" members, each only when present and unsigned; always true.
bool JsonGetFileTime(const Json::Value& value, FILETIME& out);

void JsonSetInt(Json::Value& value, std::int32_t x);
void JsonSetUInt(Json::Value& value, std::uint32_t x);
void JsonSetFloat(Json::Value& value, float x);
void JsonSetDouble(Json::Value& value, double x);
void JsonSetString(Json::Value& value, const std::string& x);
void JsonSetBool(Json::Value& value, bool x);
// {"low": ..., "high": ..., "text": "YYYY-MM-DD hh:mm:ss"}; the text, without any
// time-zone change, is for people and is not read back.
void JsonSetFileTime(Json::Value& value, const FILETIME& t);

// A text field of a record bound for JSON: a narrow buffer of capacity bytes and,
// optionally, the field holding the code page of its bytes. JSON text is UTF-8.
class JsonCodedText {
 public:
  JsonCodedText(char* buffer, std::size_t capacity, UINT* codePage = nullptr)
      : buffer_(buffer), capacity_(capacity), codePage_(codePage) {}

  // A string value is made valid UTF-8, copied in, cut to the buffer at a character
  // boundary and always terminated, and the code page becomes UTF-8; anything else
  // changes nothing (false).
  bool Read(const Json::Value& value);
  // The buffer's text converted to UTF-8 (an empty string when that fails).
  void Write(Json::Value& value) const;

 private:
  char* buffer_;
  std::size_t capacity_;
  UINT* codePage_;
};

// Parse errors are dropped; the value then holds what the parser made of the text.
void JsonParseString(const std::string& text, Json::Value& value);
// False on a parse error, with the parser's messages in errors.
bool JsonParseRange(const char* begin, const char* end, Json::Value& value, std::string& errors);
// No indentation and no line breaks.
void JsonToCompactString(const Json::Value& value, std::string& text);

// The member whose key is the decimal text of n. The constant form gives a null value
// when it is missing or the value is not an object; the other form creates it, turning
// a value that is neither null nor an object into an empty object first.
const Json::Value& JsonMemberByNumber(const Json::Value& value, int n);
Json::Value& JsonMemberByNumber(Json::Value& value, int n);

// 0; 26 when the file cannot be opened (also a missing file that must exist); 25 on a
// read error; 27 on a syntax error, with the parser's messages in errors. A missing file
// that need not exist gives 0 and leaves the value untouched.
m7100::Ret JsonLoadFile(const wchar_t* path, Json::Value& value, std::string& errors, bool mustExist);
// Writes the value's styled text in place (no temporary file): 0, 26 when the file
// cannot be opened, 24 on a write error.
m7100::Ret JsonSaveFile(const wchar_t* path, const Json::Value& value);
// The bytes of the value as the files hold it: the styled text with CR LF line ends.
std::string JsonFileText(const Json::Value& value);
// The same text (CR LF line ends) saved through the document safe save (".tmp", old file
// to ".backup"); 24 when any step fails, the old file left as it was.
m7100::Ret JsonSafeSaveFile(const wchar_t* path, const Json::Value& value);
