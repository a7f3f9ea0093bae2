#pragma once
// The frequency-response graph: fifteen panes of which each of eight views shows a few
// (amplitude and phase, real and imaginary with the coherence laid over them, the Nyquist
// plot on equal scales, amplitude, phase or coherence alone, the two time signals, the two
// input spectra). Frequency panes share the buffer's index window; the time panes have the
// buffer's own time window and cursor.

#include <array>
#include <span>

#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamic.h"
#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SignalWindowProporcional.h"

namespace m7100 {
class DataBufferFresp;
class SignalSet;
}  // namespace m7100

class CGraphFresp : public CGraphDynamic {
 public:
  // The proportional panes; the Nyquist pane is apart.
  enum Pane {
    kAmplitudeA,
    kPhaseA,
    kReal,
    kImaginary,
    kAmplitudeB,
    kPhaseB,
    kCoherence,
    kInputTime,
    kOutputTime,
    kInputSpectrum,
    kOutputSpectrum,
    kCoherenceOverB,
    kCoherenceOverA,
    kCoherenceOverC,
    kPaneCount
  };
  // The signal sets the graph reads.
  enum Series { kAmplitude, kPhase, kCoh, kRe, kIm, kTin, kTout, kAin, kAout, kSeriesCount };

  CGraphFresp();
  ~CGraphFresp() override;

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
  double* GetCursorValues() override;
  SignalWindow* GetMainSignalWindow() override { return &panes_[kAmplitudeB]; }
  int* GetSecondCursorIndexRef() override;
  int GetSecondIndexFirst() override;
  int GetSecondIndexLast() override;
  const CString* GetSecondUnitText() override { return &timeUnitText_; }
  SignalWindow* GetTimeSignalWindow() override { return &panes_[kInputTime]; }
  void KeepSecondCursorInView() override;
  TrendView* GetTimeSignalRange() override;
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
  void UpdateXAxisRange() override;
  bool HasEditableTimeWindow() override { return GetFrespView() == 6; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;

  // ---- State for readers
  int GetFrespView() const;
  SignalWindowProporcional& GetPane(Pane p) { return panes_[p]; }
  SignalWindowPolar& GetNyquistPane() { return nyquist_; }
  // The panes the current view shows, in drawing order (none for an unknown view).
  std::vector<SignalWindow*> GetShownPanes();
  // The values of one set as last read; empty when the set holds none.
  std::span<const double> Values(Series s);

 private:
  m7100::DataBufferFresp* Fresp() const;
  m7100::SignalSet* SetOf(Series s) const;
  bool IsFrequencyPane(int p) const { return p != kInputTime && p != kOutputTime; }
  Axe* YAxisForZoom();
  bool FrequencyOrNyquist(bool (*test)(const Axe&), bool nyquistX);
  void ApplyTimeRange();
  void SetTimeWindow(int first, int last);
  void DrawPane(SignalWindow& pane, Series series, CPen* pen, bool stems, const CString& unitText);
  void DrawAmplitudePane(Pane amplitude, Pane overlay);
  void DrawOverlayPane(Pane pane, Pane overlay, Series series);
  void DrawPhasePane(Pane pane);
  void DrawNyquist();
  void DrawTimePane(Pane pane, Series series, CPen* pen, int window);
  void DrawSpectrumPane(Pane pane, Series series, CPen* pen, bool stems);
  void DrawCoherenceOverlay(Pane overlay);
  void DrawFrame(SignalWindow& pane, const CString& unitText);
  void DrawGrid(SignalWindow& pane);
  void SetOrdinateRangeOf(SignalWindow& pane, Series series);

  std::array<SignalWindowProporcional, kPaneCount> panes_;
  SignalWindowPolar nyquist_;
  AxeFeedbackAbscissa frequencyFeedback_;
  AxeFeedbackAbscissa timeFeedback_;
  std::array<AxeFeedbackOrdinate, 9> ordinateFeedbacks_;
  std::array<std::span<const double>, kSeriesCount> values_{};
  ThemeColourSet* firstChannelStyle_ = nullptr;
  ThemeColourSet* secondChannelStyle_ = nullptr;
  CString timeUnitText_;
  // The time cursor goes to the trigger only when the pre-trigger offset changes.
  CursorRecord pretrigger_;
  int builtView_ = -1;
};
