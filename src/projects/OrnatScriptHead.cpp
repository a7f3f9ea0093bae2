/*
 * Writes and reads the settings record as a chunk of constant length and compares two such
 * records.
 */
#include "projects/OrnatScriptHead.h"

#include <algorithm>
#include <cstring>

#include "core/io/Chunk.h"

bool OrnatScriptHead::Write(m7100::Stream& stream) {
  blockLength = kBlockSize;
  ChunkWriter writer(stream);
  // 223 = length word 4 + three numbers 12 + three flags 3 + block length 4 + block 200.
  return writer.Begin(kChunkSize) && stream.WriteI32(firstNumber) && stream.WriteU32(secondNumber) &&
         stream.WriteU8(firstFlag) && stream.WriteU32(thirdNumber) && stream.WriteU8(secondFlag) &&
         stream.WriteU8(thirdFlag) && stream.WriteU32(blockLength) && writer.WriteBytes(block, kBlockSize) &&
         writer.End();
}

bool OrnatScriptHead::Read(m7100::Stream& stream) {
  *this = OrnatScriptHead();
  ChunkReader reader(stream);
  return reader.Begin() && reader.ReadI32(firstNumber) && reader.ReadU32(secondNumber) &&
         reader.ReadU8(firstFlag) && reader.ReadU32(thirdNumber) && reader.ReadU8(secondFlag) &&
         reader.ReadU8(thirdFlag) && reader.ReadU32(blockLength) && reader.ReadByteRun(block, kBlockSize) &&
         reader.End();
}

bool OrnatScriptHead::operator==(const OrnatScriptHead& other) const {
  // The lengths are equal once this passes, so one of them can bound the comparison: with a length
  // of 10, bytes 10 to 199 may differ and the records still count as equal.
  if (firstNumber != other.firstNumber || secondNumber != other.secondNumber || firstFlag != other.firstFlag ||
      thirdNumber != other.thirdNumber || secondFlag != other.secondFlag || thirdFlag != other.thirdFlag ||
      blockLength != other.blockLength)
    return false;
  // A stated length beyond the block compares the whole block.
  return std::memcmp(block, other.block, std::min(blockLength, kBlockSize)) == 0;
}
