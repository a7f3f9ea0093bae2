#pragma once
// File operations of the project, record and job code, on top of the file-system layer
// (core/FileSystem.h), each returning an m7100::Ret code (0 for success). They keep the
// data folders consistent across crashes and pulled-out media with two conventions:
//
// - a folder being filled, copied or deleted holds the marker file "error.kt9"; a folder
//   that still holds it later is incomplete, and the repair listing of its parent
//   deletes it;
// - a file is deleted through a rename to its name + ".err", and replaced through a copy
//   to its name + ".tmp" renamed over it, so that an interrupted step leaves a name that
//   the repair listing or RecoverSafeCopy recognises;
// - a folder is made under its name + ".tmp" (marked from its first entry until it is
//   complete under its name) and removed under its name + ".err" (once only the marker
//   is left; under a numbered "<name>NN.err" where "<name>.err" holds somebody else's
//   entry), so that no instant shows an incomplete folder under its name without the
//   marker. Under those names only a marked folder, or an empty one (the instants
//   between a folder's creation and its marker, and between its marker's removal and
//   its own), is the program's: any other is the user's and stays; an old
//   folder being replaced waits under its name + ".bck" until the new one has its name;
//   an old folder that is to be kept (a converted project's original) waits under its
//   name + ".old" and, once the new one is whole under the name, takes a backup name of
//   its own (name + "_back" + NN) instead of going. A folder set aside so holds the
//   marker "setaside.kt9", a file set aside so (a converted record's original) has the
//   companion marker "<set-aside name>.setaside.kt9" beside it: only such a folder or
//   file is taken for one; any other whose name merely ends so is the user's;
// - a marker is a plain file: a folder, pipe or device under a marker's name marks
//   nothing (a link there is damage, left as it is and logged).
//
// Whatever is renamed into place is synced to the disc first and its folder after, and
// a folder is declared complete only with its tree on the disc: a process killed at any
// instant, or a power cut, leaves the old or the new state, and the repair finds it.
//
// Platform failures are mapped by RetFromLastError. Nothing here throws; symbolic links
// are handled as the file-system layer handles them (deleted as links, never followed).
// The repairs never move or delete a link, nor anything through one: a link where they
// expect a folder, a set or a marker of the program's is left as it is and logged.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/log/Ret.h"
#include "platform/base/CString.h"
#include "platform/base/FileFind.h"

struct FsError;
namespace m7100 {
class ILongProcessListener;
}

inline constexpr wchar_t kErrorMarkerName[] = L"error.kt9";
inline constexpr wchar_t kDeletingSuffix[] = L".err";
inline constexpr wchar_t kTempCopySuffix[] = L".tmp";
inline constexpr wchar_t kBackupSuffix[] = L".bck";
inline constexpr wchar_t kKeptAsideSuffix[] = L".old";
inline constexpr wchar_t kSetAsideMarkerName[] = L"setaside.kt9";
// Appended to a set-aside file's name, the name of its companion marker.
inline constexpr wchar_t kSetAsideMarkSuffix[] = L".setaside.kt9";

// The thread's last platform error as a code: path or file not found 11, file or folder
// exists 9, disc full 23, invalid name 12, anything else the default (24 everywhere here).
m7100::Ret RetFromLastError(int defaultCode);

// Folders.

// Creates the folder and its missing parents; 9 when it exists, 12 (without touching the
// disc) for an empty path or one ending in "." or white space.
m7100::Ret CreateDirTree(const std::wstring& path);
// True / 0 when the path is a folder afterwards; an existing file gives false / 9.
bool EnsureDir(const std::wstring& path);
m7100::Ret EnsureDirCode(const std::wstring& path);
// A new empty file that must not exist yet (9 when it does); 12 as CreateDirTree.
m7100::Ret CreateEmptyFile(const std::wstring& path);
// 0 when folder/name exists or was created empty; 26 when it cannot be created.
m7100::Ret CreateFileIn(const std::wstring& folder, const std::wstring& name);
m7100::Ret ClearDir(const std::wstring& folder, const std::wstring& keepName, FsError* error = nullptr,
                    m7100::ILongProcessListener* listener = nullptr);
// Copies the tree of source into the existing target. A cancel between entries still
// gives 0: `cancelled` (when given) and the listener's cancel flag, which stays set,
// tell that the copy is incomplete, so that no caller deletes the source after it.
m7100::Ret CopyDir(const std::wstring& source, const std::wstring& target,
                   m7100::ILongProcessListener* listener = nullptr, FsError* error = nullptr,
                   bool* cancelled = nullptr);
