// Skin pictures in memory and pre-rendered: loading by kind, the one log line of a picture
// that cannot be loaded, mirroring, transparency of BMP pictures, and drawing into
// rectangles of another size in both looks.

#include "controls/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/BmpFixture.h"
#include "controls/MemBitmap.h"
#include "controls/SkinPicture.h"
#include "controls/SolidWnd.h"
#include "controls/Theme.h"
#include "core/MainLogCapture.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::MakeBmp24;
using pm::test::MakeHalvesBmp;
using pm::test::WriteFileBytes;

constexpr COLORREF kRed = RGB(220, 20, 20);
constexpr COLORREF kBlue = RGB(20, 20, 220);
// A BMP pixel of exactly this colour counts as transparent when a MemBitmap loads the picture.
constexpr COLORREF kKey = RGB(150, 123, 21);
constexpr COLORREF kBrush = RGB(10, 200, 10);
constexpr COLORREF kPanel = RGB(158, 158, 158);

// The instrument globals are shared by the whole process and one test changes the interface style,
// so they are copied when the fixture is built and put back in TearDown, also after a failed
// assertion.
class Pictures : public ::testing::Test {
 protected:
  pm::test::TempDir dir;
  pm::test::MainLogCapture log;
  InstrumentGlobals saved = GetInstrumentGlobals();

  void TearDown() override { GetInstrumentGlobals() = saved; }

  // Takes the name without extension; FindFile looks for the file and sets path and kind. Its
  // result is ignored on purpose: for an absent name the callers want the SkinPicture that found
  // nothing.
  SkinPicture Find(const wchar_t* name) {
    SkinPicture picture;
    picture.FindFile(dir.wpath().c_str(), name);
    return picture;
  }
  // ASSERT_EQ needs a function returning void, and a failure leaves this helper only, not the
  // calling test.
  void WritePng(const std::string& name, int width, int height, COLORREF colour) {
    pm::Surface surface(width, height, pm::OpaqueArgb(colour));
    ASSERT_EQ(pm::SaveImageFile(surface, pm::Utf8ToWide(dir.File(name)), pm::ImageFormat::Png),
              pm::ImageError::None);
  }
  // Counts over the whole log since the fixture was built, so a test with several loads has to
  // compare with the count before each one.
  int ErrorLines() {
    int count = 0;
    for (const std::string& line : log.Lines())
      if (line.find("Error loading picture") != std::string::npos) ++count;
    return count;
  }
  // A 60 x 40 memory target filled with the colour.
  struct Target {
    CDC dc;
    CBitmap bitmap;
    explicit Target(COLORREF fill, int width = 60, int height = 40) {
      dc.CreateCompatibleDC(nullptr);
      bitmap.CreateCompatibleBitmap(&dc, width, height);
      // A new memory device context holds only a 1 x 1 bitmap, so the fill must come after the
      // selection.
      dc.SelectObject(&bitmap);
      dc.FillSolidRect(0, 0, width, height, fill);
    }
  };
};

