#pragma once
// Imports single files, each announced by a companion file of its name + ".import",
// which is removed once the file is copied.

#include <string>
#include <vector>

#include "projects/LongProcess.h"

namespace m7100 {

inline constexpr wchar_t kImportSuffix[] = L".import";

class ImporterFiles : public LongProcess {
 public:
  // The names are not copied.
  ImporterFiles(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                const std::vector<std::wstring>& names, ILongProcessListener* listener);

  // 0 when all were copied (an existing target is replaced whole, never left in part) and
  // on a cancel; 13 for an empty list; 23 before a file is written when the target lacks
  // room; 12 (InvalidName), nothing copied, when a name is no entry of a folder; else the
  // copy's code.
  int Run() override;

 private:
  std::wstring sourceFolder_;
  std::wstring targetFolder_;
  const std::vector<std::wstring>& names_;
};

}  // namespace m7100
