#pragma once
// Copies named files and folders from one folder into another: a file replaces its
// target only once the copy is complete, a folder is marked until it is complete.

#include <string>
#include <vector>

#include "projects/CopySteps.h"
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

  // A folder among the names is copied with only these entries of it, those it holds: a
  // record goes without what the program keeps beside its files (a header's ".backup", a
  // part a cut save left). A folder holding none of them is passed over like a missing
  // source. Files among the names are copied as they are.
  void CopyOnly(std::vector<std::wstring> entries) { only_ = std::move(entries); }

 private:
  // The paths of the source folder's entries that the copy takes.
  std::vector<std::wstring> TakenFrom(const std::wstring& folder) const;
  std::uint64_t SizeOf(const std::wstring& source) const;
  bool FitsTarget(const std::wstring& source) const;
  CopyStepResult CopyTaken(const std::wstring& source, const std::wstring& target);

  std::wstring sourceFolder_;
  std::wstring targetFolder_;
  const std::vector<std::wstring>& names_;
  int checkFat32_ = 0;
  std::vector<std::wstring> only_;
};

}  // namespace m7100
