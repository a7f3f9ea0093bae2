#pragma once
// Unicode conversions of our own: UTF-8 and UTF-16 code units to and from wide text
// (wchar_t holds one code point here). Invalid input never fails: bad sequences and
// lone surrogates become U+FFFD.

#include <string>
#include <string_view>

namespace pm {

inline constexpr wchar_t kReplacementChar = 0xFFFD;

// ok (when given) is set to false when a replacement was made.
std::wstring Utf8ToWide(std::string_view utf8, bool* ok = nullptr);
std::string WideToUtf8(std::wstring_view text, bool* ok = nullptr);
std::wstring Utf16ToWide(std::u16string_view utf16, bool* ok = nullptr);
std::u16string WideToUtf16(std::wstring_view text, bool* ok = nullptr);
// The number of leading bytes that are whole, valid UTF-8 sequences (the size for valid text).
std::size_t ValidUtf8Prefix(std::string_view utf8);

// UTF-16 stored as bytes, little- or big-endian, without byte-order mark handling. An
// odd last byte cannot form a unit and becomes U+FFFD.
std::wstring Utf16LEBytesToWide(std::string_view bytes, bool* ok = nullptr);
std::wstring Utf16BEBytesToWide(std::string_view bytes, bool* ok = nullptr);
std::string WideToUtf16LEBytes(std::wstring_view text, bool* ok = nullptr);
std::string WideToUtf16BEBytes(std::wstring_view text, bool* ok = nullptr);

}  // namespace pm
