/*
 * Pins down how configuration text becomes typed values and how values are written back, first
 * through the free parse and format functions, then through a Config loaded from a file in a
 * temporary folder. The parse functions report success by their result and deliver the value
 * through a reference, so the tables check both, including that a refused text leaves the target
 * as it was. The Config tests depend on statement order, since each write sets up the state that
 * the next check looks at.
 */
#include "core/io/ConfigValueText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "common/TempDir.h"
#include "core/io/Config.h"
#include "core/text/TextConversion.h"
#include "platform/base/TextCodec.h"

namespace {

using Tools::Config;
using Tools::ShortcutCode;

// Messages of a failed check are narrow streams, so the wide case text is converted first.
std::string U8(const wchar_t* text) { return pm::WideToUtf8(text); }

TEST(ConfigValueTextTest, FlagsMatchTheWholeTextInAnyCase) {
  const struct {
    const wchar_t* text;
    bool ok;
    bool value;
  } cases[] = {
      {L"On", true, true},   {L"TRUE", true, true}, {L"oFF", true, false}, {L"1", true, true},
      {L"0", true, false},   {L"false", true, false}, {L" on", false, false}, {L"on ", false, false},
      {L"yes", false, false}, {L"", false, false},   {L"2", false, false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected flag catches a parse that reports success without
    // writing.
    bool value = !c.value;
    const bool before = value;
    EXPECT_EQ(ParseConfigValue(c.text, value), c.ok) << U8(c.text);
    EXPECT_EQ(value, c.ok ? c.value : before) << U8(c.text);
  }
}

TEST(ConfigValueTextTest, NumbersAreTakenFromTheStartOfTheText) {
  const struct {
    const wchar_t* text;
    bool ok;
    std::int32_t value;
  } ints[] = {
      {L"12abc", true, 12}, {L"  7", true, 7},   {L"abc", false, 0},          {L"", false, 0},
      {L"3.75", true, 3},   {L"-42", true, -42}, {L"+5", true, 5},            {L"2147483648", false, 0},
      {L"-2147483648", true, std::numeric_limits<std::int32_t>::min()}, {L"- 1", false, 0},
  };
  for (const auto& c : ints) {
    // No case expects 99, so an untouched target can be told from a parsed one. One past the
    // 32-bit maximum, 2147483648, must be refused and not wrap to a negative number.
    std::int32_t value = 99;
    EXPECT_EQ(ParseConfigValue(c.text, value), c.ok) << U8(c.text);
    EXPECT_EQ(value, c.ok ? c.value : 99) << U8(c.text);
  }
  std::uint8_t byte = 1;
  // A byte keeps the low eight bits: 300 - 256 = 44. The 16-bit type below behaves differently, as
  // 70000 is refused and not reduced to 4464.
  ASSERT_TRUE(ParseConfigValue(L"300", byte));
  EXPECT_EQ(byte, 44);
  std::uint16_t word = 1;
  EXPECT_FALSE(ParseConfigValue(L"70000", word));
  ASSERT_TRUE(ParseConfigValue(L"65535", word));
  EXPECT_EQ(word, 65535);
  double d = 0.0;
  ASSERT_TRUE(ParseConfigValue(L" 1.5e3xyz", d));
  EXPECT_EQ(d, 1500.0);
  // The value lies beyond the range of a double, and the parse reports failure instead of
  // delivering infinity.
  EXPECT_FALSE(ParseConfigValue(L"1e999", d));
  float f = 0.0f;
  ASSERT_TRUE(ParseConfigValue(L"0.25", f));
  EXPECT_EQ(f, 0.25f);
}

TEST(ConfigValueTextTest, ShortcutCodesStopAt30) {
  ShortcutCode code{7};
  // A number above 30 still counts as success; 45 is lowered to 30.
  ASSERT_TRUE(ParseConfigValue(L"45", code));
  EXPECT_EQ(code.code, 30u);
  ASSERT_TRUE(ParseConfigValue(L"12", code));
  EXPECT_EQ(code.code, 12u);
  EXPECT_FALSE(ParseConfigValue(L"x", code));
  EXPECT_EQ(code.code, 12u);
}

TEST(ConfigValueTextTest, WrittenForms) {
  EXPECT_EQ(FormatConfigValue(0.5), L"0.500000");
  // Six decimals in fixed notation are written, so anything this small reads back as zero.
  EXPECT_EQ(FormatConfigValue(1e-7), L"0.000000");
  EXPECT_EQ(FormatConfigValue(1234567.891), L"1234567.891000");
  EXPECT_EQ(FormatConfigValue(2.5f), L"2.500000");
  EXPECT_EQ(FormatConfigValue(std::int32_t{-12}), L"-12");
  EXPECT_EQ(FormatConfigValue(std::uint32_t{4000000000u}), L"4000000000");
  // A std::uint8_t is a character type to the streams, but the written form must be the digits.
  EXPECT_EQ(FormatConfigValue(std::uint8_t{200}), L"200");
  EXPECT_EQ(FormatConfigValue(true), L"1");
  EXPECT_EQ(FormatConfigValue(false), L"0");
}

TEST(ConfigValueTextTest, NamedValues) {
  // An empty item between separators is skipped, but an empty name or an empty value ends the
  // parse: a:1;:2;c:3 yields a alone and never reaches c. A repeated name keeps its last value.
  const struct {
    const wchar_t* text;
    std::map<std::wstring, double> expected;
  } cases[] = {
      {L"a:1; b : 2.5;;c:3", {{L"a", 1.0}, {L"b", 2.5}, {L"c", 3.0}}},
      {L"a:1;:2;c:3", {{L"a", 1.0}}},
      {L"a:1;b:;c:3", {{L"a", 1.0}}},
      {L"a:1;a:4", {{L"a", 4.0}}},
      // An item whose value is no number is skipped; the parse goes on.
      {L"a:x;b:2", {{L"b", 2.0}}},
      {L";g:1e-6;Pa:2e-5;", {{L"g", 1e-6}, {L"Pa", 2e-5}}},
      {L"a:1:9", {{L"a", 1.0}}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    std::map<std::wstring, double> values;
    ParseNamedValues(c.text, values);
    EXPECT_EQ(values, c.expected) << U8(c.text);
  }
  // Parsed names are added to what the map already holds, so z survives.
  std::map<std::wstring, double> kept{{L"z", 9.0}};
  ParseNamedValues(L"a=1,b=2", kept, L',', L'=');
  EXPECT_EQ(kept, (std::map<std::wstring, double>{{L"a", 1.0}, {L"b", 2.0}, {L"z", 9.0}}));
  EXPECT_EQ(ParseIntOrDefault(L" 15 %", -1), 15);
  EXPECT_EQ(ParseIntOrDefault(L"", -1), -1);
}

TEST(ConfigValueTextTest, Utf8IsCutAtACharacterBoundary) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC";  // a, e acute (2 bytes), euro (3 bytes)
  const struct {
    std::size_t size;
    const char* expected;
  } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, "a\xC3\xA9\xE2\x82\xAC"}, {20, "a\xC3\xA9\xE2\x82\xAC"}};
  // The size includes the terminating zero. With 6 there is room for five bytes, but the euro
  // would end at the sixth, so the text stops after the three bytes before it.
  for (const auto& c : cases) {
    char buffer[32];
    // With the buffer full of X, a missing terminator shows up as extra characters.
    std::memset(buffer, 'X', sizeof buffer);
    CopyUtf8ToBuffer(text, buffer, c.size);
    EXPECT_STREQ(buffer, c.expected) << c.size;
  }
}

