// Copies between DCs: plain and raster-operation blits, stretching and mirroring,
// colour-keyed copies, alpha blending and gradients.

#include <gtest/gtest.h>

#include "GdiCanvas.h"

namespace pm::test {
namespace {

// A 4 x 2 source: row 0 red green blue white, row 1 black, grey, yellow, the key colour.
constexpr COLORREF kKey = RGB(150, 123, 21);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kYellow = RGB(255, 255, 0);
// The index is y * 4 + x, so kPure[5] is the grey pixel at (1, 1). The tests work out their
// expected colours from this order, so reordering the entries changes what several of them check.
constexpr COLORREF kPure[8] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255),
                               RGB(0, 0, 0),   kGrey,          kYellow,        kKey};

// The canvas must be at least 4 x 2. Index 6, for example, goes to x 6 % 4 = 2, y 6 / 4 = 1.
void FillSource(GdiCanvas& src) {
  for (int i = 0; i < 8; ++i) src.dc.SetPixel(i % 4, i / 4, kPure[i]);
}

TEST(GdiBlit, BitBltCopiesAtTheOffsetAndRespectsTheClip) {
  GdiCanvas src(4, 2);
  FillSource(src);
  GdiCanvas dst(10, 10);
  ASSERT_TRUE(dst.dc.BitBlt(3, 5, 4, 2, &src.dc, 0, 0, SRCCOPY));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.At(3 + i % 4, 5 + i / 4), kPure[i]) << i;
  EXPECT_EQ(dst.At(2, 5), kWhite);
  EXPECT_EQ(dst.At(7, 5), kWhite);

  GdiCanvas clipped(10, 10);
  // The right edge of a clip rectangle is exclusive, so of the copied columns 3 to 6 only 3 and 4
  // may change. Column 5 would otherwise have turned blue.
  clipped.dc.IntersectClipRect(0, 0, 5, 10);
  clipped.dc.BitBlt(3, 5, 4, 2, &src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(clipped.At(4, 5), kPure[1]);
  EXPECT_EQ(clipped.At(5, 5), kWhite);

  // Source pixels outside the source bitmap leave the destination alone.
  GdiCanvas partial(10, 10);
  // Source columns 2 and 3 exist and land on x 0 and 1; x 2 would need source column 4.
  partial.dc.BitBlt(0, 0, 6, 2, &src.dc, 2, 0, SRCCOPY);
  EXPECT_EQ(partial.At(0, 0), kPure[2]);
  EXPECT_EQ(partial.At(2, 0), kWhite);
}

TEST(GdiBlit, RasterOperationsOnBits) {
  struct Case {
    DWORD rop;
    COLORREF expected;  // source RGB(255, 0, 0) onto RGB(0, 255, 128) with a blue brush
  };
  // Source and destination share no set bits, so OR and XOR both give (255, 255, 128) and AND
  // gives black. PATINVERT combines brush and destination: blue 255 ^ 128 = 127, with green 255
  // kept.
  const Case cases[] = {
      {SRCCOPY, RGB(255, 0, 0)},     {SRCPAINT, RGB(255, 255, 128)}, {SRCAND, RGB(0, 0, 0)},
      {SRCINVERT, RGB(255, 255, 128)}, {NOTSRCCOPY, RGB(0, 255, 255)}, {DSTINVERT, RGB(255, 0, 127)},
      {PATCOPY, RGB(0, 0, 255)},     {PATINVERT, RGB(0, 255, 127)},  {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
  };
  GdiCanvas src(2, 2, RGB(255, 0, 0));
  for (const Case& c : cases) {
    // Each case needs a fresh destination, because operations such as SRCPAINT and DSTINVERT read
    // what is already there.
    GdiCanvas dst(2, 2, RGB(0, 255, 128));
    CBrush blue(kBlue);
    dst.dc.SelectObject(&blue);
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(dst.At(1, 1), c.expected) << std::hex << c.rop;
    // The brush is declared after the canvas and so is destroyed first; it must be out of the DC
    // by then.
    dst.dc.SelectStockObject(WHITE_BRUSH);
  }
  GdiCanvas dst(2, 2);
  EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY)) << "a source is needed";
  EXPECT_TRUE(dst.dc.PatBlt(0, 0, 2, 2, BLACKNESS));
  EXPECT_EQ(dst.At(0, 0), kBlack);
}

