#pragma once
// The result window of the motor current page: one view area over the MCA result strip.
// View 1 shows the main current spectrum; views 2 (power quality: the supply harmonics)
// and 3 (rotor bars and eccentricity: the bar sidebands) show phase spectrum 0 with their
// own markers, range and decibel span. The page switches the views from its graph keys.
//
// User-interface thread only; the graphs read their buffers under the buffers' locks.

#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/tiles/CGraphMca.h"
#include "platform/ui/Wnd.h"

class CGraph;

namespace m7100 {
class DataBufferMca;
}

class WndMca : public CWnd {
 public:
  // The decibel spans of the views (the power-quality view and the wider rotor-bar one).
  static constexpr double kSecondViewDbRange = 100.0;
  static constexpr double kThirdViewDbRange = 140.0;

  explicit WndMca(m7100::DataBufferMca* buffer);
  ~WndMca() override;

  void ShowFirstView();
  void ShowSecondView();
  void ShowThirdView();
  void UpdateGraphs();
  void RefreshGraphs();

  CGraph* GetCurrentGraph() const { return current_; }
  bool IsFirstViewShown() const { return current_ == &mainSpectrum_; }
  bool AreFirstMarkersShown() const;
  bool AreSecondMarkersShown() const;
  bool IsFunctionKey0Enabled() const { return true; }
  bool IsFunctionKey1Enabled() const { return true; }
  bool IsFunctionKey3Enabled() const;

  CGraphMca& GetMcaGraph() { return mcaGraph_; }
  CGraphSpectrum& GetMainSpectrumGraph() { return mainSpectrum_; }
  CGraphSpectrum& GetPhaseSpectrumGraph() { return phaseSpectrum_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  bool IsMarkerListShown(int key) const;
  void SetPhaseMarkers(bool rotorBars, bool harmonics, double dbRange);
  void SwitchTo(CGraphSpectrum& graph);

  m7100::DataBufferMca* buffer_;
  CGraphMca mcaGraph_;
  CGraphSpectrum mainSpectrum_;
  CGraphSpectrum phaseSpectrum_;
  CGraphSpectrum* current_;
};