TEST(ConfigTypedTest, TypedMembersReadAndWriteTheConfiguration) {
  pm::test::TempDir dir;
  pm::test::WriteFileBytes(dir.File("t.cfg"), "[S]\r\nn=12abc\r\nb=On\r\nbyte=300\r\nsc=45\r\nf=0.5\r\nempty=\r\n");
  Config config(CString(dir.WFile(L"t.cfg")));
  // The type of the default picks the conversion, so the same call form yields a number, a flag or
  // a text.
  EXPECT_EQ(config.GetValue(L"S", L"n", std::int32_t{0}), 12);
  EXPECT_TRUE(config.GetValue(L"S", L"b", false));
  EXPECT_EQ(config.GetValue(L"S", L"byte", std::uint8_t{0}), 44);
  EXPECT_EQ(config.GetValue(L"S", L"sc", ShortcutCode{1}).code, 30u);
  EXPECT_EQ(config.GetValue(L"S", L"f", 0.0), 0.5);
  EXPECT_EQ(config.GetValue(L"S", L"missing", 2.25f), 2.25f);
  EXPECT_EQ(config.GetValue(L"Nope", L"n", std::int32_t{-3}), -3);
  // A text default stays a text: a wide literal never turns into a flag.
  EXPECT_EQ(config.GetValue(L"S", L"missing", L"dflt"), L"dflt");
  EXPECT_EQ(config.GetValue(L"S", L"empty", L"dflt"), L"");

  config.SelectSection(L"S");
  std::int32_t n = 5;
  // The variable serves as its own default: a missing key leaves it alone.
  config.ReadValue(L"missing", n);
  EXPECT_EQ(n, 5);
  config.ReadValue(L"n", n);
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(config.IsChanged());
  config.WriteValue(L"n", std::int32_t{12});
  EXPECT_TRUE(config.IsChanged());  // "12abc" becomes "12"
  EXPECT_EQ(config.GetValue(L"S", L"n", CString()), L"12");
  ASSERT_TRUE(config.Save());
  // After Save, writing the text that is already stored does not mark the configuration as
  // changed.
  config.WriteValue(L"n", std::int32_t{12});
  EXPECT_FALSE(config.IsChanged());
  config.WriteValue(L"flag", true);
  EXPECT_EQ(config.GetValue(L"S", L"flag", CString()), L"1");
  config.SetValue(L"T", L"d", 1234567.891);
  EXPECT_EQ(config.GetValue(L"T", L"d", CString()), L"1234567.891000");
}

TEST(ConfigTypedTest, RemovingASectionKeepsTheOrderOfTheOthers) {
  pm::test::TempDir dir;
  pm::test::WriteFileBytes(dir.File("t.cfg"), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
  Config config(CString(dir.WFile(L"t.cfg")));
  // Section names are compared case-sensitively here, and a removal that finds nothing is no
  // change.
  EXPECT_FALSE(config.RemoveSection(L"b"));
  EXPECT_FALSE(config.IsChanged());
  EXPECT_TRUE(config.RemoveSection(L"B"));
  EXPECT_FALSE(config.HasSection(L"B"));
  config.SetValue(L"C", L"w", CString(L"4"));
  config.SetValue(L"B", L"y", CString(L"5"));
  ASSERT_TRUE(config.Save());
  // The plain bytes read at the start come back as UTF-16LE behind a byte order mark. The removed
  // B is created anew by the later SetValue and therefore stands last.
  const std::string expected = "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[A]\r\nx=1\r\n[C]\r\nz=3\r\nw=4\r\n[B]\r\ny=5\r\n");
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("t.cfg")), expected);
}

}  // namespace
