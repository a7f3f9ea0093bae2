#include "core/fs/FileFinder.h"

#include <cwchar>

#include "core/fs/PathText.h"
#include "core/fs/Paths.h"

namespace {

bool IsDotOrDotDot(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

}  // namespace

FileFinder::FileFinder(const std::wstring& folder, const std::wstring& pattern) : folder_(folder) {
  Start(JoinPathText(folder, pattern).str());
  // Every folder but a volume's root lists "." and ".." first.
  while (found_ && IsDotOrDotDot(data_.cFileName)) Next();
}

FileFinder::FileFinder(const std::wstring& pattern) { Start(pattern); }

FileFinder::~FileFinder() {
  if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
}

void FileFinder::Start(const std::wstring& pattern) {
  search_ = FindFirstFileW(pattern.c_str(), &data_);
  found_ = search_ != INVALID_HANDLE_VALUE;
}

bool FileFinder::Next() {
  if (found_) found_ = FindNextFileW(search_, &data_) != FALSE;
  return found_;
}

// Without a current entry the find record holds the last entry of an ended search, or nothing a search wrote:
// no entry is shown then.
std::wstring FileFinder::GetFullPath() const {
  return found_ ? JoinPathText(folder_, data_.cFileName).str() : std::wstring();
}

std::wstring FileFinder::GetName() const { return found_ ? std::wstring(data_.cFileName) : std::wstring(); }

std::uint64_t FileFinder::GetSize() const { return found_ ? GetFindDataSize(data_) : 0; }

bool FileFinder::IsDirectory() const { return found_ && IsDirAttribute(data_); }
