/*
 * No put area is set, so the stream hands its characters to overflow or xsputn, which append them
 * to collected_ and flush once 65536 bytes are reached. A failed write sticks: later output is
 * refused until Attach starts anew.
 */
#include "records/ExportFileBuffer.h"

#include "platform/base/LastError.h"
#include "records/ExportFile.h"

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

}  // namespace

void ExportFileBuffer::Attach(ExportFile* file) {
  file_ = file;
  // Text not yet flushed is dropped, so the owner flushes before attaching another file.
  collected_.clear();
  written_ = 0;
  failed_ = false;
  errorCode_ = 0;
}

bool ExportFileBuffer::Flush() {
  if (failed_) return false;
  if (collected_.empty()) return true;
  if (file_ == nullptr || !file_->Stream().Write(collected_.data(), static_cast<std::uint32_t>(collected_.size()))) {
    failed_ = true;
    errorCode_ = file_ != nullptr ? ::GetLastError() : ERROR_INVALID_HANDLE;
    return false;
  }
  collected_.clear();
  return true;
}

bool ExportFileBuffer::FlushIfFull() { return collected_.size() < kFlushBytes || Flush(); }

ExportFileBuffer::int_type ExportFileBuffer::overflow(int_type c) {
  if (failed_) return traits_type::eof();
  // A call with eof brings no character to store; not_eof reports success without looking like a
  // failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  collected_.push_back(traits_type::to_char_type(c));
  ++written_;
  return FlushIfFull() ? c : traits_type::eof();
}

std::streamsize ExportFileBuffer::xsputn(const char* s, std::streamsize n) {
  if (failed_) return 0;
  collected_.append(s, static_cast<std::size_t>(n));
  written_ += n;
  // Returning 0 makes the ostream set its bad bit.
  return FlushIfFull() ? n : 0;
}

int ExportFileBuffer::sync() { return Flush() ? 0 : -1; }

ExportFileBuffer::pos_type ExportFileBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode which) {
  // Only the query that tellp makes is answered; real seeks fail.
  if (off != 0 || dir != std::ios_base::cur || (which & std::ios_base::out) == 0) return pos_type(off_type(-1));
  return pos_type(off_type(written_));
}