// A solid brush copied with PatBlt fills exactly the area, inside the clip and at the
// viewport's offset.
TEST(GdiBlit, PatternCopyFillsTheAreaInsideTheClip) {
  {
    GdiCanvas c(12, 8, kWhite);
    CBrush solid(kBlue);
    c.dc.SelectObject(&solid);
    // The origin is set before the clip because IntersectClipRect takes logical coordinates: 0 to
    // 6 then becomes device x 2 to 8, the right edge being exclusive.
    c.dc.SetViewportOrg(2, 1);
    c.dc.IntersectClipRect(0, 0, 6, 10);
    ASSERT_TRUE(c.dc.PatBlt(1, 1, 8, 3, PATCOPY));
    c.dc.SelectStockObject(WHITE_BRUSH);
    // In device pixels the area is x 3 to 7 (the clip ends at 6 + 2) and y 2 to 4.
    int blueInside = 0;
    // Blue pixels are counted apart, so that paint outside the area cannot make up for a gap
    // inside it.
    int blueOutside = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= 3 && x <= 7 && y >= 2 && y <= 4;
        if (c.At(x, y) == kBlue) ++(inside ? blueInside : blueOutside);
      }
    }
    EXPECT_EQ(blueOutside, 0);
    // 5 columns by 3 rows.
    EXPECT_EQ(blueInside, 15);
  }
  GdiCanvas empty(4, 4, kWhite);
  CBrush solid(kBlue);
  empty.dc.SelectObject(&solid);
  empty.dc.PatBlt(0, 0, 0, 3, PATCOPY);
  empty.dc.SelectStockObject(WHITE_BRUSH);
  EXPECT_EQ(empty.At(0, 0), kWhite) << "an empty area paints nothing";
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap) {
  GdiCanvas c(6, 1);
  for (int x = 0; x < 6; ++x) c.dc.SetPixel(x, 0, RGB(x * 40, 0, 0));
  // Source and destination share x 1 to 4. A plain left-to-right copy would read pixels it had
  // just overwritten and spread the value of x 0 along the row, so the result must be as if the
  // source had been read first.
  c.dc.BitBlt(1, 0, 5, 1, &c.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), RGB((x - 1) * 40, 0, 0)) << x;
}

