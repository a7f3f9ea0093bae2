#include "core/fs/SafeSave.h"

#include <algorithm>

#include "core/fs/FileSystem.h"
#include "core/log/Logger.h"
#include "platform/base/CString.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinFileCopy.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Logs the last error with the step and the path, and leaves the error as it was, so
// that the caller still reads the code of the failing step.
void LogStepError(const wchar_t* step, const std::wstring& path) {
  const DWORD code = ::GetLastError();
  CString text;
  text.Format(L"Safe save: %s %s", step, path);
  LogWinError(code, text);
  ::SetLastError(code);
}

// Undoes a failed save's temporary file without losing the error of the failure.
void DropTemporary(const std::wstring& tmp) {
  const DWORD code = ::GetLastError();
  DeleteFileW(tmp.c_str());
  ::SetLastError(code);
}

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size) {
  constexpr std::size_t kChunk = 1u << 30;
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(std::min(size, kChunk));
    DWORD written = 0;
    if (!WriteFile(file, data, part, &written, nullptr)) return false;
    if (written != part) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += part;
    size -= part;
  }
  return true;
}

// The whole content into the file, flushed to the disc before it is closed.
bool WriteTemporary(const std::wstring& tmp, const void* data, std::size_t size) {
  HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    LogStepError(L"cannot create", tmp);
    return false;
  }
  bool ok = WriteAll(file, static_cast<const unsigned char*>(data), size) && FlushFileBuffers(file);
  if (!ok) LogStepError(L"cannot write", tmp);
  DWORD code = ::GetLastError();
  if (!CloseHandle(file) && ok) {
    LogStepError(L"cannot close", tmp);
    code = ::GetLastError();
    ok = false;
  }
  if (!ok) {
    ::SetLastError(code);
    DropTemporary(tmp);
  }
  return ok;
}

// After a rename into the folder: a power cut must not take back what the caller was
// told has happened.
bool SyncFolderOf(const std::wstring& path) {
  if (m7100::sync_parent(nullptr, path)) return true;
  LogStepError(L"cannot sync the folder of", path);
  return false;
}

// Puts a copy of the ".backup" under the name through the ".tmp" (copied, synced,
// renamed), so that no instant, crash or power cut shows a part of it under the name,
// where the next load would take it and the next save would make it the backup. Never
// replaces a file that is under the name.
bool RestoreBackup(const std::wstring& path) {
  const std::wstring tmp = path + kSafeSaveTmpSuffix;
  const std::wstring backup = path + kSafeSaveBackupSuffix;
  if (!CopyFileW(backup.c_str(), tmp.c_str(), FALSE)) {
    LogStepError(L"cannot copy the backup to", tmp);
    return false;
  }
  if (!pm::FlushPath(tmp.c_str())) {
    LogStepError(L"cannot sync", tmp);
    DropTemporary(tmp);
    return false;
  }
  if (!MoveFileExW(tmp.c_str(), path.c_str(), 0)) {
    LogStepError(L"cannot restore the backup to", path);
    DropTemporary(tmp);
    return false;
  }
  return SyncFolderOf(path);
}

}  // namespace

SafeSaveResult SafeSaveFileWith(const std::wstring& path, const void* data, std::size_t size,
                                const SafeSaveOptions& options) {
  if (path.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return SafeSaveResult::WriteFailed;
  }
  const std::wstring tmp = path + kSafeSaveTmpSuffix;
  const std::wstring backup = path + kSafeSaveBackupSuffix;
  // The renames would replace what writing in place may not: a folder or a read-only file.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool hadOld = attributes != INVALID_FILE_ATTRIBUTES;
  if (hadOld && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    LogStepError(L"cannot replace", path);
    return SafeSaveResult::WriteFailed;
  }
  if (!WriteTemporary(tmp, data, size)) return SafeSaveResult::WriteFailed;
  if (options.beforeReplace) options.beforeReplace(tmp);

  const bool rotate = hadOld && !options.keepBackup;
  if (rotate && !MoveFileExW(path.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    LogStepError(L"cannot keep the old file as", backup);
    DropTemporary(tmp);
    return SafeSaveResult::RenameFailed;
  }
  if (!MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    LogStepError(L"cannot put the new file in place of", path);
    const DWORD code = ::GetLastError();
    DeleteFileW(tmp.c_str());
    // Put the old content back under its name; if even that fails, loading finds the backup.
    if (rotate) RestoreBackup(path);
    ::SetLastError(code);
    return SafeSaveResult::RenameFailed;
  }
  return SyncFolderOf(path) ? SafeSaveResult::Saved : SafeSaveResult::RenameFailed;
}

bool SafeSaveFile(const std::wstring& path, const void* data, std::size_t size) {
  return SafeSaveFileWith(path, data, size, SafeSaveOptions()) == SafeSaveResult::Saved;
}

bool SafeSaveFile(const std::wstring& path, std::string_view bytes) {
  return SafeSaveFile(path, bytes.data(), bytes.size());
}

bool SafeSaveUtf16Text(const std::wstring& path, std::wstring_view text) {
  std::string bytes = "\xFF\xFE";
  bytes += pm::WideToUtf16LEBytes(text);
  return SafeSaveFile(path, bytes);
}

SafeLoadResult SafeLoadFile(const std::wstring& path, const SafeLoader& loader) {
  // Without a name the suffixes alone would name files in the current folder.
  if (path.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return SafeLoadResult::Failed;
  }
  const std::wstring backup = path + kSafeSaveBackupSuffix;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // Not a document at all; nothing is renamed.
    MainLog.WriteLog(0, L"Safe load: %s is a folder", path);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return SafeLoadResult::Failed;
  }
  const bool present = attributes != INVALID_FILE_ATTRIBUTES;
  if (present) {
    if (loader(path)) return SafeLoadResult::Loaded;
    const std::wstring damaged = path + kSafeSaveDamagedSuffix;
    MainLog.WriteLog(0, L"Safe load: %s failed to load, kept as %s", path, damaged);
    if (!MoveFileExW(path.c_str(), damaged.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      // The damaged file stays in the way; the backup is not put back over it.
      LogStepError(L"cannot rename", path);
      return SafeLoadResult::Failed;
    }
  }
  if (!Exists(backup)) return present ? SafeLoadResult::Failed : SafeLoadResult::Missing;
  if (!loader(backup)) {
    MainLog.WriteLog(0, L"Safe load: the backup %s failed to load too", backup);
    return SafeLoadResult::Failed;
  }
  MainLog.WriteLog(0, L"Safe load: %s loaded from %s", path, backup);
  RestoreBackup(path);
  return SafeLoadResult::LoadedFromBackup;
}
