// Key-value texts: splitting items and sections, and the typed reading and writing of
// fields with the stream-like rules (longest number prefix, blank keeps, no number is 0).

#include "core/io/KeyValueText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Works in two steps: the text is cut into items at commas, then each item into key and value at
// "=". Thus "a=1,b=2" gives the items "a=1" and "b=2" and a map of two entries.
KeyValueMap Map(const wchar_t* text) { return SplitToKeyValueMap(SplitAtSeparator(CString(text), L","), L"="); }

TEST(KeyValueText, ItemsSplitIntoMapsAsTheSeparatorsSay) {
  struct Case {
    const wchar_t* text;
    KeyValueMap expected;
  };
  // Empty pieces vanish at both levels: "a=1,,b=2," has two items, "k==v" gives k the value v, and
  // in "=v" the first piece left is v, which becomes the key. A third piece is dropped, so "k=v=w"
  // keeps v. Of two equal keys the later one wins. A comma inside a value cuts it: the path ends
  // at "C:\x" and y becomes a key of its own.
  const Case cases[] = {
      {L"a=1,b=2", {{L"a", L"1"}, {L"b", L"2"}}},
      {L"a=1,,b=2,", {{L"a", L"1"}, {L"b", L"2"}}},
      {L",,a=1", {{L"a", L"1"}}},
      {L"a=1,a=2", {{L"a", L"2"}}},
      {L"k==v", {{L"k", L"v"}}},
      {L"k=v=w", {{L"k", L"v"}}},
      {L"=v", {{L"v", L""}}},
      {L"k=", {{L"k", L""}}},
      {L"k", {{L"k", L""}}},
      {L" fsc=5", {{L" fsc", L"5"}}},
      {L"csvPath=C:\\x,y", {{L"csvPath", L"C:\\x"}, {L"y", L""}}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.text).size());
    EXPECT_EQ(Map(c.text), c.expected) << CString(c.text).GetLength();
  }
  // Starting at 7 tells an untouched field apart from one set to 0 or to the 5 in the text.
  std::int32_t fsc = 7;
  GetKeyValue(Map(L" fsc=5"), CString(L"fsc"), fsc);
  EXPECT_EQ(fsc, 7) << "a key with a leading blank is another key";
  // Any character of the set separates; white space is part of a piece.
  EXPECT_EQ(SplitAtSeparator(CString(L"a;b, c"), L",;"), (TextList{L"a", L"b", L" c"}));
}

TEST(KeyValueText, SectionsGroupTheirLinesAndAHeaderThatComesAgainContinues) {
  // Here "[]" and "[kt9] " with its trailing blank are no headers; they stay ordinary lines of the
  // open section, as the empty line does. Lines before the first header go under the empty key,
  // and the second [device] adds lp=3 to the existing group.
  const TextList lines = {L"x=1", L"[device]", L"fsc=2", L"[]", L"", L"[kt9] ", L"[a]", L"v=1", L"[device]", L"lp=3"};
  const SectionMap expected = {
      {L"", {L"x=1"}},
      {L"[device]", {L"fsc=2", L"[]", L"", L"[kt9] ", L"lp=3"}},
      {L"[a]", {L"v=1"}},
  };
  EXPECT_EQ(ParseSectionedLines(lines), expected);
  EXPECT_TRUE(ParseSectionedLines({}).empty());
  // Each line is one item here, so the comma in "x,y" stays in the value, unlike in the
  // comma-separated form above.
  EXPECT_EQ(ParseKpConfigText({L"a=1", L"b=x,y"}), (KeyValueMap{{L"a", L"1"}, {L"b", L"x,y"}}));
}

