// Fonts, text metrics, DrawText and TextOut. Glyph shapes differ from Windows', so the
// checks use metrics, cells and bounding boxes of the ink, never single glyph pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GdiCanvas.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/FontMatch.h"
#include "platform/ui/TextLayout.h"

namespace pm::test {
namespace {

// ---- line layout with made-up widths: 10 pixels a character ----

int TenPerChar(std::wstring_view t) { return static_cast<int>(t.size()) * 10; }

// Lays the text out with the fixed ten-pixel measure and keeps the line texts alone, so expected
// breaks can be worked out by hand: a width of 70 holds seven characters.
std::vector<std::wstring> Lines(std::wstring_view text, UINT format, int width) {
  TextLines lines;
  LayoutTextLines(text, format, width, TenPerChar, lines);
  std::vector<std::wstring> out;
  for (const TextLine& l : lines) out.push_back(l.text);
  return out;
}

TEST(TextLayout, LinesByFormat) {
  struct Case {
    const char* name;
    const wchar_t* text;
    UINT format;
    int width;
    std::vector<std::wstring> lines;
  };
  // The widths sit right at the limits. "aaa bbb" measures exactly 70 and still fits in 70, so the
  // limit is inclusive. For the ellipsis, three dots take 30 of the 60 pixels and leave room for
  // three letters, while the six letters of "abcdef" fill 60 exactly and are left uncut.
  const Case cases[] = {
      {"word break fills each line", L"aaa bbb ccc", DT_WORDBREAK, 70, {L"aaa bbb", L"ccc"}},
      {"blanks at a break vanish", L"aaa   bbb", DT_WORDBREAK, 40, {L"aaa", L"bbb"}},
      {"a long word stays whole", L"abcdefghij xy", DT_WORDBREAK, 30, {L"abcdefghij", L"xy"}},
      {"line breaks of every kind", L"a\r\nb\nc\rd", 0, 100, {L"a", L"b", L"c", L"d"}},
      {"no empty line after a final break", L"a\n", 0, 100, {L"a"}},
      {"an empty line in between stays", L"a\n\nb", 0, 100, {L"a", L"", L"b"}},
      {"single line ignores breaks", L"a\r\nb", DT_SINGLELINE, 100, {L"ab"}},
      {"prefixes removed", L"&File && more", DT_SINGLELINE, 200, {L"File & more"}},
      {"no prefix keeps ampersands", L"&File && more", DT_SINGLELINE | DT_NOPREFIX, 200, {L"&File && more"}},
      {"end ellipsis", L"abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, 60, {L"abc..."}},
      {"no ellipsis when it fits", L"abcdef", DT_SINGLELINE | DT_END_ELLIPSIS, 60, {L"abcdef"}},
  };
  // The case name is printed on failure, since the loop reports the same source line for all
  // cases.
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.format, c.width), c.lines) << c.name;
}

TEST(TextLayout, WidthsComeWithTheLines) {
  TextLines lines;
  // The whole text would need 70 pixels, so it breaks at the blank. The first line then measures
  // 20 and not 30, which shows that the blank at the break is left out of the width as well as the
  // text.
  LayoutTextLines(L"ab cdef", DT_WORDBREAK, 45, TenPerChar, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].width, 20);
  EXPECT_EQ(lines[1].width, 40);
}

