// Picture files: round trips through PNG, JPEG and BMP, the BMP layout byte by byte,
// and damaged, lying and oversized files.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace pm::test {
namespace {

Surface Sample(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s.SetPixelAt(x, y, OpaqueArgb(RGB(x * 30, y * 40, (x * y * 7) & 0xFF)));
  }
  return s;
}

void ExpectSamePixels(const Surface& a, const Surface& b, int tolerance = 0) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const std::uint32_t p = a.PixelAt(x, y);
      const std::uint32_t q = b.PixelAt(x, y);
      for (int shift = 0; shift <= 24; shift += 8) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        ASSERT_LE(std::abs(d), tolerance) << x << "," << y << " channel " << shift;
      }
    }
  }
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
void SetLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class LogCapture {
 public:
  LogCapture() {
    previous_ = PlatformLogSink::Set([this](const std::wstring& line) { lines.push_back(line); });
  }
  ~LogCapture() { PlatformLogSink::Set(previous_); }
  std::vector<std::wstring> lines;

 private:
  PlatformLogSink::Sink previous_;
};

TEST(ImageFiles, Bmp24LayoutAndRoundTrip) {
  const Surface image = Sample(7, 5);
  std::string bmp;
  ASSERT_TRUE(EncodeBmp24(image, bmp));
  const std::size_t stride = 24;  // 7 pixels x 3 bytes = 21, padded to 4
  ASSERT_EQ(bmp.size(), 54 + stride * 5);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Le32(bmp, 2), 54 + stride * 5);
  EXPECT_EQ(Le32(bmp, 10), 54u);
  EXPECT_EQ(Le32(bmp, 14), 40u);
  EXPECT_EQ(Le32(bmp, 18), 7u);
  EXPECT_EQ(Le32(bmp, 22), 5u);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(Le32(bmp, 30), 0u);
  // Rows bottom-up, pixels blue, green, red: the first pixel is (0, 4).
  EXPECT_EQ(static_cast<unsigned char>(bmp[54]), 0);        // blue of (0, 4): 0
  EXPECT_EQ(static_cast<unsigned char>(bmp[55]), 160);      // green: 4 * 40
  EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 3 * 6 + 2]), 180);  // red of (6, 4): 6 * 30
  EXPECT_EQ(bmp[54 + 21], 0) << "row padding is zero";
  Surface back;
  ASSERT_EQ(DecodeImage(bmp, back), ImageError::None);
  ExpectSamePixels(image, back);
}

TEST(ImageFiles, PngKeepsColoursAndAlpha) {
  Surface image = Sample(9, 4);
  image.SetPixelAt(2, 2, PremultipliedArgb(RGB(200, 100, 50), 128));
  image.SetPixelAt(3, 2, 0);
  std::string png;
  ASSERT_TRUE(EncodePng(image, png));
  EXPECT_EQ(DetectImageFormat(png), ImageFormat::Png);
  Surface back;
  ASSERT_EQ(DecodeImage(png, back), ImageError::None);
  ExpectSamePixels(image, back, 1);
  EXPECT_EQ(back.PixelAt(2, 2) >> 24, 128u);
  EXPECT_EQ(back.PixelAt(3, 2), 0u);
}

TEST(ImageFiles, JpegIsCloseOnFlatAreas) {
  Surface image(32, 16, OpaqueArgb(RGB(200, 40, 90)));
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(image, 95, jpeg));
  EXPECT_EQ(DetectImageFormat(jpeg), ImageFormat::Jpeg);
  Surface back;
  ASSERT_EQ(DecodeImage(jpeg, back), ImageError::None);
  ExpectSamePixels(image, back, 6);
}

TEST(ImageFiles, SaveAndLoadByFileName) {
  TempDir dir;
  const Surface image = Sample(6, 6);
  for (const wchar_t* name : {L"a.png", L"b.BMP", L"c.jpg"}) {
    const std::wstring path = dir.WFile(name);
    ASSERT_EQ(SaveImageFile(image, path), ImageError::None) << name;
    Surface back;
    ASSERT_EQ(LoadImageFile(path, back), ImageError::None) << name;
    EXPECT_EQ(back.Width(), 6);
  }
  EXPECT_EQ(DetectImageFormat(ReadFileBytes(dir.File("b.BMP"))), ImageFormat::Bmp);
  EXPECT_EQ(ImageFormatFromName(L"x/y.dir/name"), ImageFormat::Unknown);
  EXPECT_EQ(ImageFormatFromName(L"C:\\Bmp\\Logo.JPEG"), ImageFormat::Jpeg);
}

