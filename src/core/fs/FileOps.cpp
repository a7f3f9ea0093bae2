#include "core/fs/FileOps.h"

#include <algorithm>
#include <cwctype>
#include <cwchar>
#include <iterator>
#include <set>

#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/io/StreamFile.h"
#include "platform/base/Format.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

using m7100::ILongProcessListener;
using m7100::Ret;

namespace {

Ret Mapped() { return RetFromLastError(m7100::Write); }

// Every caller joins a listed name to its folder and may delete or rename what the path
// names: a name that holds a separator or steps up would lead it out of the folder.
bool IsOneName(const std::wstring& name) {
  return !name.empty() && !m7100::is_dot(name) && !m7100::is_dot_dot(name) &&
         name.find_first_of(L"/\\") == std::wstring::npos;
}

// The name test of the folder and file creations: nothing the platform would have to
// strip or refuse at the end of a name.
bool IsCreatableName(const std::wstring& path) {
  if (path.empty()) return false;
  const wchar_t last = path.back();
  return last != L'.' && !std::iswspace(static_cast<wint_t>(last));
}

void Notify(ILongProcessListener* listener, std::uint64_t bytes) {
  if (!listener) return;
  listener->done += bytes;
  listener->OnProgress();
}

void NotifyCopied(ILongProcessListener* listener, const std::wstring& source) {
  if (!listener) return;
  listener->currentItem = 0;
  Notify(listener, GetFileSize64(source));
}

// Whether a path exists, where "cannot tell" (a pulled-out medium, a refused look-up) is
// kept apart from "missing": an operation that gives 0 for a missing path must not give
// it for a path it merely failed to see.
enum class Presence { Missing, Present, Unknown };

bool IsNotFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

Presence PresenceOf(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Presence::Present;
  return IsNotFound(::GetLastError()) ? Presence::Missing : Presence::Unknown;
}

// Deletes a file that may be missing; false only when one was there and stays.
bool DeleteIfPresent(const std::wstring& path) {
  return m7100::delete_file(nullptr, path) || IsNotFound(::GetLastError());
}

Ret CreateDirTreeOnce(const std::wstring& path, bool mayCreateParents) {
  if (!IsCreatableName(path)) return m7100::InvalidName;
  if (m7100::create_dir(nullptr, path)) return m7100::NoError;
  const DWORD code = ::GetLastError();
  if (code == ERROR_PATH_NOT_FOUND && mayCreateParents) {
    const std::wstring parent = GetParentDir(path);
    if (!parent.empty()) {
      const Ret parentResult = CreateDirTreeOnce(parent, true);
      if (parentResult == m7100::NoError) return CreateDirTreeOnce(path, false);
      // An existing parent tells nothing about this path's own failure.
      if (parentResult != m7100::ItemExists) return parentResult;
    }
  }
  ::SetLastError(code);
  return Mapped();
}

// Does the clean-up step a listed entry calls for; true when the entry leaves the
// listing. The action may rename the entry (a file put back under its own name).
using EntryAction = bool (*)(const std::wstring& path, WIN32_FIND_DATAW& entry, const std::wstring& required,
                             const std::wstring& mask);

// Walks the entries of the folder that the listing holds from `first` on, from the last to
// the first, and drops those for which the action says so. A repair that puts a set-aside
// copy back lists it under the name it takes there; an entry listed under that name
// before the repair (what the copy replaced, or what stands there now, met again) is no
// row of its own: one row per name, whichever order the folder listed them in.
void FilterListed(std::vector<WIN32_FIND_DATAW>& listing, std::size_t first, const std::wstring& folder,
                  const std::wstring& mask, const std::wstring& required, EntryAction drop) {
  if (first >= listing.size()) return;
  const std::size_t count = listing.size() - first;
  std::vector<char> kept(count, 1), renamed(count, 0);
  for (std::size_t i = count; i > 0; --i) {
    WIN32_FIND_DATAW& entry = listing[first + i - 1];
    const std::wstring listed = entry.cFileName;
    if (drop(JoinPath(folder, listed), entry, required, mask)) kept[i - 1] = 0;
    else renamed[i - 1] = listed != entry.cFileName;
  }
  std::set<std::wstring> putBack;
  for (std::size_t i = 0; i < count; ++i) {
    if (kept[i] && renamed[i]) putBack.insert(listing[first + i].cFileName);
  }
  std::set<std::wstring> rows;
  std::size_t out = first;
  for (std::size_t i = 0; i < count; ++i) {
    if (!kept[i]) continue;
    const std::wstring name = listing[first + i].cFileName;
    if (!renamed[i] && putBack.count(name) != 0) continue;
    if (!rows.insert(name).second) continue;
    if (out != first + i) listing[out] = listing[first + i];
    ++out;
  }
  listing.resize(out);
}

// Lists, then filters the entries this call appended.
Ret ListAndFilter(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder, const std::wstring& mask,
                  const std::wstring& required, EntryAction drop) {
  const std::size_t before = listing.size();
  const Ret result = ListFolder(listing, folder, mask);
  if (result != m7100::NoError) {
    listing.clear();
    return result;
  }
  FilterListed(listing, before, folder, mask, required, drop);
  return m7100::NoError;
}

bool IsLinkEntry(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// A link where a repair expects something the program made is somebody else's: nothing is
// moved or deleted through it, or in its place.
void LogLinkLeft(const std::wstring& path) {
  MainLog.WriteLog(0, L"Repair: %s is a link where the program keeps its own entries: left as it is", path);
}

// What stands under a marker's name. The program's marker is a plain file of its own: a
// folder, pipe or device there is somebody else's entry and marks nothing; a link is damage.
enum class Mark { Absent, Held, Linked, Other };

Mark MarkAt(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Mark::Absent;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Mark::Linked;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ? Mark::Other : Mark::Held;
}

Mark MarkIn(const std::wstring& folder, const wchar_t* name) { return MarkAt(JoinPath(folder, name)); }

bool HoldsMarker(const std::wstring& path) { return MarkIn(path, kErrorMarkerName) == Mark::Held; }

// Puts the program's marker under the name in the folder. Whatever else stands there is no
// marker: where the folder's content goes anyway (removeOther) it goes first; else the
// step is refused with 9, so that no folder passes for marked without its marker.
Ret PutMarker(const std::wstring& folder, const std::wstring& name, bool removeOther) {
  const std::wstring path = JoinPath(folder, name);
  switch (MarkAt(path)) {
    case Mark::Held: return m7100::NoError;
    case Mark::Absent: break;
    case Mark::Linked:
    case Mark::Other:
      if (!removeOther) {
        ::SetLastError(ERROR_ALREADY_EXISTS);
        return m7100::ItemExists;
      }
      if (const Ret removed = DeletePathPlain(path, nullptr); removed != m7100::NoError) return removed;
      break;
  }
  return CreateFileIn(folder, name);
}

// The companion marker of a file set aside (a file holds no marker of its own): beside it,
// under its set-aside name + kSetAsideMarkSuffix.
std::wstring MarkOfSetAsideFile(const std::wstring& setAside) { return setAside + kSetAsideMarkSuffix; }

bool IsSetAsideFileMark(const WIN32_FIND_DATAW& entry) {
  const std::wstring_view name = entry.cFileName;
  return name.ends_with(kSetAsideMarkSuffix) && name.size() > std::wcslen(kSetAsideMarkSuffix) &&
         (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// What a backup name of the target is numbered after: "_back" before its extension.
std::wstring BackupBase(const std::wstring& target) {
  return JoinPath(GetParentDir(target), InsertBeforeExtension(GetNamePart(target), L"_back"));
}

// Moves the entry to the first free name of base + number + ending (numbers from `first`
// on, 0 standing for none), never over anything; the name taken, or empty with the last
// error of the move that failed otherwise.
std::wstring MoveToFreeName(const std::wstring& source, const std::wstring& base, const wchar_t* ending, int first) {
  for (int n = first; n <= kMaxUniquePathTries; ++n) {
    const std::wstring name = n == 0 ? base + ending : pm::FormatW(kUniqueNameFormat, base, n) + ending;
    if (MoveFileExW(source.c_str(), name.c_str(), 0)) return name;
    const DWORD code = ::GetLastError();
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) return {};
  }
  ::SetLastError(ERROR_ALREADY_EXISTS);
  return {};
}

bool IsDeletingName(const std::wstring& path) { return path.ends_with(kDeletingSuffix); }
// The names under which the program makes or removes a folder. Such a name alone says
// nothing: a user may call a folder so.
bool IsUnfinishedFolderName(const std::wstring& path) {
  return path.ends_with(kTempCopySuffix) || path.ends_with(kDeletingSuffix);
}

bool IsSetAsideFolderName(const std::wstring& path) {
  return path.ends_with(kBackupSuffix) || path.ends_with(kKeptAsideSuffix);
}

// What a folder of a listing is to the repairs. Only what the program set aside, and
// marked so, is a set-aside copy: a folder that merely has such a name is an ordinary one.
// An ordinary folder may hold the set-aside marker that a set-aside step cut before its
// rename (or a put-back cut after it) left: a leftover that goes.
enum class FolderKind { Ordinary, Leftover, Broken, SetAside, Damaged };

// A folder is unfinished when it holds the marker. The one instant a folder of the
// program's stands unmarked is empty and under a name that says it is being made or
// removed (made, before its marker; emptied, after it): such an empty folder is taken for
// the program's too, its removal costing nothing. Any other folder under those names is
// the user's.
FolderKind KindOfFolder(const std::wstring& path, bool isLink) {
  const Mark error = MarkIn(path, kErrorMarkerName), aside = MarkIn(path, kSetAsideMarkerName);
  const auto marks = [](Mark mark) { return mark == Mark::Held || mark == Mark::Linked; };
  const bool setAside = IsSetAsideFolderName(path) && marks(aside);
  const bool broken = marks(error) || (!isLink && IsUnfinishedFolderName(path) && m7100::is_dir(path) &&
                                       m7100::is_dir_empty(path));
  if (isLink || error == Mark::Linked || aside == Mark::Linked) {
    return setAside || broken ? FolderKind::Damaged : FolderKind::Ordinary;
  }
  if (setAside) return FolderKind::SetAside;
  if (broken) return FolderKind::Broken;
  return aside == Mark::Held ? FolderKind::Leftover : FolderKind::Ordinary;
}

void DropLeftoverMarker(const std::wstring& path) { DeleteFileIn(path, kSetAsideMarkerName); }

// Lists the entry under another name when the mask takes it; false (drop it) otherwise.
bool Rename(WIN32_FIND_DATAW& entry, const std::wstring& name, const std::wstring& mask) {
  if (!pm::MatchesFindPattern(mask, name) || name.size() >= MAX_PATH) return false;
  std::fill(std::begin(entry.cFileName), std::end(entry.cFileName), L'\0');
  std::copy(name.begin(), name.end(), entry.cFileName);
  return true;
}

// An old folder to be kept goes to its backup name once the new one is whole, and is
// listed under that name when the mask takes it. True when the entry leaves the listing.
bool KeepAsBackup(const std::wstring& path, const std::wstring& plain, WIN32_FIND_DATAW& entry,
                  const std::wstring& mask) {
  const std::wstring backup = MakeBackupPath(plain);
  if (backup.empty() || PutSetAsideFolder(path, backup) != m7100::NoError) return true;
  return !Rename(entry, GetNamePart(backup), mask);
}

// Whether a set-aside path is the program's own: a folder holding the set-aside marker, or
// a file with its companion marker beside it (a converted record's original). A link never
// is; a file or folder that merely has such a name is somebody else's.
bool IsOwnSetAside(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    LogLinkLeft(path);
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return MarkAt(MarkOfSetAsideFile(path)) == Mark::Held;
  return KindOfFolder(path, false) == FolderKind::SetAside;
}

// A set-aside copy that is not wanted any more: the copy first, then a file's companion
// marker (which, left alone by a kill, marks nothing and goes with the repair listing).
void DropSetAside(const std::wstring& path) {
  if (m7100::is_dir(path)) {
    DeleteDirSafe(path, nullptr);
    return;
  }
  if (DeleteFileSafe(path, nullptr) == m7100::NoError) DeleteIfPresent(MarkOfSetAsideFile(path));
}

// A folder under its name + ".bck" is a complete old copy that a folder copy set aside
// while the new copy took the name; one under its name + ".old" is the same, set aside
// by a replace that keeps the old folder. Beside a whole one under the name the first
// goes and the second takes its backup name; where the name is free (the replace ended
// between its two renames), or holds a folder still marked unfinished, either is put
// back and listed under it. The caller has made sure that the path is the program's own.
// True when the entry leaves the listing.
bool RepairSetAsideFolder(const std::wstring& path, WIN32_FIND_DATAW& entry, const std::wstring& mask) {
  const bool kept = path.ends_with(kKeptAsideSuffix);
  const std::size_t suffix = std::wcslen(kept ? kKeptAsideSuffix : kBackupSuffix);
  const std::wstring plain = path.substr(0, path.size() - suffix);
  if (m7100::is_link(plain)) {
    LogLinkLeft(plain);
    return true;
  }
  switch (PresenceOf(plain)) {
    case Presence::Unknown: return true;
    case Presence::Present:
      // One under the name that is still marked unfinished took the name before it was
      // whole (a swap that declares the new folder complete only once it stands there):
      // it goes, and the set-aside one comes back.
      if (!HoldsMarker(plain)) {
        if (kept && !HoldsMarker(path)) return KeepAsBackup(path, plain, entry, mask);
        DropSetAside(path);
        return true;
      }
      if (DeleteDirSafe(plain, nullptr) != m7100::NoError) return true;  // both wait for the next repair
      break;
    case Presence::Missing: break;
  }
  // One being deleted already lost content: it stays marked for the delete to finish.
  if (HoldsMarker(path)) {
    DeleteDirSafe(path, nullptr);
    return true;
  }
  if (PutSetAsideFolder(path, plain) != m7100::NoError) return true;
  std::wstring name = entry.cFileName;
  name.resize(name.size() - suffix);
  return !Rename(entry, name, mask);
}

bool DropBroken(const std::wstring& path, WIN32_FIND_DATAW& entry, const std::wstring& required,
                const std::wstring& mask) {
  if (!IsDirAttribute(entry)) return true;
  switch (KindOfFolder(path, IsLinkEntry(entry))) {
    case FolderKind::Damaged: LogLinkLeft(path); return true;
    case FolderKind::Broken: DeleteDirSafe(path, nullptr); return true;
    case FolderKind::SetAside:
      if (RepairSetAsideFolder(path, entry, mask)) return true;
      return !required.empty() && !FileExistsIn(JoinPath(GetParentDir(path), entry.cFileName), required);
    case FolderKind::Leftover: DropLeftoverMarker(path); break;
    case FolderKind::Ordinary: break;
  }
  return !required.empty() && !FileExistsIn(path, required);
}

bool DropForCleanup(const std::wstring& path, WIN32_FIND_DATAW& entry, const std::wstring&, const std::wstring&) {
  if (IsLinkEntry(entry)) {
    if (!IsDirAttribute(entry) && !IsDeletingName(path)) return false;
    LogLinkLeft(path);
    return true;
  }
  if (IsDirAttribute(entry)) {
    m7100::delete_dir(nullptr, path, nullptr);
    return true;
  }
  if (!IsDeletingName(path)) return false;
  m7100::delete_file(nullptr, path);
  return true;
}

// A file under its name + ".err" is a whole file set aside by a delete or a copy that
// ended before it was done (only a rename of a complete file makes one). Whatever stands
// under the name beside it may be a part that the copy wrote there, so the set-aside
// file is put back over it: the state before the interrupted step, never a loss of the
// only complete copy. It is listed under its name when the mask takes that name.
bool RepairSetAsideFile(const std::wstring& path, WIN32_FIND_DATAW& entry, const std::wstring& mask) {
  const std::wstring plain = path.substr(0, path.size() - std::wcslen(kDeletingSuffix));
  const Presence before = PresenceOf(plain);
  if (before == Presence::Unknown) return true;
  if (m7100::is_dir(plain)) return true;  // a folder is not replaced by a file
  if (RestoreErrFile(plain) != m7100::NoError) return true;
  // Listed already when it stood there; else listed now under its own name.
  if (before == Presence::Present) return true;
  std::wstring name = entry.cFileName;
  name.resize(name.size() - std::wcslen(kDeletingSuffix));
  return !Rename(entry, name, mask);
}

bool DropForRepair(const std::wstring& path, WIN32_FIND_DATAW& entry, const std::wstring&, const std::wstring& mask) {
  if (IsDirAttribute(entry)) {
    switch (KindOfFolder(path, IsLinkEntry(entry))) {
      case FolderKind::Damaged: LogLinkLeft(path); return true;
      case FolderKind::Broken: DeleteDirSafe(path, nullptr); return true;
      case FolderKind::SetAside: return RepairSetAsideFolder(path, entry, mask);
      case FolderKind::Leftover: DropLeftoverMarker(path); return false;
      case FolderKind::Ordinary: return false;
    }
  }
  // A set-aside file's companion marker is never listed; without its file it is what a
  // kill left of a set-aside step or a put-back, and goes.
  if (IsSetAsideFileMark(entry)) {
    if (PresenceOf(path.substr(0, path.size() - std::wcslen(kSetAsideMarkSuffix))) == Presence::Missing)
      DeleteIfPresent(path);
    return true;
  }
  if (!IsDeletingName(path)) return false;
  if (IsLinkEntry(entry)) {
    LogLinkLeft(path);
    return true;
  }
  return RepairSetAsideFile(path, entry, mask);
}

// Whether the name is one a removal of the folder `base` takes beside somebody else's
// entry under base + ".err": base, a number as MoveToFreeName writes it, ".err".
bool IsNumberedRemovalName(const std::wstring& name, const std::wstring& base) {
  const std::size_t suffix = std::wcslen(kDeletingSuffix);
  if (name.size() < base.size() + suffix + 2 || !name.starts_with(base) || !name.ends_with(kDeletingSuffix))
    return false;
  const std::wstring digits = name.substr(base.size(), name.size() - base.size() - suffix);
  if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    return false;
  const int n = std::stoi(digits);
  return n >= 1 && n <= kMaxUniquePathTries && pm::FormatW(kUniqueNameFormat, base, n) + kDeletingSuffix == name;
}

// Adds the numbered removal names that stand beside the target, of its own removal and of
// those of its set-aside copies.
void AppendNumberedRemovals(const std::wstring& target, std::vector<std::wstring>& paths) {
  const std::wstring folder = GetParentDir(target), name = GetNamePart(target);
  if (folder.empty() || name.empty()) return;
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolder(listing, folder, name + L"*" + kDeletingSuffix) != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : listing) {
    const std::wstring listed = entry.cFileName;
    for (const std::wstring& base : {name, name + kBackupSuffix, name + kKeptAsideSuffix}) {
      if (!IsNumberedRemovalName(listed, base)) continue;
      paths.push_back(JoinPath(folder, listed));
      break;
    }
  }
}

// DeleteDirSafe, telling where the folder stays when the delete fails (its own name, or the
// name that says it is being removed).
Ret RemoveFolder(const std::wstring& folder, ILongProcessListener* listener, std::wstring& left) {
  left = folder;
  switch (PresenceOf(folder)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return Mapped();
    case Presence::Present: break;
  }
  if (m7100::is_link(folder)) return DeleteDir(folder, listener);
  // A folder the program left unfinished is its own and stays marked whatever happens; a
  // user's folder is the user's again when its delete fails.
  const bool ours = HoldsMarker(folder);
  const Ret marked = PutMarker(folder, kErrorMarkerName, true);
  if (marked != m7100::NoError) return marked;
  // The removal takes the marker before the folder. Between the two an emptied folder
  // would pass for a complete one, so the folder first leaves its name for one that says
  // it is being removed: its name + ".err", or a numbered one where that name holds
  // somebody else's entry. Leaving it before anything in it goes also means that a folder
  // whose parent may not be written loses nothing: its delete fails whole.
  if (!IsUnfinishedFolderName(folder)) {
    const std::wstring doomed = MoveToFreeName(folder, folder, kDeletingSuffix, 0);
    if (doomed.empty()) {
      const Ret failed = Mapped();
      const DWORD code = ::GetLastError();
      if (!ours) DeleteFileIn(folder, kErrorMarkerName);
      ::SetLastError(code);
      return failed;
    }
    left = doomed;
  }
  const bool cleared = m7100::clear_dir(nullptr, left, kErrorMarkerName, listener);
  const bool cancelled = listener && listener->cancel.load();
  if (!cleared || cancelled) {
    // What was not deleted goes back under its own name: after a cancel marked, as a
    // delete that was asked for and that the next repair listing finishes; after a
    // failure unmarked, the user's again, so that its listing shows what is left of it.
    const Ret failed = cancelled ? m7100::Write : Mapped();
    const DWORD code = ::GetLastError();
    if (left != folder && MoveFileExW(left.c_str(), folder.c_str(), 0)) left = folder;
    if (!cancelled && !ours && left == folder) DeleteFileIn(folder, kErrorMarkerName);
    ::SetLastError(code);
    return failed;
  }
  if (m7100::delete_dir(nullptr, left, listener)) return m7100::NoError;
  // A folder that stays must be marked again, or the next repair listing would take one
  // under the old name for a complete one.
  const Ret failed = Mapped();
  CreateFileIn(left, kErrorMarkerName);
  return failed;
}

// What a replace of files together cannot finish (a plain file under the set's name, a set
// that holds more than files that can take their place, what stays of a set that cannot
// be deleted) goes under a free backup name of the set, out of the way of every later
// open and save, and the log names it. A folder is unmarked first: it is kept, not being
// removed.
Ret KeepUnfinished(const std::wstring& path, const std::wstring& staged) {
  if (HoldsMarker(path)) DeleteFileIn(path, kErrorMarkerName);
  const std::wstring kept = MoveToFreeName(path, BackupBase(staged), L"", 1);
  if (kept.empty() || !m7100::sync_parent(nullptr, kept)) {
    const Ret failed = Mapped();
    MainLog.WriteLog(0, L"Files saved together: %s cannot be finished nor set aside", path);
    return failed;
  }
  MainLog.WriteLog(0, L"Files saved together: %s cannot be finished and is kept as %s", path, kept);
  return m7100::NoError;
}

// Deletes a set whose files are in place (or an undecided one); what the delete leaves
// is kept out of the way.
Ret DropFilesSet(const std::wstring& path, const std::wstring& staged) {
  std::wstring left;
  if (RemoveFolder(path, nullptr, left) == m7100::NoError) return m7100::NoError;
  return KeepUnfinished(left, staged);
}

// Moves the listed files of a set over their namesakes in the folder; `whole` tells
// whether the set listed nothing else. An entry that its listed name does not reach (a
// name that is no UTF-8, whose stand-in characters may even make it too long, or that
// holds a character no path takes), a file whose namesake
// is a folder or one of the set's own names, and a folder stay in the set; any other
// failure stops with its code.
Ret MoveSetFiles(const std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& staged,
                 const std::wstring& folder, bool& whole) {
  bool moved = false;
  whole = true;
  for (const WIN32_FIND_DATAW& entry : listing) {
    const std::wstring target = JoinPath(folder, entry.cFileName);
    const bool setsOwn = target == staged || target == staged + kTempCopySuffix || target == staged + kDeletingSuffix;
    if (IsDirAttribute(entry) || setsOwn || (m7100::is_dir(target) && !m7100::is_link(target))) {
      whole = false;
      continue;
    }
    if (m7100::move_file(nullptr, JoinPath(staged, entry.cFileName), target)) {
      moved = true;
      continue;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_INVALID_NAME && code != ERROR_FILENAME_EXCED_RANGE) {
      return Mapped();
    }
    whole = false;
  }
  if (moved && !m7100::sync_path(nullptr, folder)) return Mapped();
  return m7100::NoError;
}

// Deletes what stands under a name the program makes a folder under, when it is the
// program's own unfinished folder; 9 (nothing touched) for anything else there, which is
// the user's.
Ret ClearUnfinished(const std::wstring& making) {
  switch (PresenceOf(making)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return Mapped();
    case Presence::Present: break;
  }
  const bool link = m7100::is_link(making);
  if (link || !m7100::is_dir(making) || KindOfFolder(making, link) != FolderKind::Broken) {
    MainLog.WriteLog(0, L"%s is not the program's: left as it is", making);
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return m7100::ItemExists;
  }
  return DeleteDirSafe(making, nullptr);
}

// Removes a folder that failed to be made, keeping the failure's error.
void DropUnfinished(const std::wstring& folder) {
  if (!m7100::exists(folder)) return;
  const DWORD code = ::GetLastError();
  DeleteDirSafe(folder, nullptr);
  ::SetLastError(code);
}

// A missing copy target: made under its name + ".tmp", the marker put in and synced, and
// only then renamed, so that no instant shows it under its name without the marker (an
// empty folder there would pass for a complete, empty copy).
Ret MakeMarkedDir(std::wstring folder) {
  // The temporary name goes after the folder's own name, not into it.
  while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
  if (!IsCreatableName(folder)) return m7100::InvalidName;
  const std::wstring parent = GetParentDir(folder);
  if (!parent.empty()) {
    const Ret ready = EnsureDirCode(parent);
    if (ready != m7100::NoError) return ready;
  }
  const std::wstring making = folder + kTempCopySuffix;
  if (const Ret cleared = ClearUnfinished(making); cleared != m7100::NoError) return cleared;
  if (!m7100::create_dir(nullptr, making)) return Mapped();
  Ret result = CreateFileIn(making, kErrorMarkerName);
  if (result == m7100::NoError &&
      !(m7100::sync_path(nullptr, making) && m7100::move_file(nullptr, making, folder))) {
    result = Mapped();
  }
  if (result != m7100::NoError) {
    const DWORD code = ::GetLastError();
    m7100::delete_dir(nullptr, making, nullptr);
    ::SetLastError(code);
    return result;
  }
  return m7100::sync_parent(nullptr, folder) ? m7100::NoError : Mapped();
}

// The copy, synced, takes the target's name in one rename that replaces the old target:
// the name holds the old content or the new at every instant.
bool PutCopyInPlace(const std::wstring& temp, const std::wstring& target) {
  return m7100::sync_path(nullptr, temp) && m7100::move_file(nullptr, temp, target) &&
         m7100::sync_parent(nullptr, target);
}

}  // namespace

Ret RetFromLastError(int defaultCode) {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return m7100::InvalidPath;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return m7100::ItemExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return m7100::NoSpace;
    case ERROR_INVALID_NAME: return m7100::InvalidName;
    default: return static_cast<Ret>(defaultCode);
  }
}

