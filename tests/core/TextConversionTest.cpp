/*
 * Pins down the conversions between wide text, code-page bytes and UTF-8, along with small parsing
 * and copying helpers. The current code page is state shared by all tests; calls given page 0 look
 * it up, so the fixture resets it around each test. Most tests walk a table of inputs, including
 * null, overlong and malformed ones, and check whether the target was changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ios>
#include <string>

#include "core/text/TextConversion.h"

using namespace std::string_literals;

namespace {

// Every test starts and ends with no language loaded.
class TextConversion : public testing::Test {
 protected:
  // 1252 is also what SetCurrentCodePage(0) selects. TearDown repeats it so that a page set by one
  // test cannot alter the next.
  void SetUp() override { SetCurrentCodePage(1252); }
  void TearDown() override { SetCurrentCodePage(1252); }
};

// The buffer after TextToUtf8Buffer, starting from eight 'x' bytes.
std::string FillBuffer(const CString& text, std::size_t size) {
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  TextToUtf8Buffer(text, buffer, size);
  // The explicit length keeps zero bytes and what follows them, so callers can see which bytes
  // were left untouched.
  return std::string(buffer, sizeof buffer);
}

}  // namespace

TEST_F(TextConversion, CodePageZeroFollowsTheLoadedLanguage) {
  // 0xE8 is e-grave in 1252 and c-caron in 1250.
  EXPECT_EQ(CurrentCodePage(), 1252u);
  EXPECT_EQ(MultiByteToText("\xE8", 0), L"\u00E8");

  SetCurrentCodePageFromText(L"1250");
  EXPECT_EQ(CurrentCodePage(), 1250u);
  CString text;
  EXPECT_TRUE(MultiByteToTextTo("\xE8", 0, text));
  EXPECT_EQ(text, L"\u010D");
  EXPECT_EQ(TextToMultiByte(L"\u010D", 0), "\xE8");
  // An explicit page is used as given.
  EXPECT_EQ(MultiByteToText("\xE8", 1251), L"\u0438");
  // The platform meaning of 0 stays the ANSI code page.
  EXPECT_TRUE(ConvertMultiByteToText("\xE8", 0, text));
  // The current page is 1250 at this point, yet the result is e-grave: the Convert functions pass
  // 0 on as the system's ANSI page. The expectation holds on a system whose ANSI page maps 0xE8 as
  // 1252 does.
  EXPECT_EQ(text, L"\u00E8");
  CStringA narrow;
  EXPECT_TRUE(ConvertTextToMultiByte(L"\u00E8", 0, narrow));
  EXPECT_EQ(narrow, "\xE8");
}

TEST_F(TextConversion, CodePageNumberTextRule) {
  struct Case {
    const wchar_t* text;
    UINT codePage;
  };
  const Case cases[] = {
      {L"1251", 1251}, {L" 1250", 1250}, {L"932", 932}, {L"0", 1252},
      {L"", 1252},     {nullptr, 1252},  {L"abc", 1252}, {L"-5", 1252},
  };
  for (const auto& c : cases) {
    // Starts from another page so that the fallback to 1252 for zero, negative, empty, null or
    // non-numeric text is a visible change.
    SetCurrentCodePage(1251);
    SetCurrentCodePageFromText(c.text);
    EXPECT_EQ(CurrentCodePage(), c.codePage) << (c.text ? c.text : L"(null)");
  }
  SetCurrentCodePage(0);
  EXPECT_EQ(CurrentCodePage(), 1252u);
}

TEST_F(TextConversion, UnknownCodePageConvertsWithTheAnsiCodePage) {
  CString text = L"old";
  EXPECT_TRUE(MultiByteToTextTo("caf\xE9", 42, text));
  EXPECT_EQ(text, L"caf\u00E9");
  CStringA narrow = "old";
  EXPECT_TRUE(TextToMultiByteTo(L"caf\u00E9", 42, narrow));
  EXPECT_EQ(narrow, "caf\xE9");

  // The same when the unknown page comes from the language.
  SetCurrentCodePage(54321);
  // 0x80 is the euro sign in 1252.
  EXPECT_EQ(MultiByteToText("\x80", 0), L"\u20AC");
}

TEST_F(TextConversion, NullTextFailsAndLeavesTheTarget) {
  CString text = L"old";
  // Null returns false and keeps the old target, so the caller can tell it from empty text; the
  // variants that return the text give an empty one for both.
  EXPECT_FALSE(MultiByteToTextTo(nullptr, 1252, text));
  EXPECT_EQ(text, L"old");
  CStringA narrow = "old";
  EXPECT_FALSE(TextToMultiByteTo(nullptr, CP_UTF8, narrow));
  EXPECT_EQ(narrow, "old");
  EXPECT_TRUE(MultiByteToText(nullptr, 0).IsEmpty());
  EXPECT_TRUE(TextToMultiByte(nullptr, 0).IsEmpty());
  EXPECT_TRUE(Utf8ToText(nullptr).IsEmpty());
}

TEST_F(TextConversion, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
  CStringA narrow;
  // Page 0 means 1252 here, which has no U+0416. The call still returns true, so the loss is not
  // signalled.
  EXPECT_TRUE(TextToMultiByteTo(L"a\u0416b", 0, narrow));
  EXPECT_EQ(narrow, "a?b");
}

TEST_F(TextConversion, Utf8BothWays) {
  EXPECT_TRUE(Utf8ToText("").IsEmpty());
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows, and \x9Fe would be one number.
  EXPECT_EQ(Utf8ToText("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"), L"Gr\u00FC\u00DFe \u20AC \U0001F600");
  EXPECT_EQ(TextToUtf8(L"Gr\u00FC\u00DFe \u20AC \U0001F600"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_TRUE(TextToUtf8(L"").IsEmpty());
  // UTF-8 does not depend on the language's code page.
  SetCurrentCodePage(1251);
  EXPECT_EQ(Utf8ToText("\xC3\xA9"), L"\u00E9");
}

TEST_F(TextConversion, Utf8CutInsideACharacterStillReads) {
  // Names cut inside a character by older versions keep everything before the cut.
  EXPECT_EQ(Utf8ToText("Motor \xE2\x82"), L"Motor \uFFFD");
  // A lead byte without its follower becomes a single U+FFFD instead of making the conversion
  // fail.
  EXPECT_EQ(Utf8ToText("a\xC3"), L"a\uFFFD");
  EXPECT_EQ(Utf8ToText("\xFF" "ok"), L"\uFFFDok");
}

TEST_F(TextConversion, Utf8BufferIsCutAtACharacterBoundary) {
  struct Case {
    const wchar_t* text;
    std::size_t size;
    std::string buffer;
  };
  // The size includes the terminating zero, so size 4 leaves room for three bytes. Four two-byte
  // characters with size 8 have seven bytes to use: three characters take six, the zero comes next
  // and the last byte stays 'x'.
  const Case cases[] = {
      {L"abc", 8, "abc\0xxxx"s},
      {L"abcdef", 4, "abc\0xxxx"s},
      {L"abc", 1, "\0xxxxxxx"s},
      {L"abc", 0, "xxxxxxxx"s},               // size 0 leaves the buffer untouched
      {L"a\u00E9", 4, "a\xC3\xA9\0xxxx"s},     // fits exactly
      {L"a\u00E9", 3, "a\0xxxxxx"s},           // the two-byte character is not split
      {L"\u20AC", 3, "\0xxxxxxx"s},            // three bytes do not fit in two
      {L"a\U0001F600", 5, "a\0xxxxxx"s},
      {L"a\U0001F600", 6, "a\xF0\x9F\x98\x80\0xx"s},
      {L"\u00E9\u00E9\u00E9\u00E9", 8, "\xC3\xA9\xC3\xA9\xC3\xA9\0x"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FillBuffer(c.text, c.size), c.buffer) << "size " << c.size;
  }
}

TEST_F(TextConversion, WideToTextCopies) {
  EXPECT_TRUE(WideToText(nullptr).IsEmpty());
  EXPECT_EQ(WideToText(L"abc"), L"abc");
  CString target = L"old";
  // Null counts as empty text here: the call succeeds and clears the target, the opposite of
  // MultiByteToTextTo.
  EXPECT_TRUE(WideToTextTo(nullptr, target));
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_TRUE(WideToTextTo(L"new", target));
  EXPECT_EQ(target, L"new");
}

TEST_F(TextConversion, AppendSpaceIfNotEmpty) {
  CString empty;
  AppendSpaceIfNotEmpty(empty);
  EXPECT_TRUE(empty.IsEmpty());
  CString word = L"Motor";
  AppendSpaceIfNotEmpty(word);
  EXPECT_EQ(word, L"Motor ");
}

TEST_F(TextConversion, ParseNonNegative) {
  struct Case {
    const wchar_t* text;
    int value;
  };
  // Reading stops at the first character that is no digit. Values out of range are clamped, not
  // refused: 99999999999 gives INT_MAX and anything negative gives 0, so a result of 0 does not
  // prove that the text held a number.
  const Case cases[] = {
      {L"-5", 0}, {L"12abc", 12}, {L"abc", 0},       {L"  42", 42},          {L"+7", 7},
      {L"", 0},   {nullptr, 0},   {L"0", 0},          {L"99999999999", INT_MAX}, {L"-99999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNonNegative(c.text), c.value) << (c.text ? c.text : L"(null)");
}

TEST_F(TextConversion, ParseUShortReadsOrThrows) {
  EXPECT_EQ(ParseUShort(L"65535"), 65535);
  EXPECT_EQ(ParseUShort(L" 12abc"), 12);
  EXPECT_EQ(ParseUShort(L"0"), 0);
  EXPECT_EQ(ParseUShort(L"+8"), 8);
  // A minus sign is refused even before 0, and 65536 is one above the range. The cast gives the
  // null entry the same pointer type as the literals, without which the list's type could not be
  // deduced.
  for (const wchar_t* bad : {L"", L"abc", L"65536", L"-1", L" -0", static_cast<const wchar_t*>(nullptr)}) {
    EXPECT_THROW(ParseUShort(bad), std::ios_base::failure) << (bad ? bad : L"(null)");
  }
}

TEST_F(TextConversion, CopyStringTruncate) {
  struct Case {
    const char* text;
    std::size_t size;
    std::string buffer;
  };
  // Size again includes the zero, and size 0 writes nothing. Bytes after the zero stay as they
  // were, so the rest of the buffer is not padded as strncpy would do.
  const Case cases[] = {
      {"abcdef", 4, "abc\0xxx"s},
      {"abcdef", 1, "\0xxxxxx"s},
      {"abcdef", 0, "xxxxxxx"s},
      {"ab", 7, "ab\0xxxx"s},
      {nullptr, 7, "\0xxxxxx"s},
  };
  for (const auto& c : cases) {
    std::string buffer(7, 'x');
    CopyStringTruncate(buffer.data(), c.size, c.text);
    EXPECT_EQ(buffer, c.buffer) << "size " << c.size;
  }
  CopyStringTruncate(nullptr, 4, "abc");  // nothing to write into: no crash
}
