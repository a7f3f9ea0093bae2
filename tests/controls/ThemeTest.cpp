/*
 * Makes the colours, pens, brushes and fonts of the theme and reads them back from the GDI
 * objects, so that the checks cover what would be drawn with and not just the stored values. Tests
 * of ownership compare two live object counts taken within the same test: an equal count after a
 * second set-up means the old objects were deleted. Colours flow from the colour words into the
 * pens and brushes when the create calls run, so the tests fill the words first. Most tests work
 * on local records and tables, but the theme returned by GetTheme() and the log sink are shared by
 * the whole program.
 */
#include "controls/Theme.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GdiObjectFacts.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Dc.h"

namespace {

// A channel of at most 128 gets the amount added, a larger one gets it subtracted, and the result
// is kept to 8 bits without clamping. With amount 40, 128 becomes 168 while 129 becomes 89, which
// pins the border between the two sides.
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
  // The contrast colour is the colour shifted by 70: 0 + 70 = 70, 255 - 70 = 185 and 128 + 70 =
  // 198, the same numbers as in the first case of the shift test.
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

// Index i up to 12 stands for 8 + i points, and each index after that adds 5 points: index 13 is
// 25 points and index 29 is 20 + 17 x 5 = 105. Sizes are held in tenths of a point, hence 1050.
TEST(ThemeTest, LadderSizesRunFrom8To20ThenIn5PointSteps) {
  const struct {
    int index;
    int tenths;
    // Points x 96 / 72, rounded to the nearest pixel: 8 points give 10.67, so 11, and 19 points
    // give 25.33, so 25.
    LONG emPixels;
  } cases[] = {{0, 80, 11}, {11, 190, 25}, {12, 200, 27}, {13, 250, 33}, {14, 300, 40}, {29, 1050, 140}};
  // The braces set each slot to null. Building a table also disposes of the fonts it already
  // holds, so the slots must hold null or a font of their own before the first build.
  ThemeFontTable table{};
  BuildFontTable(table, L"Arial", FW_BOLD);
  for (const auto& c : cases) {
    EXPECT_EQ(FontTablePointTenths(c.index), c.tenths) << c.index;
    ASSERT_NE(table[static_cast<std::size_t>(c.index)], nullptr);
    const LOGFONT lf = FontOf(*table[static_cast<std::size_t>(c.index)]);
    // A negative lfHeight asks for the height of the characters without the internal leading,
    // which is what a point size means. A positive one would ask for the cell height and give
    // smaller letters.
    EXPECT_EQ(lf.lfHeight, -c.emPixels) << c.index;
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Arial");
  }
  // An index outside the table is moved to the nearest end, so callers may step past either end:
  // -5 gives slot 0 and 40 gives slot 29, the last one.
  EXPECT_EQ(GetThemeObjectClamped(table, -5), table[0]);
  EXPECT_EQ(GetThemeObjectClamped(table, 40), table[29]);
  EXPECT_EQ(GetThemeObjectClamped(table, 7), table[7]);
  DeleteFontTable(table);
  // Deleting also nulls the slots, so the table holds no dangling pointers and can be built again.
  for (CFont* font : table) EXPECT_EQ(font, nullptr);
}

TEST(ThemeTest, FontCreatorsUseHeightsPointsAndTenths) {
  // The creator below takes no face name and reads it from the shared theme, so the name has to be
  // set before the call. The setting outlasts this test; a test that depends on the face must set
  // its own.
  GetTheme().faceName = L"Calibri";
  CFont font;
  ASSERT_TRUE(CreateThemeFontByPoints(font, 14, true));
  LOGFONT lf = FontOf(font);
  EXPECT_EQ(lf.lfHeight, -19);  // 14 x 96 / 72 = 18.67
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Calibri");

  ASSERT_TRUE(CreateThemeFontByHeight(font, 26, false));
  lf = FontOf(font);
  // The height form passes its number on unchanged and positive, in pixels, unlike the point
  // forms, which convert and negate.
  EXPECT_EQ(lf.lfHeight, 26);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);