Ret CreateDirTree(const std::wstring& path) { return CreateDirTreeOnce(path, true); }

bool EnsureDir(const std::wstring& path) { return EnsureDirCode(path) == m7100::NoError; }

Ret EnsureDirCode(const std::wstring& path) {
  if (FileExists(path) && !IsFile(path)) return m7100::NoError;
  return CreateDirTree(path);
}

Ret CreateEmptyFile(const std::wstring& path) {
  if (!IsCreatableName(path)) return m7100::InvalidName;
  const HANDLE file = CreateFileW(path.c_str(), 0, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Mapped();
  CloseHandle(file);
  return m7100::NoError;
}

Ret CreateFileIn(const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = JoinPath(folder, name);
  // Creating empties the file: only a name known to be free is created.
  switch (PresenceOf(path)) {
    case Presence::Present: return m7100::NoError;
    case Presence::Unknown: return m7100::FileDescriptor;
    case Presence::Missing: break;
  }
  m7100::StreamFile stream;
  if (!stream.Create(path.c_str())) return static_cast<Ret>(stream.GetError());
  stream.Close();
  return m7100::NoError;
}

Ret ClearDir(const std::wstring& folder, const std::wstring& keepName, FsError* error,
             ILongProcessListener* listener) {
  return m7100::clear_dir(error, folder, keepName, listener) ? m7100::NoError : Mapped();
}

Ret CopyDir(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener, FsError* error,
            bool* cancelled) {
  return m7100::copy_dir(error, source, target, false, listener, cancelled) ? m7100::NoError : Mapped();
}

Ret DeleteDir(const std::wstring& folder, ILongProcessListener* listener) {
  return m7100::delete_dir(nullptr, folder, listener) ? m7100::NoError : Mapped();
}

Ret DeleteDirSafe(const std::wstring& folder, ILongProcessListener* listener) {
  std::wstring left;
  return RemoveFolder(folder, listener, left);
}

Ret DeleteEmptyDir(const std::wstring& folder) {
  if (!IsDirEmptyPath(folder)) return m7100::NoError;
  return DeleteDir(folder, nullptr);
}

Ret PrepareTargetDir(const std::wstring& folder, FsError* error) {
  if (!FileExists(folder)) return MakeMarkedDir(folder);
  const Ret marked = PutMarker(folder, kErrorMarkerName, true);
  if (marked != m7100::NoError) return marked;
  // The marker must be on the disc before the first entry goes.
  if (!m7100::sync_path(nullptr, folder)) return Mapped();
  return ClearDir(folder, kErrorMarkerName, error, nullptr);
}

void RecoverFolderCopy(const std::wstring& target) {
  if (KindOfFolder(target, m7100::is_link(target)) == FolderKind::Leftover) DropLeftoverMarker(target);
  for (const wchar_t* suffix : {kBackupSuffix, kKeptAsideSuffix}) {
    const std::wstring setAside = target + suffix;
    if (!IsOwnSetAside(setAside)) continue;
    WIN32_FIND_DATAW entry{};
    const std::wstring name = GetNamePart(setAside);
    if (name.size() < MAX_PATH) std::copy(name.begin(), name.end(), entry.cFileName);
    RepairSetAsideFolder(setAside, entry, L"*");
  }
  // What a kill left of the copy being made, and of the program's deletes of the old copy
  // (one emptied after its set-aside marker went, before it took its removal name, or
  // under a numbered removal name beside somebody else's entry), goes: a later set-aside
  // step would meet the name taken. An empty folder under a set-aside name is taken for
  // the program's too, its removal costing nothing. The user's folders under these names
  // hold no marker and stay.
  const std::wstring making = target + kTempCopySuffix;
  std::vector<std::wstring> left = {making,
                                    target + kBackupSuffix,
                                    target + kKeptAsideSuffix,
                                    target + kDeletingSuffix,
                                    making + kDeletingSuffix,
                                    target + kBackupSuffix + kDeletingSuffix,
                                    target + kKeptAsideSuffix + kDeletingSuffix};
  AppendNumberedRemovals(target, left);
  for (const std::wstring& path : left) {
    if (PresenceOf(path) != Presence::Present) continue;
    const bool link = m7100::is_link(path);
    if (!link && !m7100::is_dir(path)) continue;
    switch (KindOfFolder(path, link)) {
      case FolderKind::Broken: DeleteDirSafe(path, nullptr); break;
      case FolderKind::Damaged: LogLinkLeft(path); break;
      case FolderKind::Ordinary:
        if (!link && IsSetAsideFolderName(path) && m7100::is_dir_empty(path)) DeleteDirSafe(path, nullptr);
        break;
      default: break;
    }
  }
}

void RecoverFolderCopiesIn(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolder(listing, folder, L"*") != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : listing) {
    const std::wstring name = entry.cFileName;
    if (!IsDirAttribute(entry) || IsLinkEntry(entry) || !name.ends_with(kBackupSuffix)) continue;
    const FolderKind kind = KindOfFolder(JoinPath(folder, name), false);
    if (kind != FolderKind::SetAside && kind != FolderKind::Broken) continue;
    RecoverFolderCopy(JoinPath(folder, name.substr(0, name.size() - std::wcslen(kBackupSuffix))));
  }
}