// Laying out again into the same lines reuses them: nothing of the earlier layout may show
// through, whether the new one has fewer, more or shorter lines.
TEST(TextLayout, ReusedLinesHoldOnlyTheNewLayout) {
  TextLines lines;
  // The longest layout comes first, to leave old lines behind for the later calls. Each word is 40
  // wide and two with a blank would need 90, so every word gets its own line.
  LayoutTextLines(L"aaaa bbbb cccc dddd", DT_WORDBREAK, 40, TenPerChar, lines);
  ASSERT_EQ(lines.size(), 4u);
  // One line after four: the surplus lines must go. The prefix and the line break are both
  // dropped, so "&x\ny" becomes "xy" with a width of 20.
  LayoutTextLines(L"&x\ny", DT_SINGLELINE, 100, TenPerChar, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, L"xy");
  EXPECT_EQ(lines[0].width, 20);
  // Without DT_SINGLELINE the break counts, and the ellipsis is decided line by line. The first
  // line is cut to 60 pixels, while "k" must keep its own text and its width of 10.
  LayoutTextLines(L"abcdefghij\nk", DT_END_ELLIPSIS, 60, TenPerChar, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, L"abc...");
  EXPECT_EQ(lines[1].text, L"k");
  EXPECT_EQ(lines[1].width, 10);
  // Empty text still yields one empty line rather than an empty list, so callers can count on a
  // first line here.
  LayoutTextLines(L"", 0, 100, TenPerChar, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, L"");
}

// ---- fonts ----

class LogCapture {
 public:
  LogCapture() {
    // Set hands back the sink that was active, which is kept for the destructor. The lambda holds
    // this object's address, so the capture must stay where it is while it is installed.
    previous_ = PlatformLogSink::Set([this](const std::wstring& line) { lines.push_back(line); });
  }
  // The destructor body runs before the members are destroyed, so the sink stops pointing at the
  // line list while that list still exists.
  ~LogCapture() { PlatformLogSink::Set(previous_); }
  std::vector<std::wstring> lines;

 private:
  PlatformLogSink::Sink previous_;
};

TEST(FontMatching, StandInsForTheProgramsFaces) {
  EXPECT_EQ(ResolveFontFamily(L"Arial"), "Liberation Sans");
  // Face names are matched without regard to case.
  EXPECT_EQ(ResolveFontFamily(L"arial"), "Liberation Sans");
  EXPECT_EQ(ResolveFontFamily(L"Calibri"), "Carlito");
  EXPECT_EQ(ResolveFontFamily(L"Roboto Condensed"), "Roboto Condensed");
  EXPECT_EQ(ResolveFontFamily(L"DejaVu Sans"), "DejaVu Sans") << "an installed family is used as it is";
}

TEST(FontMatching, MissingFontFallsBackWithOneLogLine) {
  // The capture has to be in place before the font is first looked up, or the single log line
  // would go to the previous sink.
  LogCapture log;
  LOGFONT lf;
  lf.lfHeight = -20;
  std::wcscpy(lf.lfFaceName, L"Face That Is Not There 7");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  GdiCanvas canvas(200, 40);
  canvas.dc.SelectObject(&font);
  TEXTMETRIC tm;
  ASSERT_TRUE(canvas.dc.GetTextMetrics(&tm));
  // A negative height asks for an em of 20 pixels. The cell adds internal leading to the em, so it
  // must come out taller than 20 in the fallback font too.
  EXPECT_GT(tm.tmHeight, 20);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.TextOut(2, 2, CString(L"Fallback"));
  EXPECT_GT(canvas.Count(kBlack, 0, 0, 200, 40), 20) << "the text is drawn in the fallback font";
  // This repeats the lookup before the log is counted, so the count of one also proves that asking
  // again for the same missing face adds no line.
  EXPECT_EQ(ResolveFontFamily(L"Face That Is Not There 7"), "DejaVu Sans Condensed");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(L"Face That Is Not There 7"), std::wstring::npos);
  // Puts a stock font back so that the test's font is no longer selected when it is destroyed; GDI
  // objects should not be deleted while a DC holds them.
  canvas.dc.SelectStockObject(SYSTEM_FONT);
}

