#include "zep/Importer.h"

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "settings/texts/TextsModules.h"
#include "zep/Project.h"

namespace zep {

namespace {

// Calls take(path, base name, whether the name can name a project folder) for each model file.
template <class Take>
void ForEachModel(const std::vector<std::wstring>& sources, Take take) {
  for (const std::wstring& source : sources) {
    std::vector<WIN32_FIND_DATAW> listing;
    ListFolder(listing, source, kModelImportMask);
    for (const WIN32_FIND_DATAW& entry : listing) {
      if (IsDirAttribute(entry)) continue;
      const std::wstring file = entry.cFileName;
      const std::wstring base = GetBaseName(file);
      // The name comes from the disc: it must name a folder under the root and nothing else.
      take(JoinPath(source, file), base, base != L"." && base != L".." && IsValidFileName(base));
    }
  }
}

std::vector<fstask::Copy::Item> ImportList(const std::vector<std::wstring>& sources, const std::wstring& root) {
  std::vector<fstask::Copy::Item> items;
  ForEachModel(sources, [&](const std::wstring& path, const std::wstring& base, bool usable) {
    if (!usable) {
      MainLog.WriteLog(0, L"ZEP: the model %s is not imported: its name is no project name", path);
      return;
    }
    items.emplace_back(path, JoinMesh(JoinPath(root, base)));
  });
  return items;
}

}  // namespace

std::vector<std::wstring> ModelsWithoutProjectName(const std::vector<std::wstring>& sources) {
  std::vector<std::wstring> refused;
  ForEachModel(sources, [&](const std::wstring& path, const std::wstring&, bool usable) {
    if (!usable) refused.push_back(path);
  });
  return refused;
}

Importer::Importer(const std::vector<std::wstring>& sources, const std::wstring& root)
    : fstask::Copy(false, false, false, ImportList(sources, root)) {}

void Importer::GetTargetName(const std::wstring& target, std::wstring& name) { name = GetNamePart(GetParentDir(target)); }

bool Importer::ApplyNewName(std::wstring& target) {
  const std::wstring root = GetParentDir(GetParentDir(target));
  target = JoinMesh(JoinPath(root, GetQuestionText().str()));
  return true;
}

void Importer::FormatExistsQuestion(CString& text) {
  CString quoted;
  quoted.Format(L"\"%s\"", GetCurrentName());
  CString first;
  first.Format(g_TextsZEP.ProjectExists.GetString(), quoted);
  text = first + L"\n" + g_TextsZEP.RewriteGeometryQuestion;
}

void Importer::CopyItem(const std::wstring& source, const std::wstring& target) {
  // Listed from the disc a moment ago: a model gone now went with the disc, which is told
  // rather than counted as copied.
  Check(FileExists(source), m7100::Read);
  const std::wstring folder = GetParentDir(target);
  const bool newProject = !FileExists(folder);
  try {
    fstask::Copy::CopyItem(source, target);
  } catch (...) {
    // A folder made for a model that did not arrive would be listed as an empty project.
    if (newProject) DeleteEmptyDir(folder);
    throw;
  }
}

void Importer::BeforeCopyItem(const std::wstring& source, const std::wstring& target) {
  (void)source;
  const std::wstring folder = GetParentDir(target);
  if (!FileExists(folder)) ThrowIfError(CreateDirTree(folder));
}

void Importer::AfterCopyItem(const std::wstring& source, const std::wstring& target) {
  (void)target;
  DeleteFileProgress(source);
}

}  // namespace zep
