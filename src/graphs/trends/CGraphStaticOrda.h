#pragma once
// The order-analysis graph (also amplitude-and-phase and complex Smax measurements): the
// current amplitudes and phases per order as bars with an optional order table, or a value
// tile (view 0); the trends of the cursor order over time (1 and any other view), over
// speed as a Bode plot (2), the distance of every point from the cursor point over speed
// (3), the path of the complex value (4) and the same with time as depth (5).

#include <vector>

#include "graphs/base/GraphLabelBox.h"
#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SignalWindow3DPolar.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/trends/CGraphStatic.h"

class CGraphStaticOrda : public CGraphStatic {
 public:
  // The values at the cursor, in the order of the read-outs.
  enum Value { kAmplitude, kPhase, kSpeed, kDistance, kImaginary, kReal, kValueCount };

  CGraphStaticOrda();
  ~CGraphStaticOrda() override;

  bool CanShowProperties() override;
  bool HasDepthAxis() override { return view_ == 5 && plotDrawn_ && recordMode_; }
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
  bool CanZoomInZ() override;
  bool CanZoomOutZ() override;
  bool CanPanZUp() override;
  bool CanPanZDown() override;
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
  void ZoomInZ() override;
  void ZoomOutZ() override;
  void PanZUp() override;
  void PanZDown() override;
  SignalWindow* GetMainSignalWindow() override { return &orderAmplitude_; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  Pt2Cursor* GetPointLocator() override { return trendAxesSet_ ? amplitudeTime_.GetPointLocator() : nullptr; }

  void FillOrderTable();
  void DrawValueView();
  void DrawOrderBars();
  void DrawTrendView();

  // ---- State for readers
  int GetViewNumber() const { return view_; }
  bool IsOrderAnalysis() const { return orderAnalysis_; }
  bool AreOrderBarsShown() const { return orderBarsShown_; }
  const CString& GetRealLabel() const { return realLabel_; }
  const CString& GetImaginaryLabel() const { return imaginaryLabel_; }
  const GraphLabelBox& GetOrderTable() const { return orderTable_; }
  const std::vector<double>& GetDistances() const { return distances_; }
  double GetReadout(int value) const { return readout_[value]; }
  double GetMarker(int value) const { return marker_[value]; }
  // The depth of the last 3-D drawing and whether it drew the cursor vector.
  double GetDrawnDepth() const { return drawnDepth_; }
  bool WasVectorDrawn() const { return vectorDrawn_; }
  SignalWindowProporcional& GetOrderAmplitudePane() { return orderAmplitude_; }
  SignalWindowProporcional& GetAmplitudeTimePane() { return amplitudeTime_; }
  SignalWindowProporcional& GetDistancePane() { return distanceSpeed_; }
  SignalWindowPolar& GetPolarPane() { return polar_; }
  SignalWindow3DPolar& GetPolar3DPane() { return polar3d_; }
  // The order phase bars below the amplitude bars (on by default).
  bool orderPhaseShown = true;

 private:
  // The panes of a view that the X questions and actions use.
  std::vector<SignalWindow*> XPanes();
  std::vector<Axe*> YAxes();
  double XMarker() const;
  const double* CurrentAmplitudes() const;
  const double* CurrentPhases() const;
  int OrderCount() const;
  // The amplitude and phase of a one-value kind from its buffer (held under its lock).
  void TakeSingleValue();

  SignalWindowProporcional orderAmplitude_;
  SignalWindowProporcional orderPhase_;
  SignalWindowProporcional amplitudeTime_;
  SignalWindowProporcional phaseTime_;
  SignalWindowProporcional speedTime_;
  SignalWindowProporcional amplitudeSpeed_;
  SignalWindowProporcional phaseSpeed_;
  SignalWindowProporcional distanceSpeed_;
  SignalWindowPolar polar_;
  SignalWindow3DPolar polar3d_;
  CString amplitudeTitle_;
  bool orderAnalysis_ = false;
  bool orderBarsShown_ = false;
  int view_ = 0;
  AxeFeedbackOrdinate feedback_[6];
  double readout_[kValueCount] = {};
  double marker_[kValueCount] = {};
  CString realLabel_ = L"Re";
  CString imaginaryLabel_ = L"Im";
  std::vector<double> distances_;
  GraphLabelBox orderTable_;
  bool orderTableDirty_ = true;
  bool tableWidthsSet_ = false;
  double drawnDepth_ = 0.0;
  bool vectorDrawn_ = false;
  double single_[2] = {};  // amplitude and phase of the one-value kinds
};
