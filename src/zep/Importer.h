#pragma once
// Installs the machine models found on the USB disc ("<name>.zep") as the "mesh" of the
// project of that name, creating the project folder when needed, and removes each
// model from the disc once it is copied. A name that cannot be a project folder's is
// left on the disc. A model that cannot be read (the disc pulled out during the import)
// is asked about as a failed item and leaves the project as it was: its model kept, no
// empty project made for it.

#include <string>
#include <vector>

#include "projects/CopyTask.h"

namespace zep {

inline constexpr wchar_t kModelImportMask[] = L"*.zep";

// The models in the folders whose names cannot name a project folder (they stay on the
// disc), as paths.
std::vector<std::wstring> ModelsWithoutProjectName(const std::vector<std::wstring>& sources);

class Importer : public fstask::Copy {
 public:
  Importer(const std::vector<std::wstring>& sources, const std::wstring& root);

 protected:
  void GetTargetName(const std::wstring& target, std::wstring& name) override;
  bool ApplyNewName(std::wstring& target) override;
  void FormatExistsQuestion(CString& text) override;
  bool CanRename() override { return false; }
  void CopyItem(const std::wstring& source, const std::wstring& target) override;
  void BeforeCopyItem(const std::wstring& source, const std::wstring& target) override;
  void AfterCopyItem(const std::wstring& source, const std::wstring& target) override;
};

}  // namespace zep
