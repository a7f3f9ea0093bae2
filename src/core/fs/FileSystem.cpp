/*
 * Carries out file operations as single platform calls and tree operations as recursive walks over
 * DirIterator, with KindOf deciding what each listed entry is. A failing step fills a local
 * FsError through Fail or FailWith and returns false, which unwinds the recursion at once; Finish
 * then hands the record to the caller and puts its code back as the last error. Fail reads the
 * last error itself, so it has to follow the failing call directly. A listener, where given, is
 * shared by all levels of a walk, which read its cancel flag and add to its counts.
 */
#include "core/fs/FileSystem.h"

#include <vector>

#include "core/fs/LongProcessListener.h"
#include "platform/base/CrtFile.h"
#include "platform/base/LastError.h"
#include "platform/base/Volumes.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinFileCopy.h"

namespace m7100 {
namespace {

// These names go into FsError::function and tell the failing step, not the operation called:
// delete_dir reports m7100::delete_file when a file inside the tree cannot be deleted.
constexpr const char* kClearDir = "m7100::clear_dir";
constexpr const char* kCopyDir = "m7100::copy_dir";
constexpr const char* kCopyFile = "m7100::copy_file";
constexpr const char* kCreateDir = "m7100::create_dir";
constexpr const char* kCreateDirInoexist = "m7100::create_dir_inoexist";
constexpr const char* kDeleteDir = "m7100::delete_dir";
constexpr const char* kDeleteFile = "m7100::delete_file";
constexpr const char* kMoveFile = "m7100::move_file";
constexpr const char* kSpace = "m7100::space";
constexpr const char* kSumDirSize = "m7100::sum_dir_size";
constexpr const char* kSync = "m7100::sync_path";

// Where a failure was recorded (the compilers' built-ins, as std::source_location is not
// available to every compiler the project is built with).
struct SourcePlace {
  unsigned line;
  const char* file;
};
// Meant as a default argument: the built-ins then give the line and file of the call that omits
// it. Fail passes its own place on to FailWith, or each record would point into Fail.
#define PM_HERE SourcePlace{__builtin_LINE(), __builtin_FILE()}

// Fills the record with the code of the call that just failed; always false.
bool FailWith(FsError& record, DWORD code, const char* function, std::wstring path,
              SourcePlace where = PM_HERE) {
  record.code = code;
  record.function = function;
  record.line = where.line;
  record.file = where.file;
  record.path = std::move(path);
  return false;
}

// Takes the code from the last error, so no platform call that could change it may stand between
// the failed call and this one. Where the code is already saved or is chosen by hand, FailWith is
// used.
bool Fail(FsError& record, const char* function, std::wstring path, SourcePlace where = PM_HERE) {
  return FailWith(record, ::GetLastError(), function, std::move(path), where);
}

// The walks fill a record of their own; the caller's is written only on failure, and the
// failing code is left as the last error once every listing has been closed.
bool Finish(FsError* out, const FsError& record, bool ok) {
  // Success leaves the caller's record untouched, so one filled by an earlier failure still holds
  // the old values.
  if (ok) return true;
  // A caller that passes no record still gets the code, through the last error.
  if (out) *out = record;
  ::SetLastError(record.code);
  return false;
}

bool CancelRequested(const ILongProcessListener* listener) { return listener && listener->cancel.load(); }

// Needs a listener; callers test for null. The current-item count drops to 0 as the same bytes
// enter the done count, so OnProgress never sees a finished file counted twice.
void AddDone(ILongProcessListener* listener, std::uint64_t bytes) {
  listener->currentItem = 0;
  listener->done += bytes;
  listener->OnProgress();
}

DWORD copy_progress(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                    HANDLE, void* data) {
  auto* listener = static_cast<ILongProcessListener*>(data);
  if (!listener) return PROGRESS_CONTINUE;
  // Makes CopyFileExW fail with ERROR_REQUEST_ABORTED, the code by which CopyEntryFile recognises
  // a cancelled copy.
  if (listener->cancel.load()) return PROGRESS_CANCEL;
  // The platform reports the bytes of this file copied so far, not since the last call, so the
  // value is assigned and not added.
  listener->currentItem = static_cast<std::uint64_t>(transferred.QuadPart);
  listener->OnProgress();
  return PROGRESS_CONTINUE;
}

bool CopyOneFile(const std::wstring& source, const std::wstring& target, bool failIfExists,
                 ILongProcessListener* listener) {
  return CopyFileExW(source.c_str(), target.c_str(), copy_progress, listener, nullptr,
                     failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0) != FALSE;
}

// Gone is an entry that vanished between its listing and the query; walks pass over it. Unreadable
// is any other failed query and ends the walk.
enum class EntryKind { Link, Folder, File, Gone, Unreadable };

// What a listed entry is, asked once. An entry whose kind cannot be read is no reason to
// pass over it: a walk that skipped it would report a complete copy, clear or size.
EntryKind KindOf(const DirIterator& entry) {
  // Links are sorted out first, from the listing; otherwise a link to a folder could come back as
  // Folder and be walked into.
  if (entry.IsLink()) return EntryKind::Link;
  const DWORD attributes = GetFileAttributesW(entry.GetPath().c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
  // Reading the last error does not clear it, so a walk that receives Unreadable can call Fail and
  // record this same code.
  const DWORD code = ::GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? EntryKind::Gone : EntryKind::Unreadable;
}

bool ClearAll(FsError& record, const std::wstring& folder, ILongProcessListener* listener);

// Removes one entry of a folder being cleared: a folder with its tree, anything else
// (files, and links of either kind) as itself.
bool ClearEntry(FsError& record, const DirIterator& entry, ILongProcessListener* listener) {
  const std::wstring& path = entry.GetPath();
  switch (KindOf(entry)) {
    case EntryKind::Gone: return true;
    case EntryKind::Unreadable: return Fail(record, kClearDir, path);
    case EntryKind::Folder:
      // The subfolder has to be emptied first, as RemoveDirectoryW refuses one that still has
      // entries.
      if (!ClearAll(record, path, listener)) return false;
      if (!RemoveDirectoryW(path.c_str())) return Fail(record, kDeleteDir, path);
      return true;
    case EntryKind::Link:
    case EntryKind::File: break;
  }
  // The size is read before the deletion; afterwards file_size would find nothing and give 0.
  if (listener) listener->done += file_size(path);
  if (!DeleteFileW(path.c_str())) return Fail(record, kDeleteFile, path);
  if (listener) listener->OnProgress();
  return true;
}

// keepName null: nothing is kept.
bool ClearWalk(FsError& record, const std::wstring& folder, const std::wstring* keepName,
               ILongProcessListener* listener) {
  DirIterator entry(folder);
  while (entry.Next()) {
    if (CancelRequested(listener)) return true;
    // Holds for this level only: subfolders are cleared through ClearAll, which passes no name, so
    // an equally named entry deeper down is deleted.
    if (keepName && entry.NameIs(*keepName)) continue;
    if (!ClearEntry(record, entry, listener)) return false;
  }
  // Next returns false both at the end and on an error; only HasError tells them apart. Next has
  // just set the search's code as the last error, which Fail picks up.
  if (entry.HasError()) return Fail(record, kClearDir, folder);
  return true;
}

bool ClearAll(FsError& record, const std::wstring& folder, ILongProcessListener* listener) {
  return ClearWalk(record, folder, nullptr, listener);
}

bool DeleteTree(FsError& record, const std::wstring& folder, ILongProcessListener* listener) {
  // For a link the clearing is skipped, so the contents of the folder it leads to stay.
  if (!is_link(folder) && !ClearAll(record, folder, listener)) return false;
  if (!RemoveDirectoryW(folder.c_str())) return Fail(record, kDeleteDir, folder);
  return true;
}

bool CopyEntryFile(FsError& record, const std::wstring& source, const std::wstring& target,
                   ILongProcessListener* listener, bool& cancelled) {
  if (!CopyOneFile(source, target, true, listener)) {
    const DWORD code = ::GetLastError();
    // Both conditions are needed: the abort code without a set flag is an ordinary failure. The
    // copy returns false either way, and cancelled only tells the caller why.
    if (code == ERROR_REQUEST_ABORTED && CancelRequested(listener)) cancelled = true;
    return FailWith(record, code, kCopyFile, FormatSrcDst(source, target));
  }
  if (listener) AddDone(listener, file_size(target));
  return true;
}

// A cancel has two outcomes: seen between entries it gives true with cancelled set, during a file
// copy false with cancelled set. The walk never resets cancelled, so the caller must pass it in as
// false.
bool CopyWalk(FsError& record, const std::wstring& source, const std::wstring& target, bool createTarget,
              ILongProcessListener* listener, bool& cancelled) {
  // The target is made before the source is listed, so a source that cannot be listed still leaves
  // an empty target folder.
  if (createTarget && !CreateDirectoryW(target.c_str(), nullptr)) return Fail(record, kCreateDir, target);
  DirIterator entry(source);
  while (entry.Next()) {
    if (CancelRequested(listener)) {
      cancelled = true;
      return true;
    }
    const std::wstring entryTarget = join_path(target, entry.GetName());
    switch (KindOf(entry)) {
      case EntryKind::Link:
      case EntryKind::Gone: break;
      case EntryKind::Unreadable: return Fail(record, kCopyDir, FormatSrcDst(entry.GetPath(), entryTarget));
      case EntryKind::Folder:
        if (!CopyWalk(record, entry.GetPath(), entryTarget, true, listener, cancelled)) return false;
        // The subfolder's walk returned true although it stopped early; this ends the parent's
        // walk as well, without relying on the flag still being set.
        if (cancelled) return true;
        break;
      case EntryKind::File:
        if (!CopyEntryFile(record, entry.GetPath(), entryTarget, listener, cancelled)) return false;
        break;
    }
  }
  if (entry.HasError()) return Fail(record, kCopyDir, FormatSrcDst(source, target));
  return true;
}

// The path's components without empty and "." ones; both separators read.
std::vector<std::wstring> Components(const std::wstring& path) {
  std::vector<std::wstring> parts;
  std::wstring part;
  // Runs one step past the last character so that the final component is stored without a trailing
  // separator. "/a/./b//c" gives a, b, c.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'/' || path[i] == L'\\') {
      if (!part.empty() && part != L".") parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  return parts;
}

// A copy into its own tree would find the target again in the source and never end.
bool TargetInsideSource(const std::wstring& source, const std::wstring& target) {
  // Only texts of the same kind compare: both absolute or both relative.
  const bool sameKind = !source.empty() && !target.empty() && (source[0] == L'/') == (target[0] == L'/');
  if (!sameKind) return false;
  const auto from = Components(source), to = Components(target);
  // A target with fewer components cannot lie inside the source; the test also keeps to[i] within
  // range below.
  if (to.size() < from.size()) return false;
  // Whole components are compared, not characters: for source "/a/b" the target "/a/b/c" is
  // inside, while "/a/bc" differs in its second component and is not.
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i] != to[i]) return false;
  return true;
}

// Adds straight into the caller's total, so after a failure it holds the sizes summed up to that
// point.
bool SumWalk(FsError& record, const std::wstring& folder, std::uint64_t& total) {
  DirIterator entry(folder);
  while (entry.Next()) {
    switch (KindOf(entry)) {
      case EntryKind::Link:
      case EntryKind::Gone: break;
      case EntryKind::Unreadable: return Fail(record, kSumDirSize, entry.GetPath());
      case EntryKind::Folder:
        if (!SumWalk(record, entry.GetPath(), total)) return false;
        break;
      case EntryKind::File: total += file_size(entry.GetPath()); break;
    }
  }
  if (entry.HasError()) return Fail(record, kSumDirSize, folder);
  return true;
}

bool SyncOne(FsError& record, const std::wstring& path) {
  return pm::FlushPath(path.c_str()) || Fail(record, kSync, path);
}

bool SyncWalk(FsError& record, const std::wstring& folder) {
  DirIterator entry(folder);
  while (entry.Next()) {
    switch (KindOf(entry)) {
      case EntryKind::Link:
      case EntryKind::Gone: break;
      case EntryKind::Unreadable: return Fail(record, kSync, entry.GetPath());
      case EntryKind::Folder:
        if (!SyncWalk(record, entry.GetPath())) return false;
        break;
      case EntryKind::File:
        if (!SyncOne(record, entry.GetPath())) return false;
        break;
    }
  }
  if (entry.HasError()) return Fail(record, kSync, folder);
  // Reached only when all entries succeeded. For a file f in a/b, a sync of a flushes f, then b,
  // then a.
  return SyncOne(record, folder);
}

// "a/b/f" gives "a/b" and a bare "f" gives ".". For "/f" the separator is kept, since cutting at 0
// would leave an empty path instead of the root.
std::wstring FolderHolding(const std::wstring& path) {
  const std::size_t at = path.find_last_of(L"/\\");
  if (at == std::wstring::npos) return L".";
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

}  // namespace

bool clear_dir(FsError* error, const std::wstring& folder, const std::wstring& keepName,
               ILongProcessListener* listener) {
  FsError record;
  // Finish takes the record by reference, so it sees what the walk wrote while the arguments were
  // evaluated. The other operations here rely on this too.
  return Finish(error, record, ClearWalk(record, folder, &keepName, listener));
}

bool clear_dir_all(FsError* error, const std::wstring& folder, ILongProcessListener* listener) {
  FsError record;
  return Finish(error, record, ClearAll(record, folder, listener));
}

bool copy_dir(FsError* error, const std::wstring& source, const std::wstring& target, bool createTarget,
              ILongProcessListener* listener, bool* cancelled) {
  FsError record;
  bool wasCancelled = false;
  bool ok;
  // Checked before anything is created, so a refused copy leaves the disc as it was. No platform
  // call has failed here, hence FailWith with a chosen code.
  if (TargetInsideSource(source, target))
    ok = FailWith(record, ERROR_INVALID_PARAMETER, kCopyDir, FormatSrcDst(source, target));
  else
    ok = CopyWalk(record, source, target, createTarget, listener, wasCancelled);
  // Written on success and failure alike, so the caller need not initialise it.
  if (cancelled) *cancelled = wasCancelled;
  return Finish(error, record, ok);
}

bool copy_file(FsError* error, const std::wstring& source, const std::wstring& target, bool failIfExists,
               ILongProcessListener* listener) {
  if (CopyOneFile(source, target, failIfExists, listener)) return true;
  FsError record;
  return Finish(error, record, Fail(record, kCopyFile, FormatSrcDst(source, target)));
}

bool create_dir(FsError* error, const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  FsError record;
  return Finish(error, record, Fail(record, kCreateDir, path));
}

bool create_dir_inoexist(FsError* error, const std::wstring& path) {
  if (!exists(path)) return create_dir(error, path);
  if (is_dir(path)) return true;
  FsError record;
  // The path exists but is no folder; no call has failed, so the code is supplied here.
  return Finish(error, record, FailWith(record, ERROR_FILE_EXISTS, kCreateDirInoexist, path));
}

bool delete_dir(FsError* error, const std::wstring& folder, ILongProcessListener* listener) {
  FsError record;
  return Finish(error, record, DeleteTree(record, folder, listener));
}

bool delete_file(FsError* error, const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  FsError record;
  return Finish(error, record, Fail(record, kDeleteFile, path));
}

bool move_file(FsError* error, const std::wstring& source, const std::wstring& target) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy and a
  // delete.
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  FsError record;
  return Finish(error, record, Fail(record, kMoveFile, FormatSrcDst(source, target)));
}

