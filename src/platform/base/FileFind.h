#pragma once
// Folder searches of the Windows platform. The pattern is a folder and a name that may
// hold the wildcards '*' and '?' (in its last part only), matched as Windows matches
// them: '*' any run of characters, dots included ("*.*" is everything); '?' one
// character, or none where the name has a dot or ends ("a?.txt" finds "a.txt"); a dot
// followed by a wildcard or ending the pattern also matches the end of a name
// ("name.*" finds "name", "*." finds the names without a dot). Names compare exactly
// (case-sensitive), as everywhere in this port.
//
// Entries come in the file system's order, except that "." and ".." come first, as
// Windows reports them, in every folder but the root of a volume. A symbolic link is
// reported as a link (FILE_ATTRIBUTE_REPARSE_POINT, dwReserved0 IO_REPARSE_TAG_SYMLINK,
// plus FILE_ATTRIBUTE_DIRECTORY when it leads to a folder, size 0) and never followed.
//
// Failures: a missing folder gives ERROR_PATH_NOT_FOUND, a folder that is a file
// ERROR_DIRECTORY, no match ERROR_FILE_NOT_FOUND; the end of a search
// ERROR_NO_MORE_FILES.

#include <string_view>

#include "platform/base/WinFile.h"

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  wchar_t cFileName[MAX_PATH] = {};
  wchar_t cAlternateFileName[14] = {};
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// The handle is closed with FindClose.
HANDLE FindFirstFileW(const wchar_t* pattern, LPWIN32_FIND_DATAW findData);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE find);

namespace pm {

// Whether a name matches a search pattern (the name part of it), by the rules above.
bool MatchesFindPattern(std::wstring_view pattern, std::wstring_view name);

}  // namespace pm
