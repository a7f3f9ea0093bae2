/*
 * Wraps a C runtime file handle as a stream with 64-bit positions. The opening variants differ
 * only in their mode string and meet in one method that first closes what was open. Later calls
 * work on that handle and turn runtime failures into the stream's error codes. Output may wait in
 * the runtime's buffer, so a write failure can show up only at a flush or at closing.
 */
#include "files/StreamFileBuffered.h"

#include "core/Ret.h"
#include "platform/base/CrtIo.h"

namespace m7100 {

StreamFileBuffered::~StreamFileBuffered() { Close(); }

bool StreamFileBuffered::Open(const wchar_t* path, const wchar_t* mode) {
  // Closing first keeps a reopened object from leaking its earlier handle.
  Close();
  if (_wfopen_s(&file_, path, mode) != 0 || !file_) {
    file_ = nullptr;
    SetError(FileDescriptor);
    return false;
  }
  return true;
}

// Reading and "r+b" need an existing file, "ab" puts every write at the end, and "wb" creates the
// file or empties an existing one.
bool StreamFileBuffered::OpenRead(const wchar_t* path) { return Open(path, L"rb"); }
bool StreamFileBuffered::OpenReadWrite(const wchar_t* path) { return Open(path, L"r+b"); }
bool StreamFileBuffered::OpenAppend(const wchar_t* path) { return Open(path, L"ab"); }
bool StreamFileBuffered::Create(const wchar_t* path) { return Open(path, L"wb"); }

bool StreamFileBuffered::IsOpen() {
  if (file_) return true;
  SetError(FileDescriptor);
  return false;
}

// Bytes still in the buffer that cannot be written now are lost; the code says so even
// though closing itself always succeeds.
bool StreamFileBuffered::Close() {
  if (file_) {
    if (std::fclose(file_) != 0) SetError(m7100::Write);
    file_ = nullptr;
  }
  return true;
}

bool StreamFileBuffered::Flush() {
  if (!IsOpen()) return false;
  if (std::fflush(file_) == 0) return true;
  SetError(m7100::Write);
  return false;
}

bool StreamFileBuffered::Write(const void* data, std::uint32_t count) {
  // A short write counts as a failure even though some of the bytes may already have been taken.
  if (file_ && std::fwrite(data, 1, count, file_) == count) return true;
  SetError(m7100::Write);
  return false;
}

bool StreamFileBuffered::Read(void* data, std::uint32_t count) {
  if (!file_) {
    SetError(m7100::Read);
    return false;
  }
  if (std::fread(data, 1, count, file_) == count) return true;
  // Running out of data is reported apart from a device error, so callers can tell a short file
  // from a failed read.
  SetError(std::feof(file_) ? Eof : m7100::Read);
  return false;
}

// The length comes from the file descriptor, so bytes still in the runtime's buffer are not
// counted until a flush.
std::int64_t StreamFileBuffered::Size() { return IsOpen() ? _filelengthi64(_fileno(file_)) : 0; }

bool StreamFileBuffered::SeekTo(std::int64_t offset, int origin) {
  if (!IsOpen()) return false;
  if (_fseeki64(file_, offset, origin) == 0) return true;
  SetError(m7100::Read);
  return false;
}

bool StreamFileBuffered::SeekBegin(std::int64_t offset) { return SeekTo(offset, SEEK_SET); }
bool StreamFileBuffered::SeekCurrent(std::int64_t offset) { return SeekTo(offset, SEEK_CUR); }
bool StreamFileBuffered::SeekEnd(std::int64_t offset) { return SeekTo(offset, SEEK_END); }
bool StreamFileBuffered::Rewind() { return SeekBegin(0); }

// A closed file gives -1 without setting an error code, unlike Size, which goes through IsOpen.
std::int64_t StreamFileBuffered::Tell() { return file_ ? _ftelli64(file_) : -1; }

bool StreamFileBuffered::Truncate(std::int64_t length) {
  return IsOpen() && _chsize_s(_fileno(file_), length) == 0;
}

}  // namespace m7100
