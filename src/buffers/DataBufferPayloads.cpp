// The payload of one record for every kind: its size, writer and reader, the values
// derived after a read, the reset of the values, and the copies to and from the old
// record layout.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <vector>

#include "buffers/DataBufferOld.h"
#include "buffers/PayloadIo.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferImage.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferRecord.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/OrbitSensorAxes.h"
#include "datamodel/units/Unit.h"
#include "files/ItemNames.h"

namespace m7100 {

namespace {

constexpr std::uint32_t kOrders = 11;
// One array of an order kind takes 8 * 11 = 88 bytes. Two of them make the 176 bytes of
// DataBufferOldOrda, four the 352 bytes of DataBufferOldFOrbit.
constexpr std::uint64_t kOrderBlock = 8 * kOrders;

double EntryValue(const DataFileIndexEntry& entry, std::size_t i) {
  // An entry with fewer stored values gives 0.0 for the rest, not the undefined marker.
  return i < entry.values.size() ? entry.values[i] : 0.0;
}

// The count of values a kind can take from or give to arrays of the given size.
std::uint32_t Fitting(std::uint32_t count, std::size_t size) {
  // The smaller is taken in size_t, before the cast, so a size above 32 bits is not cut; the
  // result is at most count and fits.
  return static_cast<std::uint32_t>(std::min<std::size_t>(count, size));
}

// The vector units the range scan uses: two lanes, which every x86-64 processor has, and four where the
// processor has them.
#define PM_WIDE __attribute__((target("avx2")))
// The four-lane values never cross a call: every use is inlined into the one function built for that unit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
struct TwoLanes {
  using V = __m128d;
  static constexpr std::uint32_t kWidth = 2;
  static V Set(double x) { return _mm_set1_pd(x); }
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V x) { _mm_storeu_pd(p, x); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  // A compare gives a lane of all one bits for true and all zero bits for false, which And and
  // AndNot use as a mask. With NaN, Less is false and Unequal true, so a test for a defined sample
  // has to include Less.
  static V Less(V a, V b) { return _mm_cmplt_pd(a, b); }
  static V Unequal(V a, V b) { return _mm_cmpneq_pd(a, b); }
  static V And(V a, V b) { return _mm_and_pd(a, b); }
  // Inverts its first operand: the bits of b where a is clear.
  static V AndNot(V a, V b) { return _mm_andnot_pd(a, b); }
  static V Or(V a, V b) { return _mm_or_pd(a, b); }
  static V Min(V a, V b) { return _mm_min_pd(a, b); }
  static V Max(V a, V b) { return _mm_max_pd(a, b); }
};
// clang refuses four-lane values in a function not built for the unit even where it is inlined
// into one that is: a clang build (the fuzz targets) keeps to the two lanes.
#if !defined(__clang__)
struct FourLanes {
  using V = __m256d;
  static constexpr std::uint32_t kWidth = 4;
  PM_WIDE static V Set(double x) { return _mm256_set1_pd(x); }
  PM_WIDE static V Load(const double* p) { return _mm256_loadu_pd(p); }
  PM_WIDE static void Store(double* p, V x) { _mm256_storeu_pd(p, x); }
  PM_WIDE static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  // The predicates repeat the NaN behaviour of the two-lane compares: ordered for Less, unordered
  // for Unequal. Both units thus sort the same samples out.
  PM_WIDE static V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  PM_WIDE static V Unequal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
  PM_WIDE static V And(V a, V b) { return _mm256_and_pd(a, b); }
  PM_WIDE static V AndNot(V a, V b) { return _mm256_andnot_pd(a, b); }
  PM_WIDE static V Or(V a, V b) { return _mm256_or_pd(a, b); }
  PM_WIDE static V Min(V a, V b) { return _mm256_min_pd(a, b); }
  PM_WIDE static V Max(V a, V b) { return _mm256_max_pd(a, b); }
};
#define PM_WIDEST __attribute__((target("avx512f")))
// Has no compares and no mask operations, so it fits PlainScanLanes but not ScanLanes, which needs
// them for the undefined test.
struct EightLanes {
  using V = __m512d;
  static constexpr std::uint32_t kWidth = 8;
  PM_WIDEST static V Set(double x) { return _mm512_set1_pd(x); }
  PM_WIDEST static V Load(const double* p) { return _mm512_loadu_pd(p); }
  PM_WIDEST static void Store(double* p, V x) { _mm512_storeu_pd(p, x); }
  PM_WIDEST static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  // Under a full mask: the plain forms pass an undefined register that g++ 12 warns about.
  PM_WIDEST static V Min(V a, V b) { return _mm512_maskz_min_pd(0xFF, a, b); }
  PM_WIDEST static V Max(V a, V b) { return _mm512_maskz_max_pd(0xFF, a, b); }
};
#endif

// The extremes of chains vectors of lowest and highest values folded into lowest and highest.
template <class L, std::uint32_t kChains>
inline void FoldLanes(const typename L::V* low, const typename L::V* high, double& lowest, double& highest) {
  constexpr std::uint32_t kStep = kChains * L::kWidth;
  alignas(32) double lanes[2][kStep];
  for (std::uint32_t h = 0; h < kChains; ++h) {
    std::memcpy(lanes[0] + h * L::kWidth, &low[h], sizeof(typename L::V));
    std::memcpy(lanes[1] + h * L::kWidth, &high[h], sizeof(typename L::V));
  }
  for (std::uint32_t k = 0; k < kStep; ++k) {
    // The extreme so far is the first argument, so it stays when a lane equals it.
    lowest = std::min(lowest, lanes[0][k]);
    highest = std::max(highest, lanes[1][k]);
  }
}

// The smallest and largest defined value of the first whole values (whole a multiple of two vectors, the
// count returned), with to[i] = from[i] * factor stored on the way when kCopy. Scans side by side, joined
// after: the same extremes; only the sign of a zero extreme depends on the order, which the caller checks.
// Instantiated only inside the flattened functions below, where the vector unit's target holds.
template <class L, bool kCopy>
inline std::uint32_t ScanLanes(const double* from, double factor, double* to, std::uint32_t n, double& lowest,
                               double& highest) {
  using V = typename L::V;
  constexpr std::uint32_t kStep = 2 * L::kWidth;
  const V top = L::Set(std::numeric_limits<double>::max());
  const V bottom = L::Set(-std::numeric_limits<double>::max());
  const V floatTop = L::Set(std::numeric_limits<float>::max());
  const V scale = L::Set(factor);
  // Both chains start from the caller's extremes, so with no whole block (n below kStep) the fold
  // gives these back unchanged.
  V low[2] = {L::Set(lowest), L::Set(lowest)};
  V high[2] = {L::Set(highest), L::Set(highest)};
  // With two lanes kStep is 4: of n = 10 values 8 are scanned here, and the caller takes the last
  // two one by one.
  const std::uint32_t whole = n - n % kStep;
  for (std::uint32_t i = 0; i < whole; i += kStep) {
    for (std::uint32_t h = 0; h < 2; ++h) {
      V x = L::Load(from + i + h * L::kWidth);
      if constexpr (kCopy) {
        x = L::Mul(x, scale);
        L::Store(to + i + h * L::kWidth, x);
      }
      // An undefined sample (as IsDefined) stands in as the largest double for the minimum and its negative
      // for the maximum, which never replace an extreme: Min(a, b) is a < b ? a : b, Max(a, b) a > b ? a : b.
      const V defined = L::And(L::Less(x, top), L::Unequal(x, floatTop));
      // For a vector of 3.0 and the largest float the mask is set in the first lane alone, and
      // kept is 3.0 and 0.0. The lines below turn the second lane into the largest double for the
      // minimum and its negative for the maximum, so neither extreme takes it, nor the 0.0.
      const V kept = L::And(defined, x);
      low[h] = L::Min(L::Or(kept, L::AndNot(defined, top)), low[h]);
      high[h] = L::Max(L::Or(kept, L::AndNot(defined, bottom)), high[h]);
    }
  }
  FoldLanes<L, 2>(low, high, lowest, highest);
  return whole;
}

// The plain extremes of the first whole values (a multiple of four vectors, the count returned), with to[i] =
// from[i] * factor stored on the way when kCopy. Four chains side by side keep the vector unit busy. NaN passes
// over (Min and Max give their second operand, the extreme so far, when either is NaN); every other undefined
// sample is at least the largest float, so an extreme below it shows that none was taken: the caller checks
// that and scans again by the rule above otherwise.
template <class L, bool kCopy>
inline std::uint32_t PlainScanLanes(const double* from, double factor, double* to, std::uint32_t n, double& lowest,
                                    double& highest) {
  using V = typename L::V;
  constexpr std::uint32_t kChains = 4;
  // Eight values a block with two lanes, 16 with four and 32 with eight; the rest of n is left to
  // the caller.
  constexpr std::uint32_t kStep = kChains * L::kWidth;
  const V scale = L::Set(factor);
  V low[kChains];
  V high[kChains];
  for (std::uint32_t h = 0; h < kChains; ++h) {
    low[h] = L::Set(lowest);
    high[h] = L::Set(highest);
  }
  const std::uint32_t whole = n - n % kStep;
  for (std::uint32_t i = 0; i < whole; i += kStep) {
    for (std::uint32_t h = 0; h < kChains; ++h) {
      V x = L::Load(from + i + h * L::kWidth);
      if constexpr (kCopy) {
        x = L::Mul(x, scale);
        L::Store(to + i + h * L::kWidth, x);
      }
      // The sample has to come first: with the operands swapped, a NaN sample would be the second
      // one and replace the extreme so far.
      low[h] = L::Min(x, low[h]);
      high[h] = L::Max(x, high[h]);
    }
  }
  FoldLanes<L, kChains>(low, high, lowest, highest);
  return whole;
}

// Handles whole blocks and returns how many values that covered; lowest and highest go in as the
// extremes so far and come out widened. The wrappers for the other units work in the same way.
template <bool kCopy>
__attribute__((flatten)) std::uint32_t PlainScanTwoLanes(const double* from, double factor, double* to,
                                                         std::uint32_t n, double& lowest, double& highest) {
  return PlainScanLanes<TwoLanes, kCopy>(from, factor, to, n, lowest, highest);
}

#if !defined(__clang__)
template <bool kCopy>
__attribute__((target("avx2"), flatten)) std::uint32_t PlainScanFourLanes(const double* from, double factor,
                                                                          double* to, std::uint32_t n,
                                                                          double& lowest, double& highest) {
  return PlainScanLanes<FourLanes, kCopy>(from, factor, to, n, lowest, highest);
}

template <bool kCopy>
__attribute__((target("avx512f"), flatten)) std::uint32_t PlainScanEightLanes(const double* from, double factor,
                                                                              double* to, std::uint32_t n,
                                                                              double& lowest, double& highest) {
  return PlainScanLanes<EightLanes, kCopy>(from, factor, to, n, lowest, highest);
}
#endif

template <bool kCopy>
__attribute__((flatten)) std::uint32_t ScanTwoLanes(const double* from, double factor, double* to, std::uint32_t n, double& lowest,
                           double& highest) {
  return ScanLanes<TwoLanes, kCopy>(from, factor, to, n, lowest, highest);
}

#if !defined(__clang__)
template <bool kCopy>
__attribute__((target("avx2"), flatten)) std::uint32_t ScanFourLanes(const double* from, double factor,
                                                                     double* to, std::uint32_t n, double& lowest,
                                                                     double& highest) {
  return ScanLanes<FourLanes, kCopy>(from, factor, to, n, lowest, highest);
}
#endif

#pragma GCC diagnostic pop
#undef PM_WIDE
#undef PM_WIDEST

#if !defined(__clang__)
// Only an optimising build inlines the four-lane scan into its one function (flatten does not
// at -O0): a build without optimisation would pass four-lane values between functions built for
// different units, and read garbage. It keeps to the two lanes every processor has.
bool HasFourLanes() {
#if defined(__OPTIMIZE__)
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
#else
  return false;
#endif
}

// The same for the eight lanes of the widest unit.
bool HasEightLanes() {
#if defined(__OPTIMIZE__)
  static const bool has = __builtin_cpu_supports("avx512f") != 0;
  return has;
#else
  return false;
#endif
}
#endif

// Smallest and largest defined value seen (no value when none).
struct Range {
  // Starts inverted, the minimum above the maximum, so the first defined value replaces both. A
  // range that stays so has seen no defined value.
  double minimum = std::numeric_limits<double>::max();
  double maximum = -std::numeric_limits<double>::max();
  void Add(const double* values, std::uint32_t n) { Scan<false>(values, 1.0, nullptr, n); }
  // to[i] = from[i] * factor, and the range of what was stored: one pass over the record.
  void AddScaledCopy(const double* from, double factor, double* to, std::uint32_t n) {
    Scan<true>(from, factor, to, n);
  }
  template <bool kCopy>
  void Scan(const double* from, double factor, double* to, std::uint32_t n) {
    // Works on copies, since a plain scan that returns false may have taken an undefined sample
    // into them. The members then still hold the extremes of the earlier calls, from which
    // ExactScan starts anew.
    double lowest = minimum;
    double highest = maximum;
    if (PlainScan<kCopy>(from, factor, to, n, lowest, highest)) {
      minimum = lowest;
      maximum = highest;
      return;
    }
    // An undefined sample (or a defined one beyond the largest float) may have been taken, or a zero whose sign
    // the order decides: the stored values again by the rule.
    if constexpr (kCopy) {
      // The plain scan has stored all n scaled values, the rest after the last block included, so
      // the second pass reads them from the target and need not multiply again.
      ExactScan<false>(to, 1.0, nullptr, n);
    } else {
      ExactScan<false>(from, 1.0, nullptr, n);
    }
  }
  // The extremes without the undefined test; false when they may differ from the rule's.
  template <bool kCopy>
  static bool PlainScan(const double* from, double factor, double* to, std::uint32_t n, double& lowest,
                        double& highest) {
#if defined(__clang__)
    const std::uint32_t whole = PlainScanTwoLanes<kCopy>(from, factor, to, n, lowest, highest);
#else
    // Eight lanes only where nothing is stored: with the multiplications and stores, the extremes of eight
    // lanes wait for the same two units, and four lanes measured faster.
    std::uint32_t whole = 0;
    if constexpr (!kCopy) {
      if (HasEightLanes()) whole = PlainScanEightLanes<false>(from, factor, to, n, lowest, highest);
    }
    // Nothing was scanned when values are copied, when the unit is missing or when n is below the
    // block of 32. For n = 20 four lanes then take 16 values and the loop below the last 4; for n
    // = 40 eight lanes take 32 and the loop 8.
    if (whole == 0) {
      whole = HasFourLanes() ? PlainScanFourLanes<kCopy>(from, factor, to, n, lowest, highest)
                             : PlainScanTwoLanes<kCopy>(from, factor, to, n, lowest, highest);
    }
#endif
    for (std::uint32_t i = whole; i < n; ++i) {
      double x = from[i];
      if constexpr (kCopy) {
        x *= factor;
        to[i] = x;
      }
      // A NaN compares false, so std::min and std::max keep their first argument, as the vector
      // code does.
      lowest = std::min(lowest, x);
      highest = std::max(highest, x);
    }
    constexpr double kLargestFloat = std::numeric_limits<float>::max();
    // For 1.0, 2.0 and the largest float the highest is that float, so the result is refused and
    // the exact scan gives 1.0 and 2.0. A zero extreme is refused because 0.0 and -0.0 compare
    // equal: which of them is left depends on the chain it was in.
    return highest < kLargestFloat && lowest != 0.0 && highest != 0.0;
  }
  template <bool kCopy>
  void ExactScan(const double* from, double factor, double* to, std::uint32_t n) {
    // Copies again: the members must stay as they were in case AddInOrder has to repeat the scan.
    double lowest = minimum;
    double highest = maximum;
#if defined(__clang__)
    const std::uint32_t whole = ScanTwoLanes<kCopy>(from, factor, to, n, lowest, highest);
#else
    const std::uint32_t whole = HasFourLanes() ? ScanFourLanes<kCopy>(from, factor, to, n, lowest, highest)
                                               : ScanTwoLanes<kCopy>(from, factor, to, n, lowest, highest);
#endif
    for (std::uint32_t i = whole; i < n; ++i) {
      double x = from[i];
      if constexpr (kCopy) {
        x *= factor;
        to[i] = x;
      }
      if (IsDefined(x)) {
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
      }
    }
    if (lowest == 0.0 || highest == 0.0) {
      // Starts from the unchanged members and goes value by value, so of 0.0 and -0.0 the one met
      // first stays: std::min and std::max keep their first argument when both are equal. After a
      // copy the scaled values are read, not the source.
      AddInOrder(kCopy ? to : from, n);
      return;
    }
    minimum = lowest;
    maximum = highest;
  }
  void AddInOrder(const double* values, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!IsDefined(values[i])) continue;  // the undefined marker and NaN
      minimum = std::min(minimum, values[i]);
      maximum = std::max(maximum, values[i]);
    }
  }
};

