/*
 * Reads and writes typed values as text in an INI file. Each reader fetches the text through one
 * private function that limits its length, parses it, and falls back to the caller's default when
 * the text does not parse. Numbers are parsed from the start of the text and whatever follows them
 * is ignored. The writers format their value so that the matching reader understands it, and
 * return the result of the write.
 */
#include "settings/IniValues.h"

#include <cwchar>
#include <limits>

#include "core/io/Config.h"
#include "core/io/ConfigValueText.h"
#include "core/text/TextConversion.h"
#include "platform/base/TextCodec.h"
#include "platform/base/IniFile.h"

namespace {

// Buffer sizes of the direct readers, in characters with the terminator: a longer value
// is cut to one less, as the private-profile reader cuts it.
constexpr std::size_t kNumberBuffer = 256;
constexpr std::size_t kTextBuffer = 1024;

// The stored value cut to the reader's buffer; the empty text when the key is missing.
std::wstring ReadValue(const wchar_t* section, const wchar_t* key, const wchar_t* path, std::size_t buffer) {
  // The empty fallback makes a missing key and an empty value look the same, so both lead to the
  // reader's default. One character is left for the terminator: a buffer of 256 keeps 255.
  return pm::CutToUtf16Length(IniRead(section, key, L"", path).str(), buffer - 1);
}

// The white space "%d" skips in the "C" locale.
bool IsScanSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One "%d" field at p, as swscanf reads it: white space skipped, an optional sign, at
// least one digit; p ends after the last digit. False when there is no number or it lies
// outside the 32-bit range (where the C library's result is undefined).
bool ScanInt(const wchar_t*& p, int& value) {
  while (IsScanSpace(*p)) ++p;
  bool negative = false;
  // The digits must follow the sign directly, so "-5" is read and "- 5" is refused.
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  if (*p < L'0' || *p > L'9') return false;
  long long v = 0;
  bool inRange = true;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    if (inRange) v = v * 10 + (*p - L'0');
    // The limit is one above the largest int, so that -2147483648 still passes; the check after
    // the loop refuses the positive 2147483648. Beyond the limit v no longer grows, so it cannot
    // overflow, but the loop still moves p past the remaining digits.
    if (v > 0x80000000LL) inRange = false;
  }
  if (negative) v = -v;
  if (!inRange || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

// Returns -1 for a character that is no hex digit, the terminator included, which is what ends the
// loops in ScanHex.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// One "%x" field: white space, an optional sign and "0x", at least one hex digit.
bool ScanHex(const wchar_t* p, DWORD& value) {
  while (IsScanSpace(*p)) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  // The prefix is skipped only when a hex digit follows it. "0x1F" gives 31, while "0xg" stops
  // after its zero and gives 0.
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexDigit(p[2]) >= 0) p += 2;
  if (HexDigit(*p) < 0) return false;
  unsigned long long v = 0;
  for (; HexDigit(*p) >= 0; ++p) {
    v = v * 16 + static_cast<unsigned>(HexDigit(*p));
    // Testing after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit value cannot wrap.
    if (v > 0xFFFFFFFFULL) return false;
  }
  // A minus sign wraps around in 32 bits: "-1" gives 0xFFFFFFFF.
  value = static_cast<DWORD>(negative ? 0u - static_cast<DWORD>(v) : static_cast<DWORD>(v));
  return true;
}

template <class Real>
Real ReadReal(const wchar_t* section, const wchar_t* key, Real defaultValue, const wchar_t* path) {
  const std::wstring text = ReadValue(section, key, path, kNumberBuffer);
  wchar_t* end = nullptr;
  const double value = std::wcstod(text.c_str(), &end);
  // wcstod leaves end at the start when it finds no number, which tells such a text from a stored
  // 0. "1.5 V" gives 1.5.
  return end == text.c_str() ? defaultValue : static_cast<Real>(value);
}

BOOL WriteFormatted(const wchar_t* section, const wchar_t* key, const CString& text, const wchar_t* path) {
  return IniWrite(section, key, text, path);
}

}  // namespace

bool ParseLeadingInt(const wchar_t* text, int& value) {
  if (!text) return false;
  const wchar_t* p = text;
  return ScanInt(p, value);
}

// Takes three numbers from 0 to 255, as in "255;128;0". A blank after a separator is accepted, one
// before it is not: "1; 2;3" parses and "1 ;2;3" fails. The colour is assigned only once all three
// parts are valid, so a failure leaves it unchanged.
bool ParseRgbText(const wchar_t* text, COLORREF& colour) {
  if (!text) return false;
  const wchar_t* p = text;
  int c[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && *p++ != L';') return false;  // the separator follows the number directly
    if (!ScanInt(p, c[i]) || c[i] < 0 || c[i] > 255) return false;
  }
  colour = RGB(static_cast<BYTE>(c[0]), static_cast<BYTE>(c[1]), static_cast<BYTE>(c[2]));
  return true;
}

