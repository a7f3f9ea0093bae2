/*
 * Reads a row of values through an abscissa that relates line indices to axis positions, and
 * derives levels, energies, harmonic measures and interpolated peaks from it. Range methods given
 * axis positions convert them with IndexOf and pass them to an index version, which cuts the range
 * to the available lines before reading. A single index outside those lines throws
 * std::out_of_range, whereas a range throws only when nothing of it is left or its ends are
 * reversed. Energies are sums of squares divided by normalisation_.
 */
#include "analysis/signal/Signal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/peaks/AbscissaForPeak.h"
#include "analysis/peaks/PeakSearchParams.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendView.h"
#include "platform/dsp/ipps.h"

namespace {

const char kZeroLength[] = "Signal: zero length";
const char kBelowMin[] = "Signal: index is less than min";
const char kAboveMax[] = "Signal: index is greater than max";
const char kLowerAboveUpper[] = "Signal: lower index is greater than upper";
const char kNotAPeak[] = "not a peak";

// Indices are held within +-2^30 so that an index plus or minus a line count never
// overflows; a quotient that is no number lies below all of them.
constexpr double kIndexLimit = 1073741823.0;
constexpr int kNoIndex = -1073741824;
// A harmonic series never runs longer than this, whatever its base frequency.
constexpr int kMostHarmonics = 1 << 20;

// The clamp must come before the cast, because converting a double beyond the range of int is
// undefined. An infinite quotient, as from a step of 0, ends at a limit.
int BoundedIndex(double x) {
  if (std::isnan(x)) return kNoIndex;
  return static_cast<int>(std::clamp(x, -kIndexLimit, kIndexLimit));
}

}  // namespace