  // The size is in tenths of a point here: 22.5 x 96 / 72 = 30 pixels. The plain 14 passed above
  // was in whole points.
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
  // Set returns the sink it replaces. The lambda refers to the local vector, so the earlier sink
  // has to be put back before the vector goes out of scope.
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
  // The substitute face still follows the requested size: 20 points come out wider than 12.
  EXPECT_GT(second.cx, first.cx);
  // Two fonts were made from the missing face, in different sizes and weights, yet one line is
  // expected in total.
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
  // Turns the pixel height back into points, with 48 as half the divisor for rounding. 14 points
  // make 19 pixels, and (19 x 72 + 48) / 96 = 14 in whole numbers.
  const int points = (-lf.lfHeight * 72 + 48) / 96;
  // The search must have left its start size; otherwise the next size up was not tried and the
  // comparison below would prove nothing.
  ASSERT_LT(points, 14);
  CFont larger;
  CreateFontByPoints(larger, L"Roboto Condensed", points + 1, false);
  const CSize tooBig = GetTextSizeInFont(&larger, text);
  // One dimension over the box is enough to reject a size, so the font found is the largest whole
  // point size that fits, not just one that fits.
  EXPECT_TRUE(tooBig.cx > box.cx || tooBig.cy > box.cy);

  // Nothing fits a 1-pixel box: the search ends at 1 point.
  ShrinkFontToFit(font, text, SIZE{1, 1}, L"Arial", 5, false);
  // 1 point is 1.33 pixels, rounded to 1.
  EXPECT_EQ(FontOf(font).lfHeight, -1);
  // A box without area keeps the start size.
  ShrinkFontToFit(font, text, SIZE{0, 0}, L"Arial", 5, false);
  EXPECT_EQ(FontOf(font).lfHeight, -7);  // 5 x 96 / 72 = 6.67
}

// Every pen, brush and font of the record is made by the set-up, never by the
// constructor, and the destructor deletes all of them.
TEST(ThemeTest, NewRecordIsEmptyAndItsDestructorDeletesEveryObject) {
  // Counted before the record exists, so that the same number must come back once the inner block
  // has ended and the destructor has run.
  const std::size_t before = pm::LiveGdiObjectCount();
  {
    Theme theme;
    for (const CPen& p : theme.graphPens) EXPECT_EQ(p.GetSafeHandle(), nullptr);
    for (const CBrush& b : theme.interfaceBrushes) EXPECT_EQ(b.GetSafeHandle(), nullptr);
    for (const CFont& f : theme.fonts) EXPECT_EQ(f.GetSafeHandle(), nullptr);
    for (const ThemeColourSet& s : theme.colourSets) {
      EXPECT_EQ(s.brush.GetSafeHandle(), nullptr);
      EXPECT_EQ(s.contrastPen.GetSafeHandle(), nullptr);
    }
    EXPECT_EQ(pm::LiveGdiObjectCount(), before);
    // The create calls build their objects from the stored colours, so both colour blocks are
    // filled first. Storing colours and creating objects are separate steps.
    theme.SetInterfaceColours(0, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5)});
    theme.SetSchemeColours(BuiltInColourScheme(0));
    theme.CreateInterfaceObjects();
    theme.CreateGraphObjects();
    // Neither create call is relied on for fonts; one is put into each font array by hand so that
    // the destructor has fonts to delete as well.
    theme.fonts[0].CreatePointFont(100, L"Arial");
    theme.numberFonts[0].font.CreatePointFont(100, L"Arial");
    EXPECT_GT(pm::LiveGdiObjectCount(), before);
    // Making them again replaces them.
    const std::size_t made = pm::LiveGdiObjectCount();
    theme.CreateInterfaceObjects();
    theme.CreateGraphObjects();
    EXPECT_EQ(pm::LiveGdiObjectCount(), made);
  }
  EXPECT_EQ(pm::LiveGdiObjectCount(), before);
}