m7100::Ret DeleteDir(const std::wstring& folder, m7100::ILongProcessListener* listener = nullptr);
// Marker first, then the folder renamed to its name + ".err" (or a free "<name>NN.err"
// beside somebody else's entry), then the content, then the folder: an interrupted delete
// leaves a marked folder, or an empty one under an ".err" name, that the repair listing
// finishes. A folder that cannot be renamed (its parent may not be written) loses
// nothing: the marker goes again and the rename's code is given. A failure while the
// content goes puts what is left back under the folder's name, unmarked, so that its
// listing shows it. A cancel leaves the folder marked under its name (24). A missing
// folder gives 0; a link is removed as the link, nothing being written or deleted through it.
m7100::Ret DeleteDirSafe(const std::wstring& folder, m7100::ILongProcessListener* listener = nullptr);
// Deletes the folder only when it lists no entry; 0 for a folder with entries.
m7100::Ret DeleteEmptyDir(const std::wstring& folder);
// Creates the folder (with parents; under its name + ".tmp" until the marker is in it; a
// folder of the user's under that name gives 9) or marks and clears an existing one, leaving only the marker in it. The caller fills
// the folder and then calls DeleteErrorMarker.
m7100::Ret PrepareTargetDir(const std::wstring& folder, FsError* error = nullptr);
// Replaces an existing folder by a copy of the source tree, never costing the old copy
// before the new one is complete: the copy is made under target + ".tmp" (marked), the
// old folder set aside under target + ".bck", the copy renamed to the target and declared
// complete there (its tree on the disc first) and the old folder deleted. A failed or cancelled copy
// removes the new one and leaves the old folder as it was; a cancel gives 0 with
// `cancelled` set. What an interrupted replace left is put right first. `complete`, when
// given, adds to the copy (given its folder) before it is declared complete, so that what
// it adds is there whenever the copy is under the target's name; its failure fails the
// copy with its code.
m7100::Ret CopyDirReplacing(const std::wstring& source, const std::wstring& target,
                            m7100::ILongProcessListener* listener = nullptr, FsError* error = nullptr,
                            bool* cancelled = nullptr,
                            const std::function<m7100::Ret(const std::wstring& copy)>& complete = {});
// Makes a new folder that no instant shows under its name unless whole: 9 when the target
// exists (unless it is still marked: a leftover of an interrupted attempt, deleted); else
// the folder is made (with its parents) under target + ".tmp", a leftover of an
// interrupted attempt deleted first (a folder of the user's there gives 9), marked and
// synced, filled by `fill` (given the temporary folder), renamed to the target and
// declared complete there. Any failure deletes the new folder and gives its code (fill's
// own, or the step's); what a kill left goes with the next attempt or with the repair
// listing of the parent.
m7100::Ret MakeFolderWhole(const std::wstring& target, const std::function<m7100::Ret(const std::wstring&)>& fill);
// Whether MakeFolderWhole would refuse the target as existing: something stands under the
// name other than a folder still marked unfinished (which it replaces).
bool IsNameTaken(const std::wstring& target);
// Replaces the folder by a new one that no instant shows under its name unless whole, or
// makes it as MakeFolderWhole when missing: the new folder is made whole as MakeFolderWhole
// makes it, the old one having been set aside under target + ".bck" (SetFolderAside) and
// going once the new one has the name. A kill leaves the old folder, set aside or under its
// name, or the new one, which RecoverFolderCopy and the repair listings find; what an
// interrupted replace left is put right first. A failure brings the old folder back under
// its name and gives its code. A link or a file under the name is not replaced: 9, left as
// it is and logged.
m7100::Ret ReplaceFolderWhole(const std::wstring& target,
                              const std::function<m7100::Ret(const std::wstring&)>& fill);
// Replaces files of a folder together, for a document whose files must never be found
// some old and some new: `fill` writes the new files into a temporary folder, which
// MakeFolderWhole completes as folder/set (the moment the replace is decided); then each
// file in it is moved over its namesake in the folder and folder/set goes. Anything
// failing before the decision leaves the old files; after it, the move is finished here
// or by FinishFilesTogether, which every reader calls before it reads the files.
m7100::Ret ReplaceFilesTogether(const std::wstring& folder, const std::wstring& set,
                                const std::function<m7100::Ret(const std::wstring& making)>& fill);
