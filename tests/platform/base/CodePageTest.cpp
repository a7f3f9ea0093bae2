/*
 * Checks the conversions between bytes and wide text: the single-byte Windows pages, UTF-8, pages
 * handled by the system converter, UTF-16 in both byte orders, and the repair of mixed UTF-8.
 * Input that cannot be converted does not make a call fail; it is replaced and the exact or ok
 * flag is cleared. Failure is kept for unknown code pages, which set the last error and leave the
 * output alone. Decode and Encode wrap the page conversions for most tests, and flags are usually
 * preset to the wrong value so that the call has to write them. The expected values rely on a
 * wchar_t that holds a whole code point.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

using namespace std::string_literals;

namespace {

// One byte of a page and the character it stands for; the pair is checked in both directions.
struct ByteCase {
  UINT codePage;
  unsigned char byte;
  char32_t ch;
};

// Windows' mapping of the single-byte pages, with the 0x80..0x9F rows and the bytes
// Windows leaves undefined (which stand for the C1 control of the same value).
const ByteCase kByteCases[] = {
    {1252, 0x41, U'A'},     {1252, 0x80, U'\u20AC'}, {1252, 0x81, U'\u0081'}, {1252, 0x83, U'\u0192'},
    {1252, 0x8C, U'\u0152'}, {1252, 0x8D, U'\u008D'}, {1252, 0x8F, U'\u008F'}, {1252, 0x90, U'\u0090'},
    {1252, 0x99, U'\u2122'}, {1252, 0x9D, U'\u009D'}, {1252, 0x9F, U'\u0178'}, {1252, 0xA0, U'\u00A0'},
    {1252, 0xE4, U'\u00E4'}, {1252, 0xFF, U'\u00FF'},
    {1250, 0x80, U'\u20AC'}, {1250, 0x81, U'\u0081'}, {1250, 0x83, U'\u0083'}, {1250, 0x88, U'\u0088'},
    {1250, 0x8C, U'\u015A'}, {1250, 0x8F, U'\u0179'}, {1250, 0x90, U'\u0090'}, {1250, 0x98, U'\u0098'},
    {1250, 0x9F, U'\u017A'}, {1250, 0xA5, U'\u0104'}, {1250, 0xB9, U'\u0105'}, {1250, 0xC8, U'\u010C'},
    {1250, 0xE8, U'\u010D'}, {1250, 0xF8, U'\u0159'}, {1250, 0xFF, U'\u02D9'},
    {1251, 0x80, U'\u0402'}, {1251, 0x88, U'\u20AC'}, {1251, 0x98, U'\u0098'}, {1251, 0x9F, U'\u045F'},
    {1251, 0xA5, U'\u0490'}, {1251, 0xA8, U'\u0401'}, {1251, 0xB8, U'\u0451'}, {1251, 0xB9, U'\u2116'},
    {1251, 0xC0, U'\u0410'}, {1251, 0xDF, U'\u042F'}, {1251, 0xE0, U'\u0430'}, {1251, 0xFF, U'\u044F'},
};

// Decodes bytes that are expected to convert. The output starts as "unchanged", so a call that
// reports success without writing its result is noticed, and old content has to be replaced, not
// appended to.
std::wstring Decode(UINT cp, const std::string& bytes, bool* exact = nullptr) {
  std::wstring out = L"unchanged";
  EXPECT_TRUE(pm::DecodeCodePage(cp, bytes, out, exact)) << "code page " << cp;
  return out;
}

std::string Encode(UINT cp, const std::wstring& text, bool* exact = nullptr) {
  std::string out = "unchanged";
  EXPECT_TRUE(pm::EncodeCodePage(cp, text, out, exact)) << "code page " << cp;
  return out;
}

}  // namespace

TEST(CodePage, SingleByteTablesMapBothWays) {
  for (const auto& c : kByteCases) {
    // The cast to int makes the byte print as a number instead of as a raw character.
    SCOPED_TRACE(testing::Message() << "cp " << c.codePage << " byte 0x" << std::hex << int(c.byte));
    bool exact = false;
    EXPECT_EQ(Decode(c.codePage, std::string(1, static_cast<char>(c.byte)), &exact),
              std::wstring(1, static_cast<wchar_t>(c.ch)));
    EXPECT_TRUE(exact);
    exact = false;
    EXPECT_EQ(Encode(c.codePage, std::wstring(1, static_cast<wchar_t>(c.ch)), &exact),
              std::string(1, static_cast<char>(c.byte)));
    EXPECT_TRUE(exact);
  }
}

TEST(CodePage, EveryByteOfTheTablesRoundTripsToADistinctCharacter) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (UINT cp : {1250u, 1251u, 1252u}) {
    SCOPED_TRACE(cp);
    const std::wstring text = Decode(cp, all);
    ASSERT_EQ(text.size(), 256u);
    // 256 different characters for 256 bytes mean that no two bytes share one, which is what lets
    // the encoding below restore each byte.
    EXPECT_EQ(std::set<wchar_t>(text.begin(), text.end()).size(), 256u);
    EXPECT_EQ(text.substr(0, 128), Decode(cp, all.substr(0, 128)));
    for (int b = 0; b < 128; ++b) EXPECT_EQ(text[b], static_cast<wchar_t>(b));
    EXPECT_EQ(Encode(cp, text), all);
  }
}

TEST(CodePage, AnsiCodePageIs1252) {
  // Bytes 0x80 and 0x9F tell 1252 apart from Latin-1, where they would be control characters, and
  // 0x9F also tells it apart from 1250, which has U+017A there.
  EXPECT_EQ(Decode(CP_ACP, "\x80\x9F\xE9"), L"\u20AC\u0178\u00E9");
  EXPECT_EQ(Encode(CP_ACP, L"\u20AC\u0178\u00E9"), "\x80\x9F\xE9");
}

TEST(CodePage, CharactersAPageCannotHoldBecomeQuestionMarks) {
  struct Case {
    UINT cp;
    std::wstring text;
    std::string bytes;
  };
  // A character without a byte in the page is never approximated. The emoji is one wchar_t here
  // and so gives one '?', and a lone surrogate is treated like any other character that does not
  // fit.
  const Case cases[] = {
      {1252, L"A\u0100B", "A?B"},        // no best fit: A-macron is not 'A'
      {1252, L"\u0080", "?"},            // 0x80 is the euro sign, so U+0080 has no byte
      {1252, L"x\U0001F600y", "x?y"},    // one '?' per character
      {1250, L"\u0416", "?"},
      {1251, L"\u0104", "?"},
      {1252, std::wstring(1, static_cast<wchar_t>(0xD800)), "?"},
  };
  for (const auto& c : cases) {
    bool exact = true;
    EXPECT_EQ(Encode(c.cp, c.text, &exact), c.bytes) << c.cp;
    EXPECT_FALSE(exact);
  }
}

TEST(CodePage, Utf8InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::wstring text;
  };
  // The number of replacements is part of the contract: a cut sequence gives one, the overlong
  // pair gives one per byte, and the four bytes beyond the Unicode range give one together.
  const Case cases[] = {
      {"a\xC3", L"a\uFFFD"},                 // cut two-byte sequence
      {"\xE2\x82", L"\uFFFD"},               // cut three-byte sequence
      {"\xC0\xAF", L"\uFFFD\uFFFD"},         // overlong form of '/'
      {"\xFF" "b", L"\uFFFD" L"b"},          // a byte that starts nothing
      {"\x80" "c", L"\uFFFD" L"c"},          // a lone continuation byte
      {"\xF4\x90\x80\x80", L"\uFFFD"},       // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    bool exact = true;
    EXPECT_EQ(Decode(CP_UTF8, c.bytes, &exact), c.text);
    EXPECT_FALSE(exact);
  }
  bool exact = false;
  EXPECT_EQ(Decode(CP_UTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", &exact), L"\u20AC\U0001F600");
  EXPECT_TRUE(exact);
}

TEST(CodePage, Utf8EncodedSurrogateNeverReachesTheText) {
  bool exact = true;
  // The bytes ED A0 80 would be U+D800. How many replacements they give is left open; the checks
  // only ask for a replacement first, the 'z' kept, and no surrogate anywhere between.
  const std::wstring text = Decode(CP_UTF8, "\xED\xA0\x80z", &exact);
  EXPECT_FALSE(exact);
  // Has to stop the test on failure, because front() and back() are undefined on an empty string.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), L'\uFFFD');
  EXPECT_EQ(text.back(), L'z');
  for (wchar_t c : text) EXPECT_FALSE(c >= 0xD800 && c <= 0xDFFF);
}

TEST(CodePage, WideLoneSurrogatesBecomeReplacementInUtf8) {
  std::wstring text = L"a";
  text.push_back(static_cast<wchar_t>(0xDC00));
  // The first value past the last code point, U+10FFFF. It and the lone surrogate before it each
  // become their own U+FFFD, the bytes EF BF BD.
  text.push_back(static_cast<wchar_t>(0x110000));
  text += L"b";
  bool exact = true;
  // The literal is split before "b" because 'b' is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(Encode(CP_UTF8, text, &exact), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  EXPECT_FALSE(exact);
}

TEST(CodePage, OtherPagesGoThroughTheSystemConverter) {
  // Greek 1253 and Japanese 932 (double-byte, with half-width katakana as single bytes).
  bool exact = false;
  EXPECT_EQ(Decode(1253, "\xC1\xEB\xF6\xE1\xA2", &exact), L"\u0391\u03BB\u03C6\u03B1\u0386");
  EXPECT_TRUE(exact);
  EXPECT_EQ(Encode(1253, L"\u0391\u03BB\u03C6\u03B1\u0386", &exact), "\xC1\xEB\xF6\xE1\xA2");
  EXPECT_TRUE(exact);

  // Six bytes for four characters: 'A' and the katakana 0xB1 take one byte each, the two kanji
  // take two each.
  const std::string japanese = "A\x93\xFA\x96\x7B\xB1";
  const std::wstring wide = L"A\u65E5\u672C\uFF71";
  EXPECT_EQ(Decode(932, japanese, &exact), wide);
  EXPECT_TRUE(exact);
  EXPECT_EQ(Encode(932, wide, &exact), japanese);
  EXPECT_TRUE(exact);
}

TEST(CodePage, SystemConverterReplacesBadInputAndStartsCleanNextTime) {
  bool exact = true;
  EXPECT_EQ(Decode(932, "a\x93", &exact), L"a\uFFFD");  // lead byte cut by the end
  EXPECT_FALSE(exact);
  // The lead byte 0x93 left over from the call before must not be joined with this 'A', so no
  // conversion state may survive a call.
  EXPECT_EQ(Decode(932, "A", &exact), L"A");
  EXPECT_TRUE(exact);

  EXPECT_EQ(Encode(932, L"x\uAC00y", &exact), "x?y");  // Hangul has no place in 932
  EXPECT_FALSE(exact);
  EXPECT_EQ(Encode(1253, L"\u0416", &exact), "?");
  EXPECT_FALSE(exact);
}

TEST(CodePage, LongTextThroughTheSystemConverterGrowsItsBuffer) {
  std::wstring wide;
  std::string bytes;
  // Each round adds two characters but three bytes, so the full text is 10000 characters against
  // 15000 bytes and an output buffer sized by the input's count would be too small when encoding.
  for (int i = 0; i < 5000; ++i) {
    wide += L"\u65E5a";
    bytes += "\x93\xFA" "a";
  }
  EXPECT_EQ(Encode(932, wide), bytes);
  EXPECT_EQ(Decode(932, bytes), wide);
}

TEST(CodePage, ConvertersWorkOnEveryThread) {
  std::wstring seen;
  // The page is used first on a second thread and then on this one. Joining before seen is read
  // makes a lock unnecessary, and a failed call shows up as an empty seen.
  std::thread t([&seen] { pm::DecodeCodePage(1253, "\xC1", seen); });
  t.join();
  EXPECT_EQ(seen, L"\u0391");
  EXPECT_EQ(Decode(1253, "\xC1"), L"\u0391");
}

TEST(CodePage, UnknownCodePageFailsAndLeavesTheOutput) {
  for (UINT cp : {1u, 42u, 1200u, 65000u, 99999u}) {
    SCOPED_TRACE(cp);
    SetLastError(0);
    std::wstring wide = L"kept";
    EXPECT_FALSE(pm::DecodeCodePage(cp, "abc", wide));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(wide, L"kept");

    // Cleared again so that the encoder has to set the error itself and cannot pass on the
    // decoder's.
    SetLastError(0);
    std::string narrow = "kept";
    EXPECT_FALSE(pm::EncodeCodePage(cp, L"abc", narrow));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(narrow, "kept");
  }
}

TEST(CodePage, SuccessLeavesTheLastError) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  std::wstring out;
  // The input is a cut lead byte, so even a call that had to replace something counts as a success
  // and must not disturb the caller's last error.
  EXPECT_TRUE(pm::DecodeCodePage(932, "\x93", out));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Utf16Bytes, DecodeBothByteOrders) {
  struct Case {
    bool bigEndian;
    std::string bytes;
    std::wstring text;
    bool ok;
  };
  // The s suffix keeps the embedded zero bytes, which a plain literal would end at. The pair D83D
  // DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, while each unpaired half or lone byte
  // gives one U+FFFD and clears ok.
  const Case cases[] = {
      {false, "A\0\xE4\0"s, L"A\u00E4", true},
      {true, "\0A\0\xE4"s, L"A\u00E4", true},
      {false, "\x3D\xD8\x00\xDE"s, L"\U0001F600", true},
      {true, "\xD8\x3D\xDE\x00"s, L"\U0001F600", true},
      {false, "A\0B"s, L"A\uFFFD", false},                // odd length: the lone last byte
      {true, "\0A\0"s, L"A\uFFFD", false},
      {false, "\x00\xDC" "C\0"s, L"\uFFFD" L"C", false},  // lone low surrogate
      {false, "\x00\xDE\x3D\xD8"s, L"\uFFFD\uFFFD", false},  // pair in the wrong order
      {false, "\x3D\xD8"s, L"\uFFFD", false},             // high surrogate cut by the end
      {false, ""s, L"", true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that leaves the flag alone fails the
    // check.
    bool ok = !c.ok;
    const std::wstring text = c.bigEndian ? pm::Utf16BEBytesToWide(c.bytes, &ok) : pm::Utf16LEBytesToWide(c.bytes, &ok);
    EXPECT_EQ(text, c.text) << "case with " << c.bytes.size() << " bytes, big-endian " << c.bigEndian;
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(Utf16Bytes, EncodeBothByteOrders) {
  bool ok = false;
  EXPECT_EQ(pm::WideToUtf16LEBytes(L"A\U0001F600", &ok), "A\0\x3D\xD8\x00\xDE"s);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pm::WideToUtf16BEBytes(L"A\U0001F600", &ok), "\0A\xD8\x3D\xDE\x00"s);
  EXPECT_TRUE(ok);
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  // The lone surrogate is written as U+FFFD, which is FD FF in little-endian order.
  EXPECT_EQ(pm::WideToUtf16LEBytes(lone, &ok), "\xFD\xFF"s);
  EXPECT_FALSE(ok);
}

// Text that should be UTF-8 but holds bytes of an old page: valid sequences stay, each
// other byte becomes the page's character, and the result is valid UTF-8.
TEST(CodePage, RepairUtf8TakesStrayBytesFromTheSingleBytePage) {
  struct Case {
    std::string bytes;
    UINT page;
    std::string utf8;
  };
  // Stray bytes are converted one at a time. In "a\xE2\x82" the byte E2 is U+00E2 in 1252 and
  // becomes C3 A2, and 82 is U+201A and becomes E2 80 9A. A page that is not single-byte cannot
  // name a character for a stray byte, so U+FFFD takes its place.
  const Case cases[] = {
      {"Probe \xB5m", 1252, "Probe \xC2\xB5m"},
      {"\xC3\xA9t\xE9", 1252, "\xC3\xA9t\xC3\xA9"},              // valid and stray side by side
      {"\x80\x81", 1252, "\xE2\x82\xAC\xC2\x81"},                 // euro; an undefined byte stays C1
      {"a\xE2\x82", 1252, "a\xC3\xA2\xE2\x80\x9A"},                // a sequence cut at the end
      {"\xED\xA0\x80", 1252, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},      // an encoded surrogate
      {"\xC0\xAF", 1252, "\xC3\x80\xC2\xAF"},                      // an overlong form
      {"\xF0\x9F\x98\x80 ok", 1252, "\xF0\x9F\x98\x80 ok"},          // four bytes, valid
      {"\xC6\xE0", 1251, "\xD0\x96\xD0\xB0"},
      {"\xB5", 932, "\xEF\xBF\xBD"},                               // not a single-byte page
      {"", 1252, ""},
  };
  for (const Case& c : cases) {
    const std::string repaired = pm::RepairUtf8(c.bytes, c.page);
    EXPECT_EQ(repaired, c.utf8) << c.bytes;
    EXPECT_EQ(pm::ValidUtf8Prefix(repaired), repaired.size()) << c.bytes;
    // The first repair leaves only valid sequences, and those are kept, so a text may be repaired
    // again without harm.
    EXPECT_EQ(pm::RepairUtf8(repaired, c.page), repaired) << "repairing twice changes nothing";
  }
  EXPECT_EQ(pm::RepairUtf8("\xB5"), "\xC2\xB5");  // the ANSI page by default
  // The result counts bytes, not characters: 'a', 'b' and the two bytes of U+00E9 make 4. Counting
  // stops at the first bad byte even though a valid 'z' follows.
  EXPECT_EQ(pm::ValidUtf8Prefix("ab\xC3\xA9\xE9z"), 4u);
}
