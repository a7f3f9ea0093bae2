#pragma once
// The lowest file-system layer of the program: creating, copying, moving, deleting,
// sizing and listing files and folders, each step one platform file call. Every
// operation returns a success flag; an operation with an error record as first argument
// fills it on failure (and only then, as a whole) and leaves the platform code of the
// failing call as the thread's last error. Nothing here logs or throws.
//
// Paths are wide texts joined with "/". Tree walks (clear, delete, copy, size) never
// follow a symbolic link: a link found in a tree is deleted as the link itself, counts
// 0 bytes, and is left out of a copy (neither followed nor recreated: the platform has
// no call that makes links, and following one could leave the tree or loop). A folder
// named directly that is itself a link is deleted as the link by delete_dir.
//
// Long walks report to an optional listener: its cancel flag is read before each entry
// and at each progress report of a file copy; the done count grows by the bytes of each
// finished file, the current-item count holds the bytes copied of the file in progress.

#include <cstdint>
#include <string>

#include "platform/base/FileFind.h"

// The error record of a failed operation, owned by the caller.
struct FsError {
  std::uint32_t code = 0;       // platform code of the failing call (80 set by create_dir_inoexist)
  std::string function;         // "m7100::<operation>" of the failing step
  std::uint32_t line = 0;       // source line of the failing step
  const char* file = nullptr;   // source file of the failing step
  std::wstring path;            // the path concerned; "source -> target" for copies and moves
};

namespace m7100 {

class ILongProcessListener;

// Deletes everything in the folder but the top-level entry named keepName (exact
// comparison). True also when the cancel flag stopped it; a subfolder cleared by a
// cancelled walk then fails at its removal.
bool clear_dir(FsError* error, const std::wstring& folder, const std::wstring& keepName,
               ILongProcessListener* listener = nullptr);
bool clear_dir_all(FsError* error, const std::wstring& folder, ILongProcessListener* listener = nullptr);
// Copies the tree of source into target (created first when createTarget is set; an
// existing target then fails). Subfolders are always created anew and files never
// overwrite: the first existing name fails the copy, and what was copied stays. A
// cancel seen between entries ends the walk with true: `cancelled` (when given) is then
// set, as it is when a file copy was aborted by the flag (that copy fails). A target at
// or inside the source (compared as texts) is refused with ERROR_INVALID_PARAMETER.
bool copy_dir(FsError* error, const std::wstring& source, const std::wstring& target, bool createTarget,
              ILongProcessListener* listener = nullptr, bool* cancelled = nullptr);
// One file; the listener's current-item count follows the copy, its done count is not
// changed. A set cancel flag aborts it with ERROR_REQUEST_ABORTED.
bool copy_file(FsError* error, const std::wstring& source, const std::wstring& target, bool failIfExists,
               ILongProcessListener* listener = nullptr);
// One level; an existing name fails.
bool create_dir(FsError* error, const std::wstring& path);
// True when created or already a folder; an existing non-folder fails with code 80.
bool create_dir_inoexist(FsError* error, const std::wstring& path);
bool delete_dir(FsError* error, const std::wstring& folder, ILongProcessListener* listener = nullptr);
bool delete_file(FsError* error, const std::wstring& path);
// A rename that replaces an existing file and never crosses volumes.
bool move_file(FsError* error, const std::wstring& source, const std::wstring& target);
// Free bytes available to the caller on the volume of the path (an existing folder).
bool space(FsError* error, const std::wstring& path, std::uint64_t& freeBytes);
// Adds the size of every file of the tree to total, which it does not reset.
bool sum_dir_size(FsError* error, const std::wstring& folder, std::uint64_t& total);
// Puts a file's data, or a folder's entries, on the disc.
bool sync_path(FsError* error, const std::wstring& path);
// sync_path of the folder that holds the path (the current folder for a bare name):
// what makes a rename into it, a new name or a removal survive a power cut.
bool sync_parent(FsError* error, const std::wstring& path);
// Syncs every file and folder of the tree, the folder itself last; links are passed over.
bool sync_tree(FsError* error, const std::wstring& folder);

bool exists(const std::wstring& path);
// 0 when the size cannot be read (and for folders and links).
std::uint64_t file_size(const std::wstring& path);
bool is_dir(const std::wstring& path);
bool is_file(const std::wstring& path);
// True when the folder lists no entry, or the path is missing or cannot be listed.
bool is_dir_empty(const std::wstring& path);
// The path itself is a symbolic link (to anything, also to nothing).
bool is_link(const std::wstring& path);
bool is_dot(const std::wstring& name);
bool is_dot_dot(const std::wstring& name);

// first + "/" + second; nothing normalised.
std::wstring join_path(const std::wstring& first, const std::wstring& second);
void append_path(std::wstring& text, const std::wstring& part);
void append_path2(std::wstring& text, const std::wstring& part1, const std::wstring& part2);
// source + " -> " + target
std::wstring FormatSrcDst(const std::wstring& source, const std::wstring& target);

// The entries of one folder in the file system's order, "." and ".." passed over. No
// entry is current before the first Next. A folder that cannot be listed (missing, a
// file, an empty path) sets the error flag; so does a search that fails before its end.
class DirIterator {
 public:
  explicit DirIterator(const std::wstring& folder);
  ~DirIterator();
  DirIterator(const DirIterator&) = delete;
  DirIterator& operator=(const DirIterator&) = delete;

  // Moves to the next entry; false at the end or on an error (the last error then holds
  // the search's code).
  bool Next();
  const std::wstring& GetName() const { return name_; }
  const std::wstring& GetPath() const { return path_; }
  // The current path is an existing folder / an existing non-folder; both ask the file
  // system, and a link counts as what it leads to.
  bool IsDir() const;
  bool IsFile() const;
  // The current entry is a symbolic link (from the listing; asks nothing).
  bool IsLink() const;
  bool NameIs(const std::wstring& name) const { return name_ == name; }
  bool HasError() const { return error_; }
  // Ends the listing and clears the texts.
  void Close();

 private:
  WIN32_FIND_DATAW data_;
  bool error_ = false;
  DWORD errorCode_ = 0;
  bool firstPending_ = false;  // data_ holds the search's first entry, not yet taken
  std::wstring folder_;
  std::wstring name_;
  std::wstring path_;
  HANDLE find_ = INVALID_HANDLE_VALUE;
};

}  // namespace m7100
