#include "controls/ThemeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Surface.h"
#include "platform/base/TextCodec.h"

namespace {

// A white memory DC of its own size with a font of the ladder selected.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap_.CreateCompatibleBitmap(&dc, width, height);
    oldBitmap_ = dc.SelectObject(&bitmap_);
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    dc.SetTextColor(RGB(0, 0, 0));
  }
  ~Canvas() { dc.SelectObject(oldBitmap_); }

  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> pixels;
    const pm::Surface* s = bitmap_.GetSurface();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) pixels.push_back(s->PixelAt(x, y));
    }
    return pixels;
  }
  // True when any pixel of the rows [top, bottom) is not white.
  bool InkInRows(int top, int bottom) const {
    const pm::Surface* s = bitmap_.GetSurface();
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (s->ColorAt(x, y) != RGB(255, 255, 255)) return true;
      }
    }
    return false;
  }

  // True when any pixel of the columns [left, right) is not white.
  bool InkInColumns(int left, int right) const {
    const pm::Surface* s = bitmap_.GetSurface();
    for (int y = 0; y < height_; ++y) {
      for (int x = left; x < right; ++x) {
        if (s->ColorAt(x, y) != RGB(255, 255, 255)) return true;
      }
    }
    return false;
  }

  CDC dc;

 private:
  int width_;
  int height_;
  CBitmap bitmap_;
  CBitmap* oldBitmap_ = nullptr;
};

class ThemeTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GetTheme().faceName = L"Arial";
    BuildFontTable(NormalFontTable(), L"Arial", FW_NORMAL);
  }
  static void TearDownTestSuite() { DeleteFontTable(NormalFontTable()); }

  CFont* Ladder(int i) { return NormalFontTable()[static_cast<std::size_t>(i)]; }
  int Width(CDC& dc, const wchar_t* text) { return GetTextSizeInDC(&dc, text).cx; }
};

TEST_F(ThemeTextTest, FindFittingFontIndexCountsDownAndRestoresTheFont) {
  Canvas canvas(10, 10);
  CFont* previous = canvas.dc.SelectObject(Ladder(20));
  const CSize inFive = GetTextSizeInFont(Ladder(5), L"Spectrum");
  EXPECT_EQ(FindFittingFontIndex(NormalFontTable(), canvas.dc, inFive.cx, inFive.cy, L"Spectrum", 29), 5);
  EXPECT_EQ(canvas.dc.GetCurrentFont(), Ladder(20));
  // Starting below the font that fits first.
  EXPECT_EQ(FindFittingFontIndex(NormalFontTable(), canvas.dc, inFive.cx, inFive.cy, L"Spectrum", 3), 3);
  EXPECT_EQ(FindFittingFontIndex(NormalFontTable(), canvas.dc, 2, 2, L"Spectrum", 29), -1);
  bool fits = true;
  EXPECT_EQ(PickThemeFont(NormalFontTable(), canvas.dc, 2, 2, L"Spectrum", fits), Ladder(0));
  EXPECT_FALSE(fits);
  EXPECT_EQ(PickThemeFont(NormalFontTable(), canvas.dc, inFive.cx, inFive.cy, L"Spectrum", fits), Ladder(5));
  EXPECT_TRUE(fits);
  canvas.dc.SelectObject(previous);
}