bool HasSetAsideFolder(const std::wstring& target) {
  return IsOwnSetAside(target + kBackupSuffix) || IsOwnSetAside(target + kKeptAsideSuffix);
}

Ret SetFolderAside(const std::wstring& folder, const wchar_t* suffix) {
  const std::wstring aside = folder + suffix;
  // Never over anything: a folder of that name that is not the program's stays.
  if (PresenceOf(aside) != Presence::Missing) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return m7100::ItemExists;
  }
  if (PresenceOf(folder) != Presence::Present) return Mapped();
  // The marker is on the disc before the rename: no instant shows the folder under the
  // set-aside name without it. A marker left under the folder's own name, or a companion
  // beside no file, means nothing. A file's marker is its companion.
  const bool file = !m7100::is_dir(folder);
  const std::wstring markFolder = file ? GetParentDir(folder) : folder;
  const std::wstring markName = file ? GetNamePart(MarkOfSetAsideFile(aside)) : std::wstring(kSetAsideMarkerName);
  const Ret marked = PutMarker(markFolder, markName, false);
  if (marked != m7100::NoError) return marked;
  if (m7100::sync_path(nullptr, markFolder) && MoveFileExW(folder.c_str(), aside.c_str(), 0) &&
      m7100::sync_parent(nullptr, aside)) {
    return m7100::NoError;
  }
  const Ret failed = Mapped();
  const DWORD code = ::GetLastError();
  if (PresenceOf(folder) == Presence::Present) DeleteFileIn(markFolder, markName);
  ::SetLastError(code);
  return failed;
}

