/*
 * Frames records with a length word; both classes hold the absolute stream position at which the
 * current chunk must stop. To write, the caller adds up the size helpers' results, passes the sum
 * to Begin, writes the fields and calls End, which compares the position reached with that sum. To
 * read, Begin derives the same end position, the field readers other than ReadRaw consult it
 * before touching the stream, and End moves there. The classes keep just a pointer to the stream,
 * so it must outlive them.
 */
#include "core/io/Chunk.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/base/TextCodec.h"

namespace {

// UTF-16 units of a wide text, as the writer stores it: code points above the BMP take
// two, anything else (a lone surrogate or an invalid value becomes U+FFFD) one.
std::uint32_t Utf16Units(std::wstring_view text) {
  // This count has to agree with the bytes pm::WideToUtf16LEBytes yields in WriteWString; one unit
  // of difference makes ChunkWriter::End fail.
  std::uint32_t units = 0;
  for (wchar_t c : text) units += (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
  return units;
}

// Largest text count, in bytes, accepted without asking the stream for its size; it bounds the
// buffer ReadString allocates for bytes that may turn out to be missing.
constexpr std::uint32_t kTextBytesReadUnchecked = 64 * 1024;

template <class Ch>
std::size_t FixedLength(const Ch* array, int capacity) {
  if (!array || capacity <= 0) return 0;
  // A full array needs no terminator: four characters in a capacity of 4 give 4, and the element
  // behind them is never read.
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(capacity) && array[n] != 0) ++n;
  return n;
}

}  // namespace

std::uint32_t ChunkSizeOfString(std::string_view text) { return static_cast<std::uint32_t>(text.size()) + 4; }

// Two characters inside the BMP and one above it are 4 units, so 2 * 4 + 4 = 12 bytes.
std::uint32_t ChunkSizeOfWString(std::wstring_view text) { return 2 * Utf16Units(text) + 4; }

std::uint32_t ChunkSizeOfChars(const char* array, int capacity) {
  return ChunkSizeOfString(std::string_view(array, FixedLength(array, capacity)));
}

std::uint32_t ChunkSizeOfWChars(const wchar_t* array, int capacity) {
  return ChunkSizeOfWString(std::wstring_view(array, FixedLength(array, capacity)));
}

// ---- ChunkWriter

bool ChunkWriter::Begin(m7100::Stream& stream, std::uint32_t length) {
  stream_ = &stream;
  return Begin(length);
}

bool ChunkWriter::Begin(std::uint32_t length) {
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) {
    stream_->SetError(m7100::Write);
    return false;
  }
  // The position was taken before the length word, which the length includes: at 100 with length
  // 20 the chunk ends at 120, leaving 16 bytes for fields.
  end_ = position + length;
  return stream_->WriteU32(length);
}

bool ChunkWriter::WriteBytes(const void* data, std::uint32_t count) {
  return stream_ && stream_->Write(data, count);
}

bool ChunkWriter::WriteString(std::string_view text) {
  const auto count = static_cast<std::uint32_t>(text.size());
  return stream_ && stream_->WriteU32(count) && stream_->Write(text.data(), count);
}

bool ChunkWriter::WriteWString(std::wstring_view text) {
  const std::string bytes = pm::WideToUtf16LEBytes(text);
  const auto count = static_cast<std::uint32_t>(bytes.size());
  return stream_ && stream_->WriteU32(count) && stream_->Write(bytes.data(), count);
}

// The length 4 covers just the length word itself.
bool ChunkWriter::WriteEmptyNested() { return stream_ && stream_->WriteU32(4); }

bool ChunkWriter::End() {
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) {
    stream_->SetError(m7100::Write);
    return false;
  }
  // Too few bytes fail as well as too many; what was written stays in the stream.
  if (position != end_) {
    stream_->SetError(m7100::StructSizeError);
    return false;
  }
  return true;
}

// ---- ChunkReader

bool ChunkReader::Begin(m7100::Stream& stream) {
  stream_ = &stream;
  return Begin();
}

bool ChunkReader::Begin() {
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) {
    stream_->SetError(m7100::Read);
    return false;
  }
  std::uint32_t length = 0;
  if (!stream_->ReadU32(length)) return false;
  length_ = length;
  // A length below 4 ends the chunk before its first field: length 0 at 100 gives an end of 100
  // while the stream stands at 104, so fields count as absent and End fails.
  end_ = position + length;
  return true;
}

bool ChunkReader::IsInside(bool& inside) {
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) return false;
  inside = position < end_;
  return true;
}

bool ChunkReader::EndOfDataIsSizeError() {
  // The chunk's length promised these bytes, so running out of data means a wrong size; other
  // error codes pass unchanged.
  if (stream_->GetError() == m7100::Eof) stream_->SetError(m7100::StructSizeError);
  return false;
}

bool ChunkReader::ReadBool(bool& target) {
  // Starting from the target's value lets an absent field keep it.
  std::uint8_t byte = target ? 1 : 0;
  if (!ReadField(byte)) return false;
  target = byte != 0;
  return true;
}

