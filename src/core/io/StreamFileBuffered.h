#pragma once
// File stream over a buffered run-time FILE. Size and Truncate work on the file's
// descriptor: Size is the length the system knows, without bytes still in the buffer,
// and Truncate does not flush the buffer first.
//
// The stream keeps the position its own transfers and seeks lead to, so that Tell, which
// chunk readers ask before every field, costs no system call. An appending stream asks
// the FILE every time, as its writes go to the end wherever it stands.

#include <cstdint>
#include <cstdio>

#include "core/io/Stream.h"

namespace m7100 {

class StreamFileBuffered : public Stream {
 public:
  StreamFileBuffered() = default;
  ~StreamFileBuffered() override;

  // Each open closes a FILE that is still open first; failure sets 26.
  bool OpenRead(const wchar_t* path);       // "rb"
  bool OpenReadWrite(const wchar_t* path);  // "r+b"
  bool OpenAppend(const wchar_t* path);     // "ab"
  bool Create(const wchar_t* path);         // "wb"

  // False with 26 when closed.
  bool IsOpen();
  // Always true; buffered bytes that cannot be written leave 24.
  bool Close();
  // 24 when the buffered bytes cannot be written.
  bool Flush();
  // Flush, then asks the system to put the file's data on the disc; 24 when it cannot.
  bool Commit();

  // On a closed stream: Write fails with 24, Read with 25 (as on a closed descriptor);
  // Size (0), Flush, the seeks and Truncate fail with 26; Tell gives -1.
  bool Write(const void* data, std::uint32_t count) override;
  bool Read(void* data, std::uint32_t count) override;
  std::int64_t Size() override;
  bool SeekBegin(std::int64_t offset) override;
  bool SeekCurrent(std::int64_t offset) override;
  bool SeekEnd(std::int64_t offset) override;
  bool Rewind() override;
  std::int64_t Tell() override;
  bool Truncate(std::int64_t length) override;
  // One batch of positional reads on the descriptor, after the buffered writes; the position stays.
  bool ReadParts(std::span<const Part> parts) override;

 private:
  bool Open(const wchar_t* path, const wchar_t* mode);
  bool SeekTo(std::int64_t offset, int origin);
  // Keeps the known position after a transfer of that many bytes.
  void Moved(std::int64_t bytes);

  FILE* file_ = nullptr;
  bool append_ = false;
  std::int64_t position_ = -1;  // -1: not known, ask the FILE
};

}  // namespace m7100
