/*
 * Supplies the character tests, case mapping and caseless ordering behind CStringT's trimming,
 * case and comparison members. The narrow versions handle ASCII only, so the bytes of a multibyte
 * UTF-8 character pass unchanged.
 */
#include "platform/base/CString.h"

#include <cwctype>

namespace pm::detail {

// Classification by the "C" rules for ASCII and the wide classification above it,
// so that results do not depend on the process locale.
bool IsSpaceChar(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || (c > 127 && std::iswspace(static_cast<wint_t>(c))); }
bool IsSpaceChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

wchar_t ToUpperChar(wchar_t c) {
  // Lower-case ASCII letters lie 32 above the capitals: 'a' is 97 and becomes 65.
  if (c < 128) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
  return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}
char ToUpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
wchar_t ToLowerChar(wchar_t c) {
  if (c < 128) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}
char ToLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

template <class Ch>
static int CompareNoCaseImpl(std::basic_string_view<Ch> a, std::basic_string_view<Ch> b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = ToLowerChar(a[i]);
    const auto y = ToLowerChar(b[i]);
    // Compared as unsigned, so the narrow byte 0xE9 sorts after 'z' even where char is signed.
    if (x != y) return static_cast<std::make_unsigned_t<Ch>>(x) < static_cast<std::make_unsigned_t<Ch>>(y) ? -1 : 1;
  }
  // When the common part is equal the shorter text sorts first, "ab" before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) { return CompareNoCaseImpl(a, b); }
int CompareNoCase(std::string_view a, std::string_view b) { return CompareNoCaseImpl(a, b); }

}  // namespace pm::detail
