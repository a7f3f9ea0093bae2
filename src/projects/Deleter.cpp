#include "projects/Deleter.h"

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "projects/CopySteps.h"

namespace m7100 {

Deleter::Deleter(const std::wstring* firstFolder, const std::wstring* secondFolder,
                 const std::vector<std::wstring>& names, ILongProcessListener* listener)
    : LongProcess(listener), firstFolder_(firstFolder), secondFolder_(secondFolder), names_(names) {}

std::vector<const std::wstring*> Deleter::Folders() const {
  std::vector<const std::wstring*> folders;
  for (const std::wstring* folder : {firstFolder_, secondFolder_})
    if (folder && !folder->empty()) folders.push_back(folder);
  return folders;
}

int Deleter::Run() {
  if (!AllPlainNames(names_)) return InvalidName;
  const std::vector<const std::wstring*> folders = Folders();
  if (listener_) {
    std::uint64_t total = 0;
    for (const std::wstring& name : names_)
      for (const std::wstring* folder : folders) AddPathSize(total, JoinPath(*folder, name));
    StartProgress(listener_, total);
  }
  for (const std::wstring& name : names_) {
    for (const std::wstring* folder : folders) {
      const Ret code = DeletePath(JoinPath(*folder, name), listener_);
      if (IsCancelled(listener_)) return NoError;
      if (code != NoError) return code;
    }
  }
  return NoError;
}

}  // namespace m7100