namespace SignalAnalysis {

int Signal::Length() const { return abscissa_ && values_ ? std::max(abscissa_->GetRecordCount(), 0) : 0; }
int Signal::MinIndex() const { return abscissa_ ? std::max(abscissa_->GetFirstAvailable(), 0) : 0; }
// Without values this is at most -1 and so lies below MinIndex, which marks the range as empty.
int Signal::MaxIndex() const { return abscissa_ ? std::min(abscissa_->GetLastAvailable(), Length() - 1) : -1; }
double Signal::Step() const { return abscissa_ ? abscissa_->GetAxisStep() : 0.0; }
double Signal::Start() const { return abscissa_ ? abscissa_->GetAxisStart() : 0.0; }

int Signal::IndexOf(double x) const { return BoundedIndex(std::round((x - Start()) / Step())); }

double Signal::AbscissaOf(int i) const { return i * Step() + Start(); }

void Signal::ClampIndexRange(int& first, int& last) const {
  first = std::max(first, MinIndex());
  last = std::min(last, MaxIndex());
  if (Length() == 0) throw std::out_of_range(kZeroLength);
  if (first > MaxIndex()) {
    first = MaxIndex();
    throw std::out_of_range(kAboveMax);
  }
  if (last < MinIndex()) {
    last = MinIndex();
    throw std::out_of_range(kBelowMin);
  }
  if (first > last) {
    first = last;
    throw std::out_of_range(kLowerAboveUpper);
  }
}

void Signal::ClampIndex(int& i) const {
  if (Length() == 0) throw std::out_of_range(kZeroLength);
  if (i < MinIndex()) {
    i = MinIndex();
    throw std::out_of_range(kBelowMin);
  }
  if (i > MaxIndex()) {
    i = MaxIndex();
    throw std::out_of_range(kAboveMax);
  }
}

void Signal::CheckIndex(int i) const {
  if (Length() == 0) throw std::out_of_range(kZeroLength);
  if (i < MinIndex()) throw std::out_of_range(kBelowMin);
  if (i > MaxIndex()) throw std::out_of_range(kAboveMax);
}

double Signal::ValueAt(double x) const { return ValueAtIndex(IndexOf(x)); }

double Signal::ValueAtIndex(int i) const {
  CheckIndex(i);
  return values_[i];
}

// Covers all values of the signal, whereas MaxInIndexRange keeps to the lines from MinIndex to
// MaxIndex.
double Signal::MaxValue() const {
  if (Length() == 0) throw std::out_of_range(kZeroLength);
  double highest = 0.0;
  ippsMax_64f(values_, Length(), &highest);
  return highest;
}

double Signal::MaxInIndexRange(int first, int last) const {
  ClampIndexRange(first, last);
  double highest = 0.0;
  ippsMax_64f(values_ + first, last - first + 1, &highest);
  return highest;
}

double Signal::MaxInRange(double x1, double x2) const { return MaxInIndexRange(IndexOf(x1), IndexOf(x2)); }

double Signal::QuantileInIndexRange(int numerator, int denominator, int first, int last) const {
  ClampIndexRange(first, last);
  const long long n = static_cast<long long>(last) - first + 1;
  // The rank counts from 0: three quarters of 100 lines give rank 75, the 76th smallest value. A
  // quotient of 1 gives 100, which the clamp turns into 99, the highest line; a denominator of 0
  // picks that line too.
  long long rank = denominator == 0 ? n - 1 : n * numerator / denominator;
  rank = std::clamp(rank, 0LL, n - 1);
  return NthSmallestOf(values_ + first, static_cast<int>(n), static_cast<int>(rank));
}

double Signal::QuantileInRange(int numerator, int denominator, double x1, double x2) const {
  return QuantileInIndexRange(numerator, denominator, IndexOf(x1), IndexOf(x2));
}

// Does no checking of its own: both bounds must have passed ClampIndexRange, or the sum would read
// outside the values.
double Signal::EnergyOfClamped(int first, int last) const {
  double sum = 0.0;
  ippsDotProd_64f(values_ + first, values_ + first, last - first + 1, &sum);
  return sum / normalisation_;
}

double Signal::EnergyInIndexRange(int first, int last) const {
  ClampIndexRange(first, last);
  return EnergyOfClamped(first, last);
}

double Signal::EnergyInRange(double x1, double x2) const { return EnergyInIndexRange(IndexOf(x1), IndexOf(x2)); }

double Signal::EnergyInBand(const Band& band) const {
  return EnergyInRange(band.centre - band.halfWidth, band.centre + band.halfWidth);
}

double Signal::EnergyInWindow(double x, double halfWidth) const { return EnergyInRange(x - halfWidth, x + halfWidth); }

// Sums up to 2n + 1 lines, fewer where the window overlaps an end of the signal. The bounds are
// formed as long long and limited before the cast, so a huge n cannot overflow int.
double Signal::EnergyAroundIndex(int i, long long n) const {
  const auto bound = [](long long v) { return static_cast<int>(std::clamp<long long>(v, kNoIndex, 1073741823)); };
  return EnergyInIndexRange(bound(i - n), bound(i + n));
}

double Signal::EnergyAround(double x, int n) const { return EnergyAroundIndex(IndexOf(x), n); }

double Signal::TotalEnergy() const { return EnergyInIndexRange(MinIndex(), MaxIndex()); }

// Throws std::out_of_range for an empty signal, as TotalEnergy does, instead of giving 0.
double Signal::Rms() const { return std::sqrt(TotalEnergy()); }

double Signal::HarmonicSeriesEnergy(double x, int n) const {
  if (!(x > 0.0)) return 0.0;
  double sum = 0.0;
  // Stops before the multiple that reaches the last line: with a step of 1, a start of 0, a last
  // line of 50 and x = 10, the multiples 10 to 40 are summed. The cap on k ends the loop when x is
  // tiny against the step.
  for (int k = 1; k <= kMostHarmonics && IndexOf(k * x) < MaxIndex(); ++k) sum += EnergyAround(k * x, n);
  return sum;
}

// Orders 3 to 7 share one sum, each order taken with two lines on either side. A harmonic wholly
// beyond the last line throws, and the outputs assigned before it keep their new values.
void Signal::HarmonicProfile(double x, double& total, double& first, double& second, double& higher) const {
  total = TotalEnergy();
  first = EnergyAround(x, 2);
  second = EnergyAround(2.0 * x, 2);
  higher = 0.0;
  for (int k = 3; k <= 7; ++k) higher += 1.0 * EnergyAround(k * x, 2);
}

double Signal::HarmonicRatio(double x, int n) const {
  // Read outside the try block, so a base frequency beyond the spectrum reaches the caller as an
  // exception, while a missing harmonic merely ends the sum.
  const double first = EnergyAround(x, 1);
  double sum = 0.0;
  try {
    for (int k = 2; k <= n; ++k) sum += EnergyAround(k * x, 1);
  } catch (const std::out_of_range&) {
    // The harmonics beyond the spectrum are not counted.
  }
  if (first == 0.0) return m7100::UndefinedValue();
  // Harmonic energies of 9 and 16 over a first energy of 100 give 5 / 10 = 0.5, a ratio of
  // amplitudes.
  return std::sqrt(sum) / std::sqrt(first);
}

// Fills out with square roots of energies: the total, orders 1, 2 and 3, all harmonics together,
// the harmonics without the first, and what remains of the total. The search takes line i to lie
// at i * step. An empty signal throws from TotalEnergy before out is written.
void Signal::GetHarmonicRms(double speedFrequency, double out[7], int maxOrder, std::uint32_t peakSchema) const {
  const double step = Step();
  // A speed below one line, 0 included, is raised to one step, which keeps the division by f
  // further down meaningful.
  const double f = std::max(step, speedFrequency);
  // The search lives only in this call: it shares the local abscissa without owning it,
  // so a spectrum's evaluation allocates nothing.
  const AbscissaForPeakByParams abscissa(0.0, step);
  const PeakSearchParams search(peakSchema, 0.0, values_, Length(),
                                std::shared_ptr<const AbscissaForPeak>(std::shared_ptr<void>(), &abscissa));
  const auto level = [&](double centre, double halfWidth) {
    const PeakWindow peak = search.FindPeakWindowAround(centre, halfWidth);
    return peak.IsEmpty() ? 0.0 : peak.GetEnergy() / normalisation_;
  };
  const double total = TotalEnergy();
  const double e1 = level(f, 0.0);
  const double e2 = level(2.0 * f, 2.0);
  const double e3 = level(3.0 * f, 3.0);
  double higher = e2 + e3;
  const double multiples = MaxIndex() * step / f;
  if (multiples > 4.0) {
    for (int i = 4; i <= maxOrder; ++i) {
      // The half width grows with the order up to 5, as an error in f is multiplied by the order.
      higher += level(i * f, std::min(i, 5));
      if (!(multiples > i + 1)) break;
    }
  }
  // Sums and differences are formed on energies and the roots taken last, because RMS values of
  // separate components do not add linearly.
  const double harmonics = higher + e1;
  out[0] = std::sqrt(total);
  out[1] = std::sqrt(e1);
  out[2] = std::sqrt(e2);
  out[3] = std::sqrt(e3);
  out[4] = std::sqrt(harmonics);
  out[5] = std::sqrt(higher);
  // Peak windows may reach beyond the valid range, so the harmonics can exceed the total.
  out[6] = std::sqrt(std::max(total - harmonics, 0.0));
}

double Signal::PeakAbscissaAtIndex(int i) const {
  CheckIndex(i);
  // A higher line before this one means a slope and throws std::runtime_error, which a handler for
  // std::out_of_range does not catch; a tie passes. The first available line has no predecessor to
  // compare with.
  if (i > MinIndex() && values_[i - 1] > values_[i]) throw std::runtime_error(kNotAPeak);
  return HanningPeakPosition(values_, Length(), i) * Step() + Start();
}

double Signal::PeakAbscissaInIndexRange(int first, int last) const {
  ClampIndexRange(first, last);
  double highest = 0.0;
  int offset = 0;
  ippsMaxIndx_64f(values_ + first, last - first + 1, &highest, &offset);
  // The highest line can be the first of the range with a still higher one just before it; this
  // call then throws.
  return PeakAbscissaAtIndex(first + offset);
}

double Signal::PeakAbscissaInRange(double x1, double x2) const {
  return PeakAbscissaInIndexRange(IndexOf(x1), IndexOf(x2));
}

double Signal::FindPeakAround(const Band& band) const {
  return PeakAbscissaInRange(band.centre - band.halfWidth, band.centre + band.halfWidth);
}

double Signal::FindPeakNear(double centre, double halfWidth) const {
  return PeakAbscissaInRange(centre - halfWidth, centre + halfWidth);
}

bool Signal::IsNotFallingAt(int i) const {
  if (i < 0 || i >= Length()) return false;
  if (i == MinIndex()) return true;
  // Equal neighbours count as not falling, and so does a NaN, because the comparison is negated.
  if (i > MinIndex()) return !(values_[i - 1] > values_[i]);
  return i + 1 < Length() && !(values_[i + 1] > values_[i]);
}

// Walks from first towards last, in either direction, and reports a line that lies below the
// starting value by more than the ratio. From 10 with a ratio of 4, a line at 2 gives 5 and is a
// dip, while 2.5 gives exactly 4 and is not. The end line itself is not tested, and a range
// outside the signal gives false.
bool Signal::HasDipBetweenIndices(int first, int last, double ratio) const {
  int low = std::min(first, last);
  int high = std::max(first, last);
  try {
    ClampIndexRange(low, high);
  } catch (const std::out_of_range&) {
    return false;
  }
  // Clamping needs an ordered pair, so the caller's direction is restored here; it decides which
  // end supplies the reference.
  const int from = first <= last ? low : high;
  const int to = first <= last ? high : low;
  const int direction = from < to ? 1 : -1;
  const double reference = values_[from];
  for (int i = from; i != to; i += direction) {
    if (reference / values_[i] > ratio) return true;
  }
  return false;
}

bool Signal::HasDipBetween(double x1, double x2, double ratio) const {
  return HasDipBetweenIndices(IndexOf(x1), IndexOf(x2), ratio);
}

// Trusts the position with the higher value and moves the other to its mirror image about the
// middle of the nominal positions. With nominals 90 and 110 and the stronger peak at 91, the upper
// one moves to 109. On a tie the upper position is kept.
void Signal::MirrorPeakPair(PeakEntry& a, PeakEntry& b) const {
  PeakEntry* lower = &a;
  PeakEntry* upper = &b;
  if (b.nominal < a.nominal) std::swap(lower, upper);
  const double mid = (lower->nominal + upper->nominal) * 0.5;
  double lowerValue = 0.0;
  double upperValue = 0.0;
  try {
    lowerValue = ValueAt(lower->position);
    upperValue = ValueAt(upper->position);
  } catch (const std::exception&) {
    // Both values are read before either position changes, so a position outside the signal leaves
    // the pair as it was.
    return;
  }
  if (lowerValue > upperValue) {
    upper->position = 2.0 * mid - lower->position;
  } else {
    lower->position = 2.0 * mid - upper->position;
  }
}

void Signal::MirrorPeakPairs(PeakList& list) const {
  const std::vector<std::pair<int, int>> pairs = list.pairs;
  const auto count = static_cast<long long>(list.entries.size());
  for (const auto& [first, second] : pairs) {
    // Pairs naming an entry that does not exist are skipped. The others are applied in order, so
    // an entry in two pairs enters the second with its position already moved.
    if (first < 0 || second < 0 || first >= count || second >= count) continue;
    MirrorPeakPair(list.entries[static_cast<std::size_t>(first)], list.entries[static_cast<std::size_t>(second)]);
  }
}

}  // namespace SignalAnalysis