bool ChunkReader::ReadByteRun(std::uint8_t* target, std::uint32_t n) {
  if (n == 0) return true;
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) return false;
  if (position >= end_) return true;
  // The bytes before the chunk's end in one read: data that ends before them leaves what
  // it held in the target and the stream at its end, as single bytes read would.
  const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(n, end_ - position));
  // With 3 bytes left in the chunk and n = 8, three are read, the other five targets stay
  // untouched and the call succeeds.
  return stream_->Read(target, count) || EndOfDataIsSizeError();
}

bool ChunkReader::ReadRaw(void* target, std::uint32_t n) { return stream_ && stream_->Read(target, n); }

bool ChunkReader::BytesLeftInStream(std::int64_t position, std::int64_t& left) {
  const std::int64_t size = stream_->Size();
  if (size < 0) {
    stream_->SetError(m7100::Read);
    return false;
  }
  left = std::max<std::int64_t>(size - position, 0);
  return true;
}

bool ChunkReader::ReadTextCount(std::uint32_t& count, bool& present) {
  present = false;
  bool inside = false;
  if (!IsInside(inside)) return false;
  if (!inside) return true;
  if (!stream_->ReadU32(count)) return EndOfDataIsSizeError();
  if (count == 0) return true;
  const std::int64_t position = stream_->Tell();
  if (position < 0) {
    stream_->SetError(m7100::Read);
    return false;
  }
  if (static_cast<std::int64_t>(count) > end_ - position) {
    stream_->SetError(m7100::StructSizeError);
    return false;
  }
  // Short texts are read as they come (a text cut by the end of the data fails with 2 as
  // it is read); only a count large enough to matter is checked against the stream's size.
  if (count > kTextBytesReadUnchecked) {
    std::int64_t left = 0;
    if (!BytesLeftInStream(position, left)) return false;
    if (static_cast<std::int64_t>(count) > left) {
      stream_->SetError(m7100::Eof);  // what reading the bytes would meet
      return false;
    }
  }
  present = true;
  return true;
}

bool ChunkReader::ReadString(std::string& target) {
  std::uint32_t count = 0;
  bool present = false;
  if (!ReadTextCount(count, present)) return false;
  if (!present) return true;
  std::string bytes;
  try {
    bytes.resize(count);
  } catch (const std::exception&) {
    stream_->SetError(m7100::Read);
    return false;
  }
  if (!stream_->Read(bytes.data(), count)) return false;
  // Replaced only after a complete read, so a failure leaves the old text.
  target = std::move(bytes);
  return true;
}

bool ChunkReader::ReadWString(std::wstring& target) {
  std::string bytes;
  if (!ReadString(bytes)) return false;
  // Empty bytes mean an absent field or a zero count, and both keep the target's text.
  if (!bytes.empty()) target = pm::Utf16LEBytesToWide(bytes);
  return true;
}

bool ChunkReader::SkipNested() {
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) {
    stream_->SetError(m7100::Read);
    return false;
  }
  if (position >= end_) return true;
  std::uint32_t length = 0;
  if (!stream_->ReadU32(length)) {
    stream_->SetError(stream_->GetError() == m7100::Eof ? m7100::StructSizeError : m7100::Read);
    return false;
  }
  if (length == 0) return true;
  if (length < 4) {
    stream_->SetError(m7100::Read);
    return false;
  }
  // The length word is already consumed, so a length of 20 skips 16 more bytes. A nested chunk
  // reaching past the outer one is caught by End.
  return stream_->SeekCurrent(static_cast<std::int64_t>(length) - 4);
}

bool ChunkReader::ReadListCount(std::uint32_t& count) {
  count = 0;
  bool inside = false;
  if (!IsInside(inside)) return false;
  if (!inside) return true;
  std::uint32_t stored = 0;
  if (!stream_->ReadU32(stored)) return EndOfDataIsSizeError();
  const std::int64_t position = stream_->Tell();
  std::int64_t left = 0;
  if (position < 0 || !BytesLeftInStream(position, left)) {
    stream_->SetError(m7100::Read);
    return false;
  }
  // The tighter limit decides: with 12 bytes left in the chunk but 5 in the stream, a count of 6
  // fails and count stays 0.
  if (static_cast<std::int64_t>(stored) > std::min(left, end_ - position)) {
    stream_->SetError(m7100::StructSizeError);
    return false;
  }
  count = stored;
  return true;
}

bool ChunkReader::End() {
  if (!stream_) return false;
  const std::int64_t position = stream_->Tell();
  if (position < 0) {
    stream_->SetError(m7100::Read);
    return false;
  }
  // A reader that stopped exactly at the end needs no seek (which would cost a buffered
  // file stream its buffer).
  const bool sought = position == end_ || stream_->SeekBegin(end_);
  // The seek above also runs backwards after an overrun, for example from 130 to 120, but the
  // overrun is still reported as a failure.
  if (position > end_) {
    stream_->SetError(m7100::StructSizeError);
    return false;
  }
  return sought;
}
