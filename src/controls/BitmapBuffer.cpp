/*
 * Holds a picture as a bitmap selected into a memory device context, and keeps the two together
 * with the cached size. Create and LoadFromFile first empty the buffer, then pass a finished
 * bitmap to TakeBitmap, which fills all four members or none. Drawing goes through the device
 * context, while saving and pixel access work directly on the bitmap's surface.
 */
#include "controls/BitmapBuffer.h"

#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

BitmapBuffer::~BitmapBuffer() {
  CSingleLock hold(&lock_, TRUE);
  ReleaseLocked();
}

void BitmapBuffer::ReleaseLocked() {
  // The context still has the bitmap selected, so it must go before the bitmap does. The caller
  // holds the lock, except that nothing here checks it.
  dc_.reset();
  bitmap_.reset();
  width_ = 0;
  height_ = 0;
}

void BitmapBuffer::Release() {
  CSingleLock hold(&lock_, TRUE);
  ReleaseLocked();
}

bool BitmapBuffer::IsEmpty() {
  CSingleLock hold(&lock_, TRUE);
  return dc_ == nullptr;
}

// Expects the lock held and the buffer already released. The members are set only after both
// checks pass, so a failure leaves the buffer empty and the passed bitmap is deleted with its
// pointer.
bool BitmapBuffer::TakeBitmap(std::unique_ptr<CBitmap> bitmap) {
  auto dc = std::make_unique<CDC>();
  BITMAP info;
  if (!dc->CreateCompatibleDC(nullptr) || bitmap->GetBitmap(&info) == 0) return false;
  dc->SelectObject(bitmap.get());
  // The device context goes first when the buffer is released, while the bitmap lives.
  bitmap_ = std::move(bitmap);
  dc_ = std::move(dc);
  // The size comes from the bitmap itself, so created and loaded pictures are measured the same
  // way.
  width_ = info.bmWidth;
  height_ = info.bmHeight;
  return true;
}

bool BitmapBuffer::Create(int width, int height) {
  CSingleLock hold(&lock_, TRUE);
  // The old picture goes before the arguments are checked, so even a call with width 0 empties the
  // buffer.
  ReleaseLocked();
  CDC screen;
  auto bitmap = std::make_unique<CBitmap>();
  if (width < 1 || height < 1 || !screen.CreateCompatibleDC(nullptr) ||
      !bitmap->CreateCompatibleBitmap(&screen, width, height))
    return false;
  return TakeBitmap(std::move(bitmap));
}

bool BitmapBuffer::LoadFromFile(const std::wstring& path) {
  CSingleLock hold(&lock_, TRUE);
  ReleaseLocked();
  pm::Surface surface;
  if (pm::ReadBmp24File(path, surface) != pm::ImageError::None) return false;
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateFromSurface(std::move(surface))) return false;
  return TakeBitmap(std::move(bitmap));
}

bool BitmapBuffer::SaveToFile(const std::wstring& path) {
  // The lock is held while the file is written, so a thread that wants to draw waits for the disk.
  CSingleLock hold(&lock_, TRUE);
  const pm::Surface* surface = bitmap_ ? bitmap_->GetSurface() : nullptr;
  if (surface == nullptr || surface->IsEmpty()) return false;
  return pm::SaveImageFile(*surface, path, pm::ImageFormat::Bmp) == pm::ImageError::None;
}

void BitmapBuffer::BlitTo(CDC* dc, int x, int y) {
  CSingleLock hold(&lock_, TRUE);
  if (dc_ && dc) dc->BitBlt(x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

// Takes no lock itself, since the overload it calls does.
void BitmapBuffer::BlitTo(HDC dc, int x, int y) { BlitTo(CDC::FromHandle(dc), x, y); }

void BitmapBuffer::StretchTo(CDC* dc, const RECT& rect) {
  CSingleLock hold(&lock_, TRUE);
  // The right and bottom edges are exclusive: a rectangle from 10 to 110 is filled 100 pixels
  // wide.
  if (dc_ && dc)
    dc->StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dc_.get(), 0, 0, width_,
                   height_, SRCCOPY);
}

void BitmapBuffer::DrawTransparent(CDC* dc, const RECT& rect, COLORREF key) {
  CSingleLock hold(&lock_, TRUE);
  if (dc_ && dc)
    dc->TransparentBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dc_.get(), 0, 0, width_,
                       height_, key);
}

void BitmapBuffer::DrawTransparentAt(CDC* dc, int x, int y, COLORREF key) {
  CSingleLock hold(&lock_, TRUE);
  if (dc_ && dc) dc->TransparentBlt(x, y, width_, height_, dc_.get(), 0, 0, width_, height_, key);
}

void BitmapBuffer::CopyRegionTo(CDC* dc, const RECT& sourceRect) {
  // Copies without scaling: a source rectangle from (20, 10) to (50, 40) lands as 30 by 30 pixels
  // at (0, 0).
  if (dc_ && dc)
    dc->BitBlt(0, 0, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top, dc_.get(),
               sourceRect.left, sourceRect.top, SRCCOPY);
}

COLORREF BitmapBuffer::GetPixelAt(int x, int y) {
  CSingleLock hold(&lock_, TRUE);
  const pm::Surface* surface = bitmap_ ? bitmap_->GetSurface() : nullptr;
  // The last valid column is the width minus one. The 0 returned outside is also the value of a
  // black pixel, so callers cannot tell the two apart.
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->Width() || y >= surface->Height()) return 0;
  return surface->ColorAt(x, y);
}

void BitmapBuffer::SetPixelAt(int x, int y, COLORREF colour) {
  CSingleLock hold(&lock_, TRUE);
  pm::Surface* surface = bitmap_ ? bitmap_->GetSurface() : nullptr;
  if (surface != nullptr) surface->SetPixelAt(x, y, pm::OpaqueArgb(colour));
}

CSize BitmapBuffer::GetSize() {
  CSingleLock hold(&lock_, TRUE);
  return CSize(width_, height_);
}

void BitmapBuffer::RecolourAllBut(COLORREF keep, COLORREF colour) {
  CSingleLock hold(&lock_, TRUE);
  pm::Surface* surface = bitmap_ ? bitmap_->GetSurface() : nullptr;
  if (surface == nullptr) return;
  const std::uint32_t newArgb = pm::OpaqueArgb(colour);
  for (int y = 0; y < surface->Height(); ++y) {
    std::uint32_t* row = surface->Row(y);
    for (int x = 0; x < surface->Width(); ++x) {
      const COLORREF current = pm::ArgbToColor(row[x]);
      // Pixels are compared as colours but written as opaque ARGB values, which is why the new
      // colour is held in both forms.
      if (current != keep && current != colour) row[x] = newArgb;
    }
  }
}
