// The GDI+ subset: smoothing, arrow caps, alpha fills, pictures from files drawn scaled and
// with a colour key, statuses.

#include <gtest/gtest.h>

#include "GdiCanvas.h"
#include "common/TempDir.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace pm::test {
namespace {

using namespace Gdiplus;

// Draws shapes, lines and bitmaps through Graphics objects onto small canvases, then reads pixels
// back and compares them, and the returned statuses, with exact expectations. Most tests keep the
// Graphics in an inner block, so it is destroyed before the canvas is read. The two helpers expose
// blending: a pixel that has neither the shape's colour nor the background's was mixed from both.
bool IsPure(COLORREF c, COLORREF a, COLORREF b) { return c == a || c == b; }

int MixedPixels(const GdiCanvas& c, COLORREF a, COLORREF b, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) n += IsPure(c.At(x, y), a, b) ? 0 : 1;
  }
  return n;
}

TEST(GdiplusDrawing, SmoothingDecidesWhetherEdgesAreBlended) {
  GdiCanvas smooth(40, 40);
  {
    Graphics g(smooth.dc.GetSafeHdc());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush red(Color(255, 0, 0));
    ASSERT_EQ(g.FillEllipse(&red, 5.0f, 5.0f, 30.0f, 30.0f), Ok);
  }
  EXPECT_EQ(smooth.At(20, 20), kRed);
  // The edge of a circle 30 pixels across is about 94 pixels long, so 20 blended ones is a loose
  // floor that does not depend on exact coverage values.
  EXPECT_GT(MixedPixels(smooth, kRed, kWhite, 40, 40), 20);

  GdiCanvas hard(40, 40);
  {
    Graphics g(hard.dc.GetSafeHdc());
    SolidBrush red(Color(255, 0, 0));
    g.FillEllipse(&red, 5.0f, 5.0f, 30.0f, 30.0f);
  }
  EXPECT_EQ(hard.At(20, 20), kRed);
  EXPECT_EQ(MixedPixels(hard, kRed, kWhite, 40, 40), 0) << "the default mode does not smooth";
}

TEST(GdiplusDrawing, LinesSitOnPixelCentresAndCarryArrowHeads) {
  GdiCanvas canvas(80, 60);
  {
    Graphics g(canvas.dc.GetSafeHdc());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen thin(Color(0, 0, 255));
    // Integer coordinates name pixel centres. Were they pixel corners, the smoothed line would lie
    // half on row 4 and half on row 5, and neither would be pure blue.
    ASSERT_EQ(g.DrawLine(&thin, 2, 5, 40, 5), Ok);
    Pen arrowPen(Color(0, 0, 0), 2.0f);
    // Cap sizes count in pen widths: 4 times the 2-pixel pen gives 8 pixels. Five pixels behind
    // the tip at x = 60 the half width is 5 * 4 / 8 = 2.5, hence rows 28 to 32.
    AdjustableArrowCap cap(4.0f, 4.0f);
    ASSERT_EQ(arrowPen.SetCustomEndCap(&cap), Ok);
    ASSERT_EQ(g.DrawLine(&arrowPen, 10, 30, 60, 30), Ok);
  }
  EXPECT_EQ(canvas.At(20, 5), kBlue) << "a one-pixel line covers its row fully";
  EXPECT_EQ(canvas.At(20, 4), kWhite);
  EXPECT_EQ(canvas.At(20, 6), kWhite);
  // The arrow is 8 pixels long and 8 wide: at x = 55 it still spans rows 28 to 32.
  EXPECT_NE(canvas.At(55, 28), kWhite);
  EXPECT_NE(canvas.At(55, 32), kWhite);
  EXPECT_EQ(canvas.At(30, 28), kWhite) << "the shaft is two pixels thick";
  EXPECT_EQ(canvas.At(62, 30), kWhite) << "nothing beyond the tip";
}

TEST(GdiplusDrawing, TranslucentFillBlendsWithTheBackground) {
  GdiCanvas canvas(20, 20);
  {
    Graphics g(canvas.dc.GetSafeHdc());
    SolidBrush halfRed(Color(128, 255, 0, 0));
    g.FillRectangle(&halfRed, 0.0f, 0.0f, 10.0f, 10.0f);
  }
  const COLORREF c = canvas.At(5, 5);
  // Brush and white background both have full red, so it stays 255; green and blue fall to 255 *
  // (255 - 128) / 255 = 127, give or take rounding.
  EXPECT_EQ(GetRValue(c), 255);
  EXPECT_NEAR(GetGValue(c), 127, 2);
  EXPECT_NEAR(GetBValue(c), 127, 2);
  EXPECT_EQ(canvas.At(10, 5), kWhite) << "the rectangle covers [0, 10)";
  EXPECT_EQ(canvas.At(9, 9), c);
}

