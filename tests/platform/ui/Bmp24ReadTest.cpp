// The strict 24-bit BMP read (only the headers and the pixel rows the headers promise are
// read) and the BMP writer, against files written by hand byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/TempDir.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace {

using pm::ImageError;
using pm::Surface;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

// A 2 x 2 bottom-up picture written by hand: the bottom row (stored first) is blue,
// green; the top row is red, white. Each 6-byte row carries 2 bytes of padding.
std::string TwoByTwo(std::int32_t height = 2) {
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 10, 54);
  Put32(s, 14, 40);
  Put32(s, 18, 2);
  Put32(s, 22, static_cast<std::uint32_t>(height));
  Put16(s, 26, 1);
  Put16(s, 28, 24);
  const std::string first = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);  // blue, green
  const std::string second = std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);  // red, white
  s += first + second;
  Put32(s, 2, static_cast<std::uint32_t>(s.size()));
  return s;
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(Bmp24File, BottomUpAndTopDownFilesReadTopDown) {
  TempDir dir;
  WriteFileBytes(dir.File("up.bmp"), TwoByTwo(2));
  WriteFileBytes(dir.File("down.bmp"), TwoByTwo(-2));
  Surface up, down;
  ASSERT_EQ(pm::ReadBmp24File(dir.WFile(L"up.bmp"), up), ImageError::None);
  ASSERT_EQ(pm::ReadBmp24File(dir.WFile(L"down.bmp"), down), ImageError::None);
  EXPECT_EQ(up.Width(), 2);
  EXPECT_EQ(up.Height(), 2);
  EXPECT_EQ(down.Height(), 2);  // the absolute value of -2
  // Bottom-up: the first stored row is the bottom one.
  EXPECT_EQ(up.ColorAt(0, 0), kRed);
  EXPECT_EQ(up.ColorAt(1, 0), kWhite);
  EXPECT_EQ(up.ColorAt(0, 1), kBlue);
  EXPECT_EQ(up.ColorAt(1, 1), kGreen);
  // Top-down: the first stored row is the top one.
  EXPECT_EQ(down.ColorAt(0, 0), kBlue);
  EXPECT_EQ(down.ColorAt(1, 1), kWhite);
}

TEST(Bmp24File, WrittenFileHasTheDocumentedLayoutAndReadsBack) {
  TempDir dir;
  // Stored bytes blue, green, red: 10, 11, 12 ... in the top row, 50, 51, 52 ... in the bottom one.
  Surface image(3, 2);
  for (int x = 0; x < 3; ++x) {
    image.SetPixelAt(x, 0, pm::OpaqueArgb(RGB(12 + 3 * x, 11 + 3 * x, 10 + 3 * x)));
    image.SetPixelAt(x, 1, pm::OpaqueArgb(RGB(52 + 3 * x, 51 + 3 * x, 50 + 3 * x)));
  }
  ASSERT_EQ(pm::SaveImageFile(image, dir.WFile(L"out.bmp"), pm::ImageFormat::Bmp), ImageError::None);
  const std::string bytes = ReadFileBytes(dir.File("out.bmp"));
  ASSERT_EQ(bytes.size(), 54u + 24u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(Get32(bytes, 2), 78u);   // file size = image bytes + 54
  EXPECT_EQ(Get32(bytes, 10), 54u);  // pixel offset
  EXPECT_EQ(Get32(bytes, 14), 40u);
  EXPECT_EQ(Get32(bytes, 18), 3u);
  EXPECT_EQ(Get32(bytes, 22), 2u);                      // positive: bottom-up
  EXPECT_EQ(Get32(bytes, 26), 1u | (24u << 16));        // planes 1, 24 bits
  EXPECT_EQ(Get32(bytes, 30), 0u);                      // no compression
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[54]), 50);  // bottom row stored first
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[54 + 12]), 10);

  Surface back;
  ASSERT_EQ(pm::ReadBmp24File(dir.WFile(L"out.bmp"), back), ImageError::None);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.PixelAt(x, y), image.PixelAt(x, y)) << x << "," << y;
}

// Each case changes a good file into a bad one; all must fail cleanly.
TEST(Bmp24File, DamagedOrLyingHeadersFail) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto with = [](auto change) {
    std::string s = TwoByTwo();
    change(s);
    return s;
  };
  const Case cases[] = {
      {"empty file", std::string()},
      {"file header only", TwoByTwo().substr(0, 14)},
      {"info header cut", TwoByTwo().substr(0, 40)},
      {"wrong type", with([](std::string& s) { s[1] = 'X'; })},
      {"32 bits per pixel", with([](std::string& s) { Put16(s, 28, 32); })},
      {"compressed", with([](std::string& s) { Put32(s, 30, 1); })},
      {"two planes", with([](std::string& s) { Put16(s, 26, 2); })},
      {"short info header size", with([](std::string& s) { Put32(s, 14, 12); })},
      {"offset inside the headers", with([](std::string& s) { Put32(s, 10, 20); })},
      {"offset beyond the file", with([](std::string& s) { Put32(s, 10, 0x7FFFFFF0u); })},
      {"height larger than the data", with([](std::string& s) { Put32(s, 22, 3); })},
      {"pixel data cut", TwoByTwo().substr(0, 54 + 12)},
      {"width 0", with([](std::string& s) { Put32(s, 18, 0); })},
      {"huge width", with([](std::string& s) { Put32(s, 18, 100000); })},
      {"most negative height", with([](std::string& s) { Put32(s, 22, 0x80000000u); })},
      {"width times height overflows 32 bits", with([](std::string& s) {
         Put32(s, 18, 0x40000000u);
         Put32(s, 22, 0x40000000u);
       })},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFileBytes(dir.File("bad.bmp"), c.bytes);
    Surface image(2, 2);
    EXPECT_NE(pm::ReadBmp24File(dir.WFile(L"bad.bmp"), image), ImageError::None) << c.what;
    EXPECT_TRUE(image.IsEmpty()) << c.what;
  }
  Surface image;
  EXPECT_EQ(pm::ReadBmp24File(dir.WFile(L"missing.bmp"), image), ImageError::NotFound);
}

TEST(Bmp24File, ExtraBytesAfterThePixelsAreNotRead) {
  TempDir dir;
  // The header's offset is larger than 54 and the file runs on after the pixels: only
  // width x height worth of rows is taken, from the offset.
  std::string s = TwoByTwo();
  s.insert(54, "\x01\x02\x03\x04", 4);
  Put32(s, 10, 58);
  s += std::string(1000, '\x7F');
  WriteFileBytes(dir.File("long.bmp"), s);
  Surface image;
  ASSERT_EQ(pm::ReadBmp24File(dir.WFile(L"long.bmp"), image), ImageError::None);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.ColorAt(0, 1), kBlue);
  EXPECT_EQ(image.ColorAt(1, 0), kWhite);
}

}  // namespace
