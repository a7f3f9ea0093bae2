#include "shell/DiscHousekeeping.h"

#include <cwchar>

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MyDialog.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/TextHelpers.h"
#include "platform/base/Clock.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 3600;
// Above this size a volume is large enough that deleting projects unasked is not worth it.
constexpr std::uint64_t kAskAboveBytes = 5ull << 32;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000;
constexpr wchar_t kUpdateExtension[] = L".up3";

std::int64_t UnixSeconds(std::uint64_t fileTime) {
  return (static_cast<std::int64_t>(fileTime) - static_cast<std::int64_t>(pm::kUnixEpochAsFileTime)) /
         static_cast<std::int64_t>(kFileTimeUnitsPerSecond);
}

std::int64_t NowSeconds() { return UnixSeconds(pm::NowUtcFileTime()); }

bool ReadLastWrite(const std::wstring& path, std::int64_t& seconds) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  seconds = UnixSeconds(pm::FileTimeValue(data.ftLastWriteTime));
  return true;
}

bool IsFolderEntry(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

void Log(const wchar_t* format, const std::wstring& path) { MainLog.WriteLog(Logger::kDefaultLevel, format, path); }

// Deletes a project or file with the log lines around it; a failure says so with its reason.
void DeleteLogged(const std::wstring& path, bool folder) {
  Log(L"Deleting %s...", path);
  const m7100::Ret code = folder ? DeleteDirSafe(path) : DeleteFileSafe(path);
  if (code == m7100::NoError) {
    Log(L"%s deleted", path);
    return;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s not deleted: %s", path, GetRetText(code));
}

enum class Answer { kDelete, kKeep, kSkipAll };

Answer AskDelete(const CString& moduleName, const std::wstring& project) {
  CString quoted;
  quoted.Format(L"\"%s/%s\"", moduleName, project);
  CString caption;
  caption.Format(g_TextsMessages.DeleteFromFlashQuestion.GetString(), quoted);
  const CString question = ReplaceKT9WithPX6(caption);
  CMsgDlg box(question, CMsgDlg::kYes | CMsgDlg::kNo | CMsgDlg::kExtraB, 0,
              ReplaceKT9WithPX6(g_TextsMessages.DeleteFromFlashNotification));
  box.SetExtraLabelB(&g_TextsButtons.SkipAll);
  // The question and its answer are logged: the start-up waits on the user here, and what
  // it then deleted or kept is told by the answer.
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: asked", question);
  // Only an explicit Yes deletes: Escape or a close without an answer keeps the project.
  Answer answer = Answer::kKeep;
  switch (MyDialog::DoModal(box)) {
    case CMsgDlg::kYes: answer = Answer::kDelete; break;
    case CMsgDlg::kExtraB: answer = Answer::kSkipAll; break;
    default: break;
  }
  static const wchar_t* const kAnswerNames[] = {L"yes", L"no", L"skip all"};
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: %s", question, kAnswerNames[static_cast<int>(answer)]);
  return answer;
}

// The whole-number percentage of the volume that is free; false when the space cannot be
// read or the volume reports no size.
bool FreeShare(const std::wstring& root, int& percent, std::uint64_t& total) {
  std::uint64_t freeToCaller = 0;
  total = 0;
  if (!GetFreeSpace(root, freeToCaller, total) || total == 0) return false;
  percent = static_cast<int>(static_cast<double>(freeToCaller) / static_cast<double>(total) * 100.0);
  return true;
}

void ClearUpdates(const InstrumentGlobals& globals) {
  const int kept = static_cast<int>(globals.maxUpdateFiles);
  if (kept <= 0) return;
  const std::wstring folder = GetUpdateFolder();
  std::vector<CString> names;
  ListUpdateFilesIn(folder, names);
  if (static_cast<int>(names.size()) <= kept) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Clearing updates");
  for (std::size_t i = 0; i < names.size() - static_cast<std::size_t>(kept); ++i) {
    const std::wstring path = JoinPath(folder, names[i].GetString());
    if (DeleteFileProgress(path) != m7100::NoError) Log(L"%s not deleted", path);
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"Updates cleared");
}

void ClearProjects(const std::wstring& root, const InstrumentGlobals& globals) {
  int percent = 0;
  std::uint64_t total = 0;
  if (!FreeShare(root, percent, total)) {
    Log(L"Free space of %s unknown: projects not cleared", root);
    return;
  }
  if (percent >= static_cast<int>(globals.obsoleteProjectSpace)) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Clearing obsolete projects...");
  const std::int64_t age = static_cast<std::int64_t>(globals.obsoleteProjectDays) * kSecondsPerDay;
  const bool ask = total > kAskAboveBytes;
  bool skipAll = false;
  const std::pair<const wchar_t*, const CString*> modules[] = {{L"KT9analyser", &g_TextsModuls.Analyzer},
                                                               {L"KT9route", &g_TextsModuls.Route},
                                                               {L"KT9runup", &g_TextsModuls.Runup}};
  for (const auto& [folder, name] : modules) {
    if (skipAll) break;
    DeleteOlderThan(JoinPath(root, folder), age, *name, ask, skipAll);
  }
}

// Copies onto the volume replace an old folder by a new one in two renames; a copy cut
// between them leaves the name free beside the old and the new folder under other names,
// which other computers read too. They are put right here, before anything reads them:
// in the volume's root only what such a copy set aside (the root holds the user's own
// folders as well), in the program's folders ("KT9...") all that their repair listing
// puts right.
void RecoverFolderCopiesOnVolume(const std::wstring& root) {
  RecoverFolderCopiesIn(root);
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolder(listing, root, L"*") != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (!IsFolderEntry(entry) || std::wcsncmp(entry.cFileName, L"KT9", 3) != 0) continue;
    std::vector<WIN32_FIND_DATAW> repaired;
    ListFolderRepair(repaired, JoinPath(root, entry.cFileName), L"*");
  }
}

}  // namespace

