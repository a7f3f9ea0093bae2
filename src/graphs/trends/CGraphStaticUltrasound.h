#pragma once
// The ultrasound graph: the level in decibels and the shock factor of each record, as a
// value tile or as two trends over one time axis (level on top), with the reference of a
// route item as a level line and a table row.

#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/trends/CGraphStatic.h"

namespace m7100 {
class ReferenceValue;
}

class CGraphStaticUltrasound : public CGraphStatic {
 public:
  CGraphStaticUltrasound();
  ~CGraphStaticUltrasound() override;

  bool CanShowProperties() override { return trendAvailable_ || recordMode_; }
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  SignalWindow* GetMainSignalWindow() override { return &level_; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  Pt2Cursor* GetPointLocator() override { return trendAxesSet_ ? level_.GetPointLocator() : nullptr; }

  virtual void UpdateValueText();
  void DrawValueTile();
  void DrawTrendView();

  SignalWindowProporcional& GetLevelPane() { return level_; }
  SignalWindowProporcional& GetShockPane() { return shock_; }
  double GetReferenceLevel() const { return referenceLevel_; }

 private:
  SignalWindowProporcional level_;
  SignalWindowProporcional shock_;
  AxeFeedbackOrdinate levelFeedback_;
  AxeFeedbackOrdinate shockFeedback_;
  double levelReadout_ = 0.0;
  double levelMarker_ = 0.0;
  double shockReadout_ = 0.0;
  double shockMarker_ = 0.0;
  const m7100::ReferenceValue* reference_ = nullptr;
  double referenceLevel_ = 0.0;
};