TEST_F(Pictures, LoadsRasterPicturesByKind) {
  WriteFileBytes(dir.File("b.bmp"), MakeHalvesBmp(6, 4, kRed, kBlue));
  WritePng("p.png", 5, 3, kBlue);
  // One object takes the three pictures in turn, so the widths 6, 5 and 4 also show that each load
  // replaces the picture before.
  Picture picture;
  const SkinPicture bmp = Find(L"b");
  ASSERT_TRUE(picture.Load(&bmp));
  EXPECT_TRUE(picture.IsBitmapFile());
  EXPECT_TRUE(picture.HasImage());
  EXPECT_FALSE(picture.HasMetafile());
  EXPECT_EQ(picture.GetWidth(), 6);
  EXPECT_EQ(picture.GetHeight(), 4);
  const SkinPicture png = Find(L"p");
  ASSERT_TRUE(picture.Load(&png));
  EXPECT_FALSE(picture.IsBitmapFile());
  EXPECT_EQ(picture.GetWidth(), 5);
  // A GIF picture (kind 5): its first frame, 4 x 3.
  std::filesystem::copy_file(std::filesystem::path(PM_TEST_DATA_DIR).parent_path() / "platform/ui/palette.gif",
                             dir.File("g.gif"));
  const SkinPicture gif = Find(L"g");
  ASSERT_EQ(gif.GetKind(), 5);
  ASSERT_TRUE(picture.Load(&gif));
  EXPECT_TRUE(picture.HasImage());
  EXPECT_EQ(picture.GetWidth(), 4);
  EXPECT_EQ(picture.GetHeight(), 3);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Pictures, NothingToLoadIsNotLoggedAndAFailedLoadIsLoggedOnce) {
  Picture picture;
  // No source, or a source that found no file, fails quietly; the log line is kept for files that
  // exist but cannot be read.
  EXPECT_FALSE(picture.Load(nullptr));
  const SkinPicture none = Find(L"nothing");
  EXPECT_FALSE(picture.Load(&none));
  EXPECT_EQ(ErrorLines(), 0);

  struct Case {
    const char* file;
    std::string bytes;
  };
  // Each file has an extension that FindFile accepts and content that cannot be loaded. The
  // strings with zero bytes need their length given, or they would end at the first zero. The BMP
  // is cut at 70 bytes, while its 16 pixels alone take 48 bytes besides the headers. The metafile
  // has no image beside it.
  const Case cases[] = {
      {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)},
      {"junk.jpg", "not a jpeg"},
      {"lying.bmp", MakeBmp24(4, 4, std::vector<COLORREF>(16, kRed)).substr(0, 70)},
      {"meta.emf", std::string(100, '\0')},
      {"anim.gif", "GIF89a"},
      {"png-in.bmp", std::string("\x89PNG\r\n\x1a\n", 8)},
  };
  for (const Case& c : cases) {
    // A directory for each case, so that no file of another case can be found instead.
    pm::test::TempDir own;
    WriteFileBytes(own.File(c.file), c.bytes);
    // The name up to the first dot, so "png-in.bmp" is looked up as "png-in".
    const std::string base = std::string(c.file).substr(0, std::string(c.file).find('.'));
    SkinPicture source;
    ASSERT_TRUE(source.FindFile(own.wpath().c_str(), pm::Utf8ToWide(base).c_str())) << c.file;
    const int before = ErrorLines();
    EXPECT_FALSE(picture.Load(&source)) << c.file;
    EXPECT_FALSE(picture.HasImage());
    EXPECT_FALSE(picture.HasMetafile());
    // A width of -1 means that there is no raster image to measure.
    EXPECT_EQ(picture.GetWidth(), -1);
    // Exactly one more line: a load that tries several ways must not report each of them.
    EXPECT_EQ(ErrorLines(), before + 1) << c.file;
    EXPECT_EQ(log.Lines().back(), "Error loading picture " + pm::WideToUtf8(source.GetPath()));
  }
}

TEST_F(Pictures, MirroredLoadPointsTheOtherWay) {
  // An "arrow" pointing left: its left half red, right half blue.
  WriteFileBytes(dir.File("arrow.bmp"), MakeHalvesBmp(8, 4, kRed, kBlue));
  const SkinPicture arrow = Find(L"arrow");
  MemBitmap plain;
  MemBitmap mirrored;
  plain.Load(&arrow, 0, 0, nullptr, 0);
  // The last argument turns mirroring on. With 0 for width and height the bitmap keeps the
  // picture's own size, 8 x 4.
  mirrored.Load(&arrow, 0, 0, nullptr, 1);
  ASSERT_EQ(mirrored.GetWidth(), 8);
  EXPECT_EQ(plain.GetPixel(0, 0), kRed);
  EXPECT_EQ(plain.GetPixel(7, 3), kBlue);
  // Opposite corners are compared, and the colours have changed sides.
  EXPECT_EQ(mirrored.GetPixel(0, 0), kBlue);
  EXPECT_EQ(mirrored.GetPixel(7, 3), kRed);
}

TEST_F(Pictures, BmpKeyColourShowsTheBackgroundBrush) {
  std::vector<COLORREF> pixels(16, kRed);
  // Index 5 in rows of four is column 1 of row 1, the pixel (1,1) read below.
  pixels[5] = kKey;
  WriteFileBytes(dir.File("k.bmp"), MakeBmp24(4, 4, pixels));
  const SkinPicture source = Find(L"k");
  CBrush brush(kBrush);
  MemBitmap bitmap;
  // The brush is used at load time: it is already in the bitmap's pixels when they are read,
  // without any drawing.
  bitmap.Load(&source, 0, 0, &brush, 0);
  EXPECT_EQ(bitmap.GetPixel(0, 0), kRed);
  EXPECT_EQ(bitmap.GetPixel(1, 1), kBrush);
}

