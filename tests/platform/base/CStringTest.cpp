/*
 * Pins down the semantics of CString and its narrow twin CStringA: cutting, searching, direct
 * buffer access, tokenizing, trimming, editing, comparing and formatting. Many checks work on one
 * string in sequence, so an expected value often depends on the edits before it, and a new step
 * has to go where the text still fits. Out-of-range positions, counts and null pointers are part
 * of the contract here: they are clamped or ignored.
 */
#include <cwchar>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CString.h"
#include "platform/base/TextCodec.h"

TEST(CString, PartsAndSearch) {
  const CString s(L"alpha,beta");
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(s.Left(5), L"alpha");
  EXPECT_EQ(s.Right(4), L"beta");
  EXPECT_EQ(s.Mid(6), L"beta");
  EXPECT_EQ(s.Mid(6, 2), L"be");
  EXPECT_EQ(s.Left(99), s);
  EXPECT_EQ(s.Find(L','), 5);
  EXPECT_EQ(s.Find(L"beta"), 6);
  EXPECT_EQ(s.Find(L'x'), -1);
  EXPECT_EQ(s.ReverseFind(L'a'), 9);
}

TEST(CString, GetBufferAndReleaseBuffer) {
  CString s(L"abc");
  wchar_t* p = s.GetBuffer(10);
  EXPECT_EQ(std::wstring_view(p, 3), L"abc");
  std::wcscpy(p, L"hello");
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"hello");
  EXPECT_EQ(s.GetLength(), 5);

  // With "hello" in the buffer, the write makes "hallo" and the explicit length then cuts it to
  // "hal".
  p = s.GetBuffer();
  p[1] = L'a';
  s.ReleaseBuffer(3);
  EXPECT_EQ(s, L"hal");

  // Room for exactly minLength characters written without a terminating zero.
  p = s.GetBuffer(8);
  std::wmemcpy(p, L"12345678", 8);
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"12345678");

  // Setting the length cuts "12345678" to "12" and keeps those characters, so overwriting the
  // first one leaves "x2".
  p = s.GetBufferSetLength(2);
  EXPECT_EQ(s.GetLength(), 2);
  p[0] = L'x';
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"x2");

  // A length beyond the buffer is ignored rather than reading past it.
  s.GetBuffer();
  s.ReleaseBuffer(50);
  EXPECT_EQ(s, L"x2");
}

TEST(CString, TokenizeSkipsRunsOfDelimiters) {
  const CString s(L"  a,,bc;d  ;");
  int pos = 0;
  std::vector<CString> tokens;
  // The loop has to test pos and not the token: pos turns negative only on the call that finds
  // nothing more, so the last token "d" is still collected.
  for (CString t = s.Tokenize(L" ,;", pos); pos >= 0; t = s.Tokenize(L" ,;", pos)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<CString>{L"a", L"bc", L"d"}));
  EXPECT_EQ(pos, -1);

  pos = 0;
  const CString marked(L"%First Second#Third");
  EXPECT_EQ(marked.Tokenize(L"%#", pos), L"First Second");
  // "First Second" fills positions 1 to 12 and '#' is at 13, so pos is left just behind the
  // delimiter that ended the token.
  EXPECT_EQ(pos, 14);
  EXPECT_EQ(marked.Tokenize(L"%#", pos), L"Third");
  EXPECT_EQ(marked.Tokenize(L"%#", pos), L"");
  EXPECT_EQ(pos, -1);

  // Without delimiters the rest is one token; only delimiters means no token.
  pos = 2;
  EXPECT_EQ(CString(L"abcd").Tokenize(L"", pos), L"cd");
  EXPECT_EQ(CString(L"abcd").Tokenize(L"", pos), L"");
  EXPECT_EQ(pos, -1);
  pos = 0;
  EXPECT_EQ(CString(L";;;").Tokenize(L";", pos), L"");
  EXPECT_EQ(pos, -1);
  // A finished position stays finished: passing -1 again yields an empty token instead of starting
  // over.
  pos = -1;
  EXPECT_EQ(CString(L"x").Tokenize(L";", pos), L"");
  EXPECT_EQ(pos, -1);
}