// The range of one array.
void StoreRange(const double* values, std::uint32_t n, double& minimum, double& maximum) {
  // A fresh range, so extremes of an earlier record do not count. Without a defined value the
  // caller gets the largest double as minimum and its negative as maximum.
  Range range;
  range.Add(values, n);
  minimum = range.minimum;
  maximum = range.maximum;
}

// The largest defined amplitude, 1.0 when none is above 0.
double Scale(std::initializer_list<const double*> arrays) {
  // Starting at 0.0 passes over negative amplitudes and NaN, since neither is above it. Each array
  // must hold kOrders values: the loop does not ask for a size.
  double scale = 0.0;
  for (const double* values : arrays)
    for (std::uint32_t i = 0; i < kOrders; ++i)
      if (!IsUndefined(values[i]) && values[i] > scale) scale = values[i];
  return scale > 0.0 ? scale : 1.0;
}

template <class Holder>
Holder* HolderOf(DataBufferOld& old, const wchar_t* kind) {
  // The cast goes by the holder's class, not its size: DataBufferOldAps and DataBufferOldGaps both
  // have 16 bytes, yet one is refused for the other.
  auto* holder = dynamic_cast<Holder*>(&old);
  if (holder == nullptr) MainLog.WriteLog(1, L"%s: old record of another kind ignored", kind);
  return holder;
}

