#pragma once
// The density graph: how often the measured values fell into each logarithmic amplitude
// class, in per cent of all values, positive values in one pane and negative values in a
// mirrored pane above it. The cursor is a class of either pane.

#include "graphs/base/CGraphDynamic.h"
#include "graphs/live/WindowForDensity.h"

class ViewForDensity;
namespace m7100 {
class DataBufferDensity;
}

class CGraphDensity : public CGraphDynamic {
 public:
  CGraphDensity();
  ~CGraphDensity() override;

  bool AcceptsOverlay(CGraph*) override { return false; }
  bool CanCursorRight() override;
  bool CanCursorLeft() override;
  bool CanZoomInX() override { return false; }
  bool CanZoomOutX() override { return false; }
  bool CanZoomInY() override { return false; }
  bool CanZoomOutY() override { return false; }
  bool CanPanXBack() override { return false; }
  bool CanPanXForward() override { return false; }
  bool CanPanYUp() override { return false; }
  bool CanPanYDown() override { return false; }
  int GetCursorMaxIndex() override { return 0; }
  int GetCursorMinIndex() override { return 0; }
  SignalWindow* GetMainSignalWindow() override { return &positive_; }
  void CursorLeft(int steps) override;
  void CursorRight(int steps) override;
  void ZoomInY() override {}
  void ZoomOutY() override {}
  void PanYUp(int) override {}
  void PanYDown(int) override {}
  void UpdateXAxisRange() override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildView() override;
  void DrawData() override;

  // ---- State for readers
  WindowForDensity& GetPositivePane() { return positive_; }
  WindowForDensity& GetNegativePane() { return negative_; }
  ViewForDensity& GetDensityView() { return *view_; }

 private:
  m7100::DataBufferDensity* Density() const;
  void RebuildPanes();
  void DrawPane(WindowForDensity& pane);
  void DrawCursor(WindowForDensity& pane);

  bool stale_ = true;
  WindowForDensity positive_{true};
  WindowForDensity negative_{false};
  ViewForDensity* view_ = nullptr;  // owned through the graph's view
};
