#pragma once
// The file of one skin picture: a picture name is looked up in a folder with each of the
// picture file extensions in turn, and the first file that exists is kept.

#include <string>

class SkinPicture {
 public:
  // Extensions in the order they are tried; the kind is the index into this list.
  static constexpr int kExtensionCount = 6;
  static constexpr int kNotFound = kExtensionCount;
  static constexpr int kBmp = 0;
  static constexpr int kEmf = 1;
  static const wchar_t* const kExtensions[kExtensionCount];

  SkinPicture() = default;

  // folder + "/" + name + extension for the first extension whose file exists (the name
  // alone when the folder is empty): kind and path are set and the result is true. When
  // none exists the path is emptied, the kind becomes kNotFound and the result is false.
  bool FindFile(const wchar_t* folder, const wchar_t* name);
  void ClearPath() { path_.clear(); }

  int GetKind() const { return kind_; }
  const std::wstring& GetPath() const { return path_; }
  bool IsFound() const { return !path_.empty(); }

 private:
  int kind_ = 0;
  std::wstring path_;
};
