/*
 * Carries out file and folder operations and turns their failures into exceptions that hold one
 * text for the user and one for the log. Direct system calls throw with the system's error code,
 * while operations that return a Ret go through RunWrapped, which adds the texts to the error it
 * catches. User texts are fetched from TranslatedFileHelperTexts when a message is built.
 * SetFileCreationToCurrentTime uses one English text for both purposes, and RemoveEmptyDirs
 * reports nothing.
 */
#include "core/fs/FileHelpers.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/fs/FileFinder.h"
#include "core/fs/FileOps.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/fs/UtilsError.h"
#include "core/io/TextStreams.h"
#include "platform/base/CrtFile.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"

TranslatedTexts TranslatedFileHelperTexts(kFileHelperTextCount);

namespace {

// The id also indexes kFileHelperTexts, so the enum and that table must keep the same order. The
// table's English text is the default handed to Get.
CString UserText(FileHelperText id) { return TranslatedFileHelperTexts.Get(id, kFileHelperTexts[id].defaultText); }
CString TextErrCreatDir() { return UserText(kTextErrCreatDir); }
CString TextErrOpenFile() { return UserText(kTextErrOpenFile); }
CString TextErrReadFile() { return UserText(kTextErrReadFile); }
CString TextErrMoveFile() { return UserText(kTextErrMoveFile); }
CString TextErrDelete() { return UserText(kTextErrDelete); }

// "<text> (<path>)"
CString WithPath(const CString& text, const CString& path) {
  CString out;
  out.Format(L"%s (%s)", text, path);
  return out;
}

CString WithPaths(const CString& text, const CString& source, const CString& target) {
  CString out;
  out.Format(L"%s (%s, %s)", text, source, target);
  return out;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// Runs a Ret-returning file operation and throws its failure wrapped with the texts.
template <class Operation>
void RunWrapped(const CString& text, const CString& logText, Operation operation) {
  // The operation runs inside the try, so an error code it returns and a UtilsError it throws
  // itself are wrapped alike.
  try {
    utils::ThrowIfError(operation());
  } catch (const utils::UtilsErrorUserAbort& e) {
    // An abort by the user goes on as its own type and without the error texts, so a caller can
    // still tell it from a failure.
    throw e;
  } catch (const utils::UtilsError& e) {
    throw utils::UtilsError::Wrap(text, logText, e);
  }
}

// The handle is closed on every way out; a failing close is reported only by the
// explicit Close.
class HandleGuard {
 public:
  explicit HandleGuard(HANDLE handle) : handle_(handle) {}
  ~HandleGuard() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  HANDLE get() const { return handle_; }
  // The member is marked invalid before the result is known, so the destructor does not close the
  // handle again even when this close fails. Call it only while a valid handle is held.
  bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE; }

 private:
  HANDLE handle_;
};

[[noreturn]] void ThrowCreationTimeError(const CString& path, const wchar_t* step) {
  CString text;
  text.Format(L"SetFileCreationToCurrentTime %s: %s", path, step);
  throw utils::UtilsErrorWinError::FromLastError(text, text);
}

}  // namespace

namespace {

// The content gathers in a local string and is handed over only after a full read, which is how
// the callers' strings stay untouched on failure. The mode decides whether line ends are
// translated ("rt") or kept ("rb").
std::string ReadFileOrThrow(const CString& path, const wchar_t* mode) {
  const std::unique_ptr<FILE, FileCloser> file(_wfsopen(path, mode, _SH_DENYNO));
  if (!file)
    throw utils::UtilsErrorWinError::FromLastError(WithPath(TextErrOpenFile(), path),
                                                   WithPath(L"Error while opening file", path));
  std::string content;
  if (!ReadStream(file.get(), content))
    throw utils::UtilsErrorWinError::FromLastError(WithPath(TextErrReadFile(), path),
                                                   WithPath(L"Error while reading file", path));
  return content;
}

}  // namespace

// Going through c_str() is what cuts the text at the first zero byte: the bytes "ab", zero, "cd"
// give "ab", while ReadFileBytesOrThrow keeps all five.
void ReadTextFileOrThrow(const CString& path, std::string& text) { text.assign(ReadFileOrThrow(path, L"rt").c_str()); }

