/*
 * Builds a sorted list of replayable recordings by opening each entry of the folder once, then
 * hands them to the instrument one per call of Next.
 */
#include "boards/RecordPlaylist.h"

#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileFinder.h"
#include "core/text/TextHelpers.h"
#include "projects/ProjectRecorder.h"

RecordPlaylist::RecordPlaylist() : RecordPlaylist(AppPaths::Get().RecorderDir) {}

RecordPlaylist::RecordPlaylist(const std::wstring& folder) : folder_(folder) { Load(); }

void RecordPlaylist::Load() {
  files_.clear();
  // Only the place in the list is reset; a pending stop stays in force.
  next_ = 0;
  std::vector<CString> names;
  for (FileFinder finder(folder_, L"*"); finder.IsValid(); finder.Next()) {
    m7100::ProjectRecorder project;
    const std::wstring name = finder.GetName();
    if (project.Open(folder_, name) == m7100::NoError && project.HasData()) names.emplace_back(name.c_str());
    project.Close();
  }
  // The order the user sees the recordings listed in everywhere else.
  SortTexts(names);
  for (const CString& name : names) files_.push_back(name.str());
}

bool RecordPlaylist::Next() {
  if (!stop_ && next_ < files_.size()) {
    GetInstrument().SetRecSource(folder_, files_[next_++], RecordPlayer::kFromBeginning);
    return true;
  }
  // A stop costs one call and keeps the place: stopped after the first of three files, Next gives
  // false once and then goes on with the second.
  stop_ = false;
  return false;
}