TEST(GdiplusDrawing, DrawingStaysInsideTheDcClip) {
  GdiCanvas canvas(20, 20);
  // The fill below asks for all 20 columns, so the white at column 10 can come only from this
  // clip, whose right bound is exclusive.
  canvas.dc.IntersectClipRect(0, 0, 10, 20);
  {
    Graphics g(canvas.dc.GetSafeHdc());
    SolidBrush blue(Color(0, 0, 255));
    g.FillRectangle(&blue, 0.0f, 0.0f, 20.0f, 20.0f);
  }
  EXPECT_EQ(canvas.At(9, 10), kBlue);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
}

TEST(GdiplusImages, FileLoadingStatuses) {
  TempDir dir;
  Surface picture(3, 2, OpaqueArgb(kGreen));
  ASSERT_EQ(SaveImageFile(picture, dir.WFile(L"p.png")), ImageError::None);
  // The explicit length keeps the NUL bytes; without it the string would end after three
  // characters.
  WriteFileBytes(dir.File("a.tif"), std::string("II*\0\x08\0\0\0", 8));

  std::unique_ptr<Bitmap> good(Bitmap::FromFile(dir.WFile(L"p.png").c_str()));
  EXPECT_EQ(good->GetLastStatus(), Ok);
  EXPECT_EQ(good->GetWidth(), 3u);
  EXPECT_EQ(good->GetHeight(), 2u);
  Color c;
  ASSERT_EQ(good->GetPixel(2, 1, &c), Ok);
  EXPECT_EQ(c.ToCOLORREF(), kGreen);
  EXPECT_EQ(good->GetPixel(3, 0, &c), InvalidParameter);

  Bitmap missing(dir.WFile(L"none.png").c_str());
  EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
  EXPECT_EQ(missing.GetLastStatus(), Ok) << "reading the status resets it";
  EXPECT_EQ(missing.GetWidth(), 0u);
  Bitmap tiff(dir.WFile(L"a.tif").c_str());
  EXPECT_EQ(tiff.GetLastStatus(), UnknownImageFormat);

  GdiCanvas canvas(4, 4);
  Graphics g(canvas.dc.GetSafeHdc());
  // The status of the bitmap was reset by the reads above, yet it still has no picture to draw.
  // The refusal is both returned and stored in the Graphics until it is read.
  EXPECT_EQ(g.DrawImage(&missing, 0, 0), InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), Ok);
}

