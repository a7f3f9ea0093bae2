#include "online/OnlineFrame.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace OnlineFrame {

namespace {

constexpr char kSignature[] = "BRENK";

// Eight tables: table 0 is the classic byte table, table k advances a byte by k more
// zero bytes, so the loop folds eight bytes per step (the same CRC, several times faster).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFU];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

// The CRC register after the bytes, eight at a time through the tables.
std::uint32_t TableCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::uint32_t low = crc ^ (static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    crc = kCrc[7][low & 0xFFU] ^ kCrc[6][(low >> 8) & 0xFFU] ^ kCrc[5][(low >> 16) & 0xFFU] ^ kCrc[4][low >> 24] ^
          kCrc[3][bytes[i + 4]] ^ kCrc[2][bytes[i + 5]] ^ kCrc[1][bytes[i + 6]] ^ kCrc[0][bytes[i + 7]];
  }
  for (; i < count; ++i) crc = kCrc[0][(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)

// Carry-less folding: four registers of 16-byte lanes take 64 (or, 32 bytes wide, 128) bytes
// per step, each lane multiplied forward by the distance it skips modulo the polynomial; the
// registers then fold into one lane, and a Barrett reduction leaves the 32-bit register. The
// constants are powers of x modulo the polynomial in the reflected bit order of the CRC,
// reckoned from the polynomial at compile time.
constexpr std::uint64_t kPoly = 0x104C11DB7ULL;

constexpr std::uint64_t Reflect(std::uint64_t v, int bits) {
  std::uint64_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1U) << (bits - 1 - i);
  return r;
}

// x^e mod P, reflected over 32 bits and shifted left by one, as the folding multiplies want it.
constexpr std::uint64_t FoldConstant(int e) {
  std::uint64_t r = 1;
  for (int i = 0; i < e; ++i) {
    r <<= 1;
    if ((r >> 32) & 1U) r ^= kPoly;
  }
  return Reflect(r, 32) << 1;
}

// floor(x^64 / P), reflected over 33 bits.
constexpr std::uint64_t BarrettConstant() {
  // The dividend x^64 does not fit 64 bits: start from its first step, x^64 - x^32 * P.
  std::uint64_t quotient = 1ULL << 32;
  std::uint64_t rest = (kPoly & 0xFFFFFFFFULL) << 32;
  for (int shift = 31; shift >= 0; --shift) {
    if ((rest >> (32 + shift)) & 1U) {
      rest ^= kPoly << shift;
      quotient |= 1ULL << shift;
    }
  }
  return Reflect(quotient, 33);
}

constexpr std::uint64_t kFold1024Low = FoldConstant(1024 + 32);
constexpr std::uint64_t kFold1024High = FoldConstant(1024 - 32);
constexpr std::uint64_t kFold512Low = FoldConstant(512 + 32);
constexpr std::uint64_t kFold512High = FoldConstant(512 - 32);
constexpr std::uint64_t kFold256Low = FoldConstant(256 + 32);
constexpr std::uint64_t kFold256High = FoldConstant(256 - 32);
constexpr std::uint64_t kFold128Low = FoldConstant(128 + 32);
constexpr std::uint64_t kFold128High = FoldConstant(128 - 32);
constexpr std::uint64_t kFold64 = FoldConstant(64);
constexpr std::uint64_t kPolyReflected = Reflect(kPoly, 33);
constexpr std::uint64_t kMuReflected = BarrettConstant();

#define PM_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))
#define PM_WIDE_FOLD_TARGET __attribute__((target("avx2,vpclmulqdq,pclmul,sse4.1")))

PM_FOLD_TARGET inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

PM_FOLD_TARGET inline __m128i Constants(std::uint64_t low, std::uint64_t high) {
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// The lane carried forward by the distance whose constants `k` holds, plus the next 16 bytes.
PM_FOLD_TARGET inline __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)),
                       next);
}

// The last lane with the remaining whole 16-byte groups, reduced to the 32-bit register:
// 128 bits to 64, then to 32 by Barrett reduction.
PM_FOLD_TARGET std::uint32_t FinishFold(__m128i x, const std::uint8_t*& bytes, std::size_t& count) {
  const __m128i k128 = Constants(kFold128Low, kFold128High);
  for (; count >= 16; bytes += 16, count -= 16) x = Fold(x, k128, Load(bytes));
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k128, 0x10));
  x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32), Constants(kFold64, 0), 0x00));
  const __m128i barrett = Constants(kPolyReflected, kMuReflected);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

