#pragma once
// The search context of the peak searches over one spectrum: the window width W, the
// energy threshold, the line values and the abscissa that maps lines to frequencies. It
// points into its owner's spectrum and must not outlive it. A missing peak is reported
// as an empty window or as abscissa 0, never as an error; a width of 0, a spectrum
// narrower than W, a band without a number or a band whose low end lies above its high
// end find nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/peaks/PeakWindow.h"

namespace SignalAnalysis {
class AbscissaForPeak;
}

class PeakSearchParams {
 public:
  PeakSearchParams() = default;
  PeakSearchParams(std::uint32_t width, double threshold, const double* values, int count,
                   std::shared_ptr<const SignalAnalysis::AbscissaForPeak> abscissa);

  // The peak window of greatest energy whose interpolated peak lies in [low, high] (both
  // clamped to the spectrum's abscissa range).
  PeakWindow FindPeakWindow(double low, double high) const;
  PeakWindow FindPeakWindowAround(double centre, double halfWidth) const;
  // The interpolated abscissa of FindPeakWindow when its energy reaches the threshold,
  // else 0.
  double PeakAbscissaInBand(double low, double high) const;
  // Every peak window starting and ending within lines from..to whose energy exceeds the
  // threshold, by start line.
  std::vector<PeakWindow> ListPeakWindows(int fromLine, int toLine) const;

  const double* GetValues() const { return values_; }
  int GetCount() const { return count_; }
  std::uint32_t GetWidth() const { return width_; }
  double GetThreshold() const { return threshold_; }
  const SignalAnalysis::AbscissaForPeak* GetAbscissa() const { return abscissa_.get(); }

 private:
  bool CanSearch() const;

  std::uint32_t width_ = 0;
  double threshold_ = 0.0;
  const double* values_ = nullptr;
  int count_ = 0;
  std::shared_ptr<const SignalAnalysis::AbscissaForPeak> abscissa_;
};
