#pragma once
// The gap (centre-line) graph: the DC gaps of two proximity probes A and B and the shaft
// position X and Y from them, one set per record. By the gap view: the trends of A and B
// (1), of X and Y (2), or the path of the shaft position with the two probe directions
// (any other view); without a trend the four current values as a tile.

#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SensorMark.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/trends/CGraphStatic.h"

class CGraphStaticGaps : public CGraphStatic {
 public:
  enum Row { kGapA, kGapB, kX, kY, kRowCount };

  CGraphStaticGaps();
  ~CGraphStaticGaps() override;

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
  SignalWindow* GetMainSignalWindow() override { return &trend_[kGapA]; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildView() override;
  void DrawData() override;
  Pt2Cursor* GetPointLocator() override { return trendAxesSet_ ? trend_[kGapA].GetPointLocator() : nullptr; }

  virtual void UpdateValueText() { SetGapValuesText(); }
  void DrawValueTile();
  void DrawTrendView();

  // 1 A/B, 2 X/Y, 0 the centre line (any other setting).
  int GetGapView() const;
  SignalWindowProporcional& GetTrendPane(int row) { return trend_[row]; }
  SignalWindowPolar& GetCentreLinePane() { return centre_; }
  double GetReadout(int row) const { return readout_[row]; }
  double GetMarker(int row) const { return marker_[row]; }

 private:
  // Ordinate n (0 or 1) of the view's trend panes; in view 0 the centre-line ordinate as
  // the first and none as the second.
  Axe* ViewOrdinate(int n);
  bool IsCentreLine() const { return GetGapView() == 0; }
  // Moves the centre-line abscissa a fifth of its shown width, inside its full range.
  void MoveCentreLine(bool forward);

  SignalWindowProporcional trend_[kRowCount];
  SignalWindowPolar centre_;
  AxeFeedbackOrdinate feedback_[4];
  SensorMark markA_;
  SensorMark markB_;
  double readout_[kRowCount] = {};
  double marker_[kRowCount] = {};
};
