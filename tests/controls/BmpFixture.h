#pragma once
// Writes small 24-bit BMP files byte by byte for the picture tests, independently of the
// program's own writer.

#include <cstdint>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/base/WinTypes.h"

namespace pm::test {

inline void PutLe(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Pixels top-down, row after row. A positive stored height makes a bottom-up file.
inline std::string MakeBmp24(int width, int height, const std::vector<COLORREF>& pixels, bool bottomUp = true) {
  const int stride = (width * 3 + 3) & ~3;
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  PutLe(s, 2, 54u + static_cast<std::uint32_t>(stride * height), 4);
  PutLe(s, 10, 54, 4);
  PutLe(s, 14, 40, 4);
  PutLe(s, 18, static_cast<std::uint32_t>(width), 4);
  PutLe(s, 22, static_cast<std::uint32_t>(bottomUp ? height : -height), 4);
  PutLe(s, 26, 1, 2);
  PutLe(s, 28, 24, 2);
  for (int row = 0; row < height; ++row) {
    const int y = bottomUp ? height - 1 - row : row;
    std::string line(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixels[static_cast<std::size_t>(y * width + x)];
      line[static_cast<std::size_t>(3 * x)] = static_cast<char>(GetBValue(c));
      line[static_cast<std::size_t>(3 * x + 1)] = static_cast<char>(GetGValue(c));
      line[static_cast<std::size_t>(3 * x + 2)] = static_cast<char>(GetRValue(c));
    }
    s += line;
  }
  return s;
}

// A picture whose left half is one colour and right half another.
inline std::string MakeHalvesBmp(int width, int height, COLORREF left, COLORREF right) {
  std::vector<COLORREF> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = x < width / 2 ? left : right;
  return MakeBmp24(width, height, pixels);
}

}  // namespace pm::test