// The kinds with sub-buffers: their own values to no value and every sub-buffer reset.
template <class Values, class SubBuffers>
void ClearWithSubBuffers(Values& values, SubBuffers& subBuffers) {
  values.fill(UndefinedValue());
  for (DataBufferHolder& holder : subBuffers)
    if (DataBuffer* buffer = holder.Get()) buffer->Reset();
}

// Gives the bytes written, 16 for two values, or 0 at the first failure; the values before it are
// then already in the stream.
std::uint64_t WriteDoubles(Stream& stream, std::initializer_list<double> values) {
  for (const double v : values)
    if (!stream.WriteDouble(v)) return 0;
  return 8 * values.size();
}

// The entry's stored values, in order, into the single values of a kind.
void TakeEntryValues(const DataFileIndexEntry& entry, std::initializer_list<double*> values) {
  // The position in the list is the position in the entry, so callers name the values in stored
  // order. For a list of three and an entry with two values the third becomes 0.0.
  std::size_t i = 0;
  for (double* value : values) *value = EntryValue(entry, i++);
}

// Single values to and from an old layout of consecutive doubles.
template <class Holder>
bool ExportDoubles(DataBufferOld& old, const wchar_t* kind, std::initializer_list<double> values) {
  auto* holder = HolderOf<Holder>(old, kind);
  if (!holder) return false;
  // The holder does not check offsets, so the list must fit its block: two values take bytes 0 to
  // 15 of a 16-byte holder.
  std::size_t offset = 0;
  for (const double value : values) {
    holder->SetDouble(offset, value);
    offset += 8;
  }
  return true;
}

template <class Holder>
bool ImportDoubles(DataBufferOld& old, const wchar_t* kind, std::initializer_list<double*> values) {
  auto* holder = HolderOf<Holder>(old, kind);
  if (!holder) return false;
  std::size_t offset = 0;
  for (double* value : values) {
    *value = holder->GetDouble(offset);
    offset += 8;
  }
  return true;
}

template <class Holder>
bool HoldsElements(Holder& holder, std::uint32_t n) {
  // The count alone does not show that there is a block. An octave holder without one has count 0
  // and size 0, not the 24 bytes of its overall values, so it is refused; a holder without leading
  // bytes passes with 0 elements. The product is formed in 64 bits, so it cannot wrap.
  return holder.GetCount() == n && holder.GetDataSize() == std::uint64_t{n} * Holder::kElementSize + Holder::kExtra;
}

// The old holder of a variable layout sized for n elements; null when the buffer's arrays
// do not hold n values (fits false) or the holder's block cannot be had.
template <class Holder>
Holder* ExportHolder(DataBufferOld& old, const wchar_t* kind, std::uint32_t n, bool fits) {
  auto* holder = HolderOf<Holder>(old, kind);
  if (!holder || !fits) return nullptr;
  holder->Allocate(n);
  // Allocate returns nothing; a block that could not be had shows in the count and size.
  return HoldsElements(*holder, n) ? holder : nullptr;
}

// The old holder of a variable layout once the buffer has room for its elements (and
// `leading` values before them) and has taken their count as its live count.
template <class Holder>
Holder* ImportHolder(DataBuffer& buffer, DataBufferOld& old, const wchar_t* kind, std::uint32_t leading = 0) {
  auto* holder = HolderOf<Holder>(old, kind);
  if (!holder) return nullptr;
  const std::uint32_t n = holder->GetCount();
  // Allocate takes an int, and the limit is lowered by leading so that the sum fits one too: with
  // 3 leading values n may be 2147483644 at most. Both checks come before Allocate, so a record
  // refused by them does not touch the buffer.
  if (!HoldsElements(*holder, n) || n > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) - leading ||
      !buffer.Allocate(static_cast<int>(n)))
    return nullptr;
  // Set after Allocate has succeeded, so this function does not announce values the arrays have no
  // room for.
  buffer.GetLiveHeader().valueCount = n;
  return holder;
}

// A plain array (n values after `leading` ones) to and from an old layout of doubles.
template <class Holder>
bool ExportArray(DataBufferOld& old, const wchar_t* kind, const std::vector<double>& values, std::uint32_t n,
                 std::uint32_t leading = 0) {
  // The sum is formed in size_t, so a count near the 32-bit limit cannot wrap and seem to fit.
  auto* holder = ExportHolder<Holder>(old, kind, n, std::size_t{n} + leading <= values.size());
  if (!holder) return false;
  // With 3 leading values and n = 30 this writes 33 doubles, 264 bytes, which is the holder's 30 *
  // 8 + 24.
  for (std::uint32_t i = 0; i < n + leading; ++i) holder->SetDouble(8ull * i, values[i]);
  return true;
}

