#include "platform/base/FileFind.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/base/FaultHooks.h"
#include "platform/base/Format.h"
#include "platform/base/KernelObject.h"
#include "platform/base/NativePath.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

// The pattern in Windows' matching terms: '*' before a dot cannot pass the name's last
// dot, '?' may match nothing at a dot or at the end, a dot before a wildcard or at the
// end may match the end.
enum class Kind { Literal, Star, StarBeforeDot, AnyOne, DotOrEnd };
struct Token {
  Kind kind;
  wchar_t c;
};

std::vector<Token> Tokenize(std::wstring_view pattern) {
  std::vector<Token> tokens;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const wchar_t c = pattern[k];
    const wchar_t next = k + 1 < pattern.size() ? pattern[k + 1] : L'\0';
    if (c == L'*') tokens.push_back({next == L'.' ? Kind::StarBeforeDot : Kind::Star, c});
    else if (c == L'?') tokens.push_back({Kind::AnyOne, c});
    else if (c == L'.' && (next == L'\0' || next == L'*' || next == L'?')) tokens.push_back({Kind::DotOrEnd, c});
    else tokens.push_back({Kind::Literal, c});
  }
  return tokens;
}

class Matcher {
 public:
  Matcher(const std::vector<Token>& tokens, std::wstring_view name)
      : tokens_(tokens), name_(name), lastDot_(name.rfind(L'.')),
        memo_((tokens.size() + 1) * (name.size() + 1), kUnknown) {}

  bool Run() { return Match(0, 0); }

 private:
  static constexpr signed char kUnknown = -1;

  bool Match(std::size_t p, std::size_t i) {
    if (p == tokens_.size()) return i == name_.size();
    signed char& known = memo_[p * (name_.size() + 1) + i];
    if (known == kUnknown) known = Step(p, i) ? 1 : 0;
    return known == 1;
  }

  bool Step(std::size_t p, std::size_t i) {
    const Token& t = tokens_[p];
    const bool atEnd = i == name_.size();
    switch (t.kind) {
      case Kind::Literal: return !atEnd && name_[i] == t.c && Match(p + 1, i + 1);
      case Kind::Star: return Match(p + 1, i) || (!atEnd && Match(p, i + 1));
      case Kind::StarBeforeDot: return Match(p + 1, i) || (!atEnd && i != lastDot_ && Match(p, i + 1));
      case Kind::AnyOne: return (atEnd || name_[i] == L'.') ? Match(p + 1, i) : Match(p + 1, i + 1);
      case Kind::DotOrEnd: return atEnd ? Match(p + 1, i) : (name_[i] == L'.' && Match(p + 1, i + 1));
    }
    return false;
  }

