/*
 * Checks the typed ini readers and writers against real files in a temporary directory. A test
 * first puts bytes into a file, or lets the writers create one, and then reads single keys back
 * and compares them with expected results. ParseRgbText and ParseLeadingInt are also called
 * directly, without a file. For the typed readers, a missing key or a text that does not scan
 * gives the caller's default, while an index out of range gives 0. Writers are checked by the text
 * they leave in the file, and several also by reading the value back.
 */
#include "settings/IniValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "common/TempDir.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::TempDir;

TEST(IniValuesTest, RgbTextsAreThreeComponentsOf0To255) {
  // The colour of a failing row is only a filler. 4294967297 is 2^32 + 1, which would pass as 1 if
  // the number wrapped at 32 bits, so that row shows that it is refused instead.
  const struct {
    const wchar_t* text;
    bool ok;
    COLORREF colour;
  } cases[] = {
      {L"0;120;215", true, RGB(0, 120, 215)},
      // "%d;%d;%d": white space before each number, nothing between a number and its ';'
      // and whatever follows the third number is ignored.
      {L" 255; 0;\t7 ", true, RGB(255, 0, 7)},
      {L" 255 ; 0 ; 7 ", false, 0},
      {L"1;2;3;4", true, RGB(1, 2, 3)},
      {L"1;2;3x", true, RGB(1, 2, 3)},
      {L"+1;-0;3", true, RGB(1, 0, 3)},
      {L"256;0;0", false, 0},
      {L"-1;0;0", false, 0},
      {L"0;0;4294967297", false, 0},
      {L"1;2", false, 0},
      {L"1;2;", false, 0},
      {L"1;;3", false, 0},
      {L"1,2,3", false, 0},
      {L"", false, 0},
      {L"a;b;c", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 9, 9, 9, so a failed parse that wrote to its output would be noticed.
    COLORREF colour = RGB(9, 9, 9);
    EXPECT_EQ(ParseRgbText(c.text, colour), c.ok) << pm::WideToUtf8(c.text);
    EXPECT_EQ(colour, c.ok ? c.colour : RGB(9, 9, 9)) << pm::WideToUtf8(c.text);
  }
}

TEST(IniValuesTest, TypedReadsFallBackToTheirDefaults) {
  TempDir dir;
  pm::test::WriteFileBytes(dir.File("a.ini"),
                           "[S]\r\nrgb=1;2;3\r\nbad=1;2;300\r\nn=42abc\r\nneg=-7\r\nword=x\r\n"
                           "t=TRUE\r\nf=off\r\nidx=2\r\nbig=5\r\n");
  const std::wstring p = dir.WFile(L"a.ini");
  EXPECT_EQ(ReadIniRgb(L"S", L"rgb", 0, p.c_str()), RGB(1, 2, 3));
  // One component out of range (300) discards the whole colour; the value is neither clamped nor
  // partly used.
  EXPECT_EQ(ReadIniRgb(L"S", L"bad", RGB(4, 5, 6), p.c_str()), RGB(4, 5, 6));
  EXPECT_EQ(ReadIniRgb(L"S", L"missing", RGB(4, 5, 6), p.c_str()), RGB(4, 5, 6));
  EXPECT_EQ(ReadIniInt(L"S", L"n", 0, p.c_str()), 42);
  EXPECT_EQ(ReadIniInt(L"S", L"neg", 0, p.c_str()), -7);
  EXPECT_EQ(ReadIniInt(L"S", L"word", 11, p.c_str()), 11);
  EXPECT_TRUE(ReadIniBool(L"S", L"t", false, p.c_str()));
  EXPECT_FALSE(ReadIniBool(L"S", L"f", true, p.c_str()));
  // "x" is not a word the flag reader knows, so the default decides.
  EXPECT_TRUE(ReadIniBool(L"S", L"word", true, p.c_str()));
  EXPECT_EQ(ReadIniIndex(L"S", L"idx", 0, p.c_str(), 3), 2);
  // The last argument is a count, so 3 allows 0 to 2. The stored 5 gives 0 and not the default 1,
  // which serves only when no number can be read.
  EXPECT_EQ(ReadIniIndex(L"S", L"big", 1, p.c_str(), 3), 0);
  EXPECT_EQ(ReadIniString(L"S", L"word", L"d", p.c_str()), L"x");
}

// The direct readers' rules, case by case, on one file: the words of the flag reader, "%d"
// and "%d;%d;%d" scanning, the index range, the empty string and the buffer cuts.
TEST(IniValuesTest, DirectReadersFollowTheScanRules) {
  TempDir dir;
  // Cut to the buffer, the text is 255 zeros and reads as 0; read whole it would give 7, and
  // rejected it would give the default -5.
  const std::string longNumber = std::string(255, '0') + "7";  // the 7 lies past the buffer
  // Longer than the 1023 characters that ReadIniString returns at most, so the cut can be seen.
  const std::string longText(1030, 'a');
  pm::test::WriteFileBytes(dir.File("r.ini"),
                           "[Values]\r\nflagOn=ON\r\nflagTrue=True\r\nflagOff=oFF\r\nflagFalse=FALSE\r\n"
                           "one=1\r\nzero=0\r\nnum=12abc\r\nword=abc\r\nneg=-7\r\nplus=+8\r\n"
                           "max=2147483647\r\nmin=-2147483648\r\nover=2147483648\r\nunder=-2147483649\r\n"
                           "red=255;0;0\r\nshort=255;0\r\nmixed=1;2;3;4\r\nspaced=1 ;2;3\r\n"
                           "four=4\r\nminus=-1\r\ntwo=2\r\nempty=\r\nlongNumber=" +
                               longNumber + "\r\nlongText=" + longText + "\r\n");
  const std::wstring file = dir.WFile(L"r.ini");
  const wchar_t* p = file.c_str();

  // The key "one" is read with both defaults and follows each of them, which proves that 1 is no
  // flag word. "FLAGON", and the section spelled "VALUES" below, show that names match without
  // regard to case.
  const struct {
    const wchar_t* key;
    bool fallback;
    bool expected;
  } flags[] = {
      {L"flagOn", false, true},     {L"flagTrue", false, true}, {L"flagOff", true, false},
      {L"flagFalse", true, false},  {L"one", false, false},     {L"one", true, true},
      {L"zero", true, true},        {L"word", true, true},      {L"empty", false, false},
      {L"missing", true, true},     {L"FLAGON", false, true},
  };
  for (const auto& c : flags) {
    EXPECT_EQ(ReadIniBool(L"VALUES", c.key, c.fallback, p), c.expected) << pm::WideToUtf8(c.key);
  }

  // "over" and "under" lie one step outside the int range and give the default, not the nearest
  // limit. The minimum is written as a subtraction because 2147483648 does not fit an int literal.
  const struct {
    const wchar_t* key;
    int expected;
  } ints[] = {
      {L"num", 12},         {L"word", -5},          {L"neg", -7},          {L"plus", 8},
      {L"max", 2147483647}, {L"min", -2147483647 - 1}, {L"over", -5},     {L"under", -5},
      {L"empty", -5},       {L"missing", -5},       {L"longNumber", 0},    {L"red", 255},
  };
  for (const auto& c : ints) EXPECT_EQ(ReadIniInt(L"Values", c.key, -5, p), c.expected) << pm::WideToUtf8(c.key);

  const COLORREF fallback = RGB(1, 1, 1);
  // A COLORREF keeps red in its lowest byte, so pure red is the number 255.
  EXPECT_EQ(ReadIniRgb(L"Values", L"red", fallback, p), 255u);
  EXPECT_EQ(ReadIniRgb(L"Values", L"short", fallback, p), fallback);
  EXPECT_EQ(ReadIniRgb(L"Values", L"mixed", fallback, p), RGB(1, 2, 3));
  // The stored text is "1 ;2;3": the blank before the first ';' stops the scan after one number.
  EXPECT_EQ(ReadIniRgb(L"Values", L"spaced", fallback, p), fallback);
  EXPECT_EQ(ReadIniRgb(L"Values", L"missing", fallback, p), fallback);

  // With a count of 4 the valid indexes are 0 to 3. The default is held to the same range: 3 is
  // returned as it is, but 4 and -1 become 0.
  const struct {
    const wchar_t* key;
    int fallback;
    int expected;
  } indexes[] = {
      {L"four", 0, 0}, {L"minus", 3, 0}, {L"two", 0, 2}, {L"missing", 2, 2},
      {L"word", 3, 3}, {L"missing", 4, 0}, {L"missing", -1, 0},
  };
  for (const auto& c : indexes) {
    EXPECT_EQ(ReadIniIndex(L"Values", c.key, c.fallback, p, 4), c.expected)
        << pm::WideToUtf8(c.key) << " default " << c.fallback;
  }

  // A key that is present but empty counts as missing here.
  EXPECT_EQ(ReadIniString(L"Values", L"empty", L"dflt", p), L"dflt");
  EXPECT_EQ(ReadIniString(L"Values", L"missing", L"dflt", p), L"dflt");
  EXPECT_EQ(ReadIniString(L"Values", L"word", L"dflt", p), L"abc");
  EXPECT_EQ(ReadIniString(L"Values", L"longText", L"", p), std::wstring(1023, L'a'));
  // The default goes through the same cut as a stored value: 1030 characters in, 1023 out.
  EXPECT_EQ(ReadIniString(L"Values", L"missing", std::wstring(1030, L'b').c_str(), p), std::wstring(1023, L'b'));
}

TEST(IniValuesTest, LeadingIntSkipsWhiteSpaceAndIgnoresWhatFollows) {
  // A sign must be followed directly by a digit, so "- 1" and "+" fail, and a number too large for
  // an int fails instead of wrapping.
  const struct {
    const wchar_t* text;
    bool ok;
    int value;
  } cases[] = {
      {L" \t\n-12 ", true, -12}, {L"12abc", true, 12}, {L"007", true, 7},     {L"abc", false, 0},
      {L" 12x", true, 12},
      {L"- 1", false, 0},        {L"+", false, 0},     {L"", false, 0},       {L"99999999999", false, 0},
  };
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseLeadingInt(c.text, value), c.ok) << pm::WideToUtf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << pm::WideToUtf8(c.text);
    }
  }
  int untouched = 0;
  // A null text is reported as a failed parse.
  EXPECT_FALSE(ParseLeadingInt(nullptr, untouched));
}

