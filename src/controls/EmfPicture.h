#pragma once
// The holder of an enhanced metafile picture. This port does not decode metafiles: a
// metafile "x.emf" is drawn from the raster image "x.png" beside it, which the skin ships
// for every metafile it uses, and played stretched into the rectangle. Without that image
// the metafile cannot be used (its users then draw without the picture).

#include <memory>
#include <string>

#include "platform/base/WinTypes.h"

class CBitmap;
class CDC;

class EmfPicture {
 public:
  EmfPicture();
  ~EmfPicture();
  EmfPicture(const EmfPicture&) = delete;
  EmfPicture& operator=(const EmfPicture&) = delete;

  // Deletes the held picture, then opens the image that stands for the file; false when
  // there is none or it cannot be decoded.
  bool Load(const wchar_t* path);
  // Draws the picture stretched into the rectangle; 0 without one.
  int Play(CDC* dc, const RECT* rect);
  void Delete();
  bool IsLoaded() const { return image_ != nullptr; }

  // The raster image that stands for a metafile: the name with ".png" for its extension.
  static std::wstring StandInPath(const std::wstring& path);

 private:
  std::unique_ptr<CBitmap> image_;
  bool opaque_ = false;
};

// Raster pictures (PNG, JPEG, BMP) for the picture holders: decoded whole (null when the file
// cannot be read or decoded; nothing is logged), and drawn stretched into a rectangle with
// their own alpha.
std::unique_ptr<CBitmap> DecodePictureFile(const std::wstring& path, bool& opaque);
void DrawPictureStretched(CDC* dc, CBitmap& image, bool opaque, const RECT& rect);
