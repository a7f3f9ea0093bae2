/*
 * Supplies the picture bytes for the base class's save sequence: Save settles the path and calls
 * WriteFile, which encodes in memory before it writes. The free functions make one helper per
 * save, so the surface is borrowed only for that call.
 */
#include "controls/images/SaveImageHelperImg.h"

#include <string>

#include "core/fs/UtilsError.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr int kJpegQuality = 90;
constexpr HRESULT kEncodeFailed = static_cast<HRESULT>(0x80004005);  // E_FAIL

bool Encode(const pm::Surface& image, pm::ImageFormat format, std::string& bytes) {
  switch (format) {
    case pm::ImageFormat::Jpeg:
      return pm::EncodeJpeg(image, kJpegQuality, bytes);
    case pm::ImageFormat::Bmp:
      return pm::EncodeBmp24(image, bytes);
    default:
      return pm::EncodePng(image, bytes);
  }
}

}  // namespace

namespace utils {

SaveImageHelperImg::SaveImageHelperImg(const pm::Surface& image, const CString& extension)
    : SaveImageHelper(L"IMG", extension), image_(image) {}

void SaveImageHelperImg::WriteFile(const CString& path) {
  CString text, logText;
  text.Format(L"%s (%s)", g_TextsMessages.ErrSaveImage, path);
  logText.Format(L"Error while saving image (%s)", path);
  std::string bytes;
  // An empty picture skips the encoder, and both failures end here before a file is written. The
  // format follows the final path, not the extension given to the constructor.
  if (image_.IsEmpty() || !Encode(image_, pm::ImageFormatFromName(path.str()), bytes))
    throw UtilsErrorHR(text, logText, kEncodeFailed);
  // The disc's own reason: a full disc or a read-only folder is told as such.
  if (!WriteBytesSafely(path, bytes)) throw UtilsErrorWinError::FromLastError(text, logText);
}

}  // namespace utils

void SaveScreenImage(const pm::Surface& image, const CString& extension) {
  // The empty path is what makes Save ask for a name.
  CString path;
  SaveWindowImageTo(image, extension, path);
}

void SaveWindowImageTo(const pm::Surface& image, const CString& extension, CString& path) {
  utils::SaveImageHelperImg helper(image, extension);
  helper.Save(path);
}