template <class Holder>
bool ImportArray(DataBuffer& buffer, DataBufferOld& old, const wchar_t* kind, std::vector<double>& values,
                 std::uint32_t leading = 0) {
  auto* holder = ImportHolder<Holder>(buffer, old, kind, leading);
  if (!holder) return false;
  // The room for n + leading values comes from the Allocate call in ImportHolder, so values must
  // be the array that call sizes.
  for (std::uint32_t i = 0; i < holder->GetCount() + leading; ++i) values[i] = holder->GetDouble(8ull * i);
  return true;
}

using OrderArray = std::array<double, kOrders>;

// The arrays of an order kind to and from its old layout, interleaved order by order
// (the first array's value of an order, then the second's ...).
template <class Holder>
bool ExportOrders(DataBufferOld& old, const wchar_t* kind, std::initializer_list<const OrderArray*> arrays) {
  auto* holder = HolderOf<Holder>(old, kind);
  if (!holder) return false;
  // With amplitudes and phases, order k has its amplitude at byte 16 * k and its phase at 16 * k +
  // 8; the last phase, at 168, ends the block of 176. With four arrays an order takes 32 bytes.
  std::size_t offset = 0;
  for (std::uint32_t k = 0; k < kOrders; ++k)
    for (const OrderArray* array : arrays) {
      holder->SetDouble(offset, (*array)[k]);
      offset += 8;
    }
  return true;
}

template <class Holder>
bool ImportOrders(DataBufferOld& old, const wchar_t* kind, std::initializer_list<OrderArray*> arrays) {
  auto* holder = HolderOf<Holder>(old, kind);
  if (!holder) return false;
  // The offsets run as in ExportOrders, so both calls of a kind must list the arrays in the same
  // order.
  std::size_t offset = 0;
  for (std::uint32_t k = 0; k < kOrders; ++k)
    for (OrderArray* array : arrays) {
      (*array)[k] = holder->GetDouble(offset);
      offset += 8;
    }
  return true;
}

// The optional arrays C and D of the spectrum and order kinds, after A and B: each goes out
// when it holds n values, D only behind C, since a reader takes the third array for C.
std::uint64_t OptionalArraysSize(std::uint32_t n, const std::vector<double>& c, const std::vector<double>& d) {
  // Has to follow the same conditions as WriteOptionalArrays, because the spectrum and order kinds
  // return this size as part of the bytes written. A full D without C counts nothing.
  if (c.size() != n) return 0;
  return d.size() == n ? 16ull * n : 8ull * n;
}

bool WriteOptionalArrays(Stream& stream, std::uint32_t n, const std::vector<double>& c, const std::vector<double>& d) {
  if (c.size() != n) return true;
  return WriteDoubleArray(stream, c.data(), n) && (d.size() != n || WriteDoubleArray(stream, d.data(), n));
}

// C and D as far as the payload holds them (24 n and 32 n bytes); a failed read keeps
// what was read.
void ReadOptionalArrays(Stream& stream, std::uint64_t payload, std::uint32_t n, std::vector<double>& c,
                        std::vector<double>& d) {
  // A and B take the first 16 * n bytes, and the stream must stand right behind them. For n = 100
  // a payload of 1600 bytes clears both arrays, 2400 gives C and clears D, 3200 gives both.
  if (payload < 24ull * n) {
    c.clear();
    d.clear();
    return;
  }
  c.resize(n);
  ReadDoubleArray(stream, c.data(), n);
  if (payload < 32ull * n) {
    d.clear();
    return;
  }
  d.resize(n);
  ReadDoubleArray(stream, d.data(), n);
}

}  // namespace

// ---- Static

std::uint64_t DataBufferStatic::GetDataSize(std::uint32_t) const { return 8; }

std::uint64_t DataBufferStatic::WriteData(Stream& stream) { return WriteDoubles(stream, {value_}); }

// Works from the index entry alone, so a value can be had without reading the record into a
// buffer.
double DataBufferStatic::RecordValue(const DataFileIndexEntry& entry) {
  double value = EntryValue(entry, 0);
  // A sound level measured inside a min/max measurement is a level as well.
  const MeasType type = entry.def.GetEffectiveMeasType();
  if (type == kMeasSoundLevel || type == kMeasEqSoundLevel) MakeStoredLevelsLinear(entry, &value, 1);
  return value;
}

bool DataBufferStatic::ReadRecord(int index) {
  value_ = RecordValue(index_.Entry(index));
  // The extremes are not part of the record; without this those of the record shown before would
  // stay.
  minimum_ = maximum_ = UndefinedValue();
  return true;
}

void DataBufferStatic::ClearValues() { value_ = minimum_ = maximum_ = UndefinedValue(); }

bool DataBufferStatic::ExportToOld(DataBufferOld& old) {
  return ExportDoubles<DataBufferOldStatic>(old, L"DataBufferStatic::ExportToOld", {value_});
}

bool DataBufferStatic::ImportFromOld(DataBufferOld& old) {
  return ImportDoubles<DataBufferOldStatic>(old, L"DataBufferStatic::ImportFromOld", {&value_});
}

// ---- Aps (and Smax)

std::uint64_t DataBufferAps::GetDataSize(std::uint32_t) const { return 16; }

std::uint64_t DataBufferAps::WriteData(Stream& stream) { return WriteDoubles(stream, {amplitude_, phase_}); }

bool DataBufferAps::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  // The index entry carries both values, so the data stream is not read.
  TakeEntryValues(entry, {&amplitude_, &phase_});
  minimum_ = maximum_ = UndefinedValue();
  return true;
}

void DataBufferAps::ClearValues() { amplitude_ = phase_ = minimum_ = maximum_ = UndefinedValue(); }

bool DataBufferAps::ExportToOld(DataBufferOld& old) {
  return ExportDoubles<DataBufferOldAps>(old, L"DataBufferAps::ExportToOld", {amplitude_, phase_});
}

bool DataBufferAps::ImportFromOld(DataBufferOld& old) {
  return ImportDoubles<DataBufferOldAps>(old, L"DataBufferAps::ImportFromOld", {&amplitude_, &phase_});
}

// ---- Gaps

std::uint64_t DataBufferGaps::GetDataSize(std::uint32_t) const { return 16; }

std::uint64_t DataBufferGaps::WriteData(Stream& stream) { return WriteDoubles(stream, {gapA_, gapB_}); }

bool DataBufferGaps::ReadRecord(int index) {
  TakeEntryValues(index_.Entry(index), {&gapA_, &gapB_});
  return true;
}

void DataBufferGaps::PostRead() {
  // The position is not part of the 16 stored bytes. It is worked out from both gaps and the
  // angles of their sensors, channel 0 for A and 1 for B, so it needs ReadRecord first.
  OrbitSensorAxes axes;
  axes.SetAngles(GetDcChannelDescriptor(0).position, GetDcChannelDescriptor(1).position);
  axes.Locate(gapA_, gapB_, x_, y_);
}

bool DataBufferGaps::ExportToOld(DataBufferOld& old) {
  return ExportDoubles<DataBufferOldGaps>(old, L"DataBufferGaps::ExportToOld", {gapA_, gapB_});
}

bool DataBufferGaps::ImportFromOld(DataBufferOld& old) {
  return ImportDoubles<DataBufferOldGaps>(old, L"DataBufferGaps::ImportFromOld", {&gapA_, &gapB_});
}

