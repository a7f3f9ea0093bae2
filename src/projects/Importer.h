#pragma once
// Imports whole folders found in an import folder into a target folder; each copied
// folder is marked until it is complete.

#include <string>
#include <vector>

#include "platform/base/FileFind.h"
#include "projects/LongProcess.h"

namespace m7100 {

class Importer : public LongProcess {
 public:
  // The entries (a folder listing; only the names are used) and the marker name are
  // not copied. With a marker name, that file is removed from the source and from the
  // copy of each folder.
  Importer(const std::wstring& sourceFolder, const std::wstring& targetFolder, const std::wstring* markerName,
           const std::vector<WIN32_FIND_DATAW>& entries, ILongProcessListener* listener);

  // 0 when all were imported and on a cancel; 13 for an empty list; 23 before an entry is
  // written when the target lacks room; 12 (InvalidName), nothing copied, when an entry's
  // name is no entry of a folder; else the code of the first failing step.
  int Run() override;

 private:
  int ImportOne(const std::wstring& name);

  std::wstring sourceFolder_;
  std::wstring targetFolder_;
  const std::wstring* markerName_;
  const std::vector<WIN32_FIND_DATAW>& entries_;
};

}  // namespace m7100
