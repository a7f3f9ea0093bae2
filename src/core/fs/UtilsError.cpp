/*
 * Builds error chains, logs them as they are made and brings them to the user. A return code
 * becomes an error in MakeError, is thrown by ThrowIfError, and CheckRet catches it, wraps it in
 * the caller's text and shows it. Show splits the chain into heading and body for the installed
 * sink, or for the log when there is none. That sink is the state shared between threads, and one
 * mutex guards it.
 */
#include "core/fs/UtilsError.h"

#include <mutex>
#include <utility>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/InputWatch.h"
#include "platform/base/LastError.h"

namespace utils {
namespace {

// HRESULTs of the dispatch range carry a small error number of their own.
constexpr DWORD kDispatchFirst = 0x80040200u;
constexpr DWORD kDispatchLast = 0x8004FFFFu;
constexpr DWORD kFacilityWin32 = 7;

const CString& LogTextOr(const CString& logText, const CString& text) { return logText.IsEmpty() ? text : logText; }

void LogPlain(const CString& logText, const CString& text) { MainLog.WriteLog(0, L"%s", LogTextOr(logText, text)); }

// The system has texts for Win32 codes, plain or wrapped in an HRESULT of the Win32
// facility; for any other HRESULT it has none here.
CString SystemTextOfHResult(HRESULT hr) {
  const DWORD value = static_cast<DWORD>(hr);
  if (value <= 0xFFFFu) return GetWinErrorMessage(value);
  // The mask drops the severity and reserved bits above the facility: 0x80070005 gives facility 7,
  // and its low word 5 is the Win32 code to look up.
  if (((value >> 16) & 0x1FFFu) == kFacilityWin32) return GetWinErrorMessage(value & 0xFFFFu);
  return CString();
}

CString HResultMessage(HRESULT hr) {
  const DWORD value = static_cast<DWORD>(hr);
  CString text;
  // The first value is excluded: 0x80040205 reads "IDispatch error #5", but 0x80040200 has
  // facility 4, finds no system text and ends as "Unknown error 0x80040200".
  if (value > kDispatchFirst && value <= kDispatchLast) {
    text.Format(L"IDispatch error #%d", value - kDispatchFirst);
    return text;
  }
  text = SystemTextOfHResult(hr);
  if (text.IsEmpty()) text.Format(L"Unknown error 0x%0lX", value);
  return text;
}

// A static inside the function is built on first use, so a sink can be set even while other
// globals are still being initialised.
std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

ShowSink& CurrentSink() {
  static ShowSink sink;
  return sink;
}

}  // namespace

UtilsError::UtilsError(const CString& text, const CString& logText) {
  LogPlain(logText, text);
  AddMessage(text);
}

UtilsError UtilsError::Wrap(const CString& text, const CString& logText, const UtilsError& inner) {
  LogPlain(logText, text);
  // Only the inner texts are taken over, so the inner error is not logged a second time.
  UtilsError wrapped;
  wrapped.messages_ = inner.messages_;
  wrapped.AddMessage(text);
  return wrapped;
}

void UtilsError::AddMessage(const CString& text) {
  if (!text.IsEmpty()) messages_.push_front(text);
}

void UtilsError::AppendMessage(const CString& text) {
  if (!text.IsEmpty()) messages_.push_back(text);
}

CString UtilsError::Join(const CString& separator) const {
  CString joined;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    if (i > 0) joined += separator;
    joined += messages_[i];
  }
  return joined;
}

void UtilsError::Show() const {
  if (messages_.empty()) return;
  ShowSink sink;
  {
    // The sink is copied under the lock and called after its release; a sink that itself calls
    // Show or SetShowSink would otherwise block on this non-recursive mutex.
    std::lock_guard<std::mutex> guard(SinkLock());
    sink = CurrentSink();
  }
  if (sink)
    sink(GetText(), GetDetails());
  else
    LogShownBox(GetText(), GetDetails());
}

