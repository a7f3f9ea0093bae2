#pragma once
// Narrow text in a Windows code page to and from wide text. The single-byte pages
// 1250, 1251 and 1252 come from our own tables (Windows' mapping; the bytes Windows
// leaves undefined stand for U+0080..U+009F of the same value, both ways), UTF-8 from
// TextCodec, every other page from the C library's iconv ("CP<n>").
//
// Failure means only that no converter knows the code page: the result is false, the
// last error ERROR_INVALID_PARAMETER and the output is left as it was. As Windows'
// conversions without flags do, bad input does not fail a conversion:
// - bytes that a multi-byte page cannot decode (broken or cut UTF-8 or double-byte
//   sequences) each become U+FFFD;
// - characters that a page cannot hold become '?', the default character (no best-fit
//   replacement by similar letters); in UTF-8 lone surrogates become U+FFFD.
// *exact, when given, is set to false whenever such a replacement was made.

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

namespace pm {

// The port's ANSI code page: what CP_ACP stands for.
inline constexpr UINT kAnsiCodePage = 1252;

bool DecodeCodePage(UINT codePage, std::string_view bytes, std::wstring& out, bool* exact = nullptr);
bool EncodeCodePage(UINT codePage, std::wstring_view text, std::string& out, bool* exact = nullptr);

// Text that should be UTF-8 but may hold bytes of an old single-byte page, as valid UTF-8: its valid
// sequences are kept and every other byte is taken as a character of that page (1250, 1251 or 1252;
// U+FFFD for any other page).
std::string RepairUtf8(std::string_view bytes, UINT singleBytePage = kAnsiCodePage);

}  // namespace pm
