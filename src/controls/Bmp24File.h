#pragma once
// Uncompressed 24-bit BMP files as the bitmap buffer reads and writes them: a 14-byte
// file header, a 40-byte (or longer) info header and rows of blue, green, red bytes,
// each row padded to four bytes. Every size in a header is checked against the bytes
// the file really holds before anything is read.

#include <cstdint>
#include <string>
#include <vector>

namespace pm {

struct Bmp24Image {
  int width = 0;
  int height = 0;
  // Rows top-down, each of Bmp24Stride(width) bytes: blue, green, red per pixel.
  std::vector<std::uint8_t> rows;
};

// Largest width and height accepted, as for every decoded picture.
inline constexpr int kBmp24MaxSide = 16384;
inline constexpr std::uint32_t kBmp24HeaderBytes = 54;

// Bytes of one stored row: 3 per pixel, rounded up to a multiple of 4.
std::uint32_t Bmp24Stride(int width);

// Reads a 24-bit uncompressed BMP with one plane; bottom-up and top-down files are both
// accepted (a negative height). False, with `error` naming the reason, for a file that
// cannot be read, a wrong type, bit count, compression or plane count, a width or
// height of 0 or above kBmp24MaxSide, a pixel offset below 54 or beyond the file, or
// fewer pixel bytes in the file than width and height need.
bool ReadBmp24File(const std::wstring& path, Bmp24Image& image, std::wstring& error);

// Writes the image bottom-up with a 54-byte header (pixel offset 54, file size = pixel
// bytes + 54). The file is created or truncated. True only when all three parts were
// written completely.
bool WriteBmp24File(const std::wstring& path, const Bmp24Image& image);

}  // namespace pm
