/*
 * Checks project names and passes the work on to a file manager that is made anew for each call
 * from the root folder and the disc folder name, so both must be set before any operation.
 * Transfers to and from a flash disc first wait for the disc, then build a job and run it in a
 * modal progress box.
 */
#include "modules/zep/ZepProjectManager.h"

#include "controls/dialogs/MessageBoxes.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "zep/Exporter.h"
#include "zep/Importer.h"

namespace {

// A job with something to copy runs in the progress box; none shows nothing.
template <class Job>
void RunJob(const CString& title, Job* job) {
  // The caller keeps the job and must hold it until the modal box has closed.
  if (job == nullptr) return;
  ProcessorsDlg dialog(ReplaceKT9WithPX6(title), job);
  dialog.DoModal();
}

}  // namespace

ZepProjectManager::ZepProjectManager() : ZepProjectManager(JoinPath(AppPaths::Get().DataDir, kFolderName)) {}

ZepProjectManager::ZepProjectManager(const std::wstring& root) {
  rootFolder = root;
  discFolderName = kFolderName;
  listTitle = g_TextsMenuProject.ProjectList;
  buttonText = g_TextsMenu.Project;
}

m7100::Ret ZepProjectManager::CreateProject(const std::wstring& name) {
  // The name becomes part of a folder path, so an invalid one is turned away before the project
  // files are touched.
  if (!IsValidFileName(name)) return m7100::InvalidName;
  return static_cast<m7100::Ret>(Files().CreateProject(name));
}

m7100::Ret ZepProjectManager::CopyProject(const std::wstring& source, const std::wstring& target) {
  if (!IsValidFileName(source) || !IsValidFileName(target)) return m7100::InvalidName;
  return static_cast<m7100::Ret>(Files().CopyProject(source, target));
}

m7100::Ret ZepProjectManager::ClearProject(const std::wstring& name) {
  if (!IsValidFileName(name)) return m7100::InvalidName;
  return static_cast<m7100::Ret>(Files().ClearProject(name));
}

bool ZepProjectManager::HasContent(const std::wstring& name) {
  // An invalid name simply counts as a project without content, and CanExportData answers the same
  // way.
  return IsValidFileName(name) && Files().HasContent(name);
}

void ZepProjectManager::ExportData(const std::vector<std::wstring>& names) {
  const std::wstring disc = WaitForFlashDisc();
  // No disc ends the export without a message from here; the folder on the disc is made before the
  // job is built.
  if (disc.empty()) return;
  CreateDirTree(JoinPath(disc, discFolderName));
  const auto job = Files().MakeDataExport(names, disc);
  RunJob(g_TextsMessages.SavingToHWb, job.get());
}

int ZepProjectManager::ImportFromDisc() {
  // Whole project folders come first. Their result is what the caller gets, whatever happens to
  // the models afterwards.
  const int result = ProjectManagerForDirectories::ImportFromDisc();
  const std::wstring disc = WaitForFlashDisc();
  if (disc.empty()) return result;
  const auto job = Files().MakeModelImport(disc);
  RunJob(g_TextsMessages.LoadingFromHwb, job.get());
  std::vector<CString> lines;
  // Asked after the job has run, so the list holds the models still left over. They are gathered
  // into one message, each by its file name without the folder.
  for (const std::wstring& path : Files().ModelsNotImported(disc)) {
    CString line;
    line.Format(g_TextsZEP.ModelNotImported.GetString(), GetNamePart(path));
    lines.push_back(line);
  }
  if (!lines.empty()) ShowMessageLines(ReplaceKT9WithPX6(g_TextsMessages.LoadingFromHwb), lines);
  return result;
}
