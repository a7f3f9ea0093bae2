#pragma once
// A service test page whose statistics worker keeps the first board's output on and reads
// the values the board reports with every answer; the page shows them as lines of text.
// Leaving the page while the worker runs stops it, which switches the output off.

#include "calibration/StatEngine.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "modules/servicetests/TestScreen.h"

class TestScreenStat : public TestScreen {
 public:
  explicit TestScreenStat(ScreenModul* module);
  ~TestScreenStat() override;

  virtual void ShowStatistics() = 0;

  bool IsMeasuring() override { return engine_.IsRunning(); }
  void StartMeasurement() override;
  void StopMeasurement() override { engine_.RequestStop(); }
  void OnTimerUpdate() override;

  StatEngine& GetEngine() { return engine_; }
  const StatEngine::Values& GetValues() const { return values_; }
  CGraphDisplay& GetDisplay() { return text_; }
  bool IsTacho() const { return tacho_; }
  float GetRate() const { return rate_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;
  // The page around the text in the graphs' background.
  BOOL OnEraseBkgnd(CDC* dc) override;
  // The lines in the text display (the theme's text colour, in the largest ladder font
  // at most 29 that fits).
  void ShowText(const CString& text);

  StatEngine engine_;
  bool tacho_ = false;
  float rate_ = 1.0f;
  StatEngine::Values values_;

 private:
  void Layout(int cx, int cy);

  CGraphDisplay text_;
};