// ---- Ultrasound

std::uint64_t DataBufferUltrasound::GetDataSize(std::uint32_t) const { return 16; }

std::uint64_t DataBufferUltrasound::WriteData(Stream& stream) { return WriteDoubles(stream, {values_[0], values_[1]}); }

bool DataBufferUltrasound::ReadRecord(int index) {
  TakeEntryValues(index_.Entry(index), {&values_[0], &values_[1]});
  return true;
}

void DataBufferUltrasound::ClearValues() {
  ClearWithSubBuffers(values_, subBuffers_);
}

bool DataBufferUltrasound::ExportToOld(DataBufferOld& old) {
  return ExportDoubles<DataBufferOldStatic2>(old, L"DataBufferUltrasound::ExportToOld", {values_[0], values_[1]});
}

bool DataBufferUltrasound::ImportFromOld(DataBufferOld& old) {
  return ImportDoubles<DataBufferOldStatic2>(old, L"DataBufferUltrasound::ImportFromOld", {&values_[0], &values_[1]});
}

// ---- PhaseShift

std::uint64_t DataBufferPhaseShift::GetDataSize(std::uint32_t) const { return 24; }

std::uint64_t DataBufferPhaseShift::WriteData(Stream& stream) {
  return WriteDoubles(stream, {values_[0], values_[1], values_[2]});
}

bool DataBufferPhaseShift::ReadRecord(int index) {
  TakeEntryValues(index_.Entry(index), {&values_[0], &values_[1], &values_[2]});
  return true;
}

void DataBufferPhaseShift::ClearValues() {
  ClearWithSubBuffers(values_, subBuffers_);
}

bool DataBufferPhaseShift::ExportToOld(DataBufferOld& old) {
  return ExportDoubles<DataBufferOldPhaseShift>(old, L"DataBufferPhaseShift::ExportToOld",
                                                {values_[0], values_[1], values_[2]});
}

bool DataBufferPhaseShift::ImportFromOld(DataBufferOld& old) {
  return ImportDoubles<DataBufferOldPhaseShift>(old, L"DataBufferPhaseShift::ImportFromOld",
                                                {&values_[0], &values_[1], &values_[2]});
}

// ---- Binary

std::uint64_t DataBufferBinary::GetDataSize(std::uint32_t) const { return 1; }

std::uint64_t DataBufferBinary::WriteData(Stream& stream) { return stream.WriteU8(value_) ? 1 : 0; }

bool DataBufferBinary::ReadRecord(int index) {
  value_ = index_.Entry(index).binaryValue;
  return true;
}

void DataBufferBinary::ClearValues() { value_ = 0; }

bool DataBufferBinary::ExportToOld(DataBufferOld& old) {
  auto* holder = HolderOf<DataBufferOldBinary>(old, L"DataBufferBinary::ExportToOld");
  if (!holder) return false;
  holder->SetByte(0, value_);
  return true;
}

bool DataBufferBinary::ImportFromOld(DataBufferOld& old) {
  auto* holder = HolderOf<DataBufferOldBinary>(old, L"DataBufferBinary::ImportFromOld");
  if (!holder) return false;
  value_ = holder->GetByte(0);
  return true;
}

// ---- Time (and KloxNew)

std::uint64_t DataBufferTime::GetDataSize(std::uint32_t count) const { return 9ull * count; }

// Nine bytes a value: a double and a status byte, so 1024 samples take 9216 bytes.
std::uint64_t DataBufferTime::GetMinimumDataSize(std::uint32_t count) const { return 9ull * count; }

std::uint64_t DataBufferTime::WriteData(Stream& stream) {
  const std::uint32_t n = liveHeader_.valueCount;
  // A live count above either array would read past its end; nothing is written then, and 0 tells
  // the caller.
  if (n > samples_.size() || n > status_.size()) return 0;
  // All samples go first, then all status bytes, unlike the old layout, which puts each status
  // byte before its sample.
  if (!WriteDoubleArray(stream, samples_.data(), n) || !WriteByteArray(stream, status_.data(), n)) return 0;
  return GetDataSize(n);
}

bool DataBufferTime::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  const std::uint32_t n = Fitting(Fitting(entry.header.valueCount, samples_.size()), status_.size());
  if (dataStream_.SeekBegin(entry.payloadOffset) && ReadDoubleArray(dataStream_, samples_.data(), n))
    ReadByteArray(dataStream_, status_.data(), n);
  return true;
}

double* DataBufferTime::GetDataPointer() { return samples_.data(); }

void DataBufferTime::PostRead() {
  StoreRange(samples_.data(), Fitting(currentHeader_->valueCount, samples_.size()), minimum_, maximum_);
}

std::uint32_t DataBufferTime::StoreSamples(const double* values, double factor, const BYTE* marks, std::uint32_t n) {
  // A count above the arrays is cut: 1200 values into arrays of 1000 store and return 1000. The
  // header's count is not changed here, so the caller has to use the returned one.
  n = Fitting(Fitting(n, samples_.size()), status_.size());
  Range range;
  range.AddScaledCopy(values, factor, samples_.data(), n);
  std::copy(marks, marks + n, status_.data());
  minimum_ = range.minimum;
  maximum_ = range.maximum;
  return n;
}

std::uint32_t DataBufferTime::ExchangeRecord(std::vector<double>& values, std::vector<BYTE>& marks, std::uint32_t n,
                                             const LeadingRange& leading) {
  // Vectors of another size cannot be swapped in without changing the size of the buffer's arrays,
  // so their values are copied. held is cut to the caller's vectors, and StoreSamples cuts it
  // again to the buffer's own.
  if (values.size() != samples_.size() || marks.size() != status_.size() || n > samples_.size() ||
      n > status_.size()) {
    const auto held = static_cast<std::uint32_t>(std::min<std::size_t>({n, values.size(), marks.size()}));
    return StoreSamples(values.data(), 1.0, marks.data(), held);
  }
  samples_.swap(values);
  status_.swap(marks);
  // The swap exchanges the storage itself, so pointers taken from these arrays before now lead
  // into the caller's vectors; the registration has to follow it.
  RegisterArrays();
  Range range;
  // leading holds the extremes of the first leading.count samples, so with n = 1000 and a count of
  // 960 the last 40 are scanned. A count above n does not describe this record and is ignored.
  if (leading.count <= n) {
    double lowest = leading.lowest;
    double highest = leading.highest;
    // The final check in PlainScan covers the leading extremes too, as the scan starts from them.
    // When it fails, the code below scans the whole record from the start.
    if (Range::PlainScan<false>(samples_.data() + leading.count, 1.0, nullptr, n - leading.count, lowest, highest)) {
      minimum_ = lowest;
      maximum_ = highest;
      return n;
    }
  }
  range.Add(samples_.data(), n);
  minimum_ = range.minimum;
  maximum_ = range.maximum;
  return n;
}

void DataBufferTime::ScaleIntoRecord(const double* from, double factor, double* to, std::uint32_t n,
                                     LeadingRange& range) {
  // The result can be dropped: an undefined sample taken here leaves highest at the largest float
  // or above, which ExchangeRecord's scan finds when it starts from this range.
  Range::PlainScan<true>(from, factor, to, n, range.lowest, range.highest);
  // ExchangeRecord takes the first count samples as scanned, so calls must fill the record from
  // its start without gaps or overlaps.
  range.count += n;
}

