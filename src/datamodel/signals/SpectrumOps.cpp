/*
 * Does the arithmetic behind the signal transforms: integrating and differentiating spectra line
 * by line, converting between milliseconds and sample indices, and running whole-array operations
 * and scratch storage. The array functions size their output first and then hand it to the IPP
 * calls in blocks whose length fits an int. Decibels and reciprocals run in plain loops instead,
 * because they replace values too small to convert. The two scratch holders share one growth
 * routine.
 */
#include "datamodel/signals/SpectrumOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalAbscissa.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kSmallestLevel = 1e-18;
constexpr double kSmallestOmega = 1e-15;

// The vector calls take an int length: longer arrays go in blocks.
template <class Call>
void ForBlocks(std::size_t n, Call call) {
  // An array of INT_MAX + 5 elements gives one call of INT_MAX and one of 5; an empty array gives
  // no call.
  constexpr auto kBlock = static_cast<std::size_t>(INT_MAX);
  for (std::size_t offset = 0; offset < n; offset += kBlock)
    call(offset, static_cast<int>(std::min(kBlock, n - offset)));
}

// Allocates both arrays before anything changes, so a refused request keeps the holder whole.
template <class A, class B>
bool Grow(std::size_t n, std::size_t maxElements, std::unique_ptr<A[]>& a, std::unique_ptr<B[]>& b,
          std::size_t& used, std::size_t& capacity) {
  if (n > maxElements) return false;
  // A request within the capacity only changes the used count, so the arrays and their contents
  // stay. A larger one replaces both arrays without copying.
  if (n > capacity) {
    std::unique_ptr<A[]> newA(new (std::nothrow) A[n]);
    std::unique_ptr<B[]> newB(new (std::nothrow) B[n]);
    // If just one allocation succeeded, its local owner releases it here and the caller's arrays
    // are untouched.
    if (!newA || !newB) return false;
    a = std::move(newA);
    b = std::move(newB);
    capacity = n;
  }
  used = n;
  return true;
}

}  // namespace

