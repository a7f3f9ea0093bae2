/*
 * Turns frequency ranges, sample rates, block sizes and line counts into each other, mostly by
 * scanning a rising table for the first entry that is large enough. The period functions instead
 * search for a multiplier that brings a ratio close to a whole number, within a tolerance taken
 * from the count range. That range is the one piece of changeable shared state; the searches work
 * on the copy passed to them, so a later change does not affect a running search.
 */
#include "datamodel/measdef/SampleRates.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

struct Band {
  float fmax;
  int rate;
};

// Both columns must rise together, because the lookups by fmax and by rate each stop at the first
// match.
constexpr Band kBands[] = {
    {12.5f, 32},    {25.0f, 64},     {50.0f, 128},     {100.0f, 256},    {200.0f, 512},
    {400.0f, 1024}, {800.0f, 2048},  {1600.0f, 4096},  {3200.0f, 8192},  {6400.0f, 16384},
    {12800.0f, 32768}, {25600.0f, 65536}, {90000.0f, 196608},
};

// The last entry, k = 17, equals the values given beyond the table, so only the bool result of the
// round-up functions tells the two cases apart.
constexpr int kBlockTableSize = 18;  // ranges 25 << k, sizes 64 << k

constexpr int BlockRange(int k) { return 25 << k; }
constexpr int BlockSize(int k) { return 64 << k; }

// Indexed directly by band range and not sorted; both arrays need kOctaveRanges entries.
constexpr int kOctaveRates[] = {65536, 4096, 8192, 16384, 32768, 2048, 1024, 512, 256};
constexpr int kOctaveBands[] = {11, 11, 11, 11, 11, 10, 9, 8, 7};
constexpr std::uint32_t kOctaveRanges = 9;

// Written by the settings loader, read by the measurement threads.
std::atomic<int> g_periodFirst{1};
std::atomic<int> g_periodLast{64};

// With last = 64 a product may miss a whole number by 1/64 = 0.015625.
double Tolerance(const PeriodCountRange& range) {
  return range.last > 0 ? 1.0 / range.last : std::numeric_limits<double>::infinity();
}

// Rounded half away from zero.
double RoundHalfAway(double x) { return std::round(x); }

}  // namespace

// ---- Band table

int SampleRateOfFmax(float fmax) {
  // A NaN fails every comparison below and would otherwise end up with the top rate.
  if (fmax == 0.0f || std::isnan(fmax)) return 0;
  if (fmax > kHighBandLimit) return kTopSampleRate;
  for (const Band& band : kBands) {
    if (band.fmax >= fmax) return band.rate;
  }
  return kTopSampleRate;
}

bool RoundUpFmaxFloat(const float* fmax, float& outFmax, int& outRate) {
  if (fmax == nullptr || std::isnan(*fmax)) {
    outFmax = 0.0f;
    outRate = 0;
    return false;
  }
  if (*fmax == 0.0f) {
    outFmax = 0.0f;
    outRate = 0;
    return true;
  }
  // For example 30 Hz gives 50 Hz and rate 128, and 30000 Hz gives the 90000 Hz band.
  for (const Band& band : kBands) {
    if (band.fmax >= *fmax) {
      outFmax = band.fmax;
      outRate = band.rate;
      return true;
    }
  }
  outFmax = kTopFmax;
  outRate = kTopSampleRate;
  return true;
}

bool SampleRateToFmax(int rate, float& outFmax, int& outRate) {
  for (const Band& band : kBands) {
    if (band.rate >= rate) {
      outFmax = band.fmax;
      outRate = band.rate;
      return true;
    }
  }
  return false;
}

int FmaxOfSampleRate(int rate) {
  float fmax = 0.0f;
  int bandRate = 0;
  if (!SampleRateToFmax(rate, fmax, bandRate)) return 0;
  return static_cast<int>(fmax);
}

bool IsTopSampleRate(int rate) { return rate == kTopSampleRate; }

bool FmaxRateMatch(float fmax, int rate) {
  if (fmax == kTopFmax) return rate == kTopSampleRate;
  // Cross-multiplying in double keeps both sides exact, so equality is usable: 12.5 Hz and rate 32
  // both give 3200.
  return 256.0 * fmax == 100.0 * rate;
}

// ---- Block table

int SampleRateForFmax(int range) {
  for (int k = 0; k < kBlockTableSize; ++k) {
    if (BlockRange(k) >= range) return BlockSize(k);
  }
  return kBeyondTableSize;
}

bool RoundUpFmax(int range, int& outRange, int& outSize) {
  for (int k = 0; k < kBlockTableSize; ++k) {
    if (BlockRange(k) >= range) {
      outRange = BlockRange(k);
      outSize = BlockSize(k);
      return true;
    }
  }
  outRange = kBeyondTableRange;
  outSize = kBeyondTableSize;
  return false;
}