// Liberation Sans carries Arial's vertical metrics: 2048 units to the em, Windows ascent
// 1854 and descent 434.
TEST(FontMetrics, EmAndCellHeightsOfArial) {
  struct Case {
    // Negative heights give the em size and positive ones the whole cell, as in a Windows LOGFONT.
    LONG height;
    LONG ascent, descent, cell, internalLeading;
  };
  // For a cell of 20 the em is 20 * 2048 / (1854 + 434) = 17.90. Ascent is then 16.21 and descent
  // 3.79, rounded to 16 and 4, and the internal leading is 20 - 17.90, rounded to 2. For an em of
  // 16 the rounded parts are added, 14 + 3 = 17, and the leading is 17 - 16 = 1.
  const Case cases[] = {
      {-16, 14, 3, 17, 1},  // em 16: 14.48 and 3.39 rounded
      {-32, 29, 7, 36, 4},  // em 32: 28.97 and 6.78
      {20, 16, 4, 20, 2},   // cell 20: em 17.90
      {30, 24, 6, 30, 3},   // cell 30: em 26.85
  };
  for (const Case& c : cases) {
    LOGFONT lf;
    lf.lfHeight = c.height;
    std::wcscpy(lf.lfFaceName, L"Arial");
    auto font = FontForLogFont(lf);
    const TEXTMETRIC& tm = font->Metrics();
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
    EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
    EXPECT_EQ(tm.tmHeight, c.cell) << c.height;
    EXPECT_EQ(tm.tmInternalLeading, c.internalLeading) << c.height;
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  }
}

TEST(FontMetrics, ExtentsAddUpAndAreCached) {
  GdiCanvas canvas(10, 10);
  CFont font;
  // CreatePointFont takes tenths of a point, so 120 means 12 points.
  ASSERT_TRUE(font.CreatePointFont(120, L"Arial"));
  canvas.dc.SelectObject(&font);
  const CSize one = canvas.dc.GetTextExtent(CString(L"Hello"));
  const CSize two = canvas.dc.GetTextExtent(CString(L"HelloHello"));
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  EXPECT_GT(one.cx, 20);
  // Exact doubling holds because each advance is a whole number of pixels and the pair "oH" where
  // the halves meet is not kerned. Fractional advances could make the sum differ by a pixel.
  EXPECT_EQ(two.cx, 2 * one.cx) << "whole-pixel advances, no kerning";
  EXPECT_EQ(one.cy, tm.tmHeight);
  EXPECT_EQ(canvas.dc.GetTextExtent(CString()).cx, 0);

  CFont bold;
  bold.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  canvas.dc.SelectObject(&bold);
  EXPECT_GT(canvas.dc.GetTextExtent(CString(L"Hello")).cx, one.cx);

  // "Hello" was already measured in this font, and the bold font was used in between. Going back
  // must find the earlier width again, so entries of different fonts live side by side.
  canvas.dc.SelectObject(&font);
  const TextWidthCacheStats before = GetTextWidthCacheStats();
  canvas.dc.GetTextExtent(CString(L"Hello"));
  const TextWidthCacheStats after = GetTextWidthCacheStats();
  // The counters are compared as differences because earlier measurements have already moved them.
  // One call counts as one hit for the whole string, not one for each letter.
  EXPECT_EQ(after.hits, before.hits + 1);
  EXPECT_EQ(after.misses, before.misses);
  canvas.dc.SelectStockObject(SYSTEM_FONT);
}

// ---- drawing text ----

struct Ink {
  // The start values lie outside the canvas on the opposite sides, so the first inked pixel
  // replaces all four through min and max. With no ink, right stays at -1, which is what Any
  // tests.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
  bool Any() const { return right >= 0; }
};

Ink InkOf(const GdiCanvas& c, int w, int h) {
  Ink ink;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Whatever is not pure white counts as ink, so the pale edge pixels of anti-aliased glyphs
      // widen the box too.
      if (c.At(x, y) == kWhite) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

class DrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override { font_.CreatePointFont(120, L"Arial"); }

  // Draws on a fresh canvas each time and scans all of it, not just the rectangle, so ink that
  // escapes the rectangle is seen. The rectangle is taken by value because DrawText wants a
  // pointer it may write through.
  Ink Draw(const wchar_t* text, RECT rect, UINT format) {
    GdiCanvas canvas(kW, kH);
    canvas.dc.SelectObject(&font_);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.DrawText(CString(text), &rect, format);
    Ink ink = InkOf(canvas, kW, kH);
    canvas.dc.SelectStockObject(SYSTEM_FONT);
    return ink;
  }

  // Measures in the same font as Draw, so tests can compare shifts of the ink with the text's
  // width and cell height.
  CSize Extent(const wchar_t* text) {
    CDC dc;
    dc.SelectObject(&font_);
    return dc.GetTextExtent(CString(text));
  }

  static constexpr int kW = 300;
  static constexpr int kH = 120;
  CFont font_;
};

