#pragma once
// The graph of a time signal: a line over time, or around a ring at one turn per
// revolution (the tacho pulses, else the speed, else one turn over the record), with tacho
// marks, period marks, the trigger mark, the whole-record RMS and 0-peak and an optional
// degree labelling of the time axis.

#include <vector>

#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamicTimeOrbit.h"
#include "graphs/plot/SignalWindowCircular.h"
#include "graphs/plot/SignalWindowProporcional.h"

class AxeValuesCreatorDegrees;

class CGraphTime : public CGraphDynamicTimeOrbit {
 public:
  CGraphTime();

  bool HasCursorModes() override { return true; }
  bool CanZoomInX() override;
  bool CanZoomOutX() override;
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanXBack() override;
  bool CanPanXForward() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  SignalWindow* GetMainSignalWindow() override { return &linear_; }
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  void UpdateXAxisRange() override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int headerHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  virtual void ResetOrdinateRange();

  // One angle per sample: from the top of the ring clockwise, one turn per pulse interval.
  void ComputeAngles();
  // The first index at or after index whose flag byte marks a pulse; the count when none.
  int FindNextPulse(int index) const;

  const std::vector<double>& GetAngles() const { return angles_; }
  SignalWindowProporcional& GetLinearPane() { return linear_; }
  SignalWindowCircular& GetCircularPane() { return circular_; }
  double GetTotalRms() const { return totalRms_; }
  int GetTotalsComputed() const { return totalsComputed_; }

 private:
  bool IsCircular() const;
  bool InDegrees() const;
  int SampleCount() const;
  const double* Samples() const;
  const BYTE* Flags() const;
  void DrawCircular();
  void DrawLinear();

  bool anglesStale_ = true;
  SignalWindowProporcional linear_;
  SignalWindowCircular circular_;
  std::vector<double> angles_;
  double totalRms_;
  double totalPeak_;
  double valueOffset_ = 0.0;
  AxeValuesCreatorDegrees* degreeLabels_ = nullptr;
  AxeFeedbackAbscissa abscissaFeedback_;
  AxeFeedbackOrdinate ordinateFeedback_;
  CursorRecord pretrigger_;
  int totalsComputed_ = 0;
};
