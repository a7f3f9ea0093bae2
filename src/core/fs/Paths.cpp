/*
 * Joins and cuts paths as plain wide texts, asks the file system about them, and checks or makes
 * names. Questions of existence, kind and size go to the m7100 functions once null and empty paths
 * have been answered here. Base names and file names pass through one shared validator that is
 * given the list of forbidden characters. MakeUniquePath ties both halves together by joining
 * numbered names and testing each until one is free. No state is kept between calls.
 */
#include "core/fs/Paths.h"

#include <cwchar>
#include <cwctype>
#include <initializer_list>

#include "core/fs/FileSystem.h"
#include "platform/base/FileFind.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr wchar_t kSeparators[] = L"/\\";
// Forbidden in every name a user types; a base name also refuses the full stop.
constexpr wchar_t kFileNameForbidden[] = L"/\\|?*<>:\"";
constexpr wchar_t kBaseNameForbidden[] = L"./\\|?*<>:\"";

std::size_t FindLastSeparator(const std::wstring& path) { return path.find_last_of(kSeparators); }

// Every part but the last is left out, with its separator, when it is empty.
std::wstring JoinParts(std::initializer_list<const std::wstring*> parts) {
  std::wstring out;
  std::size_t left = parts.size();
  for (const std::wstring* part : parts) {
    // The last part is added even when empty, so "a", "b" and "" give "a/b/", which ends with a
    // separator.
    const bool last = --left == 0;
    if (part->empty() && !last) continue;
    if (!out.empty()) out += kPathSeparator;
    out += *part;
  }
  return out;
}

// iswspace follows the current C locale, so which characters beyond ASCII count as blank can
// change with it.
bool IsBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

bool IsAllBlankText(const std::wstring& text) {
  for (wchar_t c : text)
    if (!IsBlank(c)) return false;
  return true;
}

// The tests shared by base and file names: not empty, not all blank, no trailing full
// stop or blank (Windows drops those, so the name would not be the one that was typed),
// not too long, no control character (C0, DEL or C1) and none of the forbidden characters.
bool IsValidName(const std::wstring& name, const wchar_t* forbidden) {
  // Must come first, because back() below needs a text that is not empty.
  if (name.empty() || IsAllBlankText(name)) return false;
  if (name.back() == L'.' || IsBlank(name.back())) return false;
  // The limit counts bytes, not characters: 128 letters "ä" take 256 bytes in UTF-8 and are
  // refused.
  if (pm::WideToUtf8(name).size() > kMaxNameBytes) return false;
  for (wchar_t c : name)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return name.find_first_of(forbidden) == std::wstring::npos;
}

}  // namespace

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  std::wstring out;
  out.reserve(folder.size() + 1 + name.size());
  out += folder;
  out += kPathSeparator;
  out += name;
  return out;
}

std::wstring JoinPath3(const std::wstring& a, const std::wstring& b, const std::wstring& c) {
  return JoinParts({&a, &b, &c});
}

std::wstring JoinPath4(const std::wstring& a, const std::wstring& b, const std::wstring& c, const std::wstring& d) {
  return JoinParts({&a, &b, &c, &d});
}

void JoinPathTo(const wchar_t* folder, const wchar_t* name, CString& out) {
  // Null is replaced before a std::wstring is built from it, which would be undefined. The joined
  // text is complete before the assignment, so folder or name may point into the text of out.
  out = JoinPath(folder ? folder : L"", name ? name : L"");
}

