#pragma once
// Conversions between wide text and narrow text (UTF-8 or a code page), and two small
// number readers.
//
// Code page 0 has two meanings in the program, one family of converters serves both:
// - MultiByteToText*/TextToMultiByte* read 0 as the code page of the loaded language
//   (CurrentCodePage());
// - ConvertMultiByteToText/ConvertTextToMultiByte take the code page as the platform
//   reads it, 0 being CP_ACP, the system's ANSI code page.
// Every conversion that fails in its code page (only a code page nobody knows fails) is
// repeated in CP_ACP. Broken input does not fail a conversion: undecodable bytes become
// U+FFFD, characters a code page cannot hold become '?'. So a UTF-8 text cut inside a
// character still reads, with U+FFFD in place of the cut character.

#include <cstddef>
#include <string_view>

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"

// The code page of the loaded language: 1252 until a language sets another.
UINT CurrentCodePage();
// 0 stands for 1252 here too.
void SetCurrentCodePage(UINT codePage);
// From the language's "CodePageNum" text: the number it gives, or 1252 when it gives no
// number other than 0 (missing, "0", not a number, negative).
void SetCurrentCodePageFromText(const wchar_t* text);

// Targets are left as they were when false is returned (null text).
bool ConvertMultiByteToText(const char* text, UINT codePage, CString& target);
bool ConvertTextToMultiByte(const wchar_t* text, UINT codePage, CStringA& target);

bool MultiByteToTextTo(const char* text, UINT codePage, CString& target);
CString MultiByteToText(const char* text, UINT codePage);
bool TextToMultiByteTo(const wchar_t* text, UINT codePage, CStringA& target);
CStringA TextToMultiByte(const wchar_t* text, UINT codePage);

CStringA TextToUtf8(const CString& text);
// The UTF-8 bytes of the text into a buffer of size bytes, cut at a character boundary
// so that at most size - 1 bytes and a zero byte are written; size 0 writes nothing.
void TextToUtf8Buffer(const CString& text, char* buffer, std::size_t size);
CString Utf8ToText(const char* utf8);
// The length of the longest prefix of at most maxBytes bytes that does not end inside a
// UTF-8 character.
std::size_t Utf8CutLength(std::string_view utf8, std::size_t maxBytes);
// Copies the text into a caller's buffer of bufferSize bytes, cut at a character
// boundary to fit with its terminator. Nothing is written into a buffer of size 0.
void CopyUtf8ToBuffer(std::string_view utf8, char* buffer, std::size_t bufferSize);

// A copy of a zero-terminated wide text; null gives an empty text.
CString WideToText(const wchar_t* text);
bool WideToTextTo(const wchar_t* text, CString& target);

void AppendSpaceIfNotEmpty(CString& text);

// Reads an unsigned 16-bit number as a wide string stream does (leading blanks skipped,
// trailing text ignored). Throws std::ios_base::failure when the text holds none: no
// digits, a value above 65535, a negative number or a null text.
unsigned short ParseUShort(const wchar_t* text);
// The C library's decimal reading (leading blanks, sign, digits; 0 without digits),
// with negative results and null giving 0 and values beyond int giving INT_MAX.
int ParseNonNegative(const wchar_t* text);

// Copies a zero-terminated text into a buffer of size bytes: at most size - 1 bytes and
// always a zero byte. Size 0 or a null buffer writes nothing; a null text copies as empty.
void CopyStringTruncate(char* buffer, std::size_t size, const char* text);
