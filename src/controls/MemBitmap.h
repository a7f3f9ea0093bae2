#pragma once
// A skin picture rendered once into a memory device context at a fixed size, so that
// buttons and key labels draw it with one block copy on every paint.

#include "platform/ui/Dc.h"

class SkinPicture;

class MemBitmap : public CDC {
 public:
  MemBitmap() = default;
  ~MemBitmap() override;

  // Renders the picture: a raster picture at its own size, a metafile at the given size,
  // on the background brush (none: not painted), flipped left to right when mirror is 1.
  // A picture that does not load leaves the object empty.
  void Load(const SkinPicture* source, int width, int height, CBrush* background, int mirror);
  // Unscaled when the rectangle has the bitmap's size; otherwise stretched in the classic
  // looks, and centred unscaled on the panel background (cut to the rectangle) in the new.
  void Draw(CDC* target, const RECT& rect);
  void Release();

  bool IsEmpty() const { return m_bitmap.GetSafeHandle() == nullptr; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

 private:
  void MirrorHorizontally();

  CBitmap m_bitmap;
  int m_width = 0;
  int m_height = 0;
};