// The register after the whole 16-byte groups of the bytes (count >= 64): four 16-byte lanes
// take 64 bytes per step. bytes and count are advanced past the groups; the caller takes the
// rest through the tables.
PM_FOLD_TARGET std::uint32_t FoldedCrc(std::uint32_t crc, const std::uint8_t*& bytes, std::size_t& count) {
  __m128i x1 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(bytes + 16);
  __m128i x3 = Load(bytes + 32);
  __m128i x4 = Load(bytes + 48);
  bytes += 64;
  count -= 64;
  const __m128i k512 = Constants(kFold512Low, kFold512High);
  for (; count >= 64; bytes += 64, count -= 64) {
    x1 = Fold(x1, k512, Load(bytes));
    x2 = Fold(x2, k512, Load(bytes + 16));
    x3 = Fold(x3, k512, Load(bytes + 32));
    x4 = Fold(x4, k512, Load(bytes + 48));
  }
  const __m128i k128 = Constants(kFold128Low, kFold128High);
  x1 = Fold(x1, k128, x2);
  x1 = Fold(x1, k128, x3);
  x1 = Fold(x1, k128, x4);
  return FinishFold(x1, bytes, count);
}

PM_WIDE_FOLD_TARGET inline __m256i WideLoad(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

PM_WIDE_FOLD_TARGET inline __m256i WideConstants(std::uint64_t low, std::uint64_t high) {
  return _mm256_set_epi64x(static_cast<long long>(high), static_cast<long long>(low), static_cast<long long>(high),
                           static_cast<long long>(low));
}

PM_WIDE_FOLD_TARGET inline __m256i WideFold(__m256i lanes, __m256i k, __m256i next) {
  return _mm256_xor_si256(
      _mm256_xor_si256(_mm256_clmulepi64_epi128(lanes, k, 0x00), _mm256_clmulepi64_epi128(lanes, k, 0x11)), next);
}

// As FoldedCrc with 32-byte registers (two lanes each): four of them take 128 bytes per step
// (count >= 128).
PM_WIDE_FOLD_TARGET std::uint32_t WideFoldedCrc(std::uint32_t crc, const std::uint8_t*& bytes, std::size_t& count) {
  __m256i y1 = _mm256_xor_si256(WideLoad(bytes), _mm256_setr_epi32(static_cast<int>(crc), 0, 0, 0, 0, 0, 0, 0));
  __m256i y2 = WideLoad(bytes + 32);
  __m256i y3 = WideLoad(bytes + 64);
  __m256i y4 = WideLoad(bytes + 96);
  bytes += 128;
  count -= 128;
  const __m256i k1024 = WideConstants(kFold1024Low, kFold1024High);
  for (; count >= 128; bytes += 128, count -= 128) {
    y1 = WideFold(y1, k1024, WideLoad(bytes));
    y2 = WideFold(y2, k1024, WideLoad(bytes + 32));
    y3 = WideFold(y3, k1024, WideLoad(bytes + 64));
    y4 = WideFold(y4, k1024, WideLoad(bytes + 96));
  }
  const __m256i k256 = WideConstants(kFold256Low, kFold256High);
  y1 = WideFold(y1, k256, y2);
  y1 = WideFold(y1, k256, y3);
  y1 = WideFold(y1, k256, y4);
  for (; count >= 32; bytes += 32, count -= 32) y1 = WideFold(y1, k256, WideLoad(bytes));
  const __m128i x = Fold(_mm256_castsi256_si128(y1), Constants(kFold128Low, kFold128High),
                         _mm256_extracti128_si256(y1, 1));
  return FinishFold(x, bytes, count);
}

#undef PM_FOLD_TARGET
#undef PM_WIDE_FOLD_TARGET

CrcWay CpuCrcWay() {
  static const CrcWay way = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1")) return CrcWay::kTables;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq")) return CrcWay::kWideFolded;
    return CrcWay::kFolded;
  }();
  return way;
}

#endif

}  // namespace

CrcWay widestCrcWay() {
#if defined(__x86_64__)
  return CpuCrcWay();
#else
  return CrcWay::kTables;
#endif
}

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) { return crc32(bytes, count, widestCrcWay()); }

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, CrcWay way) {
  if (count == 0) return 0;
  way = std::min(way, widestCrcWay());
  std::uint32_t crc = 0xFFFFFFFFU;
#if defined(__x86_64__)
  if (way == CrcWay::kWideFolded && count >= 128) {
    crc = WideFoldedCrc(crc, bytes, count);
  } else if (way != CrcWay::kTables && count >= 64) {
    crc = FoldedCrc(crc, bytes, count);
  }
#endif
  return ~TableCrc(crc, bytes, count);
}

bool hasSignature(const Bytes& frame) { return std::memcmp(frame.data(), kSignature, 5) == 0; }

void writeSignature(Bytes& frame) { std::memcpy(frame.data(), kSignature, 5); }

std::uint8_t computeChecksum(const Bytes& frame) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < kChecksum; ++i) x ^= frame[i];
  return x;
}

bool checksumOk(const Bytes& frame) { return computeChecksum(frame) == frame[kChecksum]; }

void writeChecksum(Bytes& frame) { frame[kChecksum] = computeChecksum(frame); }

std::uint32_t readU32(const Bytes& frame, std::size_t offset) {
  return static_cast<std::uint32_t>(frame[offset]) | static_cast<std::uint32_t>(frame[offset + 1]) << 8 |
         static_cast<std::uint32_t>(frame[offset + 2]) << 16 | static_cast<std::uint32_t>(frame[offset + 3]) << 24;
}

void writeU32(Bytes& frame, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) frame[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace OnlineFrame