TEST_F(Pictures, DrawCopiesStretchesOrCentres) {
  WriteFileBytes(dir.File("q.bmp"), MakeHalvesBmp(20, 10, kRed, kBlue));
  const SkinPicture source = Find(L"q");
  MemBitmap bitmap;
  bitmap.Load(&source, 0, 0, nullptr, 0);
  ASSERT_FALSE(bitmap.IsEmpty());

  Target same(RGB(0, 0, 0));
  // The rectangle is 20 x 10 like the bitmap, so it is copied pixel by pixel. Right and bottom are
  // exclusive: column 24 is the last one drawn and 25 keeps the black fill.
  bitmap.Draw(&same.dc, CRect(5, 5, 25, 15));
  EXPECT_EQ(same.dc.GetPixel(5, 5), kRed);
  EXPECT_EQ(same.dc.GetPixel(24, 14), kBlue);
  EXPECT_EQ(same.dc.GetPixel(25, 5), RGB(0, 0, 0));

  GetInstrumentGlobals().interfaceStyle = 0;  // classic: stretched
  Target stretched(RGB(0, 0, 0));
  // Twice the size in both directions, so the border between red and blue moves from column 10 to
  // column 20.
  bitmap.Draw(&stretched.dc, CRect(0, 0, 40, 20));
  EXPECT_EQ(stretched.dc.GetPixel(19, 19), kRed);
  EXPECT_EQ(stretched.dc.GetPixel(20, 0), kBlue);
  EXPECT_EQ(stretched.dc.GetPixel(39, 19), kBlue);

  // New look: a bitmap larger than the rectangle is centred and cut, not shrunk.
  GetInstrumentGlobals().interfaceStyle = 2;
  // The brush at the index of the style set above paints the panel. The old one has to be deleted
  // first, as a CBrush that still holds a handle cannot take a new one; the theme is shared, so
  // this brush is deleted at the end too.
  CBrush& panel = GetTheme().interfaceBrushes[2];
  panel.DeleteObject();
  panel.CreateSolidBrush(kPanel);
  Target centred(RGB(0, 0, 0));
  bitmap.Draw(&centred.dc, CRect(10, 10, 20, 16));  // centre (15, 13): picture from (5, 8)
  EXPECT_EQ(centred.dc.GetPixel(10, 10), kRed);      // picture column 5
  EXPECT_EQ(centred.dc.GetPixel(14, 15), kRed);      // column 9
  EXPECT_EQ(centred.dc.GetPixel(15, 10), kBlue);     // column 10
  EXPECT_EQ(centred.dc.GetPixel(19, 15), kBlue);
  EXPECT_EQ(centred.dc.GetPixel(9, 10), RGB(0, 0, 0));  // cut at the rectangle
  EXPECT_EQ(centred.dc.GetPixel(20, 12), RGB(0, 0, 0));
  EXPECT_EQ(centred.dc.GetPixel(15, 16), RGB(0, 0, 0));
  // A smaller bitmap is centred on the panel background.
  Target framed(RGB(0, 0, 0));
  // The free space is split evenly: (40 - 20) / 2 = 10 on the left and (30 - 10) / 2 = 10 on top.
  bitmap.Draw(&framed.dc, CRect(0, 0, 40, 30));  // picture at (10, 10) to (30, 20)
  EXPECT_EQ(framed.dc.GetPixel(2, 2), kPanel);
  EXPECT_EQ(framed.dc.GetPixel(10, 10), kRed);
  EXPECT_EQ(framed.dc.GetPixel(29, 19), kBlue);
  EXPECT_EQ(framed.dc.GetPixel(35, 25), kPanel);
  panel.DeleteObject();
}

// A window that draws a pre-rendered skin picture over its background.
class KeyWnd : public pm::test::SolidWnd {
 public:
  KeyWnd() : SolidWnd(kBrush) {}
  MemBitmap face;

 protected:
  // The base class paints the background first; in the other order it would cover the picture. An
  // empty face draws nothing and leaves the plain brush colour.
  void OnPaint() override {
    SolidWnd::OnPaint();
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    face.Draw(&dc, client);
  }
};