// A valid 4 x 3 BMP to be damaged by the cases below.
std::string GoodBmp() {
  std::string bmp;
  EncodeBmp24(Sample(4, 3), bmp);
  return bmp;
}

TEST(ImageFiles, DamagedAndLyingBmpHeaders) {
  struct Case {
    const char* name;
    std::size_t at;       // where a 32-bit value is written (0: none)
    std::uint32_t value;
    std::size_t cutTo;    // length kept (0: all)
    ImageError expected;
  };
  const Case cases[] = {
      {"pixel offset inside the headers", 10, 20, 0, ImageError::Corrupt},
      {"pixel offset beyond the file", 10, 5000, 0, ImageError::Corrupt},
      {"more rows than bytes", 22, 4, 0, ImageError::Corrupt},
      {"truncated pixel data", 0, 0, 54 + 12 * 3 - 1, ImageError::Corrupt},
      {"truncated header", 0, 0, 30, ImageError::Corrupt},
      {"zero width", 18, 0, 0, ImageError::Corrupt},
      {"width above the cap", 18, 16385, 0, ImageError::TooLarge},
      {"width and height whose product overflows 32 bits", 18, 0x7FFFFFFF, 0, ImageError::TooLarge},
      {"height of INT_MIN", 22, 0x80000000u, 0, ImageError::TooLarge},
      {"info header larger than the file", 14, 4000, 0, ImageError::Corrupt},
      {"compressed", 30, 1, 0, ImageError::Unsupported},
  };
  for (const Case& c : cases) {
    std::string bmp = GoodBmp();
    if (c.at != 0) SetLe32(bmp, c.at, c.value);
    if (c.cutTo != 0) bmp.resize(c.cutTo);
    Surface out;
    EXPECT_EQ(DecodeImage(bmp, out), c.expected) << c.name;
    EXPECT_TRUE(out.IsEmpty()) << c.name;
  }
  // A negative height is a top-down picture.
  std::string topDown = GoodBmp();
  SetLe32(topDown, 22, static_cast<std::uint32_t>(-3));
  Surface flipped;
  ASSERT_EQ(DecodeImage(topDown, flipped), ImageError::None);
  EXPECT_EQ(flipped.PixelAt(1, 0), Sample(4, 3).PixelAt(1, 2));
}

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(ImageFiles, DamagedAndOversizedPngAndJpeg) {
  std::string png;
  ASSERT_TRUE(EncodePng(Sample(8, 8), png));
  Surface out;
  EXPECT_EQ(DecodeImage(png.substr(0, png.size() / 2), out), ImageError::Corrupt);
  EXPECT_EQ(DecodeImage(png.substr(0, 20), out), ImageError::Corrupt);

  // IHDR claiming 20000 x 8 pixels, with a correct checksum: refused before decoding.
  std::string huge = png;
  auto be32 = [](std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  };
  be32(huge, 16, 20000);
  be32(huge, 29, Crc32(huge.substr(12, 17)));
  EXPECT_EQ(DecodeImage(huge, out), ImageError::TooLarge);

  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(Sample(8, 8), 90, jpeg));
  EXPECT_EQ(DecodeImage(jpeg.substr(0, 20), out), ImageError::Corrupt);
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  std::string wide = jpeg;
  wide[sof + 7] = static_cast<char>(0x4E);  // width 0x4E20 = 20000
  wide[sof + 8] = static_cast<char>(0x20);
  EXPECT_EQ(DecodeImage(wide, out), ImageError::TooLarge);
  EXPECT_TRUE(out.IsEmpty());
}

#if defined(__SANITIZE_ADDRESS__)
#define PM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_ADDRESS_SANITIZER 1
#endif
#endif