bool RoundUpSampleRate(int size, int& outRange, int& outSize) {
  for (int k = 0; k < kBlockTableSize; ++k) {
    if (BlockSize(k) >= size) {
      outRange = BlockRange(k);
      outSize = BlockSize(k);
      return true;
    }
  }
  outRange = kBeyondTableRange;
  outSize = kBeyondTableSize;
  return false;
}

// ---- Line codes and ratios

std::uint32_t LineCountFromCode(std::uint32_t code) { return code <= 29 ? 4u << code : 0u; }

std::uint32_t LineCodeFromCount(std::uint32_t count) {
  std::uint32_t code = 0;
  // Counts that are not a power of two round down: 24 gives quotients 6, 3, 1 and so code 2, which
  // stands for 16 lines.
  for (std::uint32_t quotient = count / 4; quotient > 1; quotient >>= 1) ++code;
  return code;
}

int PowerOfTwoForRatio(int a, double x) {
  // The negated test also catches NaN.
  if (!(x > 0.0)) return 4;
  const double ratio = a / x;
  for (int p = 4096; p >= 8; p >>= 1) {
    if (p <= ratio) return p;
  }
  return 4;
}

bool FactorRatio2And3(int a, int b, std::vector<int>& factors) {
  if (b == 0) return false;
  // In 64 bits the smallest int divided by -1 cannot overflow.
  const std::int64_t wide = a;
  if (wide % b != 0) return false;
  std::int64_t q = wide / b;
  // Must come before the loops: a quotient of 0 is divisible by 3 forever and would never leave
  // them.
  if (q < 1) return false;
  int threes = 0;
  int twos = 0;
  for (; q % 3 == 0; q /= 3) ++threes;
  for (; q % 2 == 0; q /= 2) ++twos;
  if (q != 1) return false;
  // A quotient of 72 appends 3, 3, 2, 2, 2.
  factors.insert(factors.end(), threes, 3);
  factors.insert(factors.end(), twos, 2);
  return true;
}

bool IsRatioOf2And3(int a, int b) {
  std::vector<int> unused;
  return FactorRatio2And3(a, b, unused);
}

// ---- Period counts

PeriodCountRange GetPeriodCountRange() {
  // The two values are loaded separately, so a reader running during a store could pair a new
  // first with an old last.
  return PeriodCountRange{g_periodFirst.load(std::memory_order_relaxed), g_periodLast.load(std::memory_order_relaxed)};
}

void SetPeriodCountRange(const PeriodCountRange& range) {
  g_periodFirst.store(range.first, std::memory_order_relaxed);
  g_periodLast.store(range.last, std::memory_order_relaxed);
}

int IntegerPeriodCount(double x, const PeriodCountRange& range) {
  const double tolerance = Tolerance(range);
  // The 64-bit counter can step past a last value equal to the largest int.
  for (std::int64_t c = range.first; c <= range.last; ++c) {
    const double product = static_cast<double>(c) * x;
    const double rounded = RoundHalfAway(product);
    // The rounded product must be at least 4. With x = 0.75 and the range 1 to 64, c = 4 gives
    // exactly 3 and is passed over, and c = 8 gives 6 and is returned.
    if (rounded > 3.0 && std::fabs(rounded - product) <= tolerance) return static_cast<int>(c);
  }
  return range.last;
}

std::vector<int> MakeRatioList(float x, int upperLimit, const PeriodCountRange& range) {
  std::vector<int> list;
  const std::int64_t a = IntegerPeriodCount(x, range);
  // A count of 0 (an empty or zero count range) would double to itself without end.
  if (a <= 0 || a > upperLimit) return list;
  // A power of two has a single bit set, so clearing the lowest one leaves 0; a = 1 counts as one
  // too.
  if ((a & (a - 1)) == 0) {
    for (std::int64_t value = a; value <= upperLimit; value *= 2) list.push_back(static_cast<int>(value));
    return list;
  }
  for (std::int64_t factor : {1, 2, 5, 10, 100}) {
    // With a = 6 and a limit of 50 the list is 6, 12, 30, since 60 is above the limit.
    if (a * factor > upperLimit) break;
    list.push_back(static_cast<int>(a * factor));
  }
  return list;
}

int FirstIntegerMultiple(double x, int n, const PeriodCountRange& range) {
  const double tolerance = Tolerance(range);
  for (int i = 1; i < n; ++i) {
    const double product = i * x;
    if (std::fabs(RoundHalfAway(product) - product) <= tolerance) return i;
  }
  return 1;
}

// ---- Octave tables

int OctaveSampleRate(std::uint32_t bandRange) {
  return bandRange < kOctaveRanges ? kOctaveRates[bandRange] : kBaseSampleRate;
}

int OctaveBandCount(std::uint32_t bandRange) {
  return bandRange < kOctaveRanges ? kOctaveBands[bandRange] : kOctaveBands[0];
}

namespace m7100 {

bool IsTimeSynchroAveraging(std::uint32_t code) { return code == 3; }

bool IgnoresOverlap(int mode) { return mode != 0 && mode != 1 && mode != 2; }

}  // namespace m7100
