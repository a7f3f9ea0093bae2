#pragma once
// The logarithmic band scale of density measurements and the store of their counted
// values. A band spans one step of log10(value): log10(base^(1 / bands per interval)).

#include <cstdint>
#include <map>

namespace m7100 {
class Stream;
}
struct DensityParams;

class DensityScale {
 public:
  // Keeps a reference to the parameters, which must outlive the scale.
  explicit DensityScale(const DensityParams& params);

  static double GetLogStep(const DensityParams& params);
  // Base 0 counts as 2.
  static double GetLogStep(std::uint32_t intervalBase, std::uint32_t bandsPerInterval);

  double GetStep() const { return step_; }
  const DensityParams& GetParams() const { return params_; }

  // floor(log10(x) / step) for a positive x; a value on a band edge may fall into the
  // band below through rounding. Quotients beyond int (x not positive, parameters
  // without a usable step) are held at the nearer end of int, NaN gives 0.
  int BandIndex(double x) const;
  static int BandIndex(double x, double step);
  // 10^y: a logarithmic band boundary turned back into a value.
  static double BoundaryValue(double y);

 private:
  const DensityParams& params_;
  double step_;
};

// The counted values of one density measurement. Stored as one chunk: length, base,
// bands per interval, zero count, then the positive and the negative map, each an entry
// count and that many (band index, count) pairs in ascending index order.
class DensityValues {
 public:
  // Magnitudes below this count as zero.
  static constexpr double kZeroLimit = 1e-32;

  std::uint32_t intervalBase = 2;  // 0 counts as 2
  std::uint32_t bandsPerInterval = 5;
  std::uint32_t zeroCount = 0;
  std::map<std::int32_t, std::uint32_t> positive;  // band index -> count
  std::map<std::int32_t, std::uint32_t> negative;  // band of the magnitude -> count

  // Counts x in the zero count or its band. NaN, infinities and the no-value marker are
  // not values: they are not counted (false).
  bool Add(double x);
  // The zero count and the counts of both maps.
  std::uint64_t GetTotal() const;
  // Zero count 0 and both maps emptied; base and bands stay.
  void Clear();

  // 24 + 8 per map entry.
  std::uint32_t ChunkSize() const;
  // False at the first failing write, with the stream's code.
  bool Write(m7100::Stream& stream) const;
  // Starts from the defaults and reads each field only while inside the chunk. False
  // with the stream's code: 20 when the data end inside the chunk or a map's count
  // claims more pairs than the chunk holds.
  bool Read(m7100::Stream& stream);
};
