#pragma once
// The orbit graph: the shaft centre path X against Y on equal scales with the two sensor
// directions as labelled arrows, the key marks and the start of the path (view 0), or the
// two waveforms as measured, A and B (view 1), or turned into X and Y (view 2).

#include <cfloat>
#include <span>

#include "datamodel/sensors/OrbitSensorAxes.h"
#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamicTimeOrbit.h"
#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SensorMark.h"
#include "graphs/plot/SignalWindowProporcional.h"

class AxeValuesCreatorDegrees;
namespace m7100 {
class DataBufferOrbit;
}

class CGraphOrbit : public CGraphDynamicTimeOrbit {
 public:
  enum Total { kRmsA, kRmsB, kRmsX, kRmsY, kPeakA, kPeakB, kPeakX, kPeakY, kTotalCount };

  CGraphOrbit();
  ~CGraphOrbit() override;

  bool CanZoomInX() override;
  bool CanZoomOutX() override;
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanXBack() override;
  bool CanPanXForward() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  double* GetCursorValues() override;
  SignalWindow* GetMainSignalWindow() override { return &top_; }
  void ZoomOutX() override;
  void ZoomInX() override;
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanXBack(int steps) override;
  void PanXForward(int steps) override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  void UpdateXAxisRange() override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  bool HasCursorModes() override { return GetOrbitView() != 0; }

  // ---- State for readers
  int GetOrbitView() const;
  SignalWindowPolar& GetPolarPane() { return polar_; }
  SignalWindowProporcional& GetTimePane(int n) { return n == 0 ? top_ : bottom_; }
  const SensorMark& GetSensorMark(int n) const { return n == 0 ? markA_ : markB_; }
  double GetTotal(Total t) const { return totals_[t]; }
  int GetTotalComputations() const { return totalComputations_; }
  double GetOffsetX() const { return offsetX_; }
  double GetOffsetY() const { return offsetY_; }

 private:
  m7100::DataBufferOrbit* Orbit() const;
  int SampleCount() const;
  std::span<const double> Series(int n) const;  // 0 A, 1 B, 2 X, 3 Y
  float SensorAngle(int channel) const;
  void ComputeOffsets();
  Axe* OrbitOrTopOrdinate();
  void DrawWaveforms(CDC* dc);
  void DrawWaveform(CDC* dc, SignalWindowProporcional& pane, int series, CPen* pen, double offset, Total rms,
                    Total peak, const wchar_t* name);
  void DrawOrbit(CDC* dc);

  SignalWindowProporcional top_;
  SignalWindowProporcional bottom_;
  SignalWindowPolar polar_;
  SensorMark markA_;
  SensorMark markB_;
  AxeFeedbackAbscissa xFeedback_;
  AxeFeedbackOrdinate yFeedbackTop_;
  AxeFeedbackOrdinate yFeedbackBottom_;
  OrbitSensorAxes sensorAxes_;
  AxeValuesCreatorDegrees* degreesTop_ = nullptr;     // owned by the top abscissa's labels
  AxeValuesCreatorDegrees* degreesBottom_ = nullptr;  // owned by the bottom abscissa's labels
  double dcA_ = 0.0;
  double dcB_ = 0.0;
  double offsetX_ = 0.0;
  double offsetY_ = 0.0;
  double totals_[kTotalCount];
  int totalComputations_ = 0;
};