void ReadFileBytesOrThrow(const CString& path, std::string& bytes) { bytes = ReadFileOrThrow(path, L"rb"); }

void CreateDirOrThrow(const CString& path, bool allowExisting) {
  const CString parent = GetFolderPart(path);
  // Works upwards until a parent exists or the path has none left, then creates folders on the way
  // back down. Parents are created with allowExisting set, so one that appears in the meantime is
  // no error; the caller's own choice applies to the last folder alone.
  if (!parent.IsEmpty() && !FileStatusExists(parent)) CreateDirOrThrow(parent, true);
  CreateDirectoryOrThrow(path, allowExisting);
}

DWORD CreateDirectoryOrThrow(const CString& path, bool allowExisting) {
  const BOOL created = CreateDirectoryW(path, nullptr);
  if (created) return static_cast<DWORD>(created);
  // Read straight after the failing call, before building the texts can overwrite it.
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS && allowExisting) return ERROR_ALREADY_EXISTS;
  throw utils::UtilsErrorWinError(WithPath(TextErrCreatDir(), path), WithPath(L"Error while creating directory", path),
                                  code);
}

void CreateDirThrowing(const CString& path) {
  // The ensuring form: the folder tree's creation reports an existing folder as
  // ItemExists, which must not fail a caller that only needs the folder to be there.
  RunWrapped(WithPath(TextErrCreatDir(), path), WithPath(L"Error while creating directory", path),
             [&] { return EnsureDirCode(path.str()); });
}

void DeletePathThrowing(const CString& path) {
  // DeletePathPlain deletes in place, without the renaming that DeletePath does first. The null
  // listener means no progress reports and no cancelling.
  RunWrapped(WithPath(TextErrDelete(), path), WithPath(L"Error while deleting path", path),
             [&] { return DeletePathPlain(path.str(), nullptr); });
}

void MoveFileOrThrow(const CString& source, const CString& target) {
  // MOVEFILE_COPY_ALLOWED is not passed, so a move between volumes is not turned into a copy and a
  // delete.
  if (MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING)) return;
  throw utils::UtilsErrorWinError::FromLastError(WithPaths(TextErrMoveFile(), source, target),
                                                 WithPaths(L"Error while moving file", source, target));
}

void SetFileCreationToCurrentTime(const CString& path) {
  // Asking only for attribute access and sharing everything lets the time be set while others have
  // the file open. OPEN_EXISTING makes a missing file an error instead of creating one.
  HandleGuard file(CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) ThrowCreationTimeError(path, L"Error while opening file");
  SYSTEMTIME now;
  // Both this time and a FILETIME are in UTC, so no conversion from local time is needed.
  GetSystemTime(&now);
  FILETIME creation;
  // The step's text keeps the spelling users and logs have always seen.
  if (!SystemTimeToFileTime(&now, &creation)) ThrowCreationTimeError(path, L"Error while converintg time");
  if (!SetFileTime(file.get(), &creation, nullptr, nullptr))
    ThrowCreationTimeError(path, L"Error while setting creation time");
  if (!file.Close()) ThrowCreationTimeError(path, L"Error while closing file");
}

void RemoveEmptyDirs(const CString& folder) {
  for (FileFinder finder(folder.str(), L"*"); finder.IsValid(); finder.Next()) {
    if (!finder.IsDirectory()) continue;
    const std::wstring subfolder = finder.GetFullPath();
    // Starts at 0 for each subfolder because GetDirSize adds to the total it is given.
    std::uint64_t total = 0;
    GetDirSize(total, subfolder);
    // RemoveDirectoryW refuses a folder that still has entries, so a total of 0 that comes from
    // empty files or a failed count loses no file.
    if (total == 0) RemoveDirectoryW(subfolder.c_str());
  }
}

bool FileStatusExists(const CString& path) { return FileExists(path.str()); }

// The suffix follows the whole name, extension included, so "a.txt" and "a.bin" get separate
// backups.
CString AddBackupExtension(const CString& path) { return path + kSafeSaveBackupSuffix; }

CString AddTmpExtension(const CString& path) { return path + kSafeSaveTmpSuffix; }
