#include "projects/ImporterFiles.h"

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "projects/CopySteps.h"

namespace m7100 {

ImporterFiles::ImporterFiles(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                             const std::vector<std::wstring>& names, ILongProcessListener* listener)
    : LongProcess(listener), sourceFolder_(sourceFolder), targetFolder_(targetFolder), names_(names) {}

int ImporterFiles::Run() {
  if (!AllPlainNames(names_)) return InvalidName;
  if (listener_) {
    std::uint64_t total = 0;
    for (const std::wstring& name : names_) AddPathSize(total, JoinPath(sourceFolder_, name));
    StartProgress(listener_, total);
  }
  if (names_.empty()) return Unknown;
  for (const std::wstring& name : names_) {
    const std::wstring source = JoinPath(sourceFolder_, name);
    if (!CheckFreeSpace(source, targetFolder_)) return NoSpace;
    // An existing target keeps its content until the copy is whole on the disc; a full
    // disc or a kill never leaves a part of the file under its name.
    const Ret code = CopyFileSafe(source, JoinPath(targetFolder_, name), listener_, &error_);
    if (IsCancelled(listener_)) return NoError;
    if (code != NoError) return code;
    // The announcement may be gone already; the file itself is in place.
    delete_file(nullptr, source + kImportSuffix);
    if (IsCancelled(listener_)) return NoError;
  }
  return NoError;
}

}  // namespace m7100