// Decodes in a child process whose address space may grow by only `headroom` bytes, so
// that a decoder allocating what a header claims runs out of memory (TooLarge) instead of
// finding the file damaged. The sanitizers reserve address space of their own: there the
// decode runs uncapped and the verdict alone is checked.
ImageError DecodeWithMemoryCap(const std::string& bytes, std::size_t headroom) {
#ifdef PM_ADDRESS_SANITIZER
  Surface out;
  (void)headroom;
  return DecodeImage(bytes, out);
#else
  const pid_t child = fork();
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    Surface out;
    const ImageError e = DecodeImage(bytes, out);
    _exit(static_cast<int>(e));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ImageError::WriteFailed;
  return static_cast<ImageError>(WEXITSTATUS(status));
#endif
}

std::string PngChunk(const char* type, const std::string& data) {
  std::string chunk;
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<char>((data.size() >> (24 - 8 * i)) & 0xFF));
  const std::string body = type + data;
  const std::uint32_t crc = Crc32(body);
  chunk += body;
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<char>((crc >> (24 - 8 * i)) & 0xFF));
  return chunk;
}

// Width and height (16 bits each, big-endian) of a JPEG's frame header.
void SetJpegSize(std::string& jpeg, int width, int height) {
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
}

constexpr std::size_t kHeadroom = 256u << 20;

// A header may claim up to 16384 x 16384 pixels; the file must be able to hold them.
// A few dozen bytes cannot, so they are damaged, found so before a gigabyte is asked for.
TEST(ImageFiles, PicturesLargerThanTheirFileAreDamagedBeforeAllocating) {
  // 74 bytes: IHDR of a 16384 x 16384 RGB picture and a stored deflate block of ten zeros.
  std::string ihdr("\x00\x00\x40\x00\x00\x00\x40\x00\x08\x02\x00\x00\x00", 13);
  const std::string idat("\x78\x01\x00\x0A\x00\xF5\xFF\0\0\0\0\0\0\0\0\0\0", 17);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
                          PngChunk("IEND", "");
  ASSERT_EQ(png.size(), 74u);
  EXPECT_EQ(DecodeWithMemoryCap(png, kHeadroom), ImageError::Corrupt);

  // An 8 x 8 JPEG (a few hundred bytes, nearly all tables) whose frame claims 16384 x 16384:
  // libjpeg would fill the missing 4 million blocks with grey and call it a picture.
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(Sample(8, 8), 90, jpeg));
  ASSERT_LT(jpeg.size(), 1000u);
  SetJpegSize(jpeg, 16384, 16384);
  EXPECT_EQ(DecodeWithMemoryCap(jpeg, kHeadroom), ImageError::Corrupt);

  // The bound is what the coding can reach, not what typical pictures reach: flat pictures
  // that compress far better than usual still load.
  Surface flat(3000, 2000, OpaqueArgb(RGB(10, 20, 30)));
  std::string flatPng;
  std::string flatJpeg;
  ASSERT_TRUE(EncodePng(flat, flatPng));
  ASSERT_TRUE(EncodeJpeg(flat, 30, flatJpeg));
  for (const std::string* file : {&flatPng, &flatJpeg}) {
    Surface back;
    ASSERT_EQ(DecodeImage(*file, back), ImageError::None) << file->size() << " bytes";
    EXPECT_EQ(back.Width(), 3000);
    EXPECT_EQ(back.Height(), 2000);
    EXPECT_EQ(ArgbToColor(back.PixelAt(2999, 1999)) & 0xF0F0F0, RGB(10, 20, 30) & 0xF0F0F0);
  }
}