TEST_F(Pictures, MissingOrBrokenPictureDrawsTheWindowWithoutIt) {
  // Declared before the windows so that it outlives them, as locals are destroyed in reverse
  // order.
  pm::UiHarness ui(200, 100);
  pm::test::SolidWnd top(RGB(255, 255, 255));
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 100, 50)));
  WriteFileBytes(dir.File("broken.png"), "\x89PNG\r\n\x1a\n broken");
  for (const wchar_t* name : {L"broken", L"absent"}) {
    const int before = ErrorLines();
    KeyWnd key;
    const SkinPicture source = Find(name);
    key.face.Load(&source, 30, 20, nullptr, 0);
    EXPECT_TRUE(key.face.IsEmpty());
    ASSERT_TRUE(key.MakeChild(&top, CRect(10, 10, 40, 30)));
    // The middle of the 30 x 20 window, where the picture would be if one had been loaded.
    EXPECT_EQ(ui.Capture(key).ColorAt(15, 10), kBrush);
    // Only a file that exists and cannot be read is worth a line.
    EXPECT_EQ(ErrorLines(), before + (std::wstring(name) == L"broken" ? 1 : 0));
  }
}

}  // namespace

namespace {

// A metafile entry is drawn from the image beside it: stretched by Draw and DrawFit, never at
// a size of its own; a kind-0 bitmap drawn with white as key leaves white out; after Clear
// nothing is drawn.
TEST_F(Pictures, AMetafileIsDrawnFromTheImageBesideItAndKeyedBitmapsLeaveTheKeyOut) {
  WritePng("m.png", 4, 4, kBlue);
  // These zero bytes are no usable metafile, so the blue seen below can only come from the PNG.
  WriteFileBytes(dir.File("m.emf"), std::string(64, '\0'));
  // Both files match the name "m"; the metafile wins, which the check of the kind confirms.
  const SkinPicture entry = Find(L"m");
  ASSERT_EQ(entry.GetKind(), SkinPicture::kEmf);
  Picture picture;
  ASSERT_TRUE(picture.Load(&entry));
  EXPECT_TRUE(picture.HasMetafile());
  EXPECT_EQ(picture.GetWidth(), -1);
  EXPECT_EQ(picture.GetHeight(), -1);
  // Draw and DrawFit stretch the 4 x 4 image over the 20 x 10 rectangle. DrawAt gets only a
  // position, and a metafile entry reports no size, so it draws nothing and the target stays red.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Target target(kRed);
    if (way == 0) picture.Draw(&target.dc, CRect(10, 10, 30, 20), kKey);
    if (way == 1) picture.DrawFit(&target.dc, CRect(10, 10, 30, 20));
    if (way == 2) picture.DrawAt(&target.dc, 10, 10);
    const COLORREF inside = way == 2 ? kRed : kBlue;
    EXPECT_EQ(target.dc.GetPixel(10, 10), inside);
    EXPECT_EQ(target.dc.GetPixel(29, 19), inside);
    EXPECT_EQ(target.dc.GetPixel(30, 20), kRed);
    EXPECT_EQ(target.dc.GetPixel(9, 9), kRed);
  }
  // Without the image beside it the metafile cannot be used.
  std::filesystem::remove(dir.File("m.png"));
  Picture missing;
  // The entry was found earlier and still names the metafile, so the load itself has to notice
  // that the image is gone.
  EXPECT_FALSE(missing.Load(&entry));

  std::vector<COLORREF> pixels(16, kRed);
  pixels[0] = RGB(255, 255, 255);
  WriteFileBytes(dir.File("w.bmp"), MakeBmp24(4, 4, pixels));
  const SkinPicture keyed = Find(L"w");
  Picture bitmap;
  ASSERT_TRUE(bitmap.Load(&keyed));
  Target target(kBrush);
  // The key is an argument of Draw here, unlike the fixed key colour that a MemBitmap replaces
  // while loading.
  bitmap.Draw(&target.dc, CRect(0, 0, 4, 4), RGB(255, 255, 255));
  EXPECT_EQ(target.dc.GetPixel(0, 0), kBrush) << "the white pixel shows the background";
  EXPECT_EQ(target.dc.GetPixel(1, 1), kRed);
  bitmap.Clear();
  Target cleared(kBrush);
  // The three ways of drawing share one target: the pixel (1,1) was red before Clear and must keep
  // the brush colour after all of them.
  bitmap.Draw(&cleared.dc, CRect(0, 0, 4, 4), RGB(255, 255, 255));
  bitmap.DrawFit(&cleared.dc, CRect(0, 0, 4, 4));
  bitmap.DrawAt(&cleared.dc, 0, 0);
  EXPECT_EQ(cleared.dc.GetPixel(1, 1), kBrush);
}

}  // namespace
