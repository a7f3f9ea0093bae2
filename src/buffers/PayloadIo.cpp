/*
 * On a little-endian host an array of doubles already has the stored layout and goes straight
 * between memory and the stream in large pieces; on a big-endian host each block passes through a
 * stack buffer in which the bytes of every value are reversed. The first failed transfer ends the
 * call with false, and what was moved before it stays moved.
 */
#include "buffers/PayloadIo.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/io/Stream.h"

namespace m7100 {

namespace {

// Values per block of a byte-order conversion on a big-endian host.
constexpr std::uint32_t kBlock = 512;
// Bytes per transfer, far below the 32-bit count of a stream call.
constexpr std::uint32_t kMaxTransfer = 1u << 30;

void SwapBlock(unsigned char* bytes, std::uint32_t n) {
  for (std::uint32_t k = 0; k < n; ++k) std::reverse(bytes + 8 * k, bytes + 8 * k + 8);
}

// The byte count is 64-bit because eight bytes per value can exceed 32 bits: 2^29 doubles are 2^32
// bytes, moved as four pieces of 2^30. Zero bytes succeed without a transfer.
template <class Transfer>
bool InPieces(std::uint64_t bytes, Transfer&& transfer) {
  for (std::uint64_t done = 0; done < bytes;) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes - done, kMaxTransfer));
    if (!transfer(done, piece)) return false;
    done += piece;
  }
  return true;
}

}  // namespace

bool WriteDoubleArray(Stream& stream, const double* values, std::uint32_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    return InPieces(std::uint64_t{n} * 8,
                    [&](std::uint64_t at, std::uint32_t piece) { return stream.Write(bytes + at, piece); });
  } else {
    unsigned char block[kBlock * 8];
    for (std::uint32_t at = 0; at < n; at += kBlock) {
      // The last block may be short: 1000 values go as 512 and then 488.
      const std::uint32_t count = std::min(kBlock, n - at);
      std::memcpy(block, values + at, count * 8);
      SwapBlock(block, count);
      if (!stream.Write(block, count * 8)) return false;
    }
    return true;
  }
}

bool ReadDoubleArray(Stream& stream, double* values, std::uint32_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    return InPieces(std::uint64_t{n} * 8,
                    [&](std::uint64_t at, std::uint32_t piece) { return stream.Read(bytes + at, piece); });
  } else {
    unsigned char block[kBlock * 8];
    for (std::uint32_t at = 0; at < n; at += kBlock) {
      const std::uint32_t count = std::min(kBlock, n - at);
      if (!stream.Read(block, count * 8)) return false;
      SwapBlock(block, count);
      std::memcpy(values + at, block, count * 8);
    }
    return true;
  }
}

// A count of 0 succeeds without a stream call, so the pointer may then be null.
bool WriteByteArray(Stream& stream, const BYTE* bytes, std::uint32_t n) { return n == 0 || stream.Write(bytes, n); }

bool ReadByteArray(Stream& stream, BYTE* bytes, std::uint32_t n) { return n == 0 || stream.Read(bytes, n); }

bool StreamHolds(Stream& stream, std::uint64_t bytes) {
  const std::int64_t size = stream.Size();
  const std::int64_t at = stream.Tell();
  // A position beyond the size must be refused here, since the negative difference would turn into
  // a huge unsigned number below.
  if (size < 0 || at < 0 || at > size) return false;
  return bytes <= static_cast<std::uint64_t>(size - at);
}

}  // namespace m7100
