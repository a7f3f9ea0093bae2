/*
 * Copies one file's data, mode and times to another path, for the two public copy calls and for
 * moves between devices. CopyFileData opens both ends, runs CopyData chunk by chunk, applies the
 * metadata, closes the target and then decides from the outcome whether a partial target stays.
 * Metadata has to follow the data, because writing would change the times again.
 */
#include "platform/base/WinFileCopy.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/FaultHooks.h"
#include "platform/base/FileObject.h"
#include "platform/base/NativePath.h"

namespace pm {
namespace {

// Moves the data of one file to another from their current positions, with the
// fastest way the two file systems allow.
class ChunkCopier {
 public:
  // Borrows both descriptors; they must stay open while the copier is used, and it closes neither.
  ChunkCopier(int from, int to) : from_(from), to_(to) {}

  // Copies up to `bytes`; the count copied (less only at the end of the source), or -1
  // with errno set.
  ssize_t Copy(std::size_t bytes) {
    std::size_t done = 0;
    // A single step may move less than asked. Repeating until the chunk is full is what lets
    // CopyData take a short count as the end of the source.
    while (done < bytes) {
      const ssize_t n = Step(bytes - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

 private:
  // Tried in this order. The choice only moves forward and is kept between chunks, so an
  // unsupported way fails once and not for each chunk.
  enum class Way { CopyRange, SendFile, ReadWrite };
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

  // Tells "this way does not work for these two files" from a real failure. A full disc, for
  // example, is not listed and ends the copy at once.
  static bool Unsupported(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
  }

  ssize_t Step(std::size_t bytes) {
    if (way_ == Way::CopyRange) {
      // Null offsets make the call use and advance both file positions. sendfile and read/write do
      // the same, so a later way continues exactly where an earlier one stopped.
      const ssize_t n = ::copy_file_range(from_, nullptr, to_, nullptr, bytes, 0);
      if (n >= 0 || !Unsupported(errno)) return n;
      way_ = Way::SendFile;
    }
    if (way_ == Way::SendFile) {
      const ssize_t n = ::sendfile(to_, from_, nullptr, bytes);
      if (n >= 0 || !Unsupported(errno)) return n;
      way_ = Way::ReadWrite;
    }
    return ReadWrite(bytes);
  }

  ssize_t ReadWrite(std::size_t bytes) {
    // The buffer is allocated on first use, so copies done inside the kernel never pay for it.
    if (buffer_.empty()) buffer_.resize(kBufferBytes);
    const ssize_t n = ::read(from_, buffer_.data(), bytes < kBufferBytes ? bytes : kBufferBytes);
    if (n <= 0) return n;
    // Everything read must be written before returning, as the source position is already past it
    // and those bytes would not be read again.
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(to_, buffer_.data() + written, static_cast<std::size_t>(n - written));
      if (w < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      written += w;
    }
    return n;
  }

  int from_;
  int to_;
  Way way_ = Way::CopyRange;
  std::vector<char> buffer_;
};

LARGE_INTEGER Large(std::uint64_t value) {
  LARGE_INTEGER v;
  v.QuadPart = static_cast<LONGLONG>(value);
  return v;
}

// The caller may set the flag from another thread during the copy, hence the atomic load. A null
// pointer means the copy cannot be cancelled this way.
bool CancelRequested(BOOL* cancel) { return cancel && std::atomic_ref<BOOL>(*cancel).load() != FALSE; }

// Cancelled and Stopped give the same last error; they differ in that a stopped copy keeps its
// partial target.
enum class Outcome { Done, Failed, Cancelled, Stopped };

// The progress routine's answer, applied; false when the copy must end.
bool Report(LPPROGRESS_ROUTINE& progress, void* data, std::uint64_t total, std::uint64_t done, DWORD reason,
            Outcome& outcome) {
  if (!progress) return true;
  switch (progress(Large(total), Large(done), Large(total), Large(done), 1, reason, nullptr, nullptr, data)) {
    case PROGRESS_CANCEL:
      outcome = Outcome::Cancelled;
      return false;
    case PROGRESS_STOP:
      outcome = Outcome::Stopped;
      return false;
    case PROGRESS_QUIET:
      // The reference reaches CopyData's own variable, so later reports are skipped while the copy
      // goes on.
      progress = nullptr;
      return true;
    default:
      return true;
  }
}

// The routine is called once before any data moves and then after each chunk. The size in total is
// only reported; the loop ends where the source ends.
Outcome CopyData(int from, int to, std::uint64_t total, LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel) {
  Outcome outcome = Outcome::Done;
  if (!Report(progress, data, total, 0, CALLBACK_STREAM_SWITCH, outcome)) return outcome;
  ChunkCopier copier(from, to);
  std::uint64_t done = 0;
  for (;;) {
    // Looked at between chunks, so a request takes effect after the running chunk at the latest.
    if (CancelRequested(cancel)) return Outcome::Cancelled;
    const ssize_t n = copier.Copy(kCopyChunkBytes);
    if (n < 0) {
      SetLastErrorFromErrno(errno);
      return Outcome::Failed;
    }
    if (n == 0) return Outcome::Done;
    done += static_cast<std::uint64_t>(n);
    if (!Report(progress, data, total, done, CALLBACK_CHUNK_FINISHED, outcome)) return outcome;
    // A short chunk was the last one and saves a further round. A source of exactly two chunks
    // needs a third round, which returns 0.
    if (static_cast<std::uint64_t>(n) < kCopyChunkBytes) return Outcome::Done;
  }
}

// What Windows gives the copy besides the data: the source's times and read-only
// state; the creation time is the copy's own.
bool CopyMetadata(int from, int to) {
  struct stat st;
  if (::fstat(from, &st) != 0) return false;
  // An overwritten target may still carry a creation time kept from before.
  ForgetCreationTime(to);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  // The mask keeps the permission, set-id and sticky bits and drops the file type.
  return ::fchmod(to, st.st_mode & 07777) == 0 && ::futimens(to, times) == 0;
}

}  // namespace

bool CopyFileData(const std::string& from, const std::string& to, bool failIfExists, DWORD existsCode,
                  LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel) {
  const auto source =
      OpenFileObject(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (!source) return false;
  FileStatus sourceStatus, targetStatus;
  if (!ReadOpenFileStatus(source->fd(), sourceStatus)) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  if (ReadEntryStatus(to, targetStatus)) {
    if (failIfExists) {
      ::SetLastError(existsCode);
      return false;
    }
    // Caught before the target is opened, because CREATE_ALWAYS would empty the very file about to
    // be read.
    if (targetStatus.device == sourceStatus.device && targetStatus.inode == sourceStatus.inode) {
      ::SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
  }
  // Share mode 0 keeps this process from opening the target elsewhere during the copy. CREATE_NEW
  // also refuses a target that appeared after the check above.
  const auto target = OpenFileObject(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS);
  if (!target) {
    // Gives that late refusal the same code as the early one.
    if (failIfExists && ::GetLastError() == ERROR_FILE_EXISTS) ::SetLastError(existsCode);
    return false;
  }
  // The hook is asked once the target is open, so an injected failure runs through the same close
  // and removal as a real one.
  const Outcome outcome = FaultInjected("CopyFileData")
                              ? Outcome::Failed
                              : CopyData(source->fd(), target->fd(), sourceStatus.size, progress, data, cancel);
  bool ok = outcome == Outcome::Done;
  if (ok && !CopyMetadata(source->fd(), target->fd())) {
    SetLastErrorFromErrno(errno);
    ok = false;
  }
  // A failed close can be the first report of a full disc on some file systems.
  if (!target->Close() && ok) {
    SetLastErrorFromErrno(errno);
    ok = false;
  }
  if (ok) return true;
  if (outcome == Outcome::Cancelled || outcome == Outcome::Stopped) ::SetLastError(ERROR_REQUEST_ABORTED);
  // A failed or cancelled copy leaves no half-written target; a stopped one keeps what was copied.
  if (outcome != Outcome::Stopped) ::unlink(to.c_str());
  return false;
}

}  // namespace pm

BOOL CopyFileW(const wchar_t* existing, const wchar_t* newName, BOOL failIfExists) {
  if (pm::FaultInjected("CopyFileW")) return FALSE;
  std::string from, to;
  if (!pm::ToNativePath(existing, from) || !pm::ToNativePath(newName, to)) return FALSE;
  // An existing target is reported as ERROR_FILE_EXISTS here, where a move passes
  // ERROR_ALREADY_EXISTS.
  return pm::CopyFileData(from, to, failIfExists != FALSE, ERROR_FILE_EXISTS, nullptr, nullptr, nullptr) ? TRUE
                                                                                                           : FALSE;
}

BOOL CopyFileExW(const wchar_t* existing, const wchar_t* newName, LPPROGRESS_ROUTINE progress, void* data,
                 BOOL* cancel, DWORD copyFlags) {
  if (pm::FaultInjected("CopyFileExW")) return FALSE;
  std::string from, to;
  if (!pm::ToNativePath(existing, from) || !pm::ToNativePath(newName, to)) return FALSE;
  // The only bit of copyFlags that is looked at.
  const bool failIfExists = (copyFlags & COPY_FILE_FAIL_IF_EXISTS) != 0;
  return pm::CopyFileData(from, to, failIfExists, ERROR_FILE_EXISTS, progress, data, cancel) ? TRUE : FALSE;
}
