#include "projects/Importer.h"

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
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
  if (listener_) {
    std::uint64_t total = 0;
    for (const WIN32_FIND_DATAW& entry : entries_) GetDirSize(total, JoinPath(sourceFolder_, entry.cFileName));
    StartProgress(listener_, total);
  }
  if (entries_.empty()) return Unknown;
  for (const WIN32_FIND_DATAW& entry : entries_) {
    const int code = ImportOne(entry.cFileName);
    if (code != NoError || IsCancelled(listener_)) return code;
  }
  return NoError;
}

int Importer::ImportOne(const std::wstring& name) {
  const std::wstring source = JoinPath(sourceFolder_, name);
  const std::wstring target = JoinPath(targetFolder_, name);
  if (!CheckFreeSpace(source, targetFolder_)) return NoSpace;
  Ret code = PrepareTargetDir(target);
  if (code != NoError) return code;
  bool cancelled = false;
  code = CopyDir(source, target, listener_, nullptr, &cancelled);
  if (cancelled || IsCancelled(listener_)) return NoError;
  if (code != NoError) return code;
  if (markerName_) {
    code = DeleteFileIn(source, *markerName_);
    if (code != NoError) return code;
    code = DeleteFileIn(target, *markerName_);
    if (code != NoError) return code;
  }
  return DeleteErrorMarker(target);
}

}  // namespace m7100
