#pragma once
// The base of a link thread that talks through a byte-stream device: block reads and
// writes that record the first error of the object's life as text ("Error read",
// "Receive timeout" ..., with the device's status text on a line of its own when the
// device reports a failure). Later errors are dropped; the first one also ends the
// repeating reads and writes. The run operation is the subclass's.

#include <string>

#include "core/log/Thread.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class CommDev;

class CommThread : public Thread {
 public:
  explicit CommThread(CommDev* device) : device_(device) {}

  bool Read(void* buffer, DWORD count, DWORD& done);
  bool Write(const void* buffer, DWORD count, DWORD& done);
  // A read that brings fewer than count bytes records "Error read timeout".
  bool ReadWithTimeout(void* buffer, DWORD count);
  // Reads on until count bytes have come or an error is recorded; each read that brings
  // nothing records "Receive timeout".
  bool ReceiveUntil(void* buffer, DWORD count);
  // Writes on until all is written or an error is recorded; each write that takes nothing
  // records "Send timeout".
  bool SendWithTimeout(const void* buffer, DWORD count);
  // One write; fewer bytes taken records "Error write timeout".
  bool WriteWithTimeout(const std::string& text);
  bool WriteBlock(const void* buffer, DWORD count);
  // Reads and drops blocks until a read brings nothing.
  void Drain();

  // Ends the device's blocking read at once (any thread).
  void CancelRead();

  void RecordError(const CString& text);
  void SetError(const CString& text);
  CString GetLastErrorText();
  bool IsErrorOpen();

 private:
  CommDev* device_;
  CCriticalSection lock_;
  CString lastError_;
  bool errorOpen_ = true;
};
