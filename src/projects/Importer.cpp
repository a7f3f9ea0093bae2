#include "projects/Importer.h"

#include <algorithm>

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "projects/CopySteps.h"

namespace m7100 {

Importer::Importer(const std::wstring& sourceFolder, const std::wstring& targetFolder, const std::wstring* markerName,
                   const std::vector<WIN32_FIND_DATAW>& entries, ILongProcessListener* listener)
    : LongProcess(listener),
      sourceFolder_(sourceFolder),
      targetFolder_(targetFolder),
      markerName_(markerName),
      entries_(entries) {}

int Importer::Run() {
  const bool plain = std::all_of(entries_.begin(), entries_.end(),
                                 [](const WIN32_FIND_DATAW& entry) { return IsPlainName(entry.cFileName); });
  if (!plain) return InvalidName;
  if (listener_) {
    std::uint64_t total = 0;
    for (const WIN32_FIND_DATAW& entry : entries_) GetDirSize(total, JoinPath(sourceFolder_, entry.cFileName));
    StartProgress(listener_, total);
  }
  if (entries_.empty()) return Unknown;
  for (const WIN32_FIND_DATAW& entry : entries_) {
    const int code = ImportOne(entry.cFileName);
    if (code != NoError && !IsCancelled(listener_)) {
      // The user reads what was not imported beside the reason.
      failureText_ = JoinPath(sourceFolder_, entry.cFileName) + L"\n" + JoinPath(targetFolder_, entry.cFileName);
      return code;
    }
    if (IsCancelled(listener_)) return code;
  }
  return NoError;
}

int Importer::ImportOne(const std::wstring& name) {
  const std::wstring source = JoinPath(sourceFolder_, name);
  const std::wstring target = JoinPath(targetFolder_, name);
  if (!CheckFreeSpace(source, targetFolder_)) return NoSpace;
  // The copy takes the name only when complete and on the disc; an old folder of the name
  // stays whole until then (a full disc or a kill costs only the new copy).
  const CopyStepResult copied = CopyFolderMarked(source, target, listener_, nullptr);
  if (IsCancelled(listener_)) return NoError;
  if (copied.code != NoError) return copied.code;
  if (markerName_) {
    // The copy's marker goes first: while the source's is there the import is still to
    // be made, and making it again puts the copy right.
    Ret code = DeleteFileIn(target, *markerName_);
    if (code != NoError) return code;
    code = DeleteFileIn(source, *markerName_);
    if (code != NoError) return code;
  }
  return NoError;
}

}  // namespace m7100
