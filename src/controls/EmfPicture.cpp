#include "controls/EmfPicture.h"

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace {

// Larger files are no skin pictures; they are refused before they are read.
constexpr std::uint64_t kMaxPictureFileBytes = 256ull << 20;

// Stops at the first pixel whose top byte, the alpha, is not 255. The answer is found once at
// decoding, so drawing need not scan again.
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

std::unique_ptr<CBitmap> DecodePictureFile(const std::wstring& path, bool& opaque) {
  std::string bytes;
  pm::Surface surface;
  if (pm::ReadImageFileBytes(path, kMaxPictureFileBytes, bytes) != pm::ImageError::None ||
      pm::DecodeImage(bytes, surface) != pm::ImageError::None)
    return nullptr;
  // The scan has to come before the surface is moved into the bitmap. When decoding fails above,
  // the caller's flag is not changed.
  opaque = IsOpaque(surface);
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateFromSurface(std::move(surface))) return nullptr;
  return bitmap;
}

void DrawPictureStretched(CDC* dc, CBitmap& image, bool opaque, const RECT& rect) {
  BITMAP info;
  if (dc == nullptr || !image.GetBitmap(&info)) return;
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return;
  CBitmap* previous = source.SelectObject(&image);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (opaque) {
    // Nothing to blend: a plain copy draws the same pixels.
    dc->StretchBlt(rect.left, rect.top, width, height, &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  } else {
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    // 255 adds no fading of the whole picture, so each pixel's own alpha alone decides the blend.
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    dc->AlphaBlend(rect.left, rect.top, width, height, &source, 0, 0, info.bmWidth, info.bmHeight, blend);
  }
  // Takes the caller's image out of the temporary DC, so that it can be selected elsewhere or
  // deleted afterwards.
  source.SelectObject(previous);
}

// Constructor and destructor are defined here because the unique_ptr needs the complete CBitmap to
// delete it, and the header only declares that class.
EmfPicture::EmfPicture() = default;

EmfPicture::~EmfPicture() = default;

std::wstring EmfPicture::StandInPath(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  // A dot before the last slash belongs to a folder name: "skin.v2/logo" becomes
  // "skin.v2/logo.png", while "skin/logo.emf" becomes "skin/logo.png".
  const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + L".png";
}

bool EmfPicture::Load(const wchar_t* path) {
  Delete();
  if (path == nullptr || *path == 0) return false;
  image_ = DecodePictureFile(StandInPath(path), opaque_);
  return image_ != nullptr;
}

int EmfPicture::Play(CDC* dc, const RECT* rect) {
  if (image_ == nullptr || dc == nullptr || rect == nullptr) return 0;
  DrawPictureStretched(dc, *image_, opaque_, *rect);
  return 1;
}

void EmfPicture::Delete() {
  image_.reset();
  opaque_ = false;
}
