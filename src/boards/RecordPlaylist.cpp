#include "boards/RecordPlaylist.h"

#include <algorithm>

#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileFinder.h"
#include "projects/ProjectRecorder.h"

RecordPlaylist::RecordPlaylist() : RecordPlaylist(AppPaths::Get().RecorderDir) {}

RecordPlaylist::RecordPlaylist(const std::wstring& folder) : folder_(folder) { Load(); }

void RecordPlaylist::Load() {
  files_.clear();
  next_ = 0;
  for (FileFinder finder(folder_, L"*"); finder.IsValid(); finder.Next()) {
    m7100::ProjectRecorder project;
    const std::wstring name = finder.GetName();
    if (project.Open(folder_, name) == m7100::NoError && project.HasData()) files_.push_back(name);
    project.Close();
  }
  std::sort(files_.begin(), files_.end());
}

bool RecordPlaylist::Next() {
  if (!stop_ && next_ < files_.size()) {
    GetInstrument().SetRecSource(folder_, files_[next_++], RecordPlayer::kFromBeginning);
    return true;
  }
  stop_ = false;
  return false;
}
