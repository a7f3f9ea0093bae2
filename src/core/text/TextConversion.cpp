/*
 * Converts between wide and narrow text, cuts text to fit fixed buffers and reads numbers from
 * text. One process-wide value, the current code page, is shared: the MultiByteToText and
 * TextToMultiByte families put it in place of page 0 and then call the Convert functions, which
 * pass 0 on as it is. All code page conversions end in one helper that holds the null check and
 * the second attempt in CP_ACP.
 */
#include "core/text/TextConversion.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <ios>
#include <sstream>

namespace {

constexpr UINT kDefaultLanguageCodePage = 1252;

// Atomic because threads may convert while another sets the language; relaxed order is enough, as
// no other data is published along with the number.
std::atomic<UINT> g_currentCodePage{kDefaultLanguageCodePage};

// 0 means the language's code page.
UINT LanguageCodePage(UINT codePage) { return codePage == 0 ? CurrentCodePage() : codePage; }

// The conversion in the given page, else in CP_ACP; the platform fails only for a page
// it does not know.
template <class In, class Out, class Convert>
bool ConvertWithFallback(const In* text, UINT codePage, Out& target, Convert convert) {
  if (!text) return false;
  // The converter writes straight into the target's string, with no copy in between.
  if (convert(codePage, text, target.str())) return true;
  return convert(CP_ACP, text, target.str());
}

}  // namespace

UINT CurrentCodePage() { return g_currentCodePage.load(std::memory_order_relaxed); }

void SetCurrentCodePage(UINT codePage) {
  g_currentCodePage.store(codePage == 0 ? kDefaultLanguageCodePage : codePage, std::memory_order_relaxed);
}

void SetCurrentCodePageFromText(const wchar_t* text) {
  // A text without a usable number parses as 0, which the setter turns into 1252; "1250" is taken
  // as it stands.
  SetCurrentCodePage(static_cast<UINT>(ParseNonNegative(text)));
}

bool ConvertMultiByteToText(const char* text, UINT codePage, CString& target) {
  return ConvertWithFallback(text, codePage, target, [](UINT cp, const char* in, std::wstring& out) {
    return pm::DecodeCodePage(cp, in, out);
  });
}

bool ConvertTextToMultiByte(const wchar_t* text, UINT codePage, CStringA& target) {
  return ConvertWithFallback(text, codePage, target, [](UINT cp, const wchar_t* in, std::string& out) {
    return pm::EncodeCodePage(cp, in, out);
  });
}

bool MultiByteToTextTo(const char* text, UINT codePage, CString& target) {
  return ConvertMultiByteToText(text, LanguageCodePage(codePage), target);
}

CString MultiByteToText(const char* text, UINT codePage) {
  CString result;
  // The return value can be dropped: after a failure the result is still the empty text it began
  // as.
  MultiByteToTextTo(text, codePage, result);
  return result;
}

bool TextToMultiByteTo(const wchar_t* text, UINT codePage, CStringA& target) {
  return ConvertTextToMultiByte(text, LanguageCodePage(codePage), target);
}

CStringA TextToMultiByte(const wchar_t* text, UINT codePage) {
  CStringA result;
  TextToMultiByteTo(text, codePage, result);
  return result;
}

CStringA TextToUtf8(const CString& text) { return TextToMultiByte(text, CP_UTF8); }

void TextToUtf8Buffer(const CString& text, char* buffer, std::size_t size) {
  const CStringA utf8 = TextToUtf8(text);
  CopyUtf8ToBuffer(std::string_view(utf8.GetString(), static_cast<std::size_t>(utf8.GetLength())), buffer, size);
}

CString Utf8ToText(const char* utf8) { return MultiByteToText(utf8, CP_UTF8); }

std::size_t Utf8CutLength(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  // utf8[n] is the first byte left out, and it exists because the text is longer than maxBytes.
  // For the bytes 61 C3 A9 and a limit of 2, A9 is a continuation byte, so n drops to 1 and the
  // whole character goes.
  std::size_t n = maxBytes;
  // Back off over continuation bytes to the lead byte of the character cut through.
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return n;
}

void CopyUtf8ToBuffer(std::string_view utf8, char* buffer, std::size_t bufferSize) {
  // The size must be checked before 1 is subtracted, since an unsigned 0 would wrap to a huge
  // limit.
  if (!buffer || bufferSize == 0) return;
  const std::size_t n = Utf8CutLength(utf8, bufferSize - 1);
  std::memcpy(buffer, utf8.data(), n);
  buffer[n] = '\0';
}

CString WideToText(const wchar_t* text) { return CString(text); }

bool WideToTextTo(const wchar_t* text, CString& target) {
  target = WideToText(text);
  return true;
}

void AppendSpaceIfNotEmpty(CString& text) {
  if (!text.IsEmpty()) text += L' ';
}

unsigned short ParseUShort(const wchar_t* text) {
  if (!text) throw std::ios_base::failure("no text to read a number from");
  // The stream would take "-1" as 65535.
  const wchar_t* p = text;
  while (std::iswspace(static_cast<wint_t>(*p))) ++p;
  if (*p == L'-') throw std::ios_base::failure("negative number where an unsigned one is expected");
  std::wistringstream stream(text);
  // Turns a failed read into an exception: "abc" and "70000" both set failbit and throw, so value
  // is returned just after a successful read.
  stream.exceptions(std::ios_base::failbit | std::ios_base::badbit);
  unsigned short value = 0;
  stream >> value;
  return value;
}

int ParseNonNegative(const wchar_t* text) {
  if (!text) return 0;
  const long value = std::wcstol(text, nullptr, 10);
  if (value < 0) return 0;
  // The upper check matters where long is wider than int; elsewhere wcstol itself stops at the
  // largest value.
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void CopyStringTruncate(char* buffer, std::size_t size, const char* text) {
  if (size == 0 || !buffer) return;
  // strnlen looks at no more than size - 1 bytes, so a long source is not read to its end. A null
  // text has length 0 and skips memcpy.
  const std::size_t length = text ? strnlen(text, size - 1) : 0;
  if (length) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}
