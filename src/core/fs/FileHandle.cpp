/*
 * Attach closes the held handle before taking another, and Close resets it so none is closed
 * twice.
 */
#include "core/fs/FileHandle.h"

#include "platform/base/KernelObject.h"

namespace m7100 {

void FileHandle::Attach(HANDLE handle) {
  Close();
  handle_ = handle;
}

BOOL FileHandle::Close() {
  if (!IsValid()) return FALSE;
  const BOOL result = CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  return result;
}

}  // namespace m7100
