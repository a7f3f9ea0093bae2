#pragma once
// The exceptions of the system and file helpers. An error carries a chain of user texts:
// the front is the newest (what the outermost layer was doing), the back the oldest
// cause. Every error but a user abort writes one line into MainLog when it is made;
// copies (every rethrow) write nothing.
//
// Catch convention, innermost first:
//   catch (const utils::UtilsErrorUserAbort& e) { throw e; }        // a cancel passes unchanged
//   catch (const utils::UtilsError& e) { throw utils::UtilsError::Wrap(text, logText, e); }
// and where the user's action began: catch utils::UtilsError and Show() it; catch the
// user abort and end quietly.
//
// The types have no virtual operations: they are thrown by value and caught by reference.

#include <deque>
#include <functional>
#include <memory>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace utils {

class UtilsError {
 public:
  // An empty chain; nothing logged.
  UtilsError() = default;
  // Logs the log text (the text when the log text is empty) unchanged; the chain is [text].
  UtilsError(const CString& text, const CString& logText);

  // Logs like the constructor; the chain is [text, the inner error's texts...]. The result
  // is always of the base type, whatever the inner error was.
  static UtilsError Wrap(const CString& text, const CString& logText, const UtilsError& inner);

  // Empty texts are skipped, so the chain never holds one.
  void AddMessage(const CString& text);
  void AppendMessage(const CString& text);

  // The texts front to back with the separator between two of them; empty for an empty chain.
  CString Join(const CString& separator) const;
  // The program's message box: the front text as heading, the further texts one per line
  // as body. Nothing for an empty chain.
  void Show() const;

  // The front text; empty for an empty chain.
  CString GetText() const;
  // The texts after the front one, joined with "\n".
  CString GetDetails() const;

 protected:
  std::deque<CString> messages_;
};

// A failed Win32 call: the chain is [text, the system's text of the code].
class UtilsErrorWinError : public UtilsError {
 public:
  // Logs "<log text or text> / 0x<code> / <system text>".
  UtilsErrorWinError(const CString& text, const CString& logText, DWORD code);
  // The code of GetLastError, read before anything else runs.
  static UtilsErrorWinError FromLastError(const CString& text, const CString& logText);
  // Without a log text: the text stands in the log line.
  static UtilsErrorWinError FromCode(const CString& text, DWORD code);
};

// A failed COM or GDI+ call: the chain is [text, "<message> (<hresult>)"].
class UtilsErrorHR : public UtilsError {
 public:
  // Logs "<log text or text> / <message> (<hresult>)".
  UtilsErrorHR(const CString& text, const CString& logText, HRESULT hr);
  HRESULT GetHResult() const { return hr_; }

 private:
  HRESULT hr_;
};

// The user cancelled: an empty chain, nothing logged, nothing shown.
class UtilsErrorUserAbort : public UtilsError {
 public:
  UtilsErrorUserAbort() = default;
};

// Null for 0. Otherwise an error with the code's user text and log text; for codes 1,
// 24, 25 and 26 the last Win32 error decides first: one that maps to another code gives
// the error of that code, any other one a UtilsErrorWinError of the two texts.
std::shared_ptr<UtilsError> MakeError(int code);
// Nothing for 0; otherwise throws a copy of MakeError's error, always of the base type.
void ThrowIfError(int code);
// True for 0. Otherwise the error of the code is wrapped with the texts, shown, and the
// result is false; a user abort is not shown.
bool CheckRet(int code, const CString& text, const CString& logText);

// A file the user asked to write or delete stays as it was: the box's heading is the
// format ("Not saved: %s") with the file's name, its body the path and the system's text
// of the code; the log has the line.
void ShowFileFailure(const CString& format, const std::wstring& path, DWORD code);

// Where Show() sends its box: (heading, body). Until the program installs its message box
// the default writes the box into MainLog. An empty sink restores the default; the
// previous sink is returned.
using ShowSink = std::function<void(const CString& heading, const CString& body)>;
ShowSink SetShowSink(ShowSink sink);
// The default: the box as one line of MainLog. A sink falls back to it where no box can be
// shown (a thread without windows).
void LogShownBox(const CString& heading, const CString& body);

}  // namespace utils