TEST_F(DrawTextTest, CalcRectFitsTheRectangleToTheText) {
  CDC dc;
  dc.SelectObject(&font_);
  const CSize ext = dc.GetTextExtent(CString(L"Measure me"));
  RECT r{10, 20, 400, 400};
  EXPECT_EQ(dc.DrawText(CString(L"Measure me"), &r, DT_CALCRECT | DT_SINGLELINE), ext.cy);
  // The top left corner stays at (10, 20) while right and bottom shrink from 400 to the text's
  // size.
  EXPECT_EQ(r, (RECT{10, 20, 10 + ext.cx, 20 + ext.cy}));

  // Word breaks at a box narrower than two words: one word a line.
  const int narrow = dc.GetTextExtent(CString(L"aaa aaa")).cx - 1;
  RECT wrapped{0, 0, narrow, 0};
  const int height = dc.DrawText(CString(L"aaa aaa aaa"), &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(height, 3 * ext.cy);
  EXPECT_EQ(wrapped.bottom, 3 * ext.cy);
  const int widest = dc.GetTextExtent(CString(L"aaa")).cx;
  // With word breaks the right edge shrinks as well, to the widest line, and does not stay at the
  // width passed in.
  EXPECT_EQ(wrapped.right, widest);
  dc.SelectStockObject(SYSTEM_FONT);
}

TEST_F(DrawTextTest, HorizontalAlignmentsShiftTheInk) {
  const RECT box{20, 10, 280, 60};
  const int textWidth = Extent(L"Align").cx;
  const Ink left = Draw(L"Align", box, DT_LEFT | DT_SINGLELINE);
  const Ink right = Draw(L"Align", box, DT_RIGHT | DT_SINGLELINE);
  const Ink centre = Draw(L"Align", box, DT_CENTER | DT_SINGLELINE);
  ASSERT_TRUE(left.Any());
  // Two pixels of slack cover the gap a glyph may have between its origin and its first ink.
  EXPECT_LE(std::abs(left.left - box.left), 2);
  // Comparing two drawings of the same text cancels that gap, so the shift is exact: the 260
  // pixels of the box less the text width. Centring moves by half of this, rounded down.
  EXPECT_EQ(right.left - left.left, (box.right - box.left) - textWidth);
  EXPECT_EQ(centre.left - left.left, ((box.right - box.left) - textWidth) / 2);
  EXPECT_EQ(right.top, left.top);
}

TEST_F(DrawTextTest, VerticalAlignmentsOfASingleLine) {
  const RECT box{20, 10, 280, 110};
  const int cell = Extent(L"Mid").cy;
  const Ink top = Draw(L"Mid", box, DT_SINGLELINE);
  const Ink middle = Draw(L"Mid", box, DT_SINGLELINE | DT_VCENTER);
  const Ink bottom = Draw(L"Mid", box, DT_SINGLELINE | DT_BOTTOM);
  ASSERT_TRUE(top.Any());
  // The box is 100 pixels high. The shift is worked out from the cell height, not from the ink, so
  // the blank rows above the letters do not matter.
  EXPECT_EQ(middle.top - top.top, (100 - cell) / 2);
  EXPECT_EQ(bottom.top - top.top, 100 - cell);
  EXPECT_LE(bottom.bottom, box.bottom);
  // Without DT_SINGLELINE the vertical flags do nothing, as on Windows.
  const Ink multi = Draw(L"Mid", box, DT_VCENTER);
  EXPECT_EQ(multi.top, top.top);
}

TEST_F(DrawTextTest, LinesAndClipping) {
  const Ink one = Draw(L"Line", RECT{10, 10, 290, 110}, 0);
  const Ink two = Draw(L"Line\nLine", RECT{10, 10, 290, 110}, 0);
  const int cell = Extent(L"Line").cy;
  // Both texts end in the same word, so the blank space below its ink is equal and the difference
  // is exactly one line.
  EXPECT_EQ(two.bottom - one.bottom, cell);
  // The rectangle clips unless DT_NOCLIP.
  const Ink clipped = Draw(L"Clipped text", RECT{10, 10, 40, 110}, DT_SINGLELINE);
  EXPECT_LE(clipped.right, 40);
  const Ink free = Draw(L"Clipped text", RECT{10, 10, 40, 110}, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(free.right, 60);
}

TEST_F(DrawTextTest, TextOutAlignmentAndOpaqueCell) {
  GdiCanvas canvas(kW, kH);
  canvas.dc.SelectObject(&font_);
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  const CSize ext = canvas.dc.GetTextExtent(CString(L"Cell"));
  canvas.dc.SetBkMode(OPAQUE);
  canvas.dc.SetBkColor(kRed);
  canvas.dc.TextOut(10, 10, CString(L"Cell"));
  EXPECT_EQ(canvas.At(10, 10), kRed);
  // The opaque background fills the cell from (10, 10) with right and bottom exclusive. This is
  // its last pixel, and the checks after it look one pixel beyond the right, bottom and left
  // edges.
  EXPECT_EQ(canvas.At(10 + ext.cx - 1, 10 + tm.tmHeight - 1), kRed);
  EXPECT_EQ(canvas.At(10 + ext.cx, 10), kWhite);
  EXPECT_EQ(canvas.At(10, 10 + tm.tmHeight), kWhite);
  EXPECT_EQ(canvas.At(9, 10), kWhite);

  GdiCanvas aligned(kW, kH);
  aligned.dc.SelectObject(&font_);
  aligned.dc.SetBkMode(TRANSPARENT);
  aligned.dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  aligned.dc.TextOut(200, 60, CString(L"HHH"));
  const Ink ink = InkOf(aligned, kW, kH);
  EXPECT_LE(ink.right, 200);
  // The right-aligned point is the end of the last advance. The H may leave a small gap before it,
  // so up to five pixels are allowed.
  EXPECT_GE(ink.right, 195);
  // Bottom is exclusive, so 60 means the last inked row is 59, directly above the baseline at 60.
  EXPECT_EQ(ink.bottom, 60) << "capital letters sit on the baseline";
  aligned.dc.SelectStockObject(SYSTEM_FONT);
  canvas.dc.SelectStockObject(SYSTEM_FONT);
}


// ---- glyphs the first-choice font lacks ----

// The pixels of one character drawn black on white, as a string (to compare shapes).
std::string Picture(CFont& font, const std::wstring& ch) {
  GdiCanvas canvas(40, 40);
  CFont* old = canvas.dc.SelectObject(&font);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.TextOut(4, 4, CString(ch.c_str()));
  canvas.dc.SelectObject(old);
  std::string pixels;
  for (int y = 0; y < 40; ++y) pixels += canvas.Row(kWhite, y, 0, 40);
  return pixels;
}

TEST(FontFallback, SymbolsMissingFromTheFaceComeFromAnotherFont) {
  // Keyboard labels, a check mark and a superscript: none is in the interface faces. Drawn
  // from one font each as its "missing glyph" box, they would all look alike.
  const std::wstring symbols[] = {L"\u23CE", L"\u2573", L"\u232B", L"\u21E7", L"\u21EA", L"\u2713", L"\u2070"};
  for (const wchar_t* face : {L"Arial", L"Calibri", L"Roboto Condensed"}) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(200, face));
    std::vector<std::string> pictures;
    for (const std::wstring& s : symbols) pictures.push_back(Picture(font, s));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      // Being different from each other is not enough, as one symbol could still be blank;
      // comparing with a space rules that out.
      EXPECT_NE(pictures[i], Picture(font, L" ")) << "nothing drawn for symbol " << i;
      // Compares each pair once: seven symbols give 21 pairs for each face.
      for (std::size_t j = i + 1; j < pictures.size(); ++j) {
        EXPECT_NE(pictures[i], pictures[j]) << "symbols " << i << " and " << j << " look the same in "
                                            << WideToUtf8(face);
      }
    }
  }
}

