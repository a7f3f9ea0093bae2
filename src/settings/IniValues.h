#pragma once
// Typed single values of any INI file, read and written by the private-profile rules
// (IniRead/IniWrite). A value that is missing or does not read as its type gives the
// default, so a damaged key never replaces what the caller holds.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// "red;green;blue", three decimal numbers 0..255 (blanks around them allowed); the
// default when the key is missing or the text is anything else.
COLORREF ReadIniRgb(const wchar_t* section, const wchar_t* key, COLORREF defaultValue, const wchar_t* path);
// Writes the colour as "red;green;blue". FALSE when the file cannot be written.
BOOL WriteIniRgb(const wchar_t* section, const wchar_t* key, COLORREF colour, const wchar_t* path);
// The integer the value starts with (blanks and a sign allowed before the digits); the
// default when missing, not a number or outside the 32-bit range.
int ReadIniInt(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path);
// "true" gives true, "false" and "off" give false (any case), anything else the default.
bool ReadIniBool(const wchar_t* section, const wchar_t* key, bool defaultValue, const wchar_t* path);
// ReadIniInt's value when it lies in [0, count), else 0.
int ReadIniIndex(const wchar_t* section, const wchar_t* key, int defaultValue, const wchar_t* path, int count);
CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, const wchar_t* path);

// The integer the text starts with, by the rule of ReadIniInt; false when there is none.
bool ParseLeadingInt(const wchar_t* text, int& value);
// "r;g;b" by the rule of ReadIniRgb; false when the text is anything else.
bool ParseRgbText(const wchar_t* text, COLORREF& colour);
// The colour as WriteIniRgb writes it.
CString FormatRgbText(COLORREF colour);
