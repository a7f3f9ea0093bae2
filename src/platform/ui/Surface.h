#pragma once
// An owned 32-bit image: ARGB premultiplied, top-down rows, one uint32_t per pixel
// (alpha in the top byte). Every device context draws into one of these; a bitmap
// selected into a memory DC owns one, a display owns the one windows paint into.

#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"

namespace pm {

class Surface {
 public:
  // Largest width and height accepted (decoded pictures are capped to this as well).
  static constexpr int kMaxSide = 16384;
  static constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

  Surface();
  // Makes a surface of that size filled with the value; empty when a side is below 1,
  // above kMaxSide or the memory cannot be had.
  Surface(int width, int height, std::uint32_t fill = kOpaqueBlack);
  ~Surface();
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Replaces the contents by a new image of that size; false (and empty) on failure.
  bool Create(int width, int height, std::uint32_t fill = kOpaqueBlack);
  void Reset();
  Surface Clone() const;

  bool IsEmpty() const;
  int Width() const;
  int Height() const;
  int Stride() const;  // bytes per row

  std::uint32_t* Row(int y);
  const std::uint32_t* Row(int y) const;

  // Raw premultiplied value; 0 outside the image.
  std::uint32_t PixelAt(int x, int y) const;
  // Ignored outside the image.
  void SetPixelAt(int x, int y, std::uint32_t argb);
  // The colour of a pixel with premultiplication undone (alpha dropped); CLR_INVALID outside.
  COLORREF ColorAt(int x, int y) const;
  void Fill(std::uint32_t argb);

  // For platform .cpp files only: the cairo_surface_t* behind the image (null when empty).
  // Raw writes through Row()/SetPixelAt() are announced to cairo by the next
  // NativeHandle() call, so drawing code needs no extra step.
  void* NativeHandle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Opaque premultiplied value of a colour.
constexpr std::uint32_t OpaqueArgb(COLORREF c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
// Premultiplied value of a colour at the given alpha.
std::uint32_t PremultipliedArgb(COLORREF c, BYTE alpha);
// Colour of a premultiplied value (premultiplication undone, alpha dropped).
COLORREF ArgbToColor(std::uint32_t argb);

}  // namespace pm

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