// A character that no installed font has shows as a box with its code: it is logged once with
// the text it was in, so a page that shows one can be found from its log.
TEST(FontFallback, ACharacterNoFontDrawsIsLoggedOnce) {
  LogCapture log;
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(200, L"Arial"));
  GdiCanvas canvas(300, 40);
  CFont* old = canvas.dc.SelectObject(&font);
  canvas.dc.SetBkMode(TRANSPARENT);
  // U+1F508 (a speaker) is in none of the fonts the program installs; U+266A (a note) is.
  canvas.dc.TextOut(2, 2, CString(L"\u266A 53"));
  canvas.dc.TextOut(2, 2, CString(L"\U0001F508 53"));
  canvas.dc.TextOut(2, 2, CString(L"\U0001F508 54"));
  canvas.dc.SelectObject(old);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], L"No installed font draws U+1F508 of the text \"\U0001F508 53\": it shows as a box");
}

TEST(FontFallback, TabsExpandToEightAverageCharacterWidths) {
  GdiCanvas canvas(10, 10);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(120, L"Arial"));
  CFont* old = canvas.dc.SelectObject(&font);
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  const int stop = 8 * tm.tmAveCharWidth;
  CRect box(0, 0, 1000, 100);
  canvas.dc.DrawText(CString(L"a\tb"), &box, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX);
  // A tab moves to the next stop rather than adding a fixed width. The "a" ends before the first
  // stop, so "b" starts exactly there and the width of "a" drops out of the sum.
  EXPECT_EQ(box.Width(), stop + canvas.dc.GetTextExtent(CString(L"b")).cx);
  CRect two(0, 0, 1000, 100);
  canvas.dc.DrawText(CString(L"a\t\tb"), &two, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX);
  // The first tab reaches stop one. The second starts on a stop and must still move on a full one.
  EXPECT_EQ(two.Width(), 2 * stop + canvas.dc.GetTextExtent(CString(L"b")).cx);
  canvas.dc.SelectObject(old);
}

