#pragma once
// Saving a captured picture: prefix "IMG", the encoder chosen by the file's extension
// (".png", ".jpg", ".bmp"; PNG for any other).

#include "controls/images/SaveImageHelper.h"

namespace pm {
class Surface;
}

namespace utils {

class SaveImageHelperImg : public SaveImageHelper {
 public:
  // The picture is not copied: it must outlive the save.
  SaveImageHelperImg(const pm::Surface& image, const CString& extension);

 protected:
  // Throws utils::UtilsErrorHR when the picture cannot be encoded or written.
  void WriteFile(const CString& path) override;

 private:
  const pm::Surface& image_;
};

}  // namespace utils

// Saves under a name the user confirms on the data volume.
void SaveScreenImage(const pm::Surface& image, const CString& extension);
// Saves at the path, or (empty path) under a name the user confirms, which the path gets.
void SaveWindowImageTo(const pm::Surface& image, const CString& extension, CString& path);
