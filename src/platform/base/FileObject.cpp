/*
 * Opens files with the Windows dispositions, access and share rules on top of Linux descriptors.
 * OpenFileObject opens or creates the file, refuses folders and read-only files, enters the open
 * in the FileShareTable and only then truncates. The FileObject it returns owns both the
 * descriptor and the table entry, and its Close gives up both. Errors come back as a null pointer
 * with the last error set.
 */
#include "platform/base/FileObject.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/LastError.h"
#include "platform/base/NativePath.h"
#include "platform/base/WinFile.h"

namespace pm {
namespace {

struct Opened {
  int fd = -1;
  bool existed = false;
  bool pathOnly = false;
};

// The mode 0666 counts only when the file is created, and the umask narrows it.
int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Creates the file when it is missing and tells whether it was there; a file deleted
// between the two attempts is tried again.
Opened OpenOrCreate(const std::string& path, int flags) {
  Opened r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r.fd = OpenRetrying(path, flags | O_CREAT | O_EXCL);
    if (r.fd >= 0) return r;
    if (errno != EEXIST) return r;
    r.fd = OpenRetrying(path, flags);
    if (r.fd >= 0 || errno != ENOENT) {
      r.existed = true;
      return r;
    }
  }
  // The file came and went in every round; fd is still -1 and errno still ENOENT for the caller.
  return r;
}

Opened OpenByDisposition(const std::string& path, int flags, DWORD disposition) {
  Opened r;
  switch (disposition) {
    case CREATE_NEW:
      r.fd = OpenRetrying(path, flags | O_CREAT | O_EXCL);
      return r;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      return OpenOrCreate(path, flags);
    // OPEN_EXISTING and TRUNCATE_EXISTING create nothing, so a successful open means that the file
    // was there. The truncation itself waits for OpenFileObject.
    default:
      r.fd = OpenRetrying(path, flags);
      r.existed = true;
      return r;
  }
}

void SetOpenError(const std::string& path, DWORD disposition, int err) {
  if (err == EEXIST && disposition == CREATE_NEW) {
    ::SetLastError(ERROR_FILE_EXISTS);
    return;
  }
  SetPathError(path, err);
}

void Fail(int fd, DWORD code) {
  ::close(fd);
  ::SetLastError(code);
}

}  // namespace

FileObject::FileObject(int fd, bool pathOnly, DWORD access, DWORD share, FileShareTable::FileId id)
    : fd_(fd), pathOnly_(pathOnly), access_(access), share_(share), id_(id) {}

FileObject::~FileObject() {
  if (fd_ >= 0) Close();
}

bool FileObject::CanRead() const { return (access_ & GENERIC_READ) != 0 && !pathOnly_; }
bool FileObject::CanWrite() const { return (access_ & GENERIC_WRITE) != 0; }
bool FileObject::CanWriteAttributes() const { return (access_ & (GENERIC_WRITE | FILE_WRITE_ATTRIBUTES)) != 0; }

bool FileObject::Close() {
  if (fd_ < 0) return true;
  // The entry is removed while the descriptor still holds the inode. After the close, the inode
  // number of a deleted file may go to a new file, which would then meet a stale entry. Setting
  // fd_ to -1 makes a second Close, or the destructor, do nothing.
  FileShareTable::Instance().Leave(id_, access_, share_);
  const int fd = fd_;
  fd_ = -1;
  // The descriptor is gone even when close reports an error (EINTR included).
  return ::close(fd) == 0;
}

std::shared_ptr<FileObject> OpenFileObject(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                                           bool* existed) {
  const bool reads = (access & GENERIC_READ) != 0;
  const bool writes = (access & GENERIC_WRITE) != 0;
  // The range test relies on the dispositions being consecutive numbers from CREATE_NEW to
  // TRUNCATE_EXISTING.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING || (disposition == TRUNCATE_EXISTING && !writes)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int accessMode = reads && writes ? O_RDWR : (writes ? O_WRONLY : O_RDONLY);
  Opened opened = OpenByDisposition(path, accessMode | O_CLOEXEC, disposition);
  if (opened.fd < 0 && errno == EACCES && !reads && !writes) {
    // Attribute access needs no permission to the data.
    opened.fd = OpenRetrying(path, O_PATH | O_CLOEXEC);
    opened.pathOnly = opened.fd >= 0;
  }
  if (opened.fd < 0) {
    SetOpenError(path, disposition, errno);
    return nullptr;
  }
  FileStatus status;
  if (!ReadOpenFileStatus(opened.fd, status, false)) {
    // Read before Fail, whose close may change errno.
    const int err = errno;
    Fail(opened.fd, Win32ErrorFromErrno(err));
    return nullptr;
  }
  // A folder is no file, and a read-only file is not written, not even by root.
  if ((status.attributes & FILE_ATTRIBUTE_DIRECTORY) || (writes && opened.existed && IsReadOnlyMode(status.mode))) {
    Fail(opened.fd, ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const FileShareTable::FileId id{status.device, status.inode};
  if (!FileShareTable::Instance().TryEnter(id, access, share)) {
    Fail(opened.fd, ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  // From here on the object owns the descriptor and the table entry, so the return below needs no
  // cleanup of its own.
  auto file = std::make_shared<FileObject>(opened.fd, opened.pathOnly, access, share, id);
  // Truncating comes last, so that an open refused for sharing or for a read-only file leaves the
  // contents untouched.
  const bool truncate = disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && opened.existed);
  if (truncate && ::ftruncate(opened.fd, 0) != 0) {
    SetLastErrorFromErrno(errno);
    return nullptr;
  }
  if (existed) *existed = opened.existed;
  return file;
}

}  // namespace pm