TEST(FontFallback, TheAverageWidthOfTheRecordScalesTheFont) {
  GdiCanvas canvas(10, 10);
  CFont natural;
  CFont wide;
  ASSERT_TRUE(natural.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
  CFont* old = canvas.dc.SelectObject(&natural);
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  const CSize narrowSize = canvas.dc.GetTextExtent(CString(L"Wide text here"));
  // The second argument is the wanted average character width. Zero, as in the natural font, keeps
  // the face's own proportions; twice the measured average stretches it sideways.
  ASSERT_TRUE(wide.CreateFont(-20, 2 * tm.tmAveCharWidth, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                              L"Arial"));
  canvas.dc.SelectObject(&wide);
  const CSize wideSize = canvas.dc.GetTextExtent(CString(L"Wide text here"));
  // The widths are whole pixels for each character, so their rounding adds up over the text and
  // doubling holds only roughly; a tenth of the natural width is allowed. The height must not
  // change at all.
  EXPECT_NEAR(wideSize.cx, 2 * narrowSize.cx, narrowSize.cx / 10);
  EXPECT_EQ(wideSize.cy, narrowSize.cy);
  TEXTMETRIC wideTm;
  canvas.dc.GetTextMetrics(&wideTm);
  EXPECT_EQ(wideTm.tmAveCharWidth, 2 * tm.tmAveCharWidth);
  canvas.dc.SelectObject(old);
}

}  // namespace
}  // namespace pm::test