CString UtilsError::GetText() const { return messages_.empty() ? CString() : messages_.front(); }

CString UtilsError::GetDetails() const {
  UtilsError rest;
  if (messages_.size() > 1) rest.messages_.assign(messages_.begin() + 1, messages_.end());
  return rest.Join(L"\n");
}

UtilsErrorWinError::UtilsErrorWinError(const CString& text, const CString& logText, DWORD code) {
  const CString systemText = GetWinErrorMessage(code);
  MainLog.WriteLog(0, L"%s / 0x%x / %s", LogTextOr(logText, text), code, systemText);
  AddMessage(text);
  AppendMessage(systemText);
}

UtilsErrorWinError UtilsErrorWinError::FromLastError(const CString& text, const CString& logText) {
  const DWORD code = ::GetLastError();
  return UtilsErrorWinError(text, logText, code);
}

UtilsErrorWinError UtilsErrorWinError::FromCode(const CString& text, DWORD code) {
  return UtilsErrorWinError(text, CString(), code);
}

UtilsErrorHR::UtilsErrorHR(const CString& text, const CString& logText, HRESULT hr) : hr_(hr) {
  const CString message = HResultMessage(hr);
  const DWORD value = static_cast<DWORD>(hr);
  MainLog.WriteLog(0, L"%s / %s (%x)", LogTextOr(logText, text), message, value);
  CString cause;
  cause.Format(L"%s (%x)", message, value);
  // Each AddMessage goes to the front, so the cause is added first to end up behind the text.
  AddMessage(cause);
  AddMessage(text);
}

std::shared_ptr<UtilsError> MakeError(int code) {
  if (code == m7100::NoError) return nullptr;
  const CString text = GetRetText(code);
  const CString logText = GetRetLogText(code);
  const bool systemCode = code == m7100::SystError || code == m7100::Write || code == m7100::Read ||
                          code == m7100::FileDescriptor;
  if (systemCode) {
    const DWORD lastError = ::GetLastError();
    const int mapped = RetFromLastError(static_cast<m7100::Ret>(code));
    // The mapped code starts over with its own texts, and nothing has been logged for the first
    // code yet.
    if (mapped != code) return MakeError(mapped);
    return std::make_shared<UtilsErrorWinError>(text, logText, lastError);
  }
  return std::make_shared<UtilsError>(text, logText);
}

void ThrowIfError(int code) {
  if (code == m7100::NoError) return;
  const std::shared_ptr<UtilsError> error = MakeError(code);
  // Throwing the dereferenced base copies only the base part: the texts survive, but a handler for
  // UtilsErrorWinError will not match.
  throw UtilsError(*error);
}

bool CheckRet(int code, const CString& text, const CString& logText) {
  if (code == m7100::NoError) return true;
  try {
    ThrowIfError(code);
  } catch (const UtilsErrorUserAbort&) {
    return false;
  } catch (const UtilsError& e) {
    UtilsError::Wrap(text, logText, e).Show();
  }
  return false;
}

void ShowFileFailure(const CString& format, const std::wstring& path, DWORD code) {
  CString heading;
  heading.Format(format.GetString(), GetNamePart(path));
  // The chain starts as path and system text; the heading then goes in front, which leaves those
  // two as the lines of the body.
  UtilsErrorWinError error(CString(path.c_str()), heading + L": " + path.c_str(), code);
  error.AddMessage(heading);
  error.Show();
}

void LogShownBox(const CString& heading, const CString& body) {
  // Where the program shows its box.
  pm::NoteUserTold();
  CString flat(body);
  // Keeps the box on one log line: a body of "a\nb" is written as "a | b".
  flat.Replace(L"\n", L" | ");
  MainLog.WriteLog(0, L"Message box: %s: %s", heading, flat);
}

ShowSink SetShowSink(ShowSink sink) {
  std::lock_guard<std::mutex> guard(SinkLock());
  return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace utils
