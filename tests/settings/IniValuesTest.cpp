#include "settings/IniValues.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::TempDir;

TEST(IniValuesTest, RgbTextsAreThreeComponentsOf0To255) {
  const struct {
    const wchar_t* text;
    bool ok;
    COLORREF colour;
  } cases[] = {
      {L"0;120;215", true, RGB(0, 120, 215)},
      {L" 255 ; 0 ; 7 ", true, RGB(255, 0, 7)},
      {L"256;0;0", false, 0},
      {L"-1;0;0", false, 0},
      {L"1;2", false, 0},
      {L"1;2;3;4", false, 0},
      {L"1,2,3", false, 0},
      {L"", false, 0},
      {L"a;b;c", false, 0},
  };
  for (const auto& c : cases) {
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
  EXPECT_EQ(ReadIniRgb(L"S", L"bad", RGB(4, 5, 6), p.c_str()), RGB(4, 5, 6));
  EXPECT_EQ(ReadIniRgb(L"S", L"missing", RGB(4, 5, 6), p.c_str()), RGB(4, 5, 6));
  EXPECT_EQ(ReadIniInt(L"S", L"n", 0, p.c_str()), 42);
  EXPECT_EQ(ReadIniInt(L"S", L"neg", 0, p.c_str()), -7);
  EXPECT_EQ(ReadIniInt(L"S", L"word", 11, p.c_str()), 11);
  EXPECT_TRUE(ReadIniBool(L"S", L"t", false, p.c_str()));
  EXPECT_FALSE(ReadIniBool(L"S", L"f", true, p.c_str()));
  EXPECT_TRUE(ReadIniBool(L"S", L"word", true, p.c_str()));
  EXPECT_EQ(ReadIniIndex(L"S", L"idx", 0, p.c_str(), 3), 2);
  EXPECT_EQ(ReadIniIndex(L"S", L"big", 1, p.c_str(), 3), 0);
  EXPECT_EQ(ReadIniString(L"S", L"word", L"d", p.c_str()), L"x");
}

TEST(IniValuesTest, WriteIniRgbWritesDecimalComponents) {
  TempDir dir;
  const std::wstring p = dir.WFile(L"w.ini");
  ASSERT_TRUE(WriteIniRgb(L"Graph", L"cursor", RGB(255, 0, 128), p.c_str()));
  EXPECT_EQ(ReadIniString(L"Graph", L"cursor", L"", p.c_str()), L"255;0;128");
  EXPECT_EQ(ReadIniRgb(L"Graph", L"cursor", 0, p.c_str()), RGB(255, 0, 128));
}

}  // namespace
