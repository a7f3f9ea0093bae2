#pragma once
// A picture loaded from a file (PNG, JPEG, BMP) with a placement rectangle and a loaded flag.

#include <memory>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace Gdiplus {
class Bitmap;
}

class FileImage {
 public:
  FileImage();
  ~FileImage();
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  // False, with "Error while loading image: <path> / <status> / <text>" in the main log, for
  // a missing or unreadable picture.
  bool Load(const CString& path);
  // Empties the placement; loads the first path when it exists, else (or when that fails)
  // the fallback.
  bool LoadWithFallback(const CString& path, const CString& fallbackPath);
  bool IsLoaded() const { return loaded_; }
  void SetPlacement(const RECT& rect) { placement_ = rect; }
  const RECT& GetPlacement() const { return placement_; }
  Gdiplus::Bitmap* GetBitmap() const { return bitmap_.get(); }

 private:
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  RECT placement_{};
  bool loaded_ = false;
};
