/*
 * Checks the text-splitting helpers on in-memory values, comparing whole result vectors so that a
 * missing, extra or reordered piece shows up. A table drives SplitString, and one test covers the
 * word, count and insert helpers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/text/SplitText.h"

namespace {

using Pieces = std::vector<CString>;

TEST(SplitText, SplitStringTable) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    bool keepEmpty;
    Pieces pieces;
  };
  const Case cases[] = {
      {L"a  b", L" ", false, {L"a", L"b"}},
      {L"a  b", L" ", true, {L"a", L"", L"b"}},
      {L"x;;y;  z", L";;", false, {L"x", L"y;  z"}},
      {L"k=1, k=2,   ", L",", false, {L"k=1", L" k=2"}},  // only the rest loses its blanks
      {L"k=1,   ", L",", true, {L"k=1", L""}},
      {L"", L",", true, {}},
      {L"abc", L"", false, {L"abc"}},
      {L"A,a", L"a", false, {L"A,"}},  // case-sensitive
  };
  for (const Case& c : cases) {
    // The vector starts with one entry, so each row also proves that SplitString appends and
    // leaves earlier contents alone.
    Pieces out{L"kept"};
    SplitString(c.text, c.separator, out, c.keepEmpty);
    Pieces expected{L"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

TEST(SplitText, WordsCountsAndInsertion) {
  Pieces words;
  SplitWords(L"  one two   three", words);
  EXPECT_EQ(words, (Pieces{L"one", L"two", L"three"}));
  // A trailing blank yields an empty last word, though leading and repeated blanks yield none.
  Pieces trailing;
  SplitWords(L"one ", trailing);
  EXPECT_EQ(trailing, (Pieces{L"one", L""}));
  EXPECT_EQ(CountChar(L"a.b.c.", L'.'), 3);
  std::vector<int> list{1, 2, 3};
  InsertAt(list, 9, 1);
  // Index 99 lies past the four elements, so 7 is appended.
  InsertAt(list, 7, 99);
  EXPECT_EQ(list, (std::vector<int>{1, 9, 2, 3, 7}));
}

}  // namespace
