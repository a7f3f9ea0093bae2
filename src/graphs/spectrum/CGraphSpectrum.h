#pragma once
// The graph of a spectrum measurement, in one of three views: the amplitude spectrum in
// the display unit (with extra curves, a reference, the cursor in its four modes, bearing
// marks, the five-peak and synchronous-share tables), the time signal the spectrum was
// computed from (its own index window and cursor), and the phase spectrum. All three
// panes are built once; only the current view's pane is laid out and drawn.
//
// The converted curves are kept in line caches keyed by the record and the display
// conversion, so that a redraw of an unchanged record converts nothing. The totals are
// computed lazily, once per recompute. Everything runs inside the buffer lock that the
// base holds around every drawing and key action.

#include <vector>

#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamic.h"
#include "graphs/base/GraphLabelBox.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/spectrum/SpectrumCache.h"
#include "graphs/spectrum/SpectrumPeaks.h"

namespace m7100 {
class DataBufferSpec;
class ReferenceSpectrum;
}  // namespace m7100

class CGraphSpectrum : public CGraphDynamic {
 public:
  static constexpr int kSingleCursor = 0;
  static constexpr int kHarmonicCursor = 1;
  static constexpr int kSidebandCursor = 2;
  static constexpr int kDeltaCursor = 3;
  static constexpr int kPeakCount = 5;

  CGraphSpectrum();
  ~CGraphSpectrum() override;

  virtual bool HasCursorModes() { return true; }
  virtual bool IsTimeView();
  virtual bool IsPhaseView();

  bool CanCursorUp() override;
  bool CanCursorDown() override;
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
  void ReservedHookB() override {}
  SignalWindow* GetMainSignalWindow() override { return &amplitudePane_; }
  int* GetSecondCursorIndexRef() override;
  int GetSecondIndexFirst() override;
  int GetSecondIndexLast() override;
  const CString* GetSecondUnitText() override { return &timeUnitText_; }
  SignalWindow* GetTimeSignalWindow() override { return &timePane_; }
  void KeepSecondCursorInView() override;
  TrendView* GetTimeSignalRange() override;
  const TrendView* GetTimeSignalRangeConst() override { return GetTimeSignalRange(); }
  void CursorLeft(int steps) override;
  void CursorRight(int steps) override;
  void CursorUp(int steps) override;
  void CursorDown(int steps) override;
  void ZoomOutX() override;
  void ZoomInX() override;
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanXBack(int steps) override;
  void PanXForward(int steps) override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  void UpdateXAxisRange() override;
  bool HasEditableTimeWindow() override { return IsTimeView(); }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int headerHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;

  // ---- For readers and the graphs built on this one
  SignalWindowProporcional& GetAmplitudePane() { return amplitudePane_; }
  SignalWindowProporcional& GetPhasePane() { return phasePane_; }
  SignalWindowProporcional& GetTimePane() { return timePane_; }
  const SpectrumScaleCache& GetAmplitudeCache() const { return amplitudeCache_; }
  const GraphLabelBox& GetPeakTable() const { return peakTable_; }
  const GraphLabelBox& GetSynchTable() const { return synchTable_; }
  const std::vector<SpectrumPeak>& GetPeaks() const { return peaks_; }
  double GetTotalRms() const { return totalRms_; }
  double GetLineSpacing() const { return lineSpacing_; }
  int GetZeroIndex() const { return zeroIndex_; }
  int GetMirrorIndex() const { return mirrorIndex_; }
  bool IsOrderMode() const { return orderMode_; }
  // The cursor marks the last drawing placed (abscissa indexes), for checks and listeners.
  const std::vector<int>& GetDottedMarks() const { return dottedMarks_; }

 protected:
  m7100::DataBufferSpec* Spec() const;
  // The buffer's own valid flag, whatever a derived graph answers to IsDataValid.
  bool BufferValid() { return CGraph::IsDataValid(); }
  int GetCursorModeSetting() const;
  void DrawAmplitudeView();
  void DrawPhaseView();
  void DrawTimeView();
  void PrepareAmplitudeCurves();
  void PreparePhaseCurve();
  void PrepareTimeSignal();
  void DrawReferenceSpectrum();
  bool ReferenceDrawable() const;
  void InvalidateCaches();

  // ---- Cursor marks and tables (CGraphSpectrumMarks.cpp)
  void DrawCursorMarks(SignalWindow& pane, const double* values, double total);
  void DrawPhaseCursorMarks();
  void DrawSingleCursor(SignalWindow& pane, const double* values);
  void DrawHarmonicCursor(SignalWindow& pane, const double* values);
  void DrawSidebandCursor(SignalWindow& pane, const double* values);
  void BuildCursorText(SignalWindow& pane, const double* values, const CString& name, double total, double speed,
                       bool withWidth, bool mirrorAllowed);
  void DrawBearingFrequencies();
  void FillPeakTable();
  void DrawPeakTable();
  void SetupSynchTable();
  void FillSynchTable();
  void DrawSynchTable();
  // The cursor's and the mirror's place for a one-sided or full spectrum; false when the
  // cursor lies outside the available lines (no marks, no readout).
  bool PlaceCursor(const double* values);
  // sqrt of the band's energy (lines cursor .. cursor + width, defined lines only) over the
  // window's noise bandwidth; no value when no line is defined.
  double DeltaBandValue(const double* values, int width) const;
  int ValueCount() const;

  SignalWindowProporcional amplitudePane_;
  SignalWindowProporcional timePane_;
  SignalWindowProporcional phasePane_;
  AxeFeedbackAbscissa frequencyFeedback_;
  AxeFeedbackAbscissa timeFeedback_;
  AxeFeedbackOrdinate amplitudeFeedback_;
  AxeFeedbackOrdinate phaseFeedback_;
  AxeFeedbackOrdinate timeOrdinateFeedback_;

  int zeroEnvelopeLines_ = 0;
  bool dbReferenceFromData_ = false;
  bool orderMode_ = false;
  CString abscissaName_ = L"f";
  double lineSpacing_ = 0.0;
  int zeroIndex_ = 0;
  int mirrorIndex_ = 0;
  double totalRms_ = 0.0;
  double timePeak_ = 0.0;
  double timeRms_ = 0.0;
  SpectrumScaleCache amplitudeCache_;
  SpectrumScaleCache extraACache_;
  SpectrumScaleCache extraBCache_;
  SpectrumScaleCache referenceCache_;
  SpectrumProcCache phaseCache_;
  double amplitudeMaximum_ = 0.0;
  double referenceMaximum_ = 0.0;
  CString timeUnitText_;
  CString amplitudeUnitText_;
  const m7100::ReferenceSpectrum* reference_ = nullptr;
  GraphLabelBox peakTable_;
  std::vector<SpectrumPeak> peaks_;
  GraphLabelBox synchTable_;
  bool sharesValid_ = false;
  std::vector<int> dottedMarks_;
};
