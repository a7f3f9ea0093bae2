#pragma once
// Owns one open file handle and closes it when it goes out of scope; Close tells whether the
// close worked, so that a writer can report a file that may not have reached the disk.

#include "platform/base/WinTypes.h"

namespace m7100 {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Takes a handle, closing the one held before.
  void Attach(HANDLE handle);
  HANDLE Get() const { return handle_; }
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes a valid handle and marks it invalid; CloseHandle's result (FALSE when none was held).
  BOOL Close();
  // Closes the handle: true when there was none to close or the close did not succeed.
  bool CloseFailed() { return Close() != 1; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace m7100