Ret PutSetAsideFolder(const std::wstring& setAside, const std::wstring& target) {
  if (!m7100::move_file(nullptr, setAside, target) || !m7100::sync_parent(nullptr, target)) return Mapped();
  // A kill before this delete leaves the marker in a folder under an ordinary name, or a
  // file's companion beside no file, where it tells nothing.
  if (m7100::is_dir(target)) DeleteFileIn(target, kSetAsideMarkerName);
  else DeleteIfPresent(MarkOfSetAsideFile(setAside));
  return m7100::NoError;
}

std::wstring MakeBackupPath(const std::wstring& target) {
  // Free is a name where nothing stands: a link there, even one that leads nowhere, is
  // somebody's.
  const std::wstring base = BackupBase(target);
  for (int n = 1; n <= kMaxUniquePathTries; ++n) {
    std::wstring path = pm::FormatW(kUniqueNameFormat, base, n);
    if (PresenceOf(path) == Presence::Missing) return path;
  }
  return {};
}

Ret CopyDirReplacing(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                     FsError* error, bool* cancelled, const std::function<Ret(const std::wstring& copy)>& complete) {
  if (cancelled) *cancelled = false;
  RecoverFolderCopy(target);
  const std::wstring making = target + kTempCopySuffix, setAside = target + kBackupSuffix;
  // A folder of the user's under the copy's working name is neither emptied nor used.
  if (const Ret cleared = ClearUnfinished(making); cleared != m7100::NoError) return cleared;
  Ret result = PrepareTargetDir(making, error);
  bool stopped = false;
  if (result == m7100::NoError) result = CopyDir(source, making, listener, error, &stopped);
  stopped = stopped || (listener && listener->cancel.load());
  if (result == m7100::NoError && !stopped && complete) result = complete(making);
  if (result != m7100::NoError || stopped) {
    // The old copy was never touched; the new one goes.
    const DWORD code = ::GetLastError();
    DeleteDirSafe(making, nullptr);
    ::SetLastError(code);
    if (cancelled) *cancelled = stopped;
    return stopped ? m7100::NoError : result;
  }
  // The old copy leaves the name only once the new one is complete on the disc; between
  // the two renames the repair puts the old one back.
  // Only the program's own set-aside folder goes here; a folder of somebody else under
  // that name stays, and the set-aside step refuses it.
  if (IsOwnSetAside(setAside) && DeleteDirSafe(setAside, nullptr) != m7100::NoError) {
    const Ret failed = Mapped();
    DeleteDirSafe(making, nullptr);
    return failed;
  }
  const Ret setAsideResult = SetFolderAside(target, kBackupSuffix);
  if (setAsideResult != m7100::NoError) {
    const DWORD code = ::GetLastError();
    RecoverFolderCopy(target);
    ::SetLastError(code);
    return setAsideResult;
  }
  // The copy takes the name still marked and is declared complete there (as
  // MakeFolderWhole does): until then the repair puts the old one back.
  if (!m7100::move_file(nullptr, making, target) || !m7100::sync_parent(nullptr, target) ||
      DeleteErrorMarker(target) != m7100::NoError) {
    const Ret failed = Mapped();
    RecoverFolderCopy(target);
    return failed;
  }
  DeleteDirSafe(setAside, nullptr);
  return m7100::NoError;
}

