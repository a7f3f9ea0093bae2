#pragma once
// Metafile pictures played into rectangles by index (level graphs, the main window).

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

class CDC;
class EmfPicture;

class EmfPictureList {
 public:
  EmfPictureList();
  ~EmfPictureList();
  EmfPictureList(const EmfPictureList&) = delete;
  EmfPictureList& operator=(const EmfPictureList&) = delete;

  // Appends the picture of the file when it loads; false (nothing appended) otherwise.
  bool AddFile(const wchar_t* path);
  void Clear();
  // Plays picture i, or picture 0 when i is not below the count; nothing for an empty list.
  void Play(CDC* dc, const RECT* rect, unsigned i);
  std::size_t Count() const { return pictures_.size(); }
  // The picture Play(i) plays; -1 for an empty list.
  static int PlayedIndex(std::size_t count, unsigned i);

 private:
  std::vector<std::unique_ptr<EmfPicture>> pictures_;
};
