#pragma once
// The octave graph: one bar per frequency band labelled with its centre, and one or two
// total bars at the right (the linear total, and the weighted total when the measurement
// has a weighting over the full band range). A peak hold per bar lives as long as the
// band layout does; it is shown only while nothing measures. The cursor steps over bands
// and totals; zoom and pan are off.

#include <cfloat>
#include <span>
#include <vector>

#include "graphs/axes/AxeLabel.h"
#include "graphs/base/CGraphDynamic.h"
#include "graphs/plot/SignalWindowProporcional.h"

namespace m7100 {
class DataBufferOctave;
}

class CGraphOctave : public CGraphDynamic {
 public:
  CGraphOctave();
  ~CGraphOctave() override;

  bool AcceptsOverlay(CGraph* other) override;
  bool CanZoomInX() override { return false; }
  bool CanZoomOutX() override { return false; }
  bool CanZoomInY() override { return false; }
  bool CanZoomOutY() override { return false; }
  bool CanPanXBack() override { return false; }
  bool CanPanXForward() override { return false; }
  bool CanPanYUp() override { return false; }
  bool CanPanYDown() override { return false; }
  int GetCursorMaxIndex() override { return lastCursor_; }
  SignalWindow* GetMainSignalWindow() override { return &bands_; }
  const std::vector<double>* GetBandFrequencies() override { return &centres_; }
  const std::vector<CString>* GetBandSelection() override { return &labels_; }
  void CursorLeft(int steps) override;
  void CursorRight(int steps) override;
  void ZoomInY() override {}
  void ZoomOutY() override {}
  void PanYUp(int) override {}
  void PanYDown(int) override {}
  void UpdateXAxisRange() override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;

  // While a measurement runs the peak holds are not drawn; the measuring page says so.
  static void SetMeasurementRunning(bool running);
  static bool IsMeasurementRunning();

  // ---- State for readers
  int GetBandCount() const;
  bool HasSecondTotal() const;
  const std::vector<double>& GetPeakHolds() const { return holds_; }
  double GetTotalHold(int n) const { return totalHolds_[n == 0 ? 0 : 1]; }
  const RECT& GetTotalRect(int n) const { return n == 0 ? total1Rect_ : total2Rect_; }
  const RECT& GetReadoutRect() const { return readoutRect_; }
  int GetBandAreaRight() const { return bandAreaRight_; }
  SignalWindowProporcional& GetBandPane() { return bands_; }
  // The band texts of the last drawing (centred on their positions).
  const std::vector<AxeLabel>& GetBandLabels() const { return labelLayout_; }

 private:
  m7100::DataBufferOctave* Octave() const;
  std::span<const double> BandValues() const;
  double Overall(int n) const;
  void PlaceCursorFromBuffer();
  void RaiseHolds();
  void DrawBars(CDC* dc);
  void DrawCursorAndReadout(CDC* dc);
  void DrawTexts(CDC* dc);
  void ClipTo(CDC* dc, const RECT& rect);

  SignalWindowProporcional bands_;
  RECT readoutRect_{};
  RECT total1Rect_{};
  RECT total2Rect_{};
  RECT barsRect_{};
  int bandAreaRight_ = 0;
  int total1Centre_ = 0;
  int total2Centre_ = 0;
  CString ordinateText_;
  std::vector<AxeLabel> labelLayout_;
  bool labelsStale_ = true;
  std::vector<double> centres_;
  std::vector<CString> labels_;
  CString total1Text_;
  CString total2Text_;
  int lastCursor_ = 0;
  std::vector<double> holds_;
  double totalHolds_[2] = {-DBL_MAX, -DBL_MAX};
  CRgn clip_;
};
