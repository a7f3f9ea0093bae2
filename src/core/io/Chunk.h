#pragma once
// The length-prefixed chunk that almost every binary record is stored as: an unsigned
// 32-bit length counted from the first byte of the length word, then the record's
// fields in a fixed order (little-endian numbers; texts as a 32-bit byte count and the
// bytes; nested records as complete chunks; lists as a 32-bit count and the elements).
//
// Chunks tolerate both directions of format change: a reader leaves the fields that an
// older, shorter chunk lacks at their defaults, and ChunkReader::End skips the fields a
// newer, longer chunk added. Failures are reported through the stream's error code.
//
// Counts and sizes read from the data are checked against the bytes the chunk and the
// stream still hold before anything is allocated for them (a text of up to 64 KiB only
// against the chunk), so a damaged count fails cleanly instead of allocating gigabytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "platform/base/CString.h"

// Size of a chunk field, for the sizes that records compute before ChunkWriter::Begin.
// Texts are taken as views, std::basic_string, CString/CStringA or a zero-terminated pointer.
std::uint32_t ChunkSizeOfString(std::string_view text);
std::uint32_t ChunkSizeOfWString(std::wstring_view text);
inline std::uint32_t ChunkSizeOfString(const std::string& text) { return ChunkSizeOfString(std::string_view(text)); }
inline std::uint32_t ChunkSizeOfString(const CStringA& text) { return ChunkSizeOfString(std::string_view(text.str())); }
inline std::uint32_t ChunkSizeOfString(const char* text) { return ChunkSizeOfString(std::string_view(text ? text : "")); }
inline std::uint32_t ChunkSizeOfWString(const std::wstring& text) { return ChunkSizeOfWString(std::wstring_view(text)); }
inline std::uint32_t ChunkSizeOfWString(const CString& text) { return ChunkSizeOfWString(std::wstring_view(text.str())); }
inline std::uint32_t ChunkSizeOfWString(const wchar_t* text) {
  return ChunkSizeOfWString(std::wstring_view(text ? text : L""));
}
template <class Text>
std::uint32_t ChunkSizeOfWStrings(const Text* texts, int k) {
  std::uint32_t size = 0;
  for (int i = 0; i < k; ++i) size += ChunkSizeOfWString(texts[i]);
  return size;
}
// Fixed character arrays: the characters before the first zero, at most capacity.
std::uint32_t ChunkSizeOfChars(const char* array, int capacity);
std::uint32_t ChunkSizeOfWChars(const wchar_t* array, int capacity);

// Writes one chunk. The record computes its exact size first; End checks it.
class ChunkWriter {
 public:
  ChunkWriter() = default;
  explicit ChunkWriter(m7100::Stream& stream) : stream_(&stream) {}

  // Writes the length word; 24 when the stream has no position.
  bool Begin(m7100::Stream& stream, std::uint32_t length);
  bool Begin(std::uint32_t length);

  bool WriteBytes(const void* data, std::uint32_t count);
  bool WriteString(std::string_view text);
  bool WriteString(const std::string& text) { return WriteString(std::string_view(text)); }
  bool WriteString(const CStringA& text) { return WriteString(std::string_view(text.str())); }
  bool WriteString(const char* text) { return WriteString(std::string_view(text ? text : "")); }
  // Byte count (2 per UTF-16 unit), then the UTF-16LE units.
  bool WriteWString(std::wstring_view text);
  bool WriteWString(const std::wstring& text) { return WriteWString(std::wstring_view(text)); }
  bool WriteWString(const CString& text) { return WriteWString(std::wstring_view(text.str())); }
  bool WriteWString(const wchar_t* text) { return WriteWString(std::wstring_view(text ? text : L"")); }
  // k wide texts one after the other; stops at the first failure.
  template <class Text>
  bool WriteWStrings(const Text* texts, int k) {
    for (int i = 0; i < k; ++i)
      if (!WriteWString(texts[i])) return false;
    return true;
  }
  // The place of an absent nested record: a chunk without fields.
  bool WriteEmptyNested();

  // 24 without a position, 20 when the chunk did not end at its declared length.
  bool End();

 private:
  m7100::Stream* stream_ = nullptr;
  std::int64_t end_ = 0;
};

// Reads one chunk. Each field reader reads only while the stream stands inside the
// chunk; a field at or past the chunk's end keeps the target's value (the record's
// default) and succeeds. A field that starts inside is read whole; End reports a
// chunk that was read past its end. The end of the data inside a field becomes 20.
class ChunkReader {
 public:
  ChunkReader() = default;
  explicit ChunkReader(m7100::Stream& stream) : stream_(&stream) {}

  // Reads the length word (not validated here); 25 without a position, the stream's
  // own code (2 at the end of the data) when the word cannot be read.
  bool Begin(m7100::Stream& stream);
  bool Begin();