  const std::vector<Token>& tokens_;
  std::wstring_view name_;
  std::size_t lastDot_;
  std::vector<signed char> memo_;
};

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::string JoinNative(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void FillFindData(const std::string& name, const FileStatus& status, WIN32_FIND_DATAW& data) {
  data = WIN32_FIND_DATAW{};
  data.dwFileAttributes = status.attributes;
  data.ftCreationTime = MakeFileTime(status.creation);
  data.ftLastAccessTime = MakeFileTime(status.lastAccess);
  data.ftLastWriteTime = MakeFileTime(status.lastWrite);
  data.nFileSizeHigh = static_cast<DWORD>(status.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(status.size & 0xFFFFFFFFu);
  if (status.isLink) data.dwReserved0 = IO_REPARSE_TAG_SYMLINK;
  const std::wstring wide = Utf8ToWide(name);
  const std::size_t length = wide.size() < MAX_PATH - 1 ? wide.size() : MAX_PATH - 1;
  wide.copy(data.cFileName, length);
  data.cFileName[length] = L'\0';
}

// A volume's root folder has no "." and ".." on Windows.
bool IsVolumeRoot(const std::string& folder) {
  struct stat self, parent;
  if (::stat(folder.c_str(), &self) != 0 || ::stat(JoinNative(folder, "..").c_str(), &parent) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// Says once per process that the name in the folder is skipped: a page that lists such a
// folder on every poll must not fill the log with the same line. The paths said are
// remembered up to a bound; past it one last line tells that further ones go unsaid.
void LogSkippedName(const std::string& folder, const std::string& name) {
  constexpr std::size_t kMaxRemembered = 256;
  static std::mutex lock;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> guard(lock);
  if (said.size() > kMaxRemembered) return;
  if (said.size() == kMaxRemembered) {
    said.insert(std::string());  // no listed path is empty: the bound's line is written once
    PlatformLogSink::Write(L"Listing: further names holding a separator are skipped without a line");
    return;
  }
  if (!said.insert(JoinNative(folder, name)).second) return;
  PlatformLogSink::Write(FormatW(L"Listing: the name \"%s\" holds a separator and is skipped (in %s)",
                                 Utf8ToWide(name), Utf8ToWide(folder)));
}

// A listed name is used as one name in the path of a later delete, copy or rename, and
// paths take '\' for a separator: a name holding one (which no Windows volume can list)
// would lead that call out of the folder, so it is left out of every listing.
bool IsOneName(const std::string& folder, const std::string& name) {
  if (name.find('\\') == std::string::npos) return true;
  LogSkippedName(folder, name);
  return false;
}

class FindObject final : public KernelObject {
 public:
  // A search over an open folder.
  FindObject(std::string folder, std::wstring_view pattern, DIR* dir)
      : folder_(std::move(folder)), tokens_(Tokenize(pattern)), matchAll_(pattern == L"*" || pattern == L"*.*"),
        dir_(dir), dotsDone_(IsVolumeRoot(folder_) ? 2 : 0) {}
  // A search that found its one entry already.
  FindObject() : matchAll_(false), dir_(nullptr), dotsDone_(2) {}
  ~FindObject() override {
    if (dir_) ::closedir(dir_);
  }

  // The next matching entry; false with the last error set at the end
  // (ERROR_NO_MORE_FILES) or on a failure.
  bool Next(WIN32_FIND_DATAW& data) {
    while (dotsDone_ < 2) {
      const char* name = dotsDone_++ == 0 ? "." : "..";
      if (Matches(name) && Report(name, data)) return true;
    }
    while (dir_) {
      errno = 0;
      const dirent* entry = ::readdir(dir_);
      if (!entry) return End(errno);
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (!IsOneName(folder_, name)) continue;
      if (Matches(name) && Report(name, data)) return true;
    }
    return End(0);
  }

 private:
  bool Matches(const std::string& name) const {
    return matchAll_ || Matcher(tokens_, Utf8ToWide(name)).Run();
  }

  // False when the entry went away after it was listed.
  bool Report(const std::string& name, WIN32_FIND_DATAW& data) {
    FileStatus status;
    if (!ReadEntryStatus(JoinNative(folder_, name), status)) {
      if (errno == ENOENT) return false;
      status = FileStatus{};  // listed but not readable: the name alone
    }
    FillFindData(name, status, data);
    return true;
  }

  bool End(int err) {
    if (dir_) {
      ::closedir(dir_);
      dir_ = nullptr;
    }
    if (err == 0) ::SetLastError(ERROR_NO_MORE_FILES);
    else SetLastErrorFromErrno(err);
    return false;
  }

  std::string folder_;
  std::vector<Token> tokens_;
  bool matchAll_;
  DIR* dir_;
  int dotsDone_;
};

bool Fail(DWORD code) {
  ::SetLastError(code);
  return false;
}

// Splits a Linux pattern into folder and name; false with the last error set.
bool SplitPattern(const std::string& pattern, std::string& folder, std::string& mask) {
  const std::size_t slash = pattern.rfind('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
  mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (HasWildcard(folder)) return Fail(ERROR_INVALID_NAME);
  if (mask.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  return true;
}

void SetFolderError(const std::string& folder, int err) {
  struct stat st;
  if (err == ENOTDIR && ::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    ::SetLastError(ERROR_DIRECTORY);
  } else if (err == ENOENT || err == ENOTDIR) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
  } else {
    SetLastErrorFromErrno(err);
  }
}

// A name without wildcards is looked up, not searched for.
HANDLE FindOne(const std::string& folder, const std::string& name, WIN32_FIND_DATAW& data) {
  const std::string path = JoinNative(folder, name);
  FileStatus status;
  if (!ReadEntryStatus(path, status)) {
    SetPathError(path, errno);
    return INVALID_HANDLE_VALUE;
  }
  FillFindData(name, status, data);
  return OpenHandle(std::make_shared<FindObject>());
}

}  // namespace

bool MatchesFindPattern(std::wstring_view pattern, std::wstring_view name) {
  const std::vector<Token> tokens = Tokenize(pattern);
  return Matcher(tokens, name).Run();
}

}  // namespace pm

HANDLE FindFirstFileW(const wchar_t* pattern, LPWIN32_FIND_DATAW findData) {
  if (pm::FaultInjected("FindFirstFileW")) return INVALID_HANDLE_VALUE;
  if (!findData) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string native, folder, mask;
  if (!pm::ToNativePath(pattern, native, true) || !pm::SplitPattern(native, folder, mask)) return INVALID_HANDLE_VALUE;
  if (!pm::HasWildcard(mask) && mask != "." && mask != ".." && mask.back() != '.')
    return pm::FindOne(folder, mask, *findData);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    pm::SetFolderError(folder, errno);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<pm::FindObject>(folder, pm::Utf8ToWide(mask), dir);
  if (!find->Next(*findData)) {
    if (::GetLastError() == ERROR_NO_MORE_FILES) ::SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return pm::OpenHandle(std::move(find));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
  if (pm::FaultInjected("FindNextFileW")) return FALSE;
  const auto search = pm::FindHandleOf<pm::FindObject>(find);
  if (!search) return FALSE;
  if (!findData) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return search->Next(*findData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find) {
  if (pm::FaultInjected("FindClose")) return FALSE;
  if (!pm::FindHandleOf<pm::FindObject>(find)) return FALSE;
  return CloseHandle(find);
}
