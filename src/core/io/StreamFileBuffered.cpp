/*
 * Reads and writes files through a C run-time FILE while keeping its own note of the position. The
 * opens share one helper that closes the previous FILE first and leaves the position unknown (-1).
 * Transfers and seeks then advance the noted position or drop it back to -1, and Tell asks the
 * FILE only in that case. Size, Commit, Truncate and ReadParts reach past the FILE to its
 * descriptor, which knows nothing of bytes still buffered.
 */
#include "core/io/StreamFileBuffered.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/io/StreamFile.h"
#include "core/log/Ret.h"
#include "platform/base/CrtIo.h"

namespace m7100 {

StreamFileBuffered::~StreamFileBuffered() { Close(); }

bool StreamFileBuffered::Open(const wchar_t* path, const wchar_t* mode) {
  Close();
  if (_wfopen_s(&file_, path, mode) != 0 || !file_) {
    file_ = nullptr;
    SetError(FileDescriptor);
    return false;
  }
  // Of the modes passed in here only "ab" starts with this letter. position_ is still -1 from
  // Close, so the first Tell asks the FILE.
  append_ = mode[0] == L'a';
  return true;
}

void StreamFileBuffered::Moved(std::int64_t bytes) {
  // A known position of 100 becomes 120 after 20 bytes. An unknown one must stay -1, as adding to
  // it would give a believable but wrong offset.
  if (position_ >= 0 && !append_) position_ += bytes;
  else position_ = -1;
}

bool StreamFileBuffered::OpenRead(const wchar_t* path) { return Open(path, L"rb"); }
bool StreamFileBuffered::OpenReadWrite(const wchar_t* path) { return Open(path, L"r+b"); }
bool StreamFileBuffered::Create(const wchar_t* path) { return Open(path, L"wb"); }

// The runtime's appending stream stands at the end and reports the position of the next write.
bool StreamFileBuffered::OpenAppend(const wchar_t* path) { return Open(path, L"ab"); }

bool StreamFileBuffered::IsOpen() {
  if (file_) return true;
  SetError(FileDescriptor);
  return false;
}

// Bytes still in the buffer that cannot be written now are lost; the code says so even
// though closing itself always succeeds.
bool StreamFileBuffered::Close() {
  if (file_) {
    // fclose gives up the FILE even when it reports a failure, so the pointer is dropped either
    // way and must not be used again.
    if (std::fclose(file_) != 0) SetError(m7100::Write);
    file_ = nullptr;
  }
  position_ = -1;
  return true;
}

bool StreamFileBuffered::Flush() {
  if (!IsOpen()) return false;
  if (std::fflush(file_) == 0) return true;
  SetError(m7100::Write);
  return false;
}

bool StreamFileBuffered::Commit() {
  // _commit sees only what the descriptor has received, so the buffer has to be emptied first.
  if (!Flush()) return false;
  if (_commit(_fileno(file_)) == 0) return true;
  SetError(m7100::Write);
  return false;
}

bool StreamFileBuffered::Write(const void* data, std::uint32_t count) {
  const std::size_t written = file_ ? std::fwrite(data, 1, count, file_) : 0;
  Moved(static_cast<std::int64_t>(written));
  if (file_ && written == count) return true;
  SetError(m7100::Write);
  return false;
}

bool StreamFileBuffered::Read(void* data, std::uint32_t count) {
  if (!file_) {
    SetError(m7100::Read);
    return false;
  }
  const std::size_t got = std::fread(data, 1, count, file_);
  if (got == count) {
    Moved(static_cast<std::int64_t>(got));
    return true;
  }
  // At the end of the file the count is exact: a read of 10 with 4 bytes left moves the position
  // by 4 and fails with Eof. After another error the FILE's position is indeterminate, so it is
  // forgotten.
  const bool atEnd = std::feof(file_);
  if (atEnd) Moved(static_cast<std::int64_t>(got));
  else position_ = -1;
  SetError(atEnd ? Eof : m7100::Read);
  return false;
}

std::int64_t StreamFileBuffered::Size() { return IsOpen() ? _filelengthi64(_fileno(file_)) : 0; }

bool StreamFileBuffered::SeekTo(std::int64_t offset, int origin) {
  if (!IsOpen()) return false;
  const std::int64_t from = position_;
  // Forgotten before the seek, so that after a failure Tell asks the FILE instead of trusting the
  // old value.
  position_ = -1;
  if (_fseeki64(file_, offset, origin) != 0) {
    SetError(m7100::Read);
    return false;
  }
  // From 100, a relative seek by -20 gives 80. A seek from the end leaves -1, since the length is
  // not known here.
  if (!append_ && origin == SEEK_SET) position_ = offset;
  else if (!append_ && origin == SEEK_CUR && from >= 0) position_ = from + offset;
  return true;
}

bool StreamFileBuffered::SeekBegin(std::int64_t offset) { return SeekTo(offset, SEEK_SET); }
bool StreamFileBuffered::SeekCurrent(std::int64_t offset) { return SeekTo(offset, SEEK_CUR); }
bool StreamFileBuffered::SeekEnd(std::int64_t offset) { return SeekTo(offset, SEEK_END); }
bool StreamFileBuffered::Rewind() { return SeekBegin(0); }

std::int64_t StreamFileBuffered::Tell() {
  if (!file_) return -1;
  if (position_ >= 0) return position_;
  const std::int64_t position = _ftelli64(file_);
  if (!append_ && position >= 0) position_ = position;
  return position;
}

bool StreamFileBuffered::ReadParts(std::span<const Part> parts) {
  if (!IsOpen()) {
    SetError(m7100::Read);
    return false;
  }
  // Bytes written and still in the buffer go to the file first, so that the positional reads see them; they
  // leave the descriptor's offset, and with it the stream's position, as they were.
  if (std::fflush(file_) != 0) {
    SetError(m7100::Read);
    return false;
  }
  return ReadPartsAt(_fileno(file_), parts, *this);
}

bool StreamFileBuffered::Truncate(std::int64_t length) {
  return IsOpen() && _chsize_s(_fileno(file_), length) == 0;
}

}  // namespace m7100
