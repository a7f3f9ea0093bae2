#pragma once
// Typed access to one section of one INI file, a key at a time. A read that finds no
// text, or a text that does not parse as the type, leaves the caller's value: defaults
// survive missing and damaged keys. Flags and bytes are stored as numbers.

#include <cstdint>
#include <string>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class IniSection {
 public:
  IniSection(std::wstring file, std::wstring section);

  void readBool(const wchar_t* key, bool& value) const;
  void readInt(const wchar_t* key, int& value) const;
  void readInt64(const wchar_t* key, std::int64_t& value) const;
  void readDouble(const wchar_t* key, double& value) const;
  void readText(const wchar_t* key, CString& value) const;
  // The key's text whatever it is: a missing key gives an empty value; the value passed in
  // stays only when the text read cannot be taken over.
  void Read(const CString& key, std::wstring& value) const;

  // False when the file could not be written.
  bool writeInt(const wchar_t* key, int value) const;
  bool writeInt64(const wchar_t* key, std::int64_t value) const;
  bool writeByte(const wchar_t* key, BYTE value) const;
  // Three significant digits.
  bool writeDouble(const wchar_t* key, double value) const;
  bool writeText(const wchar_t* key, const CString& value) const;

 private:
  std::wstring text(const wchar_t* key) const;

  std::wstring file_;
  std::wstring section_;
};

CString ValueToText(int value);
CString ValueToText(std::int64_t value);
CString ValueToText(BYTE value);