// The tables of the record, written out from the pen and brush lists of the theme.
TEST(ThemeTest, GraphAndInterfaceObjectsTakeTheirListedWords) {
  Theme theme;
  // Distinct colours in every word, so that a wrong word shows.
  for (int i = 6; i < Theme::kFirstBlockWords; ++i) {
    // The red channel carries the index of the word, and green and blue tell the block: (1, 2)
    // here, (3, 4) for the interface colours. A pen that reads back as (13, 1, 2) therefore came
    // from word 13 of this block.
    theme.words[static_cast<std::size_t>(i)] = RGB(static_cast<BYTE>(i), 1, 2);
  }
  // This call fills the second block with the colours of a look, so the loop that marks the words
  // has to come after it. The five colours passed match what the loop writes, for example (15, 3,
  // 4) in word 15.
  theme.SetInterfaceColours(0, {RGB(15, 3, 4), RGB(16, 3, 4), RGB(17, 3, 4), RGB(18, 3, 4), RGB(19, 3, 4)});
  for (int i = 0; i < Theme::kSecondBlockWords; ++i) {
    theme.interfaceColours[static_cast<std::size_t>(i)] = RGB(static_cast<BYTE>(i), 3, 4);
  }
  // The width is read when the pen is made, so it must be set before CreateInterfaceObjects.
  theme.keyOutlinePenWidth = 2;
  theme.CreateGraphObjects();
  theme.CreateInterfaceObjects();

  const struct {
    UINT style;
    LONG width;
    int word;
  } graphPens[16] = {{PS_SOLID, 1, 13}, {PS_DOT, 1, 13},   {PS_SOLID, 1, 14}, {PS_DOT, 1, 14},
                     {PS_SOLID, 1, 15}, {PS_DOT, 1, 16},   {PS_SOLID, 1, 16}, {PS_SOLID, 3, 17},
                     {PS_SOLID, 1, 18}, {PS_DOT, 1, 19},   {PS_SOLID, 1, 19}, {PS_SOLID, 1, 20},
                     {PS_SOLID, 2, 20}, {PS_SOLID, 2, 21}, {PS_SOLID, 2, 22}, {PS_SOLID, 1, 25}};
  for (int i = 0; i < 16; ++i) {
    const LOGPEN lp = PenOf(theme.graphPens[static_cast<std::size_t>(i)]);
    EXPECT_EQ(lp.lopnStyle, graphPens[i].style) << "graph pen " << i;
    EXPECT_EQ(lp.lopnWidth.x, graphPens[i].width) << "graph pen " << i;
    EXPECT_EQ(lp.lopnColor, RGB(static_cast<BYTE>(graphPens[i].word), 1, 2)) << "graph pen " << i;
  }
  const int graphBrushWords[6] = {6, 11, 12, 19, 21, 24};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(BrushColour(theme.graphBrushes[static_cast<std::size_t>(i)]),
              RGB(static_cast<BYTE>(graphBrushWords[i]), 1, 2))
        << "graph brush " << i;
  }
  // The last two graph brushes take words 30 and 31 of the interface block, as the 3 and 4 in
  // green and blue show.
  EXPECT_EQ(BrushColour(theme.graphBrushes[6]), RGB(30, 3, 4));
  EXPECT_EQ(BrushColour(theme.graphBrushes[7]), RGB(31, 3, 4));
  // Word 6 (6, 1, 2) shifted by 40: every channel at most 128 grows.
  EXPECT_EQ(BrushColour(theme.shiftedBackgroundBrush), RGB(46, 41, 42));

  // The position is the brush and the value is the word it takes: brush 0 uses word 33 and brush 3
  // uses word 2. The order is part of what is checked, since code refers to brushes by position.
  const int brushWords[24] = {33, 34, 35, 2, 1, 0, 4, 5, 9, 10, 11, 12, 13, 14, 15, 17, 20, 21, 6, 7, 25, 26, 27, 29};
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(BrushColour(theme.interfaceBrushes[static_cast<std::size_t>(i)]),
              RGB(static_cast<BYTE>(brushWords[i]), 3, 4))
        << "interface brush " << i;
  }
  const int cellWords[3][3] = {{37, 38, 39}, {40, 41, 42}, {53, 54, 55}};
  for (int g = 0; g < 3; ++g) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(BrushColour(theme.cellBrushes[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]),
                RGB(static_cast<BYTE>(cellWords[g][k]), 3, 4));
    }
  }
  EXPECT_EQ(BrushColour(theme.cellHighlightBrush), RGB(56, 3, 4));

  const struct {
    UINT style;
    LONG width;
    int word;  // -1: never created
  } interfacePens[12] = {{PS_SOLID, 3, 8},  {PS_SOLID, 3, 3},  {PS_SOLID, 1, 8},       {PS_INSIDEFRAME, 3, 2},
                         {PS_SOLID, 1, 2},  {PS_SOLID, 1, 0},  {PS_SOLID, 0, -1},      {PS_SOLID, 1, 22},
                         {PS_DOT, 1, 22},   {PS_SOLID, 1, 21}, {PS_SOLID, 1, 28},      {PS_DOT, 1, 32}};
  for (int i = 0; i < 12; ++i) {
    const CPen& pen = theme.interfacePens[static_cast<std::size_t>(i)];
    // Slot 6 is a gap in the pen list: it stays without a handle, and PenOf has nothing to read
    // from it.
    if (interfacePens[i].word < 0) {
      EXPECT_EQ(pen.GetSafeHandle(), nullptr);
      continue;
    }
    const LOGPEN lp = PenOf(pen);
    EXPECT_EQ(lp.lopnStyle, interfacePens[i].style) << "interface pen " << i;
    EXPECT_EQ(lp.lopnWidth.x, interfacePens[i].width) << "interface pen " << i;
    EXPECT_EQ(lp.lopnColor, RGB(static_cast<BYTE>(interfacePens[i].word), 3, 4)) << "interface pen " << i;
  }
  const LOGPEN outline = PenOf(theme.keyOutlinePen);
  EXPECT_EQ(outline.lopnWidth.x, 2);
  EXPECT_EQ(outline.lopnColor, RGB(19, 3, 4));

  // A fixed ramp from green over yellow to red, independent of the words marked above, whose blue
  // is 2 or 4. Red climbs from 64 in steps of 32 to 224 and then 255 at level 8; from level 11
  // green falls through the same values, reaching 0 at level 17.
  const COLORREF levels[20] = {RGB(0, 255, 0),   RGB(0, 255, 0),   RGB(64, 255, 0),  RGB(96, 255, 0),
                               RGB(128, 255, 0), RGB(160, 255, 0), RGB(192, 255, 0), RGB(224, 255, 0),
                               RGB(255, 255, 0), RGB(255, 255, 0), RGB(255, 255, 0), RGB(255, 224, 0),
                               RGB(255, 192, 0), RGB(255, 160, 0), RGB(255, 128, 0), RGB(255, 96, 0),
                               RGB(255, 64, 0),  RGB(255, 0, 0),   RGB(255, 0, 0),   RGB(255, 0, 0)};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(BrushColour(theme.levelBrushes[static_cast<std::size_t>(i)]), levels[i]) << "level " << i;
  }
}