TEST(IniValuesTest, WriteIniRgbWritesDecimalComponents) {
  TempDir dir;
  const std::wstring p = dir.WFile(L"w.ini");
  ASSERT_TRUE(WriteIniRgb(L"Graph", L"cursor", RGB(255, 0, 128), p.c_str()));
  EXPECT_EQ(ReadIniString(L"Graph", L"cursor", L"", p.c_str()), L"255;0;128");
  EXPECT_EQ(ReadIniRgb(L"Graph", L"cursor", 0, p.c_str()), RGB(255, 0, 128));
}

TEST(IniValuesTest, HexRealAndUtf8ReadersAndTheRemainingWriters) {
  TempDir dir;
  // UTF-16LE with its byte-order mark, so that the name can hold characters outside ASCII.
  pm::test::WriteFileBytes(dir.File("h.ini"),
                           "\xFF\xFE" + pm::WideToUtf16LEBytes(
                                            L"[V]\r\nhex=ff\r\nhex0x=0x1A\r\nhexWord=zz\r\nhexWide=123456789\r\n"
                                            L"hexMix=7fg\r\nreal= 2.5e1xyz\r\nrealWord=abc\r\nname=Gr\u00FC\u00DFe\r\n"
                                            L"empty=\r\n"));
  const std::wstring file = dir.WFile(L"h.ini");
  const wchar_t* p = file.c_str();
  // "hexWide" has nine digits, more than 32 bits can hold, and gives the default 9. "hexMix" stops
  // at the 'g' and keeps 7f.
  const struct {
    const wchar_t* key;
    DWORD expected;
  } hexes[] = {{L"hex", 255}, {L"hex0x", 26}, {L"hexWord", 9}, {L"hexWide", 9}, {L"hexMix", 0x7f}, {L"missing", 9}};
  for (const auto& c : hexes) EXPECT_EQ(ReadIniHex(L"V", c.key, 9, p), c.expected) << pm::WideToUtf8(c.key);
  EXPECT_EQ(ReadIniDouble(L"V", L"real", 0.0, p), 25.0);
  EXPECT_EQ(ReadIniFloat(L"V", L"real", 0.0f, p), 25.0f);
  EXPECT_EQ(ReadIniDouble(L"V", L"realWord", -1.5, p), -1.5);
  EXPECT_EQ(ReadIniFloat(L"V", L"missing", 0.5f, p), 0.5f);

  // The size counts the terminator, and a character is never split. The name takes 7 bytes in
  // UTF-8: size 4 leaves room for 3, where only half of the two-byte third character would fit, so
  // "Gr" remains; size 5 takes that character whole. The default is cut by the same rule.
  const struct {
    const wchar_t* key;
    std::size_t size;
    const char* expected;
  } texts[] = {
      {L"name", 64, "Gr\xC3\xBC\xC3\x9F" "e"}, {L"name", 4, "Gr"}, {L"name", 5, "Gr\xC3\xBC"},
      {L"empty", 64, "d\xE2\x82\xAC"},         {L"missing", 3, "d"},
  };
  for (const auto& c : texts) {
    char buffer[64];
    // Filled with a visible letter so that leftover zeros cannot stand in for a terminator the
    // reader failed to write.
    std::fill(std::begin(buffer), std::end(buffer), 'Z');
    ReadIniUtf8(L"V", c.key, buffer, c.size, "d\xE2\x82\xAC", p);
    EXPECT_STREQ(buffer, c.expected) << pm::WideToUtf8(c.key) << " " << c.size;
  }

  const std::wstring out = dir.WFile(L"out.ini");
  const wchar_t* o = out.c_str();
  ASSERT_TRUE(WriteIniBool(L"W", L"b", true, o));
  ASSERT_TRUE(WriteIniInt(L"W", L"i", -42, o));
  ASSERT_TRUE(WriteIniHex(L"W", L"h", 0xBEEF, o));
  ASSERT_TRUE(WriteIniFloat(L"W", L"f", 0.5f, o));
  ASSERT_TRUE(WriteIniDouble(L"W", L"d", 0.1, o));
  // The literal is split before the "e" because a hex escape takes in every hex digit that follows
  // it.
  ASSERT_TRUE(WriteIniString(L"W", L"s", "Gr\xC3\xBC\xC3\x9F" "e", o));
  // Hex is written in lower case without a prefix, a float with six decimals, and a double with 32
  // significant digits, more than the 17 that bring any double back exactly.
  const struct {
    const wchar_t* key;
    const wchar_t* text;
  } written[] = {{L"b", L"on"},   {L"i", L"-42"},     {L"h", L"beef"},
                 {L"f", L"0.500000"}, {L"d", L"0.10000000000000000555111512312578"}, {L"s", L"Gr\u00FC\u00DFe"}};
  for (const auto& w : written) EXPECT_EQ(ReadIniString(L"W", w.key, L"", o), w.text) << pm::WideToUtf8(w.key);
  EXPECT_TRUE(ReadIniBool(L"W", L"b", false, o));
  EXPECT_EQ(ReadIniHex(L"W", L"h", 0, o), 0xBEEFu);
  // Compared for exact equality. 1e-300 would come back as 0 if doubles were written with a modest
  // fixed number of decimals.
  for (const double d : {0.1, 1.0 / 3.0, 1e-300, -123456.789e10}) {
    ASSERT_TRUE(WriteIniDouble(L"W", L"d", d, o));
    EXPECT_EQ(ReadIniDouble(L"W", L"d", 0.0, o), d);
  }
}

}  // namespace
