#pragma once
// The graph of every measurement with one value per record (overall values, speed, DC,
// Smax, sound levels, temperature, the diagnostic evaluations): the current value as a
// tile with its unit, its deviations from up to two references, minimum and maximum,
// alarm zone and a value table, or its trend in one pane with the alarm zones colouring
// the points, a level line at the reference and, in record mode, a statistics box.

#include <memory>
#include <vector>

#include "controls/AlarmPens.h"
#include "controls/LimitZone.h"
#include "controls/LimitsChecker.h"
#include "graphs/base/GraphLabelBox.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/trends/CGraphStatic.h"

namespace m7100 {
class ReferenceValue;
}

class CGraphStaticWideband : public CGraphStatic {
 public:
  CGraphStaticWideband();
  ~CGraphStaticWideband() override;

  bool CanShowProperties() override;
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  bool SupportsStatistics() override { return true; }
  bool ShowsStatistics() override { return plotDrawn_ && recordMode_; }
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  SignalWindow* GetMainSignalWindow() override { return &pane_; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  Pt2Cursor* GetPointLocator() override;

  virtual void UpdateValueText();
  void DrawValueTile();
  void DrawTrendView();
  void BuildStatistics(const TrendRing* trend);

  // ---- State for readers
  SignalWindowProporcional& GetPane() { return pane_; }
  const GraphLabelBox& GetStatistics() const { return statistics_; }
  const CString& GetDeviationText() const { return deviationText_; }
  double GetReadoutValue() const { return readout_; }
  double GetMarkerValue() const { return marker_; }
  double GetReferenceLevel() const { return referenceLevel_; }
  double GetRBase() const { return rBase_; }
  double GetLBase() const { return lBase_; }
  bool HasValueScale() const { return valueScale_; }
  bool HasLevelScale() const { return levelScale_; }
  const LimitZone& GetCurrentZone() const { return currentZone_; }
  // Replaces the checker (the graph window's limits are read from the route project).
  void SetLimitsChecker(std::unique_ptr<LimitsChecker> checker) { limitsChecker_ = std::move(checker); }

 private:
  double CurrentValue() const;

  bool valueScale_ = false;
  bool levelScale_ = false;
  CString deviationText_;
  SignalWindowProporcional pane_;
  AxeFeedbackOrdinate ordinateFeedback_;
  double readout_ = 0.0;
  double marker_ = 0.0;
  GraphLabelBox statistics_;
  const m7100::ReferenceValue* reference_ = nullptr;
  double referenceLevel_ = 0.0;
  double rBase_;
  double lBase_;
  AlarmPens alarmPens_;  // before the checker: its pens outlive it
  std::unique_ptr<LimitsChecker> limitsChecker_;
  LimitZone currentZone_;
  std::vector<double> defined_;  // the defined values of the statistics, reused
};