// Creates (or empties) the file and writes the bytes, unsynced: for a file of a folder
// that is synced whole before it counts (a fill of MakeFolderWhole or ReplaceFilesTogether).
// 0 or the stream's code.
m7100::Ret WriteFileUnsynced(const std::wstring& path, const void* bytes, std::size_t size);
// Finishes a decided ReplaceFilesTogether that a kill cut short and drops an undecided
// one; 0 when nothing is left of either, else the file layer's code. A set (or an
// undecided one) that is a link, or that holds one, is not the program's: it is left as
// it is and logged, with 0 (the old files stand; a save beside it is refused). What
// cannot be finished is kept under the set's first free backup name ("<set>_backNN") and
// named in the log, with 0, so that the files open and the next call does not meet it
// again: a plain file under the set's name; a set that, its files moved, still holds
// something (a folder, a file whose namesake is a folder, a name that does not reach its
// entry: not UTF-8, or holding a character no path takes) or that cannot be deleted (a
// name the listing skips); an undecided one that cannot be deleted.
m7100::Ret FinishFilesTogether(const std::wstring& folder, const std::wstring& set);
// Puts right what an interrupted CopyDirReplacing, ReplaceFolderWhole (or a replace that
// keeps the old folder) left: the unfinished copy goes, the old folder comes back under
// the name when the name is free or holds an unfinished folder; beside a whole one it
// goes (".bck") or takes its backup name (".old"). What a kill left of the program's own
// delete of the old folder or of the copy (a marked or empty folder under target +
// ".bck", ".old", ".tmp" or one of these + ".err", target + ".err", or a numbered
// removal name: target, target + ".bck" or + ".old", then a number and ".err") is
// deleted, so that the next replace finds the names free.
void RecoverFolderCopy(const std::wstring& target);
// RecoverFolderCopy for every folder of the folder that an interrupted CopyDirReplacing
// set aside or was deleting (listed as name + ".bck", holding the set-aside marker or the
// error marker), for a folder whose listings do not repair it (the data volume's, read by
// other computers too).
void RecoverFolderCopiesIn(const std::wstring& folder);
// Whether the target has an old folder (or file, which a record conversion sets aside)
// that the program set aside and marked under target + ".bck" or + ".old".
bool HasSetAsideFolder(const std::wstring& target);
// Sets the folder (or file) aside under its name + suffix (kBackupSuffix or
// kKeptAsideSuffix): the set-aside marker is put in (beside a file, its companion) and
// synced, then the folder renamed. 9 when something stands under the set-aside name (it
// stays) or something other than a marker under the marker's; else 0 or the mapped code,
// the folder then left under its own name.
m7100::Ret SetFolderAside(const std::wstring& folder, const wchar_t* suffix);
// Gives a set-aside folder (or file) the target name for good and takes its set-aside
// marker out (a file's companion); 0 or the mapped code.
m7100::Ret PutSetAsideFolder(const std::wstring& setAside, const std::wstring& target);
// The first free backup name of a folder or file: the target with "_back" before its
// extension and a number ("route" gives "route_back01"); empty when none is free.
std::wstring MakeBackupPath(const std::wstring& target);
// 0 when folder/name is gone and the folder exists; 24 when the delete fails; 19 when the
// folder is missing.
m7100::Ret DeleteFileIn(const std::wstring& folder, const std::wstring& name);
// Declares the folder complete: syncs its tree, then deletes the marker.
m7100::Ret DeleteErrorMarker(const std::wstring& folder);

// Files. With a listener, copies add the file's size to its done count and deletes the
// deleted file's size, each followed by OnProgress.

m7100::Ret CopyFileWithFlags(const std::wstring& source, const std::wstring& target, bool failIfExists,
                             m7100::ILongProcessListener* listener = nullptr, FsError* error = nullptr);
m7100::Ret CopyFileNoOverwrite(const std::wstring& source, const std::wstring& target,
                               m7100::ILongProcessListener* listener = nullptr, FsError* error = nullptr);
// A copy under a name that must be free (9 when the target exists): made under target +
// ".tmp" (a part an interrupted copy left there replaced), synced, and renamed to the
// target only whole, so that a kill never leaves a part under the name.
m7100::Ret CopyFileNew(const std::wstring& source, const std::wstring& target,
                       m7100::ILongProcessListener* listener = nullptr, FsError* error = nullptr);
// Copies to target.tmp, syncs it and renames it over the target in one step; the target
// ends with the old content, or none when it had none, or the new content, never a part
// of it. What an interrupted copy left is removed first. A target that is a folder gives 9.
m7100::Ret CopyFileSafe(const std::wstring& source, const std::wstring& target,
                        m7100::ILongProcessListener* listener = nullptr, FsError* error = nullptr);