TEST(GdiBlit, StretchScalesAndNegativeSizesMirror) {
  GdiCanvas src(4, 2);
  FillSource(src);
  GdiCanvas big(8, 4);
  ASSERT_TRUE(big.dc.StretchBlt(0, 0, 8, 4, &src.dc, 0, 0, 4, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    // Each source pixel becomes a 2 x 2 block: (5, 3) shows kPure[1 * 4 + 2], the yellow one.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.At(x, y), kPure[(y / 2) * 4 + x / 2]) << x << "," << y;
  }
  GdiCanvas mirrored(4, 2);
  // With a width of -4 the area runs leftwards from x 3 to x 0, so source column 0 lands on x 3.
  ASSERT_TRUE(mirrored.dc.StretchBlt(3, 0, -4, 2, &src.dc, 0, 0, 4, 2, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(mirrored.At(x, 0), kPure[3 - x]) << x;
  GdiCanvas flipped(4, 2);
  // The same for rows: source row 0 lands on y 1 and row 1 on y 0.
  flipped.dc.StretchBlt(0, 1, 4, -2, &src.dc, 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(flipped.At(0, 0), kPure[4]);
  EXPECT_EQ(flipped.At(0, 1), kPure[0]);
  GdiCanvas half(2, 1);
  half.dc.StretchBlt(0, 0, 2, 1, &src.dc, 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(half.At(0, 0), kPure[5]) << "nearest sample: the middle of the first half is (1, 1)";
  EXPECT_FALSE(half.dc.StretchBlt(0, 0, 2, 1, &src.dc, 0, 0, 0, 2, SRCCOPY));
}

TEST(GdiBlit, HalftoneStretchAveragesTheSourcePixelsItCovers) {
  // A 4 x 2 stripe pattern shrunk to 2 x 1: each destination pixel covers two black and two
  // white source pixels. Halftone averages them; the other modes pick one of them.
  GdiCanvas src(4, 2);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 2; ++y) src.dc.SetPixel(x, y, x % 2 == 0 ? kBlack : kWhite);
  }
  GdiCanvas halftone(2, 1);
  // The call returns the previous mode, which also checks the mode a new DC starts in.
  EXPECT_EQ(halftone.dc.SetStretchBltMode(HALFTONE), BLACKONWHITE);
  ASSERT_TRUE(halftone.dc.StretchBlt(0, 0, 2, 1, &src.dc, 0, 0, 4, 2, SRCCOPY));
  for (int x = 0; x < 2; ++x) {
    const COLORREF c = halftone.At(x, 0);
    // (0 + 0 + 255 + 255) / 4 = 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(GetRValue(c), 128, 1) << x;
    EXPECT_EQ(GetRValue(c), GetGValue(c));
    EXPECT_EQ(GetRValue(c), GetBValue(c));
  }
  GdiCanvas nearest(2, 1);
  nearest.dc.SetStretchBltMode(COLORONCOLOR);
  ASSERT_TRUE(nearest.dc.StretchBlt(0, 0, 2, 1, &src.dc, 0, 0, 4, 2, SRCCOPY));
  EXPECT_TRUE(nearest.At(0, 0) == kBlack || nearest.At(0, 0) == kWhite);

  // Growing in halftone mode keeps the colours at the outer edges, where no other source
  // pixel is near.
  GdiCanvas grown(8, 4);
  grown.dc.SetStretchBltMode(HALFTONE);
  ASSERT_TRUE(grown.dc.StretchBlt(0, 0, 8, 4, &src.dc, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(grown.At(0, 0), kBlack);
  EXPECT_EQ(grown.At(7, 3), kWhite);
}

TEST(GdiBlit, TransparentBltLeavesTheKeyColourOut) {
  GdiCanvas src(4, 2);
  FillSource(src);
  GdiCanvas dst(8, 4, kBlue);
  // The copy also doubles the size, so the key pixel (3, 1) covers x 6 to 7, y 2 to 3, and its
  // yellow neighbour x 4 to 5.
  ASSERT_TRUE(dst.dc.TransparentBlt(0, 0, 8, 4, &src.dc, 0, 0, 4, 2, kKey));
  EXPECT_EQ(dst.At(7, 3), kBlue) << "key pixels show the background";
  EXPECT_EQ(dst.At(6, 3), kBlue);
  EXPECT_EQ(dst.At(4, 3), kYellow);
  EXPECT_EQ(dst.At(0, 0), kPure[0]);
  // Unlike StretchBlt, a negative width is refused here rather than mirrored.
  EXPECT_FALSE(dst.dc.TransparentBlt(0, 0, -8, 4, &src.dc, 0, 0, 4, 2, kKey));
}

TEST(GdiBlit, AlphaBlendWithConstantAndPerPixelAlpha) {
  GdiCanvas src(2, 1, RGB(200, 100, 0));
  GdiCanvas dst(2, 1, RGB(0, 0, 200));
  // With the last field 0 the constant alpha alone decides the mix. Green is 100 * 128/255 = 50.2,
  // hence 50.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(dst.dc.AlphaBlend(0, 0, 2, 1, &src.dc, 0, 0, 2, 1, half));
  // 200 * 128/255 = 100.4 and 200 * 127/255 = 99.6
  EXPECT_EQ(dst.At(0, 0), RGB(100, 50, 100));

  // A premultiplied source pixel of alpha 0 leaves the destination; alpha 255 covers it.
  GdiCanvas alpha(2, 1);
  // Written straight to the surface as ARGB, because a COLORREF carries no alpha.
  alpha.bitmap.GetSurface()->SetPixelAt(0, 0, 0x00000000u);
  alpha.bitmap.GetSurface()->SetPixelAt(1, 0, 0xFF00FF00u);
  GdiCanvas under(2, 1, kRed);
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(under.dc.AlphaBlend(0, 0, 2, 1, &alpha.dc, 0, 0, 2, 1, perPixel));
  EXPECT_EQ(under.At(0, 0), kRed);
  EXPECT_EQ(under.At(1, 0), RGB(0, 255, 0));
  // A blend operation other than AC_SRC_OVER, which is 0, is refused.
  EXPECT_FALSE(under.dc.AlphaBlend(0, 0, 2, 1, &alpha.dc, 0, 0, 2, 1, BLENDFUNCTION{1, 0, 255, 0}));
}

TEST(GdiGradient, HorizontalVerticalAndTriangle) {
  GdiCanvas c(11, 11);
  TRIVERTEX v[2];
  v[0] = TRIVERTEX{0, 0, 0, 0, 0, 0};
  // Vertex colours have 16 bits per channel, so 0xFF00 stands for 255. The corner (11, 11) is
  // exclusive, yet the last column, x 10, must show the full end colour; x 5 is then half way,
  // about 128.
  v[1] = TRIVERTEX{11, 11, 0xFF00, 0, 0, 0};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(c.dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(c.At(0, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(10, 5), RGB(255, 0, 0));
  EXPECT_NEAR(GetRValue(c.At(5, 0)), 128, 2);
  EXPECT_EQ(c.At(5, 0), c.At(5, 10)) << "constant down a column";

  // Uses the same vertices and paints over the first gradient, so (5, 0) must go from mid red to
  // black.
  ASSERT_TRUE(c.dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(c.At(5, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(5, 10), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 7), c.At(10, 7));

  GdiCanvas t(20, 20);
  TRIVERTEX tri[3] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 0, 0, 0xFF00, 0, 0}, {0, 20, 0, 0, 0xFF00, 0}};
  GRADIENT_TRIANGLE mesh{0, 1, 2};
  ASSERT_TRUE(t.dc.GradientFill(tri, 3, &mesh, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_GT(GetRValue(t.At(0, 0)), 240);
  // Green grows along the top edge: 18/20 of 255 is about 230.
  EXPECT_GT(GetGValue(t.At(18, 0)), 200);
  EXPECT_EQ(t.At(18, 18), kWhite) << "outside the triangle";

  GRADIENT_RECT bad{0, 5};
  EXPECT_FALSE(c.dc.GradientFill(v, 2, &bad, 1, GRADIENT_FILL_RECT_H)) << "vertex index out of range";
}

TEST(GdiWorldTransform, MirroredBlitsAndModes) {
  GdiCanvas src(4, 2);
  FillSource(src);
  GdiCanvas dst(4, 2);
  // Maps x to 4 - x, so the pixel spanning 0 to 1 lands on 3 to 4, which is column 3.
  const XFORM mirror{-1, 0, 0, 1, 4, 0};
  EXPECT_FALSE(dst.dc.SetWorldTransform(&mirror)) << "only in the advanced mode";
  ASSERT_EQ(dst.dc.SetGraphicsMode(GM_ADVANCED), GM_COMPATIBLE);
  ASSERT_TRUE(dst.dc.SetWorldTransform(&mirror));
  // The refusal must leave the advanced mode and the transform in place, since the blit below
  // relies on both.
  EXPECT_EQ(dst.dc.SetGraphicsMode(GM_COMPATIBLE), 0) << "refused while the transform is not the identity";
  ASSERT_TRUE(dst.dc.BitBlt(0, 0, 4, 2, &src.dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), kPure[3 - x]) << x;
  // A mirrored transparent copy of the right half lands on the left half.
  GdiCanvas keyed(4, 2, kBlue);
  keyed.dc.SetGraphicsMode(GM_ADVANCED);
  keyed.dc.SetWorldTransform(&mirror);
  // Logical x 2 to 4 maps to device x 0 to 2, with source column 3 on x 0 and column 2 on x 1.
  ASSERT_TRUE(keyed.dc.TransparentBlt(2, 1, 2, 1, &src.dc, 2, 1, 2, 1, kKey));
  EXPECT_EQ(keyed.At(0, 1), kBlue) << "the key pixel (3, 1) mirrored to x 0 is left out";
  EXPECT_EQ(keyed.At(1, 1), kYellow);
  // MWT_IDENTITY ignores the matrix, so null will do. The reset has to come first for the return
  // to the compatible mode to be accepted.
  ASSERT_TRUE(keyed.dc.ModifyWorldTransform(nullptr, MWT_IDENTITY));
  EXPECT_EQ(keyed.dc.SetGraphicsMode(GM_COMPATIBLE), GM_ADVANCED);
}

}  // namespace
}  // namespace pm::test
