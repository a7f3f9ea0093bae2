#include "settings/IniValues.h"

#include <cwctype>
#include <limits>

#include "core/Config.h"

namespace {

const wchar_t* SkipBlanks(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

// Reads an optionally signed decimal number at p; advances p past it.
bool ReadNumber(const wchar_t*& p, long long& value) {
  p = SkipBlanks(p);
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  if (*p < L'0' || *p > L'9') return false;
  long long v = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    v = v * 10 + (*p - L'0');
    if (v > 0xFFFFFFFFLL) return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool ParseLeadingInt(const wchar_t* text, int& value) {
  if (!text) return false;
  long long v = 0;
  const wchar_t* p = text;
  if (!ReadNumber(p, v)) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseRgbText(const wchar_t* text, COLORREF& colour) {
  if (!text) return false;
  const wchar_t* p = text;
  long long c[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!ReadNumber(p, c[i]) || c[i] < 0 || c[i] > 255) return false;
    p = SkipBlanks(p);
    if (i < 2 && *p++ != L';') return false;
  }
  if (*p != 0) return false;
  colour = RGB(static_cast<BYTE>(c[0]), static_cast<BYTE>(c[1]), static_cast<BYTE>(c[2]));
  return true;
}

COLORREF ReadIniRgb(const wchar_t* section, const wchar_t* key, COLORREF defaultValue, const wchar_t* path) {
  const CString text = IniRead(section, key, L"", path);
  COLORREF colour = defaultValue;
  return ParseRgbText(text, colour) ? colour : defaultValue;
}

CString FormatRgbText(COLORREF colour) {
  CString text;
  text.Format(L"%d;%d;%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

BOOL WriteIniRgb(const wchar_t* section, const wchar_t* key, COLORREF colour, const wchar_t* path) {
  return IniWrite(section, key, FormatRgbText(colour), path);
}

int ReadIniInt(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path) {
  const CString text = IniRead(section, key, L"", path);
  int value = defaultValue;
  return ParseLeadingInt(text, value) ? value : defaultValue;
}

bool ReadIniBool(const wchar_t* section, const wchar_t* key, bool defaultValue, const wchar_t* path) {
  std::wstring text = IniRead(section, key, L"", path).str();
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  if (text == L"true") return true;
  if (text == L"false" || text == L"off") return false;
  return defaultValue;
}

int ReadIniIndex(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path, int count) {
  const int value = ReadIniInt(section, key, defaultValue, path);
  return value >= 0 && value < count ? value : 0;
}

CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, const wchar_t* path) {
  return IniRead(section, key, defaultText ? defaultText : L"", path);
}
