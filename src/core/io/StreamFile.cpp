/*
 * Implements the stream on a C runtime file descriptor. position_ caches the file offset so that
 * Tell seldom has to ask the runtime: successful reads, writes and seeks keep it current, a
 * failure sets it to -1 for unknown, and Tell then queries it again. All ways of opening pass
 * through Open and differ in their flags, and batched reads go to ReadPartsAt.
 */
#include "core/io/StreamFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/log/Ret.h"
#include "platform/base/CrtIo.h"

namespace m7100 {

StreamFile::~StreamFile() { Close(); }

bool StreamFile::Open(const wchar_t* path, int flags) {
  Close();
  position_ = 0;
  // Binary mode keeps the runtime from translating line ends, which would upset byte counts and
  // offsets. _SH_DENYNO lets others open the file at the same time.
  if (_wsopen_s(&fd_, path, flags | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0) {
    fd_ = -1;
    position_ = -1;
    SetError(FileDescriptor);
    return false;
  }
  return true;
}

bool StreamFile::OpenRead(const wchar_t* path) { return Open(path, _O_RDONLY); }
bool StreamFile::OpenReadWrite(const wchar_t* path) { return Open(path, _O_RDWR); }
// Keeps the content of an existing file, whereas Create empties it.
bool StreamFile::OpenCreate(const wchar_t* path) { return Open(path, _O_RDWR | _O_CREAT); }
// The end is sought once, at opening; after a later seek, writes land at the new position.
bool StreamFile::OpenAppend(const wchar_t* path) { return Open(path, _O_RDWR | _O_CREAT) && SeekEnd(0); }
bool StreamFile::Create(const wchar_t* path) { return Open(path, _O_RDWR | _O_CREAT | _O_TRUNC); }

bool StreamFile::IsOpen() {
  if (fd_ >= 0) return true;
  SetError(FileDescriptor);
  return false;
}

bool StreamFile::Close() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
  position_ = -1;
  return true;
}

bool StreamFile::Commit() { return _commit(fd_) == 0; }

bool StreamFile::Write(const void* data, std::uint32_t count) {
  if (_write(fd_, data, count) == static_cast<long long>(count)) {
    if (position_ >= 0) position_ += count;
    return true;
  }
  position_ = -1;  // a failed write may have written a part
  SetError(m7100::Write);
  return false;
}

bool StreamFile::Read(void* data, std::uint32_t count) {
  const int got = _read(fd_, data, count);
  if (got < 0) position_ = -1;
  else if (position_ >= 0) position_ += got;
  if (got == static_cast<long long>(count)) return true;
  SetError(got < 0 ? m7100::Read : Eof);
  return false;
}

std::int64_t StreamFile::Size() { return fd_ < 0 ? 0 : _filelengthi64(fd_); }

bool StreamFile::SeekBegin(std::int64_t offset) {
  // A negative offset never succeeds, also not when it equals the runtime's -1.
  if (offset >= 0 && _lseeki64(fd_, offset, SEEK_SET) == offset) {
    position_ = offset;
    return true;
  }
  position_ = -1;
  SetError(m7100::Read);
  return false;
}

bool StreamFile::SeekTo(std::int64_t offset, int origin) {
  // The runtime returns the new offset from the start of the file whatever the origin, so it can
  // be cached directly.
  position_ = _lseeki64(fd_, offset, origin);
  if (position_ >= 0) return true;
  position_ = -1;
  SetError(m7100::Read);
  return false;
}

bool StreamFile::SeekCurrent(std::int64_t offset) { return SeekTo(offset, SEEK_CUR); }
bool StreamFile::SeekEnd(std::int64_t offset) { return SeekTo(offset, SEEK_END); }
bool StreamFile::Rewind() { return SeekBegin(0); }

std::int64_t StreamFile::Tell() {
  if (fd_ < 0) return -1;
  if (position_ < 0) position_ = _telli64(fd_);
  return position_ < 0 ? -1 : position_;
}

bool StreamFile::Truncate(std::int64_t length) { return _chsize_s(fd_, length) == 0; }

bool StreamFile::ReadParts(std::span<const Part> parts) { return ReadPartsAt(fd_, parts, *this); }

bool ReadPartsAt(int fd, std::span<const Stream::Part> parts, Stream& stream) {
  std::vector<pm::ReadAtRequest> requests(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Checked while the requests are built, so one negative offset refuses the whole batch before
    // anything is read.
    if (parts[i].offset < 0) {
      stream.SetError(m7100::Read);
      return false;
    }
    requests[i].offset = parts[i].offset;
    requests[i].buffer = parts[i].data;
    requests[i].count = parts[i].count;
  }
  if (pm::ReadBatchAt(fd, requests)) return true;
  // A negative done marks a request that failed; without one, some part merely came up short,
  // which is reported as Eof.
  const bool failed = std::any_of(requests.begin(), requests.end(), [](const pm::ReadAtRequest& r) { return r.done < 0; });
  stream.SetError(failed ? m7100::Read : m7100::Eof);
  return false;
}

}  // namespace m7100
