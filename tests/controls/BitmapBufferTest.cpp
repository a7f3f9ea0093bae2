// The locked bitmap buffer: loading and saving 24-bit BMP files, pixel access, recolouring
// and drawing; bad files leave it empty.

#include "controls/BitmapBuffer.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "controls/BmpFixture.h"
#include "controls/BmpWnd.h"
#include "controls/SolidWnd.h"
#include "controls/Theme.h"
#include "platform/ui/UiHarness.h"

namespace {

using pm::test::MakeBmp24;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// The channels of each colour differ, so red and blue exchanged on the way from the file's blue,
// green, red order would be noticed.
constexpr COLORREF kRed = RGB(200, 10, 20);
constexpr COLORREF kGreen = RGB(10, 190, 30);
constexpr COLORREF kBlue = RGB(5, 15, 210);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// 3 x 2: top row red, green, blue; bottom row white, black, key colour.
const std::vector<COLORREF> kPixels = {kRed, kGreen, kBlue, kWhite, RGB(0, 0, 0), RGB(150, 123, 21)};

// A BMP file may store its rows from the bottom or from the top. Both forms must give the same
// picture, with (0, 0) at the top left.
TEST(BitmapBuffer, LoadsBottomUpAndTopDownFiles) {
  TempDir dir;
  for (const bool bottomUp : {true, false}) {
    WriteFileBytes(dir.File("p.bmp"), MakeBmp24(3, 2, kPixels, bottomUp));
    BitmapBuffer buffer;
    ASSERT_TRUE(buffer.LoadFromFile(dir.WFile(L"p.bmp"))) << bottomUp;
    EXPECT_EQ(buffer.GetSize(), CSize(3, 2));
    // Index i runs row by row from the top: i % 3 is the column and i / 3 the row, so i = 5 is the
    // pixel (2, 1).
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer.GetPixelAt(i % 3, i / 3), kPixels[i]) << i << bottomUp;
  }
}

TEST(BitmapBuffer, SavesTheDocumentedLayoutAndLoadsItBack) {
  TempDir dir;
  WriteFileBytes(dir.File("in.bmp"), MakeBmp24(3, 2, kPixels));
  BitmapBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(dir.WFile(L"in.bmp")));
  ASSERT_TRUE(buffer.SaveToFile(dir.WFile(L"out.bmp")));
  // The writer stores exactly what a bottom-up file of these pixels holds.
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("out.bmp")).substr(54), MakeBmp24(3, 2, kPixels).substr(54));
  const std::string out = pm::test::ReadFileBytes(dir.File("out.bmp"));
  EXPECT_EQ(out.substr(0, 2), "BM");
  // The pixel data offset in the file header: 14 bytes of file header plus 40 bytes of info
  // header.
  EXPECT_EQ(static_cast<unsigned char>(out[10]), 54);
  // A row has 3 * 3 = 9 bytes and is padded to a multiple of 4, so 12; two rows after the headers
  // make 78 bytes.
  EXPECT_EQ(out.size(), 54u + 2 * 12);
  BitmapBuffer back;
  ASSERT_TRUE(back.LoadFromFile(dir.WFile(L"out.bmp")));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.GetPixelAt(i % 3, i / 3), kPixels[i]);

  // Saving an empty buffer, or into a folder that does not exist, fails.
  BitmapBuffer empty;
  EXPECT_FALSE(empty.SaveToFile(dir.WFile(L"empty.bmp")));
  EXPECT_FALSE(buffer.SaveToFile(dir.WFile(L"missing/out.bmp")));
}

