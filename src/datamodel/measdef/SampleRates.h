#pragma once
// The fixed rate tables of the boards and the conversions between a frequency range
// (fmax), a sample rate, a block size and a number of spectrum lines.
//
// Band table: fmax 12.5, 25, 50 ... 25600 Hz with the rates 2.56 x fmax (32 ... 65536 Hz),
// and the high band 90000 Hz at 196608 Hz.
// Block table: ranges 25 x 2^k (25 ... 3276800) with block sizes 64 x 2^k (64 ... 8388608),
// k = 0 to 17; the same table turns a number of lines into an FFT size and back.
//
// Values that are not numbers (NaN) count as "no value": they give 0 rates and false
// answers, never a table entry picked at random.

#include <cstdint>
#include <vector>

inline constexpr int kBaseSampleRate = 65536;
inline constexpr int kTopSampleRate = 196608;
inline constexpr float kTopFmax = 90000.0f;
inline constexpr float kHighBandLimit = 25600.0f;  // the highest fmax of the normal bands
inline constexpr int kBeyondTableRange = 3276800;  // 0x320000
inline constexpr int kBeyondTableSize = 8388608;   // 0x800000

// ---- Band table

// 0 for 0 (and for no value); 196608 above 25600 Hz; else the rate of the first band
// whose fmax is at least the value.
int SampleRateOfFmax(float fmax);
// The band of *fmax: 0 gives 0 and 0; up to 25600 Hz (negative values included) the
// first band at least the value, with its rate; above, 90000 Hz and 196608. False, with
// 0 and 0, only without a value (null or NaN).
bool RoundUpFmaxFloat(const float* fmax, float& outFmax, int& outRate);
// The first band whose rate is at least rate, with its fmax; false above 196608 (the
// outputs are then untouched).
bool SampleRateToFmax(int rate, float& outFmax, int& outRate);
// fmax of the first band whose rate is at least rate, truncated (12 for 12.5 Hz); 0
// above 196608.
int FmaxOfSampleRate(int rate);
bool IsTopSampleRate(int rate);
// fmax 90000 belongs to 196608; any other fmax to the rate with 256 x fmax = 100 x rate.
bool FmaxRateMatch(float fmax, int rate);

// ---- Block table

// Block size of the first range at least the value; 8388608 above the table.
int SampleRateForFmax(int range);
// First entry whose range is at least range; beyond the table false with 3276800 and
// 8388608.
bool RoundUpFmax(int range, int& outRange, int& outSize);
// First entry whose size is at least size; beyond the table false with 3276800 and
// 8388608.
bool RoundUpSampleRate(int size, int& outRange, int& outSize);

// ---- Line codes and ratios

// 4 << code; 0 for a code whose count does not fit 32 bits (above 29).
std::uint32_t LineCountFromCode(std::uint32_t code);
// 0 for 4 or less, else log2(count / 4) rounded down (8 gives 1, 4096 gives 10).
std::uint32_t LineCodeFromCount(std::uint32_t count);
// The largest power of two from 4096 down to 8 not above a / x, else 4 (also for an x
// that is not above 0).
int PowerOfTwoForRatio(int a, double x);
// b is not 0, a is a multiple of b and a / b is a positive number without prime factors
// other than 2 and 3.
bool IsRatioOf2And3(int a, int b);
// The same test; on success appends the factors of a / b, all 3s first, then all 2s.
// Nothing is appended on failure.
bool FactorRatio2And3(int a, int b, std::vector<int>& factors);

// ---- Period counts

// The configured count range (first, last) of the measurement subsystem that the period
// counts search. A last value of 0 makes the tolerance unbounded.
struct PeriodCountRange {
  int first = 1;
  int last = 64;
};
// The process-wide range; set once by the settings loader before measurements run.
PeriodCountRange GetPeriodCountRange();
void SetPeriodCountRange(const PeriodCountRange& range);

// The smallest count c from first to last for which c x x, rounded half away from zero,
// is above 3 and lies within 1 / last of c x x; last when none.
int IntegerPeriodCount(double x, const PeriodCountRange& range = GetPeriodCountRange());
// The revolution counts offered for ratio x, none above upperLimit: with a =
// IntegerPeriodCount(x): a power of two doubles (a, 2a, 4a, ...), any other a gives a,
// 2a, 5a, 10a, 100a, stopping at the first above the limit. Empty when a is above the
// limit or is not a positive count.
std::vector<int> MakeRatioList(float x, int upperLimit, const PeriodCountRange& range = GetPeriodCountRange());
// The first i from 1 below n for which i x x lies within 1 / last of its rounded value;
// 1 when none.
int FirstIntegerMultiple(double x, int n, const PeriodCountRange& range = GetPeriodCountRange());

// ---- Octave tables (band range 0 to 8)

// 65536, 4096, 8192, 16384, 32768, 2048, 1024, 512, 256; 65536 outside the table.
int OctaveSampleRate(std::uint32_t bandRange);
// 11, 11, 11, 11, 11, 10, 9, 8, 7; outside the table the count of range 0 (11), which
// is also the range whose rate the table falls back to.
int OctaveBandCount(std::uint32_t bandRange);

namespace m7100 {

// Spectrum averaging code 3.
bool IsTimeSynchroAveraging(std::uint32_t code);
// Processing modes other than 0, 1 and 2 take no block overlap.
bool IgnoresOverlap(int mode);

}  // namespace m7100
