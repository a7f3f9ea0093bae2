#pragma once
// The binary stream every file format and memory block of the program is read and
// written through. A stream never throws and never logs: each operation returns
// whether it succeeded, and a failure also leaves an m7100::Ret code in the stream's
// error code. No operation clears that code; it tells the last failure until the
// owner resets it.
//
// Numbers cross the stream field by field in little-endian order through the typed
// helpers below, never as a copy of a record's memory.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace m7100 {

class Stream {
 public:
  Stream() = default;
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // True when all count bytes were written.
  virtual bool Write(const void* data, std::uint32_t count) = 0;
  // True when exactly count bytes were read.
  virtual bool Read(void* data, std::uint32_t count) = 0;
  virtual std::int64_t Size() = 0;
  virtual bool SeekBegin(std::int64_t offset) = 0;
  virtual bool SeekCurrent(std::int64_t offset) = 0;
  // Offset 0 is the end.
  virtual bool SeekEnd(std::int64_t offset) = 0;
  virtual bool Rewind() = 0;
  // Negative when no position is available.
  virtual std::int64_t Tell() = 0;
  // Cuts or extends the stream to length bytes.
  virtual bool Truncate(std::int64_t length) = 0;

  // A part of the stream for ReadParts: count bytes at offset into data.
  struct Part {
    std::int64_t offset = 0;
    void* data = nullptr;
    std::uint32_t count = 0;
  };
  // Reads every part from its own offset; a file hands them to the system together, so
  // that many small parts cost one call. True when all were read whole; false with the
  // stream's code otherwise (2 for a part beyond the end). The position is left
  // undefined.
  virtual bool ReadParts(std::span<const Part> parts) {
    for (const Part& part : parts)
      if (!SeekBegin(part.offset) || !Read(part.data, part.count)) return false;
    return true;
  }

  int GetError() const { return error_; }
  // The code of the last failure, or the fallback when the stream holds none.
  int ErrorOr(int fallback) const { return error_ != 0 ? error_ : fallback; }
  void SetError(int code) { error_ = code; }
  void ResetError() { error_ = 0; }

  bool WriteU8(std::uint8_t value) { return WriteLE(value); }
  bool WriteBool(bool value) { return WriteLE(static_cast<std::uint8_t>(value ? 1 : 0)); }
  bool WriteU16(std::uint16_t value) { return WriteLE(value); }
  bool WriteU32(std::uint32_t value) { return WriteLE(value); }
  bool WriteI32(std::int32_t value) { return WriteLE(value); }
  bool WriteU64(std::uint64_t value) { return WriteLE(value); }
  bool WriteI64(std::int64_t value) { return WriteLE(value); }
  bool WriteFloat(float value) { return WriteLE(value); }
  bool WriteDouble(double value) { return WriteLE(value); }

  // The target keeps its value when the read fails.
  bool ReadU8(std::uint8_t& value) { return ReadLE(value); }
  bool ReadBool(bool& value) {
    std::uint8_t byte;
    if (!ReadLE(byte)) return false;
    value = byte != 0;
    return true;
  }
  bool ReadU16(std::uint16_t& value) { return ReadLE(value); }
  bool ReadU32(std::uint32_t& value) { return ReadLE(value); }
  bool ReadI32(std::int32_t& value) { return ReadLE(value); }
  bool ReadU64(std::uint64_t& value) { return ReadLE(value); }
  bool ReadI64(std::int64_t& value) { return ReadLE(value); }
  bool ReadFloat(float& value) { return ReadLE(value); }
  bool ReadDouble(double& value) { return ReadLE(value); }

  // One fixed-width number (integer, float or double) in little-endian order.
  template <class T>
  bool WriteLE(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    ToLittleEndian(bytes, sizeof(T));
    return Write(bytes, sizeof(T));
  }
  template <class T>
  bool ReadLE(T& value) {
    unsigned char bytes[sizeof(T)];
    if (!Read(bytes, sizeof(T))) return false;
    ToLittleEndian(bytes, sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return true;
  }

 private:
  // Byte order swap on a big-endian host (its own inverse).
  static void ToLittleEndian(unsigned char* bytes, std::size_t size) {
    if constexpr (std::endian::native == std::endian::big) {
      for (std::size_t i = 0; i < size / 2; ++i) {
        const unsigned char b = bytes[i];
        bytes[i] = bytes[size - 1 - i];
        bytes[size - 1 - i] = b;
      }
    } else {
      (void)bytes;
      (void)size;
    }
  }

  int error_ = 0;
};

}  // namespace m7100