TEST(BitmapBuffer, BadFilesLeaveTheBufferEmpty) {
  TempDir dir;
  std::string bits32 = MakeBmp24(3, 2, kPixels);
  // PutLe overwrites one header field, given by offset, value and byte count. The fields changed
  // here are the bits per pixel at 28, the compression at 30, the height at 22 and the pixel data
  // offset at 10.
  pm::test::PutLe(bits32, 28, 32, 2);
  std::string compressed = MakeBmp24(3, 2, kPixels);
  pm::test::PutLe(compressed, 30, 1, 4);
  std::string lyingHeight = MakeBmp24(3, 2, kPixels);
  // 2000 rows of 12 bytes would need 24000 bytes of pixels, but the file holds 24.
  pm::test::PutLe(lyingHeight, 22, 2000, 4);
  std::string lowOffset = MakeBmp24(3, 2, kPixels);
  // An offset of 14 would place the pixels inside the info header.
  pm::test::PutLe(lowOffset, 10, 14, 4);
  // The file cut to 60 bytes has complete headers but only 6 of its 24 pixel bytes; the last case
  // stops after the signature.
  const std::string cases[] = {bits32, compressed, lyingHeight, lowOffset, MakeBmp24(3, 2, kPixels).substr(0, 60),
                               "BM"};
  for (const std::string& bytes : cases) {
    WriteFileBytes(dir.File("bad.bmp"), bytes);
    BitmapBuffer buffer;
    // The buffer holds a bitmap before the load, so the checks below show that a failed load also
    // drops the old content.
    ASSERT_TRUE(buffer.Create(4, 4));
    EXPECT_FALSE(buffer.LoadFromFile(dir.WFile(L"bad.bmp")));
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetSize(), CSize(0, 0));
    EXPECT_EQ(buffer.GetPixelAt(0, 0), 0u);
  }
  BitmapBuffer buffer;
  EXPECT_FALSE(buffer.LoadFromFile(dir.WFile(L"none.bmp")));
}

TEST(BitmapBuffer, PixelAccessOutsideTheBitmap) {
  BitmapBuffer buffer;
  EXPECT_EQ(buffer.GetPixelAt(0, 0), 0u);  // empty
  buffer.SetPixelAt(0, 0, kRed);            // ignored
  ASSERT_TRUE(buffer.Create(4, 3));
  buffer.SetPixelAt(3, 2, kGreen);
  EXPECT_EQ(buffer.GetPixelAt(3, 2), kGreen);
  // One step beyond each edge of the 4 x 3 bitmap. Reading there gives 0, the same value as a
  // black pixel, so a caller that must tell them apart has to compare with GetSize.
  for (const POINT p : {POINT{-1, 0}, POINT{0, -1}, POINT{4, 0}, POINT{0, 3}}) {
    buffer.SetPixelAt(p.x, p.y, kRed);
    EXPECT_EQ(buffer.GetPixelAt(p.x, p.y), 0u);
  }
  // An unchecked write at x = 4 or x = -1 could land in a neighbouring row, so the whole bitmap is
  // searched for the colour.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_NE(buffer.GetPixelAt(x, y), kRed);
}

TEST(BitmapBuffer, RecolourAllButKeepsTwoColours) {
  TempDir dir;
  WriteFileBytes(dir.File("p.bmp"), MakeBmp24(3, 2, kPixels));
  BitmapBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(dir.WFile(L"p.bmp")));
  buffer.RecolourAllBut(kWhite, kBlue);
  // The first argument is the colour that stays, the second replaces everything else, including
  // black and the key colour. Two colours are left at most.
  const COLORREF expected[] = {kBlue, kBlue, kBlue, kWhite, kBlue, kBlue};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer.GetPixelAt(i % 3, i / 3), expected[i]) << i;
}

TEST(BitmapBuffer, EmptyBufferReturnsAtOnceAndStaysUsableFromAnotherThread) {
  BitmapBuffer buffer;
  buffer.RecolourAllBut(kWhite, kBlue);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  // The drawing calls are made on an empty buffer, where each has to return early and still give
  // up the lock.
  buffer.BlitTo(&dc, 0, 0);
  buffer.StretchTo(&dc, CRect(0, 0, 5, 5));
  buffer.DrawTransparentAt(&dc, 0, 0, kWhite);
  // Every path released the lock: another thread takes it without waiting for ever.
  auto other = std::async(std::launch::async, [&buffer] { return buffer.Create(2, 2); });
  // The lock is tried from a second thread, because one that its owner may take again would not
  // show there that it is still held. With launch::async the task really starts, so the state
  // cannot be deferred.
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(other.get());
  EXPECT_EQ(buffer.GetSize(), CSize(2, 2));
}

