/*
 * Turns Win32 error codes into message text without trailing white space, so that it fits inside a
 * longer line.
 */
#include "core/text/ErrorTexts.h"

#include <cwctype>
#include <string>

#include "platform/base/LastError.h"

CString GetWinErrorMessage(DWORD code) {
  std::wstring text = pm::Win32ErrorMessage(code);
  while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) text.pop_back();
  return CString(std::move(text));
}

CString GetLastErrorText() { return GetWinErrorMessage(::GetLastError()); }

CString FormatLastErrorText(const CString& text) {
  // Read before anything else, because the calls that build the text may change the thread's last
  // error.
  const DWORD code = ::GetLastError();
  CString out;
  out.Format(L"%s / err code %d / %s", text.IsEmpty() ? CString(L"GetLastError") : text, code,
             GetWinErrorMessage(code));
  return out;
}
