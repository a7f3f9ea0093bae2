/*
 * Moves blocks between the caller's buffers and the device and keeps the first error as text. The
 * transfers go through Read and Write, which record a device failure; a caller that needs the full
 * count adds its own error when bytes are lacking. ReceiveUntil and SendWithTimeout also stop once
 * IsErrorOpen is false, while the single transfers do not look at it.
 */
#include "boards/CommThread.h"

#include "boards/CommDev.h"
#include "core/text/TextConversion.h"
#include "platform/base/CodePage.h"

bool CommThread::Read(void* buffer, DWORD count, DWORD& done) {
  done = 0;
  const bool ok = device_->Read(buffer, count, done);
  if (!ok) RecordError(L"Error read");
  return ok;
}

bool CommThread::Write(const void* buffer, DWORD count, DWORD& done) {
  done = 0;
  const bool ok = device_->Write(buffer, count, done);
  if (!ok) RecordError(L"Error write");
  return ok;
}

bool CommThread::ReadWithTimeout(void* buffer, DWORD count) {
  DWORD done = 0;
  if (!Read(buffer, count, done)) return false;
  if (done < count) {
    RecordError(L"Error read timeout");
    return false;
  }
  return true;
}

bool CommThread::ReceiveUntil(void* buffer, DWORD count) {
  auto* bytes = static_cast<BYTE*>(buffer);
  DWORD received = 0;
  while (received < count && IsErrorOpen()) {
    DWORD done = 0;
    // Asks only for the rest: with count 10 and 6 bytes received, the next read wants 4 at offset
    // 6.
    if (!Read(bytes + received, count - received, done)) break;
    // Recording the error turns IsErrorOpen false, which ends the loop; a silent device would
    // otherwise keep it running.
    if (done == 0) RecordError(L"Receive timeout");
    received += done;
  }
  return received == count;
}

bool CommThread::SendWithTimeout(const void* buffer, DWORD count) {
  const auto* bytes = static_cast<const BYTE*>(buffer);
  DWORD sent = 0;
  while (sent < count && IsErrorOpen()) {
    DWORD done = 0;
    if (!Write(bytes + sent, count - sent, done)) break;
    if (done == 0) RecordError(L"Send timeout");
    sent += done;
  }
  return sent == count;
}

bool CommThread::WriteWithTimeout(const std::string& text) {
  return WriteBlock(text.data(), static_cast<DWORD>(text.size()));
}

bool CommThread::WriteBlock(const void* buffer, DWORD count) {
  DWORD done = 0;
  if (!Write(buffer, count, done)) return false;
  if (done < count) {
    RecordError(L"Error write timeout");
    return false;
  }
  return true;
}

void CommThread::Drain() {
  BYTE scratch[1024];
  for (;;) {
    DWORD done = 0;
    // A read of 0 bytes is the normal end here and records no error; a failed read does.
    if (!Read(scratch, sizeof scratch, done) || done == 0) return;
  }
}

void CommThread::CancelRead() { device_->CancelRead(); }

void CommThread::RecordError(const CString& text) {
  CString full = text;
  if (!device_->IsOk()) full += L"\n" + MultiByteToText(device_->GetStatusText().c_str(), pm::kAnsiCodePage);
  SetError(full);
}

void CommThread::SetError(const CString& text) {
  CSingleLock g(&lock_, TRUE);
  // The flag closes with the first call even if its text is empty, so a later text cannot take its
  // place.
  if (errorOpen_ && lastError_.IsEmpty()) lastError_ = text;
  errorOpen_ = false;
}

CString CommThread::GetLastErrorText() {
  CSingleLock g(&lock_, TRUE);
  return lastError_;
}

bool CommThread::IsErrorOpen() {
  CSingleLock g(&lock_, TRUE);
  return errorOpen_;
}
