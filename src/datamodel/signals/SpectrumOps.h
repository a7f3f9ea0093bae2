#pragma once
// Numeric building blocks of the data model: integration and differentiation of spectra
// by 2*pi*f, whole-array operations of the signal transforms, the conversion between
// time and sample index of the time-window cursors, and scratch arrays of the processors.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace m7100 {

struct SignalAbscissa;

// In place, with omega(i) = 2*pi*(i*lineSpacing + firstLineFrequency) for line i:
// order 1 divides by |omega|, 2 by omega^2, -1 multiplies by |omega|, -2 by omega^2; any
// other order changes nothing. A line less than half a line spacing from 0 Hz is the 0 Hz
// line (omega 0, whatever rounding left of the start). Integrating leaves lines with
// |omega| below 1e-15 as they are (the DC line has no finite integral).
void IntegrateSpectrum(double* values, std::size_t count, double lineSpacing, int order, double firstLineFrequency);
// Over the whole array, the abscissa's step as line spacing and its start as first line.
void IntegrateSpectrumVector(std::vector<double>& values, const SignalAbscissa& abscissa, int order);

// (index - firstIndex) * period * 1000.
double SampleIndexToMs(int index, double samplePeriodSeconds, int firstIndex);
// firstIndex + trunc(ms / (period * 1000)); a quotient that is no number (a period of 0)
// gives firstIndex, one beyond the int range the nearest int.
int MsToSampleIndex(double ms, double samplePeriodSeconds, int firstIndex);

}  // namespace m7100

// Whole-array operations: each output is first resized to the input's length (to the
// shorter input's length where two inputs are read). An output may be its own input.
void ScaleArray(const std::vector<double>& input, double c, std::vector<double>& output);
void ScaleArrayInPlace(double c, std::vector<double>& array);
// output = a * input + b.
void ScaleOffsetArray(const std::vector<double>& input, double a, double b, std::vector<double>& output);
// sqrt(re^2 + im^2).
void MagnitudeArray(const std::vector<double>& re, const std::vector<double>& im, std::vector<double>& output);
// atan2(im, re) in degrees, -180 to 180.
void PhaseDegreesArray(const std::vector<double>& re, const std::vector<double>& im, std::vector<double>& output);
// Phase in radians.
void PolarToCartArrays(const std::vector<double>& magnitude, const std::vector<double>& phase,
                       std::vector<double>& re, std::vector<double>& im);
// 20 * log10(value); values below 1e-18 become no value.
void ToDecibelsArray(std::vector<double>& array);
// 1 / value; values below 1e-18 become 0.
void ReciprocalArray(std::vector<double>& array);

// Two scratch arrays of doubles with one used count. Reserve gives room for n elements
// in each (contents not kept when it has to grow). A request it cannot meet (above
// kMaxElements, or refused by the allocator) returns false and leaves the holder as it was.
class DoubleArrayPair {
 public:
  static constexpr std::size_t kMaxElements = (std::size_t{1} << 29) - 1;

  bool Reserve(std::size_t n);
  // Used count and capacity to 0; the arrays stay until the next growth or Free.
  void Clear();
  void Free();

  std::size_t Used() const { return used_; }
  std::size_t Capacity() const { return capacity_; }
  double* First() { return first_.get(); }
  double* Second() { return second_.get(); }

 private:
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<double[]> first_;
  std::unique_ptr<double[]> second_;
};

// An array of doubles and an array of bytes with one used count; as DoubleArrayPair.
class DoubleByteArrays {
 public:
  static constexpr std::size_t kMaxElements = (std::size_t{1} << 29) - 1;

  bool Reserve(std::size_t n);
  void Clear();
  void Free();

  std::size_t Used() const { return used_; }
  std::size_t Capacity() const { return capacity_; }
  double* Values() { return values_.get(); }
  std::uint8_t* Bytes() { return bytes_.get(); }

 private:
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<double[]> values_;
  std::unique_ptr<std::uint8_t[]> bytes_;
};
