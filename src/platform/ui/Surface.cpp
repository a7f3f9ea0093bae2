/*
 * Keeps an image as one 16-byte-aligned pixel block with a cairo image surface laid over the same
 * memory, so raw access and cairo drawing reach the same pixels. A null impl_ is the empty state,
 * which the accessors answer with 0, null or CLR_INVALID. Create builds the block and the cairo
 * surface together. Since cairo does not see raw writes, NativeHandle announces them, and Clone
 * flushes cairo before reading the memory directly.
 */
#include "platform/ui/Surface.h"

#include <cairo.h>

#include <cstring>
#include <new>
#include <utility>

#include "platform/ui/Recycling.h"

namespace pm {

struct Surface::Impl {
  // Surfaces of double-buffered paints are made and dropped with every paint.
  static void* operator new(std::size_t) { return SpareBlocks<sizeof(Impl)>::Allocate(); }
  static void operator delete(void* p, std::size_t) { SpareBlocks<sizeof(Impl)>::Free(p); }

  int width = 0;
  int height = 0;
  int stride = 0;
  std::uint32_t* pixels = nullptr;  // owned; cairo only borrows it
  cairo_surface_t* cairo = nullptr;

  ~Impl() {
    // The cairo surface goes first because it still points into pixels.
    if (cairo != nullptr) cairo_surface_destroy(cairo);
    ::operator delete(pixels, std::align_val_t(16), std::nothrow);
  }
};

Surface::Surface() = default;

Surface::Surface(int width, int height, std::uint32_t fill) { Create(width, height, fill); }

// Defaulted here and not in the header, since unique_ptr needs the complete Impl to delete it.
Surface::~Surface() = default;
Surface::Surface(Surface&& other) noexcept = default;
Surface& Surface::operator=(Surface&& other) noexcept = default;

bool Surface::Create(int width, int height, std::uint32_t fill) {
  // The old image is dropped before any check, so each failure below leaves the surface empty.
  impl_.reset();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  auto impl = std::make_unique<Impl>();
  impl->width = width;
  impl->height = height;
  impl->stride = width * 4;  // a multiple of 4 bytes is all cairo asks of ARGB32
  const std::size_t bytes = static_cast<std::size_t>(impl->stride) * static_cast<std::size_t>(height);
  impl->pixels = static_cast<std::uint32_t*>(::operator new(bytes, std::align_val_t(16), std::nothrow));
  if (impl->pixels == nullptr) return false;
  impl->cairo = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(impl->pixels),
                                                    CAIRO_FORMAT_ARGB32, width, height, impl->stride);
  // Cairo reports failure through an error surface, not a null pointer; the local impl then frees
  // both it and the pixels.
  if (cairo_surface_status(impl->cairo) != CAIRO_STATUS_SUCCESS) return false;
  // Must come before Fill, which does nothing while impl_ is null.
  impl_ = std::move(impl);
  Fill(fill);
  return true;
}

void Surface::Reset() { impl_.reset(); }

Surface Surface::Clone() const {
  Surface copy;
  if (IsEmpty()) return copy;
  if (!copy.Create(Width(), Height(), 0)) return copy;
  cairo_surface_flush(impl_->cairo);
  // One copy is enough: equal widths give equal strides, with no padding between rows.
  std::memcpy(copy.impl_->pixels, impl_->pixels,
              static_cast<std::size_t>(impl_->stride) * static_cast<std::size_t>(impl_->height));
  return copy;
}

bool Surface::IsEmpty() const { return !impl_; }
int Surface::Width() const { return impl_ ? impl_->width : 0; }
int Surface::Height() const { return impl_ ? impl_->height : 0; }
int Surface::Stride() const { return impl_ ? impl_->stride : 0; }

std::uint32_t* Surface::Row(int y) {
  if (!impl_ || y < 0 || y >= impl_->height) return nullptr;
  // Stepping by width works only because stride is exactly width * 4.
  return impl_->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(impl_->width);
}

const std::uint32_t* Surface::Row(int y) const {
  if (!impl_ || y < 0 || y >= impl_->height) return nullptr;
  return impl_->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(impl_->width);
}

std::uint32_t Surface::PixelAt(int x, int y) const {
  const std::uint32_t* row = Row(y);
  if (row == nullptr || x < 0 || x >= impl_->width) return 0;
  return row[x];
}

void Surface::SetPixelAt(int x, int y, std::uint32_t argb) {
  std::uint32_t* row = Row(y);
  if (row == nullptr || x < 0 || x >= impl_->width) return;
  row[x] = argb;
}

COLORREF Surface::ColorAt(int x, int y) const {
  // Checked here as well because PixelAt's 0 for a point outside would turn into black.
  if (!impl_ || y < 0 || y >= impl_->height || x < 0 || x >= impl_->width) return CLR_INVALID;
  return ArgbToColor(PixelAt(x, y));
}

void Surface::Fill(std::uint32_t argb) {
  if (!impl_) return;
  const std::size_t count = static_cast<std::size_t>(impl_->width) * static_cast<std::size_t>(impl_->height);
  std::uint32_t* p = impl_->pixels;
  for (std::size_t i = 0; i < count; ++i) p[i] = argb;
}

void* Surface::NativeHandle() const {
  if (!impl_) return nullptr;
  // Raw writes may have happened since cairo last looked.
  cairo_surface_mark_dirty(impl_->cairo);
  return impl_->cairo;
}

std::uint32_t PremultipliedArgb(COLORREF c, BYTE alpha) {
  // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
  auto mul = [alpha](unsigned v) { return (v * alpha + 127) / 255; };
  return (static_cast<std::uint32_t>(alpha) << 24) | (mul(GetRValue(c)) << 16) | (mul(GetGValue(c)) << 8) |
         mul(GetBValue(c));
}

COLORREF ArgbToColor(std::uint32_t argb) {
  const unsigned a = argb >> 24;
  unsigned r = (argb >> 16) & 0xFF;
  unsigned g = (argb >> 8) & 0xFF;
  unsigned b = argb & 0xFF;
  // Fully transparent pixels hold no colour to recover, and dividing by a would fail.
  if (a == 0) return RGB(0, 0, 0);
  if (a != 255) {
    // Rounded division by alpha; 100 at alpha 128 gives 25564 / 128 = 199, so a round trip from
    // 200 can lose a step.
    r = (r * 255 + a / 2) / a;
    g = (g * 255 + a / 2) / a;
    b = (b * 255 + a / 2) / a;
    // A channel larger than its alpha is not valid premultiplied data and would overflow the byte:
    // 200 at alpha 100 gives 510.
    if (r > 255) r = 255;
    if (g > 255) g = 255;
    if (b > 255) b = 255;
  }
  return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

}  // namespace pm