TEST(ThemeTest, SecondBlockOfBothLooks) {
  // Five easily recognised colours: the first must turn up in word 15 and the last in word 19, in
  // both looks.
  const std::array<COLORREF, 5> skin = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0)};
  const struct {
    int word;
    COLORREF classic;
    COLORREF fresh;
  } cases[] = {
      {0, RGB(0, 0, 0), RGB(0, 0, 0)},             {9, RGB(235, 235, 235), RGB(235, 235, 235)},
      {11, RGB(236, 233, 216), RGB(236, 233, 216)}, {15, RGB(1, 0, 0), RGB(1, 0, 0)},
      {19, RGB(5, 0, 0), RGB(5, 0, 0)},             {20, RGB(0, 255, 255), RGB(0, 255, 255)},
      {31, RGB(255, 250, 205), RGB(255, 250, 205)}, {32, RGB(192, 192, 192), RGB(192, 192, 192)},
      {33, RGB(236, 233, 216), RGB(112, 112, 112)}, {34, RGB(236, 233, 216), RGB(207, 207, 207)},
      {35, RGB(236, 233, 216), RGB(158, 158, 158)}, {36, RGB(109, 109, 109), RGB(109, 109, 109)},
      {38, RGB(229, 255, 241), RGB(207, 207, 207)}, {42, RGB(0, 120, 215), RGB(0, 122, 148)},
      {43, 0, 0},                                   {45, 0, 0},
      {46, RGB(255, 255, 0), RGB(0, 0, 0)},         {48, RGB(255, 255, 0), RGB(255, 255, 255)},
      {52, RGB(192, 192, 192), RGB(114, 114, 114)}, {55, RGB(240, 119, 70), RGB(0, 122, 148)},
      {56, RGB(240, 77, 46), RGB(204, 0, 0)},       {57, RGB(158, 158, 158), RGB(158, 158, 158)},
      {59, RGB(0, 0, 0), RGB(0, 0, 0)},
  };
  Theme classic;
  classic.SetInterfaceColours(1, skin);
  Theme fresh;
  fresh.SetInterfaceColours(3, skin);  // styles above 2 have the new look too
  for (const auto& c : cases) {
    EXPECT_EQ(classic.InterfaceColourOf(c.word), c.classic) << "word " << c.word;
    EXPECT_EQ(fresh.InterfaceColourOf(c.word), c.fresh) << "word " << c.word;
  }
}

