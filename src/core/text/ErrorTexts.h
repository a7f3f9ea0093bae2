#pragma once
// The texts of Win32 error codes, for log lines and messages after a failed system call.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// The system's message text of the code, without trailing white space; empty when the
// system has no text for it.
CString GetWinErrorMessage(DWORD code);
// GetWinErrorMessage of the calling thread's last error.
CString GetLastErrorText();
// "<text> / err code <code> / <message>" of the calling thread's last error; an empty
// text reads "GetLastError".
CString FormatLastErrorText(const CString& text);
