#pragma once
// Saving a picture into the folder "images" of the instrument's data volume under a name
// the user confirms or edits. The proposal is the prefix and the local time
// ("IMG_20240131_14_05_09"), numbered "_(01)", "_(02)" ... when taken. A name the file
// system refuses or one that is taken brings the entry back; a cancel throws
// utils::UtilsErrorUserAbort, which callers end on quietly.
//
// The file is written under name + ".tmp" and renamed into place, so a failing write
// (a full disc) never leaves a broken picture under the chosen name.

#include <string>

#include "platform/base/CString.h"

namespace utils {

class SaveImageHelper {
 public:
  // Longest name the entry takes.
  static constexpr int kMaxNameLength = 49;
  // The folder of the data volume that receives the pictures.
  static const CString& ImagesFolder();

  SaveImageHelper(const wchar_t* prefix, const CString& extension);
  virtual ~SaveImageHelper() = default;
  SaveImageHelper(const SaveImageHelper&) = delete;
  SaveImageHelper& operator=(const SaveImageHelper&) = delete;

  // With a path: writes there. Without one: asks for the name on the data volume, sets
  // the path to it and writes there. Throws utils::UtilsError (a user abort for a cancel).
  void Save(CString& path);

 protected:
  // Writes the picture at the path; throws utils::UtilsError on failure.
  virtual void WriteFile(const CString& path) = 0;
  // Writes the bytes through path + ".tmp" renamed into place; false (nothing under the
  // ".tmp" left) when that fails.
  static bool WriteBytesSafely(const CString& path, const std::string& bytes);

 private:
  // The full path the user chose in the folder; throws a user abort for a cancel.
  CString AskPath(const CString& folder, const CString& proposal) const;

  CString prefix_;
  CString extension_;
  CString noticeFormat_;
};

}  // namespace utils

// The folder name made a full path on the data volume; throws (the folder emptied) when
// the volume cannot be found.
void FindKt9DiscForImages(CString& folder);
// The name changed to the first of name, name_(01), name_(02) ... that names no file or
// folder in the folder with the extension.
void MakeUniqueImagePath(const CString& folder, CString& name, const CString& extension);
