#pragma once
// A skin picture in memory: a raster image (PNG, JPEG, BMP) or an enhanced metafile; when
// both are held the image is drawn. Pictures of ".bmp" files are drawn with the skin's
// transparent colour left out; other raster pictures are drawn with their own alpha (by a
// plain copy when they have no transparent pixel).
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

#include <memory>
#include <string>

#include "controls/EmfPicture.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

class CDC;
class SkinPicture;

class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Replaces whatever the picture held by the file the source names. False when there is
  // nothing to load (no source, no path: not logged) or the file cannot be read or
  // decoded ("Error loading picture <path>" in the main log); the picture is then empty.
  bool Load(const SkinPicture* source);
  // Replaces whatever the picture held by the raster image (PNG, JPEG, BMP) of the file,
  // drawn with its own alpha. False, logged like Load, when it cannot be read or decoded.
  bool LoadFile(const std::wstring& path);
  // Takes ownership of the metafile; the one held before is deleted unless it is the same.
  void SetMetafile(EmfPicture* metafile);
  // Deletes both images.
  void Clear();

  // Draws the raster image stretched into the rectangle (the key colour left out for a
  // picture from a ".bmp" file), or without one plays the metafile.
  void Draw(CDC* dc, const RECT& rect, COLORREF transparentColour);
  // The same without a key colour.
  void DrawFit(CDC* dc, const RECT& rect);
  // The raster image at the point in its own size; nothing without one (a metafile has no
  // size of its own).
  void DrawAt(CDC* dc, int x, int y);
  // The raster image's size; -1 without one, also when a metafile is held.
  int GetWidth() const;
  int GetHeight() const;

  bool HasMetafile() const { return metafile_ != nullptr; }
  bool HasImage() const { return image_ != nullptr; }
  bool IsBitmapFile() const { return bitmapFile_; }

 private:
  std::unique_ptr<EmfPicture> metafile_;
  std::unique_ptr<CBitmap> image_;
  bool bitmapFile_ = false;
  bool opaque_ = false;  // every pixel of the raster image opaque: drawn by a plain copy

  bool LoadRaster(const std::wstring& path);
};