bool IsNameTaken(const std::wstring& target) {
  if (!m7100::exists(target)) return false;
  const bool link = m7100::is_link(target);
  return link || !m7100::is_dir(target) || KindOfFolder(target, link) != FolderKind::Broken;
}

Ret MakeFolderWhole(const std::wstring& target, const std::function<Ret(const std::wstring&)>& fill) {
  // A new folder never lands on an existing one; one still marked under the name is what
  // a kill left of an earlier attempt.
  if (m7100::exists(target)) {
    if (IsNameTaken(target)) return m7100::ItemExists;
    const Ret cleared = DeleteDirSafe(target);
    if (cleared != m7100::NoError) return cleared;
  }
  const std::wstring making = target + kTempCopySuffix;
  const Ret cleared = ClearUnfinished(making);
  if (cleared != m7100::NoError) return cleared;
  const Ret created = CreateDirTree(making);
  if (created != m7100::NoError) return created;
  Ret result = CreateFileIn(making, kErrorMarkerName);
  if (result == m7100::NoError && !m7100::sync_path(nullptr, making)) result = Mapped();
  if (result == m7100::NoError) result = fill(making);
  // The folder takes its name still marked and is declared complete there: at no instant
  // does a whole folder stand unmarked under the temporary name, where it could not be
  // told from a folder of the user's.
  if (result == m7100::NoError && !(m7100::move_file(nullptr, making, target) && m7100::sync_parent(nullptr, target))) {
    result = Mapped();
  }
  if (result != m7100::NoError) {
    DropUnfinished(making);
    return result;
  }
  result = DeleteErrorMarker(target);
  if (result != m7100::NoError) DropUnfinished(target);
  return result;
}