namespace m7100 {

void IntegrateSpectrum(double* values, std::size_t count, double lineSpacing, int order, double firstLineFrequency) {
  if (!values || order < -2 || order > 2 || order == 0) return;
  // A start such as -319.4 Hz with 0.1 Hz lines puts the 0 Hz line at 2.3e-13 Hz, not 0:
  // dividing by that would blow the line up by 1e12, so a line that near 0 Hz is 0 Hz.
  const double halfSpacing = 0.5 * std::fabs(lineSpacing);
  for (std::size_t i = 0; i < count; ++i) {
    const double frequency = static_cast<double>(i) * lineSpacing + firstLineFrequency;
    // The comparison is strict: lines at -0.5 and 0.5 Hz are both kept as real lines. A spacing of
    // 0 makes no line the zero line.
    const bool zeroLine = std::fabs(frequency) < halfSpacing;
    const double omega = zeroLine ? 0.0 : std::fabs(kTwoPi * frequency);
    switch (order) {
      case 1:
        // At 10 Hz omega is about 62.83, so a value of 100 becomes about 1.59 with order 1. The
        // zero line skips the division and keeps its value.
        if (omega >= kSmallestOmega) values[i] /= omega;
        break;
      case 2:
        if (omega >= kSmallestOmega) values[i] /= omega * omega;
        break;
      case -1:
        // No limit is needed when multiplying: the zero line simply becomes 0.
        values[i] *= omega;
        break;
      case -2:
        values[i] *= omega * omega;
        break;
    }
  }
}

void IntegrateSpectrumVector(std::vector<double>& values, const SignalAbscissa& abscissa, int order) {
  IntegrateSpectrum(values.data(), values.size(), abscissa.step, order, abscissa.start);
}

double SampleIndexToMs(int index, double samplePeriodSeconds, int firstIndex) {
  // Both indices become double before the subtraction, so distant indices cannot overflow an int.
  return (static_cast<double>(index) - static_cast<double>(firstIndex)) * samplePeriodSeconds * 1000.0;
}

int MsToSampleIndex(double ms, double samplePeriodSeconds, int firstIndex) {
  // Truncation goes toward zero: with a period of 0.001 s and firstIndex 10, 2.7 ms gives 12 and
  // -2.7 ms gives 8.
  const double steps = std::trunc(ms / (samplePeriodSeconds * 1000.0));
  // 0 ms over a zero period is not a number and ends here; another time over it is infinite and is
  // caught by the limits below.
  if (std::isnan(steps)) return firstIndex;
  const double index = static_cast<double>(firstIndex) + steps;
  // The limits come before the cast, because converting a double outside the int range is
  // undefined behaviour.
  if (index <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (index >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(index);
}

}  // namespace m7100

void ScaleArray(const std::vector<double>& input, double c, std::vector<double>& output) {
  output.resize(input.size());
  ForBlocks(input.size(), [&](std::size_t at, int n) { ippsMulC_64f(input.data() + at, c, output.data() + at, n); });
}

void ScaleArrayInPlace(double c, std::vector<double>& array) {
  ForBlocks(array.size(), [&](std::size_t at, int n) { ippsMulC_64f_I(c, array.data() + at, n); });
}

void ScaleOffsetArray(const std::vector<double>& input, double a, double b, std::vector<double>& output) {
  // Factor 1 skips the multiplication and offset 0 the addition. With a = 2 and b = 3, an input of
  // 5 is scaled to 10 and then raised in place to 13.
  if (a != 1.0) {
    ScaleArray(input, a, output);
    if (b != 0.0)
      ForBlocks(output.size(), [&](std::size_t at, int n) { ippsAddC_64f_I(b, output.data() + at, n); });
    return;
  }
  output.resize(input.size());
  if (b != 0.0) {
    ForBlocks(input.size(), [&](std::size_t at, int n) { ippsAddC_64f(input.data() + at, b, output.data() + at, n); });
  } else if (&input != &output) {
    // Reached with a = 1 and b = 0, where an output that is its own input already holds the
    // result.
    ForBlocks(input.size(), [&](std::size_t at, int n) { ippsCopy_64f(input.data() + at, output.data() + at, n); });
  }
}

void MagnitudeArray(const std::vector<double>& re, const std::vector<double>& im, std::vector<double>& output) {
  // The count is taken before the resize, since output may be one of the inputs and would change
  // its size.
  const std::size_t count = std::min(re.size(), im.size());
  output.resize(count);
  ForBlocks(count, [&](std::size_t at, int n) {
    ippsMagnitude_64f(re.data() + at, im.data() + at, output.data() + at, n);
  });
}

void PhaseDegreesArray(const std::vector<double>& re, const std::vector<double>& im, std::vector<double>& output) {
  const std::size_t count = std::min(re.size(), im.size());
  output.resize(count);
  ForBlocks(count, [&](std::size_t at, int n) {
    ippsPhase_64f(re.data() + at, im.data() + at, output.data() + at, n);
    // The phase call delivers radians, so the block is converted to degrees in place.
    ippsMulC_64f_I(kRadToDeg, output.data() + at, n);
  });
}

void PolarToCartArrays(const std::vector<double>& magnitude, const std::vector<double>& phase,
                       std::vector<double>& re, std::vector<double>& im) {
  const std::size_t count = std::min(magnitude.size(), phase.size());
  re.resize(count);
  im.resize(count);
  ForBlocks(count, [&](std::size_t at, int n) {
    ippsPolarToCart_64f(magnitude.data() + at, phase.data() + at, re.data() + at, im.data() + at, n);
  });
}

void ToDecibelsArray(std::vector<double>& array) {
  // The test also catches negative values, which have no logarithm. A value of 0.001 gives -60.
  for (double& value : array) value = value < kSmallestLevel ? m7100::UndefinedValue() : 20.0 * std::log10(value);
}

void ReciprocalArray(std::vector<double>& array) {
  // The comparison is signed, so negative values become 0 as well as tiny ones.
  for (double& value : array) value = value < kSmallestLevel ? 0.0 : 1.0 / value;
}

bool DoubleArrayPair::Reserve(std::size_t n) { return Grow(n, kMaxElements, first_, second_, used_, capacity_); }

void DoubleArrayPair::Clear() {
  // With the capacity at 0, the next Reserve of one or more elements allocates anew, even if the
  // old arrays would have been large enough.
  used_ = 0;
  capacity_ = 0;
}

void DoubleArrayPair::Free() {
  first_.reset();
  second_.reset();
  Clear();
}

bool DoubleByteArrays::Reserve(std::size_t n) { return Grow(n, kMaxElements, values_, bytes_, used_, capacity_); }

void DoubleByteArrays::Clear() {
  used_ = 0;
  capacity_ = 0;
}

void DoubleByteArrays::Free() {
  values_.reset();
  bytes_.reset();
  Clear();
}