TEST(KeyValueText, NumbersReadTheirLongestPrefixAndFailToZero) {
  struct Case {
    const wchar_t* value;
    std::int32_t asInt;       // field held 7
    std::uint32_t asUnsigned; // field held 7
    std::uint8_t asByte;      // field held 7
    double asDouble;          // field held 7.5
    bool asBool;              // field held true
  };
  // A byte keeps the low eight bits of a wider number: 300 - 256 = 44, and -3 becomes 253. A
  // number beyond the range of the integer fields gives 0 instead. The bool follows the integer
  // prefix, not the fraction, so "1.5" is true but ".5" false; yet 99999999999, too big for the
  // int, is still true. In "1e999" the integers stop at the e and read 1, while the double
  // overflows and gives 0.
  const Case cases[] = {
      {L"abc", 0, 0, 0, 0.0, false},
      {L"", 7, 7, 7, 7.5, true},
      {L"   ", 7, 7, 7, 7.5, true},
      {L"12abc", 12, 12, 12, 12.0, true},
      {L" 42", 42, 42, 42, 42.0, true},
      {L"1.5", 1, 1, 1, 1.5, true},
      {L"300", 300, 300, 44, 300.0, true},
      {L"-3", -3, 0, 253, -3.0, true},
      {L"0", 0, 0, 0, 0.0, false},
      {L"2", 2, 2, 2, 2.0, true},
      {L"99999999999", 0, 0, 0, 99999999999.0, true},
      {L"4294967295", 0, 4294967295u, 255, 4294967295.0, true},
      {L"-2147483648", -2147483648LL, 0, 0, -2147483648.0, true},
      {L"1e-3", 1, 1, 1, 0.001, true},
      {L"1e999", 1, 1, 1, 0.0, true},
      {L"yes", 0, 0, 0, 0.0, false},
      {L".5", 0, 0, 0, 0.5, false},
      {L"+8", 8, 8, 8, 8.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value #" << (&c - cases));
    const KeyValueMap map = {{L"k", c.value}};
    // None of the start values is 0 or false, so a blank value that keeps the field and a text
    // without a number that clears it give different results.
    std::int32_t i = 7;
    std::uint32_t u = 7;
    std::uint8_t b = 7;
    double d = 7.5;
    bool flag = true;
    GetKeyValue(map, CString(L"k"), i);
    GetKeyValue(map, CString(L"k"), u);
    GetKeyValue(map, CString(L"k"), b);
    GetKeyValue(map, CString(L"k"), d);
    GetKeyValue(map, CString(L"k"), flag);
    EXPECT_EQ(i, c.asInt);
    EXPECT_EQ(u, c.asUnsigned);
    EXPECT_EQ(b, c.asByte);
    EXPECT_DOUBLE_EQ(d, c.asDouble);
    EXPECT_EQ(flag, c.asBool);
  }
}

TEST(KeyValueText, AbsentKeysKeepFieldsAndTextsTakeTheValueAsItIs) {
  // The blanks around m/s2 must survive: text values are copied whole, while the number reads
  // above skip leading blanks.
  const KeyValueMap map = {{L"name", L""}, {L"unit", L" m/s2 "}, {L"caf\u00e9", L"\u00e9t\u00e9"}};
  std::int32_t number = 7;
  CString text = L"old";
  GetKeyValue(map, CString(L"missing"), number);
  GetKeyValue(map, CString(L"missing"), text);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(text, CString(L"old"));
  GetKeyValue(map, CString(L"name"), text);
  EXPECT_EQ(text, CString()) << "an empty value empties a text";
  GetKeyValue(map, CString(L"unit"), text);
  EXPECT_EQ(text, CString(L" m/s2 "));
  // Code page 1252 holds the accented letter in the single byte E9, where UTF-8 would need two, so
  // three bytes are expected for three letters.
  CStringA narrow;
  GetKeyValue(map, CString(L"caf\u00e9"), narrow);
  EXPECT_EQ(narrow, CStringA("\xE9t\xE9")) << "narrow texts are in code page 1252";
}

TEST(KeyValueText, WritersAppendKeySeparatorAndTheValueText) {
  TextList list;
  // An empty prefix gives the bare name; otherwise prefix and name are joined by a dot, as in
  // meas.board.measLen below.
  PutKeyValue(list, ComposeKey(CString(), L"fsc"), L"=", std::int32_t{-32768});
  PutKeyValue(list, ComposeKey(CString(L"meas.board"), L"measLen"), L"=", std::uint32_t{4000000000u});
  // The byte must come out as the digit 4, not as the character with code 4.
  PutKeyValue(list, CString(L"channel"), L"=", std::uint8_t{4});
  PutKeyValue(list, CString(L"icp"), L"=", true);
  PutKeyValue(list, CString(L"on"), L"=", false);
  // Doubles are written with six significant digits: 32768.5 just fits, while 1234567 turns into
  // 1.23457e+06.
  for (const double d : {1.0, 0.1, 32768.5, 1234567.0, 0.0000001, -2.5}) PutKeyValue(list, CString(L"d"), L"=", d);
  PutKeyValue(list, CString(L"unit"), L"=", CString(L"\u00b5m"));
  PutKeyValue(list, CString(L"descriptor"), L"=", CStringA("USB Serial Converter"));
  EXPECT_EQ(list, (TextList{L"fsc=-32768", L"meas.board.measLen=4000000000", L"channel=4", L"icp=1", L"on=0", L"d=1",
                            L"d=0.1", L"d=32768.5", L"d=1.23457e+06", L"d=1e-07", L"d=-2.5", L"unit=\u00b5m",
                            L"descriptor=USB Serial Converter"}));

  // Round trips: 0.1 comes back equal; 1234567 loses its last digit (6 significant digits).
  for (const auto& [value, back] : {std::pair{0.1, 0.1}, std::pair{1234567.0, 1234570.0}}) {
    TextList one;
    PutKeyValue(one, CString(L"v"), L"=", value);
    double read = 0.0;
    GetKeyValue(ParseKpConfigText(one), CString(L"v"), read);
    // Exact comparison is right here, because the text "0.1" reads back as the very double that
    // the literal 0.1 denotes.
    EXPECT_EQ(read, back);
  }
}

}  // namespace