bool DataBufferTime::ExportToOld(DataBufferOld& old) {
  const std::uint32_t n = liveHeader_.valueCount;
  auto* holder = ExportHolder<DataBufferOldTime>(old, L"DataBufferTime::ExportToOld", n,
                                                 n <= samples_.size() && n <= status_.size());
  if (!holder) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Element 2 has its status at byte 18 and its sample at 19 to 26.
    holder->SetByte(9ull * i, status_[i]);
    holder->SetDouble(9ull * i + 1, samples_[i]);
  }
  return true;
}

bool DataBufferTime::ImportFromOld(DataBufferOld& old) {
  auto* holder = ImportHolder<DataBufferOldTime>(*this, old, L"DataBufferTime::ImportFromOld");
  if (!holder) return false;
  const std::uint32_t n = holder->GetCount();
  for (std::uint32_t i = 0; i < n; ++i) {
    status_[i] = holder->GetByte(9ull * i);
    samples_[i] = holder->GetDouble(9ull * i + 1);
  }
  return true;
}

// The smaller of the two layouts ReadRecord takes, 9 and 17 bytes a value.
std::uint64_t DataBufferKloxNew::GetMinimumDataSize(std::uint32_t count) const { return 9ull * count; }

bool DataBufferKloxNew::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  if (entry.header.kloxLayout == 1) return DataBufferTime::ReadRecord(index);
  const std::uint32_t n = entry.header.valueCount;
  // Two arrays and the status bytes: 17 bytes a value, which the payload must hold.
  if (17ull * n > entry.header.payloadSize || !dataStream_.SeekBegin(entry.payloadOffset)) return true;
  // Comes after the size check, so a count the payload cannot hold does not size the arrays.
  if (!Allocate(static_cast<int>(n))) return true;
  oldFirst_.resize(n);
  oldSecond_.resize(n);
  if (!ReadDoubleArray(dataStream_, oldFirst_.data(), n) || !ReadDoubleArray(dataStream_, oldSecond_.data(), n) ||
      !ReadByteArray(dataStream_, status_.data(), n))
    return true;
  // Even samples come from the array whose first value is the larger in magnitude, odd
  // samples from the other.
  const bool firstLarger = n > 0 && std::fabs(oldFirst_[0]) > std::fabs(oldSecond_[0]);
  // With first values -5 and 2 the first array is the larger in magnitude: sample 0 comes from it,
  // sample 1 from the second, sample 2 from the first again. With equal magnitudes the even
  // samples come from the second array.
  for (std::uint32_t i = 0; i < n; ++i) samples_[i] = firstLarger != ((i & 1) != 0) ? oldFirst_[i] : oldSecond_[i];
  return true;
}

// ---- Orbit

std::uint64_t DataBufferOrbit::GetDataSize(std::uint32_t count) const { return 17ull * count; }

// Two doubles and one status byte shared by both channels; the old layout repeats the status and
// takes 18.
std::uint64_t DataBufferOrbit::GetMinimumDataSize(std::uint32_t count) const { return 17ull * count; }

std::uint64_t DataBufferOrbit::WriteData(Stream& stream) {
  const std::uint32_t n = liveHeader_.valueCount;
  if (n > a_.size() || n > b_.size() || n > status_.size()) return 0;
  if (!WriteDoubleArray(stream, a_.data(), n) || !WriteDoubleArray(stream, b_.data(), n) ||
      !WriteByteArray(stream, status_.data(), n))
    return 0;
  return GetDataSize(n);
}

bool DataBufferOrbit::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  const std::uint32_t n = Fitting(Fitting(entry.header.valueCount, a_.size()), std::min(b_.size(), status_.size()));
  if (dataStream_.SeekBegin(entry.payloadOffset) && ReadDoubleArray(dataStream_, a_.data(), n) &&
      ReadDoubleArray(dataStream_, b_.data(), n))
    ReadByteArray(dataStream_, status_.data(), n);
  return true;
}

// x_ is worked out in PostRead and not stored, so it fits the record only after that call.
double* DataBufferOrbit::GetDataPointer() { return x_.data(); }

void DataBufferOrbit::PostRead() {
  const std::uint32_t n = Fitting(Fitting(currentHeader_->valueCount, a_.size()), std::min(x_.size(), y_.size()));
  OrbitSensorAxes axes;
  // Must come before Locate, which turns each pair of samples into a position by these angles.
  axes.SetAngles(GetAcChannelDescriptor(0).position, GetAcChannelDescriptor(1).position);
  for (std::uint32_t i = 0; i < n; ++i) axes.Locate(a_[i], b_[i], x_[i], y_[i]);
  Range range;
  // One range over both channels and both position axes, so the extremes cover all four arrays.
  for (const std::vector<double>* array : {&a_, &b_, &x_, &y_}) range.Add(array->data(), n);
  minimum_ = range.minimum;
  maximum_ = range.maximum;
}

bool DataBufferOrbit::ExportToOld(DataBufferOld& old) {
  const std::uint32_t n = liveHeader_.valueCount;
  auto* holder = ExportHolder<DataBufferOldOrbit>(old, L"DataBufferOrbit::ExportToOld", n,
                                                  n <= a_.size() && n <= b_.size() && n <= status_.size());
  if (!holder) return false;
  // Channel B starts behind the n elements of A: for n = 100 at byte 900, with sample i at 901 + 9
  // * i.
  const std::uint64_t channelB = 9ull * n;
  for (std::uint32_t i = 0; i < n; ++i) {
    holder->SetByte(9ull * i, status_[i]);
    holder->SetDouble(9ull * i + 1, a_[i]);
    holder->SetByte(channelB + 9ull * i, status_[i]);
    holder->SetDouble(channelB + 9ull * i + 1, b_[i]);
  }
  return true;
}

bool DataBufferOrbit::ImportFromOld(DataBufferOld& old) {
  auto* holder = ImportHolder<DataBufferOldOrbit>(*this, old, L"DataBufferOrbit::ImportFromOld");
  if (!holder) return false;
  const std::uint32_t n = holder->GetCount();
  const std::uint64_t channelB = 9ull * n;
  for (std::uint32_t i = 0; i < n; ++i) {
    // The status is stored with both channels; A's copy is taken.
    status_[i] = holder->GetByte(9ull * i);
    a_[i] = holder->GetDouble(9ull * i + 1);
    b_[i] = holder->GetDouble(channelB + 9ull * i + 1);
  }
  return true;
}

// ---- Ceps

std::uint64_t DataBufferCeps::GetDataSize(std::uint32_t count) const { return 8ull * count; }

std::uint64_t DataBufferCeps::GetMinimumDataSize(std::uint32_t count) const { return 8ull * count; }

std::uint64_t DataBufferCeps::WriteData(Stream& stream) {
  const std::uint32_t n = liveHeader_.valueCount;
  if (n > values_.size() || !WriteDoubleArray(stream, values_.data(), n)) return 0;
  return GetDataSize(n);
}

bool DataBufferCeps::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  const std::uint32_t n = Fitting(entry.header.valueCount, values_.size());
  if (dataStream_.SeekBegin(entry.payloadOffset)) ReadDoubleArray(dataStream_, values_.data(), n);
  return true;
}

double* DataBufferCeps::GetDataPointer() { return values_.data(); }

void DataBufferCeps::PostRead() {
  StoreRange(values_.data(), Fitting(currentHeader_->valueCount, values_.size()), minimum_, maximum_);
}

bool DataBufferCeps::ExportToOld(DataBufferOld& old) {
  return ExportArray<DataBufferOldCeps>(old, L"DataBufferCeps::ExportToOld", values_, liveHeader_.valueCount);
}

bool DataBufferCeps::ImportFromOld(DataBufferOld& old) {
  return ImportArray<DataBufferOldCeps>(*this, old, L"DataBufferCeps::ImportFromOld", values_);
}

