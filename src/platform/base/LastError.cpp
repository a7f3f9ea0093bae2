/*
 * Keeps one error code per thread and translates between C library errno values and Win32 codes. A
 * failing call stores its code directly or has it looked up from errno in kErrnoMap;
 * Win32ErrorMessage goes the other way, from code to text. It searches kOwnTexts first and
 * kErrnoMap only for codes not found there, so a text in kOwnTexts wins over the C library's.
 */
#include "platform/base/LastError.h"

#include <cerrno>
#include <cstring>

#include "platform/base/TextCodec.h"

namespace {
// Each thread starts at 0 and sees only its own code, so no lock is needed.
thread_local DWORD t_lastError = 0;

struct ErrnoPair {
  int err;
  DWORD code;
};

// Ordered so that the first pair of a code gives its errno for the message text.
constexpr ErrnoPair kErrnoMap[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},   {ENOTDIR, ERROR_PATH_NOT_FOUND},  {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES}, {EACCES, ERROR_ACCESS_DENIED}, {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},     {EBADF, ERROR_INVALID_HANDLE},    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},   {EBUSY, ERROR_BUSY},              {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_ALREADY_EXISTS},   {EINVAL, ERROR_INVALID_PARAMETER}, {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},        {EDQUOT, ERROR_DISK_FULL},        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {EISDIR, ERROR_ACCESS_DENIED},    {ETIMEDOUT, ERROR_TIMEOUT},
    {ECANCELED, ERROR_OPERATION_ABORTED}, {EILSEQ, ERROR_NO_UNICODE_TRANSLATION}, {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ELOOP, ERROR_INVALID_NAME},      {EAGAIN, ERROR_LOCK_VIOLATION},
};

// Codes without an errno of their own keep a short text of ours.
struct CodeText {
  DWORD code;
  const wchar_t* text;
};
constexpr CodeText kOwnTexts[] = {
    {ERROR_SUCCESS, L"The operation completed successfully"},
    {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified"},
    {ERROR_FILE_EXISTS, L"The file exists"},
    {ERROR_SHARING_VIOLATION, L"The file is being used by another process"},
    {ERROR_NO_MORE_FILES, L"There are no more files"},
    {ERROR_HANDLE_EOF, L"Reached the end of the file"},
    {ERROR_INVALID_NAME, L"The file name, directory name, or volume label syntax is incorrect"},
    {ERROR_DIRECTORY, L"The directory name is invalid"},
    {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small"},
    {ERROR_MOD_NOT_FOUND, L"The specified module could not be found"},
    {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found"},
    {WAIT_TIMEOUT, L"The wait operation timed out"},
    {ERROR_CANCELLED, L"The operation was canceled by the user"},
    {ERROR_REQUEST_ABORTED, L"The request was aborted"},
    {ERROR_NOT_READY, L"The device is not ready"},
};
}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace pm {

// Several errno values share a code, so the way back is not exact: EPERM becomes
// ERROR_ACCESS_DENIED, whose message is then that of EACCES.
DWORD Win32ErrorFromErrno(int err) {
  for (const auto& p : kErrnoMap)
    if (p.err == err) return p.code;
  // An errno absent from the table still gives a failure code; only 0 maps to ERROR_SUCCESS.
  return err == 0 ? ERROR_SUCCESS : ERROR_INVALID_FUNCTION;
}

void SetLastErrorFromErrno(int err) { ::SetLastError(Win32ErrorFromErrno(err)); }

std::wstring Win32ErrorMessage(DWORD code) {
  for (const auto& t : kOwnTexts)
    if (t.code == code) return t.text;
  for (const auto& p : kErrnoMap) {
    if (p.code == code) {
      char buf[256];
      // This form of strerror_r returns the text, which need not lie in buf, so the returned
      // pointer is the one to read.
      const char* text = strerror_r(p.err, buf, sizeof buf);
      return Utf8ToWide(text);
    }
  }
  return std::wstring();
}

}  // namespace pm
