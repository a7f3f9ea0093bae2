/*
 * Checks free functions that reshape a text or turn an error code into one. Several of them change
 * a CString in place, so the table loops give each case a fresh copy. The last test differs from
 * the others: it needs the message texts bound and a real file and folder on disc, because the
 * reason it expects depends on what is found at the path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TempDir.h"
#include "platform/base/LastError.h"
#include "settings/texts/TextsMessages.h"
#include "settings/CatalogueTextHelpers.h"

namespace {

TEST(CatalogueTextHelpers, AppendIntToListSeparatesWithCommasOnly) {
  CString list;
  // The first number goes into an empty list and so gets no comma in front.
  AppendIntToList(list, 5);
  AppendIntToList(list, 7);
  AppendIntToList(list, -12);
  EXPECT_EQ(list, L"5,7,-12");
}

TEST(CatalogueTextHelpers, SingleLineForms) {
  struct Case {
    const wchar_t* text;
    const wchar_t* line;
  };
  // A line feed becomes one space and a carriage return is dropped. So "\r\n" gives a single
  // space, while a lone "\r" joins its neighbours, as in "cronly".
  const Case cases[] = {
      {L"one\r\ntwo\r\nthree", L"one two three"},
      {L"a\nb", L"a b"},
      {L"cr\ronly", L"cronly"},
      {L"\n", L" "},
      {L"", L""},
  };
  for (const Case& c : cases) {
    // The old content must be replaced, not extended.
    CString target = L"old";
    MakeSingleLine(c.text, target);
    EXPECT_EQ(target, c.line);
    EXPECT_EQ(GetSingleLine(c.text), c.line);
  }
}

TEST(CatalogueTextHelpers, CountLinesAndOccurrences) {
  // The count is the number of line feeds plus one: "a\nb\n" has two and gives 3, and an empty or
  // null text still counts as one line.
  EXPECT_EQ(CountLines(L"a\nb\n"), 3);
  EXPECT_EQ(CountLines(L""), 1);
  EXPECT_EQ(CountLines(nullptr), 1);
  EXPECT_EQ(CountLines(L"a\r\nb"), 2);
  EXPECT_EQ(CountOccurrences(L"aaaa", L"aa"), 3);  // overlapping
  EXPECT_EQ(CountOccurrences(L"KT9 and KT9", L"KT9"), 2);
  EXPECT_EQ(CountOccurrences(L"", L"a"), 0);
  // An empty or null search text counts as no match, although an empty text would fit at every
  // position.
  EXPECT_EQ(CountOccurrences(L"abc", L""), 0);
  EXPECT_EQ(CountOccurrences(L"abc", nullptr), 0);
}

TEST(CatalogueTextHelpers, CaseOfTheFirstCharacters) {
  struct Case {
    const wchar_t* text;
    int n;
    const wchar_t* upper;
    const wchar_t* lower;
  };
  // A count beyond the end is cut to the length, as with 10 for "ab"; zero and negative counts
  // change nothing. The characters after the first n keep their case: lowering two of "ABC" gives
  // "abC".
  const Case cases[] = {
      {L"abc", 1, L"Abc", L"abc"},
      {L"ABC", 2, L"ABC", L"abC"},
      {L"\u00E4rger", 1, L"\u00C4rger", L"\u00E4rger"},
      {L"ab", 10, L"AB", L"ab"},
      {L"abc", 0, L"abc", L"abc"},
      {L"abc", -3, L"abc", L"abc"},
      {L"", 1, L"", L""},
  };
  for (const Case& c : cases) {
    CString upper = c.text;
    UpperFirstChars(upper, c.n);
    EXPECT_EQ(upper, c.upper);
    CString lower = c.text;
    LowerFirstChars(lower, c.n);
    EXPECT_EQ(lower, c.lower);
  }
  // The text ends at its first zero.
  CString withZero(L"ab\0cd", 5);
  UpperFirstChars(withZero, 1);
  // Built from five characters, the text has two left after the call, those before the zero.
  EXPECT_EQ(withZero.GetLength(), 2);
  EXPECT_EQ(withZero, L"Ab");
}

TEST(CatalogueTextHelpers, CutsOfLanguageFileNames) {
  struct Case {
    const wchar_t* name;
    const wchar_t* afterDot;
    const wchar_t* afterBoth;
  };
  // A cut needs something in front of the mark, or the name would become empty: ".txt" and "_x"
  // stay whole.
  const Case cases[] = {
      {L"CZE.txt", L"CZE", L"CZE"},
      {L"CZE_Brand.txt", L"CZE_Brand", L"CZE"},
      {L".txt", L".txt", L".txt"},
      {L"_x.txt", L"_x", L"_x"},
      {L"ENG", L"ENG", L"ENG"},
      {L"a.b.c", L"a", L"a"},
  };
  for (const Case& c : cases) {
    CString text = c.name;
    CutAtFirstDot(text);
    EXPECT_EQ(text, c.afterDot);
    // The second cut works on the result of the first: "CZE_Brand.txt" becomes "CZE_Brand", then
    // "CZE".
    CutAtFirstUnderscore(text);
    EXPECT_EQ(text, c.afterBoth);
  }
}

TEST(CatalogueTextHelpers, Replacements) {
  CString text = L"a-b-c";
  ReplaceFirstChar(text, L'-', L'+');
  EXPECT_EQ(text, L"a+b-c");
  ReplaceFirstChar(text, L'x', L'y');
  EXPECT_EQ(text, L"a+b-c");
  // Each occurrence is replaced, also where it is just the beginning of a longer word.
  EXPECT_EQ(ReplaceKT9WithPX6(L"KT9 menu, KT9_DISC"), L"PX6 menu, PX6_DISC");
  EXPECT_EQ(ReplaceKT9WithPX6(L"none"), L"none");
}

TEST(CatalogueTextHelpers, BearingDatabaseErrorTexts) {
  // Codes without a text of their own, here 0, 9 and -1, share one general text.
  EXPECT_EQ(GetBearingDatabaseErrorText(0), L"Unknown error in bearing database");
  EXPECT_EQ(GetBearingDatabaseErrorText(8), L"Verification error (reading)");
  EXPECT_EQ(GetBearingDatabaseErrorText(9), L"Unknown error in bearing database");
  EXPECT_EQ(GetBearingDatabaseErrorText(-1), L"Unknown error in bearing database");
}

TEST(CatalogueTextHelpers, SystemErrorTexts) {
  const CString text = GetSystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_NE(text[text.GetLength() - 1], L'\n');
  EXPECT_NE(text[text.GetLength() - 1], L' ');
  // A code the system has no message for gives an empty text, so callers must expect one.
  EXPECT_EQ(GetSystemErrorText(0x7FFFFFF0), L"");
}

}  // namespace

namespace {

// A file in the way of a folder, or a folder in the way of a file written, is named as such;
// anything else keeps the system's own text.
TEST(CatalogueTextHelpers, PathFailureReasonsNameWhatStandsInTheWay) {
  g_TextsMessages.BindTexts();
  pm::test::TempDir dir;
  std::filesystem::create_directories(dir.File("folder"));
  pm::test::WriteFileBytes(dir.File("file"), "x");
  const std::wstring file = dir.WFile(L"file");
  const std::wstring folder = dir.WFile(L"folder");
  struct Case {
    const char* what;
    std::wstring path;
    DWORD code;
    bool writesFile;
    std::wstring reason;
  };
  // The same folder with the same code gives two reasons, chosen by writesFile: if a file was to
  // be written the folder is in the way, otherwise permission is missing. For "file/below/more"
  // the reason names the part that is a file, not the whole path.
  const Case cases[] = {
      {"a file where a folder of the path belongs", file + L"/below/more", ERROR_PATH_NOT_FOUND, false,
       file + L" is a file where a folder belongs"},
      {"the path itself a file where a folder belongs", file, ERROR_PATH_NOT_FOUND, false,
       file + L" is a file where a folder belongs"},
      {"a path that is really missing", folder + L"/none/below", ERROR_PATH_NOT_FOUND, false,
       GetSystemErrorText(ERROR_PATH_NOT_FOUND).str()},
      {"a folder where a file is written", folder, ERROR_ACCESS_DENIED, true,
       folder + L" is a folder where a file belongs"},
      {"a folder that may not be changed", folder, ERROR_ACCESS_DENIED, false, L"Permission denied"},
      {"a full disc", folder + L"/f", ERROR_DISK_FULL, true, GetSystemErrorText(ERROR_DISK_FULL).str()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFailureReason(c.path, c.code, c.writesFile).str(), c.reason) << c.what;
  }
}

}  // namespace
