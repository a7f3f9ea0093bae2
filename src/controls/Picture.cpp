/*
 * Loads one picture file into either a raster image or a metafile and draws what it holds. Both
 * loaders clear the old content first, so a failed load leaves no earlier picture behind. The
 * drawing methods try the raster image first; only Draw uses the key colour, and only for a ".bmp"
 * file.
 */
#include "controls/Picture.h"

#include <string>

#include "controls/SkinPicture.h"
#include "core/log/Logger.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

Picture::Picture() = default;
Picture::~Picture() = default;

void Picture::Clear() {
  metafile_.reset();
  image_.reset();
  opaque_ = false;
}

void Picture::SetMetafile(EmfPicture* metafile) {
  // Resetting to the pointer already held would delete the metafile and keep a dangling pointer,
  // hence the test.
  if (metafile != metafile_.get()) metafile_.reset(metafile);
}

bool Picture::Load(const SkinPicture* source) {
  Clear();
  if (source == nullptr || source->GetPath().empty()) return false;
  const std::wstring& path = source->GetPath();
  bitmapFile_ = source->GetKind() == SkinPicture::kBmp;
  if (source->GetKind() == SkinPicture::kEmf) {
    SetMetafile(new EmfPicture());
    if (metafile_->Load(path.c_str())) return true;
  } else if (LoadRaster(path)) {
    return true;
  }
  MainLog.WriteLog(0, L"Error loading picture %s", path);
  // Drops the metafile object that was stored before its load failed, so HasMetafile turns false.
  Clear();
  return false;
}

bool Picture::LoadFile(const std::wstring& path) {
  Clear();
  bitmapFile_ = false;
  if (LoadRaster(path)) return true;
  MainLog.WriteLog(0, L"Error loading picture %s", path);
  return false;
}

bool Picture::LoadRaster(const std::wstring& path) {
  image_ = DecodePictureFile(path, opaque_);
  return image_ != nullptr;
}

int Picture::GetWidth() const {
  BITMAP info;
  return image_ && image_->GetBitmap(&info) ? info.bmWidth : -1;
}

int Picture::GetHeight() const {
  BITMAP info;
  return image_ && image_->GetBitmap(&info) ? info.bmHeight : -1;
}

void Picture::Draw(CDC* dc, const RECT& rect, COLORREF transparentColour) {
  if (dc == nullptr) return;
  if (!image_) {
    if (metafile_) metafile_->Play(dc, &rect);
    return;
  }
  if (!bitmapFile_) {
    DrawPictureStretched(dc, *image_, opaque_, rect);
    return;
  }
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return;
  CBitmap* previous = source.SelectObject(image_.get());
  dc->TransparentBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &source, 0, 0, GetWidth(),
                     GetHeight(), transparentColour);
  // The image must leave the temporary context before that is destroyed, because a bitmap can be
  // selected into only one context at a time.
  source.SelectObject(previous);
}

void Picture::DrawFit(CDC* dc, const RECT& rect) {
  if (dc == nullptr) return;
  if (image_) {
    DrawPictureStretched(dc, *image_, opaque_, rect);
  } else if (metafile_) {
    metafile_->Play(dc, &rect);
  }
}

void Picture::DrawAt(CDC* dc, int x, int y) {
  if (dc == nullptr || !image_) return;
  // The rectangle has exactly the image's size, so nothing is scaled: a 32 by 16 image at (10, 5)
  // fills 10 to 42 and 5 to 21.
  DrawPictureStretched(dc, *image_, opaque_, RECT{x, y, x + GetWidth(), y + GetHeight()});
}
