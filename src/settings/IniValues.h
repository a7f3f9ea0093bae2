#pragma once
// Typed single values of any INI file, read and written by the private-profile rules
// (IniRead/IniWrite). A value that is missing or does not read as its type gives the
// default, so a damaged key never replaces what the caller holds. Numbers are scanned as
// swscanf scans them (white space before a number skipped, text after it ignored); the
// number and flag readers see at most 255 characters of the value, ReadIniString 1023.

#include <cstddef>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// "red;green;blue" as "%d;%d;%d": each number 0..255, each ';' right after its number;
// the default when the key is missing or the text does not read so.
COLORREF ReadIniRgb(const wchar_t* section, const wchar_t* key, COLORREF defaultValue, const wchar_t* path);
// Writes the colour as "red;green;blue". FALSE when the file cannot be written.
BOOL WriteIniRgb(const wchar_t* section, const wchar_t* key, COLORREF colour, const wchar_t* path);
// The integer the value starts with, as "%d" reads it; the default when missing, not a
// number or outside the 32-bit range.
int ReadIniInt(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path);
// The hexadecimal number the value starts with, as "%x" reads it (an optional "0x");
// the default when missing, not a number or wider than 32 bits.
DWORD ReadIniHex(const wchar_t* section, const wchar_t* key, DWORD defaultValue, const wchar_t* path);
// The real number the value starts with, as "%f" / "%lf" read it; the default when
// missing or not a number.
float ReadIniFloat(const wchar_t* section, const wchar_t* key, float defaultValue, const wchar_t* path);
double ReadIniDouble(const wchar_t* section, const wchar_t* key, double defaultValue, const wchar_t* path);
// "on" and "true" give true, "off" and "false" give false (any case); anything else,
// "1" and "0" included, gives the default.
bool ReadIniBool(const wchar_t* section, const wchar_t* key, bool defaultValue, const wchar_t* path);
// ReadIniInt's value (the default when the value is missing or no number) when it lies
// in [0, count), else 0.
int ReadIniIndex(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path, int count);
// The stored text; the default text when the value is empty or missing.
CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, const wchar_t* path);
// A non-empty value as UTF-8, else the narrow default, copied into the buffer of
// bufferSize bytes, cut at a character boundary to fit with its terminator.
void ReadIniUtf8(const wchar_t* section, const wchar_t* key, char* buffer, std::size_t bufferSize,
                 const char* defaultText, const wchar_t* path);

// Writers: the value's text into the file at once (created when missing). FALSE when
// the file cannot be written.
BOOL WriteIniBool(const wchar_t* section, const wchar_t* key, bool value, const wchar_t* path);  // "on"/"off"
BOOL WriteIniInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* path);
BOOL WriteIniHex(const wchar_t* section, const wchar_t* key, DWORD value, const wchar_t* path);
BOOL WriteIniFloat(const wchar_t* section, const wchar_t* key, float value, const wchar_t* path);  // "%f"
// "%.32g": every digit of the double, so that ReadIniDouble gives it back exactly.
BOOL WriteIniDouble(const wchar_t* section, const wchar_t* key, double value, const wchar_t* path);
// The UTF-8 text, stored as UTF-16.
BOOL WriteIniString(const wchar_t* section, const wchar_t* key, const char* utf8, const wchar_t* path);

// The integer the text starts with, by the rule of ReadIniInt; false when there is none.
bool ParseLeadingInt(const wchar_t* text, int& value);
// "r;g;b" by the rule of ReadIniRgb (text after the third number ignored); false when the
// text does not read so.
bool ParseRgbText(const wchar_t* text, COLORREF& colour);
// The colour as WriteIniRgb writes it.
CString FormatRgbText(COLORREF colour);
