#pragma once
// A search over the entries of a folder that match a pattern ("*", "*.bin" ...), one
// entry at a time. Failures show only as the end of the search. The search handle is
// closed by destruction.

#include <cstdint>
#include <string>

#include "platform/base/FileFind.h"

class FileFinder {
 public:
  // Searches the pattern inside the folder and stands on the first entry other than "."
  // and "..".
  FileFinder(const std::wstring& folder, const std::wstring& pattern);
  // Searches a ready pattern (folder and name) and stands on the first entry it yields.
  explicit FileFinder(const std::wstring& pattern);
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // True while an entry is current.
  bool IsValid() const { return found_; }
  // Moves to the next entry; false, and no entry current, at the end.
  bool Next();
  // The current entry; with none current: empty texts, size 0, no folder.
  // The folder and the current entry's name joined (the name alone without a folder).
  std::wstring GetFullPath() const;
  std::wstring GetName() const;
  std::uint64_t GetSize() const;
  bool IsDirectory() const;

 private:
  void Start(const std::wstring& pattern);

  bool found_ = false;
  std::wstring folder_;
  HANDLE search_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data_{};
};
