#pragma once
// File and folder operations for code that prefers exceptions to result codes. Every
// failure throws a utils::UtilsError (core/UtilsError.h) whose chain names the operation
// and the path in the user's language, followed by the system's text for a failed
// system call; the log line holds the English text with the path.

#include <string>

#include "core/text/TranslatedTexts.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// The whole file read in text mode (CR LF arrives as LF), without code-page conversion,
// up to its first zero byte. Others may read and write the file meanwhile. The text is
// left as it was when this throws.
void ReadTextFileOrThrow(const CString& path, std::string& text);
// The whole file's bytes as they stand (CR LF and zero bytes kept), with the same errors.
void ReadFileBytesOrThrow(const CString& path, std::string& bytes);

// Creates the folder and, when missing, its parents. A folder that exists already is an
// error (ERROR_ALREADY_EXISTS) unless allowExisting is set.
void CreateDirOrThrow(const CString& path, bool allowExisting);
// Only the folder itself: the platform call's success value (non-zero), or
// ERROR_ALREADY_EXISTS when the folder existed and that was allowed.
DWORD CreateDirectoryOrThrow(const CString& path, bool allowExisting);
// Creates the folder with its parents; an existing folder counts as success.
void CreateDirThrowing(const CString& path);
// Deletes a file or a whole folder; a path that does not exist counts as deleted.
void DeletePathThrowing(const CString& path);
// Moves or renames a file, replacing an existing target.
void MoveFileOrThrow(const CString& source, const CString& target);
// Sets the file's creation time to now (UTC); the other times stay.
void SetFileCreationToCurrentTime(const CString& path);

// Removes every direct subfolder that holds no file bytes at all. Subfolders that cannot
// be removed (they still hold empty files or folders) are left; nothing is reported.
void RemoveEmptyDirs(const CString& folder);

// True when the file or folder's status can be read.
bool FileStatusExists(const CString& path);

// The names of the safe-save procedure (core/SafeSave.h): the old file is renamed to
// the ".backup" name, the new content is written to the ".tmp" name.
CString AddBackupExtension(const CString& path);
CString AddTmpExtension(const CString& path);

// The user texts of the failures above: keys and English defaults of their entries in
// the text catalogue's section "Messages", and the texts in the loaded language.
enum FileHelperText : int {
  kTextErrCreatDir,
  kTextErrOpenFile,
  kTextErrReadFile,
  kTextErrMoveFile,
  kTextErrDelete,
  kFileHelperTextCount
};
inline constexpr TranslatableText kFileHelperTexts[kFileHelperTextCount] = {
    {L"ErrCreatDir", L"Error while creating directory"},
    {L"ErrOpenFile", L"Error while opening file"},
    {L"ErrReadFile", L"Error while reading file"},
    {L"ErrMoveFile", L"Error while moving file"},
    {L"ErrDelete", L"Error while deleting"},
};
extern TranslatedTexts TranslatedFileHelperTexts;
