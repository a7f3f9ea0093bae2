#pragma once
// Values measured along two probe directions (angles a and b, degrees) as orthogonal x and y:
//   x = (cos a * q - cos b * p) / sin(a - b),  y = (sin b * p - sin a * q) / sin(a - b)
// with p along the first probe and q along the second. Probes at 0 and 90 degrees give x = -q and y = -p; stored
// orbits rely on that orientation. Parallel probes (equal or opposite directions) give no conversion: every point is the no-value marker and
// no work array exists.

#include <cstdint>
#include <memory>

// Whether the second probe lies after the first in the positive sense: b - a, both brought into (-180, 180] first
// and the difference too, is above 0. False when an angle holds no value. Full spectra mirror their lines then.
bool ProbeOrientation(double a, double b);

class OrbitConverter {
 public:
  OrbitConverter() = default;
  virtual ~OrbitConverter() = default;
  OrbitConverter(const OrbitConverter&) = delete;
  OrbitConverter& operator=(const OrbitConverter&) = delete;

  // Frees the work array; false when the probes are parallel (or an angle is not a number).
  bool SetAngles(double a, double b);
  // Both arrays and the angles; true, with a work array of n doubles, unless the probes are parallel, an array
  // is missing or the memory cannot be had.
  bool Init(const double* first, const double* second, std::uint32_t n, double a, double b);
  void ConvertPoint(double p, double q, double& x, double& y) const;
  // The first n points of the arrays given at Init; every value the no-value marker without a conversion.
  void ConvertArrays(double* x, double* y, std::uint32_t n);
  void Reset();

  // Probes 180 degrees apart are parallel too, though the sine of their difference rounds to about 1e-16.
  bool CanConvert() const;
  // The rule of the full spectra: two valid mounting angles at least 30 degrees from collinear
  // (|sin(a - b)| >= 0.5); otherwise false and no conversion at all.
  bool SetSpectrumAngles(double a, double b);
  // One pair of samples: false, x and y untouched, without a conversion or when a sample holds no value.
  bool ConvertSample(double p, double q, double& x, double& y) const;
  // Whether the probes are at least that far from collinear (|sin(a - b)| at or above it).
  bool IsApartBy(double sinDifference) const;
  bool HasWorkArray() const { return work_ != nullptr; }
  double GetSinDifference() const { return sinDifference_; }

 private:
  double sinA_ = 0.0;
  double cosA_ = 1.0;
  double sinB_ = 0.0;
  double cosB_ = 1.0;
  double sinDifference_ = 0.0;
  const double* first_ = nullptr;
  const double* second_ = nullptr;
  std::uint32_t count_ = 0;
  std::unique_ptr<double[]> work_;
};