Ret ReplaceFolderWhole(const std::wstring& target, const std::function<Ret(const std::wstring&)>& fill) {
  RecoverFolderCopy(target);
  const bool link = m7100::is_link(target);
  if (!link && PresenceOf(target) == Presence::Missing) return MakeFolderWhole(target, fill);
  if (link || !m7100::is_dir(target)) {
    if (link) LogLinkLeft(target);
    else MainLog.WriteLog(0, L"%s is no folder: not replaced", target);
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return m7100::ItemExists;
  }
  const Ret setAside = SetFolderAside(target, kBackupSuffix);
  if (setAside != m7100::NoError) return setAside;
  const std::wstring aside = target + kBackupSuffix;
  const Ret made = MakeFolderWhole(target, fill);
  if (made != m7100::NoError) {
    const DWORD code = ::GetLastError();
    PutSetAsideFolder(aside, target);
    ::SetLastError(code);
    return made;
  }
  DeleteDirSafe(aside, nullptr);
  return m7100::NoError;
}

Ret ReplaceFilesTogether(const std::wstring& folder, const std::wstring& set,
                         const std::function<Ret(const std::wstring& making)>& fill) {
  // What an earlier attempt left is finished or dropped first: MakeFolderWhole refuses an
  // existing set, and a decided one holds newer files than the folder.
  Ret result = FinishFilesTogether(folder, set);
  if (result == m7100::NoError) result = MakeFolderWhole(JoinPath(folder, set), fill);
  if (result == m7100::NoError) result = FinishFilesTogether(folder, set);
  return result;
}

