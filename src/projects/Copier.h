#pragma once
// Copies named files and folders from one folder into another: a file replaces its
// target only once the copy is complete, a folder is marked until it is complete.

#include <string>
#include <vector>

#include "projects/LongProcess.h"

namespace m7100 {

class Copier : public LongProcess {
 public:
  // The names are not copied: the list must outlive the job. With checkFat32, a source
  // holding a file too large for a FAT32 volume is refused.
  Copier(const std::wstring& sourceFolder, const std::wstring& targetFolder, const std::vector<std::wstring>& names,
         int checkFat32, ILongProcessListener* listener);

  // 0 when at least one listed source existed and all existing ones were copied (and on
  // a cancel); 13 for an empty list or when no source existed; 23 before anything of an
  // entry is written when the target lacks room or the entry fails the FAT32 check; else
  // the code of the first failing step; 12 (InvalidName), nothing copied, when a name is
  // no entry of a folder.
  int Run() override;

 private:
  std::wstring sourceFolder_;
  std::wstring targetFolder_;
  const std::vector<std::wstring>& names_;
  int checkFat32_ = 0;
};

}  // namespace m7100
