#include "controls/Bmp24File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/TempDir.h"

namespace {

using pm::Bmp24Image;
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

// Blue, green, red of the pixel at (x, y), top-down.
std::string PixelAt(const Bmp24Image& image, int x, int y) {
  const std::size_t at = std::size_t(y) * pm::Bmp24Stride(image.width) + std::size_t(x) * 3;
  return std::string(reinterpret_cast<const char*>(image.rows.data() + at), 3);
}

TEST(Bmp24File, BottomUpAndTopDownFilesReadTopDown) {
  TempDir dir;
  WriteFileBytes(dir.File("up.bmp"), TwoByTwo(2));
  WriteFileBytes(dir.File("down.bmp"), TwoByTwo(-2));
  Bmp24Image up, down;
  std::wstring error;
  ASSERT_TRUE(pm::ReadBmp24File(dir.WFile(L"up.bmp"), up, error));
  ASSERT_TRUE(pm::ReadBmp24File(dir.WFile(L"down.bmp"), down, error));
  EXPECT_EQ(up.width, 2);
  EXPECT_EQ(up.height, 2);
  EXPECT_EQ(down.height, 2);  // the absolute value of -2
  // Bottom-up: the first stored row is the bottom one.
  EXPECT_EQ(PixelAt(up, 0, 0), std::string("\x00\x00\xFF", 3));
  EXPECT_EQ(PixelAt(up, 1, 0), std::string("\xFF\xFF\xFF", 3));
  EXPECT_EQ(PixelAt(up, 0, 1), std::string("\xFF\x00\x00", 3));
  EXPECT_EQ(PixelAt(up, 1, 1), std::string("\x00\xFF\x00", 3));
  // Top-down: the first stored row is the top one.
  EXPECT_EQ(PixelAt(down, 0, 0), std::string("\xFF\x00\x00", 3));
  EXPECT_EQ(PixelAt(down, 1, 1), std::string("\xFF\xFF\xFF", 3));
}

TEST(Bmp24File, WrittenFileHasTheDocumentedLayoutAndReadsBack) {
  TempDir dir;
  Bmp24Image image;
  image.width = 3;
  image.height = 2;
  image.rows.assign(12 * 2, 0);
  for (int i = 0; i < 9; ++i) image.rows[i] = static_cast<std::uint8_t>(10 + i);       // top row
  for (int i = 0; i < 9; ++i) image.rows[12 + i] = static_cast<std::uint8_t>(50 + i);  // bottom row
  ASSERT_TRUE(pm::WriteBmp24File(dir.WFile(L"out.bmp"), image));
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

  Bmp24Image back;
  std::wstring error;
  ASSERT_TRUE(pm::ReadBmp24File(dir.WFile(L"out.bmp"), back, error));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  // Padding bytes are not compared: they are not part of the picture.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(back, x, y), PixelAt(image, x, y)) << x << "," << y;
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
    Bmp24Image image;
    std::wstring error;
    EXPECT_FALSE(pm::ReadBmp24File(dir.WFile(L"bad.bmp"), image, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_TRUE(image.rows.empty()) << c.what;
  }
  Bmp24Image image;
  std::wstring error;
  EXPECT_FALSE(pm::ReadBmp24File(dir.WFile(L"missing.bmp"), image, error));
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
  Bmp24Image image;
  std::wstring error;
  ASSERT_TRUE(pm::ReadBmp24File(dir.WFile(L"long.bmp"), image, error));
  EXPECT_EQ(image.rows.size(), 16u);
  EXPECT_EQ(PixelAt(image, 0, 1), std::string("\xFF\x00\x00", 3));
}

}  // namespace
