#pragma once
// The filtered-orbit graph: amplitude and phase of the half order and the orders 1 to 10 of
// two shaft-vibration channels A and B. The orbit view rebuilds the shaft's path over two
// revolutions from the selected orders and draws it about the DC position with the sensor
// directions, the key marks and the start; the order view shows the four bar panes
// (amplitude A, phase A, amplitude B, phase B) over the order with a cursor on one order.
// It never shows a trend.

#include <cstdint>
#include <vector>

#include "datamodel/sensors/OrbitSensorAxes.h"
#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SensorMark.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/trends/CGraphStatic.h"

namespace m7100 {
class DataBufferFOrbit;
}

class CGraphStaticFOrbit : public CGraphStatic {
 public:
  static constexpr int kPointsPerRevolution = 512;
  static constexpr int kOrbitPoints = 2 * kPointsPerRevolution;

  CGraphStaticFOrbit();
  ~CGraphStaticFOrbit() override;

  bool CanShowProperties() override { return true; }
  bool CanCursorRight() override;
  bool CanCursorLeft() override;
  bool CanZoomInX() override;
  bool CanZoomOutX() override;
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanXBack() override;
  bool CanPanXForward() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  void CursorLeft(int steps) override;
  void CursorRight(int steps) override;
  void ZoomOutX() override;
  void ZoomInX() override;
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanXBack(int steps) override;
  void PanXForward(int steps) override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  SignalWindow* GetMainSignalWindow() override { return &orbit_; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  Pt2Cursor* GetPointLocator() override { return nullptr; }

  void RebuildOrbit();
  void DrawOrbitView();
  void DrawOrderView();

  // 0 orbit, 1 orders; any other setting answers nothing and draws nothing.
  int GetOrbitKind() const;
  const std::vector<double>& GetOrbitX() const { return x_; }
  const std::vector<double>& GetOrbitY() const { return y_; }
  const std::vector<BYTE>& GetKeyMarks() const { return marks_; }
  double GetOrbitRangeLow() const { return rangeLow_; }
  double GetOrbitRangeHigh() const { return rangeHigh_; }
  SignalWindowPolar& GetOrbitPane() { return orbit_; }
  SignalWindowProporcional& GetAmplitudePane(int channel) { return amplitude_[channel]; }
  SignalWindowProporcional& GetPhasePane(int channel) { return phase_[channel]; }
  TrendView* OrbitWindow() const;

 private:
  m7100::DataBufferFOrbit* FOrbit() const;
  float SensorAngle(int channel) const;
  double RotationFrequency() const;
  Axe* AmplitudeOrdinate(int channel) { return amplitude_[channel].GetOrdinate(); }
  void DrawBarPane(SignalWindowProporcional& pane, const double* values, double lo, double hi, double cursorX,
                   ThemeColourSet& style, bool phase, const wchar_t* lead);

  CString amplitudeTitle_;
  SignalWindowProporcional amplitude_[2];
  SignalWindowProporcional phase_[2];
  SignalWindowPolar orbit_;
  AxeFeedbackAbscissa abscissaFeedback_;
  AxeFeedbackOrdinate feedback_[6];
  SensorMark markA_;
  SensorMark markB_;
  OrbitSensorAxes sensorAxes_;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<BYTE> marks_;
  double rangeLow_ = 0.0;
  double rangeHigh_ = 0.0;
  double cursorX_ = 0.0;
  double cursorY_ = 0.0;
  bool orbitStale_ = true;
};