void ClearObsoleteData() {
  if (AppPaths::Get().FlashDiscDir.empty()) return;
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return;
  RecoverFolderCopiesOnVolume(root);
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  ClearUpdates(globals);
  ClearProjects(root, globals);
}

void DeleteOlderThan(const std::wstring& folder, std::int64_t ageSeconds, const CString& moduleName, bool ask,
                     bool& skipAll) {
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolder(listing, folder, L"*") != m7100::NoError) return;
  const std::int64_t now = NowSeconds();
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (!IsFolderEntry(entry)) continue;
    const std::wstring project = JoinPath(folder, entry.cFileName);
    const std::wstring script = JoinPath(project, L"script");
    if (PathExists(script.c_str())) {
      if (!IsOlderThan(script, now, ageSeconds)) continue;
      if (ask) {
        const Answer answer = AskDelete(moduleName, entry.cFileName);
        if (answer == Answer::kSkipAll) {
          skipAll = true;
          return;
        }
        if (answer == Answer::kKeep) continue;
      }
    }
    DeleteLogged(project, true);
  }
}

std::wstring GetUpdateFolder() {
  const CString& path = GetInstrumentGlobals().updatePath;
  if (!path.IsEmpty()) return path.GetString();
  return WaitForFlashDisc();
}

void ListUpdateFiles(std::vector<CString>& list) { ListUpdateFilesIn(GetUpdateFolder(), list); }

void ListUpdateFilesIn(const std::wstring& folder, std::vector<CString>& list) {
  if (folder.empty()) return;
  // Packages copied from a PC keep whatever case their extension had, so the extension is
  // compared without regard to case (the folder listing's masks are case-sensitive).
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, L"*");
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsFolderEntry(entry)) continue;
    const CString name(entry.cFileName);
    if (name.GetLength() > 4 && name.Right(4).CompareNoCase(kUpdateExtension) == 0) list.push_back(name);
  }
  SortTexts(list);
}

void DeleteFilesOlderThan(const std::wstring& folder, std::int64_t ageSeconds) {
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolder(listing, folder, L"*") != m7100::NoError) return;
  const std::int64_t now = NowSeconds();
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsFolderEntry(entry)) continue;
    const std::wstring path = JoinPath(folder, entry.cFileName);
    if (IsOlderThan(path, now, ageSeconds)) DeleteLogged(path, false);
  }
}

bool IsOlderThan(const std::wstring& path, std::int64_t now, std::int64_t ageSeconds) {
  std::int64_t written = 0;
  if (!ReadLastWrite(path, written)) return false;
  return now - written > ageSeconds;
}

namespace {

// Takes the entry of that name out of the reference listing, so that each matches once.
bool TakeByName(std::vector<WIN32_FIND_DATAW>& reference, const wchar_t* name) {
  for (auto it = reference.begin(); it != reference.end(); ++it) {
    if (std::wcscmp(it->cFileName, name) == 0) {
      reference.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace

void DeleteFoldersMissingFrom(const std::wstring& folder, const std::wstring& reference) {
  std::vector<WIN32_FIND_DATAW> known;
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolderDropBroken(known, reference, L"", L"*") != m7100::NoError) return;
  if (ListFolderDropBroken(listing, folder, L"", L"*") != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (TakeByName(known, entry.cFileName)) continue;
    const std::wstring path = JoinPath(folder, entry.cFileName);
    if (!FileExistsIn(path, L"script.hwb")) DeleteDirSafe(path);
  }
}

void DeleteFilesMissingFrom(const std::wstring& folder, const std::wstring& reference) {
  std::vector<WIN32_FIND_DATAW> known;
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolderCleanup(known, reference, L"*") != m7100::NoError) return;
  if (ListFolderCleanup(listing, folder, L"*") != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (!TakeByName(known, entry.cFileName)) DeleteFileSafe(JoinPath(folder, entry.cFileName));
  }
}
