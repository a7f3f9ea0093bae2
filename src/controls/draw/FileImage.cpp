/*
 * Loads a picture from disk, optionally with a second path to fall back on, and logs the reason
 * when a load fails.
 */
#include "controls/draw/FileImage.h"

#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "platform/ui/Gdiplus.h"

namespace {
const wchar_t* StatusText(Gdiplus::Status status) {
  switch (status) {
    case Gdiplus::FileNotFound: return L"The file was not found.";
    case Gdiplus::UnknownImageFormat: return L"The file is no picture of a known format.";
    case Gdiplus::OutOfMemory: return L"Not enough memory.";
    case Gdiplus::InvalidParameter: return L"The picture could not be read.";
    case Gdiplus::AccessDenied: return L"Access is denied.";
    default: return L"The picture could not be loaded.";
  }
}
}  // namespace

FileImage::FileImage() = default;
FileImage::~FileImage() = default;

bool FileImage::Load(const CString& path) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(path.GetString());
  // The constructor returns no result, so failure is read from the status; a bitmap without a
  // surface counts as failed too.
  Gdiplus::Status status = bitmap->GetLastStatus();
  if (status == Gdiplus::Ok && !bitmap->GetSurface()) status = Gdiplus::GenericError;
  if (status != Gdiplus::Ok) {
    MainLog.WriteLog(0, L"Error while loading image: %s / %x / %s", path, static_cast<unsigned>(status),
                     StatusText(status));
    // A failed load also drops the picture loaded earlier, so loaded_ and bitmap_ agree.
    bitmap_.reset();
    loaded_ = false;
    return false;
  }
  bitmap_ = std::move(bitmap);
  loaded_ = true;
  return true;
}

bool FileImage::LoadWithFallback(const CString& path, const CString& fallbackPath) {
  placement_ = RECT{};
  // The existence test keeps a missing first file out of the error log; only a file that exists
  // but fails is logged before the fallback.
  if (PathExists(path.GetString()) && Load(path)) return true;
  return Load(fallbackPath);
}
