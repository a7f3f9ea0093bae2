#include "controls/Theme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"

namespace {

LOGPEN PenOf(const CPen& pen) {
  LOGPEN lp;
  EXPECT_TRUE(pen.GetLogPen(&lp));
  return lp;
}

COLORREF BrushColour(const CBrush& brush) {
  LOGBRUSH lb;
  EXPECT_TRUE(brush.GetLogBrush(&lb));
  return lb.lbColor;
}

LOGFONT FontOf(const CFont& font) {
  LOGFONT lf;
  EXPECT_TRUE(font.GetLogFont(&lf));
  return lf;
}

TEST(ThemeTest, ShiftColourMovesChannelsByTheirSide) {
  const struct {
    COLORREF in;
    int amount;
    COLORREF out;
  } cases[] = {
      {RGB(0, 255, 128), 70, RGB(70, 185, 198)},
      {RGB(128, 129, 0), 40, RGB(168, 89, 40)},
      {RGB(100, 200, 10), 200, RGB(44, 0, 210)},  // 300 mod 256, 200 - 200
      {RGB(20, 130, 0), 150, RGB(170, 236, 150)},  // 130 - 150 wraps to 236
  };
  for (const auto& c : cases) EXPECT_EQ(ShiftColour(c.in, c.amount), c.out);
}

TEST(ThemeTest, ColourSetMakesColourAndContrastObjects) {
  ThemeColourSet set;
  set.Set(RGB(0, 255, 128));
  EXPECT_EQ(set.colour, RGB(0, 255, 128));
  EXPECT_EQ(set.contrastColour, RGB(70, 185, 198));
  EXPECT_EQ(BrushColour(set.brush), RGB(0, 255, 128));
  EXPECT_EQ(BrushColour(set.contrastBrush), RGB(70, 185, 198));
  const LOGPEN pen = PenOf(set.pen);
  EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(pen.lopnWidth.x, 1);
  EXPECT_EQ(PenOf(set.contrastPen).lopnColor, RGB(70, 185, 198));
  // Setting again replaces the objects instead of leaking them.
  const std::size_t live = pm::LiveGdiObjectCount();
  set.Set(RGB(1, 2, 3));
  EXPECT_EQ(pm::LiveGdiObjectCount(), live);
  EXPECT_EQ(BrushColour(set.brush), RGB(1, 2, 3));
}

TEST(ThemeTest, LadderSizesRunFrom8To20ThenIn5PointSteps) {
  const struct {
    int index;
    int tenths;
    LONG emPixels;
  } cases[] = {{0, 80, 11}, {11, 190, 25}, {12, 200, 27}, {13, 250, 33}, {14, 300, 40}, {29, 1050, 140}};
  ThemeFontTable table{};
  BuildFontTable(table, L"Arial", FW_BOLD);
  for (const auto& c : cases) {
    EXPECT_EQ(FontTablePointTenths(c.index), c.tenths) << c.index;
    ASSERT_NE(table[static_cast<std::size_t>(c.index)], nullptr);
    const LOGFONT lf = FontOf(*table[static_cast<std::size_t>(c.index)]);
    EXPECT_EQ(lf.lfHeight, -c.emPixels) << c.index;
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Arial");
  }
  EXPECT_EQ(GetThemeObjectClamped(table, -5), table[0]);
  EXPECT_EQ(GetThemeObjectClamped(table, 40), table[29]);
  EXPECT_EQ(GetThemeObjectClamped(table, 7), table[7]);
  DeleteFontTable(table);
  for (CFont* font : table) EXPECT_EQ(font, nullptr);
}

TEST(ThemeTest, FontCreatorsUseHeightsPointsAndTenths) {
  GetTheme().faceName = L"Calibri";
  CFont font;
  ASSERT_TRUE(CreateThemeFontByPoints(font, 14, true));
  LOGFONT lf = FontOf(font);
  EXPECT_EQ(lf.lfHeight, -19);  // 14 x 96 / 72 = 18.67
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Calibri");

  ASSERT_TRUE(CreateThemeFontByHeight(font, 26, false));
  lf = FontOf(font);
  EXPECT_EQ(lf.lfHeight, 26);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);

  ASSERT_TRUE(CreateBoldPointFont(225, font));
  lf = FontOf(font);
  EXPECT_EQ(lf.lfHeight, -30);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);

  // A creator replaces the font's object.
  const std::size_t live = pm::LiveGdiObjectCount();
  ASSERT_TRUE(CreatePointFont(100, font));
  EXPECT_EQ(pm::LiveGdiObjectCount(), live);
  EXPECT_GT(GetFontHeight(&font), 0);
}

TEST(ThemeTest, MissingFaceFallsBackWithOneLogLine) {
  std::vector<std::wstring> lines;
  const auto previous = pm::PlatformLogSink::Set([&lines](const std::wstring& line) { lines.push_back(line); });
  CFont font;
  ASSERT_TRUE(CreateFontByPoints(font, L"Pm Missing Face", 12, false));
  const CSize first = GetTextSizeInFont(&font, L"Missing");
  CFont again;
  CreateFontByPoints(again, L"Pm Missing Face", 20, true);
  const CSize second = GetTextSizeInFont(&again, L"Missing");
  pm::PlatformLogSink::Set(previous);
  EXPECT_GT(first.cx, 0);
  EXPECT_GT(first.cy, 0);
  EXPECT_GT(second.cx, first.cx);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(L"Pm Missing Face"), std::wstring::npos);
}

TEST(ThemeTest, ShrinkFontToFitStopsAtTheFirstSizeThatFits) {
  CFont font;
  const CString text = L"88:88 m.m.\n88.88.8888";
  const SIZE box{60, 34};
  ShrinkFontToFit(font, text, box, L"Roboto Condensed", 14, false);
  const LOGFONT lf = FontOf(font);
  const CSize fitted = GetTextSizeInFont(&font, text);
  EXPECT_LE(fitted.cx, box.cx);
  EXPECT_LE(fitted.cy, box.cy);
  const int points = (-lf.lfHeight * 72 + 48) / 96;
  ASSERT_LT(points, 14);
  CFont larger;
  CreateFontByPoints(larger, L"Roboto Condensed", points + 1, false);
  const CSize tooBig = GetTextSizeInFont(&larger, text);
  EXPECT_TRUE(tooBig.cx > box.cx || tooBig.cy > box.cy);

  // Nothing fits a 1-pixel box: the search ends at 1 point.
  ShrinkFontToFit(font, text, SIZE{1, 1}, L"Arial", 5, false);
  EXPECT_EQ(FontOf(font).lfHeight, -1);
  // A box without area keeps the start size.
  ShrinkFontToFit(font, text, SIZE{0, 0}, L"Arial", 5, false);
  EXPECT_EQ(FontOf(font).lfHeight, -7);  // 5 x 96 / 72 = 6.67
}

}  // namespace