COLORREF ReadIniRgb(const wchar_t* section, const wchar_t* key, COLORREF defaultValue, const wchar_t* path) {
  COLORREF colour = defaultValue;
  return ParseRgbText(ReadValue(section, key, path, kNumberBuffer).c_str(), colour) ? colour : defaultValue;
}

// Writes red, green and blue in the order ParseRgbText expects, without blanks.
CString FormatRgbText(COLORREF colour) {
  CString text;
  text.Format(L"%d;%d;%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

BOOL WriteIniRgb(const wchar_t* section, const wchar_t* key, COLORREF colour, const wchar_t* path) {
  return IniWrite(section, key, FormatRgbText(colour), path);
}

int ReadIniInt(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path) {
  int value = defaultValue;
  return ParseLeadingInt(ReadValue(section, key, path, kNumberBuffer).c_str(), value) ? value : defaultValue;
}

// The whole value has to be one of the four words, in any case. Numbers are not understood, so "1"
// gives the default.
bool ReadIniBool(const wchar_t* section, const wchar_t* key, bool defaultValue, const wchar_t* path) {
  const CString text(ReadValue(section, key, path, kNumberBuffer));
  if (text.CompareNoCase(L"on") == 0 || text.CompareNoCase(L"true") == 0) return true;
  if (text.CompareNoCase(L"off") == 0 || text.CompareNoCase(L"false") == 0) return false;
  return defaultValue;
}

int ReadIniIndex(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path, int count) {
  const int value = ReadIniInt(section, key, defaultValue, path);
  // An index out of range becomes 0, not the default: with count 3 and default 2, a stored 5 gives
  // 0. The default passes the same test, so the result is a valid index whenever count is
  // positive.
  return value >= 0 && value < count ? value : 0;
}

CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, const wchar_t* path) {
  std::wstring text = ReadValue(section, key, path, kTextBuffer);
  // An empty stored value counts as missing, so an empty text cannot override a default that has
  // content. The default is cut to the same 1023 characters as a stored value.
  if (text.empty()) text = pm::CutToUtf16Length(defaultText ? defaultText : L"", kTextBuffer - 1);
  return CString(text);
}

DWORD ReadIniHex(const wchar_t* section, const wchar_t* key, DWORD defaultValue, const wchar_t* path) {
  DWORD value = defaultValue;
  return ScanHex(ReadValue(section, key, path, kNumberBuffer).c_str(), value) ? value : defaultValue;
}

float ReadIniFloat(const wchar_t* section, const wchar_t* key, float defaultValue, const wchar_t* path) {
  return ReadReal(section, key, defaultValue, path);
}

double ReadIniDouble(const wchar_t* section, const wchar_t* key, double defaultValue, const wchar_t* path) {
  return ReadReal(section, key, defaultValue, path);
}

void ReadIniUtf8(const wchar_t* section, const wchar_t* key, char* buffer, std::size_t bufferSize,
                 const char* defaultText, const wchar_t* path) {
  const std::wstring text = ReadValue(section, key, path, kTextBuffer);
  // The length limit applies to the stored wide text before its conversion. The default is already
  // UTF-8 and goes to the copy as it is, with bufferSize passed along as the limit there.
  const std::string utf8 = text.empty() ? std::string(defaultText ? defaultText : "") : pm::WideToUtf8(text);
  CopyUtf8ToBuffer(utf8, buffer, bufferSize);
}

BOOL WriteIniBool(const wchar_t* section, const wchar_t* key, bool value, const wchar_t* path) {
  return WriteFormatted(section, key, value ? L"on" : L"off", path);
}

BOOL WriteIniInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* path) {
  CString text;
  text.Format(L"%d", value);
  return WriteFormatted(section, key, text, path);
}

BOOL WriteIniHex(const wchar_t* section, const wchar_t* key, DWORD value, const wchar_t* path) {
  CString text;
  // Lower-case digits without a prefix, so 255 is stored as "ff"; ScanHex does not need the "0x".
  text.Format(L"%x", value);
  return WriteFormatted(section, key, text, path);
}

BOOL WriteIniFloat(const wchar_t* section, const wchar_t* key, float value, const wchar_t* path) {
  CString text;
  // Six places after the point: 0.1234567 is stored as "0.123457".
  text.Format(L"%f", static_cast<double>(value));
  return WriteFormatted(section, key, text, path);
}

BOOL WriteIniDouble(const wchar_t* section, const wchar_t* key, double value, const wchar_t* path) {
  CString text;
  // 17 significant digits are enough to get the same double back, so 32 lose nothing. The general
  // form keeps short values short: 0.5 is stored as "0.5".
  text.Format(L"%.32g", value);
  return WriteFormatted(section, key, text, path);
}

BOOL WriteIniString(const wchar_t* section, const wchar_t* key, const char* utf8, const wchar_t* path) {
  // A null pointer is written as an empty text, which ReadIniString and ReadIniUtf8 later treat as
  // a missing value.
  return WriteFormatted(section, key, CString(pm::Utf8ToWide(utf8 ? utf8 : "")), path);
}