TEST_F(ThemeTextTest, DrawTextShrinkToFitDrawsInTheGivenOrTheFittingFont) {
  const RECT box{0, 0, 300, 40};
  // A text that fits is drawn in the font given.
  Canvas fitted(300, 40);
  DrawTextShrinkToFit(&fitted.dc, L"Ab 12", box, Ladder(8), DT_LEFT);
  Canvas direct(300, 40);
  direct.dc.SelectObject(Ladder(8));
  direct.dc.SetBkMode(TRANSPARENT);
  RECT r = box;
  direct.dc.DrawText(L"Ab 12", &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(fitted.Pixels(), direct.Pixels());

  // A text too wide for every ladder font is drawn in ladder font 0.
  const CString wide(L'W', 200);
  Canvas shrunk(300, 40);
  shrunk.dc.SelectObject(Ladder(15));
  DrawTextShrinkToFit(&shrunk.dc, wide, box, Ladder(15), DT_LEFT);
  EXPECT_EQ(shrunk.dc.GetCurrentFont(), Ladder(15));
  Canvas smallest(300, 40);
  smallest.dc.SelectObject(Ladder(0));
  smallest.dc.SetBkMode(TRANSPARENT);
  r = box;
  smallest.dc.DrawText(wide, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(shrunk.Pixels(), smallest.Pixels());

  // The index form clamps the index into the ladder.
  Canvas clamped(300, 40);
  DrawTextShrinkToFitIndex(&clamped.dc, L"Ab 12", box, -3, DT_LEFT);
  Canvas first(300, 40);
  first.dc.SelectObject(Ladder(0));
  first.dc.SetBkMode(TRANSPARENT);
  r = box;
  first.dc.DrawText(L"Ab 12", &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(clamped.Pixels(), first.Pixels());
}

TEST_F(ThemeTextTest, WrapTextBreaksAtBlanksUnderscoresKeepingTheUnderscoresAndKeepsNarrowTexts) {
  Canvas canvas(10, 10);
  canvas.dc.SelectObject(Ladder(6));
  struct Case {
    const wchar_t* text;
    const wchar_t* widthOf;  // the maximum is this text's width
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"aaa bbb ccc", L"aaa bbb", L"aaa bbb\nccc"},
      {L"aaa bbb ccc", L"aaa", L"aaa\nbbb\nccc"},
      // An underscore is part of a name: it stays at the line's end, or starts the next line
      // when it does not fit there.
      {L"aaa_bbb", L"aaa_", L"aaa_\nbbb"},
      {L"aaa_bbb", L"aaa", L"aaa\n_bbb"},
      {L"Pump_station_north", L"Pump_station", L"Pump_station\n_north"},
      {L"Pump_station_north", L"Pump_station_", L"Pump_station_\nnorth"},
      {L"aa_bb_cc_dd", L"aa_bb_", L"aa_bb_\ncc_dd"},
      {L"short", L"short text", L"short"},
      {L"one\ntwo three", L"two", L"one\ntwo\nthree"},
      {L"unbreakable", L"unbr", L"unbreakable"},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    const int max = Width(canvas.dc, c.widthOf);
    const CSize size = WrapTextToWidth(&canvas.dc, text, max, false);
    EXPECT_EQ(text, c.result) << pm::WideToUtf8(c.text);
    EXPECT_EQ(size, GetTextSizeInDC(&canvas.dc, text));
  }
  CString longWord = L"unbreakable";
  const int max = Width(canvas.dc, L"unbr");
  EXPECT_EQ(WrapTextToWidth(&canvas.dc, longWord, max, true).cx, max);
}

TEST_F(ThemeTextTest, FitFontToTextWithWrapStepsDownUntilTheWrappedTextFits) {
  Canvas canvas(10, 10);
  const CString original = L"Machine speed check";
  // The box holds the text wrapped in font 6 (two or three lines) and not in font 7.
  CString wrapped = original;
  const int width = GetTextSizeInFont(Ladder(6), L"Machine speed").cx;
  const CSize six = WrapTextToWidthInFont(Ladder(6), wrapped, width, false);
  CString text = original;
  int index = 20;
  FitFontToText(&canvas.dc, NormalFontTable(), index, text, width, six.cy, true);
  EXPECT_EQ(index, 6);
  EXPECT_EQ(text, wrapped);
  // Nothing fits: the search stops at 0.
  text = original;
  index = 10;
  FitFontToText(&canvas.dc, NormalFontTable(), index, text, 3, 3, true);
  EXPECT_EQ(index, 0);
  // Without wrapping, a one-line search from the index.
  text = original;
  index = 29;
  FitFontToText(&canvas.dc, NormalFontTable(), index, text, 3, 3, false);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(text, original);
}

TEST_F(ThemeTextTest, ShortenTextReplacesPathSegmentsThenCutsTheEnd) {
  Canvas canvas(10, 10);
  canvas.dc.SelectObject(Ladder(6));
  struct Case {
    const wchar_t* text;
    const wchar_t* widthOf;
    int extra;  // added to the measured width
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"/aaaa/bbbb/cccc/name.txt", L"/aaaa/.../cccc/name.txt", 0, L"/aaaa/.../cccc/name.txt"},
      {L"/aaaa/bbbb/cccc/name.txt", L"/aaaa/.../.../name.txt", 0, L"/aaaa/.../.../name.txt"},
      {L"/aaaa/bbbb/cccc/name.txt", L"/aaaa/.../.../name.txt", -1, L"/aaaa/.../.../na..."},
      {L"Measurement of the drive", L"Measurement of the...", 0, L"Measurement of the..."},
      {L"Measurement of the drive", L"Measurement of the...", -1, L"Measurement of ..."},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    ShortenTextToWidth(text, Width(canvas.dc, c.widthOf) + c.extra, &canvas.dc);
    EXPECT_EQ(pm::WideToUtf8(text.str()), pm::WideToUtf8(c.result));
  }
  // Below 10 pixels nothing is shortened; a short text stops the cutting.
  CString text = L"/aaaa/bbbb/cccc/name.txt";
  ShortenTextToWidth(text, 9, &canvas.dc);
  EXPECT_EQ(text, L"/aaaa/bbbb/cccc/name.txt");
  text = L"abcdefghij";
  ShortenTextToWidth(text, 10, &canvas.dc);
  EXPECT_EQ(text, L"a...");
  EXPECT_TRUE(IsWordBreakChar(L'_'));
  EXPECT_TRUE(IsWordBreakChar(L' '));
  EXPECT_FALSE(IsWordBreakChar(L'\n'));
}

TEST_F(ThemeTextTest, DrawTextAtAndInRectPlaceTheTextByTheirAnchors) {
  const CSize size = GetTextSizeInFont(Ladder(10), L"Hg");
  // Vertical anchor 2 ends the text at y = 50: no ink at or below it.
  Canvas above(100, 100);
  above.dc.SelectObject(Ladder(10));
  DrawTextAt(&above.dc, L"Hg", 50, 50, 2, 1);
  EXPECT_TRUE(above.InkInRows(50 - size.cy, 50));
  EXPECT_FALSE(above.InkInRows(50, 100));
  EXPECT_FALSE(above.InkInRows(0, 50 - size.cy));
  // Bit 3 puts the text at the bottom of the rectangle, wholly inside it.
  Canvas bottom(100, 100);
  bottom.dc.SelectObject(Ladder(10));
  DrawTextInRect(&bottom.dc, L"Hg", RECT{0, 0, 100, 80}, 8);
  EXPECT_TRUE(bottom.InkInRows(80 - size.cy, 80));
  EXPECT_FALSE(bottom.InkInRows(0, 80 - size.cy));
  EXPECT_FALSE(bottom.InkInRows(80, 100));
  // Bit 2 centres it vertically.
  Canvas middle(100, 100);
  middle.dc.SelectObject(Ladder(10));
  DrawTextInRect(&middle.dc, L"Hg", RECT{0, 0, 100, 80}, 4 | 1);
  const int top = 40 - size.cy / 2;
  EXPECT_FALSE(middle.InkInRows(0, top));
  EXPECT_FALSE(middle.InkInRows(top + size.cy, 100));
}

TEST_F(ThemeTextTest, MultilineSearchLeavesTheFontItFoundSelected) {
  Canvas canvas(10, 10);
  canvas.dc.SelectObject(Ladder(20));
  const CSize inFive = GetTextSizeInFont(Ladder(5), L"Spectrum");
  EXPECT_EQ(FindFittingFontIndexMultiline(NormalFontTable(), canvas.dc, inFive.cx, inFive.cy, L"Spectrum", 29), 5);
  EXPECT_EQ(canvas.dc.GetCurrentFont(), Ladder(5));
}

// Too large for the font given, but a ladder font fits: the largest one that fits.
TEST_F(ThemeTextTest, DrawTextShrinkToFitFallsToTheLargestLadderFontThatFits) {
  const CSize inNine = GetTextSizeInFont(Ladder(9), L"Ab 12");
  const RECT box{0, 0, inNine.cx, inNine.cy};
  Canvas shrunk(inNine.cx, inNine.cy);
  shrunk.dc.SetBkMode(OPAQUE);
  DrawTextShrinkToFit(&shrunk.dc, L"Ab 12", box, Ladder(25), DT_LEFT);
  EXPECT_EQ(shrunk.dc.GetBkMode(), TRANSPARENT);
  Canvas nine(inNine.cx, inNine.cy);
  nine.dc.SelectObject(Ladder(9));
  nine.dc.SetBkMode(TRANSPARENT);
  RECT r = box;
  nine.dc.DrawText(L"Ab 12", &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(shrunk.Pixels(), nine.Pixels());
  EXPECT_TRUE(shrunk.InkInRows(0, inNine.cy));
}

// Horizontal anchor 1 centres on x, 2 ends at x, anything else starts at x; the
// vertical anchor the same for y.
TEST_F(ThemeTextTest, DrawTextAtAnchorsEachWay) {
  const CSize size = GetTextSizeInFont(Ladder(10), L"HHH");
  const struct {
    int horizontal;
    int left;  // where the text's calculated rectangle starts
  } columns[] = {{0, 100}, {1, 100 - size.cx / 2}, {2, 100 - size.cx}, {7, 100}};
  for (const auto& c : columns) {
    Canvas canvas(300, 100);
    canvas.dc.SelectObject(Ladder(10));
    DrawTextAt(&canvas.dc, L"HHH", 100, 10, 0, c.horizontal);
    EXPECT_FALSE(canvas.InkInColumns(0, c.left)) << "anchor " << c.horizontal;
    EXPECT_TRUE(canvas.InkInColumns(c.left, c.left + size.cx)) << "anchor " << c.horizontal;
    EXPECT_FALSE(canvas.InkInColumns(c.left + size.cx, 300)) << "anchor " << c.horizontal;
  }
  const struct {
    int vertical;
    int top;
  } rows[] = {{0, 50}, {1, 50 - size.cy / 2}, {2, 50 - size.cy}};
  for (const auto& r : rows) {
    Canvas canvas(100, 120);
    canvas.dc.SelectObject(Ladder(10));
    DrawTextAt(&canvas.dc, L"HHH", 5, 50, r.vertical, 0);
    EXPECT_FALSE(canvas.InkInRows(0, r.top)) << "anchor " << r.vertical;
    EXPECT_TRUE(canvas.InkInRows(r.top, r.top + size.cy)) << "anchor " << r.vertical;
    EXPECT_FALSE(canvas.InkInRows(r.top + size.cy, 120)) << "anchor " << r.vertical;
  }
}

// Bit 0 centres, else bit 1 right-aligns, else left; bit 0 wins over bit 1.
TEST_F(ThemeTextTest, DrawTextInRectAlignsHorizontallyByTheLowBits) {
  const CSize size = GetTextSizeInFont(Ladder(10), L"HHH");
  const struct {
    UINT flags;
    int left;
  } cases[] = {{0, 20}, {1, 20 + (200 - size.cx) / 2}, {2, 220 - size.cx}, {3, 20 + (200 - size.cx) / 2}};
  for (const auto& c : cases) {
    Canvas canvas(300, 60);
    canvas.dc.SelectObject(Ladder(10));
    DrawTextInRect(&canvas.dc, L"HHH", RECT{20, 0, 220, 60}, c.flags);
    // One pixel of slack for the rounding of centring.
    EXPECT_FALSE(canvas.InkInColumns(0, c.left - 1)) << "flags " << c.flags;
    EXPECT_TRUE(canvas.InkInColumns(c.left - 1, c.left + size.cx + 1)) << "flags " << c.flags;
    EXPECT_FALSE(canvas.InkInColumns(c.left + size.cx + 1, 300)) << "flags " << c.flags;
  }
}

TEST_F(ThemeTextTest, ShorteningInAFontMeasuresInThatFont) {
  Canvas canvas(10, 10);
  canvas.dc.SelectObject(Ladder(6));
  const int max = Width(canvas.dc, L"/aaaa/.../cccc/name.txt");
  CString inDc = L"/aaaa/bbbb/cccc/name.txt";
  ShortenTextToWidth(inDc, max, &canvas.dc);
  CString inFont = L"/aaaa/bbbb/cccc/name.txt";
  ShortenTextToWidthInFont(inFont, max, Ladder(6));
  EXPECT_EQ(inFont, L"/aaaa/.../cccc/name.txt");
  EXPECT_EQ(inFont, inDc);
  // The same width in a larger font needs more shortening.
  CString larger = L"/aaaa/bbbb/cccc/name.txt";
  ShortenTextToWidthInFont(larger, max, Ladder(12));
  EXPECT_LT(larger.GetLength(), inFont.GetLength());
  CString empty;
  ShortenTextToWidthInFont(empty, max, Ladder(6));
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
