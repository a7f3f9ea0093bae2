#pragma once
// Deletes named entries (files or whole folders) from up to two folders, each by the
// safe delete of the file layer.

#include <string>
#include <vector>

#include "projects/LongProcess.h"

namespace m7100 {

class Deleter : public LongProcess {
 public:
  // The folders and the names are not copied; a null or empty folder is passed over.
  Deleter(const std::wstring* firstFolder, const std::wstring* secondFolder, const std::vector<std::wstring>& names,
          ILongProcessListener* listener);

  // 0 when everything named is gone (a missing entry counts as gone) and on a cancel;
  // 12 (InvalidName), nothing deleted, when a name is no entry of a folder ("", ".",
  // "..", a path); else the code of the first failing delete, which stops the job: the
  // failure text then names what is left (the entry that failed, whole or in part, and
  // those after it).
  int Run() override;

 private:
  void TellWhatIsLeft(std::size_t failed, bool inPart);
  // The folders that are set and not empty.
  std::vector<const std::wstring*> Folders() const;

  const std::wstring* firstFolder_;
  const std::wstring* secondFolder_;
  const std::vector<std::wstring>& names_;
};

}  // namespace m7100
