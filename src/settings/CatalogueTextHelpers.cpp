/*
 * Gives small edits of texts and builds the messages shown for failed file and system calls. The
 * public case and cut functions are thin fronts for two private helpers that hold the limits. The
 * two path messages look at the disk at the time of the call, so their wording depends on what
 * stands there then and not on the error code alone.
 */
#include "settings/CatalogueTextHelpers.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "core/instrument/BearingDatabase.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/log/Ret.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/LastError.h"
#include "settings/texts/TextsMessages.h"

void AppendIntToList(CString& list, int value) {
  if (!list.IsEmpty()) list += L',';
  list.AppendFormat(L"%d", value);
}

void MakeSingleLine(const CString& source, CString& target) {
  // The line is built apart from the target, so source and target may be the same object. "a\r\nb"
  // becomes "a b".
  std::wstring line;
  line.reserve(source.str().size());
  for (const wchar_t c : source.str()) {
    if (c == L'\n') line += L' ';
    else if (c != L'\r') line += c;
  }
  target = std::move(line);
}

CString GetSingleLine(const CString& text) {
  CString line;
  MakeSingleLine(text, line);
  return line;
}

// A line feed at the end opens another line: "a\n" counts as 2.
int CountLines(const wchar_t* text) {
  int lines = 1;
  for (const wchar_t* p = text; p && *p; ++p) {
    if (*p == L'\n') ++lines;
  }
  return lines;
}

int CountOccurrences(const wchar_t* text, const wchar_t* part) {
  // The empty part must be refused here: wcsstr finds it at every position, and the search would
  // step past the text's terminator.
  if (!text || !*text || !part || !*part) return 0;
  int count = 0;
  // Moving on by one character, not by the part's length, counts overlaps: "aa" occurs twice in
  // "aaa".
  for (const wchar_t* p = std::wcsstr(text, part); p; p = std::wcsstr(p + 1, part)) ++count;
  return count;
}

namespace {

template <class Convert>
void ConvertFirstChars(CString& text, int n, Convert convert) {
  if (n <= 0) return;
  std::wstring& s = text.str();
  const std::size_t count = std::min(static_cast<std::size_t>(n), s.size());
  for (std::size_t i = 0; i < count; ++i) s[i] = convert(s[i]);
  // The text ends at its first zero, as a C string would.
  text.ReleaseBuffer();
}

void CutAtFirst(CString& text, wchar_t separator) {
  const int position = text.Find(separator);
  // Position 0 is left alone so that the text cannot become empty, and a missing separator gives a
  // negative position. "de.txt" becomes "de", while ".txt" stays.
  if (position > 0) text.Truncate(position);
}

}  // namespace

void LowerFirstChars(CString& text, int n) {
  ConvertFirstChars(text, n, [](wchar_t c) { return pm::detail::ToLowerChar(c); });
}

void UpperFirstChars(CString& text, int n) {
  ConvertFirstChars(text, n, [](wchar_t c) { return pm::detail::ToUpperChar(c); });
}

void CutAtFirstDot(CString& text) { CutAtFirst(text, L'.'); }

void CutAtFirstUnderscore(CString& text) { CutAtFirst(text, L'_'); }

void ReplaceFirstChar(CString& text, wchar_t from, wchar_t to) {
  const int position = text.Find(from);
  if (position >= 0) text.SetAt(position, to);
}

CString ReplaceKT9WithPX6(const CString& text) {
  CString copy(text);
  copy.Replace(L"KT9", L"PX6");
  return copy;
}

CString GetBearingDatabaseErrorText(int code) { return BearingDatabase::GetErrorText(code); }

CString GetSystemErrorText(DWORD code) { return GetWinErrorMessage(code); }

CString DamagedKeptAsText(const std::wstring& path, int code, const std::wstring& keptAs) {
  // IsFile comes first so that the size is asked only of a file that is there; otherwise the
  // code's own text is used.
  const CString reason = IsFile(keptAs) && GetFileSize64(keptAs) == 0 ? g_TextsMessages.FileIsEmpty : GetRetText(code);
  CString text;
  text.Format(g_TextsMessages.DamagedKeptAs.GetString(), path, reason, keptAs);
  return text;
}

CString PathFailureReason(const std::wstring& path, DWORD code, bool writesFile) {
  CString text;
  if (code == ERROR_PATH_NOT_FOUND) {
    // Climbs from the path towards the root and names the first file met. For "/a/b/c" with a file
    // at "/a/b", the second step reports "/a/b".
    for (std::wstring above = path; !above.empty(); above = GetParentDir(above)) {
      if (IsFile(above)) {
        text.Format(g_TextsMessages.FileWhereFolderBelongs.GetString(), above);
        return text;
      }
      // Something that exists and is not a file ends the search, as does a root that is its own
      // parent, which would otherwise loop forever.
      if (FileExists(above) || GetParentDir(above) == above) break;
    }
  }
  if (writesFile && code == ERROR_ACCESS_DENIED) {
    // The safe save writes the new content beside the name first.
    for (const std::wstring& written : {path, path + kSafeSaveTmpSuffix}) {
      // Existing without being a file is taken as a folder that blocks the write. The path itself
      // is tried before its temporary name.
      if (FileExists(written) && !IsFile(written)) {
        text.Format(g_TextsMessages.FolderWhereFileBelongs.GetString(), written);
        return text;
      }
    }
  }
  return GetWinErrorMessage(code);
}
