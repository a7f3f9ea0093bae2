/*
 * Opens files through FileObject and wraps each in a C stream made by fopencookie. OpenStream
 * parses the mode, opens the file and gives the stream a Cookie, which the C library passes back
 * on every transfer, seek and close. Line ends are translated there, between the library's buffer
 * and the descriptor. StreamTable knows a stream's descriptor from opening until close. A failed
 * opening takes errno from the last error.
 */
#include "platform/base/CrtFile.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/FaultHooks.h"
#include "platform/base/FileObject.h"
#include "platform/base/NativePath.h"
#include "platform/base/WinFile.h"

namespace pm {
namespace {

struct StreamMode {
  DWORD access = 0;
  DWORD disposition = 0;
  bool append = false;
  bool text = true;
};

// The first letter fixes access and disposition; a '+' only widens the access, so "w+" still
// empties the file and "r+" still needs an existing one. Of several b and t the last one wins.
bool ParseMode(std::wstring_view mode, StreamMode& out) {
  if (mode.empty()) return false;
  switch (mode[0]) {
    case L'r': out = {GENERIC_READ, OPEN_EXISTING, false, true}; break;
    case L'w': out = {GENERIC_WRITE, CREATE_ALWAYS, false, true}; break;
    case L'a': out = {GENERIC_WRITE, OPEN_ALWAYS, true, true}; break;
    default: return false;
  }
  for (wchar_t c : mode.substr(1)) {
    if (c == L'+') out.access = GENERIC_READ | GENERIC_WRITE;
    else if (c == L'b') out.text = false;
    else if (c == L't') out.text = true;
    else return false;
  }
  return true;
}

void FailWith(DWORD code) {
  ::SetLastError(code);
  errno = CrtErrnoFromWin32Error(code);
}

// The state behind one stream. A text stream that met a CR at the end of a read keeps
// the byte after it for the next read.
struct Cookie {
  std::shared_ptr<FileObject> file;
  bool text = true;
  bool hasPending = false;
  char pending = 0;
  FILE* stream = nullptr;
};

// The streams opened here, for _fileno: the C library does not give a stream's cookie back.
class StreamTable {
 public:
  static StreamTable& Instance() {
    static StreamTable table;
    return table;
  }
  void Add(FILE* stream, int fd) {
    std::lock_guard<std::mutex> g(lock_);
    fds_[stream] = fd;
  }
  void Remove(FILE* stream) {
    std::lock_guard<std::mutex> g(lock_);
    fds_.erase(stream);
  }
  bool Find(FILE* stream, int& fd) const {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = fds_.find(stream);
    if (it == fds_.end()) return false;
    fd = it->second;
    return true;
  }

