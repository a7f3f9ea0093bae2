#pragma once
// The graph of a cepstrum: one curve over quefrency with a single, periodic (rahmonic
// marks on both sides) or delta cursor, marks at the rotation and bearing periods, and
// mouse drag and wheel zoom of both axes.

#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamicTimeOrbit.h"
#include "graphs/plot/SignalWindowProporcional.h"

class CGraphCepstrum : public CGraphDynamicTimeOrbit {
 public:
  CGraphCepstrum();

  bool HasCursorModes() override { return true; }
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  SignalWindow* GetMainSignalWindow() override { return &plot_; }
  void ZoomInY() override { plot_.GetOrdinate()->ZoomInAt(0.0); }
  void ZoomOutY() override { plot_.GetOrdinate()->ZoomOutAt(0.0); }
  void PanYUp(int) override { plot_.GetOrdinate()->PanForward(); }
  void PanYDown(int) override { plot_.GetOrdinate()->PanBack(); }
  void UpdateXAxisRange() override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int headerHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;

  SignalWindowProporcional& GetPlot() { return plot_; }
  // The indexes of the dotted cursor marks of the last drawing.
  const std::vector<int>& GetDottedMarks() const { return dottedMarks_; }

 private:
  const double* Values(int& count) const;
  void DrawCursorMarks(const double* values, int count);
  // 1 / (indexes x step) in the frequency unit, "-" without a number.
  CString FrequencyText(double indexes) const;

  SignalWindowProporcional plot_;
  AxeFeedbackAbscissa abscissaFeedback_;
  AxeFeedbackOrdinate ordinateFeedback_;
  std::vector<int> dottedMarks_;
};
