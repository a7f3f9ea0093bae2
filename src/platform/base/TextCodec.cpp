/*
 * Converts wide text to and from UTF-8 and UTF-16, the latter as code units or as bytes. One
 * routine judges a single UTF-8 sequence and serves both the conversion and the scan for the valid
 * prefix. The UTF-16 forms share one decoder and one encoder, which read or store units through a
 * callback, so byte order matters only inside those callbacks. Each conversion first sets the
 * optional flag to true, then clears it at a replacement and carries on with the rest.
 */
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsValidScalar(char32_t c) { return c <= 0x10FFFF && !IsSurrogate(c); }

void Fail(bool* ok) {
  if (ok) *ok = false;
}

}  // namespace

namespace {

// The sequence at p[i]: true with its code point and length when it is valid UTF-8; false with the length of
// the maximal invalid part (a truncated or broken sequence counts as one) otherwise.
bool DecodeUtf8At(const unsigned char* p, std::size_t n, std::size_t i, char32_t& c, std::size_t& length) {
  // The caller guarantees i < n; this byte is read without a check.
  const unsigned char b = p[i];
  length = 1;
  if (b < 0x80) {
    c = b;
    return true;
  }
  std::size_t len = 0;
  char32_t min = 0;
  // C0 and C1 could only start overlong forms of ASCII, and F5 and above would pass 0x10FFFF. They
  // and stray continuation bytes leave len at 0 and count as one bad byte. min is the smallest
  // code point that needs the length.
  if (b >= 0xC2 && b <= 0xDF) { len = 2; c = b & 0x1F; min = 0x80; }
  else if (b >= 0xE0 && b <= 0xEF) { len = 3; c = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { len = 4; c = b & 0x07; min = 0x10000; }
  if (len == 0) return false;
  std::size_t k = 1;
  // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC. The loop stops
  // before a byte that is no continuation, so that byte is decoded by itself next.
  for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (p[i + k] & 0x3F);
  length = k;
  // A complete sequence can still be invalid: E0 80 80 gives 0, below min, and ED A0 80 gives the
  // surrogate 0xD800. Each reports length 3 and so becomes one replacement.
  return k == len && c >= min && IsValidScalar(c);
}

}  // namespace

std::wstring Utf8ToWide(std::string_view s, bool* ok) {
  if (ok) *ok = true;
  std::wstring out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    std::size_t length = 0;
    if (DecodeUtf8At(p, s.size(), i, c, length)) {
      out.push_back(static_cast<wchar_t>(c));
    } else {
      out.push_back(kReplacementChar);
      Fail(ok);
    }
    // length is at least 1 after a failure too, so the loop moves on.
    i += length;
  }
  return out;
}

// Stops at the first bad or cut-off sequence: for the bytes 41 E2 82 the result is 1.
std::size_t ValidUtf8Prefix(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  char32_t c = 0;
  std::size_t length = 0;
  while (i < s.size() && DecodeUtf8At(p, s.size(), i, c, length)) i += length;
  return i;
}

std::string WideToUtf8(std::wstring_view s, bool* ok) {
  if (ok) *ok = true;
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    char32_t c = static_cast<char32_t>(wc);
    if (!IsValidScalar(c)) {
      c = kReplacementChar;
      Fail(ok);
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Six low bits go in the last byte and the rest in the lead byte: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // 0x1F600 becomes F0 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {

// Decodes n UTF-16 units read by unitAt(i); shared by the unit and the byte forms.
template <class UnitAt>
std::wstring DecodeUtf16(std::size_t n, UnitAt unitAt, bool* ok) {
  if (ok) *ok = true;
  std::wstring out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = unitAt(i);
    if (u < 0xD800 || u > 0xDFFF) {
      out.push_back(static_cast<wchar_t>(u));
      continue;
    }
    // Past the end, 0 stands in for the next unit. It is no low surrogate, so a high surrogate at
    // the very end counts as lone.
    const char16_t next = i + 1 < n ? unitAt(i + 1) : char16_t(0);
    if (u <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out.push_back(static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (next - 0xDC00)));
      ++i;
    } else {
      // Only this unit is replaced. The next one is examined by itself, so a good character after
      // a lone surrogate survives.
      out.push_back(kReplacementChar);
      Fail(ok);
    }
  }
  return out;
}

// Encodes text as UTF-16 units handed to put(unit).
template <class Put>
void EncodeUtf16(std::wstring_view s, Put put, bool* ok) {
  if (ok) *ok = true;
  for (wchar_t wc : s) {
    char32_t c = static_cast<char32_t>(wc);
    if (!IsValidScalar(c)) {
      c = kReplacementChar;
      Fail(ok);
    }
    if (c < 0x10000) {
      put(static_cast<char16_t>(c));
    } else {
      // The reverse of the decoder's sum: 0x1F600 leaves 0xF600, whose upper ten bits are 0x3D and
      // lower ten 0x200, giving D83D DE00.
      c -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (c >> 10)));
      put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
}

char16_t UnitLE(const unsigned char* p) { return static_cast<char16_t>(p[0] | (p[1] << 8)); }
char16_t UnitBE(const unsigned char* p) { return static_cast<char16_t>((p[0] << 8) | p[1]); }

std::wstring Utf16BytesToWide(std::string_view bytes, bool bigEndian, bool* ok) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  std::wstring out = bigEndian ? DecodeUtf16(units, [p](std::size_t i) { return UnitBE(p + 2 * i); }, ok)
                               : DecodeUtf16(units, [p](std::size_t i) { return UnitLE(p + 2 * i); }, ok);
  // Must follow the decoding, which sets the flag to true at its start and would erase a failure
  // noted earlier.
  if (bytes.size() % 2 != 0) {
    out.push_back(kReplacementChar);
    Fail(ok);
  }
  return out;
}

std::string WideToUtf16Bytes(std::wstring_view text, bool bigEndian, bool* ok) {
  std::string out;
  out.reserve(text.size() * 2);
  EncodeUtf16(
      text,
      [&out, bigEndian](char16_t u) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
      },
      ok);
  return out;
}

}  // namespace

std::wstring Utf16ToWide(std::u16string_view s, bool* ok) {
  return DecodeUtf16(s.size(), [s](std::size_t i) { return s[i]; }, ok);
}

std::u16string WideToUtf16(std::wstring_view s, bool* ok) {
  std::u16string out;
  out.reserve(s.size());
  EncodeUtf16(s, [&out](char16_t u) { out.push_back(u); }, ok);
  return out;
}

std::wstring Utf16LEBytesToWide(std::string_view bytes, bool* ok) { return Utf16BytesToWide(bytes, false, ok); }
std::wstring Utf16BEBytesToWide(std::string_view bytes, bool* ok) { return Utf16BytesToWide(bytes, true, ok); }
std::string WideToUtf16LEBytes(std::wstring_view text, bool* ok) { return WideToUtf16Bytes(text, false, ok); }
std::string WideToUtf16BEBytes(std::wstring_view text, bool* ok) { return WideToUtf16Bytes(text, true, ok); }

}  // namespace pm
