#pragma once
// Paths as wide texts: joining and cutting them, the module folder names, existence and
// size tests, the tests of names that users type, and numbered names that are still free.
//
// Every function reads both "/" and "\" as separators and joins with "/". Nothing is
// normalised: a function adds or removes no separator beyond what its comment says, and
// texts compare exactly (case-sensitive).
//
// GetBaseName: core/PathText.h has GetBaseName(const CString&), which keeps ".profile"
// whole (a leading dot starts no extension there); GetBaseName(const std::wstring&) here
// cuts at the name's last dot without exception, so ".profile" gives an empty text. Both
// overloads are wanted by their callers. A string literal matches both equally: pass a
// CString or a std::wstring to say which rule is meant.

#include <cstdint>
#include <string>

#include "platform/base/CString.h"

struct WIN32_FIND_DATAW;

inline constexpr wchar_t kPathSeparator[] = L"/";
inline constexpr wchar_t kAnalyserFolderName[] = L"KT9analyser";
inline constexpr wchar_t kBalancerFolderName[] = L"KT9balancer";
inline constexpr wchar_t kRecorderFolderName[] = L"KT9recorder";
inline constexpr wchar_t kRouteFolderName[] = L"KT9route";
inline constexpr wchar_t kRunupFolderName[] = L"KT9runup";
inline constexpr wchar_t kCopySuffix[] = L"_copy";
inline constexpr wchar_t kUniqueNameFormat[] = L"%s%02d";

// MakeUniquePath gives up after this many numbers (01 .. 10000) and returns an empty text.
inline constexpr int kMaxUniquePathTries = 10000;
// Longest name a valid name may be: 255 bytes in UTF-8, what Linux file systems take
// (and never more than the 255 UTF-16 units of FAT32 and NTFS).
inline constexpr std::size_t kMaxNameBytes = 255;

// Path texts.

// The name alone when the folder is empty, else folder + "/" + name (a folder that ends
// with a separator still gets one more).
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// The parts joined with single "/"; an empty first or second part is left out together
// with its separator.
std::wstring JoinPath3(const std::wstring& a, const std::wstring& b, const std::wstring& c);
std::wstring JoinPath4(const std::wstring& a, const std::wstring& b, const std::wstring& c, const std::wstring& d);
// JoinPath written into an existing text; a null pointer counts as an empty text.
void JoinPathTo(const wchar_t* folder, const wchar_t* name, CString& out);
// The text before the last separator; empty when there is none.
std::wstring GetParentDir(const std::wstring& path);
// The text after the last separator; the whole path when there is none.
std::wstring GetNamePart(const std::wstring& path);
// The name part before its last "."; the whole name when it has none (see above).
std::wstring GetBaseName(const std::wstring& path);
// The path cut before the first occurrence of the suffix, then the suffix; the path and
// the suffix when it does not occur. An empty suffix leaves the path as it is.
std::wstring EnsureSuffix(const std::wstring& path, const std::wstring& suffix);
// The text put before the name's extension (its last "." after the last separator), or
// appended when the name has none: ("job.bal", "_tmp") gives "job_tmp.bal".
std::wstring InsertBeforeExtension(const std::wstring& name, const std::wstring& text);
std::wstring AddCopySuffix(const std::wstring& path);
std::wstring GetAnalyserDir(const std::wstring& folder);
std::wstring GetBalancerDir(const std::wstring& folder);
std::wstring GetRecorderDir(const std::wstring& folder);
std::wstring GetRouteDir(const std::wstring& folder);
std::wstring GetRunupDir(const std::wstring& folder);

// Existence and sizes. A null or empty path does not exist.

// True when a file or folder of that name exists.
bool FileExists(const std::wstring& path);
bool PathExists(const wchar_t* path);
bool PathExists(const char* utf8Path);
bool FileExistsIn(const std::wstring& folder, const std::wstring& name);
// Exists and is not a folder.
bool IsFile(const std::wstring& path);
// True when nothing exists at the path, or its text ends with the suffix.
bool IsMissingOrEndsWith(const std::wstring& path, const std::wstring& suffix);
// True when the folder lists nothing but "." and "..", or does not exist.
bool IsDirEmpty(const wchar_t* path);
bool IsDirEmptyPath(const std::wstring& path);
bool IsDirAttribute(const WIN32_FIND_DATAW& data);
std::uint64_t GetFindDataSize(const WIN32_FIND_DATAW& data);
// 0 when the size cannot be read.
std::uint64_t GetFileSize64(const std::wstring& path);

// Names that users type. White space is what iswspace calls so.

// False for an empty name, one of white space only, one that ends with "." or white
// space, one longer than kMaxNameBytes, or one holding a control character or any of
// . / \ | ? * < > : and the double quote.
bool IsValidBaseName(const std::wstring& name);
// The same, except that "." is allowed inside the name; it must not be the first
// character that is not white space.
bool IsValidFileName(const std::wstring& name);
// The name without control characters (C0, DEL, C1) and without . / \ | ? * < > : and the
// double quote, so that a name made from stored data for a new file cannot leave the
// folder it is joined to and passes IsValidBaseName when not empty. Never used to find a
// stored name again: a name decoded from an undefined byte of code page 1252 loses it.
std::wstring StripNameForbidden(const std::wstring& name);
// True when the first of the count characters that is not white space equals c; false
// when all are white space. A null pointer or a count below 1 holds no characters.
bool FirstNonBlankIs(const wchar_t* chars, int count, wchar_t c);
// True when all of the count characters are white space (also for none).
bool IsAllBlank(const wchar_t* chars, int count);

// JoinPath (folder, base + n formatted "%s%02d") for the first n from 1 up whose path does
// not exist: base01 .. base99, then base100 and on. Empty when the first
// kMaxUniquePathTries numbers are all taken.
std::wstring MakeUniquePath(const std::wstring& folder, const std::wstring& base);
