#pragma once
// Texts of the file formats and project code: wide text to and from narrow text in a
// Windows code page, bounded formatting into fixed buffers, comparisons and the
// recognition of folder names made of a time stamp.
//
// Code page 0 is the ANSI code page here (1252). 65001 is UTF-8. A code page that no
// converter knows is replaced by the ANSI code page. Bad bytes never fail a conversion
// (see core/TextConversion.h): they come out as U+FFFD, and characters a code page
// cannot hold as '?'.

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>
#include <type_traits>

#include "core/text/TextConversion.h"  // also CopyStringTruncate, the bounded copy of these texts
#include "platform/base/Format.h"
#include "platform/base/WinTypes.h"

// A narrow text together with the code page its bytes are in.
struct CodedText {
  std::string text;
  UINT codePage = 0;
};

// The conversions leave the output as it was when they return false (a null text).
bool MultiByteToWString(const char* text, UINT codePage, std::wstring& out);
bool WideToMultiByte(const wchar_t* text, UINT codePage, std::string& out);
// Stores the code page, then the converted text.
bool WideToCodePage(const wchar_t* text, UINT codePage, CodedText& coded);
// Empty when the conversion fails.
std::string WideToUtf8(const wchar_t* text);
// Equal code pages copy the bytes unchanged.
bool ConvertCodePage(const char* text, UINT fromCodePage, std::string& out, UINT toCodePage);

// Copies the formatted text into the buffer: at most capacity - 1 characters and always a
// terminator (capacity 0 writes nothing). The number of characters written, or -1 when
// the text was cut or there was nothing to format into.
int CopyFormattedText(char* buffer, std::size_t capacity, const std::string& text);
int CopyFormattedWText(wchar_t* buffer, std::size_t capacity, const std::wstring& text);

template <class... A>
int FormatTextN(char* buffer, std::size_t capacity, const char* format, const A&... args) {
  if (!format) return CopyFormattedText(buffer, 0, std::string());
  return CopyFormattedText(buffer, capacity, pm::FormatA(format, args...));
}

template <class... A>
int FormatWTextN(wchar_t* buffer, std::size_t capacity, const wchar_t* format, const A&... args) {
  if (!format) return CopyFormattedWText(buffer, 0, std::wstring());
  return CopyFormattedWText(buffer, capacity, pm::FormatW(format, args...));
}

// Formatted scanning of a wide text, numeric conversions only ("%d", "%u", "%f", "%lf",
// literal characters): the C library reads "%s" and "%c" as narrow, unlike the Windows
// runtime, so texts are not scanned this way. The number of fields assigned; -1 for a
// null text or format.
template <class... A>
int ScanWText(const wchar_t* text, const wchar_t* format, A*... outputs) {
  static_assert((std::is_arithmetic_v<A> && ...), "only numbers are scanned");
  if (!text || !format) return -1;
  return std::swscanf(text, format, outputs...);
}

// Null equals only null.
bool TextEqual(const char* a, const char* b);
bool WTextEqual(const wchar_t* a, const wchar_t* b);
bool IsNullOrEmpty(const wchar_t* text);

// True when the name scans as six integers joined by underscores ("%d_%d_%d_%d_%d_%d");
// the values are not checked and text after the sixth number is not looked at.
bool IsTimeStampName(const wchar_t* name);
