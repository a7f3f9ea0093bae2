#include "modules/balancer/BalancerJobRename.h"

#include <optional>

#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/TextStreams.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/base/TextCodec.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/ScreenModulProject.h"

namespace {

constexpr wchar_t kJournalSuffix[] = L".rename";

// A rename as the journal holds it. An undo moves the local names back and leaves the
// volume, whose copy never moved.
struct JobRename {
  std::wstring from;
  std::wstring to;
  bool volume = false;
};

std::wstring JournalPath(const std::wstring& folder) { return folder + kJournalSuffix; }

bool WriteJournal(const std::wstring& folder, const JobRename& rename) {
  const std::string text =
      pm::WideToUtf8(rename.from) + "\n" + pm::WideToUtf8(rename.to) + "\n" + (rename.volume ? "1" : "0") + "\n";
  SafeSaveOptions options;
  options.keepBackup = true;  // a journal it replaces is never wanted back
  return SafeSaveFileWith(JournalPath(folder), text.data(), text.size(), options) == SafeSaveResult::Saved;
}

void DropJournal(const std::wstring& folder) {
  const std::wstring path = JournalPath(folder);
  if (!m7100::delete_file(nullptr, path) || !m7100::sync_parent(nullptr, path)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Balancer rename: %s not removed", path);
  }
}

// The journal's three lines: the two names and the volume's flag; none when they are not.
std::optional<JobRename> ParseJournal(const std::string& bytes) {
  std::wstring lines[3];
  std::size_t at = 0;
  for (std::wstring& line : lines) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    bool ok = false;
    line = pm::Utf8ToWide(std::string_view(bytes).substr(at, end - at), &ok);
    if (!ok) return std::nullopt;
    at = end + 1;
  }
  // Names no job can have (a companion's ending among them) are no rename of the page's:
  // moving by them would take a job out of the list.
  if (at != bytes.size() || !IsBalancerJobName(lines[0]) || !IsBalancerJobName(lines[1]) ||
      (lines[2] != L"0" && lines[2] != L"1")) {
    return std::nullopt;
  }
  return JobRename{lines[0], lines[1], lines[2] == L"1"};
}

// The moves of a rename in their order, each passed over when a kill had made it already
// (its source is gone): 0, 9 or 24 for the job or its backup, kAskNameAgain when the volume
// refused.
int MoveNames(const std::wstring& folder, const JobRename& rename, const JobVolumeRename& volume) {
  const std::wstring job = JoinPath(folder, rename.from);
  const std::wstring target = JoinPath(folder, rename.to);
  if (m7100::exists(job)) {
    if (m7100::exists(target)) return m7100::ItemExists;
    if (!m7100::move_file(nullptr, job, target)) return m7100::Write;
  }
  const std::wstring backup = job + kSafeSaveBackupSuffix;
  if (m7100::exists(backup) && !m7100::move_file(nullptr, backup, target + kSafeSaveBackupSuffix)) {
    return m7100::Write;
  }
  if (!m7100::sync_path(nullptr, folder)) return m7100::Write;
  if (rename.volume && volume && !volume(rename.from, rename.to)) return kAskNameAgain;
  return m7100::NoError;
}

// Ends a journaled rename: all moved, the journal goes; a move refused, what moved goes
// back, the undo journaled in its place so that a kill in it is finished too. Without the
// undo's journal, or when the undo fails, the journal stays for the next try.
int Finish(const std::wstring& folder, const JobRename& rename, const JobVolumeRename& volume) {
  const int moved = MoveNames(folder, rename, volume);
  if (moved != m7100::NoError) {
    const JobRename back{rename.to, rename.from, false};
    if (!WriteJournal(folder, back) || MoveNames(folder, back, volume) != m7100::NoError) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"Balancer rename of %s to %s not undone", rename.from, rename.to);
      return moved;
    }
  }
  DropJournal(folder);
  return moved;
}

}  // namespace

JobVolumeRename BalancerVolumeRename(bool tell) {
  return [tell](const std::wstring& oldName, const std::wstring& newName) {
    return RenameOnFlashDisc(L"KT9balancer", oldName, newName, tell);
  };
}

int RenameBalancerJob(const std::wstring& folder, const std::wstring& oldName, const std::wstring& newName,
                      const JobVolumeRename& volume) {
  if (!IsBalancerJobName(newName) || !IsValidFileName(oldName)) return m7100::InvalidName;
  // A rename left unfinished is ended first: this one's journal would take its place.
  FinishBalancerJobRename(folder, volume);
  const std::wstring target = JoinPath(folder, newName);
  if (m7100::exists(target)) return m7100::ItemExists;
  if (!m7100::exists(JoinPath(folder, oldName))) return m7100::Write;
  // A backup under the free name belongs to no job: neither the safe load nor an undo may
  // take it for this job's.
  const std::wstring strayBackup = target + kSafeSaveBackupSuffix;
  if (m7100::exists(strayBackup) && !m7100::delete_file(nullptr, strayBackup)) return m7100::Write;
  const JobRename rename{oldName, newName, true};
  if (!WriteJournal(folder, rename)) return m7100::Write;
  return Finish(folder, rename, volume);
}

void FinishBalancerJobRename(const std::wstring& folder, const JobVolumeRename& volume) {
  const std::wstring path = JournalPath(folder);
  // A journal cut short while it was written decided nothing.
  const std::wstring making = path + kSafeSaveTmpSuffix;
  if (m7100::exists(making)) m7100::delete_file(nullptr, making);
  if (!m7100::exists(path)) return;
  std::string bytes;
  if (ReadWholeFile(path, bytes) != m7100::NoError) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Balancer rename: %s cannot be read", path);
    return;
  }
  const std::optional<JobRename> rename = ParseJournal(bytes);
  if (!rename) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Balancer rename: %s is no rename, removed", path);
    DropJournal(folder);
    return;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"Balancer rename of %s to %s was cut short: ending it", rename->from,
                   rename->to);
  Finish(folder, *rename, volume);
}
