#pragma once
// A bitmap in its own memory device context, guarded by a critical section so that a
// worker thread may load or change it while the user-interface thread draws it. Every
// operation but CopyRegionTo takes the lock for its whole run. The drawing operations do
// nothing while the buffer is empty.
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

#include <memory>
#include <string>

#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Dc.h"

class BitmapBuffer {
 public:
  BitmapBuffer() = default;
  ~BitmapBuffer();
  BitmapBuffer(const BitmapBuffer&) = delete;
  BitmapBuffer& operator=(const BitmapBuffer&) = delete;

  // A new black bitmap of that size; false (and empty) when it cannot be made.
  bool Create(int width, int height);
  // An uncompressed 24-bit BMP file (bottom-up or top-down); false, and empty, for a
  // file that is missing, of another kind, or whose headers do not fit its bytes.
  bool LoadFromFile(const std::wstring& path);
  // Writes the bitmap as a 24-bit BMP; false when empty or not written completely.
  bool SaveToFile(const std::wstring& path);
  void Release();
  bool IsEmpty();

  // The whole bitmap at a point.
  void BlitTo(CDC* dc, int x, int y);
  void BlitTo(HDC dc, int x, int y);
  void BlitTo(CDC* dc, POINT point) { BlitTo(dc, point.x, point.y); }
  void DrawAtPoint(CDC* dc, POINT point) { BlitTo(dc, point); }
  // The whole bitmap stretched into the rectangle.
  void StretchTo(CDC* dc, const RECT& rect);
  // Stretched, leaving out the pixels of the key colour.
  void DrawTransparent(CDC* dc, const RECT& rect, COLORREF key);
  void DrawTransparentAt(CDC* dc, int x, int y, COLORREF key);
  // A part of the bitmap to the origin of the device context. Takes no lock: the caller
  // holds it (Lock/Unlock) or uses the buffer from one thread only.
  void CopyRegionTo(CDC* dc, const RECT& sourceRect);

  // 0 outside the bitmap or when empty.
  COLORREF GetPixelAt(int x, int y);
  // Ignored outside the bitmap.
  void SetPixelAt(int x, int y, COLORREF colour);
  CSize GetSize();
  // Every pixel that is neither keep nor colour becomes colour.
  void RecolourAllBut(COLORREF keep, COLORREF colour);

  // The memory device context a caller draws the picture into (null when empty). Takes no
  // lock, like CopyRegionTo.
  HDC GetDC() const { return dc_ ? dc_->GetSafeHdc() : nullptr; }

  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

 private:
  void ReleaseLocked();
  // Selects a made bitmap into a new memory device context; false (and empty) on failure.
  bool TakeBitmap(std::unique_ptr<CBitmap> bitmap);

  std::unique_ptr<CDC> dc_;
  std::unique_ptr<CBitmap> bitmap_;
  int width_ = 0;
  int height_ = 0;
  CCriticalSection lock_;
};