TEST(GdiplusImages, StretchedAndColourKeyed) {
  Bitmap quad(2, 2, PixelFormat32bppARGB);
  quad.SetPixel(0, 0, Color(255, 0, 0));
  quad.SetPixel(1, 0, Color(0, 0, 255));
  quad.SetPixel(0, 1, Color(150, 123, 21));
  quad.SetPixel(1, 1, Color(0, 128, 0));

  GdiCanvas canvas(20, 20);
  {
    Graphics g(canvas.dc.GetSafeHdc());
    // Each source pixel becomes a flat 10 x 10 block, so the points at 5 and 15 hit pure colours.
    // Interpolation would mix neighbours before they are compared.
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ImageAttributes keyed;
    keyed.SetColorKey(Color(150, 123, 21), Color(150, 123, 21));
    ASSERT_EQ(g.DrawImage(&quad, Rect(0, 0, 20, 20), 0, 0, 2, 2, UnitPixel, &keyed), Ok);
  }
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(canvas.At(15, 5), kBlue);
  EXPECT_EQ(canvas.At(15, 15), kGreen);
  EXPECT_EQ(canvas.At(5, 15), kWhite) << "the key colour shows what was under it";

  HBITMAP h = nullptr;
  Bitmap half(1, 1, PixelFormat32bppARGB);
  half.SetPixel(0, 0, Color(128, 0, 0, 0));
  // Black at alpha 128 is flattened onto the white given here, which leaves 127 in each channel.
  // The caller owns the handle and deletes it after the last read.
  ASSERT_EQ(half.GetHBITMAP(Color(255, 255, 255), &h), Ok);
  CBitmap* wrapped = CBitmap::FromHandle(h);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_NEAR(GetRValue(wrapped->GetSurface()->ColorAt(0, 0)), 127, 2);
  EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiplusImages, AColourMatrixScalesAlphaOrMixesTheChannels) {
  Bitmap quad(2, 1, PixelFormat32bppARGB);
  quad.SetPixel(0, 0, Color(255, 0, 0));
  quad.SetPixel(1, 0, Color(0, 0, 255));
  GdiCanvas canvas(20, 10);
  {
    Graphics g(canvas.dc.GetSafeHdc());
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ColorMatrix half = ColorMatrix::Identity();
    half.m[3][3] = 0.5f;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&half);
    ASSERT_EQ(g.DrawImage(&quad, Rect(0, 0, 20, 5), 0, 0, 2, 1, UnitPixel, &attributes), Ok);
    // Red and blue swapped, fully opaque.
    ColorMatrix swap = ColorMatrix::Identity();
    // Rows are input channels and columns are outputs, so [0][2] sends red into blue. Setting this
    // matrix replaces the halving one; otherwise the lower strip would come out pale.
    swap.m[0][0] = swap.m[2][2] = 0;
    swap.m[0][2] = swap.m[2][0] = 1;
    attributes.SetColorMatrix(&swap);
    ASSERT_EQ(g.DrawImage(&quad, Rect(0, 5, 20, 5), 0, 0, 2, 1, UnitPixel, &attributes), Ok);
    EXPECT_EQ(attributes.ClearColorMatrix(), Ok);
    EXPECT_EQ(attributes.GetColorMatrix(), nullptr);
    EXPECT_EQ(attributes.SetColorMatrix(nullptr), InvalidParameter);
  }
  const COLORREF halfRed = canvas.At(5, 2);
  EXPECT_EQ(GetRValue(halfRed), 255);
  EXPECT_NEAR(GetGValue(halfRed), 127, 2);
  EXPECT_NEAR(GetBValue(halfRed), 127, 2);
  EXPECT_EQ(canvas.At(5, 7), kBlue);
  EXPECT_EQ(canvas.At(15, 7), kRed);
}

TEST(GdiplusImages, WorldTransformOfTheDcMirrorsPictures) {
  Bitmap arrow(4, 1, PixelFormat32bppARGB);
  arrow.SetPixel(0, 0, Color(255, 0, 0));
  arrow.SetPixel(1, 0, Color(255, 0, 0));
  arrow.SetPixel(2, 0, Color(0, 0, 255));
  arrow.SetPixel(3, 0, Color(0, 0, 255));
  GdiCanvas canvas(4, 1);
  canvas.dc.SetGraphicsMode(GM_ADVANCED);
  // Maps x to 4 - x, so the source pixel spanning 0 to 1 lands on 3 to 4. Without the offset of 4
  // the mirrored picture would lie left of the canvas. World transforms need the advanced graphics
  // mode set above.
  const XFORM mirror{-1, 0, 0, 1, 4, 0};
  canvas.dc.SetWorldTransform(&mirror);
  {
    Graphics g(canvas.dc.GetSafeHdc());
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ASSERT_EQ(g.DrawImage(&arrow, 0, 0, 4, 1), Ok);
  }
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(3, 0), kRed);
}

TEST(GdiplusFlatCalls, LinesThroughTheFlatInterface) {
  GdiCanvas canvas(20, 20);
  Graphics g(canvas.dc.GetSafeHdc());
  Pen pen(Color(255, 0, 0));
  const GpPoint pts[3] = {{2, 2}, {2, 15}, {15, 15}};
  EXPECT_EQ(GdipDrawLinesI(&g, &pen, pts, 3), Ok);
  EXPECT_EQ(GdipDrawLineI(&g, &pen, 18, 0, 18, 10), Ok);
  EXPECT_EQ(canvas.At(2, 8), kRed);
  EXPECT_EQ(canvas.At(8, 15), kRed);
  EXPECT_EQ(canvas.At(18, 5), kRed);
  EXPECT_EQ(GdipDrawLineI(nullptr, &pen, 0, 0, 1, 1), InvalidParameter);
  // A single point makes no segment, so it is refused as an invalid argument, like the null
  // graphics.
  EXPECT_EQ(GdipDrawLinesI(&g, &pen, pts, 1), InvalidParameter);
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_NE(token, 0u);
  GdiplusShutdown(token);
}

}  // namespace
}  // namespace pm::test
