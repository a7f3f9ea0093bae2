/*
 * Checks the text helpers for joining, splitting, number lists, trimming, sorting and formatting,
 * mostly with tables of inputs and expected results. The tests share no state, so their order does
 * not matter. Lists go in through MakeList and come back through Plain, so that the comparisons
 * are made on standard strings. Helpers that fill a list passed by the caller are given one that
 * already holds an entry, which shows whether they append or overwrite.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/TextHelpers.h"

namespace {

using Texts = std::vector<std::wstring>;

Texts Plain(const std::vector<CString>& list) {
  Texts out;
  for (const CString& s : list) out.push_back(s.str());
  return out;
}

// The braces pick the vector's iterator-range constructor, which builds one CString from each
// string.
std::vector<CString> MakeList(const Texts& texts) { return {texts.begin(), texts.end()}; }

}  // namespace

TEST(TextHelpersJoin, WordsAndSeparatorsOnlyBetweenNonEmptyTexts) {
  struct Case {
    CString got;
    const wchar_t* want;
  };
  // The helpers run while this table is built, before the first comparison. A separator is put
  // only between two non-empty texts, so ";" with "", "b", "", "d", "e" gives "b;d;e", with
  // nothing doubled or left at an end.
  const Case cases[] = {
      {JoinWords(L"", L"x"), L"x"},
      {JoinWords(L"x", L""), L"x"},
      {JoinWords(L"a", L"b"), L"a b"},
      {JoinWords(L"", L""), L""},
      {JoinWords3(L"a", L"", L"c"), L"a c"},
      {JoinWords4(L"", L"b", L"", L"d"), L"b d"},
      {JoinWords5(L"a", L"b", L"c", L"d", L"e"), L"a b c d e"},
      {JoinWords5(L"", L"", L"", L"", L"e"), L"e"},
      {JoinWithSeparator(L", ", L"a", L""), L"a"},
      {JoinWithSeparator(L", ", L"", L"b"), L"b"},
      {JoinWithSeparator(L", ", L"a", L"b"), L"a, b"},
      {JoinWithSeparator(L"", L"a", L"b"), L"ab"},
      {JoinWithSeparator3(L"/", L"a", L"", L"c"), L"a/c"},
      {JoinWithSeparator4(L" - ", L"a", L"b", L"c", L""), L"a - b - c"},
      {JoinWithSeparator5(L";", L"", L"b", L"", L"d", L"e"), L"b;d;e"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The inputs are no longer at hand here, so the index is what names the failing case.
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got.str(), cases[i].want);
  }
}

TEST(TextHelpersJoin, JoinTextsPutsTheSeparatorBetweenEveryNeighbour) {
  // A list of n entries gets n - 1 separators, hence none for an empty list or a single entry.
  EXPECT_EQ(JoinTexts(MakeList({L"a", L"b", L"c"}), L";").str(), L"a;b;c");
  EXPECT_EQ(JoinTexts({}, L";").str(), L"");
  EXPECT_EQ(JoinTexts(MakeList({L"only"}), L";").str(), L"only");
  // Unlike JoinWithSeparator, empty entries keep their separators.
  EXPECT_EQ(JoinTexts(MakeList({L"", L"b", L""}), L", ").str(), L", b, ");
  EXPECT_EQ(JoinTexts(MakeList({L"a", L"b"}), L"").str(), L"ab");
}

TEST(TextHelpersJoin, AppendLineAndQuote) {
  CString text;
  AppendLine(text, L"first");
  EXPECT_EQ(text.str(), L"first");
  AppendLine(text, L"second");
  EXPECT_EQ(text.str(), L"first\nsecond");
  // The line break goes in front of the new line when the text already holds something. An empty
  // line therefore still adds its break, and no break follows the last line.
  AppendLine(text, L"");
  EXPECT_EQ(text.str(), L"first\nsecond\n");

  EXPECT_EQ(QuoteText(L"images").str(), L"\"images\"");
  EXPECT_EQ(QuoteText(L"").str(), L"\"\"");
}

TEST(TextHelpersSplit, SplitTextAppendsNonEmptyRuns) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separators;
    Texts want;
  };
  // The second text is a set of single characters, not one separator, and a run of them cuts once.
  // With an empty set the whole text is one entry, blanks included, yet an empty text still gives
  // no entry.
  const Case cases[] = {
      {L"  a,,b ", L" ,", {L"a", L"b"}},
      {L"  a,,b ", L"", {L"  a,,b "}},
      {L"", L",", {}},
      {L"", L"", {}},
      {L",,,", L",", {}},
      {L",", L",", {}},
      {L"one", L",", {L"one"}},
      {L"x;y z", L"; ", {L"x", L"y", L"z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "' separators '" << c.separators << "'");
    // The entry put in first must still be in front afterwards, since SplitText appends.
    std::vector<CString> list = MakeList({L"kept"});
    SplitText(c.text, c.separators, list);
    Texts want{L"kept"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(Plain(list), want);
  }
}

TEST(TextHelpersSplit, SplitTrimmedLinesTrimsOnlyTheNewLines) {
  // The blanks round this entry show that lines already in the list are not trimmed again.
  std::vector<CString> list = MakeList({L" earlier entry "});
  SplitTrimmedLines(L"  one \r\n\r\n two\n\n   \nthree\r\n", list);
  // Empty lines are left out; a line of blanks (or a lone CR) becomes an empty entry.
  EXPECT_EQ(Plain(list), (Texts{L" earlier entry ", L"one", L"", L"two", L"", L"three"}));

  std::vector<CString> none;
  SplitTrimmedLines(L"", none);
  EXPECT_TRUE(none.empty());
}

TEST(TextHelpersSplit, SplitByTextKeepsEmptyParts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    Texts want;
  };
  // The separator is matched as a whole, and n matches give n + 1 parts, so even an empty text
  // gives one. The search goes on after each match: in "aaa" the first "aa" leaves an empty part
  // before it and "a" behind it, without an overlapping second match.
  const Case cases[] = {
      {L"1:30", L":", {L"1", L"30"}},
      {L"1::2", L":", {L"1", L"", L"2"}},
      {L"::2.5", L":", {L"", L"", L"2.5"}},
      {L"", L":", {L""}},
      {L"a:", L":", {L"a", L""}},
      {L":", L":", {L"", L""}},
      {L"no separator", L":", {L"no separator"}},
      {L"a<>b<>", L"<>", {L"a", L"b", L""}},
      {L"a<b>c", L"<>", {L"a<b>c"}},
      {L"aaa", L"aa", {L"", L"a"}},
      // An empty separator cuts nothing: the whole text is the one part.
      {L"a:b", L"", {L"a:b"}},
      {L"", L"", {L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "' separator '" << c.separator << "'");
    EXPECT_EQ(Plain(SplitByText(c.text, c.separator)), c.want);
  }
}

TEST(TextHelpersSplit, ParseIntListSkipsPartsWithoutANumber) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separators;
    std::vector<int> want;
  };
  // Each part is read as far as it is a decimal integer: "7y" gives 7, "1.5" gives 1 and "0x10"
  // gives 0. Parts with no number are dropped, so positions in the result need not match those in
  // the text. The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit
  // an int.
  const Case cases[] = {
      {L"1,2,3", L",", {1, 2, 3}},
      {L" 12, -3 ,x,7y,+4,,1.5", L",", {12, -3, 7, 4, 1}},
      {L"-,+,.,", L",", {}},
      {L"", L",", {}},
      {L"10 20;30", L" ;", {10, 20, 30}},
      // Outside the range of int: no integer, so skipped rather than clamped.
      {L"2147483647,2147483648,-2147483648,-2147483649", L",", {2147483647, -2147483647 - 1}},
      {L"0x10", L",", {0}},
      {L"5 6", L"", {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(ParseIntList(c.text, c.separators), c.want);
  }
}

TEST(TextHelpersSplit, MultiStringBlockIsUtf16LeWithDoubleTerminator) {
  struct Case {
    const wchar_t* text;
    std::vector<BYTE> want;
  };
  // Each line becomes UTF-16 with a zero unit behind it, and one more zero unit closes the block.
  // "a", an empty line and "b" give the units 61, 0, 62, 0, 0, which is 10 bytes. Empty lines have
  // to go, as an empty string inside the block would read as its end. With no lines at all, just
  // the closing unit is left.
  const Case cases[] = {
      {L"a\n\nb", {0x61, 0x00, 0x00, 0x00, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {L"", {0x00, 0x00}},
      {L"\n\n", {0x00, 0x00}},
      {L"\x00E9\n", {0xE9, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {L"\x20AC", {0xAC, 0x20, 0x00, 0x00, 0x00, 0x00}},
      // Outside the basic plane: a surrogate pair, as the registry stores it.
      {L"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00, 0x00, 0x00}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MakeMultiStringBlock(cases[i].text), cases[i].want);
  }
}

TEST(TextHelpersTests, PrefixTests) {
  struct Case {
    const wchar_t* text;
    const wchar_t* prefix;
    bool want;
  };
  const Case cases[] = {
      {L"abc", L"ab", true},  {L"abc", L"", true},    {L"", L"", true},       {L"abc", L"abc", true},
      {L"ab", L"abc", false}, {L"", L"a", false},     {L"xabc", L"abc", false}, {L"abab", L"ab", true},
      {L"Abc", L"ab", false}, {L"ab", L"b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "' prefix '" << c.prefix << "'");
    // The two helpers answer alike for the whole table, so a change to one has to be made in the
    // other.
    EXPECT_EQ(StartsWithText(c.text, c.prefix), c.want);
    EXPECT_EQ(HasPrefix(c.text, c.prefix), c.want);
  }
}

TEST(TextHelpersTests, EndsWithCharAndLineBreak) {
  struct Case {
    const wchar_t* text;
    wchar_t c;
    bool want;
  };
  // An empty text counts as ending with the character asked for. A caller that adds a backslash
  // only where one is lacking thus leaves an empty path empty.
  const Case cases[] = {
      {L"", L'x', true}, {L"", L'\\', true}, {L"abc", L'c', true}, {L"cab", L'c', false},
      {L"c", L'c', true}, {L"acc", L'c', true}, {L"C:\\data\\", L'\\', true}, {L"ab", L'B', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(EndsWithChar(c.text, c.c), c.want);
  }

  EXPECT_TRUE(HasLineBreak(L"a\nb"));
  EXPECT_TRUE(HasLineBreak(L"\n"));
  // Only LF counts as a line break; a lone CR does not.
  EXPECT_FALSE(HasLineBreak(L"a\rb"));
  EXPECT_FALSE(HasLineBreak(L""));
}

TEST(TextHelpersTests, CountLeadingDigits) {
  struct Case {
    const wchar_t* text;
    int want;
  };
  // Signs and points are passed over without being counted, and the first other character stops
  // the count: "+12.5x7" has 1, 2 and 5 before the x, so 3. In "-1.0e5" the e ends it at 2.
  const Case cases[] = {
      {L"+12.5x7", 3}, {L"", 0}, {L"x12", 0}, {L"+-..", 0}, {L"1-2-3", 3},
      {L"12 3", 2},    {L"007", 3}, {L"-1.0e5", 2}, {L"\x0663", 0},  // an Arabic-Indic digit is not counted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(CountLeadingDigits(c.text), c.want);
  }
}

TEST(TextHelpersEdits, RemoveCharsAndWithoutChar) {
  CString name(L"a/b\\c|d?*e");
  // The second argument is a set of characters, each removed wherever it stands. RemoveChars
  // changes its argument, while WithoutChar below returns a copy and leaves the source as it was.
  RemoveChars(name, L"/\\|?*");
  EXPECT_EQ(name.str(), L"abcde");

  CString same(L"abc");
  RemoveChars(same, L"");
  EXPECT_EQ(same.str(), L"abc");

  CString all(L"....");
  RemoveChars(all, L".");
  EXPECT_EQ(all.str(), L"");

  const CString dotted(L"1.234.567");
  EXPECT_EQ(WithoutChar(dotted, L'.').str(), L"1234567");
  EXPECT_EQ(dotted.str(), L"1.234.567");
  EXPECT_EQ(WithoutChar(L"", L'.').str(), L"");
}

TEST(TextHelpersEdits, TrimRemovesWhiteSpaceAtBothEnds) {
  struct Case {
    std::wstring text;
    std::wstring want;
  };
  // White space includes tab, vertical tab and form feed, and blanks inside the text stay.
  const Case cases[] = {
      {L" \t a b \r\n", L"a b"}, {L"   ", L""}, {L"", L""}, {L"x", L"x"}, {L"\va\f", L"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(TrimmedText(c.text), c.want);
    std::wstring inPlace = c.text;
    // TrimText works in place and TrimmedText returns a new string; the same table holds both to
    // one result.
    TrimText(inPlace);
    EXPECT_EQ(inPlace, c.want);
  }
}

TEST(TextHelpersSort, SortsWithoutRegardToCase) {
  // The underscore shows which way the folding goes: it is 0x5F, below "a" at 0x61 but above "Z"
  // at 0x5A, so folding to upper case would put it behind the letters.
  std::vector<CString> list = MakeList({L"beta", L"Alpha", L"_x", L"alpha", L"Gamma", L"ALPHA", L"b", L""});
  SortTexts(list);
  // Letters fold to lower case, so "_" comes before them; same-text-but-case ties are
  // ordered by code point, upper case first.
  EXPECT_EQ(Plain(list), (Texts{L"", L"_x", L"ALPHA", L"Alpha", L"alpha", L"b", L"beta", L"Gamma"}));
}

TEST(TextHelpersSort, NonAsciiLettersFoldAndFollowAscii) {
  // Code-point order after folding: no collation locale is consulted.
  std::vector<CString> list = MakeList({L"\x00E4pfel", L"Zebra", L"\x00C4pfel", L"apfel", L"\x00C9t\x00E9"});
  SortTexts(list);
  EXPECT_EQ(Plain(list), (Texts{L"apfel", L"Zebra", L"\x00C4pfel", L"\x00E4pfel", L"\x00C9t\x00E9"}));

  std::vector<CString> empty;
  SortTexts(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(TextHelpersFormat, FormatStringUsesTheProgramFormatter) {
  // CString and std::wstring objects are passed straight to %s, which the C library's printf
  // functions do not allow.
  EXPECT_EQ(FormatString(L"%s%s%%", CString(L"dev "), L"+1.5").str(), L"dev +1.5%");
  EXPECT_EQ(FormatString(L"%s=%d", std::wstring(L"x"), 42).str(), L"x=42");
  // %05.1f pads with zeros to a width of five, giving 003.1, and %hs takes a narrow string among
  // the wide ones.
  EXPECT_EQ(FormatString(L"[%05.1f|%-3s|%hs]", 3.14159, L"ab", "n").str(), L"[003.1|ab |n]");
  EXPECT_EQ(FormatString(L"plain").str(), L"plain");
  // A null format gives an empty text, whatever arguments follow.
  EXPECT_EQ(FormatString(nullptr, 1).str(), L"");
}
