#pragma once
// Writing a record into memory and reading it back from given bytes, for the tests of
// the project item records.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/io/StreamMem.h"

namespace pm::test {

struct ItemReadResult {
  bool ok = false;
  int error = 0;
  std::int64_t position = 0;
};

// The bytes write(stream) leaves in a fresh stream; the write must succeed.
template <class Write>
std::string BytesWrittenBy(Write write, std::size_t capacity = 8192) {
  std::string block(capacity, '\x77');
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(block.data(), static_cast<std::uint32_t>(block.size())));
  EXPECT_TRUE(write(stream));
  EXPECT_EQ(stream.GetError(), 0);
  return block.substr(0, static_cast<std::size_t>(stream.Tell()));
}

template <class Read>
ItemReadResult ReadBytesWith(std::string bytes, Read read) {
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ItemReadResult result;
  result.ok = read(stream);
  result.error = stream.GetError();
  result.position = stream.Tell();
  return result;
}

inline std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

inline void PutU32At(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
}

inline std::string U32Bytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  PutU32At(bytes, 0, value);
  return bytes;
}

}  // namespace pm::test
