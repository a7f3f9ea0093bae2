#pragma once
// The holder of an enhanced metafile picture. Metafiles are not decoded in this port:
// loading one always fails, so that its users fall back to drawing without the picture.

#include "platform/base/WinTypes.h"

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
  void Delete() { loaded_ = false; }
  bool IsLoaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};
