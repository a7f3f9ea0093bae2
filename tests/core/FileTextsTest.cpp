/*
 * Checks the conversions between code-page bytes and wide text, the formatting into fixed buffers,
 * the null-aware comparisons, the time stamp names and the number scanning. Several tests run a
 * table of rows through one function and compare both the return value and the output. Outputs are
 * often filled beforehand, so that leftovers, appended text or a write after a failure show up.
 * The current code page is state that outlives a test, so the test that changes it also sets it
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/FileTexts.h"
#include "core/text/TextConversion.h"

using namespace std::string_literals;

namespace {

// Serves both directions: the decode test reads bytes and expects text, the encode test reads text
// and expects bytes. Rows whose bytes do not survive a round trip, such as those with '?', fit one
// direction only.
struct DecodeCase {
  UINT codePage;
  std::string bytes;
  std::wstring text;
};

}  // namespace

TEST(FileTexts, MultiByteToWStringDecodesEachCodePage) {
  const DecodeCase cases[] = {
      {1250, "\x8A\xE8\xB9", L"\u0160\u010D\u0105"},       // S-caron, c-caron, a-ogonek
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {1251, "\xC0\xFF", L"\u0410\u044F"},
      {1252, "\x80\xE9\xDF", L"\u20AC\u00E9\u00DF"},     // euro, e-acute, sharp s
      {65001, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u00E9\u20AC\U0001F600"},
      // Bytes the single-byte pages leave undefined stand for the control character of
      // the same value; bytes UTF-8 cannot decode become U+FFFD.
      {1252, "a\x81z", L"a\u0081z"},
      {1251, "\x98", L"\u0098"},
      {65001, "a\xFFz", L"a\uFFFDz"},
      {65001, "\xC3", L"\uFFFD"},
      // Code page 0 and a page nobody knows read as the ANSI page 1252.
      {0, "\xE8", L"\u00E8"},
      {12345, "\xE9\x80", L"\u00E9\u20AC"},
      {1252, "", L""},
  };
  for (const auto& c : cases) {
    // The old content must be replaced, not extended; the row with empty input passes only if the
    // conversion also clears the output.
    std::wstring out = L"old";
    EXPECT_TRUE(MultiByteToWString(c.bytes.c_str(), c.codePage, out)) << c.codePage;
    EXPECT_EQ(out, c.text) << "code page " << c.codePage << ", bytes " << c.bytes;
  }
}

TEST(FileTexts, CodePageZeroIsTheAnsiPageWhateverLanguageIsLoaded) {
  // 1251 is chosen because it reads the byte E8 differently from 1252, so a page 0 that followed
  // the current page would be noticed.
  SetCurrentCodePage(1251);
  std::wstring wide;
  std::string narrow;
  EXPECT_TRUE(MultiByteToWString("\xE8", 0, wide));
  EXPECT_TRUE(WideToMultiByte(L"\u00E8", 0, narrow));
  // Set back before the checks, so that the results are compared with the page already at 1252 for
  // whatever runs next.
  SetCurrentCodePage(1252);
  EXPECT_EQ(wide, L"\u00E8");  // 1251 would give U+0438
  EXPECT_EQ(narrow, "\xE8");
}

TEST(FileTexts, WideToMultiByteEncodesEachCodePage) {
  const DecodeCase cases[] = {
      {1250, "\x8A\xE8\xB9", L"\u0160\u010D\u0105"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {1252, "\x80\xE9", L"\u20AC\u00E9"},
      {65001, "\xD0\x96\xF0\x9F\x98\x80", L"\u0416\U0001F600"},
      // Characters the page cannot hold become '?'.
      {1252, "?a?", L"\u0416a\u010D"},
      {1250, "?", L"\u0416"},
      {12345, "\xE9", L"\u00E9"},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(WideToMultiByte(c.text.c_str(), c.codePage, out)) << c.codePage;
    EXPECT_EQ(out, c.bytes) << "code page " << c.codePage;
  }
  // This form returns the bytes directly instead of a success flag and an output argument.
  EXPECT_EQ(WideToUtf8(L"\u00E9\u20AC"), "\xC3\xA9\xE2\x82\xAC");
}

TEST(FileTexts, WideToCodePageKeepsTheCodePageWithTheBytes) {
  CodedText coded;
  EXPECT_TRUE(WideToCodePage(L"\u0416\u0430", 1251, coded));
  EXPECT_EQ(coded.codePage, 1251u);
  EXPECT_EQ(coded.text, "\xC6\xE0");
}

TEST(FileTexts, ConvertCodePageBetweenPages) {
  struct Case {
    std::string bytes;
    UINT from;
    UINT to;
    std::string expected;
  };
  // The first row goes byte by byte through Unicode: CF in 1251 is U+041F, which UTF-8 writes as
  // D0 9F. In the third, E8 in 1250 is U+010D, which 1252 cannot hold, so it comes out as '?'.
  const Case cases[] = {
      {"\xCF\xF0\xE8", 1251, 65001, "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"\xD0\x9F\xD1\x80", 65001, 1251, "\xCF\xF0"},
      {"\x8A\xE8", 1250, 1252, "\x8A?"},  // S-caron exists in both, c-caron only in 1250
      // Equal pages copy the bytes as they are: a conversion would turn these bytes,
      // invalid in UTF-8, into replacement characters.
      {"\xFF\xFE", 65001, 65001, "\xFF\xFE"},
      {"a\x81\xE9", 1252, 1252, "a\x81\xE9"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(ConvertCodePage(c.bytes.c_str(), c.from, out, c.to));
    EXPECT_EQ(out, c.expected) << c.from << " -> " << c.to;
  }
}

TEST(FileTexts, FailedConversionsLeaveTheOutput) {
  // Each output starts with known content, because a null source must return false and leave that
  // content alone. WideToUtf8 has no flag to return and answers null with an empty string.
  std::wstring wide = L"kept";
  std::string narrow = "kept";
  CodedText coded{"kept", 1251};
  EXPECT_FALSE(MultiByteToWString(nullptr, 1252, wide));
  EXPECT_FALSE(WideToMultiByte(nullptr, 1252, narrow));
  EXPECT_FALSE(ConvertCodePage(nullptr, 1251, narrow, 65001));
  EXPECT_FALSE(WideToCodePage(nullptr, 1250, coded));
  EXPECT_EQ(wide, L"kept");
  EXPECT_EQ(narrow, "kept");
  EXPECT_EQ(coded.text, "kept");
  EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(FileTexts, FormatTextNCountsAndAlwaysTerminates) {
  // The value 42 is passed to every row. In the first, "abc%07d" makes "abc0000042", 10
  // characters; capacity 8 leaves room for 7 and the terminator, and the last two '#' stay. The s
  // suffix keeps the characters after the embedded zero in the expected string.
  const struct {
    std::size_t capacity;
    const char* format;
    int result;
    std::string buffer;  // all 10 bytes after the call, from "##########"
  } table[] = {
      // A 10-character text into 8 bytes: cut to 7 characters, terminated, -1.
      {8, "abc%07d", -1, "abc0000\0##"s},
      // Exactly capacity - 1 characters fit.
      {8, "ab%05d", 7, "ab00042\0##"s},
      {10, "%d", 2, "42\0#######"s},
      {1, "%d", -1, "\0#########"s},
      {0, "%d", -1, "##########"s},
      {1, "", 0, "\0#########"s},
  };
  for (const auto& c : table) {
    std::string buffer(10, '#');
    EXPECT_EQ(FormatTextN(buffer.data(), c.capacity, c.format, 42), c.result) << c.format << " in " << c.capacity;
    EXPECT_EQ(buffer, c.buffer) << c.format << " in " << c.capacity;
  }
  std::string buffer(4, '#');
  // A null format or a null buffer gives the same -1 as a cut text.
  EXPECT_EQ(FormatTextN(buffer.data(), 4, nullptr, 1), -1);
  EXPECT_EQ(FormatTextN(nullptr, 4, "%d", 1), -1);
}

TEST(FileTexts, FormatWTextNCountsCharactersAndAlwaysTerminates) {
  std::wstring buffer(10, L'#');
  // The full text has 9 characters: three letters, the dash and five digits. Capacity 8 keeps 7 of
  // them, so the number is cut after 123; capacity counts wide characters, not bytes.
  EXPECT_EQ(FormatWTextN(buffer.data(), 8, L"%s-%d", L"\u0416\u0416\u0416", 12345), -1);
  EXPECT_EQ(buffer, L"\u0416\u0416\u0416-123\0##"s);
  buffer.assign(10, L'#');
  // One letter, '=' and five digits are 7 characters, which is exactly capacity - 1, so nothing is
  // cut.
  EXPECT_EQ(FormatWTextN(buffer.data(), 8, L"%s=%d", L"\u00E9", 12345), 7);
  EXPECT_EQ(buffer, L"\u00E9=12345\0##"s);
}

TEST(FileTexts, TextComparisons) {
  EXPECT_TRUE(TextEqual("abc", "abc"));
  EXPECT_FALSE(TextEqual("abc", "abd"));
  EXPECT_FALSE(TextEqual("abc", "ab"));
  // Two nulls are equal, but null differs from an empty text; IsNullOrEmpty is the check that
  // treats them alike.
  EXPECT_TRUE(TextEqual(nullptr, nullptr));
  EXPECT_FALSE(TextEqual(nullptr, ""));
  EXPECT_TRUE(WTextEqual(L"\u0416", L"\u0416"));
  EXPECT_FALSE(WTextEqual(L"\u0416", L"\u0417"));
  EXPECT_FALSE(WTextEqual(L"a", nullptr));
  EXPECT_TRUE(IsNullOrEmpty(nullptr));
  EXPECT_TRUE(IsNullOrEmpty(L""));
  EXPECT_FALSE(IsNullOrEmpty(L" "));
}

TEST(FileTexts, IsTimeStampName) {
  // Six numbers joined by underscores are the least that passes: "2021_3_4_10_5" has five and
  // fails. Leading zeros make no difference, and null is answered with false.
  const struct {
    const wchar_t* name;
    bool expected;
  } cases[] = {
      {L"2021_3_4_10_5_0", true},
      {L"2021_03_04_10_05_00", true},
      {L"2021_3_4_10_5_0_2021_3_4_10_6_0", true},  // twelve numbers: a range of two stamps
      {L"0_0_0_0_0_-1", true},                      // values are not checked
      {L"2021_3_4", false},
      {L"2021_3_4_10_5", false},
      {L"a_b_c_d_e_f", false},
      {L"2021-3-4-10-5-0", false},
      {L"images", false},
      {L"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTimeStampName(c.name), c.expected) << (c.name ? c.name : L"(null)");
  }
}

TEST(FileTexts, ScanWTextReadsNumbers) {
  int whole = 0;
  double real = 0.0;
  // The result counts the fields that were filled, here 2. Text that does not match gives 0, and a
  // null text gives -1.
  EXPECT_EQ(ScanWText(L" 12 x 2.5", L"%d x %lf", &whole, &real), 2);
  EXPECT_EQ(whole, 12);
  EXPECT_EQ(real, 2.5);
  EXPECT_EQ(ScanWText(L"q", L"%d", &whole), 0);
  EXPECT_EQ(ScanWText(nullptr, L"%d", &whole), -1);
}