// ---- Octave

std::uint64_t DataBufferOctave::GetDataSize(std::uint32_t count) const { return 8ull * count + 24; }

// The 24 bytes are the overall values before the bands: 30 bands give 264 bytes.
std::uint64_t DataBufferOctave::GetMinimumDataSize(std::uint32_t count) const { return 8ull * count + 24; }

std::uint64_t DataBufferOctave::WriteData(Stream& stream) {
  const std::uint32_t n = liveHeader_.valueCount;
  // Added in size_t, so a large count cannot wrap below the size of the array.
  if (std::size_t{n} + kOverallValues > values_.size()) return 0;
  if (!WriteDoubleArray(stream, values_.data(), n + kOverallValues)) return 0;
  return GetDataSize(n);
}

bool DataBufferOctave::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  // Without this the subtraction below would wrap to a huge size and the read would run past the
  // array.
  if (values_.size() < kOverallValues) return true;
  const std::uint32_t total = Fitting(entry.header.valueCount, values_.size() - kOverallValues) + kOverallValues;
  if (!dataStream_.SeekBegin(entry.payloadOffset) || !ReadDoubleArray(dataStream_, values_.data(), total)) return true;
  // Reached only after a complete read, so the values kept from an earlier record are not
  // converted a second time. total takes in the overall values as well as the bands.
  MakeStoredLevelsLinear(entry, values_.data(), total);
  return true;
}

double* DataBufferOctave::GetDataPointer() { return bands_; }

bool DataBufferOctave::ExportToOld(DataBufferOld& old) {
  return ExportArray<DataBufferOldOctave>(old, L"DataBufferOctave::ExportToOld", values_, liveHeader_.valueCount,
                                          kOverallValues);
}

bool DataBufferOctave::ImportFromOld(DataBufferOld& old) {
  return ImportArray<DataBufferOldOctave>(*this, old, L"DataBufferOctave::ImportFromOld", values_, kOverallValues);
}

// ---- Spec

std::uint64_t DataBufferSpec::GetDataSize(std::uint32_t count) const {
  return 16ull * count + OptionalArraysSize(count, c_, d_);
}

// Less than GetDataSize gives, because ReadRecord also accepts records that hold A alone.
std::uint64_t DataBufferSpec::GetMinimumDataSize(std::uint32_t count) const { return 8ull * count; }

std::uint64_t DataBufferSpec::WriteData(Stream& stream) {
  const std::uint32_t n = liveHeader_.valueCount;
  if (n > a_.size() || n > b_.size()) return 0;
  if (!WriteDoubleArray(stream, a_.data(), n) || !WriteDoubleArray(stream, b_.data(), n) ||
      !WriteOptionalArrays(stream, n, c_, d_))
    return 0;
  return GetDataSize(n);
}

bool DataBufferSpec::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  const std::uint32_t n = Fitting(Fitting(entry.header.valueCount, a_.size()), b_.size());
  const std::uint64_t payload = entry.header.payloadSize;
  if (dataStream_.SeekBegin(entry.payloadOffset) && ReadDoubleArray(dataStream_, a_.data(), n)) {
    // The payload size tells which arrays were stored. For n = 400, 3200 bytes hold A alone, so B
    // becomes zeros and C and D are dropped; 6400 hold A and B, 9600 also C, 12800 also D.
    if (payload < 16ull * n) {
      std::fill_n(b_.begin(), n, 0.0);
      c_.clear();
      d_.clear();
    } else if (ReadDoubleArray(dataStream_, b_.data(), n)) {
      ReadOptionalArrays(dataStream_, payload, n, c_, d_);
    }
  }
  // Runs on each path, since C and D may have been cleared, resized or moved to other storage.
  UpdateArrayList();
  return true;
}

double* DataBufferSpec::GetDataPointer() { return a_.data(); }

// work_ is not stored with the record, so it is zeroed for each one read.
void DataBufferSpec::PostRead() { std::fill(work_.begin(), work_.end(), 0.0); }

void DataBufferSpec::ClearValues() {
  c_.clear();
  d_.clear();
  resultArea_.fill(0);
  UpdateArrayList();
}

bool DataBufferSpec::ExportToOld(DataBufferOld& old) {
  // The old layout has 8 bytes a value, so A alone goes over.
  return ExportArray<DataBufferOldSpec>(old, L"DataBufferSpec::ExportToOld", a_, liveHeader_.valueCount);
}

bool DataBufferSpec::ImportFromOld(DataBufferOld& old) {
  return ImportArray<DataBufferOldSpec>(*this, old, L"DataBufferSpec::ImportFromOld", a_);
}

// ---- Orda

std::uint64_t DataBufferOrda::GetDataSize(std::uint32_t) const {
  return 2 * kOrderBlock + OptionalArraysSize(kOrders, c_, d_);
}

std::uint64_t DataBufferOrda::WriteData(Stream& stream) {
  if (!WriteDoubleArray(stream, amplitudes_.data(), kOrders) || !WriteDoubleArray(stream, phases_.data(), kOrders) ||
      !WriteOptionalArrays(stream, kOrders, c_, d_))
    return 0;
  return GetDataSize(kOrders);
}

bool DataBufferOrda::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  const std::uint64_t payload = entry.header.payloadSize;
  if (!dataStream_.SeekBegin(entry.payloadOffset)) {
    // Not every record has C and D, so those of the record shown before are dropped.
    c_.clear();
    d_.clear();
    UpdateArrayList();
    return true;
  }
  // The optional arrays follow the phases directly, so they are read only when both blocks came in
  // whole.
  if (ReadDoubleArray(dataStream_, amplitudes_.data(), kOrders) && ReadDoubleArray(dataStream_, phases_.data(), kOrders))
    ReadOptionalArrays(dataStream_, payload, kOrders, c_, d_);
  UpdateArrayList();
  return true;
}

double* DataBufferOrda::GetDataPointer() { return amplitudes_.data(); }

void DataBufferOrda::PostRead() {
  // D gives the scale when it is there, the amplitudes otherwise. The size test also guards Scale,
  // which reads kOrders values unasked.
  scale_ = Scale({d_.size() == kOrders ? d_.data() : amplitudes_.data()});
}

void DataBufferOrda::ClearValues() {
  amplitudes_.fill(UndefinedValue());
  phases_.fill(UndefinedValue());
  c_.clear();
  d_.clear();
  UpdateArrayList();
}

bool DataBufferOrda::ExportToOld(DataBufferOld& old) {
  return ExportOrders<DataBufferOldOrda>(old, L"DataBufferOrda::ExportToOld", {&amplitudes_, &phases_});
}

bool DataBufferOrda::ImportFromOld(DataBufferOld& old) {
  return ImportOrders<DataBufferOldOrda>(old, L"DataBufferOrda::ImportFromOld", {&amplitudes_, &phases_});
}

// ---- FOrbit

std::uint64_t DataBufferFOrbit::GetDataSize(std::uint32_t) const { return 4 * kOrderBlock; }

std::uint64_t DataBufferFOrbit::WriteData(Stream& stream) {
  // Array by array: 352 bytes, the size of the old layout, which instead goes order by order. The
  // blocks therefore cannot be copied into each other as they are.
  for (const auto* array : {&amplitudeA_, &phaseA_, &amplitudeB_, &phaseB_})
    if (!WriteDoubleArray(stream, array->data(), kOrders)) return 0;
  return 4 * kOrderBlock;
}

