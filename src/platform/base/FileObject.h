#pragma once
// An open file behind a HANDLE (and behind the C streams of CrtFile.h): the Linux file
// descriptor with the access and share mode it was opened with. Only the platform's
// own .cpp files include this.

#include <memory>
#include <string>

#include "platform/base/FileShareTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/WinTypes.h"

namespace pm {

class FileObject final : public KernelObject {
 public:
  FileObject(int fd, bool pathOnly, DWORD access, DWORD share, FileShareTable::FileId id);
  ~FileObject() override;

  int fd() const { return fd_; }
  // Opened for attribute access only, on a file this user may neither read nor write.
  bool pathOnly() const { return pathOnly_; }
  bool CanRead() const;
  bool CanWrite() const;
  bool CanWriteAttributes() const;
  const FileShareTable::FileId& id() const { return id_; }
  // Closes the descriptor now; false with errno set when the close reports an error.
  bool Close();

 private:
  int fd_;
  bool pathOnly_;
  DWORD access_;
  DWORD share_;
  FileShareTable::FileId id_;
};

// Opens or creates a file as CreateFileW does, without asking its fault hook. Null with
// the last error set on failure; existed (when given) tells whether the file was there.
std::shared_ptr<FileObject> OpenFileObject(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                                           bool* existed = nullptr);

}  // namespace pm
