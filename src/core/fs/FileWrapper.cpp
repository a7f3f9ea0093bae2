/*
 * Holds one platform file handle from Open until Close, the destructor or the next Open. Read,
 * Write, Seek and Flush use the handle without checking it, so a successful Open must come first.
 * Failed platform calls go through LogFailure, which logs path and code and returns false.
 */
#include "core/fs/FileWrapper.h"

#include "core/log/Logger.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

FileWrapper::~FileWrapper() { Close(); }

bool FileWrapper::Open(const std::wstring& path, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition) {
  // Runs before the new file is tried, so a failed Open leaves the wrapper closed.
  Close();
  HANDLE handle =
      CreateFileW(path.c_str(), desiredAccess, shareMode, nullptr, creationDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LogFailure(L"File open error %s %d", path, GetLastError());
  handle_ = handle;
  path_ = path;
  return true;
}

bool FileWrapper::Close() {
  if (!IsOpen()) return true;
  HANDLE handle = handle_;
  // Cleared before the call, so a failed close is not tried again by the destructor.
  handle_ = INVALID_HANDLE_VALUE;
  if (!CloseHandle(handle)) return LogFailure(L"File close error %s %d", path_, GetLastError());
  return true;
}

bool FileWrapper::Read(void* buffer, DWORD count) {
  DWORD done = 0;
  if (!ReadFile(handle_, buffer, count, &done, nullptr))
    return LogFailure(L"File read error %s %d", path_, GetLastError());
  // A short read is false but not logged: asking for 16 bytes with 10 left fills 10 and returns
  // false.
  return done == count;
}

bool FileWrapper::Write(const void* buffer, DWORD count) {
  DWORD done = 0;
  if (!WriteFile(handle_, buffer, count, &done, nullptr))
    return LogFailure(L"File write error %s %d", path_, GetLastError());
  return done == count;
}

bool FileWrapper::Seek(LONGLONG distance, DWORD moveMethod) {
  LARGE_INTEGER to{};
  to.QuadPart = distance;
  if (!SetFilePointerEx(handle_, to, nullptr, moveMethod))
    return LogFailure(L"File seek error %s %d", path_, GetLastError());
  return true;
}

bool FileWrapper::Flush() {
  if (!FlushFileBuffers(handle_)) return LogFailure(L"File flush error %s %d", path_, GetLastError());
  return true;
}

bool FileWrapper::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

bool FileWrapper::LogFailure(const wchar_t* format, const std::wstring& path, DWORD error) {
  MainLog.WriteLog(0, format, path, error);
  return false;
}
