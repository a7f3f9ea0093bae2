#pragma once
// A candidate peak of a spectrum: W consecutive lines that rise to the middle line and
// fall after it (ties count as both), with their energy (sum of squares, computed once)
// and the position of the peak interpolated for the hanning window.

#include <cstdint>
#include <limits>

namespace SignalAnalysis {
class AbscissaForPeak;
}

// The peak position around line `index` of values[0..count): between the line and its
// higher neighbour (a neighbour outside the array counts as 0). 0 without values or for
// an index outside the array; a line with zero neighbours and value sits on itself.
double HanningPeakPosition(const double* values, int count, int index);

class PeakWindow {
 public:
  // An empty window: no values, start -1.
  PeakWindow() = default;
  PeakWindow(const double* first, int start, std::uint32_t width) : values_(first), start_(start), width_(width) {}

  bool IsEmpty() const { return values_ == nullptr; }
  // False for a window without values; a NaN line breaks the shape.
  bool IsPeakShape() const;
  // Sum of squares of the W lines for a peak shape, else 0.
  double GetEnergy() const;
  // Abscissa of start + the interpolated position around the middle line.
  double GetPeakAbscissa(const SignalAnalysis::AbscissaForPeak& abscissa) const;

  int GetStart() const { return start_; }
  std::uint32_t GetWidth() const { return width_; }

 private:
  const double* values_ = nullptr;
  int start_ = -1;
  std::uint32_t width_ = 0;
  mutable double energy_ = std::numeric_limits<double>::quiet_NaN();
};
