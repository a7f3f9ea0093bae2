#pragma once
// The phase-shift graph: amplitude ratio B/A, phase difference, coherence and the complex
// ratio of two channels at one frequency, one result per record. By the phase-shift view:
// the polar path of the complex ratio (1), or three trends (phase, ratio, coherence)
// over one time axis (any other view); without a trend the current values as a tile.

#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/trends/CGraphStatic.h"

class CGraphStaticPhaseShift : public CGraphStatic {
 public:
  // Trend rows.
  enum Row { kRatio, kPhase, kCoherence, kReal, kImaginary, kRowCount };

  CGraphStaticPhaseShift();
  ~CGraphStaticPhaseShift() override;

  bool CanShowProperties() override { return trendAvailable_ || recordMode_; }
  bool CanZoomInX() override;
  bool CanZoomOutX() override;
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanXBack() override;
  bool CanPanXForward() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  void ZoomOutX() override;
  void ZoomInX() override;
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanXBack(int steps) override;
  void PanXForward(int steps) override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  SignalWindow* GetMainSignalWindow() override { return &phase_; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildView() override;
  void DrawData() override;
  Pt2Cursor* GetPointLocator() override { return trendAxesSet_ ? phase_.GetPointLocator() : nullptr; }

  void DrawValueTile();
  void DrawTrendView();

  // The setting as stored (0 trends, 1 polar; others draw the trends and answer nothing).
  int GetViewSetting() const;
  SignalWindowProporcional& GetRatioPane() { return ratio_; }
  SignalWindowProporcional& GetPhasePane() { return phase_; }
  SignalWindowProporcional& GetCoherencePane() { return coherence_; }
  SignalWindowPolar& GetPolarPane() { return polar_; }
  double GetReadout(int row) const { return readout_[row]; }
  double GetMarker(int row) const { return marker_[row]; }

 private:
  // The ratio ordinate (view 0) or the polar ordinate (view 1); null for other views.
  Axe* ViewOrdinate();

  SignalWindowProporcional ratio_;
  SignalWindowProporcional phase_;
  SignalWindowProporcional coherence_;
  SignalWindowPolar polar_;
  AxeFeedbackOrdinate feedback_[5];
  double readout_[kRowCount] = {};
  double marker_[kRowCount] = {};
};