 private:
  mutable std::mutex lock_;
  std::map<FILE*, int> fds_;
};

bool InjectedStreamFault(const char* call) {
  if (!FaultInjected(call)) return false;
  errno = CrtErrnoFromWin32Error(::GetLastError());
  return true;
}

ssize_t ReadRaw(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) SetLastErrorFromErrno(errno);
  return n;
}

// CR LF becomes LF in place; returns the new length.
std::size_t TranslateCrLf(Cookie& c, char* buffer, std::size_t have) {
  // out never passes k, so writing in place overwrites no unread byte: "a\r\nb" goes from 4 bytes
  // to 3. Non-empty input never shrinks to nothing, which matters because 0 tells the C library
  // that the file has ended.
  std::size_t out = 0;
  for (std::size_t k = 0; k < have; ++k) {
    if (buffer[k] == '\r') {
      if (k + 1 < have) {
        if (buffer[k + 1] == '\n') {
          buffer[out++] = '\n';
          ++k;
          continue;
        }
      } else {
        // The CR is the last byte at hand, so one more is read to tell a line end from a lone CR.
        // If that read brings nothing, the CR is passed on alone.
        char next;
        if (ReadRaw(c.file->fd(), &next, 1) == 1) {
          if (next == '\n') {
            buffer[out++] = '\n';
            continue;
          }
          c.pending = next;
          c.hasPending = true;
        }
      }
    }
    buffer[out++] = buffer[k];
  }
  return out;
}

ssize_t CookieRead(void* cookie, char* buffer, std::size_t size) {
  auto& c = *static_cast<Cookie*>(cookie);
  if (InjectedStreamFault("fread")) return -1;
  if (!c.text) return ReadRaw(c.file->fd(), buffer, size);
  std::size_t have = 0;
  // The kept byte comes first and goes through the translation, as it may itself be a CR.
  if (c.hasPending && size > 0) {
    buffer[have++] = c.pending;
    c.hasPending = false;
  }
  const ssize_t n = ReadRaw(c.file->fd(), buffer + have, size - have);
  // With a kept byte in hand a failed read is not reported, or that byte would be lost.
  if (n < 0 && have == 0) return -1;
  if (n > 0) have += static_cast<std::size_t>(n);
  return static_cast<ssize_t>(TranslateCrLf(c, buffer, have));
}

bool WriteRaw(int fd, const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromErrno(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Returns 0 on failure, as the C library asks of a stream's write function.
ssize_t CookieWrite(void* cookie, const char* data, std::size_t size) {
  auto& c = *static_cast<Cookie*>(cookie);
  if (InjectedStreamFault("fwrite")) return 0;
  bool ok;
  if (!c.text) {
    ok = WriteRaw(c.file->fd(), data, size);
  } else {
    std::string translated;
    translated.reserve(size + size / 16 + 2);
    // "a\nb\n" goes out as 6 bytes. A CR already in the data is kept, so CR LF becomes CR CR LF.
    for (std::size_t k = 0; k < size; ++k) {
      if (data[k] == '\n') translated += '\r';
      translated += data[k];
    }
    ok = WriteRaw(c.file->fd(), translated.data(), translated.size());
  }
  // Reports the size handed in, not the translated one, because the C library compares it with its
  // own count.
  return ok ? static_cast<ssize_t>(size) : 0;
}

int CookieSeek(void* cookie, off64_t* position, int whence) {
  auto& c = *static_cast<Cookie*>(cookie);
  off64_t distance = *position;
  // With the descriptor at 10 and one byte kept, the stream stands at 9, so a move by 0 must seek
  // by -1.
  if (whence == SEEK_CUR && c.hasPending) --distance;  // the byte read ahead is not yet delivered
  const off64_t result = ::lseek64(c.file->fd(), distance, whence);
  if (result < 0) return -1;
  // Dropped only after success: the seek decides what is read next, and a kept byte would turn up
  // at the wrong place.
  c.hasPending = false;
  *position = result;
  return 0;
}

// Takes back the Cookie that OpenStream gave to the stream and frees it even if closing fails. The
// table entry goes first, so that _fileno cannot find a descriptor that is already closed.
int CookieClose(void* cookie) {
  std::unique_ptr<Cookie> c(static_cast<Cookie*>(cookie));
  StreamTable::Instance().Remove(c->stream);
  return c->file->Close() ? 0 : -1;
}

// An appending stream tells the C library so: its position after a write is then taken
// from the end of the file, where the write went, not from where the stream stood.
const char* CookieMode(const StreamMode& mode) {
  const bool reads = mode.access & GENERIC_READ;
  const bool writes = mode.access & GENERIC_WRITE;
  if (mode.append) return reads ? "a+" : "a";
  // "w+" also gives "r+": its disposition has already emptied the file, and the stream only needs
  // to know that it may read and write.
  return reads && writes ? "r+" : (writes ? "w" : "r");
}

FILE* OpenStream(const char* hook, const wchar_t* path, const wchar_t* mode, int shareFlag) {
  if (FaultInjected(hook)) {
    errno = CrtErrnoFromWin32Error(::GetLastError());
    return nullptr;
  }
  StreamMode parsed;
  DWORD share = 0;
  // Checked before the file is touched, so that a bad mode or flag cannot create or empty one.
  if (!mode || !ParseMode(mode, parsed) || !ShareModeOfFlag(shareFlag, share)) {
    FailWith(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string native;
  std::shared_ptr<FileObject> file;
  if (!ToNativePath(path, native) || !(file = OpenFileObject(native, parsed.access, share, parsed.disposition))) {
    errno = CrtErrnoFromWin32Error(::GetLastError());
    return nullptr;
  }
  if (parsed.append) {
    ::fcntl(file->fd(), F_SETFL, ::fcntl(file->fd(), F_GETFL) | O_APPEND);
    // A stream that only appends stands at the end from the start; one that also reads
    // starts reading at the beginning.
    if (!(parsed.access & GENERIC_READ)) ::lseek64(file->fd(), 0, SEEK_END);
  }
  const cookie_io_functions_t functions{CookieRead, CookieWrite, CookieSeek, CookieClose};
  // Read before file is moved into the cookie, which leaves it null.
  const int fd = file->fd();
  auto* cookie = new Cookie{std::move(file), parsed.text};
  FILE* stream = ::fopencookie(cookie, CookieMode(parsed), functions);
  if (!stream) {
    // No stream has taken the cookie over, so it is freed here.
    delete cookie;
    FailWith(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  cookie->stream = stream;
  StreamTable::Instance().Add(stream, fd);
  return stream;
}

}  // namespace
}  // namespace pm

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shareFlag) {
  return pm::OpenStream("_wfsopen", path, mode, shareFlag);
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) { return pm::OpenStream("_wfopen", path, mode, _SH_DENYNO); }

int _fileno(FILE* stream) {
  if (!stream) {
    errno = EINVAL;
    return -1;
  }
  int fd = -1;
  return pm::StreamTable::Instance().Find(stream, fd) ? fd : ::fileno(stream);
}

int _waccess(const wchar_t* path, int mode) {
  if (pm::FaultInjected("_waccess")) {
    errno = pm::CrtErrnoFromWin32Error(::GetLastError());
    return -1;
  }
  std::string native;
  if ((mode & ~6) != 0 || !pm::ToNativePath(path, native)) {
    errno = EINVAL;
    return -1;
  }
  pm::FileStatus status;
  if (!pm::ReadEntryStatus(native, status)) {
    errno = ENOENT;
    return -1;
  }
  const bool isFile = !(status.attributes & FILE_ATTRIBUTE_DIRECTORY) && !status.isLink;
  // access lets root write to a read-only file, hence this test of the mode bits. Directories and
  // links are left to access alone.
  const bool refusedWrite = (mode & 2) && isFile && pm::IsReadOnlyMode(status.mode);
  if (refusedWrite || (mode != 0 && ::access(native.c_str(), mode) != 0)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

namespace pm {

int CrtErrnoFromWin32Error(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EINVAL;
  }
}

// The flag names what is denied, the result what is allowed, so _SH_DENYWR gives FILE_SHARE_READ.
// An unknown flag leaves share as it was.
bool ShareModeOfFlag(int flag, DWORD& share) {
  switch (flag) {
    case _SH_DENYRW: share = 0; return true;
    case _SH_DENYWR: share = FILE_SHARE_READ; return true;
    case _SH_DENYRD: share = FILE_SHARE_WRITE; return true;
    case _SH_DENYNO: share = FILE_SHARE_READ | FILE_SHARE_WRITE; return true;
    default: return false;
  }
}

}  // namespace pm