  bool ReadU8(std::uint8_t& target) { return ReadField(target); }
  bool ReadBool(bool& target);
  bool ReadU16(std::uint16_t& target) { return ReadField(target); }
  bool ReadU32(std::uint32_t& target) { return ReadField(target); }
  bool ReadI32(std::int32_t& target) { return ReadField(target); }
  bool ReadFloat(float& target) { return ReadField(target); }
  template <class Enum>
  bool ReadEnum(Enum& target) {
    static_assert(sizeof(Enum) == 4, "enumerations are stored in 4 bytes");
    std::int32_t value = static_cast<std::int32_t>(target);
    if (!ReadField(value)) return false;
    target = static_cast<Enum>(value);
    return true;
  }
  bool ReadDouble(double& target) { return ReadField(target); }
  bool ReadI64(std::int64_t& target) { return ReadField(target); }
  bool ReadU64(std::uint64_t& target) { return ReadField(target); }
  // n single bytes, each only while inside the chunk.
  bool ReadByteRun(std::uint8_t* target, std::uint32_t n);
  // Texts: a count of 0 or a count field outside the chunk leaves the target as it
  // was. A count running past the chunk fails with 20, past the end of the data with 2.
  bool ReadString(std::string& target);
  bool ReadString(CStringA& target) { return ReadString(target.str()); }
  // A lone odd byte of a damaged count becomes U+FFFD.
  bool ReadWString(std::wstring& target);
  bool ReadWString(CString& target) { return ReadWString(target.str()); }
  template <class Text>
  bool ReadWStrings(Text* texts, int k) {
    for (int i = 0; i < k; ++i)
      if (!ReadWString(texts[i])) return false;
    return true;
  }
  // A nested unit chunk (m7100::Unit, which reads itself with ReadChunk), read only when
  // it starts inside this chunk. The outer chunk claims the nested one: data ending
  // inside it is a damaged file.
  template <class Unit>
  bool ReadUnit(Unit& target) {
    bool inside = false;
    if (!IsInside(inside)) return false;
    return !inside || target.ReadChunk(*stream_) || EndOfDataIsSizeError();
  }
  // n bytes as a plain stream read, with no position check.
  bool ReadRaw(void* target, std::uint32_t n);
  // Skips a nested chunk: length 0 is an empty one, 1 to 3 are invalid (25).
  bool SkipNested();

  // Seeks to the chunk's end, skipping unread fields; 20 when reading went past it
  // (or the length was below 4), 25 without a position.
  bool End();

  // A list inside the chunk: the list is emptied, the count read only inside the
  // chunk, and each counted element appended, filled by readElement(stream, element)
  // while the stream is still inside the chunk and left at its default after that.
  // Every stored element takes at least one byte, so a count above the bytes the chunk
  // and the stream still hold fails with 20 before any element is made.
  template <class List, class ReadElement>
  bool ReadList(List& list, ReadElement readElement) {
    list.clear();
    std::uint32_t count = 0;
    if (!ReadListCount(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      typename List::value_type element{};
      bool inside = false;
      if (!IsInside(inside)) return false;
      if (inside && !readElement(*stream_, element)) return false;
      list.push_back(std::move(element));
    }
    return true;
  }

  // True in inside when the stream stands before the chunk's end; false without a position.
  bool IsInside(bool& inside);
  std::int64_t EndPosition() const { return end_; }
  std::uint32_t Length() const { return length_; }

 private:
  template <class T>
  bool ReadField(T& target) {
    bool inside = false;
    if (!IsInside(inside)) return false;
    if (!inside) return true;
    T value;
    if (!stream_->ReadLE(value)) return EndOfDataIsSizeError();
    target = value;
    return true;
  }
  // After a failed read: 2 becomes 20; false.
  bool EndOfDataIsSizeError();
  // Reads a text's count and checks it; present is false when the text is to be left.
  bool ReadTextCount(std::uint32_t& count, bool& present);
  bool ReadListCount(std::uint32_t& count);
  // Bytes that the stream still holds from its position on; false (25) when unknown.
  bool BytesLeftInStream(std::int64_t position, std::int64_t& left);

  m7100::Stream* stream_ = nullptr;
  std::int64_t end_ = 0;
  std::uint32_t length_ = 0;
};

// A plain list (outside the chunk rules): the count read with a plain stream read, the
// list emptied, then each element read by readElement(stream, element); the first
// failure ends the read. A count above the bytes left in the stream fails with 20.
template <class List, class ReadElement>
bool ReadPlainList(m7100::Stream& stream, List& list, ReadElement readElement) {
  std::uint32_t count = 0;
  if (!stream.ReadU32(count)) return false;
  list.clear();
  const std::int64_t position = stream.Tell();
  const std::int64_t size = stream.Size();
  if (position < 0 || size < 0) {
    stream.SetError(m7100::Read);
    return false;
  }
  if (static_cast<std::int64_t>(count) > size - position) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    typename List::value_type element{};
    if (!readElement(stream, element)) return false;
    list.push_back(std::move(element));
  }
  return true;
}