TEST(ThemeTest, DeleteGdiObjectSafeDeletesOnlyWhatHoldsAHandle) {
  CPen empty;
  EXPECT_FALSE(DeleteGdiObjectSafe(empty));
  CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
  // Counted while the pen is alive, so its deletion must lower the number by exactly one.
  const std::size_t live = pm::LiveGdiObjectCount();
  EXPECT_TRUE(DeleteGdiObjectSafe(pen));
  EXPECT_EQ(pen.GetSafeHandle(), nullptr);
  EXPECT_EQ(pm::LiveGdiObjectCount(), live - 1);
}

TEST(ThemeTest, RebuildingALadderReplacesItsFonts) {
  ThemeFontTable table{};
  BuildFontTable(table, L"Arial", FW_NORMAL);
  const std::size_t live = pm::LiveGdiObjectCount();
  BuildFontTable(table, L"Arial", FW_BOLD);
  EXPECT_EQ(pm::LiveGdiObjectCount(), live);
  EXPECT_EQ(FontOf(*table[0]).lfWeight, FW_BOLD);
  EXPECT_EQ(FontOf(*table[0]).lfCharSet, DEFAULT_CHARSET);
  DeleteFontTable(table);
  // Each slot owns one font object, so deleting the table lowers the count by the table size.
  EXPECT_EQ(pm::LiveGdiObjectCount(), live - kFontTableSize);
}

TEST(ThemeTest, FontByHeightHasAPositiveHeightAndTheDefaultCharacterSet) {
  CFont font;
  ASSERT_TRUE(CreateFontByHeight(font, L"Arial", 20, true));
  const LOGFONT lf = FontOf(font);
  EXPECT_EQ(lf.lfHeight, 20);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Arial");
  // A positive height is the character (cell) height.
  EXPECT_EQ(GetFontHeight(&font), 20);
}

// Measuring splits lines only at new lines and does not treat "&" as a prefix.
TEST(ThemeTest, TextSizesAreCalculatedWithoutPrefixes) {
  // Declared before the screen DC below and so destroyed after it: a font must not be deleted
  // while it is selected into a DC.
  CFont font;
  ASSERT_TRUE(CreateFontByPoints(font, L"Arial", 12, false));
  const CSize one = GetTextSizeInFont(&font, L"AB");
  const CSize two = GetTextSizeInFont(&font, L"AB\nAB");
  EXPECT_EQ(two.cx, one.cx);
  EXPECT_EQ(two.cy, 2 * one.cy);
  EXPECT_EQ(one.cy, GetFontHeight(&font));
  // Treated as a prefix, the "&" would vanish and underline the B, leaving the width of "AB".
  EXPECT_GT(GetTextSizeInFont(&font, L"A&B").cx, one.cx);

  ScreenMeasureDc screen;
  screen.Dc()->SelectObject(&font);
  EXPECT_EQ(GetDCFontHeight(screen.Dc()), GetFontHeight(&font));
  // The widest text stands in the middle, so returning the first or the last width would fail.
  const CString texts[3] = {CString(L"i"), CString(L"WWWW"), CString(L"AB")};
  EXPECT_EQ(GetMaxTextWidth(screen.Dc(), texts, 3), GetTextSizeInFont(&font, L"WWWW").cx);
  // With a count of 0 the array is not consulted and the width is 0.
  EXPECT_EQ(GetMaxTextWidth(screen.Dc(), texts, 0), 0);
}

}  // namespace
