#pragma once
// Unbuffered file stream over a run-time descriptor: every Read and Write goes straight
// to the file. Files are opened binary and fully shared, so another stream may read or
// write the same file meanwhile.
//
// The stream keeps the position its own transfers and seeks lead to, so that Tell, which
// chunk readers ask before every field, costs no system call.

#include <cstdint>

#include "core/io/Stream.h"

namespace m7100 {

class StreamFile : public Stream {
 public:
  StreamFile() = default;
  ~StreamFile() override;

  // Each open closes a descriptor that is still open first; failure sets 26.
  bool OpenRead(const wchar_t* path);        // existing file, read only
  bool OpenReadWrite(const wchar_t* path);   // existing file
  bool OpenCreate(const wchar_t* path);      // created when missing, contents kept
  bool OpenAppend(const wchar_t* path);      // as OpenCreate, then at the end
  bool Create(const wchar_t* path);          // created or emptied

  // False with 26 when closed.
  bool IsOpen();
  // Always true.
  bool Close();
  // Asks the system to put the file's data on the disc.
  bool Commit();

  bool Write(const void* data, std::uint32_t count) override;
  bool Read(void* data, std::uint32_t count) override;
  std::int64_t Size() override;
  bool SeekBegin(std::int64_t offset) override;
  bool SeekCurrent(std::int64_t offset) override;
  bool SeekEnd(std::int64_t offset) override;
  bool Rewind() override;
  std::int64_t Tell() override;
  bool Truncate(std::int64_t length) override;
  // One batch of positional reads; the position stays.
  bool ReadParts(std::span<const Part> parts) override;

 private:
  bool Open(const wchar_t* path, int flags);
  bool SeekTo(std::int64_t offset, int origin);

  int fd_ = -1;
  std::int64_t position_ = -1;  // -1: not known, ask the descriptor
};

// The parts read from the descriptor in one batch of positional reads (the descriptor's
// offset stays); a failure sets the stream's code: 2 for a part beyond the end.
bool ReadPartsAt(int fd, std::span<const Stream::Part> parts, Stream& stream);

}  // namespace m7100
