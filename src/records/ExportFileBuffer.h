#pragma once
// The buffer of a text stream (std::ostream) that writes into an ExportFile: text
// collects in memory and reaches the file in large writes. A failed write makes the
// stream bad and keeps the platform's code of the failure, so that the message tells
// what went wrong rather than what the last unrelated call left.

#include <streambuf>
#include <string>

#include "platform/base/WinTypes.h"

class ExportFile;

class ExportFileBuffer : public std::streambuf {
 public:
  ExportFileBuffer() = default;

  // Writes into the file from now on (null: nowhere); the count of bytes starts at 0
  // and an earlier failure is forgotten.
  void Attach(ExportFile* file);
  // Writes what is collected; false when this or an earlier write failed.
  bool Flush();
  // The platform's code of the first failed write (0 without one, or when it set none).
  DWORD GetErrorCode() const { return errorCode_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
  // Only the position at the end is known: the bytes given so far.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;

 private:
  bool FlushIfFull();

  ExportFile* file_ = nullptr;
  std::string collected_;
  long long written_ = 0;
  bool failed_ = false;
  DWORD errorCode_ = 0;
};
