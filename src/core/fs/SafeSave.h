#pragma once
// Saving and loading of the program's documents (settings, projects, lists, jobs) so
// that a crash, a full disc or a damaged file never costs the last good copy.
//
// Saving: the new content goes to name + ".tmp" and is synced to the disc; only then the
// old file is renamed to name + ".backup" (replacing an older backup), ".tmp" renamed to
// the name and the folder synced. Whatever step fails, and wherever the process is
// killed, either the old file is still at its name or it is the ".backup", which loading
// finds.
//
// Loading: a file that fails to load is renamed to name + ".damaged" (kept for a look
// later) and the ".backup" is tried; so is the ".backup" of a missing file. A backup
// that loads is put back under the name as a save puts a file there (copied to ".tmp",
// synced, renamed), so that the document is whole again and nothing is ever rebuilt in
// place.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

inline constexpr wchar_t kSafeSaveTmpSuffix[] = L".tmp";
inline constexpr wchar_t kSafeSaveBackupSuffix[] = L".backup";
inline constexpr wchar_t kSafeSaveDamagedSuffix[] = L".damaged";

// Writes the bytes as the whole new content of the file. True on success; false with
// the last error of the failing step (ERROR_DISK_FULL for a full disc ...) set and the
// failure written to the main log; a folder that cannot be synced after the new file
// took its name fails too (the new content is in place then). On failure no ".tmp" is left behind. A read-only
// file or a folder under the name is not replaced (ERROR_ACCESS_DENIED), as writing in
// place would not replace it either. An empty path fails with ERROR_PATH_NOT_FOUND.
bool SafeSaveFile(const std::wstring& path, const void* data, std::size_t size);
bool SafeSaveFile(const std::wstring& path, std::string_view bytes);

// The same save for callers that report a failed write and a failed rename apart, and
// that may keep the ".backup" as it is: with keepBackup the new file replaces the old one
// directly (one rename), for an old file that is known to be damaged while the backup
// holds the last good content.
// beforeReplace, when set, is called with the ".tmp" path once the new content is written
// and on the disc, before anything is renamed: a caller that reads the file back checks
// what the disc holds while the old file is still in place.
struct SafeSaveOptions {
  bool keepBackup = false;
  std::function<void(const std::wstring& tmpPath)> beforeReplace;
};
enum class SafeSaveResult {
  Saved,
  WriteFailed,   // the ".tmp" could not be made; nothing else was touched
  // A rename (or the folder sync after it) failed; the old or the new content is under
  // the name or in the ".backup".
  RenameFailed,
};
SafeSaveResult SafeSaveFileWith(const std::wstring& path, const void* data, std::size_t size,
                                const SafeSaveOptions& options);
// The text as UTF-16 little-endian with the byte-order mark FF FE.
bool SafeSaveUtf16Text(const std::wstring& path, std::wstring_view text);

enum class SafeLoadResult {
  Loaded,            // the file itself loaded
  LoadedFromBackup,  // the file was missing or damaged; its ".backup" loaded and was put back
  Missing,           // neither the file nor a ".backup" exists; the loader was not called
  Failed,            // what exists failed to load; a failing file was renamed ".damaged"
};

// Calls loader(path) and, when that fails or the file is missing, loader(path + ".backup").
// The loader returns true when it took the content over; it may be called twice, so it
// must leave its target untouched when it fails. Every repair is logged. A folder under
// the name is Failed with ERROR_ACCESS_DENIED and left alone, an empty path Failed with
// ERROR_PATH_NOT_FOUND.
using SafeLoader = std::function<bool(const std::wstring& path)>;
SafeLoadResult SafeLoadFile(const std::wstring& path, const SafeLoader& loader);

// Whether a load result means the document's content is now in memory.
inline bool SafeLoadSucceeded(SafeLoadResult result) {
  return result == SafeLoadResult::Loaded || result == SafeLoadResult::LoadedFromBackup;
}
