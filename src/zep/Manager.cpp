/*
 * Runs the operations on the project folders under one root and prepares the copy jobs to and from
 * a disc. A name is first joined to the root; create, copy and clear then work through a local
 * Project inside RunProjectWork, which turns exceptions into result codes. The two job makers copy
 * nothing: they build the job, whose constructor lists its files, and hand it over when that list
 * has entries.
 */
#include "zep/Manager.h"

#include <exception>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "zep/Exporter.h"
#include "zep/Importer.h"
#include "zep/Project.h"
#include "zep/ZepException.h"

namespace zep {

Manager::Manager(const std::wstring& root, const std::wstring& discFolderName)
    : root_(root), discFolderName_(discFolderName) {}

std::wstring Manager::GetProjectPath(const std::wstring& name) const { return JoinPath(root_, name); }

// Work has to return an int, with 0 for success. An exception of a type not caught here goes on to
// the caller.
template <class Work>
int Manager::RunProjectWork(Work work) {
  try {
    return work();
  } catch (const Exception& e) {
    MainLog.WriteLog(0, L"ZEP: project operation failed: %d (%hs, line %d)", e.GetCode(), e.GetSourceName(),
                     e.GetLine());
    return e.GetCode();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"ZEP: project operation failed: %hs", e.what());
    return m7100::Unknown;
  }
}

int Manager::CreateProject(const std::wstring& name) {
  const std::wstring path = GetProjectPath(name);
  if (FileExists(path)) return m7100::ItemExists;
  return RunProjectWork([&] {
    Project project;
    project.Create(path);
    return 0;
  });
}

int Manager::CopyProject(const std::wstring& source, const std::wstring& target) {
  const std::wstring sourcePath = GetProjectPath(source);
  const std::wstring targetPath = GetProjectPath(target);
  if (FileExists(targetPath)) return m7100::ItemExists;
  return RunProjectWork([&] {
    Project project;
    // One object does both steps, so Create works with what Open took from the source. If Open
    // throws, no target is created.
    project.Open(sourcePath);
    project.Create(targetPath);
    return static_cast<int>(CopyFileNoOverwrite(JoinMesh(sourcePath), JoinMesh(targetPath)));
  });
}

int Manager::ClearProject(const std::wstring& name) {
  return RunProjectWork([&] {
    Project project;
    project.SetPath(GetProjectPath(name));
    project.ClearData();
    return 0;
  });
}

bool Manager::HasContent(const std::wstring& name) const {
  Project project;
  project.SetPath(GetProjectPath(name));
  return project.HasDataFolder();
}

std::unique_ptr<Exporter> Manager::MakeDataExport(const std::vector<std::wstring>& names,
                                                  const std::wstring& discRoot) const {
  if (discRoot.empty()) return nullptr;
  const std::wstring target = JoinPath(discRoot, discFolderName_);
  // Runs before the files are listed, so the folder can appear on the disc even when null is
  // returned.
  CreateDirTree(target);
  auto job = std::make_unique<Exporter>(root_, target, names);
  if (!job->HasItems()) return nullptr;
  return job;
}

std::vector<std::wstring> Manager::ModelsNotImported(const std::wstring& discRoot) const {
  if (discRoot.empty()) return {};
  return ModelsWithoutProjectName({JoinPath(discRoot, discFolderName_)});
}

std::unique_ptr<Importer> Manager::MakeModelImport(const std::wstring& discRoot) const {
  if (discRoot.empty()) return nullptr;
  auto job = std::make_unique<Importer>(std::vector<std::wstring>{JoinPath(discRoot, discFolderName_)}, root_);
  // Models with unusable names are left out of the job, so a disc holding only those gives null as
  // well; ModelsNotImported lists them from the same folder.
  if (!job->HasItems()) return nullptr;
  return job;
}

}  // namespace zep
