#pragma once
// The holder of an enhanced metafile picture, over the platform's metafile calls. This
// port does not decode metafiles: opening one fails (with a log line), so that its users
// fall back to drawing without the picture.

#include "platform/base/WinTypes.h"
#include "platform/ui/ImageFile.h"

class CDC;

class EmfPicture {
 public:
  EmfPicture() = default;
  ~EmfPicture() { Delete(); }
  EmfPicture(const EmfPicture&) = delete;
  EmfPicture& operator=(const EmfPicture&) = delete;

  // Deletes the held metafile, then opens the file; false when it cannot be used.
  bool Load(const wchar_t* path);
  // Plays the metafile into the rectangle; 0 without one.
  int Play(CDC* dc, const RECT* rect);
  void Delete();
  bool IsLoaded() const { return metafile_ != nullptr; }

 private:
  HENHMETAFILE metafile_ = nullptr;
};