// libjpeg reports lost data as warnings and decodes on: a cut picture is damaged.
TEST(ImageFiles, CutAndArithmeticCodedJpegs) {
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(Sample(64, 64), 90, jpeg));
  Surface out;
  ASSERT_EQ(DecodeImage(jpeg, out), ImageError::None);
  for (const double keep : {0.3, 0.7, 0.95}) {
    const std::string cut = jpeg.substr(0, static_cast<std::size_t>(static_cast<double>(jpeg.size()) * keep));
    EXPECT_EQ(DecodeImage(cut, out), ImageError::Corrupt) << keep;
    EXPECT_TRUE(out.IsEmpty());
  }
  // The end-of-image marker alone missing: the scan data are whole but the file is cut.
  EXPECT_EQ(DecodeImage(jpeg.substr(0, jpeg.size() - 2), out), ImageError::Corrupt);

  // The same frame as arithmetic-coded (SOF9): such a file can claim any size in a few
  // bytes, and it is not decoded.
  std::string arithmetic = jpeg;
  const std::size_t sof = arithmetic.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  arithmetic[sof + 1] = static_cast<char>(0xC9);
  EXPECT_EQ(DecodeImage(arithmetic, out), ImageError::Unsupported);
}

// Two GIF files written by giflib: "palette.gif", a 4 x 3 frame over the whole screen with a
// global table of red, green, blue and white whose white (index 3) is transparent, index
// (x + y) % 4; "interlaced.gif", a screen of 3 x 9 whose first frame stands at column 1, 2
// wide and 9 high, interlaced, with a local table of 16 colours k -> (16k, 255 - 16k, 8k)
// and index (y + 9 (x - 1)) % 16, followed by a second frame of white over the whole
// screen. A picture is the first frame on its screen; what that frame leaves is transparent.
TEST(ImageFiles, GifFirstFrameWithItsColourTableTransparencyAndInterlace) {
  const std::uint32_t kClear = 0;
  const std::uint32_t palette[4] = {OpaqueArgb(RGB(255, 0, 0)), OpaqueArgb(RGB(0, 255, 0)),
                                    OpaqueArgb(RGB(0, 0, 255)), kClear};
  struct Case {
    const char* file;
    int width, height;
    std::function<std::uint32_t(int, int)> pixel;
  };
  const Case cases[] = {
      {"palette.gif", 4, 3, [&](int x, int y) { return palette[(x + y) % 4]; }},
      {"interlaced.gif", 3, 9,
       [&](int x, int y) {
         if (x == 0) return kClear;
         const int k = (y + 9 * (x - 1)) % 16;
         return OpaqueArgb(RGB(16 * k, 255 - 16 * k, 8 * k));
       }},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Surface out;
    ASSERT_EQ(LoadImageFile(Utf8ToWide(std::string(PM_TEST_DATA_DIR) + "/" + c.file), out), ImageError::None);
    ASSERT_EQ(out.Width(), c.width);
    ASSERT_EQ(out.Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(out.PixelAt(x, y), c.pixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_TRUE(log.lines.empty());
}

// A cut or lying GIF is refused before its pixels are had, and nothing of it is kept.
TEST(ImageFiles, DamagedGifsAreRefused) {
  const std::string gif = ReadFileBytes(std::string(PM_TEST_DATA_DIR) + "/palette.gif");
  ASSERT_EQ(gif.size(), 52u);
  auto with = [&gif](std::size_t at, const std::string& bytes) { return std::string(gif).replace(at, bytes.size(), bytes); };
  // The table cut to its first two colours (flags at 10, colours 2 and 3 at 19..24): the
  // frame's indices 2 and 3 lie outside it.
  std::string twoColours = with(10, "\x90");
  twoColours.erase(19, 6);
  struct Case {
    const char* what;
    std::string bytes;
    ImageError error;
  };
  const Case cases[] = {
      {"cut in the screen", gif.substr(0, 9), ImageError::Corrupt},
      {"cut in the colour table", gif.substr(0, 16), ImageError::Corrupt},
      {"cut before the frame", gif.substr(0, 33), ImageError::Corrupt},
      {"cut in the pixel data", gif.substr(0, 47), ImageError::Corrupt},
      {"the trailer without a frame", gif.substr(0, 25) + ";", ImageError::Corrupt},
      {"an LZW code size of 12", with(43, "\x0C"), ImageError::Corrupt},
      {"indices outside the colour table", twoColours, ImageError::Corrupt},
      // 16000 x 16000 pixels, far more than 52 bytes of 12-bit codes can carry.
      {"a screen its bytes cannot fill", with(6, "\x80\x3E\x80\x3E"), ImageError::Corrupt},
      {"a screen wider than a picture can be", with(6, "\x20\x4E"), ImageError::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface out(2, 2);
    EXPECT_EQ(DecodeImage(c.bytes, out), c.error);
    EXPECT_TRUE(out.IsEmpty());
  }
  TempDir dir;
  WriteFileBytes(dir.File("cut.gif"), gif.substr(0, 47));
  LogCapture log;
  Surface out;
  EXPECT_EQ(LoadImageFile(dir.WFile(L"cut.gif"), out), ImageError::Corrupt);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(L"cut.gif not loaded: the picture data is damaged"), std::wstring::npos);
}

TEST(ImageFiles, MetafilesAreSkippedWithOneLogLine) {
  TempDir dir;
  std::string emf(48, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  WriteFileBytes(dir.File("pic.emf"), emf);
  WriteFileBytes(dir.File("junk.png"), "not a picture at all");
  LogCapture log;
  Surface out;
  EXPECT_EQ(LoadImageFile(dir.WFile(L"pic.emf"), out), ImageError::Unsupported);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(LoadImageFile(dir.WFile(L"junk.png"), out), ImageError::Unsupported);
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(LoadImageFile(dir.WFile(L"missing.png"), out), ImageError::NotFound);
  EXPECT_EQ(log.lines.size(), 2u) << "a missing file is the caller's to report";
  EXPECT_EQ(GetEnhMetaFileW(dir.WFile(L"pic.emf").c_str()), nullptr);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_FALSE(PlayEnhMetaFile(nullptr, nullptr, nullptr));
  EXPECT_EQ(SaveImageFile(Sample(2, 2), dir.WFile(L"no/such/folder/x.png")), ImageError::WriteFailed);
  EXPECT_EQ(SaveImageFile(Surface(), dir.WFile(L"empty.png")), ImageError::WriteFailed);
}

// Picture files are read through the platform's file calls: the size cap is checked before
// reading, and a failing read (here injected) is a damaged file, not a picture.
TEST(ImageFiles, WholeFileReadCapsAndReadFailures) {
  TempDir dir;
  std::string bmp;
  ASSERT_TRUE(EncodeBmp24(Sample(4, 3), bmp));
  WriteFileBytes(dir.File("p.bmp"), bmp);
  std::string bytes;
  ASSERT_EQ(ReadImageFileBytes(dir.WFile(L"p.bmp"), bmp.size(), bytes), ImageError::None);
  EXPECT_EQ(bytes, bmp);
  EXPECT_EQ(ReadImageFileBytes(dir.WFile(L"p.bmp"), bmp.size() - 1, bytes), ImageError::TooLarge);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadImageFileBytes(dir.WFile(L"none.bmp"), 1000, bytes), ImageError::NotFound);

  FaultScope faults;
  FailCall("ReadFile", 1, ERROR_NOT_READY);
  Surface out;
  EXPECT_EQ(LoadImageFile(dir.WFile(L"p.bmp"), out), ImageError::Corrupt);
  EXPECT_TRUE(out.IsEmpty());
  FailCall("ReadFile", 2, ERROR_NOT_READY);  // the pixel rows, after the headers
  EXPECT_EQ(ReadBmp24File(dir.WFile(L"p.bmp"), out), ImageError::Corrupt);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(LoadImageFile(dir.WFile(L"p.bmp"), out), ImageError::None);  // faults used up

  // Saves go through the same calls: a failing write or create is reported, never success.
  FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_EQ(SaveImageFile(Sample(4, 3), dir.WFile(L"full.png"), ImageFormat::Png), ImageError::WriteFailed);
  FailCall("CreateFileW", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(SaveImageFile(Sample(4, 3), dir.WFile(L"denied.png"), ImageFormat::Png), ImageError::WriteFailed);
  EXPECT_EQ(SaveImageFile(Sample(4, 3), dir.WFile(L"fine.png"), ImageFormat::Png), ImageError::None);
  EXPECT_EQ(LoadImageFile(dir.WFile(L"fine.png"), out), ImageError::None);
  EXPECT_EQ(out.Width(), 4);
}

}  // namespace
}  // namespace pm::test