Ret WriteFileUnsynced(const std::wstring& path, const void* bytes, std::size_t size) {
  if (size > 0xFFFFFFFFu) return m7100::Write;
  m7100::StreamFile file;
  if (!file.Create(path.c_str()) || (size > 0 && !file.Write(bytes, static_cast<std::uint32_t>(size))) ||
      !file.Close()) {
    return static_cast<Ret>(file.ErrorOr(m7100::Write));
  }
  return m7100::NoError;
}

Ret FinishFilesTogether(const std::wstring& folder, const std::wstring& set) {
  const std::wstring staged = JoinPath(folder, set);
  // Not yet decided: the old files stand.
  for (const wchar_t* suffix : {kTempCopySuffix, kDeletingSuffix}) {
    if (PresenceOf(staged + suffix) == Presence::Missing) continue;
    if (m7100::is_link(staged + suffix)) {
      LogLinkLeft(staged + suffix);
      continue;
    }
    const Ret dropped = DropFilesSet(staged + suffix, staged);
    if (dropped != m7100::NoError) return dropped;
  }
  switch (PresenceOf(staged)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return Mapped();
    case Presence::Present: break;
  }
  // A set the program made is a folder of plain files: a link, as the set or in it, is
  // somebody else's, and the old files stand beside it.
  if (m7100::is_link(staged)) {
    LogLinkLeft(staged);
    return m7100::NoError;
  }
  // Nor is a plain file under the set's name the program's: it goes out of the way.
  if (!m7100::is_dir(staged)) return KeepUnfinished(staged, staged);
  // Marked, the set is being removed: everything in it was moved already.
  switch (MarkIn(staged, kErrorMarkerName)) {
    case Mark::Linked: LogLinkLeft(JoinPath(staged, kErrorMarkerName)); return m7100::NoError;
    case Mark::Held: break;
    case Mark::Absent:
    case Mark::Other: {
      std::vector<WIN32_FIND_DATAW> listing;
      const Ret listed = ListFolder(listing, staged, L"*");
      if (listed != m7100::NoError) return listed;
      const auto link = std::find_if(listing.begin(), listing.end(), IsLinkEntry);
      if (link != listing.end()) {
        LogLinkLeft(JoinPath(staged, link->cFileName));
        return m7100::NoError;
      }
      bool whole = true;
      const Ret moved = MoveSetFiles(listing, staged, folder, whole);
      if (moved != m7100::NoError) return moved;
      // What stays in the set is nobody's to delete.
      if (!whole) return KeepUnfinished(staged, staged);
      break;
    }
  }
  return DropFilesSet(staged, staged);
}

Ret DeleteFileIn(const std::wstring& folder, const std::wstring& name) {
  if (!DeleteIfPresent(JoinPath(folder, name))) return m7100::Write;
  return FileExists(folder) ? m7100::NoError : m7100::ValidityError;
}

Ret DeleteErrorMarker(const std::wstring& folder) {
  // Declared complete only with everything in it on the disc: after a power cut the
  // folder must not come back without the marker and without its data.
  const bool marked = FileExistsIn(folder, kErrorMarkerName);
  if (marked && !m7100::sync_tree(nullptr, folder)) return Mapped();
  const Ret result = DeleteFileIn(folder, kErrorMarkerName);
  if (result != m7100::NoError || !marked) return result;
  return m7100::sync_path(nullptr, folder) ? m7100::NoError : Mapped();
}

Ret CopyFileWithFlags(const std::wstring& source, const std::wstring& target, bool failIfExists,
                      ILongProcessListener* listener, FsError* error) {
  if (!m7100::copy_file(error, source, target, failIfExists, listener)) return Mapped();
  NotifyCopied(listener, source);
  return m7100::NoError;
}

Ret CopyFileNoOverwrite(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                        FsError* error) {
  return CopyFileWithFlags(source, target, true, listener, error);
}

Ret CopyFileNew(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                FsError* error) {
  switch (PresenceOf(target)) {
    case Presence::Present: ::SetLastError(ERROR_FILE_EXISTS); return m7100::ItemExists;
    case Presence::Unknown: return Mapped();
    case Presence::Missing: break;
  }
  // A part under the temporary name is what an interrupted copy left.
  const std::wstring temp = target + kTempCopySuffix;
  if (!DeleteIfPresent(temp)) return Mapped();
  if (m7100::copy_file(error, source, temp, true, listener)) {
    NotifyCopied(listener, source);
    // The name is taken only by the whole copy, and never from a file that came meanwhile.
    if (m7100::sync_path(nullptr, temp) && MoveFileExW(temp.c_str(), target.c_str(), 0) &&
        m7100::sync_parent(nullptr, target)) {
      return m7100::NoError;
    }
  }
  const Ret failed = Mapped();
  const DWORD code = ::GetLastError();
  DeleteIfPresent(temp);
  ::SetLastError(code);
  return failed;
}

Ret CopyFileSafe(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                 FsError* error) {
  // A file renamed over a folder would fail only at the end, after the whole copy.
  if (m7100::is_dir(target)) return m7100::ItemExists;
  // What an interrupted copy left goes first.
  RecoverSafeCopy(target);
  if (PresenceOf(target) == Presence::Unknown) return Mapped();
  const std::wstring temp = target + kTempCopySuffix;
  Ret result = m7100::Write;
  if (!m7100::copy_file(error, source, temp, true, listener)) {
    // The platform's reason: a full disc is told as such.
    result = Mapped();
  } else {
    NotifyCopied(listener, source);
    if (PutCopyInPlace(temp, target)) result = m7100::NoError;
  }
  RecoverSafeCopy(target);
  return result;
}

