#include "controls/Picture.h"

#include <string>

#include "controls/SkinPicture.h"
#include "core/log/Logger.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace {

// Larger files are no skin pictures; they are refused before they are read.
constexpr std::uint64_t kMaxPictureFileBytes = 256ull << 20;

// Decodes the file without logging: the caller writes the one line of a failure.
std::unique_ptr<CBitmap> DecodeRaster(const std::wstring& path) {
  std::string bytes;
  pm::Surface surface;
  if (pm::ReadImageFileBytes(path, kMaxPictureFileBytes, bytes) != pm::ImageError::None ||
      pm::DecodeImage(bytes, surface) != pm::ImageError::None)
    return nullptr;
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateFromSurface(std::move(surface))) return nullptr;
  return bitmap;
}

bool IsOpaque(const pm::Surface& surface) {
  for (int y = 0; y < surface.Height(); ++y) {
    const std::uint32_t* row = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      if ((row[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;

void Picture::Clear() {
  metafile_.reset();
  image_.reset();
  opaque_ = false;
}

void Picture::SetMetafile(EmfPicture* metafile) {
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
  image_ = DecodeRaster(path);
  if (!image_) return false;
  opaque_ = IsOpaque(*image_->GetSurface());
  return true;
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
  if (metafile_) {
    metafile_->Play(dc, &rect);
    return;
  }
  if (!image_) return;
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return;
  CBitmap* previous = source.SelectObject(image_.get());
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (bitmapFile_) {
    dc->TransparentBlt(rect.left, rect.top, width, height, &source, 0, 0, GetWidth(), GetHeight(), transparentColour);
  } else if (opaque_) {
    // Nothing to blend: a plain copy draws the same pixels.
    dc->StretchBlt(rect.left, rect.top, width, height, &source, 0, 0, GetWidth(), GetHeight(), SRCCOPY);
  } else {
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    dc->AlphaBlend(rect.left, rect.top, width, height, &source, 0, 0, GetWidth(), GetHeight(), blend);
  }
  source.SelectObject(previous);
}
