/*
 * Checks the printf-like formatters FormatW, FormatA and the CString methods Format and
 * AppendFormat against fixed texts. Most tests are tables: a case formats while the table is being
 * built, and Check then compares result and expectation. Separate tests cover what a table cannot
 * hold well, such as addresses known only at run time, very large fields and strings that are
 * their own argument. The last test compares a grid of numeric formats with snprintf, so a change
 * to the number code is measured against the C library as well as against the tables.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CString.h"
#include "platform/base/Format.h"

namespace {

using pm::FormatA;
using pm::FormatW;

// One formatted result and the text the Windows wide printf family gives for it.
struct WideCase {
  // Printed when the case fails; since the whole table sits in one call, this label is what tells
  // the failing row.
  const char* what;
  std::wstring got;
  std::wstring want;
};

// The narrow counterpart of WideCase. Expected texts are UTF-8 bytes, so a character outside ASCII
// is written as escapes, such as C3 A9 for U+00E9.
struct NarrowCase {
  const char* what;
  std::string got;
  std::string want;
};

// The braced tables name no type, so the overload is chosen by the type of the formatted result: a
// std::wstring can only fill a WideCase, a std::string only a NarrowCase. EXPECT_EQ rather than
// ASSERT_EQ lets the remaining rows run after a mismatch.
void Check(const std::vector<WideCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

void Check(const std::vector<NarrowCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A scoped enum does not convert to int by itself, so formatting it with %d works only if the
// formatter accepts enums explicitly.
enum class Colour { Red = 3 };

// Conversion letters do not overrule the type of a text argument: %s accepts a narrow std::string
// and %S a wide CString. Width and precision count characters after decoding, so %.2hs takes two
// characters from the five bytes C3 A9 E2 82 AC and leaves the x behind.
TEST(Format, WideTextsAndCharacters) {
  const std::wstring wide = L"wide";
  const CString cs(L"cs");
  // Typed null pointers and a bare nullptr reach the formatter as different types, and each has to
  // give "(null)". Precision cuts that replacement text too: %.3s leaves "(nu".
  const wchar_t* nullWide = nullptr;
  const char* nullNarrow = nullptr;
  // A value that is no Unicode character, such as 0x110000, -1 or the surrogate 0xD800, gives
  // U+FFFD. %C reduces its argument to a byte first: 0x141 becomes 0x41, the letter A.
  Check({
      {"%s of a wide literal", FormatW(L"%s", L"abc"), L"abc"},
      {"%s of std::wstring", FormatW(L"<%s>", wide), L"<wide>"},
      {"%s of CString", FormatW(L"%s!", cs), L"cs!"},
      {"%S of narrow", FormatW(L"%S", "abc"), L"abc"},
      {"%hs of UTF-8", FormatW(L"%hs", "Gr\xC3\xBC\xC3\x9F\x65"), L"Gr\u00FC\u00DFe"},
      {"%ls of wide", FormatW(L"%ls", L"l"), L"l"},
      {"%s of a narrow text by its type", FormatW(L"%s", std::string("n")), L"n"},
      {"%S of a wide text by its type", FormatW(L"%S", cs), L"cs"},
      {"%s of null wide", FormatW(L"%s", nullWide), L"(null)"},
      {"%hs of null narrow", FormatW(L"%hs", nullNarrow), L"(null)"},
      {"%s of nullptr", FormatW(L"%s", nullptr), L"(null)"},
      {"%.3s of null", FormatW(L"%.3s", nullWide), L"(nu"},
      {"%.2s", FormatW(L"%.2s", L"abcdef"), L"ab"},
      {"%.0s", FormatW(L"[%.0s]", L"abc"), L"[]"},
      {"%.2hs counts characters", FormatW(L"%.2hs", "\xC3\xA9\xE2\x82\xACx"), L"\u00E9\u20AC"},
      {"%6s", FormatW(L"%6s|", L"ab"), L"    ab|"},
      {"%-6s", FormatW(L"%-6s|", L"ab"), L"ab    |"},
      {"%06s pads with zeros", FormatW(L"%06s", L"ab"), L"0000ab"},
      {"%-06s", FormatW(L"%-06s|", L"ab"), L"ab    |"},
      {"%*s", FormatW(L"%*s|", 4, L"x"), L"   x|"},
      {"%c", FormatW(L"%c", L'\u00E9'), L"\u00E9"},
      {"%c of a char", FormatW(L"%c", 'A'), L"A"},
      {"%C narrow", FormatW(L"%C", 'A'), L"A"},
      {"%hc narrow", FormatW(L"%hc", 'B'), L"B"},
      {"%lc wide", FormatW(L"%lc", 0x20AC), L"\u20AC"},
      {"%wc wide", FormatW(L"%wc", 0x20AC), L"\u20AC"},
      {"%c beyond the BMP", FormatW(L"%c", 0x1F600), L"\U0001F600"},
      {"%3c", FormatW(L"%3c|", L'x'), L"  x|"},
      {"%-3c", FormatW(L"%-3c|", L'x'), L"x  |"},
      {"%c outside Unicode", FormatW(L"%c", 0x110000), L"\uFFFD"},
      {"%c negative", FormatW(L"%c", -1), L"\uFFFD"},
      {"%c of a surrogate", FormatW(L"%c", 0xD800), L"\uFFFD"},
      {"%hc of a lone UTF-8 byte", FormatW(L"%hc", static_cast<char>(0xE9)), L"\uFFFD"},
      {"%C takes the low byte", FormatW(L"%C", 0x141), L"A"},
  });
}

// The size in the conversion decides how many bits are kept, whatever the argument's type. %d of
// 5000000000 keeps the low 32 bits, 5000000000 - 4294967296 = 705032704; %hd of 40000 gives 40000
// - 65536 = -25536; %hhu of 300 gives 300 - 256 = 44. A smaller signed argument is widened with
// its sign, so %I64d of -5 stays -5.
TEST(Format, Integers) {
  // Flags interact: a precision switches off zero padding, so %06.3d of 7 is three blanks and 007,
  // and '-' beats '0'. A negative '*' width means left alignment with its absolute value, while a
  // negative '*' precision counts as none. That is why %.*d with -1 prints 0 for zero, although
  // %.0d prints nothing.
  Check({
      {"%d", FormatW(L"%d", 42), L"42"},
      {"%i", FormatW(L"%i", -42), L"-42"},
      {"%d of INT_MIN", FormatW(L"%d", std::numeric_limits<int>::min()), L"-2147483648"},
      {"%d of unsigned above INT_MAX", FormatW(L"%d", 3000000000u), L"-1294967296"},
      {"%d of a 64-bit value is 32 bits", FormatW(L"%d", 5000000000LL), L"705032704"},
      {"%u of -1", FormatW(L"%u", -1), L"4294967295"},
      {"%u of DWORD", FormatW(L"%u", std::uint32_t{4000000000u}), L"4000000000"},
      {"%x of -1", FormatW(L"%x", -1), L"ffffffff"},
      {"%X", FormatW(L"%X", 0xBEEFu), L"BEEF"},
      {"%o", FormatW(L"%o", 8), L"10"},
      {"%ld", FormatW(L"%ld", -7L), L"-7"},
      {"%lu", FormatW(L"%lu", 4000000000ul), L"4000000000"},
      {"%I64d", FormatW(L"%I64d", -(std::int64_t{1} << 40)), L"-1099511627776"},
      {"%I64u", FormatW(L"%I64u", std::numeric_limits<std::uint64_t>::max()), L"18446744073709551615"},
      {"%I64x", FormatW(L"%I64x", std::uint64_t{0x123456789ab}), L"123456789ab"},
      {"%I64d of an int", FormatW(L"%I64d", -5), L"-5"},
      {"%lld of INT64_MIN", FormatW(L"%lld", std::numeric_limits<std::int64_t>::min()), L"-9223372036854775808"},
      {"%llu of -1", FormatW(L"%llu", -1LL), L"18446744073709551615"},
      {"%llx", FormatW(L"%llx", 0xFEDCBA9876543210ull), L"fedcba9876543210"},
      {"%I32d", FormatW(L"%I32d", 0x1FFFFFFFFLL), L"-1"},
      {"%hd of 40000", FormatW(L"%hd", 40000), L"-25536"},
      {"%hu of -1", FormatW(L"%hu", -1), L"65535"},
      {"%02hd", FormatW(L"%02hd", short{7}), L"07"},
      {"%hhu", FormatW(L"%hhu", 300), L"44"},
      {"%zu", FormatW(L"%zu", std::size_t{123}), L"123"},
      {"%zu of SIZE_MAX", FormatW(L"%zu", std::numeric_limits<std::size_t>::max()), L"18446744073709551615"},
      {"%d of a char", FormatW(L"%d", 'A'), L"65"},
      {"%d of bool", FormatW(L"%d", true), L"1"},
      {"%d of an enum", FormatW(L"%d", Colour::Red), L"3"},
      {"%d of a double truncates", FormatW(L"%d", -2.9), L"-2"},
      {"%5d", FormatW(L"%5d|", 42), L"   42|"},
      {"%-5d", FormatW(L"%-5d|", 42), L"42   |"},
      {"%05d", FormatW(L"%05d", -42), L"-0042"},
      {"%-05d", FormatW(L"%-05d|", -42), L"-42  |"},
      {"%+d", FormatW(L"%+d", 5), L"+5"},
      {"% d", FormatW(L"% d", 5), L" 5"},
      {"%+ d", FormatW(L"%+ d", 5), L"+5"},
      {"%+03d", FormatW(L"%+03d", 7), L"+07"},
      {"%+u has no sign", FormatW(L"%+u", 5), L"5"},
      {"%.3d", FormatW(L"%.3d", 7), L"007"},
      {"%.3d negative", FormatW(L"%.3d", -7), L"-007"},
      {"%06.3d ignores 0", FormatW(L"%06.3d", 7), L"   007"},
      {"%.0d of 0", FormatW(L"[%.0d]", 0), L"[]"},
      {"%.02X", FormatW(L"%.02X", 5), L"05"},
      {"%0lX without width", FormatW(L"%0lX", 0xBEEFu), L"BEEF"},
      {"%08lX", FormatW(L"%08lX", 0xBEEFu), L"0000BEEF"},
      {"%02x", FormatW(L"%02x", 5), L"05"},
      {"%02X of 0xAB", FormatW(L"%02X", 0xAB), L"AB"},
      {"%#x", FormatW(L"%#x", 255), L"0xff"},
      {"%#X", FormatW(L"%#X", 255), L"0XFF"},
      {"%#x of 0", FormatW(L"%#x", 0), L"0"},
      {"%#06x", FormatW(L"%#06x", 255), L"0x00ff"},
      {"%#o", FormatW(L"%#o", 8), L"010"},
      {"%#o of 0", FormatW(L"%#o", 0), L"0"},
      {"%*d", FormatW(L"%*d", 5, 42), L"   42"},
      {"%*d negative width", FormatW(L"%*d|", -4, 7), L"7   |"},
      {"%-*d", FormatW(L"%-*d|", 4, 7), L"7   |"},
      {"%0*d", FormatW(L"%0*d", 3, 7), L"007"},
      {"%.*d", FormatW(L"%.*d", 3, 7), L"007"},
      {"%.*d negative precision", FormatW(L"%.*d", -1, 0), L"0"},
      {"time stamp", FormatW(L"%04d/%02d/%02d %02d:%02d:%02d.%03d", 2024, 3, 7, 9, 5, 1, 42), L"2024/03/07 09:05:01.042"},
  });
}

// Digits come from the exact binary value, not from the decimal literal: 1.005 is stored slightly
// below the half and rounds to 1.00, and 1e23 prints as 99999999999999991611392. A float is
// widened to double first, which makes its own error visible in %.10f of 0.1f.
TEST(Format, FloatingPoint) {
  // %g turns to exponent form when the exponent is below -4 or reaches the precision, 6 by
  // default: 1e-4 stays 0.0001, 1e-5 becomes 1e-05 and 1234567, with exponent 6, becomes
  // 1.23457e+06. The exponent is taken after rounding, so 999999.5 under %#g gives 1.00000e+06.
  // Infinity and NaN ignore the 0 flag and pad with blanks, and a NaN shows no minus sign.
  Check({
      {"%5.2f", FormatW(L"%5.2f", 3.14159), L" 3.14"},
      {"%f", FormatW(L"%f", 1.5), L"1.500000"},
      {"%lf", FormatW(L"%lf", 2.5), L"2.500000"},
      {"%F", FormatW(L"%F", 1.5), L"1.500000"},
      {"%.0f", FormatW(L"%.0f", 2.7), L"3"},
      {"%.2f of 1.005 (binary value below the half)", FormatW(L"%.2f", 1.005), L"1.00"},
      {"%+.*f", FormatW(L"%+.*f", 2, 1.005), L"+1.00"},
      {"%+.1f", FormatW(L"%+.1f", -0.04), L"-0.0"},
      {"%f of -0", FormatW(L"%f", -0.0), L"-0.000000"},
      {"%010.3f", FormatW(L"%010.3f", -3.14159), L"-00003.142"},
      {"%-10.3f", FormatW(L"%-10.3f|", 3.14159), L"3.142     |"},
      {"% .1f", FormatW(L"% .1f", 2.26), L" 2.3"},
      {"%.3f of 1e22", FormatW(L"%.3f", 1e22), L"10000000000000000000000.000"},
      {"%f of 1e23 is its exact binary value", FormatW(L"%.0f", 1e23), L"99999999999999991611392"},
      {"%.10f of a float", FormatW(L"%.10f", 0.1f), L"0.1000000015"},
      {"%f of an int", FormatW(L"%f", 7), L"7.000000"},
      {"%.*f %s", FormatW(L"%.*f %s", 3, 12.3456, L"mm/s"), L"12.346 mm/s"},
      {"%e", FormatW(L"%e", 12345.678), L"1.234568e+04"},
      {"%E", FormatW(L"%E", 0.000123), L"1.230000E-04"},
      {"%.2e of 1e100", FormatW(L"%.2e", 1e100), L"1.00e+100"},
      {"%+.3e of 0", FormatW(L"%+.3e", 0.0), L"+0.000e+00"},
      {"%.0e", FormatW(L"%.0e", 5e-7), L"5e-07"},
      {"%*.*E", FormatW(L"%*.*E", 12, 3, 1234.56), L"   1.235E+03"},
      {"%g of 1e-5", FormatW(L"%g", 1e-5), L"1e-05"},
      {"%g of 1e-4", FormatW(L"%g", 1e-4), L"0.0001"},
      {"%g of 100", FormatW(L"%g", 100.0), L"100"},
      {"%g of 123456", FormatW(L"%g", 123456.0), L"123456"},
      {"%g of 1234567", FormatW(L"%g", 1234567.0), L"1.23457e+06"},
      {"%g of 0.5", FormatW(L"%g", 0.5), L"0.5"},
      {"%G", FormatW(L"%G", 1e-10), L"1E-10"},
      {"%5g", FormatW(L"%5g", 0.5), L"  0.5"},
      {"%4g", FormatW(L"%4g", 12345.0), L"12345"},
      {"%.32g", FormatW(L"%.32g", 0.1), L"0.10000000000000000555111512312578"},
      {"%-12.6g", FormatW(L"%-12.6g|", 3.5), L"3.5         |"},
      {"%.0g", FormatW(L"%.0g", 26.0), L"3e+01"},
      {"%#g", FormatW(L"%#g", 1.0), L"1.00000"},
      {"%#g rounding up to a new digit keeps its zeros", FormatW(L"%#g", 999999.5), L"1.00000e+06"},
      {"%#.3g", FormatW(L"%#.3g", 0.0001), L"0.000100"},
      {"%#.0f", FormatW(L"%#.0f", 3.0), L"3."},
      {"%#.0e", FormatW(L"%#.0e", 3.0), L"3.e+00"},
      {"%a", FormatW(L"%a", 1.0), L"0x1p+0"},
      {"%A", FormatW(L"%A", 0.5), L"0X1P-1"},
      {"%a of 10", FormatW(L"%a", 10.0), L"0x1.4p+3"},
      {"%.3a", FormatW(L"%.3a", 1.0), L"0x1.000p+0"},
      {"%f of nan", FormatW(L"%f", kNaN), L"nan"},
      {"%f of a negative nan", FormatW(L"%f", -kNaN), L"nan"},
      {"%g of inf", FormatW(L"%g", kInf), L"inf"},
      {"%f of -inf", FormatW(L"%f", -kInf), L"-inf"},
      {"%E of nan", FormatW(L"%E", kNaN), L"NAN"},
      {"%F of inf", FormatW(L"%F", kInf), L"INF"},
      {"%+f of inf", FormatW(L"%+f", kInf), L"+inf"},
      {"%06f of -inf pads with spaces", FormatW(L"%06f", -kInf), L"  -inf"},
      {"%-6.1f of nan", FormatW(L"%-6.1f|", kNaN), L"nan   |"},
  });
}

// An unknown conversion is copied to the output with its flags and uses up no argument, so in "%q
// %d" the 9 still goes to %d. %n is treated the same way and writes nothing through its argument.
TEST(Format, PercentPointersUnknownAndMissing) {
  // Missing arguments act as empty text or zero, and the width still applies: %5s gives five
  // blanks. An argument of the wrong kind acts likewise, so a number under %s is empty and a text
  // under %d is 0, not the number it spells.
  Check({
      {"%%", FormatW(L"100%%"), L"100%"},
      {"%% between", FormatW(L"%d%%%d", 1, 2), L"1%2"},
      {"%p", FormatW(L"%p", reinterpret_cast<void*>(0x1234)), L"0000000000001234"},
      {"%p of nullptr", FormatW(L"%p", nullptr), L"0000000000000000"},
      {"unknown conversion", FormatW(L"a%yb", 1), L"a%yb"},
      {"unknown with flags", FormatW(L"%-5k|%d", 3), L"%-5k|3"},
      {"unknown keeps the argument", FormatW(L"%q %d", 9), L"%q 9"},
      {"%n is not written", FormatW(L"x%ny", 1), L"x%ny"},
      {"format ends in a conversion", FormatW(L"50%"), L"50%"},
      {"format ends after flags", FormatW(L"50%-0"), L"50%-0"},
      {"missing arguments", FormatW(L"%d|%s|%f|%c|%5s|%x", 1), L"1||0.000000||     |0"},
      {"no arguments", FormatW(L"%s and %d"), L" and 0"},
      {"missing * argument", FormatW(L"%*d|"), L"0|"},
      {"%s of a number is empty", FormatW(L"[%s]", 5), L"[]"},
      {"%c of a text is empty", FormatW(L"[%c]", L"ab"), L"[]"},
      {"%d of a text is 0", FormatW(L"%d", L"12"), L"0"},
      {"text after the last conversion", FormatW(L"%d apples", 3), L"3 apples"},
      {"non-ASCII format text", FormatW(L"\u00E4%d\u20AC", 1), L"\u00E41\u20AC"},
  });
}

// A char pointer is normally taken as text, but %p must print where it points and not what it
// holds.
TEST(Format, PointerOfTextOrObjectIsItsAddress) {
  const int value = 0;
  const char* text = "t";
  char want[32];
  // The C library's own %p has no fixed form across platforms, so the expected text is built from
  // the integer value: sixteen upper-case digits with leading zeros and no 0x.
  std::snprintf(want, sizeof(want), "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&value)));
  EXPECT_EQ(FormatA("%p", &value), want);
  std::snprintf(want, sizeof(want), "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(text)));
  EXPECT_EQ(FormatA("%p", text), want);
}

TEST(Format, HugeFieldsAreCapped) {
  // A stray value given to '*' must not exhaust memory; the field is capped at 2^20.
  EXPECT_EQ(FormatW(L"%*d", std::numeric_limits<int>::max(), 1).size(), std::size_t{1} << 20);
  // A width written as digits in the format runs into the same cap as one passed through '*'.
  EXPECT_EQ(FormatW(L"%2000000000d", 1).size(), std::size_t{1} << 20);
  // A precision of 400 lies below the cap and must come out in full: the leading 0, the point and
  // 400 decimals make 402 characters.
  const std::wstring longFraction = FormatW(L"%.400f", 0.5);
  ASSERT_EQ(longFraction.size(), 402u);
  EXPECT_EQ(longFraction.substr(0, 4), L"0.50");
  // 0.5 is exact in binary, so from index 3 on, just after "0.5", there may be nothing but zeros.
  EXPECT_EQ(longFraction.find_first_not_of(L'0', 3), std::wstring::npos);
}

// The result is UTF-8 here, so wide arguments are encoded on the way in and narrow ones are
// copied. Fields still count characters, not bytes: %-4s of the euro sign, three bytes long, adds
// three blanks.
TEST(Format, NarrowFormats) {
  const CStringA narrow("cs");
  const CString wide(L"W\u00FC");
  // %c keeps only the low byte of a number, while %C and %lc take it as a whole code point. A lone
  // byte 0xC3 begins a UTF-8 sequence without ending it and is replaced by EF BF BD, the encoding
  // of U+FFFD. The literal ending in "\x9F" is split before the e, since e is a hex digit and
  // would join the escape.
  Check({
      {"%s", FormatA("%s", "abc"), "abc"},
      {"%s of UTF-8 is copied", FormatA("%s", "\xC3\xA9"), "\xC3\xA9"},
      {"%s of CStringA", FormatA("<%s>", narrow), "<cs>"},
      {"%S of wide", FormatA("%S", L"wide"), "wide"},
      {"%ls of wide is UTF-8", FormatA("%ls", L"Gr\u00FC\u00DFe"), "Gr\xC3\xBC\xC3\x9F" "e"},
      {"%s of CString by its type", FormatA("%s", wide), "W\xC3\xBC"},
      {"%hs", FormatA("%hs", "h"), "h"},
      {"%s of null", FormatA("%s", static_cast<const char*>(nullptr)), "(null)"},
      {"%c", FormatA("%c", 'a'), "a"},
      {"%C wide", FormatA("%C", 0x20AC), "\xE2\x82\xAC"},
      {"%lc wide", FormatA("%lc", 0xE9), "\xC3\xA9"},
      {"%c takes a byte", FormatA("%c", 0x141), "A"},
      {"%c of a lone high byte", FormatA("%c", static_cast<char>(0xC3)), "\xEF\xBF\xBD"},
      {"%lc outside Unicode", FormatA("%lc", 0x7FFFFFFF), "\xEF\xBF\xBD"},
      {"%.2s cuts whole characters", FormatA("%.2s", "\xC3\xA9\xE2\x82\xACx"), "\xC3\xA9\xE2\x82\xAC"},
      {"%.1ls", FormatA("%.1ls", L"\u20ACx"), "\xE2\x82\xAC"},
      {"%-4s counts characters", FormatA("%-4s|", "\xE2\x82\xAC"), "\xE2\x82\xAC   |"},
      {"%4ls", FormatA("%4ls|", L"\u00E9"), "   \xC3\xA9|"},
      {"%d", FormatA("%d/%u", -1, -1), "-1/4294967295"},
      {"%I64d", FormatA("%I64d", -(std::int64_t{1} << 40)), "-1099511627776"},
      {"%5.2f", FormatA("%5.2f", 3.14159), " 3.14"},
      {"%e", FormatA("%e", 12345.678), "1.234568e+04"},
      {"%p", FormatA("%p", reinterpret_cast<void*>(0xABC)), "0000000000000ABC"},
      {"%%", FormatA("%d%%", 50), "50%"},
      {"unknown", FormatA("%y"), "%y"},
  });
}

// Format replaces the former contents and AppendFormat keeps them, so the expected texts build on
// each other and the order of the steps matters.
TEST(Format, CStringFormatAndAppendFormat) {
  CString s;
  s.Format(L"%d-%s", 5, L"x");
  EXPECT_EQ(s, L"5-x");
  // The CString is passed as an object, without a cast or GetString, next to a '*' that takes its
  // precision from the argument before the number.
  s.Format(L"%.*f %s", 3, 12.3456, CString(L"mm/s"));
  EXPECT_EQ(s, L"12.346 mm/s");
  s.AppendFormat(L" [%02d]", 7);
  EXPECT_EQ(s, L"12.346 mm/s [07]");
  // An empty format has to clear the string, not leave the old text standing.
  s.Format(L"");
  EXPECT_TRUE(s.IsEmpty());

  CStringA a;
  a.Format("%s=%hs/%ls", "k", "v", L"\u00E9");
  EXPECT_EQ(a, "k=v/\xC3\xA9");
  a.AppendFormat("%c", '!');
  EXPECT_EQ(a, "k=v/\xC3\xA9!");
}

// Arguments, and even the format, may point into the string being written. The result must
// therefore be complete before the destination changes; clearing or growing it first would leave
// the formatter reading lost text.
TEST(Format, CStringFormatsWithItself) {
  CString s(L"abc");
  s.Format(L"(%s)", s);
  EXPECT_EQ(s, L"(abc)");

  CString format(L"%d items of %s");
  // The string is format and destination at once, so its text is needed until the last conversion
  // is done.
  format.Format(format, 3, L"ten");
  EXPECT_EQ(format, L"3 items of ten");

  // Long enough that appending must move the buffer the arguments point into.
  CString grow(L"0123456789012345678901234567890123456789");
  grow.AppendFormat(L"|%s|%s", grow, grow);
  // The 40 old characters are followed by two copies, each behind a bar: 40 + 41 + 41 = 122.
  EXPECT_EQ(grow.GetLength(), 122);
  // The 42 characters from index 40 are the first bar, the whole first copy and the second bar,
  // which shows that the copy was read from intact text.
  EXPECT_EQ(grow.Mid(40, 42), L"|0123456789012345678901234567890123456789|");

  CStringA narrow("xyz");
  // The appended text serves as its own format; it holds no percent sign, so it is added
  // unchanged.
  narrow.AppendFormat(narrow.GetString());
  EXPECT_EQ(narrow, "xyzxyz");
}

// The numeric conversions agree with the C library's printf in the "C" locale (the
// Windows CRT and C print numbers alike), over the combinations of flags, width and
// precision, for 32-bit and 64-bit integers and for doubles.
TEST(Format, NumbersAgreeWithCLibrary) {
  // Pairs such as "-0", "+0" and "# " are included because one flag can cancel or alter another.
  const char* flags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "# ", "#0", "-+#"};
  const char* widths[] = {"", "1", "9", "26"};
  // A point without digits means precision 0, which differs from no precision at all: %.f of 1.5
  // has no decimals, %f has six.
  const char* precisions[] = {"", ".", ".0", ".1", ".4", ".17"};
  // (glibc drops the zeros of %#g when rounding carries into a new digit, as of 999999.5:
  // such values are in the table above instead.)
  const double doubles[] = {0.0, -0.0, 1.0, -1.5, 0.05, 1.005, 3.14159, 12345.678, 1e-5, 0.0001234, 999.25,
                            1e15, 1e17, 6.02214076e23, 1.7976931348623157e308, 5e-324, -123.456e-7, kInf, -kInf};
  // Both ends of the range are included: INT_MIN has no positive counterpart in int, which catches
  // a conversion that simply negates.
  const int ints[] = {0, 1, -1, 42, -42, 65535, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  const std::int64_t longs[] = {0, -1, 1000000007000LL, std::numeric_limits<std::int64_t>::min()};
  char spec[32];
  // The longest text is the largest double under %.17f: a sign or blank, 309 digits, the point and
  // 17 decimals, 328 characters, so nothing is cut at 512.
  char want[512];
  int mismatches = 0;
  for (const char* f : flags) {
    for (const char* w : widths) {
      for (const char* p : precisions) {
        for (const char* c = "eEfFgGaA"; *c; ++c) {
          // The doubled percent sign yields the one that starts the conversion; flag "-", width
          // "9", precision ".4" and letter e give "%-9.4e". The same text then drives both
          // snprintf and FormatA.
          std::snprintf(spec, sizeof(spec), "%%%s%s%s%c", f, w, p, *c);
          for (double d : doubles) {
            std::snprintf(want, sizeof(want), spec, d);
            // The counter rises only on a mismatch, because && skips it otherwise. Ten failures
            // are printed at most, so that one broken rule does not flood the log with thousands
            // of lines.
            if (FormatA(spec, d) != want && ++mismatches <= 10) ADD_FAILURE() << spec << " of " << d << " -> " << want;
          }
        }
        for (const char* c = "diuxXo"; *c; ++c) {
          std::snprintf(spec, sizeof(spec), "%%%s%s%s%c", f, w, p, *c);
          for (int v : ints) {
            std::snprintf(want, sizeof(want), spec, v);
            if (FormatA(spec, v) != want && ++mismatches <= 10) ADD_FAILURE() << spec << " of " << v << " -> " << want;
          }
          // The 64-bit values need the ll size; without it the conversion would be a 32-bit one.
          std::snprintf(spec, sizeof(spec), "%%%s%s%sll%c", f, w, p, *c);
          for (std::int64_t v : longs) {
            // std::int64_t may be long, while %lld in the C library expects long long, hence the
            // cast. FormatA gets the value uncast because it goes by the argument's own type.
            std::snprintf(want, sizeof(want), spec, static_cast<long long>(v));
            if (FormatA(spec, v) != want && ++mismatches <= 10) ADD_FAILURE() << spec << " of " << v << " -> " << want;
          }
        }
      }
    }
  }
  // Mismatches beyond the ten printed ones still show in this total.
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