bool DataBufferFOrbit::ReadRecord(int index) {
  if (!dataStream_.SeekBegin(index_.Entry(index).payloadOffset)) return true;
  // The same array order as in WriteData; a failed read ends the loop, since the stream no longer
  // stands at the next array.
  for (auto* array : {&amplitudeA_, &phaseA_, &amplitudeB_, &phaseB_})
    if (!ReadDoubleArray(dataStream_, array->data(), kOrders)) break;
  return true;
}

double* DataBufferFOrbit::GetDataPointer() { return amplitudeA_.data(); }

// Both channels share one scale: with largest amplitudes of 3.0 and 5.0 it is 5.0.
void DataBufferFOrbit::PostRead() { scale_ = Scale({amplitudeA_.data(), amplitudeB_.data()}); }

void DataBufferFOrbit::ClearValues() {
  for (auto* array : {&amplitudeA_, &phaseA_, &amplitudeB_, &phaseB_}) array->fill(UndefinedValue());
}

bool DataBufferFOrbit::ExportToOld(DataBufferOld& old) {
  return ExportOrders<DataBufferOldFOrbit>(old, L"DataBufferFOrbit::ExportToOld",
                                           {&amplitudeA_, &phaseA_, &amplitudeB_, &phaseB_});
}

bool DataBufferFOrbit::ImportFromOld(DataBufferOld& old) {
  return ImportOrders<DataBufferOldFOrbit>(old, L"DataBufferFOrbit::ImportFromOld",
                                           {&amplitudeA_, &phaseA_, &amplitudeB_, &phaseB_});
}

// ---- Kovan

std::uint64_t DataBufferKovan::GetDataSize(std::uint32_t) const { return kBlockSize; }

std::uint64_t DataBufferKovan::WriteData(Stream& stream) {
  return WriteByteArray(stream, block_.data(), kBlockSize) ? kBlockSize : 0;
}

bool DataBufferKovan::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  // Cleared whatever the seek gives: a record that cannot be reached shows nothing, never
  // the record shown before it.
  ClearResultBlock();
  if (!dataStream_.SeekBegin(entry.payloadOffset)) return true;
  // A payload longer than the block is cut; after a shorter one the rest stays as ClearResultBlock
  // left it.
  ReadByteArray(dataStream_, block_.data(), Fitting(entry.header.payloadSize, kBlockSize));
  return true;
}

void DataBufferKovan::ClearValues() {
  ClearResultBlock();
  for (int i = 0; i < kSubBuffers; ++i) {
    DataBuffer* sub = subBuffers_[static_cast<std::size_t>(i)].Get();
    if (sub == nullptr) continue;
    if (i < 2)
      sub->ClearLiveTrend();
    else
      sub->Reset();
    sub->SetOverrideSpeed(0.0);
  }
}

Unit DataBufferKovan::GetUnit(int channel) const { return channel != 0 ? Unit(5, 5) : Unit(8, 4); }

bool DataBufferKovan::ExportToOld(DataBufferOld& old) {
  auto* holder = HolderOf<DataBufferOldKovan>(old, L"DataBufferKovan::ExportToOld");
  if (!holder) return false;
  // The copy does not ask for the holder's size, so kBlockSize may be at most the 79 bytes of
  // DataBufferOldKovan; the import relies on the same.
  std::memcpy(holder->GetData(), block_.data(), kBlockSize);
  return true;
}

bool DataBufferKovan::ImportFromOld(DataBufferOld& old) {
  auto* holder = HolderOf<DataBufferOldKovan>(old, L"DataBufferKovan::ImportFromOld");
  if (!holder) return false;
  std::memcpy(block_.data(), holder->GetData(), kBlockSize);
  return true;
}

// ---- Density

std::uint64_t DataBufferDensity::GetDataSize(std::uint32_t) const { return histogram_.ChunkSize(); }

std::uint32_t DataBufferDensity::GetExtraDataSize() const { return histogram_.ChunkSize(); }

bool DataBufferDensity::WriteExtraData(Stream& stream) { return histogram_.Write(stream); }

std::uint64_t DataBufferDensity::WriteData(Stream& stream) {
  const std::uint64_t size = histogram_.ChunkSize();
  return WriteExtraData(stream) ? size : 0;
}

bool DataBufferDensity::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  // Cleared first, so a record that cannot be reached or is too short leaves an empty histogram.
  histogram_.Clear();
  if (dataStream_.SeekBegin(entry.payloadOffset) && entry.header.payloadSize > 4) histogram_.Read(dataStream_);
  return true;
}

void DataBufferDensity::ClearValues() { histogram_.Clear(); }

std::uint32_t DataBufferDensity::GetOldDataSize(DataBufferOld&) const {
  std::uint32_t bands = 0;
  GetCurrentMeasDef().GetDensityBandsPerInterval(bands);
  // 800 bytes a band and 24 fixed ones: 2 bands give 1624. When bands stays 0 the size is 24.
  return bands * 800 + 24;
}

bool DataBufferDensity::ExportToOld(DataBufferOld& old) {
  auto* holder = HolderOf<DataBufferOldBytes>(old, L"DataBufferDensity::ExportToOld");
  if (!holder) return false;
  std::vector<BYTE>& bytes = holder->Bytes();
  // Brought to the exact size first: the stream writes into the vector's own memory, so the vector
  // must not be resized once it is attached.
  bytes.assign(histogram_.ChunkSize(), 0);
  StreamMem stream;
  return stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) && histogram_.Write(stream);
}

bool DataBufferDensity::ImportFromOld(DataBufferOld& old) {
  auto* holder = HolderOf<DataBufferOldBytes>(old, L"DataBufferDensity::ImportFromOld");
  if (!holder) return false;
  std::vector<BYTE>& bytes = holder->Bytes();
  StreamMem stream;
  return stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) && histogram_.Read(stream);
}

// ---- Image

std::uint64_t DataBufferImage::WriteData(Stream&) {
  // The images are files of their own and nothing goes into the stream: the result is 1 for
  // success and 0 for failure, not a count of bytes.
  if (images_.empty()) return 1;
  // Without the item's folder the copies would land relative to the working folder.
  if (fileName_.empty()) {
    MainLog.WriteLog(0, L"DataBufferImage::WriteData: no data folder; the images of the record are not copied");
    return 0;
  }
  // The item and the record time name the folder. ReadRecord builds the same path from the time in
  // the index entry, so both times must agree for the images to be found.
  const std::wstring folder = MakeImageFilePath(fileName_, item_.id, liveHeader_.time);
  if (!EnsureDir(folder)) return 0;
  // One failed copy makes the whole result 0, but the images after it are still copied.
  std::uint64_t result = 1;
  for (const std::wstring& image : images_)
    if (CopyFileNoOverwrite(image, JoinPath(folder, GetNamePart(image))) != NoError) result = 0;
  return result;
}

// Ignores the expected size, as WriteData reports success rather than bytes.
bool DataBufferImage::IsPayloadWritten(std::uint64_t, std::uint64_t written) const { return written != 0; }

bool DataBufferImage::ReadRecord(int index) {
  // Rebuilt from the folder, not from the data stream; subfolders are left out.
  images_.clear();
  const std::wstring folder = MakeImageFilePath(fileName_, item_.id, index_.Entry(index).header.time);
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, L"*");
  for (const WIN32_FIND_DATAW& found : listing)
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) images_.push_back(JoinPath(folder, found.cFileName));
  return true;
}

void DataBufferImage::ClearValues() { images_.clear(); }

// ---- Record

bool DataBufferRecord::ReadRecord(int) { return true; }

void DataBufferRecord::ClearValues() {
  // The entries become zero here, not the undefined value other kinds use.
  for (auto& entry : entriesA_) entry.fill(0);
  for (auto& entry : entriesB_) entry.fill(0);
  trailer_ = Trailer();
}

}  // namespace m7100