TEST(CString, TrimVariants) {
  struct Case {
    CString got;
    const wchar_t* want;
  };
  // Only the ends are trimmed, so inner blanks and inner set characters stay. The ideographic
  // space U+3000 counts as white space, a set is taken as single characters in any order, and a
  // null set trims nothing.
  const Case cases[] = {
      {CString(L" \t x y \r\n").Trim(), L"x y"},
      {CString(L" \t x y \r\n").TrimLeft(), L"x y \r\n"},
      {CString(L" \t x y \r\n").TrimRight(), L" \t x y"},
      {CString(L"\u3000x\u3000").Trim(), L"x"},
      {CString(L"   ").Trim(), L""},
      {CString(L"").Trim(), L""},
      {CString(L"xxaxbxx").Trim(L'x'), L"axb"},
      {CString(L"xxaxbxx").TrimLeft(L'x'), L"axbxx"},
      {CString(L"xxaxbxx").TrimRight(L'x'), L"xxaxb"},
      {CString(L"xxxx").Trim(L'x'), L""},
      {CString(L"-+a+-b-+").Trim(L"+-"), L"a+-b"},
      {CString(L"-+a+-b-+").TrimLeft(L"+-"), L"a+-b-+"},
      {CString(L"-+a+-b-+").TrimRight(L"+-"), L"-+a+-b"},
      {CString(L"-+-").TrimRight(L"+-"), L""},
      {CString(L" a ").Trim(static_cast<const wchar_t*>(nullptr)), L" a "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(CStringA(" \tab\n").Trim(), "ab");
}

TEST(CString, ReplaceAndRemove) {
  CString s(L"a.b.c");
  EXPECT_EQ(s.Replace(L".", L"::"), 2);
  EXPECT_EQ(s, L"a::b::c");
  EXPECT_EQ(s.Replace(L"::", L""), 2);
  EXPECT_EQ(s, L"abc");
  EXPECT_EQ(s.Replace(L"x", L"y"), 0);
  // An empty search text matches nowhere, while a null replacement counts as an empty one and so
  // deletes the match.
  EXPECT_EQ(s.Replace(L"", L"y"), 0);
  EXPECT_EQ(s.Replace(L"b", nullptr), 1);
  EXPECT_EQ(s, L"ac");

  // Matches do not overlap and replaced text is not searched again.
  CString a(L"aaaaa");
  // The matches are at 0 and 2 and the fifth 'a' is left over: "a" + "a" + "a".
  EXPECT_EQ(a.Replace(L"aa", L"a"), 2);
  EXPECT_EQ(a, L"aaa");
  CString grow(L"ab");
  EXPECT_EQ(grow.Replace(L"a", L"aa"), 1);
  EXPECT_EQ(grow, L"aab");

  // The replacement may be the text itself, which changes under the replacement.
  CString self(L"xabyab");
  // Each "ab" becomes the original six characters, giving "x" + "xabyab" + "y" + "xabyab". Reading
  // the replacement from the string while it is being rewritten would break this.
  EXPECT_EQ(self.Replace(L"ab", self), 2);
  EXPECT_EQ(self, L"xxabyabyxabyab");

  CString chars(L"a-b--c");
  EXPECT_EQ(chars.Replace(L'-', L'+'), 3);
  EXPECT_EQ(chars, L"a+b++c");
  EXPECT_EQ(chars.Remove(L'+'), 3);
  EXPECT_EQ(chars, L"abc");
  EXPECT_EQ(chars.Remove(L'z'), 0);
  EXPECT_EQ(chars, L"abc");
}

TEST(CString, InsertAndDelete) {
  CString s(L"abc");
  EXPECT_EQ(s.Insert(1, L"XY"), 5);
  EXPECT_EQ(s, L"aXYbc");
  EXPECT_EQ(s.Insert(99, L'z'), 6);  // past the end: appended
  EXPECT_EQ(s, L"aXYbcz");
  EXPECT_EQ(s.Insert(-3, L"<"), 7);  // before the start: prepended
  EXPECT_EQ(s, L"<aXYbcz");
  // Inserting the string into itself has to use its old content: 7 + 7 = 14 characters.
  EXPECT_EQ(s.Insert(0, s), 14);
  EXPECT_EQ(s, L"<aXYbcz<aXYbcz");

  EXPECT_EQ(s.Delete(7, 100), 7);  // the count is cut at the end
  EXPECT_EQ(s, L"<aXYbcz");
  EXPECT_EQ(s.Delete(2, 2), 5);
  EXPECT_EQ(s, L"<abcz");
  // A negative index counts as 0 and the count defaults to one, so this removes '<'. An index
  // equal to the length, as in the next call, removes nothing.
  EXPECT_EQ(s.Delete(-1), 4);
  EXPECT_EQ(s, L"abcz");
  EXPECT_EQ(s.Delete(4), 4);
  EXPECT_EQ(s.Delete(1, 0), 4);
  EXPECT_EQ(s.Delete(1, -2), 4);
  EXPECT_EQ(s, L"abcz");
}

TEST(CString, CompareNoCase) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  };
  const Case cases[] = {
      {L"Alpha", L"aLPHA", 0},
      {L"abc", L"ABD", -1},
      {L"b", L"A", 1},
      {L"ab", L"ABC", -1},
      {L"", L"", 0},
      {L"", L"a", -1},
      // Compared in lower case: '_' (0x5F) sorts before 'a' (0x61), not after 'A' (0x41).
      {L"_", L"A", -1},
      {L"\u00C4\u00D6", L"\u00E4\u00F6", 0},
  };
  for (const auto& c : cases) {
    const int r = CString(c.a).CompareNoCase(c.b);
    // Only the sign of the result is compared, since its size is not part of the contract.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << pm::WideToUtf8(c.a) << " vs " << pm::WideToUtf8(c.b);
  }
  EXPECT_GT(CString(L"abc").CompareNoCase(nullptr), 0);
  EXPECT_EQ(CStringA("MiXed").CompareNoCase("mixED"), 0);
  // 'a' is 0x61 and 'B' is 0x42, so "a" is greater here although it would come first without
  // regard to case.
  EXPECT_GT(CString(L"a").Compare(L"B"), 0);  // the plain compare goes by code unit
}

TEST(CString, FormatReplacesAndAppendFormatAppends) {
  CString s(L"old text that is longer than the result");
  s.Format(L"%d:%s", 7, L"x");
  EXPECT_EQ(s, L"7:x");
  s.AppendFormat(L"/%.1f", 2.5);
  EXPECT_EQ(s, L"7:x/2.5");
}

TEST(CString, AppendWithCountStopsAtTheEndOfTheText) {
  CString s(L"a");
  s.Append(L"bc", 10);
  EXPECT_EQ(s, L"abc");
  s.Append(L"defg", 2);
  EXPECT_EQ(s, L"abcde");
  // A null text or a negative count appends nothing and leaves the string as it was.
  s.Append(nullptr, 3);
  s.Append(L"x", -1);
  EXPECT_EQ(s, L"abcde");
  CStringA n("1");
  n.Append("23", 99);
  EXPECT_EQ(n, "123");
}
