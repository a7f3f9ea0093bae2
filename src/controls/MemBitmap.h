#pragma once
// A skin picture rendered once into a memory device context at a fixed size, so that
// buttons and key labels draw it with one block copy on every paint.
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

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
