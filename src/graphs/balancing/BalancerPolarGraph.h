#pragma once
// The live polar graph of one plane of the balancer's measurement window: the run's
// vector, the initial run's vector for comparison and the cloud of the trend measured so
// far. While a measurement runs the scale only grows, so that the picture does not jump
// back and forth with each average; FitScale sets it to what the values need afterwards.
// The title gives the value at the rim; the values of the rings move aside where a vector
// would cover them.

#include <vector>

#include "graphs/balancing/PolarPlot.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

class BalancerPolarGraph {
 public:
  // Raises the scale to the nice number above the amplitude, with room for the vector's
  // dot inside the rim; never lowers it.
  void GrowScale(double amplitude);
  // The nice number above the amplitude (with the same room), lower or higher than before;
  // none for a value that is no positive finite number.
  void FitScale(double amplitude);
  double GetScale() const { return scale_; }
  // Raises the scale to another graph's scale, which already has its room: never lowers it.
  void ShareScale(double scale) {
    if (scale > scale_) scale_ = scale;
  }

  // Absent or non-finite values are not drawn.
  void SetReference(double amplitude, double phase);
  void SetCurrent(double amplitude, double phase);
  void SetTrend(std::vector<double> amplitudes, std::vector<double> phases);
  void SetUnitText(const CString& unit) { unit_ = unit; }
  // "1600 mm/s": the value at the rim and the unit; empty without a scale.
  CString Title() const;
  // The largest magnitude drawn: the vectors and the trend's values; 0 without any.
  double LargestShown() const;

  void Draw(CDC* dc, const RECT& rect);
  const PolarPlot& Plot() const { return plot_; }
  // The magnitude scale's labels as drawn last, each clear of the vectors.
  const std::vector<PolarLabel>& ScaleLabels() const { return scaleLabels_; }
  // The colour of the current vector and of the initial run's.
  static COLORREF CurrentColour();
  static COLORREF ReferenceColour();

 private:
  double scale_ = 0;
  double referenceAmplitude_ = 0;
  double referencePhase_ = 0;
  double currentAmplitude_ = 0;
  double currentPhase_ = 0;
  bool hasReference_ = false;
  bool hasCurrent_ = false;
  std::vector<double> trendAmplitudes_;
  std::vector<double> trendPhases_;
  CString unit_;
  PolarPlot plot_;
  std::vector<PolarLabel> scaleLabels_;
};
