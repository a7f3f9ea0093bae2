#include "projects/Copier.h"

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "projects/CopySteps.h"

namespace m7100 {

Copier::Copier(const std::wstring& sourceFolder, const std::wstring& targetFolder,
               const std::vector<std::wstring>& names, int checkFat32, ILongProcessListener* listener)
    : LongProcess(listener),
      sourceFolder_(sourceFolder),
      targetFolder_(targetFolder),
      names_(names),
      checkFat32_(checkFat32) {}

int Copier::Run() {
  if (!AllPlainNames(names_)) return InvalidName;
  if (listener_) {
    std::uint64_t total = 0;
    for (const std::wstring& name : names_) AddPathSize(total, JoinPath(sourceFolder_, name));
    StartProgress(listener_, total);
  }
  if (names_.empty()) return Unknown;
  int result = Unknown;
  for (const std::wstring& name : names_) {
    const std::wstring source = JoinPath(sourceFolder_, name);
    if (!FileExists(source)) continue;
    if ((checkFat32_ != 0 && !FitsFat32(source)) || !CheckFreeSpace(source, targetFolder_)) return NoSpace;
    const CopyStepResult step = CopyEntry(source, JoinPath(targetFolder_, name), listener_, &error_);
    if (step.code != NoError) return step.code;
    if (IsCancelled(listener_)) return NoError;
    result = NoError;
  }
  return result;
}

}  // namespace m7100
