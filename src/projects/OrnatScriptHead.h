#pragma once
// The fixed-size settings record of the on-line measurement script: three numbers,
// three flags and a 200-byte block that only the on-line part interprets. Always a
// 223-byte chunk.

#include <cstdint>

namespace m7100 {
class Stream;
}

class OrnatScriptHead {
 public:
  static constexpr std::uint32_t kBlockSize = 200;
  static constexpr std::uint32_t kChunkSize = 223;

  std::uint32_t ChunkSize() const { return kChunkSize; }
  // Sets the block length to 200 first.
  bool Write(m7100::Stream& stream);
  // Starts from the defaults; reads 200 block bytes (each only while inside the chunk)
  // whatever block length the file states.
  bool Read(m7100::Stream& stream);
  // The seven fields, then the first block-length bytes of both blocks.
  bool operator==(const OrnatScriptHead& other) const;

  std::int32_t firstNumber = -1;
  std::uint32_t secondNumber = 0;
  std::uint8_t firstFlag = 0;
  std::uint32_t thirdNumber = 0;
  std::uint8_t secondFlag = 0;
  std::uint8_t thirdFlag = 0;
  std::uint32_t blockLength = kBlockSize;
  std::uint8_t block[kBlockSize] = {};
};
