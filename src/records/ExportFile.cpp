/*
 * The calls go Create, writing through Stream(), then Finish or Discard. The flag pending_ is true
 * from a successful Create until the rename or the discard; it lets Finish refuse a file never
 * created and tells the destructor whether a ".tmp" is left to delete.
 */
#include "records/ExportFile.h"

#include "core/log/Logger.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

namespace {

void LogFailure(const wchar_t* step, const std::wstring& path) {
  MainLog.WriteLog(0, L"Export: %s %s (error %u)", step, path, static_cast<unsigned>(::GetLastError()));
}

// The folder part of a path ("." for a bare name).
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  // A slash at the very start is kept: "/a.csv" gives "/", while "/x/a.csv" gives "/x".
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

ExportFile::ExportFile(const std::wstring& target) : target_(target), tmp_(target + L".tmp"), stream_(own_) {}

ExportFile::ExportFile(const std::wstring& target, m7100::StreamFile& stream)
    : target_(target), tmp_(target + L".tmp"), stream_(stream) {}

ExportFile::~ExportFile() {
  if (pending_) Discard();
}

bool ExportFile::Create() {
  if (!stream_.Create(tmp_.c_str())) {
    LogFailure(L"cannot create", tmp_);
    return false;
  }
  pending_ = true;
  return true;
}

m7100::Ret ExportFile::Finish() {
  if (!pending_) return m7100::Write;
  const bool synced = stream_.GetError() == 0 && stream_.Commit();
  // Windows does not rename a file that is open without delete sharing, so the stream is closed
  // first.
  stream_.Close();
  if (!synced) {
    LogFailure(L"cannot write", tmp_);
    Discard();
    return m7100::Write;
  }
  if (!MoveFileExW(tmp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    LogFailure(L"cannot put in place", target_);
    Discard();
    return m7100::Write;
  }
  // The target is in place from here on, so a failed folder sync is only logged.
  pending_ = false;
  if (!pm::FlushPath(FolderOf(target_).c_str())) LogFailure(L"cannot sync the folder of", target_);
  return m7100::NoError;
}

void ExportFile::Discard() {
  stream_.Close();
  DeleteFileW(tmp_.c_str());
  pending_ = false;
}
