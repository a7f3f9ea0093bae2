#include "controls/EmfPicture.h"

#include "platform/ui/Dc.h"

bool EmfPicture::Load(const wchar_t* path) {
  Delete();
  metafile_ = GetEnhMetaFileW(path);
  return metafile_ != nullptr;
}

int EmfPicture::Play(CDC* dc, const RECT* rect) {
  if (metafile_ == nullptr || dc == nullptr) return 0;
  return PlayEnhMetaFile(dc->GetSafeHdc(), metafile_, rect);
}

void EmfPicture::Delete() {
  if (metafile_ != nullptr) DeleteEnhMetaFile(metafile_);
  metafile_ = nullptr;
}
