/*
 * Owns a list of loaded metafiles and plays one of them by index, with picture 0 standing in for
 * an index past the end.
 */
#include "controls/draw/EmfPictureList.h"

#include "controls/EmfPicture.h"
#include "core/log/Logger.h"

EmfPictureList::EmfPictureList() = default;
EmfPictureList::~EmfPictureList() = default;

bool EmfPictureList::AddFile(const wchar_t* path) {
  auto picture = std::make_unique<EmfPicture>();
  if (!path) return false;
  if (!picture->Load(path)) {
    MainLog.WriteLog(0, L"Error loading picture %s", path);
    return false;
  }
  pictures_.push_back(std::move(picture));
  return true;
}

void EmfPictureList::Clear() {
  pictures_.clear();
  pictures_.shrink_to_fit();
}

// With 3 pictures, i = 2 gives 2 and i = 5 gives 0. The empty list is tested first, as it has no
// picture 0.
int EmfPictureList::PlayedIndex(std::size_t count, unsigned i) {
  if (count == 0) return -1;
  return i < count ? static_cast<int>(i) : 0;
}

void EmfPictureList::Play(CDC* dc, const RECT* rect, unsigned i) {
  const int index = PlayedIndex(pictures_.size(), i);
  if (index >= 0) pictures_[static_cast<std::size_t>(index)]->Play(dc, rect);
}
