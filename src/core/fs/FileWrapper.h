#pragma once
// A file handle whose every failing platform call writes one line into MainLog and is
// reported as false. It owns the handle: destruction closes it.

#include <string>

#include "platform/base/WinTypes.h"

class FileWrapper {
 public:
  FileWrapper() = default;
  ~FileWrapper();
  FileWrapper(const FileWrapper&) = delete;
  FileWrapper& operator=(const FileWrapper&) = delete;

  // Closes an open file first, then opens or creates the path with the access, sharing
  // and creation disposition of CreateFileW and normal attributes. On failure the
  // wrapper is closed and keeps its former path.
  bool Open(const std::wstring& path, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition);
  // True when closed, also when nothing was open. A failed close is logged and forgets
  // the handle all the same.
  bool Close();
  // True only when all the bytes were transferred; a short transfer is no platform
  // failure and is not logged.
  bool Read(void* buffer, DWORD count);
  bool Write(const void* buffer, DWORD count);
  // moveMethod: FILE_BEGIN, FILE_CURRENT or FILE_END.
  bool Seek(LONGLONG distance, DWORD moveMethod);
  bool Flush();

  bool IsOpen() const;
  const std::wstring& GetPath() const { return path_; }

 private:
  // "<what> error <path> <code>" into MainLog, with the last error of the failed call.
  static bool LogFailure(const wchar_t* format, const std::wstring& path, DWORD error);

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::wstring path_;
};
