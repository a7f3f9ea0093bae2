/*
 * Finds the file for a picture name by trying the extensions in list order, so with both a ".bmp"
 * and a ".png" of that name the ".bmp" is taken.
 */
#include "controls/SkinPicture.h"

#include "core/fs/Paths.h"

const wchar_t* const SkinPicture::kExtensions[kExtensionCount] = {L".bmp", L".emf", L".png",
                                                                  L".jpg", L".jpeg", L".gif"};

bool SkinPicture::FindFile(const wchar_t* folder, const wchar_t* name) {
  const std::wstring base = JoinPath(folder ? folder : L"", name ? name : L"");
  for (int kind = 0; kind < kExtensionCount; ++kind) {
    std::wstring path = base + kExtensions[kind];
    if (FileExists(path)) {
      kind_ = kind;
      path_ = std::move(path);
      return true;
    }
  }
  path_.clear();
  kind_ = kNotFound;
  return false;
}