void RecoverSafeCopy(const std::wstring& target) {
  // A ".tmp" is a copy that never took the name: it may be cut anywhere, and the target
  // has its old content or none. Nothing is removed beside a target that could not be seen.
  if (PresenceOf(target) != Presence::Unknown) DeleteIfPresent(target + kTempCopySuffix);
}

Ret DeleteFileProgress(const std::wstring& path, ILongProcessListener* listener) {
  const std::uint64_t size = listener ? GetFileSize64(path) : 0;
  if (!m7100::delete_file(nullptr, path)) return m7100::Write;
  Notify(listener, size);
  return m7100::NoError;
}

Ret DeleteFileSafe(const std::wstring& path, ILongProcessListener* listener) {
  switch (PresenceOf(path)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return m7100::Write;
    case Presence::Present: break;
  }
  // A folder cannot be deleted as a file; renaming it first would only hide it.
  if (m7100::is_dir(path) && !m7100::is_link(path)) return m7100::Write;
  std::wstring deleting = path;
  if (!IsDeletingName(path)) {
    deleting += kDeletingSuffix;
    if (!DeleteIfPresent(deleting)) return m7100::Write;
    if (!m7100::move_file(nullptr, path, deleting)) return m7100::Write;
  }
  return DeleteFileProgress(deleting, listener);
}

Ret DeletePath(const std::wstring& path, ILongProcessListener* listener) {
  switch (PresenceOf(path)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return Mapped();
    case Presence::Present: break;
  }
  return IsFile(path) ? DeleteFileSafe(path, listener) : DeleteDirSafe(path, listener);
}

Ret DeletePathPlain(const std::wstring& path, ILongProcessListener* listener) {
  switch (PresenceOf(path)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return Mapped();
    case Presence::Present: break;
  }
  return m7100::is_dir(path) ? DeleteDir(path, listener) : DeleteFileProgress(path, listener);
}

Ret RenameWithSuffix(const std::wstring& path, std::wstring& newPath, const std::wstring& suffix) {
  if (path.ends_with(suffix)) return m7100::NoError;
  switch (PresenceOf(path)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return m7100::Write;
    case Presence::Present: break;
  }
  newPath = path + suffix;
  if (!DeleteIfPresent(newPath)) return m7100::Write;
  return m7100::move_file(nullptr, path, newPath) ? m7100::NoError : m7100::Write;
}

Ret RenameWithoutSuffix(const std::wstring& path, const std::wstring& suffix) {
  if (!path.ends_with(suffix)) return m7100::NoError;
  switch (PresenceOf(path)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return m7100::Write;
    case Presence::Present: break;
  }
  const std::wstring plain = path.substr(0, path.size() - suffix.size());
  return m7100::move_file(nullptr, path, plain) ? m7100::NoError : m7100::Write;
}

Ret RestoreErrFile(const std::wstring& path) {
  const std::wstring deleting = path + kDeletingSuffix;
  switch (PresenceOf(deleting)) {
    case Presence::Missing: return m7100::NoError;
    case Presence::Unknown: return m7100::Write;
    case Presence::Present: break;
  }
  // Only a file is what a delete or a copy of a file set aside there. A link is damage
  // and a folder is somebody else's (or the program's own folder being removed, which
  // its repair finishes): it stays where it is, and the name stays free for the copy.
  if (m7100::is_link(deleting)) {
    LogLinkLeft(deleting);
    return m7100::NoError;
  }
  if (m7100::is_dir(deleting)) {
    MainLog.WriteLog(0, L"%s is a folder, not a file set aside: left as it is", deleting);
    return m7100::NoError;
  }
  // Back under its name only for good: a power cut must not take the rename back.
  if (!m7100::move_file(nullptr, deleting, path) || !m7100::sync_parent(nullptr, path)) return m7100::Write;
  return m7100::NoError;
}

Ret ListFolder(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder, const std::wstring& mask) {
  if (!FileExists(folder)) return m7100::DirNotCreated;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(JoinPath(folder, mask).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? m7100::NoError : RetFromLastError(m7100::Read);
  std::vector<WIN32_FIND_DATAW> found;
  bool more = true;
  while (more) {
    const std::wstring name = data.cFileName;
    if (IsOneName(name)) found.push_back(data);
    more = FindNextFileW(find, &data) != FALSE;
  }
  // A search that broke off would pass for a complete one, and callers delete what a
  // listing lacks.
  const DWORD code = ::GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) {
    ::SetLastError(code);
    return RetFromLastError(m7100::Read);
  }
  listing.insert(listing.end(), found.begin(), found.end());
  return m7100::NoError;
}

std::vector<CString> ListFileNames(const std::wstring& folder, const std::wstring& extension) {
  std::vector<WIN32_FIND_DATAW> listing;
  std::vector<CString> names;
  if (ListFolder(listing, folder, L"*" + extension) != m7100::NoError) return names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(entry.cFileName);
  }
  return names;
}

std::vector<CString> ListFileBaseNames(const std::wstring& folder, const std::wstring& extension) {
  std::vector<CString> names = ListFileNames(folder, extension);
  for (CString& name : names) {
    const int dot = name.ReverseFind(L'.');
    if (dot >= 0) name = name.Left(dot);
  }
  return names;
}

Ret ListFolderDropBroken(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder,
                         const std::wstring& requiredName, const std::wstring& mask) {
  return ListAndFilter(listing, folder, mask, requiredName, DropBroken);
}

Ret ListFolderCleanup(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder, const std::wstring& mask) {
  return ListAndFilter(listing, folder, mask, std::wstring(), DropForCleanup);
}

Ret ListFolderRepair(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder, const std::wstring& mask) {
  return ListAndFilter(listing, folder, mask, std::wstring(), DropForRepair);
}

void DropBrokenListed(std::vector<WIN32_FIND_DATAW>& listing, std::size_t first, const std::wstring& folder,
                      const std::wstring& requiredName, const std::wstring& mask) {
  FilterListed(listing, first, folder, mask, requiredName, DropBroken);
}

void RepairListed(std::vector<WIN32_FIND_DATAW>& listing, std::size_t first, const std::wstring& folder,
                  const std::wstring& mask) {
  FilterListed(listing, first, folder, mask, std::wstring(), DropForRepair);
}

bool GetDirSize(std::uint64_t& total, const std::wstring& folder) {
  return m7100::sum_dir_size(nullptr, folder, total);
}

void AddPathSize(std::uint64_t& total, const std::wstring& path) {
  if (!FileExists(path)) return;
  if (IsFile(path)) total += GetFileSize64(path);
  else GetDirSize(total, path);
}

Ret CheckPathExists(const std::wstring& path) { return FileExists(path) ? m7100::NoError : m7100::InvalidPath; }