bool space(FsError* error, const std::wstring& path, std::uint64_t& freeBytes) {
  ULARGE_INTEGER available;
  // The first output is what the calling user may use, which under a quota can be less than the
  // volume's free space. freeBytes is written only on success.
  if (GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) {
    freeBytes = available.QuadPart;
    return true;
  }
  FsError record;
  return Finish(error, record, Fail(record, kSpace, path));
}

bool sum_dir_size(FsError* error, const std::wstring& folder, std::uint64_t& total) {
  FsError record;
  return Finish(error, record, SumWalk(record, folder, total));
}

bool sync_path(FsError* error, const std::wstring& path) {
  FsError record;
  return Finish(error, record, SyncOne(record, path));
}

bool sync_parent(FsError* error, const std::wstring& path) { return sync_path(error, FolderHolding(path)); }

bool sync_tree(FsError* error, const std::wstring& folder) {
  FsError record;
  return Finish(error, record, SyncWalk(record, folder));
}

bool exists(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }

std::uint64_t file_size(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
  // and low 5 give 4294967301.
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool is_dir(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder. The same holds for is_link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_dir_empty(const std::wstring& path) {
  if (!exists(path)) return true;
  DirIterator entry(path);
  return !entry.Next();
}

bool is_link(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool is_dot(const std::wstring& name) { return name == L"."; }
bool is_dot_dot(const std::wstring& name) { return name == L".."; }

std::wstring join_path(const std::wstring& first, const std::wstring& second) {
  std::wstring path = first;
  append_path(path, second);
  return path;
}

// The separator is added unconditionally: "a/" and "b" give "a//b", and an empty text with "b"
// gives "/b", an absolute path.
void append_path(std::wstring& text, const std::wstring& part) {
  text += L'/';
  text += part;
}

void append_path2(std::wstring& text, const std::wstring& part1, const std::wstring& part2) {
  append_path(text, part1);
  append_path(text, part2);
}

std::wstring FormatSrcDst(const std::wstring& source, const std::wstring& target) { return source + L" -> " + target; }

DirIterator::DirIterator(const std::wstring& folder) : folder_(folder) {
  // An empty folder would make the pattern "/*" and list the root of the system.
  if (folder.empty()) {
    error_ = true;
    errorCode_ = ERROR_PATH_NOT_FOUND;
    return;
  }
  // Opening the search already delivers an entry into data_; firstPending_ makes the first Next
  // use it instead of fetching another and losing it.
  find_ = FindFirstFileW(join_path(folder, L"*").c_str(), &data_);
  if (find_ != INVALID_HANDLE_VALUE) {
    firstPending_ = true;
    return;
  }
  // A volume's root has no "." and ".."; when it is empty the search finds nothing at all.
  const DWORD code = ::GetLastError();
  // Neither an error nor an open search: Next sees the invalid handle and reports a plain end.
  if (code == ERROR_FILE_NOT_FOUND) return;
  error_ = true;
  // Kept because the constructor returns nothing and other calls may change the last error before
  // Next reports the failure.
  errorCode_ = code;
}

DirIterator::~DirIterator() { Close(); }

bool DirIterator::Next() {
  for (;;) {
    if (error_) {
      ::SetLastError(errorCode_);
      return false;
    }
    if (firstPending_) {
      firstPending_ = false;
    } else {
      if (find_ == INVALID_HANDLE_VALUE) return false;
      if (!FindNextFileW(find_, &data_)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_NO_MORE_FILES) return false;
        error_ = true;
        errorCode_ = code;
        // Back to the top, where the error branch restores the code and returns false. The error
        // is sticky, so later calls end there too.
        continue;
      }
    }
    const std::wstring name = data_.cFileName;
    if (is_dot(name) || is_dot_dot(name)) continue;
    // Set only for a real entry, so after the end the name and path still show the last one.
    name_ = name;
    path_ = join_path(folder_, name_);
    return true;
  }
}

bool DirIterator::IsDir() const { return !path_.empty() && is_dir(path_); }
bool DirIterator::IsFile() const { return !path_.empty() && is_file(path_); }
// An empty path means that no entry is current; the test keeps data_ from being read before a
// search has filled it.
bool DirIterator::IsLink() const { return !path_.empty() && (data_.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT); }

// May be called repeatedly: the handle is reset, so the destructor does not close it again. The
// error flag stays, and HasError still answers afterwards.
void DirIterator::Close() {
  if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  find_ = INVALID_HANDLE_VALUE;
  firstPending_ = false;
  folder_.clear();
  name_.clear();
  path_.clear();
}

}  // namespace m7100
