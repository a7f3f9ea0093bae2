/*
 * Moves files from a source folder into a target folder and tells the user how it went. Both
 * functions delete a source only after its copy, or the removal that an empty file asks for, has
 * succeeded, so a file that failed stays in place for another call. ImportFilesFromDisc handles
 * one named file and stops at the first error, while CopyFilesReporting carries on with the next
 * file and gathers the successes for one message.
 */
#include "shell/DiscImports.h"

#include <vector>

#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "settings/texts/TextsMessages.h"

namespace {

void ShowCopyFailed(const std::wstring& source, const std::wstring& target) {
  CString text;
  text.Format(L"Could not copy file\n%s\nto\n%s", source, target);
  MainLog.WriteLog(Logger::kDefaultLevel, L"Import: %s", text);
  ShowMessage(g_TextsMessages.Error, text);
}

bool IsEmptyFile(const std::wstring& path) { return GetFileSize64(path) == 0; }

}  // namespace

void ImportFilesFromDisc(const std::wstring& folder, const std::wstring& name, const std::wstring& targetFolder,
                         bool removeWhenEmpty) {
  if (folder.empty() || name.empty() || targetFolder.empty()) return;
  const std::wstring source = JoinPath(folder, name);
  if (!IsFile(source)) return;
  const std::wstring target = JoinPath(targetFolder, name);
  try {
    // With removal off, an empty file is copied like any other.
    if (removeWhenEmpty && IsEmptyFile(source)) {
      // The target goes first: if deleting it throws, the empty source is still there and the
      // removal can be repeated.
      DeletePathThrowing(CString(target.c_str()));
      DeletePathThrowing(CString(source.c_str()));
      ShowMessage(g_TextsMessages.ImportOk, CString(name.c_str()));
      return;
    }
    CreateDirThrowing(CString(targetFolder.c_str()));
  } catch (const utils::UtilsError& e) {
    e.Show();
    return;
  }
  if (CopyFileSafe(source, target) != 0) {
    ShowCopyFailed(source, target);
    return;
  }
  DeleteFileProgress(source);
  ShowMessage(g_TextsMessages.ImportOk, CString(name.c_str()));
}

void CopyFilesReporting(const std::wstring& folder, const std::wstring& extension, const std::wstring& targetFolder,
                        bool removeWhenEmpty) {
  if (folder.empty() || targetFolder.empty()) return;
  std::vector<WIN32_FIND_DATAW> listing;
  // The extension brings its own dot, as in ".abc" for the mask "*.abc"; an empty one matches
  // every file.
  ListFolder(listing, folder, L"*" + extension);
  std::vector<WIN32_FIND_DATAW> files;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (!IsDirAttribute(entry)) files.push_back(entry);
  }
  // Leaving before the folder is made avoids creating a target folder when there is nothing to
  // take in.
  if (files.empty()) return;
  try {
    CreateDirThrowing(CString(targetFolder.c_str()));
  } catch (const utils::UtilsError& e) {
    e.Show();
    return;
  }
  std::vector<CString> taken;
  for (const WIN32_FIND_DATAW& entry : files) {
    const std::wstring name = entry.cFileName;
    const std::wstring source = JoinPath(folder, name);
    const std::wstring target = JoinPath(targetFolder, name);
    bool done = false;
    if (removeWhenEmpty && IsEmptyFile(source)) {
      try {
        DeletePathThrowing(CString(target.c_str()));
        done = true;
      } catch (const utils::UtilsError& e) {
        e.Show();
        // Skips only this file, whose source stays.
        continue;
      }
    } else if (CopyFileSafe(source, target) == 0) {
      done = true;
    } else {
      ShowCopyFailed(source, target);
    }
    if (!done) continue;
    taken.push_back(CString(name.c_str()));
    DeleteFileProgress(source);
  }
  // Names only the files that were taken in; when every file failed, just the error boxes appear.
  if (!taken.empty()) ShowLinesMessage(g_TextsMessages.ImportOk, taken);
}