// "/a" and "a" both give an empty text, so the result doesn't tell the root from a path without a
// folder.
std::wstring GetParentDir(const std::wstring& path) {
  const std::size_t at = FindLastSeparator(path);
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring GetNamePart(const std::wstring& path) {
  const std::size_t at = FindLastSeparator(path);
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring GetBaseName(const std::wstring& path) {
  // Cutting the folder off first keeps its dots out of the search: "a.b/c" gives "c", and
  // "x.tar.gz" gives "x.tar".
  std::wstring name = GetNamePart(path);
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

std::wstring EnsureSuffix(const std::wstring& path, const std::wstring& suffix) {
  // An empty suffix "occurs" at the start, which would cut the whole path away.
  if (suffix.empty()) return path;
  const std::size_t at = path.find(suffix);
  return (at == std::wstring::npos ? path : path.substr(0, at)) + suffix;
}

// Adding the suffix twice changes nothing more: "job_copy" is cut back to "job" and gets "_copy"
// again.
std::wstring AddCopySuffix(const std::wstring& path) { return EnsureSuffix(path, kCopySuffix); }

std::wstring GetAnalyserDir(const std::wstring& folder) { return JoinPath(folder, kAnalyserFolderName); }
std::wstring GetBalancerDir(const std::wstring& folder) { return JoinPath(folder, kBalancerFolderName); }
std::wstring GetRecorderDir(const std::wstring& folder) { return JoinPath(folder, kRecorderFolderName); }
std::wstring GetRouteDir(const std::wstring& folder) { return JoinPath(folder, kRouteFolderName); }
std::wstring GetRunupDir(const std::wstring& folder) { return JoinPath(folder, kRunupFolderName); }

bool FileExists(const std::wstring& path) { return !path.empty() && m7100::exists(path); }

bool PathExists(const wchar_t* path) { return path && FileExists(path); }

bool PathExists(const char* utf8Path) { return utf8Path && FileExists(pm::Utf8ToWide(utf8Path)); }

bool FileExistsIn(const std::wstring& folder, const std::wstring& name) { return FileExists(JoinPath(folder, name)); }

bool IsFile(const std::wstring& path) { return !path.empty() && m7100::is_file(path); }

bool IsMissingOrEndsWith(const std::wstring& path, const std::wstring& suffix) {
  return !FileExists(path) || path.ends_with(suffix);
}

bool IsDirEmpty(const wchar_t* path) { return !path || IsDirEmptyPath(path); }

// An empty path counts as an empty folder, so true does not prove that there is a folder to write
// into.
bool IsDirEmptyPath(const std::wstring& path) { return path.empty() || m7100::is_dir_empty(path); }

bool IsDirAttribute(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

std::uint64_t GetFindDataSize(const WIN32_FIND_DATAW& data) {
  // The high half must be widened before the shift, as a 32-bit value cannot be shifted by 32.
  // High 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A result of 0 can also mean an existing file without content; callers who must know the
// difference need IsFile as well.
std::uint64_t GetFileSize64(const std::wstring& path) { return path.empty() ? 0 : m7100::file_size(path); }

bool IsValidBaseName(const std::wstring& name) { return IsValidName(name, kBaseNameForbidden); }

bool IsValidFileName(const std::wstring& name) {
  // The first test has already limited the length to kMaxNameBytes, so the cast to int loses
  // nothing. The second refuses ".x" and also " .x", where a blank hides the leading dot.
  return IsValidName(name, kFileNameForbidden) && !FirstNonBlankIs(name.data(), static_cast<int>(name.size()), L'.');
}

// Characters are dropped, not replaced, so different names can meet: "a.b" and "ab" both give
// "ab". The result can be empty, which callers must handle.
std::wstring StripNameForbidden(const std::wstring& name) {
  std::wstring out;
  out.reserve(name.size());
  for (wchar_t c : name) {
    if (c >= 0x20 && std::wcschr(kBaseNameForbidden, c) == nullptr) out += c;
  }
  return out;
}

bool FirstNonBlankIs(const wchar_t* chars, int count, wchar_t c) {
  if (!chars) return false;
  for (int i = 0; i < count; ++i)
    if (!IsBlank(chars[i])) return chars[i] == c;
  return false;
}

bool IsAllBlank(const wchar_t* chars, int count) {
  if (!chars) return true;
  for (int i = 0; i < count; ++i)
    if (!IsBlank(chars[i])) return false;
  return true;
}

std::wstring InsertBeforeExtension(const std::wstring& name, const std::wstring& text) {
  const std::size_t separator = name.find_last_of(L"/\\");
  const std::size_t dot = name.rfind(L'.');
  // A dot before the last separator belongs to a folder: "a.b/job" with "_tmp" becomes
  // "a.b/job_tmp". A leading dot does start an extension here, so ".profile" becomes
  // "_tmp.profile".
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) return name + text;
  return name.substr(0, dot) + text + name.substr(dot);
}

// Takes the lowest free number, so gaps are filled: with job01 and job03 present the result is
// job02. Nothing is created or reserved, so a second call before the file exists returns the same
// path.
std::wstring MakeUniquePath(const std::wstring& folder, const std::wstring& base) {
  for (int n = 1; n <= kMaxUniquePathTries; ++n) {
    std::wstring path = JoinPath(folder, pm::FormatW(kUniqueNameFormat, base, n));
    if (!FileExists(path)) return path;
  }
  // Reached only when all numbers are taken; callers must test for the empty text before they use
  // it as a path.
  return {};
}