// Repairs what an interrupted CopyFileSafe left: its .tmp (a copy that never took the
// name) is deleted. A ".bck" beside the target is the user's: the copy never sets the
// target aside. Failures are ignored.
void RecoverSafeCopy(const std::wstring& target);
// Deletes directly; 24 when the delete fails (also for a missing file).
m7100::Ret DeleteFileProgress(const std::wstring& path, m7100::ILongProcessListener* listener = nullptr);
// Deletes through path + ".err" (a name already ending in ".err" directly); 0 for a
// missing path, 24 on any failure, 24 for a folder before anything is renamed.
m7100::Ret DeleteFileSafe(const std::wstring& path, m7100::ILongProcessListener* listener = nullptr);
// DeleteFileSafe for a file, DeleteDirSafe for a folder, 0 when missing.
m7100::Ret DeletePath(const std::wstring& path, m7100::ILongProcessListener* listener = nullptr);
// delete_dir for a folder, DeleteFileProgress for a file, 0 when missing.
m7100::Ret DeletePathPlain(const std::wstring& path, m7100::ILongProcessListener* listener = nullptr);
// Moves an existing path not yet ending with the suffix to path + suffix (replacing an
// older one) and gives that name in newPath; 0 or 24. Nothing happens otherwise.
m7100::Ret RenameWithSuffix(const std::wstring& path, std::wstring& newPath, const std::wstring& suffix);
// Moves an existing path ending with the suffix to the path without it (replacing); 0 or 24.
m7100::Ret RenameWithoutSuffix(const std::wstring& path, const std::wstring& suffix);
// Moves a file under path + ".err" back to the path (replacing what is there), and
// syncs the folder; 0 or 24. A folder or a link under that name is not a file the
// program set aside: it stays where it is (logged), with 0.
m7100::Ret RestoreErrFile(const std::wstring& path);

// Listings: the find data of each entry in search order; "." and "..", and a name holding
// a separator of either kind (which a path would read as several), are left out.

// Appends the entries of the search for folder/mask (an empty result when nothing
// matches); 14 for a missing folder (the listing left as it is); a search that fails
// otherwise gives its mapped code (default 25) and appends nothing.
m7100::Ret ListFolder(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder, const std::wstring& mask);
// The names of the files (not folders) of the folder that end in the extension, in search
// order; empty for a missing folder. The base names are cut before their last dot.
std::vector<CString> ListFileNames(const std::wstring& folder, const std::wstring& extension);
std::vector<CString> ListFileBaseNames(const std::wstring& folder, const std::wstring& extension);
// The variants list, then act on the entries they appended (last to first) and drop
// some; on a listing error they clear the listing and return the code.
// Keeps the folders that hold requiredName (all folders when it is empty); a broken
// folder (holding the marker, or an empty one named as one being made or removed:
// ending in ".tmp" or ".err") is deleted (DeleteDirSafe) and dropped; files are dropped. A folder
// ending in ".bck" or ".old" that holds the set-aside marker (the old copy a replace set
// aside) is put back under its name when that is free, or deleted (".bck") or given its
// backup name (".old") beside it (both listings). A listed link, or a folder whose marker
// is a link, that a repair would act on is left as it is, logged and dropped.
m7100::Ret ListFolderDropBroken(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder,
                                const std::wstring& requiredName, const std::wstring& mask);
// Deletes and drops every folder and every file ending in ".err"; keeps the other files.
// A link among them is left as it is, logged and dropped.
m7100::Ret ListFolderCleanup(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder,
                             const std::wstring& mask);
// Deletes and drops the broken folders (as ListFolderDropBroken). A set-aside file's
// companion marker is not listed (and goes when its file is gone). A file ending in
// ".err" is a whole file that a delete or a copy set aside and did not finish with: it
// is put back under its name without the ending (over a part of a copy that may stand
// there) and listed under that name when the mask takes it, so that no repair deletes
// the only complete copy.
m7100::Ret ListFolderRepair(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder,
                            const std::wstring& mask);
// The steps of ListFolderDropBroken and ListFolderRepair that follow their ListFolder, on
// the entries of the folder that the listing holds from `first` on, in whatever order the
// folder listed them. A set-aside copy put back under its name makes one row with an
// entry listed under that name: each name is listed once.
void DropBrokenListed(std::vector<WIN32_FIND_DATAW>& listing, std::size_t first, const std::wstring& folder,
                      const std::wstring& requiredName, const std::wstring& mask);
void RepairListed(std::vector<WIN32_FIND_DATAW>& listing, std::size_t first, const std::wstring& folder,
                  const std::wstring& mask);

// Sizes and existence.

// Adds the sizes of the folder's tree to total; false when the tree could not be walked.
bool GetDirSize(std::uint64_t& total, const std::wstring& folder);
// Adds a file's size or a folder tree's size; nothing for a missing path.
void AddPathSize(std::uint64_t& total, const std::wstring& path);
// 0 when the path exists, else 11.
m7100::Ret CheckPathExists(const std::wstring& path);
