/*
 * Reads and writes single values of one INI section by way of text. The typed readers fetch the
 * key's text and parse it, touching the caller's variable only on success, so it should hold the
 * default beforehand. The typed writers turn their value into text and all end in writeText, whose
 * result tells whether the write worked.
 */
#include "online/IniSection.h"

#include <sstream>
#include <utility>

#include "core/fs/AppPaths.h"
#include "core/io/Config.h"
#include "texts/NumberTexts.h"

namespace {

// The value at the start of the text, as a stream reads it.
template <class T>
bool Parse(const std::wstring& text, T& value) {
  // Only the start of the text has to fit: "12abc" read as an int gives 12, while "abc" is
  // refused.
  if (text.empty()) return false;
  std::wistringstream stream(text);
  // A failed extraction can still write to its target, zero for instance, so the caller's value is
  // set only after success.
  T parsed{};
  if (!(stream >> parsed)) return false;
  value = parsed;
  return true;
}

template <class T>
CString StreamText(T value) {
  std::wostringstream stream;
  stream << value;
  return CString(stream.str().c_str());
}

}  // namespace

IniSection::IniSection(std::wstring file, std::wstring section) : file_(std::move(file)), section_(std::move(section)) {}

std::wstring IniSection::text(const wchar_t* key) const {
  return IniRead(section_.c_str(), key, L"", file_.c_str()).str();
}

void IniSection::Read(const CString& key, std::wstring& value) const {
  value = ReadIniWString(section_.c_str(), key, value, file_.c_str());
}

void IniSection::readBool(const wchar_t* key, bool& value) const {
  long long number = 0;
  // Any number other than zero means true, so "2" sets the flag. A word such as "true" does not
  // parse and leaves it unchanged.
  if (Parse(text(key), number)) value = number != 0;
}

void IniSection::readInt(const wchar_t* key, int& value) const { Parse(text(key), value); }

void IniSection::readInt64(const wchar_t* key, std::int64_t& value) const {
  long long number = 0;
  if (Parse(text(key), number)) value = number;
}

void IniSection::readDouble(const wchar_t* key, double& value) const { Parse(text(key), value); }

void IniSection::readText(const wchar_t* key, CString& value) const {
  const std::wstring found = text(key);
  // An empty entry is treated like a missing one and cannot replace the caller's text.
  if (!found.empty()) value = CString(found.c_str());
}

bool IniSection::writeInt(const wchar_t* key, int value) const { return writeText(key, ValueToText(value)); }

bool IniSection::writeInt64(const wchar_t* key, std::int64_t value) const {
  return writeText(key, ValueToText(value));
}

bool IniSection::writeByte(const wchar_t* key, BYTE value) const { return writeText(key, ValueToText(value)); }

bool IniSection::writeDouble(const wchar_t* key, double value) const {
  return writeText(key, FormatNumber(value, 3, true, true, false, false));
}

bool IniSection::writeText(const wchar_t* key, const CString& value) const {
  return IniWrite(section_.c_str(), key, value.GetString(), file_.c_str()) != FALSE;
}

CString ValueToText(int value) { return StreamText(value); }
CString ValueToText(std::int64_t value) { return StreamText(static_cast<long long>(value)); }
// A stream writes a BYTE as a character, so 65 would come out as "A"; widened first, it gives
// "65".
CString ValueToText(BYTE value) { return StreamText(static_cast<unsigned>(value)); }