TEST(BitmapBuffer, DrawsWholeStretchedTransparentAndRegion) {
  TempDir dir;
  WriteFileBytes(dir.File("p.bmp"), MakeBmp24(3, 2, kPixels));
  BitmapBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(dir.WFile(L"p.bmp")));
  CDC dc;
  CBitmap target;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(target.CreateCompatibleBitmap(&dc, 20, 20));
  dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 20, 20, kWhite);

  // The picture covers x 1 to 3 and y 1 to 2, so (3, 2) is its last pixel and (4, 1) still shows
  // the white fill.
  buffer.BlitTo(&dc, POINT{1, 1});
  EXPECT_EQ(dc.GetPixel(1, 1), kRed);
  EXPECT_EQ(dc.GetPixel(3, 2), RGB(150, 123, 21));
  EXPECT_EQ(dc.GetPixel(4, 1), kWhite);

  buffer.StretchTo(&dc, CRect(10, 10, 16, 14));  // each pixel becomes 2 x 2
  EXPECT_EQ(dc.GetPixel(10, 10), kRed);
  EXPECT_EQ(dc.GetPixel(11, 11), kRed);
  EXPECT_EQ(dc.GetPixel(15, 13), RGB(150, 123, 21));

  // Filled with another colour first, so that a pixel left out can be told from a pixel drawn.
  dc.FillSolidRect(0, 0, 20, 20, kGreen);
  buffer.DrawTransparentAt(&dc, 0, 0, RGB(150, 123, 21));
  EXPECT_EQ(dc.GetPixel(0, 0), kRed);
  EXPECT_EQ(dc.GetPixel(2, 1), kGreen);  // the key colour was left out

  dc.FillSolidRect(0, 0, 20, 20, kGreen);
  // The rectangle selects the source, columns 1 and 2 of the lower row, and the copy starts at the
  // target's origin. So (0, 0) gets the black pixel, (1, 0) the key colour, and (2, 0) is not
  // touched.
  buffer.CopyRegionTo(&dc, CRect(1, 1, 3, 2));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(150, 123, 21));
  EXPECT_EQ(dc.GetPixel(2, 0), kGreen);
}

// A picture window over the skin background: a missing picture leaves the background.
TEST(BitmapBuffer, PictureWindowDrawsWithAndWithoutItsPicture) {
  pm::UiHarness ui(320, 240);
  // The old brush has to go first: an MFC object that still owns a handle must not be given
  // another one.
  GetTheme().interfaceBrushes[14].DeleteObject();
  GetTheme().interfaceBrushes[14].CreateSolidBrush(kGreen);
  // The parent is white and the brush green, so green in the capture can come only from the
  // picture window's own background.
  pm::test::SolidWnd top(kWhite);
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 100, 100)));
  BmpWnd with;
  BmpWnd without;
  ASSERT_TRUE(with.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &top, 1));
  ASSERT_TRUE(without.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(50, 50, 80, 70), &top, 2));
  TempDir dir;
  WriteFileBytes(dir.File("p.bmp"), MakeBmp24(3, 2, kPixels));
  WriteFileBytes(dir.File("bad.bmp"), "BM\x10");
  ASSERT_TRUE(with.picture.LoadFromFile(dir.WFile(L"p.bmp")));
  EXPECT_FALSE(without.picture.LoadFromFile(dir.WFile(L"bad.bmp")));
  // Both windows were created before the pictures were loaded, so they are marked for drawing
  // again.
  with.Invalidate();
  without.Invalidate();
  const pm::Surface screen = ui.Capture(top);
  EXPECT_EQ(screen.ColorAt(1, 1), kRed);     // stretched 10 x 10 per pixel
  // At 10 x 10 screen pixels each, (25, 15) falls on column 2 of row 1, the key colour pixel.
  EXPECT_EQ(screen.ColorAt(25, 15), kGreen);  // key colour: the background shows
  EXPECT_EQ(screen.ColorAt(5, 15), kWhite);
  EXPECT_EQ(screen.ColorAt(60, 60), kGreen);  // no picture: background only
  GetTheme().interfaceBrushes[14].DeleteObject();
}

}  // namespace
