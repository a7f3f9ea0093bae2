#include "core/values/FrameChecksum.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t Load64(const BYTE* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

BYTE XorChecksum(const BYTE* bytes, std::size_t count) {
  if (!bytes) return 0;
  // XOR is bytewise, so whole words can be combined and folded to one byte at the end;
  // four independent words per step keep the processor's pipelines busy.
  std::uint64_t a = 0, b = 0, c = 0, d = 0;
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    a ^= Load64(bytes + i);
    b ^= Load64(bytes + i + 8);
    c ^= Load64(bytes + i + 16);
    d ^= Load64(bytes + i + 24);
  }
  std::uint64_t word = a ^ b ^ c ^ d;
  for (; i + 8 <= count; i += 8) word ^= Load64(bytes + i);
  word ^= word >> 32;
  word ^= word >> 16;
  word ^= word >> 8;
  auto sum = static_cast<BYTE>(word);
  for (; i < count; ++i) sum ^= bytes[i];
  return sum;
}

void InitKt9Header(std::span<BYTE, kKt9HeaderSize> head) {
  std::fill(head.begin(), head.end(), BYTE{0});
  head[0] = 'K';
  head[1] = 'T';
  head[2] = '9';
}

void RoundUpToStdRate(std::int32_t& sampleRate) {
  for (const std::int32_t standard : {32768, 65536, 196608}) {
    if (sampleRate <= standard) {
      sampleRate = standard;
      return;
    }
  }
}
