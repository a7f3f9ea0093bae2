/*
 * Moves text between wide strings and code pages, copies finished text into fixed buffers and
 * compares texts that may be null. The conversions run through the CString converters of
 * TextConversion and move the result out after success, so a failed one leaves the caller's text
 * alone. Two different code pages are bridged by wide text.
 */
#include "core/text/FileTexts.h"

#include <cstring>
#include <utility>

#include "platform/base/CodePage.h"

namespace {

template <class Ch>
int CopyCounted(Ch* buffer, std::size_t capacity, const std::basic_string<Ch>& text) {
  if (!buffer || capacity == 0) return -1;
  const std::size_t room = capacity - 1;
  // One place is kept for the terminator: with capacity 4, "abc" is copied whole and gives 3,
  // while "abcd" leaves "abc" in the buffer and gives -1.
  const bool fits = text.size() <= room;
  const std::size_t length = fits ? text.size() : room;
  std::char_traits<Ch>::copy(buffer, text.data(), length);
  buffer[length] = Ch(0);
  return fits ? static_cast<int>(length) : -1;
}

}  // namespace

bool MultiByteToWString(const char* text, UINT codePage, std::wstring& out) {
  CString converted;
  if (!ConvertMultiByteToText(text, codePage, converted)) return false;
  out = std::move(converted.str());
  return true;
}

bool WideToMultiByte(const wchar_t* text, UINT codePage, std::string& out) {
  CStringA converted;
  if (!ConvertTextToMultiByte(text, codePage, converted)) return false;
  out = std::move(converted.str());
  return true;
}

bool WideToCodePage(const wchar_t* text, UINT codePage, CodedText& coded) {
  coded.codePage = codePage;
  return WideToMultiByte(text, codePage, coded.text);
}

std::string WideToUtf8(const wchar_t* text) {
  std::string out;
  WideToMultiByte(text, CP_UTF8, out);
  return out;
}

bool ConvertCodePage(const char* text, UINT fromCodePage, std::string& out, UINT toCodePage) {
  if (!text) return false;
  // The numbers are compared as given, so 0 and 1252 count as different and take the way through
  // wide text.
  if (fromCodePage == toCodePage) {
    out = text;
    return true;
  }
  std::wstring wide;
  if (!MultiByteToWString(text, fromCodePage, wide)) return false;
  return WideToMultiByte(wide.c_str(), toCodePage, out);
}

int CopyFormattedText(char* buffer, std::size_t capacity, const std::string& text) {
  return CopyCounted(buffer, capacity, text);
}

int CopyFormattedWText(wchar_t* buffer, std::size_t capacity, const std::wstring& text) {
  return CopyCounted(buffer, capacity, text);
}

bool TextEqual(const char* a, const char* b) {
  // With a null on either side the pointers are equal just when both are null, and strcmp is not
  // reached.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

bool WTextEqual(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return a == b;
  return std::wcscmp(a, b) == 0;
}

bool IsNullOrEmpty(const wchar_t* text) { return !text || *text == L'\0'; }

bool IsTimeStampName(const wchar_t* name) {
  int parts[6] = {};
  // A null name gives -1 and "1_2_3" gives 3, so both are refused.
  return ScanWText(name, L"%d_%d_%d_%d_%d_%d", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                   &parts[5]) == 6;
}
